// Semaphore.
#include "config/ci/service_rules.h"
#include "config/ci/services.h"

#include <boost/filesystem/path.hpp>

namespace zol {

namespace {

// Semaphore names the checkout folder relative to the home folder.
std::string underHome(std::string path) {
    // A path with a root directory, such as "/work/app", is already complete and must not be put
    // under the home folder.
    if (boost::filesystem::path(path).has_root_directory()) return path;
    // With HOME "/home/ci", "app" becomes "/home/ci/app"; without HOME the relative path is kept.
    if (const auto home = ci::variable("HOME")) return (boost::filesystem::path(*home) / path).string();
    return path;
}

}  // namespace

// Fills the record from one table, passing the checkout folder through `underHome` on its way into
// both `buildDir` and `workspace`.
void collectSemaphore(CIInfo& info) {
    using ci::Rule;
    // `underHome` sees a value only when SEMAPHORE_GIT_DIR is set; otherwise both folders stay
    // untouched. The pull-request rows do not set `branch`, so it keeps the value of
    // SEMAPHORE_GIT_BRANCH there too.
    static const ci::ServiceRules kRules{
        {
            {&CIInfo::buildNumber, {"${SEMAPHORE_WORKFLOW_NUMBER}"}},
            {&CIInfo::buildUrl,
             {"${SEMAPHORE_ORGANIZATION_URL}/workflows/${SEMAPHORE_WORKFLOW_ID}", "${SEMAPHORE_ORGANIZATION_URL}"}},
            {&CIInfo::apiUrl,
             {"${SEMAPHORE_ORGANIZATION_URL}/api/v1alpha/pipelines/${SEMAPHORE_PIPELINE_ID}",
              "${SEMAPHORE_ORGANIZATION_URL}"}},
            {&CIInfo::commit, {"${SEMAPHORE_GIT_SHA}"}},
            {&CIInfo::repoName, {"${SEMAPHORE_REPO_SLUG}", "${SEMAPHORE_GIT_URL}"}},
            {&CIInfo::branch, {"${SEMAPHORE_GIT_BRANCH}"}},
            {&CIInfo::tag, {"${SEMAPHORE_GIT_TAG_NAME}"}},
            {&CIInfo::provider, {"${SEMAPHORE_GIT_PROVIDER}"}},
            {&CIInfo::buildDir, {"${SEMAPHORE_GIT_DIR}"}, underHome},
            {&CIInfo::workspace, {"${SEMAPHORE_GIT_DIR}"}, underHome},
        },
        {{"SEMAPHORE_GIT_PR_NUMBER",
          {
              Rule{&CIInfo::prRepoName, {"${SEMAPHORE_GIT_PR_SLUG}"}},
              Rule{&CIInfo::prBranch, {"${SEMAPHORE_GIT_PR_BRANCH}"}},
          }}},
    };
    ci::readService(info, kRules);
}

}  // namespace zol

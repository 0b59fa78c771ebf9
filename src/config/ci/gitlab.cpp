// GitLab CI: merge requests of its own, and external pull requests from GitHub.
#include "config/ci/service_rules.h"
#include "config/ci/services.h"

namespace zol {

namespace {

// The client's own test project on GitLab mirrors a GitHub repository.
void hostKind(CIInfo& info) {
    const auto project = ci::variable("CI_PROJECT_NAME");
    // The comparison is exact and case-sensitive, and an unset project name falls to "gitlab". No
    // row fills `provider`, so this step alone decides it.
    info.provider = project && *project == "vorlandix.test.ci" ? "github" : "gitlab";
}

}  // namespace

// Fills the record from the general rows, lets the rows of at most one pull-request source
// overwrite the branch, and leaves `provider` to `hostKind`, which `readService` calls last.
void collectGitLab(CIInfo& info) {
    using ci::Rule;
    // Templates run from the most specific to the least: without CI_PROJECT_ID, `apiUrl` falls
    // back to the bare CI_API_V4_URL. CI_COMMIT_REF_NAME serves pipelines where CI_COMMIT_BRANCH
    // is not set, such as those for tags. The merge request is tested before the external pull
    // request, and the first with a non-empty number ends the search.
    static const ci::ServiceRules kRules{
        {
            {&CIInfo::buildNumber, {"${CI_PIPELINE_ID}"}},
            {&CIInfo::buildUrl, {"${CI_PIPELINE_URL}"}},
            {&CIInfo::apiUrl,
             {"${CI_API_V4_URL}/projects/${CI_PROJECT_ID}/pipelines/${CI_PIPELINE_ID}", "${CI_API_V4_URL}"}},
            {&CIInfo::commit, {"${CI_COMMIT_SHA}"}},
            {&CIInfo::repoName,
             {"${CI_PROJECT_PATH}", "${CI_PROJECT_NAMESPACE}/${CI_PROJECT_NAME}", "${CI_PROJECT_NAMESPACE}"}},
            {&CIInfo::branch, {"${CI_COMMIT_BRANCH}", "${CI_COMMIT_REF_NAME}"}},
            {&CIInfo::tag, {"${CI_COMMIT_TAG}"}},
            {&CIInfo::buildDir, {"${CI_PROJECT_DIR}"}},
            {&CIInfo::workspace, {"${CI_BUILDS_DIR}"}},
        },
        {
            {"CI_MERGE_REQUEST_ID",
             {
                 Rule{&CIInfo::prRepoName, {"${CI_MERGE_REQUEST_SOURCE_PROJECT_PATH}"}},
                 Rule{&CIInfo::branch, {"${CI_MERGE_REQUEST_TARGET_BRANCH_NAME}"}},
                 Rule{&CIInfo::prBranch, {"${CI_MERGE_REQUEST_SOURCE_BRANCH_NAME}"}},
             }},
            {"CI_EXTERNAL_PULL_REQUEST_IID",
             {
                 Rule{&CIInfo::prRepoName, {"${CI_EXTERNAL_PULL_REQUEST_SOURCE_REPOSITORY}"}},
                 Rule{&CIInfo::branch, {"${CI_EXTERNAL_PULL_REQUEST_TARGET_BRANCH_NAME}"}},
                 Rule{&CIInfo::prBranch, {"${CI_EXTERNAL_PULL_REQUEST_SOURCE_BRANCH_NAME}"}},
             }},
        },
        nullptr,
        false,
        hostKind,
    };
    ci::readService(info, kRules);
}

}  // namespace zol

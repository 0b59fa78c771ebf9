// AppVeyor.
#include "config/ci/service_rules.h"
#include "config/ci/services.h"

namespace zol {

// Describes an AppVeyor build as a table of environment templates per CIInfo field and hands it to
// ci::readService. The table holds variable names rather than values, so it can be static and
// built once. The extra rules hang on APPVEYOR_PULL_REQUEST_NUMBER and name the head commit,
// repository and branch.
void collectAppVeyor(CIInfo& info) {
    using ci::Rule;
    // The page address ends in the build id but the API address in the build version, so the two
    // are not interchangeable. The version also serves as buildNumber and can be text such as
    // "1.0.42", not an integer.
    static const ci::ServiceRules kRules{
        {
            {&CIInfo::buildNumber, {"${APPVEYOR_BUILD_VERSION}"}},
            {&CIInfo::buildUrl,
             {"${APPVEYOR_URL}/project/${APPVEYOR_ACCOUNT_NAME}/${APPVEYOR_PROJECT_SLUG}/builds/${APPVEYOR_BUILD_ID}",
              "${APPVEYOR_URL}"}},
            {&CIInfo::apiUrl,
             {"${APPVEYOR_URL}/api/projects/${APPVEYOR_ACCOUNT_NAME}/${APPVEYOR_PROJECT_SLUG}/build/"
              "${APPVEYOR_BUILD_VERSION}",
              "${APPVEYOR_URL}"}},
            {&CIInfo::commit, {"${APPVEYOR_REPO_COMMIT}"}},
            {&CIInfo::repoName, {"${APPVEYOR_REPO_NAME}"}},
            {&CIInfo::branch, {"${APPVEYOR_REPO_BRANCH}"}},
            {&CIInfo::tag, {"${APPVEYOR_REPO_TAG_NAME}"}},
            {&CIInfo::provider, {"${APPVEYOR_REPO_PROVIDER}"}},
            {&CIInfo::buildDir, {"${APPVEYOR_BUILD_FOLDER}"}},
            {&CIInfo::workspace, {"${APPVEYOR_BUILD_FOLDER}"}},
        },
        {{"APPVEYOR_PULL_REQUEST_NUMBER",
          {
              Rule{&CIInfo::commit, {"${APPVEYOR_PULL_REQUEST_HEAD_COMMIT}"}},
              Rule{&CIInfo::prRepoName, {"${APPVEYOR_PULL_REQUEST_HEAD_REPO_NAME}"}},
              Rule{&CIInfo::prBranch, {"${APPVEYOR_PULL_REQUEST_HEAD_REPO_BRANCH}"}},
          }}},
    };
    ci::readService(info, kRules);
}

}  // namespace zol

// Cirrus CI.
#include "config/ci/service_rules.h"
#include "config/ci/services.h"

namespace zol {

// Maps the Cirrus CI variables to CIInfo fields in a static table for ci::readService. One value,
// CIRRUS_BUILD_ID, serves as the build number and completes both addresses.
void collectCirrus(CIInfo& info) {
    using ci::Rule;
    // With CIRRUS_PR the branch is read from CIRRUS_BASE_BRANCH, the branch the pull request
    // targets, instead of CIRRUS_BRANCH. No rule fills prBranch.
    static const ci::ServiceRules kRules{
        {
            {&CIInfo::buildNumber, {"${CIRRUS_BUILD_ID}"}},
            {&CIInfo::buildUrl, {"https://cirrus-ci.com/build/${CIRRUS_BUILD_ID}"}},
            {&CIInfo::apiUrl, {"https://api.cirrus-ci.com/graphql?build=${CIRRUS_BUILD_ID}"}},
            {&CIInfo::commit, {"${CIRRUS_CHANGE_IN_REPO}"}},
            {&CIInfo::repoName, {"${CIRRUS_REPO_FULL_NAME}"}},
            {&CIInfo::branch, {"${CIRRUS_BRANCH}"}},
            {&CIInfo::tag, {"${CIRRUS_TAG}"}},
            {&CIInfo::provider, {"${CIRRUS_BUILD_SOURCE}"}},
            {&CIInfo::buildDir, {"${CIRRUS_WORKING_DIR}"}},
            {&CIInfo::workspace, {"${CIRRUS_WORKING_DIR}"}},
        },
        {{"CIRRUS_PR",
          {
              Rule{&CIInfo::branch, {"${CIRRUS_BASE_BRANCH}"}},
              Rule{&CIInfo::prRepoName, {"${CIRRUS_PR_REPO}"}},
          }}},
        nullptr,
        true,
    };
    ci::readService(info, kRules);
}

}  // namespace zol

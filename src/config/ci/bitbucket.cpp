// Bitbucket Pipelines.
#include "config/ci/service_rules.h"
#include "config/ci/services.h"

namespace zol {

// Maps the Bitbucket Pipelines variables to CIInfo fields in a static table for ci::readService.
// The provider is fixed text, and both addresses are built from the repository's full name and the
// build number.
void collectBitbucket(CIInfo& info) {
    using ci::Rule;
    // The pull request rules take the destination branch for branch, and none of them fills
    // prBranch. The Azure and CircleCI tables do have a prBranch rule and pass false where this
    // one passes true.
    static const ci::ServiceRules kRules{
        {
            {&CIInfo::buildNumber, {"${BITBUCKET_BUILD_NUMBER}"}},
            {&CIInfo::buildUrl,
             {"https://bitbucket.org/${BITBUCKET_REPO_FULL_NAME}/pipelines/results/${BITBUCKET_BUILD_NUMBER}"}},
            {&CIInfo::apiUrl,
             {"https://api.bitbucket.org/2.0/repositories/${BITBUCKET_REPO_FULL_NAME}/pipelines/"
              "${BITBUCKET_BUILD_NUMBER}"}},
            {&CIInfo::commit, {"${BITBUCKET_COMMIT}"}},
            {&CIInfo::repoName, {"${BITBUCKET_REPO_FULL_NAME}"}},
            {&CIInfo::branch, {"${BITBUCKET_BRANCH}"}},
            {&CIInfo::tag, {"${BITBUCKET_TAG}"}},
            {&CIInfo::provider, {"bitbucket"}},
            {&CIInfo::buildDir, {"${BITBUCKET_CLONE_DIR}"}},
            {&CIInfo::workspace, {"${BITBUCKET_CLONE_DIR}"}},
        },
        {{"BITBUCKET_PR_ID",
          {
              Rule{&CIInfo::branch, {"${BITBUCKET_PR_DESTINATION_BRANCH}"}},
              Rule{&CIInfo::prRepoName, {"${BITBUCKET_PR_REPO}"}},
          }}},
        nullptr,
        true,
    };
    ci::readService(info, kRules);
}

}  // namespace zol

// Codeship: no tag and no workspace of its own.
#include "config/ci/service_rules.h"
#include "config/ci/services.h"

namespace zol {

// Maps the Codeship variables to CIInfo fields in a static table for ci::readService. Their names
// are as general as CI_BRANCH, which is why detection compares the value of CI_NAME instead of
// testing for a variable of the service's own.
void collectCodeship(CIInfo& info) {
    using ci::Rule;
    // Build number and addresses have alternatives because a build may carry different
    // identifiers, such as CI_PROJECT_NUMBER or CI_PROJECT_ID. The provider is fixed text and does
    // not follow the environment.
    static const ci::ServiceRules kRules{
        {
            {&CIInfo::buildNumber, {"${CI_BUILD_NUMBER}", "${CI_BUILD_ID}"}},
            {&CIInfo::buildUrl,
             {"${CI_BUILD_URL}", "https://app.codeship.com/projects/${CI_PROJECT_NUMBER}/builds/${CI_BUILD_ID}",
              "https://app.codeship.com/projects/${CI_PROJECT_ID}/builds/${CI_BUILD_ID}"}},
            {&CIInfo::apiUrl,
             {"https://api.codeship.com/v2/organizations/${CI_ORGANIZATION_ID}/projects/${CI_PROJECT_ID}/builds/"
              "${CI_BUILD_ID}",
              "https://codeship.com/api/v1/builds/${CI_BUILD_ID}.json"}},
            {&CIInfo::commit, {"${CI_COMMIT_ID}"}},
            {&CIInfo::repoName, {"${CI_REPO_NAME}"}},
            {&CIInfo::branch, {"${CI_BRANCH}"}},
            {&CIInfo::provider, {"github"}},
        },
        {{"CI_PR_NUMBER",
          {
              Rule{&CIInfo::prRepoName, {"${CI_PULL_REQUEST_REPO_NAME}"}},
              Rule{&CIInfo::prBranch, {"${CI_PULL_REQUEST_BRANCH}"}},
          }}},
    };
    ci::readService(info, kRules);
}

}  // namespace zol

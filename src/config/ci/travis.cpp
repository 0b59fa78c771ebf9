// Travis CI.
#include "config/ci/service_rules.h"
#include "config/ci/services.h"

namespace zol {

// Fills the record from one table, where a pull request replaces the commit with its own head
// commit but keeps `branch` from TRAVIS_BRANCH.
void collectTravis(CIInfo& info) {
    using ci::Rule;
    // TRAVIS_PULL_REQUEST holds "42" or the word "false"; without the last entry, "false" would be
    // taken as a number. The `provider` template names no variable, so it is filled on every run.
    static const ci::ServiceRules kRules{
        {
            {&CIInfo::buildNumber, {"${TRAVIS_BUILD_NUMBER}"}},
            {&CIInfo::buildUrl, {"${TRAVIS_BUILD_WEB_URL}"}},
            {&CIInfo::apiUrl, {"https://api.travis-ci.com/build/${TRAVIS_BUILD_ID}"}},
            {&CIInfo::commit, {"${TRAVIS_COMMIT}"}},
            {&CIInfo::repoName, {"${TRAVIS_REPO_SLUG}"}},
            {&CIInfo::branch, {"${TRAVIS_BRANCH}"}},
            {&CIInfo::tag, {"${TRAVIS_TAG}"}},
            {&CIInfo::provider, {"github"}},
            {&CIInfo::buildDir, {"${TRAVIS_BUILD_DIR}"}},
            {&CIInfo::workspace, {"${TRAVIS_BUILD_DIR}"}},
        },
        {{"TRAVIS_PULL_REQUEST",
          {
              Rule{&CIInfo::commit, {"${TRAVIS_PULL_REQUEST_SHA}"}},
              Rule{&CIInfo::prRepoName, {"${TRAVIS_PULL_REQUEST_SLUG}"}},
              Rule{&CIInfo::prBranch, {"${TRAVIS_PULL_REQUEST_BRANCH}"}},
          }}},
        "false",
    };
    ci::readService(info, kRules);
}

}  // namespace zol

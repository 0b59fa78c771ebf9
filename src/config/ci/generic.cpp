// Any other CI service: the variables that several services share.
#include "config/ci/service_rules.h"
#include "config/ci/services.h"

namespace zol {

// Fills the record from variable names that are not tied to one service, trying the alternatives
// for a field from left to right. `provider` and `apiUrl` have no row and keep what the record
// held.
void collectGeneric(CIInfo& info) {
    using ci::Rule;
    // Both pull-request variables below take a copy of these rows, so this table has to be built
    // before `kRules`.
    static const std::vector<Rule> kPullRequest{
        {&CIInfo::branch, {"${CI_COMMIT_TARGET_BRANCH}"}},
        {&CIInfo::prRepoName, {"${CI_PULL_REQUEST_SOURCE_REPO}"}},
        {&CIInfo::prBranch, {"${CI_COMMIT_SOURCE_BRANCH}"}},
    };
    // A variable that is set but empty still wins: an empty CI_BUILD_NUMBER beside CI_BUILD_ID
    // "12" leaves `buildNumber` empty.
    static const ci::ServiceRules kRules{
        {
            {&CIInfo::buildNumber, {"${CI_BUILD_NUMBER}", "${CI_BUILD_ID}", "${CI_PIPELINE_NUMBER}"}},
            {&CIInfo::buildUrl, {"${CI_BUILD_URL}", "${CI_BUILD_LINK}", "${CI_PIPELINE_URL}"}},
            {&CIInfo::commit, {"${CI_COMMIT_SHA}", "${CI_COMMIT}", "${CI_COMMIT_REF}"}},
            {&CIInfo::repoName, {"${CI_REPO}"}},
            {&CIInfo::branch, {"${CI_COMMIT_BRANCH}", "${CI_BRANCH}"}},
            {&CIInfo::tag, {"${CI_COMMIT_TAG}", "${CI_TAG}"}},
            {&CIInfo::buildDir, {"${CI_WORKSPACE}"}},
            {&CIInfo::workspace, {"${CI_WORKSPACE}"}},
        },
        {{"CI_PULL_REQUEST", kPullRequest}, {"CI_COMMIT_PULL_REQUEST", kPullRequest}},
    };
    ci::readService(info, kRules);
}

}  // namespace zol

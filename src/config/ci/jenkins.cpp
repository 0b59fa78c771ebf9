// Jenkins, with the pull-request variables of its GitHub, Bitbucket and multibranch plugins.
#include "config/ci/service_rules.h"
#include "config/ci/services.h"

namespace zol {

// Fills the record from job variables and then lets one pull-request plugin correct it. The
// plugins are tried in table order, and the first whose variable is non-empty supplies the number
// and its rows. Those rows run after the general ones, so a target branch replaces the branch
// found before. A row whose variables are unset leaves the earlier value in place.
void collectJenkins(CIInfo& info) {
    using ci::Rule;
    // GERRIT_BRANCH "main" with change number "42" gives "main/42"; without the number, the
    // refspec, the ref name and BRANCH_NAME are tried before plain "main". `repoName` may hold a
    // whole git address here, which `CIInfo::completeFromGit` later cuts to "owner/name".
    // CHANGE_FORK may be unset, and `prRepoName` then stays as it was.
    static const ci::ServiceRules kRules{
        {
            {&CIInfo::buildNumber, {"${BUILD_NUMBER}"}},
            {&CIInfo::buildUrl, {"${BUILD_URL}"}},
            {&CIInfo::apiUrl, {"${BUILD_URL}/api/json"}},
            {&CIInfo::commit, {"${GIT_COMMIT}"}},
            {&CIInfo::repoName, {"${GIT_URL}", "${GERRIT_PROJECT}"}},
            // A Gerrit branch with its change number is complete; without one a ref names it better.
            {&CIInfo::branch,
             {"${GIT_BRANCH}", "${GERRIT_BRANCH}/${GERRIT_CHANGE_NUMBER}", "${GERRIT_REFSPEC}", "${GERRIT_REFNAME}",
              "${BRANCH_NAME}", "${GERRIT_BRANCH}"}},
            {&CIInfo::tag, {"${TAG_NAME}"}},
            {&CIInfo::provider, {"${GIT_URL}"}},
            {&CIInfo::buildDir, {"${WORKSPACE}"}},
            {&CIInfo::workspace, {"${WORKSPACE}"}},
        },
        {
            {"ghprbPullId",
             {
                 Rule{&CIInfo::repoName, {"${ghprbGhRepository}"}},
                 Rule{&CIInfo::prRepoName, {"${ghprbAuthorRepoGitUrl}"}},
                 Rule{&CIInfo::branch, {"${ghprbTargetBranch}"}},
                 Rule{&CIInfo::prBranch, {"${ghprbSourceBranch}"}},
             }},
            {"pullRequestId",
             {
                 Rule{&CIInfo::repoName,
                      {"${destinationRepositoryOwner}/${destinationRepositoryName}", "${destinationRepositoryOwner}"}},
                 Rule{&CIInfo::prRepoName, {"${repositoryOwner}/${repositoryName}", "${repositoryOwner}"}},
                 Rule{&CIInfo::branch, {"${targetBranch}"}},
                 Rule{&CIInfo::prBranch, {"${sourceBranch}"}},
             }},
            {"CHANGE_ID",
             {
                 Rule{&CIInfo::prRepoName, {"${CHANGE_FORK}"}},
                 Rule{&CIInfo::branch, {"${CHANGE_TARGET}"}},
                 Rule{&CIInfo::prBranch, {"${CHANGE_BRANCH}"}},
             }},
        },
    };
    ci::readService(info, kRules);
}

}  // namespace zol

// Drone.
#include "config/ci/service_rules.h"
#include "config/ci/services.h"

namespace zol {

namespace {

// The API lives on the host of the build's web page.
void apiAddress(CIInfo& info) {
    // This runs as the table's `finish` step, so the build link row has already had its turn at
    // filling `buildUrl`.
    const auto repository = ci::variable("DRONE_REPO");
    const auto number = ci::variable("DRONE_BUILD_NUMBER");
    if (!info.buildUrl.empty() && repository && number)
        info.apiUrl = ci::urlBase(info.buildUrl) + "/api/repos/" + *repository + "/builds/" + *number;
}

}  // namespace

void collectDrone(CIInfo& info) {
    using ci::Rule;
    // The pull-request row for `branch` runs after the general one and overwrites it with the
    // target branch. `nullptr` and `false` hold the places of `notPullRequest` and
    // `sourceIsBranch`, so that `apiAddress` lands in `finish`.
    static const ci::ServiceRules kRules{
        {
            {&CIInfo::buildNumber, {"${DRONE_BUILD_NUMBER}"}},
            {&CIInfo::buildUrl, {"${DRONE_BUILD_LINK}"}},
            {&CIInfo::commit, {"${DRONE_COMMIT}"}},
            {&CIInfo::repoName, {"${DRONE_REPO}"}},
            {&CIInfo::branch, {"${DRONE_BRANCH}"}},
            {&CIInfo::tag, {"${DRONE_TAG}"}},
            {&CIInfo::provider, {"${DRONE_REPO_LINK}"}},
            {&CIInfo::buildDir, {"${DRONE_WORKSPACE}"}},
            {&CIInfo::workspace, {"${DRONE_WORKSPACE}"}},
        },
        {{"DRONE_PULL_REQUEST",
          {
              Rule{&CIInfo::branch, {"${DRONE_TARGET_BRANCH}"}},
              Rule{&CIInfo::prRepoName, {"${DRONE_PULL_REQUEST_REPO}"}},
              Rule{&CIInfo::prBranch, {"${DRONE_SOURCE_BRANCH}"}},
          }}},
        nullptr,
        false,
        apiAddress,
    };
    ci::readService(info, kRules);
}

}  // namespace zol

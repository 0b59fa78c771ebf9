// Which CI service the client runs in, from the variables each service sets.
#include "config/ci/service_rules.h"
#include "config/ci/services.h"

#include <cstdlib>
#include <cstring>

namespace zol {

namespace {

struct Detection {
    const char* variable;
    const char* value;  // the exact value the variable must have; null: any, empty included
    const char* service;
    void (*collect)(CIInfo&);
};

// Tried in this order; the first that holds wins.
const Detection kServices[] = {
    {"APPVEYOR", nullptr, "appveyor", collectAppVeyor},
    {"SYSTEM_TEAMFOUNDATIONCOLLECTIONURI", nullptr, "azure", collectAzure},
    {"BITBUCKET_BUILD_NUMBER", nullptr, "bitbucket", collectBitbucket},
    {"BUILDKITE", nullptr, "buildkite", collectBuildkite},
    {"CIRCLECI", nullptr, "circle", collectCircle},
    {"CIRRUS_CI", nullptr, "cirrus", collectCirrus},
    {"CF_ACCOUNT", nullptr, "codefresh", collectCodefresh},
    {"CI_NAME", "codeship", "codeship", collectCodeship},
    {"DRONE", nullptr, "drone", collectDrone},
    {"GITHUB_ACTIONS", nullptr, "github", collectGitHub},
    {"GITLAB_CI", nullptr, "gitlab", collectGitLab},
    {"JENKINS_URL", nullptr, "jenkins", collectJenkins},
    {"SEMAPHORE", nullptr, "semaphore", collectSemaphore},
    {"TRAVIS", nullptr, "travis", collectTravis},
};

bool holds(const Detection& rule) {
    const char* value = std::getenv(rule.variable);
    return value && (!rule.value || std::strcmp(value, rule.value) == 0);
}

}  // namespace

std::unique_ptr<CIInfo> detectCI() {
    if (!ci::isSet("CI")) {
        if (!ci::isSet("JENKINS_URL") && !ci::isSet("SYSTEM_TEAMFOUNDATIONCOLLECTIONURI") &&
            !ci::isSet("CONTINUOUS_INTEGRATION"))
            return nullptr;
        ::setenv("CI", "true", 1);  // the tools the client starts learn it too
    }
    for (const Detection& rule : kServices) {
        if (!holds(rule)) continue;
        auto info = std::make_unique<CIInfo>(rule.service);
        rule.collect(*info);
        return info;
    }
    auto info = std::make_unique<CIInfo>("generic");
    collectGeneric(*info);
    return info;
}

}  // namespace zol

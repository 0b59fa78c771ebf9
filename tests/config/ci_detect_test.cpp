// Which CI service is detected and what its reader takes from the service's documented variables.
#include "config/ci_info.h"

#include "config/ci_record.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using citest::record;
using I = zol::CIInfo;
using Env = std::vector<std::pair<std::string, std::string>>;

struct Case {
    const char* name;
    Env env;
    std::optional<zol::CIInfo> expected;  // none: not in CI
};

void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        vxtest::ScopedEnv env;
        env.withoutCI();
        for (const auto& [name, value] : c.env) env.set(name, value);
        const std::unique_ptr<zol::CIInfo> detected = zol::detectCI();
        if (!c.expected) {
            EXPECT_EQ(detected, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(detected, nullptr) << c.name;
        EXPECT_EQ(citest::fields(*detected), citest::fields(*c.expected)) << c.name;
    }
}

const Env kAppVeyor = {{"CI", "True"},
                       {"APPVEYOR", "True"},
                       {"APPVEYOR_URL", "https://ci.appveyor.com"},
                       {"APPVEYOR_ACCOUNT_NAME", "acme"},
                       {"APPVEYOR_PROJECT_SLUG", "tool"},
                       {"APPVEYOR_BUILD_ID", "4711"},
                       {"APPVEYOR_BUILD_VERSION", "1.0.42"},
                       {"APPVEYOR_REPO_COMMIT", "abc123"},
                       {"APPVEYOR_REPO_NAME", "acme/tool"},
                       {"APPVEYOR_REPO_BRANCH", "main"},
                       {"APPVEYOR_REPO_PROVIDER", "gitHub"},
                       {"APPVEYOR_BUILD_FOLDER", "/projects/tool"}};

Env plus(Env base, const Env& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

TEST(DetectCI, AppVeyor) {
    const auto plain = record("appveyor", {{&I::buildNumber, "1.0.42"},
                                           {&I::buildUrl, "https://ci.appveyor.com/project/acme/tool/builds/4711"},
                                           {&I::apiUrl, "https://ci.appveyor.com/api/projects/acme/tool/build/1.0.42"},
                                           {&I::commit, "abc123"},
                                           {&I::repoName, "acme/tool"},
                                           {&I::branch, "main"},
                                           {&I::provider, "gitHub"},
                                           {&I::buildDir, "/projects/tool"},
                                           {&I::workspace, "/projects/tool"}});
    zol::CIInfo pullRequest = plain;
    pullRequest.commit = "def456";
    pullRequest.prNumber = "12";
    pullRequest.prRepoName = "fork/tool";
    pullRequest.prBranch = "feature";
    runCases({
        {"plain build", kAppVeyor, plain},
        {"pull request",
         plus(kAppVeyor, {{"APPVEYOR_PULL_REQUEST_NUMBER", "12"},
                          {"APPVEYOR_PULL_REQUEST_HEAD_COMMIT", "def456"},
                          {"APPVEYOR_PULL_REQUEST_HEAD_REPO_NAME", "fork/tool"},
                          {"APPVEYOR_PULL_REQUEST_HEAD_REPO_BRANCH", "feature"}}),
         pullRequest},
        {"only the detecting variable", {{"CI", "True"}, {"APPVEYOR", "True"}}, record("appveyor", {})},
        {"address without the project",
         {{"CI", "True"}, {"APPVEYOR", "True"}, {"APPVEYOR_URL", "https://ci.appveyor.com"}},
         record("appveyor", {{&I::buildUrl, "https://ci.appveyor.com"}, {&I::apiUrl, "https://ci.appveyor.com"}})},
    });
}

TEST(DetectCI, AzurePipelines) {
    const Env azure = {{"SYSTEM_TEAMFOUNDATIONCOLLECTIONURI", "https://dev.azure.com/acme/"},
                       {"SYSTEM_TEAMPROJECTID", "c0ffee"},
                       {"BUILD_BUILDID", "321"},
                       {"BUILD_BUILDNUMBER", "20240101.3"},
                       {"BUILD_SOURCEVERSION", "abc123"},
                       {"BUILD_REPOSITORY_NAME", "acme/tool"},
                       {"BUILD_SOURCEBRANCH", "refs/heads/main"},
                       {"BUILD_REPOSITORY_PROVIDER", "GitHub"},
                       {"BUILD_SOURCESDIRECTORY", "/agent/_work/1/s"},
                       {"PIPELINE_WORKSPACE", "/agent/_work/1"}};
    const auto plain =
        record("azure", {{&I::buildNumber, "20240101.3"},
                         {&I::buildUrl, "https://dev.azure.com/acme/c0ffee/_build/results?buildId=321"},
                         {&I::apiUrl, "https://dev.azure.com/acme/c0ffee/_apis/build/builds/321?api-version=4.1"},
                         {&I::commit, "abc123"},
                         {&I::repoName, "acme/tool"},
                         {&I::branch, "main"},
                         {&I::provider, "GitHub"},
                         {&I::buildDir, "/agent/_work/1/s"},
                         {&I::workspace, "/agent/_work/1"}});
    auto tagged = plain;
    tagged.branch = "refs/tags/v1.2";
    tagged.tag = "v1.2";
    auto headsOnly = plain;
    headsOnly.branch = "refs/heads/";
    auto pullRequest = plain;
    pullRequest.branch = "main";
    pullRequest.prNumber = "5";
    pullRequest.prRepoName = "acme/tool";
    pullRequest.prBranch = "feature";
    auto fork = pullRequest;
    fork.prRepoName = "~";
    auto azureReposPullRequest = pullRequest;
    azureReposPullRequest.prNumber = "77";
    const Env pullRequestEnv = {{"BUILD_SOURCEBRANCH", "refs/pull/5/merge"},
                                {"SYSTEM_PULLREQUEST_PULLREQUESTNUMBER", "5"},
                                {"SYSTEM_PULLREQUEST_TARGETBRANCH", "refs/heads/main"},
                                {"SYSTEM_PULLREQUEST_SOURCEBRANCH", "refs/heads/feature"},
                                {"SYSTEM_PULLREQUEST_ISFORK", "False"}};
    runCases({
        // Azure sets no CI variable of the common kind: its collection address stands for it.
        {"plain build, CI unset", azure, plain},
        {"tag build", plus(azure, {{"BUILD_SOURCEBRANCH", "refs/tags/v1.2"}}), tagged},
        {"heads prefix alone", plus(azure, {{"BUILD_SOURCEBRANCH", "refs/heads/"}}), headsOnly},
        {"pull request", plus(azure, pullRequestEnv), pullRequest},
        {"pull request from a fork", plus(plus(azure, pullRequestEnv), {{"SYSTEM_PULLREQUEST_ISFORK", "true"}}), fork},
        {"pull request by its id",
         plus(azure, {{"SYSTEM_PULLREQUEST_PULLREQUESTID", "77"},
                      {"SYSTEM_PULLREQUEST_TARGETBRANCH", "refs/heads/main"},
                      {"SYSTEM_PULLREQUEST_SOURCEBRANCH", "refs/heads/feature"}}),
         azureReposPullRequest},
        {"only the detecting variable",
         {{"SYSTEM_TEAMFOUNDATIONCOLLECTIONURI", "https://dev.azure.com/acme/"}},
         record("azure", {})},
    });
}

TEST(DetectCI, BitbucketPipelines) {
    const Env bitbucket = {{"CI", "true"},
                           {"BITBUCKET_BUILD_NUMBER", "17"},
                           {"BITBUCKET_REPO_FULL_NAME", "acme/tool"},
                           {"BITBUCKET_COMMIT", "abc123"},
                           {"BITBUCKET_BRANCH", "main"},
                           {"BITBUCKET_CLONE_DIR", "/opt/atlassian/pipelines/agent/build"}};
    const auto plain =
        record("bitbucket", {{&I::buildNumber, "17"},
                             {&I::buildUrl, "https://bitbucket.org/acme/tool/pipelines/results/17"},
                             {&I::apiUrl, "https://api.bitbucket.org/2.0/repositories/acme/tool/pipelines/17"},
                             {&I::commit, "abc123"},
                             {&I::repoName, "acme/tool"},
                             {&I::branch, "main"},
                             {&I::provider, "bitbucket"},
                             {&I::buildDir, "/opt/atlassian/pipelines/agent/build"},
                             {&I::workspace, "/opt/atlassian/pipelines/agent/build"}});
    auto tagged = plain;
    tagged.tag = "v1";
    auto pullRequest = plain;
    pullRequest.prNumber = "9";
    pullRequest.prBranch = "feature";
    pullRequest.prRepoName = "fork/tool";
    runCases({
        {"plain build", bitbucket, plain},
        {"tag build", plus(bitbucket, {{"BITBUCKET_TAG", "v1"}}), tagged},
        {"pull request: the build's branch is its source",
         plus(bitbucket, {{"BITBUCKET_BRANCH", "feature"},
                          {"BITBUCKET_PR_ID", "9"},
                          {"BITBUCKET_PR_DESTINATION_BRANCH", "main"},
                          {"BITBUCKET_PR_REPO", "fork/tool"}}),
         pullRequest},
        {"only the detecting variable",
         {{"CI", "true"}, {"BITBUCKET_BUILD_NUMBER", "17"}},
         record("bitbucket", {{&I::buildNumber, "17"}, {&I::provider, "bitbucket"}})},
    });
}

TEST(DetectCI, Buildkite) {
    const Env buildkite = {{"CI", "true"},
                           {"BUILDKITE", "true"},
                           {"BUILDKITE_BUILD_NUMBER", "42"},
                           {"BUILDKITE_BUILD_URL", "https://buildkite.com/acme/tool/builds/42"},
                           {"BUILDKITE_ORGANIZATION_SLUG", "acme"},
                           {"BUILDKITE_PIPELINE_SLUG", "tool"},
                           {"BUILDKITE_COMMIT", "abc123"},
                           {"BUILDKITE_REPO", "git@github.com:acme/tool.git"},
                           {"BUILDKITE_BRANCH", "main"},
                           {"BUILDKITE_TAG", ""},
                           {"BUILDKITE_PULL_REQUEST", "false"},
                           {"BUILDKITE_PIPELINE_PROVIDER", "github"},
                           {"BUILDKITE_BUILD_CHECKOUT_PATH", "/buildkite/builds/acme/tool"}};
    const auto plain =
        record("buildkite", {{&I::buildNumber, "42"},
                             {&I::buildUrl, "https://buildkite.com/acme/tool/builds/42"},
                             {&I::apiUrl, "https://api.buildkite.com/v2/organizations/acme/pipelines/tool/builds/42"},
                             {&I::commit, "abc123"},
                             {&I::repoName, "git@github.com:acme/tool.git"},
                             {&I::branch, "main"},
                             {&I::provider, "github"},
                             {&I::buildDir, "/buildkite/builds/acme/tool"},
                             {&I::workspace, "/buildkite/builds/acme/tool"}});
    auto pullRequest = plain;
    pullRequest.branch = "main";
    pullRequest.prNumber = "8";
    pullRequest.prBranch = "feature";
    pullRequest.prRepoName = "git://github.com/fork/tool.git";
    auto trueNumber = plain;
    trueNumber.prNumber = "true";
    trueNumber.prBranch = "main";
    runCases({
        {"plain build: \"false\" is no pull request", buildkite, plain},
        {"pull request",
         plus(buildkite, {{"BUILDKITE_BRANCH", "feature"},
                          {"BUILDKITE_PULL_REQUEST", "8"},
                          {"BUILDKITE_PULL_REQUEST_BASE_BRANCH", "main"},
                          {"BUILDKITE_PULL_REQUEST_REPO", "git://github.com/fork/tool.git"}}),
         pullRequest},
        {"any other value is the number", plus(buildkite, {{"BUILDKITE_PULL_REQUEST", "true"}}), trueNumber},
        {"only the detecting variable", {{"CI", "true"}, {"BUILDKITE", "true"}}, record("buildkite", {})},
    });
}

TEST(DetectCI, CircleCI) {
    const Env circle = {{"CI", "true"},
                        {"CIRCLECI", "true"},
                        {"HOME", "/home/circleci"},
                        {"CIRCLE_WORKFLOW_ID", "wf-1"},
                        {"CIRCLE_BUILD_URL", "https://circleci.com/gh/acme/tool/123"},
                        {"CIRCLE_BUILD_NUM", "123"},
                        {"CIRCLE_PROJECT_USERNAME", "acme"},
                        {"CIRCLE_PROJECT_REPONAME", "tool"},
                        {"CIRCLE_REPOSITORY_URL", "git@github.com:acme/tool.git"},
                        {"CIRCLE_SHA1", "abc123"},
                        {"CIRCLE_BRANCH", "main"},
                        {"CIRCLE_WORKING_DIRECTORY", "~/project"}};
    const auto plain = record("circle", {{&I::buildNumber, "wf-1"},
                                         {&I::buildUrl, "https://circleci.com/workflow-run/wf-1"},
                                         {&I::apiUrl, "https://circleci.com/api/v2/project/github/acme/tool/job/123"},
                                         {&I::commit, "abc123"},
                                         {&I::repoName, "git@github.com:acme/tool.git"},
                                         {&I::branch, "main"},
                                         {&I::provider, "git@github.com:acme/tool.git"},
                                         {&I::buildDir, "/home/circleci/project"},
                                         {&I::workspace, "/home/circleci/project"}});
    auto pipeline = plain;
    pipeline.buildUrl = "https://app.circleci.com/pipelines/circleci/org/proj/7/workflows/wf-1";
    pipeline.apiUrl = "https://app.circleci.com/api/v2/project/circleci/acme/tool/job/123";
    pipeline.repoName = pipeline.provider = "git@bitbucket.org:acme/tool.git";
    auto bitbucket = plain;
    bitbucket.buildUrl = "https://circle.acme.io/workflow-run/wf-1";
    bitbucket.apiUrl = "https://circle.acme.io/api/v2/project/bitbucket/acme/tool/job/123";
    bitbucket.repoName = bitbucket.provider = "git@bitbucket.org:acme/tool.git";
    auto pullRequest = plain;
    pullRequest.prNumber = "3";
    pullRequest.prRepoName = "fork/tool";
    pullRequest.prBranch = "feature";
    runCases({
        {"plain build", circle, plain},
        {"pipeline build URL",
         plus(circle, {{"CIRCLE_BUILD_URL",
                        "https://app.circleci.com/pipelines/circleci/org/proj/7/workflows/wf-1/jobs/123"},
                       {"CIRCLE_REPOSITORY_URL", "git@bitbucket.org:acme/tool.git"}}),
         pipeline},
        {"another build URL only gives the host",
         plus(circle, {{"CIRCLE_BUILD_URL", "https://user:pass@circle.acme.io/gh/acme/tool/123"},
                       {"CIRCLE_REPOSITORY_URL", "git@bitbucket.org:acme/tool.git"}}),
         bitbucket},
        {"pull request",
         plus(circle, {{"CIRCLE_PR_NUMBER", "3"},
                       {"CIRCLE_PR_USERNAME", "fork"},
                       {"CIRCLE_PR_REPONAME", "tool"},
                       {"CIRCLE_PR_BRANCH", "feature"}}),
         pullRequest},
        {"repository from the project names",
         {{"CI", "true"}, {"CIRCLECI", "true"}, {"CIRCLE_PROJECT_USERNAME", "acme"}},
         record("circle", {{&I::repoName, "acme"}})},
        {"only the detecting variable", {{"CI", "true"}, {"CIRCLECI", "true"}}, record("circle", {})},
    });
}

TEST(DetectCI, CirrusCI) {
    const Env cirrus = {{"CI", "true"},
                        {"CIRRUS_CI", "true"},
                        {"CIRRUS_BUILD_ID", "555"},
                        {"CIRRUS_CHANGE_IN_REPO", "abc123"},
                        {"CIRRUS_REPO_FULL_NAME", "acme/tool"},
                        {"CIRRUS_BRANCH", "main"},
                        {"CIRRUS_BUILD_SOURCE", "github"},
                        {"CIRRUS_WORKING_DIR", "/tmp/cirrus-ci-build"}};
    const auto plain = record("cirrus", {{&I::buildNumber, "555"},
                                         {&I::buildUrl, "https://cirrus-ci.com/build/555"},
                                         {&I::apiUrl, "https://api.cirrus-ci.com/graphql?build=555"},
                                         {&I::commit, "abc123"},
                                         {&I::repoName, "acme/tool"},
                                         {&I::branch, "main"},
                                         {&I::provider, "github"},
                                         {&I::buildDir, "/tmp/cirrus-ci-build"},
                                         {&I::workspace, "/tmp/cirrus-ci-build"}});
    auto pullRequest = plain;
    pullRequest.prNumber = "4";
    pullRequest.prBranch = "pull/4";
    pullRequest.prRepoName = "fork/tool";
    auto tagged = plain;
    tagged.tag = "v3";
    runCases({
        {"plain build", cirrus, plain},
        {"tag build", plus(cirrus, {{"CIRRUS_TAG", "v3"}}), tagged},
        {"pull request",
         plus(cirrus, {{"CIRRUS_BRANCH", "pull/4"},
                       {"CIRRUS_PR", "4"},
                       {"CIRRUS_BASE_BRANCH", "main"},
                       {"CIRRUS_PR_REPO", "fork/tool"}}),
         pullRequest},
        {"only the detecting variable", {{"CI", "true"}, {"CIRRUS_CI", "true"}}, record("cirrus", {})},
    });
}

TEST(DetectCI, Codefresh) {
    const Env codefresh = {{"CI", "true"},
                           {"CF_ACCOUNT", "acme"},
                           {"CF_BUILD_ID", "5f1"},
                           {"CF_BUILD_URL", "https://g.codefresh.io/build/5f1"},
                           {"CF_URL", "https://g.codefresh.io"},
                           {"CF_API_KEY", "secret-key"},
                           {"CF_REVISION", "abc123"},
                           {"CF_REPO_OWNER", "acme"},
                           {"CF_REPO_NAME", "tool"},
                           {"CF_BRANCH", "main"},
                           {"CF_COMMIT_URL", "https://github.com/acme/tool/commit/abc123"},
                           {"CF_VOLUME_PATH", "/codefresh/volume"}};
    const auto plain =
        record("codefresh", {{&I::buildNumber, "5f1"},
                             {&I::buildUrl, "https://g.codefresh.io/build/5f1"},
                             {&I::apiUrl, "https://g.codefresh.io/api/builds/5f1?noAccount=acme;apiKey=secret-key"},
                             {&I::commit, "abc123"},
                             {&I::repoName, "acme/tool"},
                             {&I::branch, "main"},
                             {&I::provider, "https://github.com/acme/tool/commit/abc123"},
                             {&I::buildDir, "/codefresh/volume/tool"},
                             {&I::workspace, "/codefresh/volume"}});
    auto tagged = plain;
    tagged.branch = tagged.tag = "v1.0";
    auto pullRequest = plain;
    pullRequest.prNumber = "6";
    pullRequest.prBranch = "feature";
    pullRequest.prRepoName = "fork/tool";
    runCases({
        {"plain build", codefresh, plain},
        {"a base branch makes a tag build", plus(codefresh, {{"CF_BRANCH", "v1.0"}, {"CF_BASE_BRANCH", "main"}}),
         tagged},
        {"pull request",
         plus(codefresh, {{"CF_BRANCH", "feature"},
                          {"CF_PULL_REQUEST_NUMBER", "6"},
                          {"CF_PULL_REQUEST_TARGET", "main"},
                          {"CF_PULL_REQUEST_REPO", "fork/tool"}}),
         pullRequest},
        {"only the detecting variable", {{"CI", "true"}, {"CF_ACCOUNT", "acme"}}, record("codefresh", {})},
    });
}

TEST(DetectCI, Codeship) {
    const Env codeship = {{"CI", "true"},
                          {"CI_NAME", "codeship"},
                          {"CI_BUILD_NUMBER", "31"},
                          {"CI_BUILD_ID", "b-1"},
                          {"CI_BUILD_URL", "https://app.codeship.com/projects/p-1/builds/b-1"},
                          {"CI_COMMIT_ID", "abc123"},
                          {"CI_REPO_NAME", "acme/tool"},
                          {"CI_BRANCH", "main"}};
    const auto plain = record("codeship", {{&I::buildNumber, "31"},
                                           {&I::buildUrl, "https://app.codeship.com/projects/p-1/builds/b-1"},
                                           {&I::apiUrl, "https://codeship.com/api/v1/builds/b-1.json"},
                                           {&I::commit, "abc123"},
                                           {&I::repoName, "acme/tool"},
                                           {&I::branch, "main"}});
    auto pro = plain;
    pro.buildUrl = "https://app.codeship.com/projects/p-1/builds/b-1";
    pro.apiUrl = "https://api.codeship.com/v2/organizations/o-1/projects/p-1/builds/b-1";
    auto pullRequest = plain;
    pullRequest.prNumber = "2";
    pullRequest.prRepoName = "fork/tool";
    pullRequest.prBranch = "feature";
    Env withoutUrl;
    for (const auto& entry : codeship)
        if (entry.first != "CI_BUILD_URL") withoutUrl.push_back(entry);
    runCases({
        {"plain build", codeship, plain},
        {"addresses from the project and organization",
         plus(withoutUrl, {{"CI_PROJECT_ID", "p-1"}, {"CI_ORGANIZATION_ID", "o-1"}}), pro},
        {"pull request",
         plus(codeship,
              {{"CI_PR_NUMBER", "2"}, {"CI_PULL_REQUEST_REPO_NAME", "fork/tool"}, {"CI_PULL_REQUEST_BRANCH", "feature"}}),
         pullRequest},
        {"only the detecting variable", {{"CI", "true"}, {"CI_NAME", "codeship"}}, record("codeship", {})},
        {"another letter case is another service", plus(codeship, {{"CI_NAME", "Codeship"}}),
         record("generic", {{&I::buildNumber, "31"},
                            {&I::buildUrl, "https://app.codeship.com/projects/p-1/builds/b-1"},
                            {&I::branch, "main"}})},
    });
}

TEST(DetectCI, Drone) {
    const Env drone = {{"CI", "true"},
                       {"DRONE", "true"},
                       {"DRONE_BUILD_NUMBER", "8"},
                       {"DRONE_BUILD_LINK", "https://drone.acme.io/acme/tool/8"},
                       {"DRONE_REPO", "acme/tool"},
                       {"DRONE_COMMIT", "abc123"},
                       {"DRONE_BRANCH", "main"},
                       {"DRONE_REPO_LINK", "https://github.com/acme/tool"},
                       {"DRONE_WORKSPACE", "/drone/src"}};
    const auto plain = record("drone", {{&I::buildNumber, "8"},
                                        {&I::buildUrl, "https://drone.acme.io/acme/tool/8"},
                                        {&I::apiUrl, "https://drone.acme.io/api/repos/acme/tool/builds/8"},
                                        {&I::commit, "abc123"},
                                        {&I::repoName, "acme/tool"},
                                        {&I::branch, "main"},
                                        {&I::provider, "https://github.com/acme/tool"},
                                        {&I::buildDir, "/drone/src"},
                                        {&I::workspace, "/drone/src"}});
    auto pullRequest = plain;
    pullRequest.prNumber = "11";
    pullRequest.prBranch = "feature";
    pullRequest.prRepoName = "fork/tool";
    auto noLink = plain;
    noLink.buildUrl = noLink.apiUrl = "";
    Env withoutLink;
    for (const auto& entry : drone)
        if (entry.first != "DRONE_BUILD_LINK") withoutLink.push_back(entry);
    runCases({
        {"plain build", drone, plain},
        {"pull request",
         plus(drone, {{"DRONE_PULL_REQUEST", "11"},
                      {"DRONE_TARGET_BRANCH", "main"},
                      {"DRONE_SOURCE_BRANCH", "feature"},
                      {"DRONE_PULL_REQUEST_REPO", "fork/tool"}}),
         pullRequest},
        {"no build link, no API address", withoutLink, noLink},
        {"only the detecting variable", {{"CI", "true"}, {"DRONE", "true"}}, record("drone", {})},
    });
}

TEST(DetectCI, GitLab) {
    const Env gitlab = {{"CI", "true"},
                        {"GITLAB_CI", "true"},
                        {"CI_PIPELINE_ID", "1001"},
                        {"CI_PIPELINE_URL", "https://gitlab.com/acme/tool/-/pipelines/1001"},
                        {"CI_API_V4_URL", "https://gitlab.com/api/v4"},
                        {"CI_PROJECT_ID", "99"},
                        {"CI_COMMIT_SHA", "abc123"},
                        {"CI_PROJECT_PATH", "acme/tool"},
                        {"CI_PROJECT_NAMESPACE", "acme"},
                        {"CI_PROJECT_NAME", "tool"},
                        {"CI_COMMIT_BRANCH", "main"},
                        {"CI_COMMIT_REF_NAME", "main"},
                        {"CI_PROJECT_DIR", "/builds/acme/tool"},
                        {"CI_BUILDS_DIR", "/builds"}};
    const auto plain = record("gitlab", {{&I::buildNumber, "1001"},
                                         {&I::buildUrl, "https://gitlab.com/acme/tool/-/pipelines/1001"},
                                         {&I::apiUrl, "https://gitlab.com/api/v4/projects/99/pipelines/1001"},
                                         {&I::commit, "abc123"},
                                         {&I::repoName, "acme/tool"},
                                         {&I::branch, "main"},
                                         {&I::provider, "gitlab"},
                                         {&I::buildDir, "/builds/acme/tool"},
                                         {&I::workspace, "/builds"}});
    Env tagEnv, mergeRequestEnv;
    for (const auto& entry : gitlab) {
        if (entry.first == "CI_COMMIT_BRANCH") continue;  // GitLab leaves it out of tag and merge-request pipelines
        tagEnv.push_back(entry.first == "CI_COMMIT_REF_NAME" ? std::pair<std::string, std::string>{entry.first, "v2"}
                                                             : entry);
        mergeRequestEnv.push_back(entry.first == "CI_COMMIT_REF_NAME"
                                      ? std::pair<std::string, std::string>{entry.first, "feature"}
                                      : entry);
    }
    auto tagged = plain;
    tagged.branch = tagged.tag = "v2";
    auto mergeRequest = plain;
    mergeRequest.prNumber = "4000";
    mergeRequest.prRepoName = "fork/tool";
    mergeRequest.prBranch = "feature";
    auto external = mergeRequest;
    external.prNumber = "15";
    auto mirror = plain;
    mirror.provider = "github";
    mirror.repoName = "acme/vorlandix.test.ci";
    runCases({
        {"plain build", gitlab, plain},
        {"tag build", plus(tagEnv, {{"CI_COMMIT_TAG", "v2"}}), tagged},
        {"merge request",
         plus(mergeRequestEnv, {{"CI_MERGE_REQUEST_ID", "4000"},
                                {"CI_MERGE_REQUEST_SOURCE_PROJECT_PATH", "fork/tool"},
                                {"CI_MERGE_REQUEST_TARGET_BRANCH_NAME", "main"},
                                {"CI_MERGE_REQUEST_SOURCE_BRANCH_NAME", "feature"}}),
         mergeRequest},
        {"external pull request",
         plus(mergeRequestEnv, {{"CI_EXTERNAL_PULL_REQUEST_IID", "15"},
                                {"CI_EXTERNAL_PULL_REQUEST_SOURCE_REPOSITORY", "fork/tool"},
                                {"CI_EXTERNAL_PULL_REQUEST_TARGET_BRANCH_NAME", "main"},
                                {"CI_EXTERNAL_PULL_REQUEST_SOURCE_BRANCH_NAME", "feature"}}),
         external},
        {"the client's own test project is on GitHub",
         plus(gitlab, {{"CI_PROJECT_NAME", "vorlandix.test.ci"}, {"CI_PROJECT_PATH", "acme/vorlandix.test.ci"}}),
         mirror},
        {"only the detecting variable", {{"CI", "true"}, {"GITLAB_CI", "true"}},
         record("gitlab", {{&I::provider, "gitlab"}})},
    });
}

TEST(DetectCI, Jenkins) {
    const Env jenkins = {{"JENKINS_URL", "https://jenkins.acme.io/"},
                         {"BUILD_NUMBER", "12"},
                         {"BUILD_URL", "https://jenkins.acme.io/job/tool/12/"},
                         {"GIT_COMMIT", "abc123"},
                         {"GIT_URL", "https://github.com/acme/tool.git"},
                         {"GIT_BRANCH", "origin/main"},
                         {"WORKSPACE", "/var/jenkins/ws/tool"}};
    const auto plain = record("jenkins", {{&I::buildNumber, "12"},
                                          {&I::buildUrl, "https://jenkins.acme.io/job/tool/12/"},
                                          {&I::apiUrl, "https://jenkins.acme.io/job/tool/12//api/json"},
                                          {&I::commit, "abc123"},
                                          {&I::repoName, "https://github.com/acme/tool.git"},
                                          {&I::branch, "origin/main"},
                                          {&I::provider, "https://github.com/acme/tool.git"},
                                          {&I::buildDir, "/var/jenkins/ws/tool"},
                                          {&I::workspace, "/var/jenkins/ws/tool"}});
    auto ghprb = plain;
    ghprb.prNumber = "5";
    ghprb.repoName = "acme/tool";
    ghprb.prRepoName = "https://github.com/fork/tool.git";
    ghprb.branch = "main";
    ghprb.prBranch = "feature";
    auto bitbucket = plain;
    bitbucket.prNumber = "7";
    bitbucket.repoName = "acme/tool";
    bitbucket.prRepoName = "fork/tool";
    bitbucket.branch = "main";
    bitbucket.prBranch = "feature";
    auto multibranch = plain;
    multibranch.prNumber = "9";
    multibranch.prRepoName = "fork";
    multibranch.branch = "main";
    multibranch.prBranch = "PR-9";
    const auto gerrit = record("jenkins", {{&I::repoName, "tool"}, {&I::branch, "main/321"}, {&I::provider, "github"}});
    const auto gerritRef =
        record("jenkins", {{&I::repoName, "tool"}, {&I::branch, "refs/changes/21/321/1"}, {&I::provider, "github"}});
    Env withoutBranch;
    for (const auto& entry : jenkins)
        if (entry.first != "GIT_BRANCH") withoutBranch.push_back(entry);
    runCases({
        {"plain build, CI unset", jenkins, plain},
        {"GitHub pull-request plugin",
         plus(jenkins, {{"ghprbPullId", "5"},
                        {"ghprbGhRepository", "acme/tool"},
                        {"ghprbAuthorRepoGitUrl", "https://github.com/fork/tool.git"},
                        {"ghprbTargetBranch", "main"},
                        {"ghprbSourceBranch", "feature"}}),
         ghprb},
        {"Bitbucket pull-request plugin",
         plus(jenkins, {{"pullRequestId", "7"},
                        {"destinationRepositoryOwner", "acme"},
                        {"destinationRepositoryName", "tool"},
                        {"repositoryOwner", "fork"},
                        {"repositoryName", "tool"},
                        {"targetBranch", "main"},
                        {"sourceBranch", "feature"}}),
         bitbucket},
        {"multibranch pull request",
         plus(withoutBranch, {{"BRANCH_NAME", "PR-9"},
                              {"CHANGE_ID", "9"},
                              {"CHANGE_FORK", "fork"},
                              {"CHANGE_TARGET", "main"},
                              {"CHANGE_BRANCH", "PR-9"},
                              {"GIT_BRANCH", "PR-9"}}),
         multibranch},
        {"Gerrit change",
         {{"JENKINS_URL", "https://jenkins.acme.io/"},
          {"GERRIT_PROJECT", "tool"},
          {"GERRIT_BRANCH", "main"},
          {"GERRIT_CHANGE_NUMBER", "321"},
          {"GERRIT_REFSPEC", "refs/changes/21/321/1"}},
         gerrit},
        {"Gerrit ref without a change number",
         {{"JENKINS_URL", "https://jenkins.acme.io/"},
          {"GERRIT_PROJECT", "tool"},
          {"GERRIT_BRANCH", "main"},
          {"GERRIT_REFSPEC", "refs/changes/21/321/1"}},
         gerritRef},
        {"only the detecting variable: no API address", {{"JENKINS_URL", "https://jenkins.acme.io/"}},
         record("jenkins", {})},
    });
}

TEST(DetectCI, Semaphore) {
    const Env semaphore = {{"CI", "true"},
                           {"SEMAPHORE", "true"},
                           {"HOME", "/home/semaphore"},
                           {"SEMAPHORE_WORKFLOW_NUMBER", "3"},
                           {"SEMAPHORE_ORGANIZATION_URL", "https://acme.semaphoreci.com"},
                           {"SEMAPHORE_WORKFLOW_ID", "wf-9"},
                           {"SEMAPHORE_PIPELINE_ID", "pl-9"},
                           {"SEMAPHORE_GIT_SHA", "abc123"},
                           {"SEMAPHORE_GIT_URL", "git@github.com:acme/tool.git"},
                           {"SEMAPHORE_GIT_BRANCH", "main"},
                           {"SEMAPHORE_GIT_PROVIDER", "github"},
                           {"SEMAPHORE_GIT_DIR", "tool"}};
    const auto plain =
        record("semaphore", {{&I::buildNumber, "3"},
                             {&I::buildUrl, "https://acme.semaphoreci.com/workflows/wf-9"},
                             {&I::apiUrl, "https://acme.semaphoreci.com/api/v1alpha/pipelines/pl-9"},
                             {&I::commit, "abc123"},
                             {&I::repoName, "git@github.com:acme/tool.git"},
                             {&I::branch, "main"},
                             {&I::provider, "github"},
                             {&I::buildDir, "/home/semaphore/tool"},
                             {&I::workspace, "/home/semaphore/tool"}});
    auto pullRequest = plain;
    pullRequest.repoName = "acme/tool";
    pullRequest.buildDir = pullRequest.workspace = "/srv/tool";
    pullRequest.prNumber = "4";
    pullRequest.prRepoName = "fork/tool";
    pullRequest.prBranch = "feature";
    runCases({
        {"plain build", semaphore, plain},
        {"pull request",
         plus(semaphore, {{"SEMAPHORE_REPO_SLUG", "acme/tool"},
                          {"SEMAPHORE_GIT_DIR", "/srv/tool"},
                          {"SEMAPHORE_GIT_PR_NUMBER", "4"},
                          {"SEMAPHORE_GIT_PR_SLUG", "fork/tool"},
                          {"SEMAPHORE_GIT_PR_BRANCH", "feature"}}),
         pullRequest},
        {"only the detecting variable", {{"CI", "true"}, {"SEMAPHORE", "true"}}, record("semaphore", {})},
    });
}

TEST(DetectCI, Travis) {
    const Env travis = {{"CI", "true"},
                        {"TRAVIS", "true"},
                        {"TRAVIS_BUILD_NUMBER", "77"},
                        {"TRAVIS_BUILD_WEB_URL", "https://app.travis-ci.com/acme/tool/builds/123"},
                        {"TRAVIS_BUILD_ID", "123"},
                        {"TRAVIS_COMMIT", "abc123"},
                        {"TRAVIS_REPO_SLUG", "acme/tool"},
                        {"TRAVIS_BRANCH", "main"},
                        {"TRAVIS_TAG", ""},
                        {"TRAVIS_PULL_REQUEST", "false"},
                        {"TRAVIS_BUILD_DIR", "/home/travis/build/acme/tool"}};
    const auto plain = record("travis", {{&I::buildNumber, "77"},
                                         {&I::buildUrl, "https://app.travis-ci.com/acme/tool/builds/123"},
                                         {&I::apiUrl, "https://api.travis-ci.com/build/123"},
                                         {&I::commit, "abc123"},
                                         {&I::repoName, "acme/tool"},
                                         {&I::branch, "main"},
                                         {&I::provider, "github"},
                                         {&I::buildDir, "/home/travis/build/acme/tool"},
                                         {&I::workspace, "/home/travis/build/acme/tool"}});
    auto pullRequest = plain;
    pullRequest.commit = "def456";
    pullRequest.prNumber = "13";
    pullRequest.prRepoName = "fork/tool";
    pullRequest.prBranch = "feature";
    runCases({
        {"plain build: \"false\" is no pull request", travis, plain},
        {"pull request",
         plus(travis, {{"TRAVIS_PULL_REQUEST", "13"},
                       {"TRAVIS_PULL_REQUEST_SHA", "def456"},
                       {"TRAVIS_PULL_REQUEST_SLUG", "fork/tool"},
                       {"TRAVIS_PULL_REQUEST_BRANCH", "feature"}}),
         pullRequest},
        {"only the detecting variable", {{"CI", "true"}, {"TRAVIS", "true"}},
         record("travis", {{&I::provider, "github"}})},
    });
}

TEST(DetectCI, GitHubActionsPush) {
    const auto sha = std::string("0123456789abcdef0123456789abcdef01234567");
    runCases({
        {"push build",
         {{"CI", "true"},
          {"GITHUB_ACTIONS", "true"},
          {"GITHUB_SHA", sha},
          {"GITHUB_SERVER_URL", "https://github.com"},
          {"GITHUB_API_URL", "https://api.github.com"},
          {"GITHUB_REPOSITORY", "acme/tool"},
          {"GITHUB_RUN_ID", "999"},
          {"GITHUB_REF", "refs/heads/main"},
          {"GITHUB_EVENT_NAME", "push"},
          {"GITHUB_WORKSPACE", "/home/runner/work/tool/tool"},
          {"RUNNER_WORKSPACE", "/home/runner/work/tool"}},
         record("github", {{&I::buildNumber, "0123456"},
                           {&I::buildUrl, "https://github.com/acme/tool/commit/" + sha + "/checks"},
                           {&I::apiUrl, "https://api.github.com/repos/acme/tool/actions/runs/999"},
                           {&I::commit, sha},
                           {&I::repoName, "acme/tool"},
                           {&I::branch, "main"},
                           {&I::buildDir, "/home/runner/work/tool/tool"},
                           {&I::workspace, "/home/runner/work/tool"}})},
        {"tag build, short commit",
         {{"CI", "true"}, {"GITHUB_ACTIONS", "true"}, {"GITHUB_SHA", "abc"}, {"GITHUB_REF", "refs/tags/v1"}},
         record("github", {{&I::buildNumber, "abc"},
                           {&I::commit, "abc"},
                           {&I::branch, "refs/tags/v1"},
                           {&I::tag, "v1"}})},
        {"only the detecting variable", {{"CI", "true"}, {"GITHUB_ACTIONS", "true"}}, record("github", {})},
    });
}

TEST(DetectCI, Generic) {
    const Env woodpecker = {{"CI", "woodpecker"},
                            {"CI_PIPELINE_NUMBER", "5"},
                            {"CI_PIPELINE_URL", "https://ci.acme.io/repos/1/pipeline/5"},
                            {"CI_COMMIT_SHA", "abc123"},
                            {"CI_REPO", "acme/tool"},
                            {"CI_COMMIT_BRANCH", "main"},
                            {"CI_WORKSPACE", "/woodpecker/src"}};
    const auto plain = record("generic", {{&I::buildNumber, "5"},
                                          {&I::buildUrl, "https://ci.acme.io/repos/1/pipeline/5"},
                                          {&I::commit, "abc123"},
                                          {&I::repoName, "acme/tool"},
                                          {&I::branch, "main"},
                                          {&I::buildDir, "/woodpecker/src"},
                                          {&I::workspace, "/woodpecker/src"}});
    auto pullRequest = plain;
    pullRequest.prNumber = "21";
    pullRequest.prRepoName = "fork/tool";
    pullRequest.prBranch = "feature";
    runCases({
        {"plain build", woodpecker, plain},
        // A service that sets the pull-request variable empty on a branch build keeps its branch.
        {"empty pull-request variable is no pull request",
         plus(woodpecker, {{"CI_COMMIT_PULL_REQUEST", ""}, {"CI_COMMIT_TARGET_BRANCH", ""}}), plain},
        {"pull request",
         plus(woodpecker, {{"CI_COMMIT_PULL_REQUEST", "21"},
                           {"CI_COMMIT_SOURCE_BRANCH", "feature"},
                           {"CI_COMMIT_TARGET_BRANCH", "main"},
                           {"CI_PULL_REQUEST_SOURCE_REPO", "fork/tool"}}),
         pullRequest},
        {"alternatives", {{"CI", "1"}, {"CI_BUILD_ID", "b7"}, {"CI_BUILD_LINK", "https://l"}, {"CI_COMMIT", "c"},
                          {"CI_BRANCH", "dev"}, {"CI_TAG", "t1"}},
         record("generic", {{&I::buildNumber, "b7"}, {&I::buildUrl, "https://l"}, {&I::commit, "c"},
                            {&I::branch, "dev"}, {&I::tag, "t1"}})},
    });
}

TEST(DetectCI, GateAndOrder) {
    runCases({
        {"no CI at all", {}, std::nullopt},
        {"a service's variable without CI is no CI", {{"GITHUB_ACTIONS", "true"}}, std::nullopt},
        {"CI set to false still counts", {{"CI", "false"}}, record("generic", {})},
        {"CI set but empty still counts", {{"CI", ""}}, record("generic", {})},
        {"CONTINUOUS_INTEGRATION stands for CI", {{"CONTINUOUS_INTEGRATION", "true"}}, record("generic", {})},
        {"AppVeyor before GitHub Actions", {{"CI", "true"}, {"APPVEYOR", "True"}, {"GITHUB_ACTIONS", "true"}},
         record("appveyor", {})},
        {"a detecting variable set but empty", {{"CI", "true"}, {"APPVEYOR", ""}, {"TRAVIS", "true"}},
         record("appveyor", {})},
        {"GitLab before Jenkins", {{"JENKINS_URL", "https://j/"}, {"GITLAB_CI", "true"}},
         record("gitlab", {{&I::provider, "gitlab"}})},
        {"Codeship before Drone", {{"CI", "true"}, {"CI_NAME", "codeship"}, {"DRONE", "true"}},
         record("codeship", {})},
        {"Semaphore before Travis", {{"CI", "true"}, {"TRAVIS", "true"}, {"SEMAPHORE", "true"}},
         record("semaphore", {})},
    });
}

TEST(DetectCI, SetsCIForTheToolsItStarts) {
    vxtest::ScopedEnv env;
    env.withoutCI().set("CONTINUOUS_INTEGRATION", "yes");
    ASSERT_NE(zol::detectCI(), nullptr);
    ASSERT_NE(std::getenv("CI"), nullptr);
    EXPECT_STREQ(std::getenv("CI"), "true");

    env.set("CI", "false");
    ASSERT_NE(zol::detectCI(), nullptr);
    EXPECT_STREQ(std::getenv("CI"), "false");  // an existing value is left alone
}

}  // namespace

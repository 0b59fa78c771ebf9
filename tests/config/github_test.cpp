// GitHub Actions: pull requests read from the event file with jq, and scheduled or manual runs
// whose working copy git describes, against real repositories and event files.
#include "config/ci_info.h"

#include "config/ci_record.h"
#include "support/git_sandbox.h"
#include "support/scoped_cwd.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;

namespace {

using citest::record;
using I = zol::CIInfo;

// A clone whose origin has main, a branch "feature" one commit ahead, and a pull request 12
// whose merge commit GitHub made ("Merge <head> into <base>").
class GitHubActions : public testing::Test {
protected:
    GitHubActions() : work(sandbox.makeOriginAndClone()), cwd(work) {
        const fs::path origin = sandbox.dir.path() / "origin";
        sandbox.git(origin, {"checkout", "-q", "-b", "feature"});
        sandbox.git(origin, {"commit", "-q", "--allow-empty", "-m", "feature work"});
        head = sandbox.git(origin, {"rev-parse", "HEAD"});
        base = sandbox.git(origin, {"rev-parse", "main"});
        merge = sandbox.git(origin,
                            {"commit-tree", "-p", base, "-p", head, "-m", "Merge " + head + " into " + base, "HEAD^{tree}"});
        sandbox.git(origin, {"update-ref", "refs/pull/12/merge", merge});
        sandbox.git(origin, {"update-ref", "refs/pull/12/head", head});
        // As the checkout action fetches a pull request.
        sandbox.git(work, {"fetch", "-q", "origin", "+refs/heads/*:refs/remotes/origin/*",
                           "+refs/pull/12/merge:refs/remotes/pull/12/merge"});
        sandbox.git(work, {"remote", "set-url", "origin", "https://github.com/acme/tool.git"});
        sandbox.env.set("CI", "true")
            .set("GITHUB_ACTIONS", "true")
            .set("GITHUB_SERVER_URL", "https://github.com")
            .set("GITHUB_REPOSITORY", "acme/tool")
            .set("GITHUB_WORKSPACE", work.string());
    }

    // The event file of a pull request from `repository`; an empty repository leaves the head out.
    void pullRequestEvent(const std::string& repository, const std::string& number = "12") {
        std::string json = "{\"action\": \"opened\"";
        if (!number.empty()) json += ", \"number\": " + number;
        if (!repository.empty())
            json += ", \"pull_request\": {\"head\": {\"sha\": \"" + head + "\", \"repo\": {\"full_name\": \"" + repository +
                    "\"}}}";
        json += "}";
        sandbox.env.set("GITHUB_EVENT_PATH", sandbox.dir.write("event.json", json).string())
            .set("GITHUB_EVENT_NAME", "pull_request")
            .set("GITHUB_SHA", merge)
            .set("GITHUB_REF", "refs/pull/12/merge")
            .set("GITHUB_BASE_REF", "main")
            .set("GITHUB_HEAD_REF", "feature");
    }

    void checkOut(const std::string& revision) { sandbox.git(work, {"checkout", "-q", "--detach", revision}); }

    zol::CIInfo detected() {
        const auto info = zol::detectCI();
        EXPECT_NE(info, nullptr);
        return info ? *info : zol::CIInfo("none");
    }

    // The record of a pull-request build before its working copy is looked at.
    zol::CIInfo pullRequestRecord(const std::string& repository, const std::string& url) {
        return record("github", {{&I::buildNumber, head.substr(0, 7)}, {&I::buildUrl, url}, {&I::commit, merge},
                                 {&I::repoName, "acme/tool"}, {&I::branch, "main"}, {&I::prNumber, "12"},
                                 {&I::prRepoName, repository}, {&I::prBranch, "feature"}, {&I::buildDir, work.string()}});
    }

    vxtest::GitSandbox sandbox;
    fs::path work;
    vxtest::ScopedWorkingFolder cwd;
    std::string head, base, merge;
};

TEST_F(GitHubActions, PullRequestInsideTheRepositoryOnItsMergeCommit) {
    pullRequestEvent("acme/tool");
    checkOut(merge);
    EXPECT_EQ(citest::fields(detected()),
              citest::fields(pullRequestRecord("acme/tool", "https://github.com/acme/tool/pull/12/checks?sha=" + head)));
}

TEST_F(GitHubActions, PullRequestWhoseHeadIsCheckedOutIsABuildOfTheHeadBranch) {
    pullRequestEvent("acme/tool");
    checkOut(head);
    const auto expected = record("github", {{&I::buildNumber, head.substr(0, 7)},
                                            {&I::buildUrl, "https://github.com/acme/tool/commit/" + head + "/checks"},
                                            {&I::commit, merge},
                                            {&I::repoName, "acme/tool"},
                                            {&I::branch, "feature"},
                                            {&I::buildDir, work.string()}});
    EXPECT_EQ(citest::fields(detected()), citest::fields(expected));
}

TEST_F(GitHubActions, PullRequestFromAFork) {
    pullRequestEvent("fork/tool");
    checkOut(merge);
    const auto info = detected();
    EXPECT_EQ(citest::fields(info),
              citest::fields(pullRequestRecord("fork/tool", "https://github.com/acme/tool/commit/" + head + "/checks")));
    EXPECT_EQ(info.spaceName(), "PR-12");
}

TEST_F(GitHubActions, EventNameIgnoresLetterCaseButNotOtherEvents) {
    pullRequestEvent("fork/tool");
    sandbox.env.set("GITHUB_EVENT_NAME", "PULL_REQUEST");
    EXPECT_EQ(detected().prNumber, "12");
    sandbox.env.set("GITHUB_EVENT_NAME", "pull_request_target");
    const auto target = detected();
    EXPECT_EQ(target.prNumber, "");
    EXPECT_EQ(target.branch, "refs/pull/12/merge");
}

// jq prints "null" for a field the event lacks; no "PR-null" space and no "null" repository.
TEST_F(GitHubActions, MissingEventFieldsAreEmpty) {
    pullRequestEvent("", "");
    const auto info = detected();
    EXPECT_EQ(info.prNumber, "12");  // from the pull ref
    EXPECT_EQ(info.prRepoName, "");
    EXPECT_EQ(info.buildNumber, merge.substr(0, 7));  // no head commit: the merge commit stays the build
    EXPECT_EQ(info.buildUrl, "https://github.com/acme/tool/commit/" + merge + "/checks");
    EXPECT_EQ(info.spaceName(), "PR-12");
}

TEST_F(GitHubActions, WithoutJqThePullRequestComesFromTheRef) {
    pullRequestEvent("acme/tool");
    sandbox.env.set("PATH", sandbox.pathWith({"git"}));
    checkOut(merge);
    const auto info = detected();
    EXPECT_EQ(citest::fields(info),
              citest::fields(record("github", {{&I::buildNumber, merge.substr(0, 7)},
                                               {&I::buildUrl, "https://github.com/acme/tool/commit/" + merge + "/checks"},
                                               {&I::commit, merge},
                                               {&I::repoName, "acme/tool"},
                                               {&I::branch, "main"},
                                               {&I::prNumber, "12"},
                                               {&I::prBranch, "feature"},
                                               {&I::buildDir, work.string()}})));
    EXPECT_EQ(info.spaceName(), "PR-12");
}

TEST_F(GitHubActions, ScheduledRunOnItsOwnCommitAsksNoMore) {
    checkOut("origin/main");
    sandbox.env.set("GITHUB_EVENT_NAME", "schedule").set("GITHUB_SHA", base).set("GITHUB_REF", "refs/heads/main");
    EXPECT_EQ(citest::fields(detected()),
              citest::fields(record("github", {{&I::buildNumber, base.substr(0, 7)},
                                               {&I::buildUrl, "https://github.com/acme/tool/commit/" + base + "/checks"},
                                               {&I::commit, base},
                                               {&I::repoName, "acme/tool"},
                                               {&I::branch, "main"},
                                               {&I::buildDir, work.string()}})));
}

TEST_F(GitHubActions, ManualRunOnAnotherBranchBuildsThatBranch) {
    checkOut("origin/feature");
    sandbox.env.set("GITHUB_EVENT_NAME", "workflow_dispatch").set("GITHUB_SHA", base).set("GITHUB_REF", "refs/tags/v1");
    EXPECT_EQ(citest::fields(detected()),
              citest::fields(record("github", {{&I::buildNumber, base.substr(0, 7)},
                                               {&I::buildUrl, "https://github.com/acme/tool/commit/" + base + "/checks"},
                                               {&I::commit, head},
                                               {&I::repoName, "acme/tool"},
                                               {&I::branch, "feature"},
                                               {&I::buildDir, work.string()}})));
}

TEST_F(GitHubActions, DeploymentOfAPullRequestRef) {
    struct {
        const char* ref;
        const char* prNumber;
    } cases[] = {{"refs/remotes/pull/17/head", "17"}, {"refs/remotes/pull/17", ""}};
    for (const auto& c : cases) {
        sandbox.git(work, {"update-ref", c.ref, head});
        checkOut(head);
        sandbox.env.set("GITHUB_EVENT_NAME", "deployment").set("GITHUB_SHA", base).set("GITHUB_REF", "refs/heads/main");
        const auto expected = record("github", {{&I::buildNumber, base.substr(0, 7)},
                                                {&I::commit, base},
                                                {&I::repoName, "acme/tool"},
                                                {&I::branch, std::string(c.ref).substr(13)},
                                                {&I::prNumber, c.prNumber},
                                                {&I::prBranch, "main"},
                                                {&I::prRepoName, "acme/tool"},
                                                {&I::buildDir, work.string()}});
        // The feature branch holds the same commit; only the pull ref may answer.
        sandbox.git(work, {"update-ref", "-d", "refs/remotes/origin/feature"});
        EXPECT_EQ(citest::fields(detected()), citest::fields(expected)) << c.ref;
        sandbox.git(work, {"update-ref", "-d", c.ref});
        sandbox.git(work, {"update-ref", "refs/remotes/origin/feature", head});
    }
}

}  // namespace

// Project, space and build names from CI facts, and the facts git adds in a real working copy.
#include "config/ci_info.h"

#include "config/ci_record.h"
#include "support/git_repo.h"
#include "support/git_sandbox.h"
#include "support/scoped_cwd.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;

namespace {

using citest::record;
using I = zol::CIInfo;

TEST(CINames, ProjectFromHostKindAndRepository) {
    struct {
        const char* provider;
        const char* repoName;
        const char* project;
    } cases[] = {
        {"github", "owner/name", "github:owner%2Fname"},
        {"", "owner/name", "owner:name"},
        {"https://bitbucket.org/owner/name", "owner/name", "bitbucket:owner%2Fname"},
        {"git@gitlab.com:owner/name.git", "owner/name", "gitlab:owner%2Fname"},
        {"https://github.com/owner/name/commit/abc", "owner/name", "github:owner%2Fname"},
        {"https://git.example.com/owner/name", "owner/name", "owner:name"},
        {"github", "a/b/c", "github:a%2Fb/c"},
        {"gitHub", "owner/name", "gitHub:owner%2Fname"},  // a word without '/' is kept as it is
        {"github", "name", "github:name"},
        // A token is no host: it names no kind.
        {"https://ci:github_pat_1a2b@git.example.com/owner/name", "owner/name", "owner:name"},
    };
    for (const auto& c : cases) {
        const auto info = record("generic", {{&I::provider, c.provider}, {&I::repoName, c.repoName}});
        EXPECT_EQ(info.projectName(), c.project) << c.provider << " " << c.repoName;
    }
}

TEST(CINames, SpaceAndBuildFromTagPullRequestAndBranch) {
    struct {
        const char* what;
        zol::CIInfo info;
        const char* space;
        const char* build;
    } cases[] = {
        {"branch build", record("generic", {{&I::buildNumber, "7"}, {&I::branch, "main"}}), "main", "7"},
        {"tag build", record("generic", {{&I::buildNumber, "7"}, {&I::branch, "main"}, {&I::tag, "v2"}}), ":TAGS:",
         "v2"},
        {"pull request from another repository",
         record("generic", {{&I::buildNumber, "7"}, {&I::repoName, "acme/tool"}, {&I::branch, "main"},
                            {&I::prNumber, "12"}, {&I::prRepoName, "fork/tool"}, {&I::prBranch, "feature"}}),
         "PR-12", "7"},
        {"pull request inside the repository",
         record("generic", {{&I::buildNumber, "7"}, {&I::repoName, "acme/tool"}, {&I::branch, "main"},
                            {&I::prNumber, "12"}, {&I::prRepoName, "acme/tool"}, {&I::prBranch, "feature"}}),
         "feature", "7@PR-12"},
        {"pull request inside the repository, source unknown",
         record("generic", {{&I::buildNumber, "7"}, {&I::repoName, "acme/tool"}, {&I::branch, "main"},
                            {&I::prNumber, "12"}, {&I::prRepoName, "acme/tool"}}),
         "main", "7@PR-12"},
        {"tag wins over a pull request",
         record("generic", {{&I::buildNumber, "7"}, {&I::tag, "v1"}, {&I::prNumber, "12"}}), ":TAGS:", "v1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.info.spaceName(), c.space) << c.what;
        EXPECT_EQ(c.info.buildName(), c.build) << c.what;
    }
}

// Facts that need no git: branch prefixes, tags and pull requests from the branch, repository
// addresses reduced to owner and name. git is kept off PATH so nothing is asked.
TEST(CompleteFromGit, NormalisesWhatTheServiceGave) {
    vxtest::GitSandbox sandbox;
    sandbox.env.set("PATH", sandbox.pathWith({}));
    struct {
        const char* what;
        zol::CIInfo given;
        zol::CIInfo expected;
    } cases[] = {
        {"heads prefix", record("generic", {{&I::branch, "refs/heads/main"}, {&I::repoName, "a/b"}}),
         record("generic", {{&I::branch, "main"}, {&I::repoName, "a/b"}})},
        {"origin prefix", record("generic", {{&I::branch, "origin/main"}, {&I::repoName, "a/b"}}),
         record("generic", {{&I::branch, "main"}, {&I::repoName, "a/b"}})},
        {"origin prefix alone", record("generic", {{&I::branch, "origin/"}, {&I::repoName, "a/b"}}),
         record("generic", {{&I::branch, "origin/"}, {&I::repoName, "a/b"}})},
        {"tag ref", record("generic", {{&I::branch, "refs/tags/v2"}, {&I::repoName, "a/b"}}),
         record("generic", {{&I::branch, "refs/tags/v2"}, {&I::tag, "v2"}, {&I::repoName, "a/b"}})},
        {"short tag ref", record("generic", {{&I::branch, "tags/v3"}, {&I::repoName, "a/b"}}),
         record("generic", {{&I::branch, "tags/v3"}, {&I::tag, "v3"}, {&I::repoName, "a/b"}})},
        {"pull ref without git: head in an unknown repository",
         record("generic", {{&I::branch, "refs/pull/42/merge"}, {&I::repoName, "a/b"}}),
         record("generic",
                {{&I::branch, "refs/pull/42/merge"}, {&I::prNumber, "42"}, {&I::prRepoName, "~"}, {&I::repoName, "a/b"}})},
        {"pull/N names a pull request",
         record("generic", {{&I::branch, "pull/42"}, {&I::repoName, "a/b"}, {&I::prBranch, "origin/feature"}}),
         record("generic", {{&I::branch, "pull/42"}, {&I::prNumber, "42"}, {&I::prBranch, "feature"},
                            {&I::prRepoName, "a/b"}, {&I::repoName, "a/b"}})},
        {"pull/N/head names none", record("generic", {{&I::branch, "pull/42/head"}, {&I::repoName, "a/b"}}),
         record("generic", {{&I::branch, "pull/42/head"}, {&I::repoName, "a/b"}})},
        {"same source and target branch: head elsewhere",
         record("generic", {{&I::branch, "main"}, {&I::prNumber, "5"}, {&I::prBranch, "main"}, {&I::repoName, "a/b"}}),
         record("generic", {{&I::branch, "main"}, {&I::prNumber, "5"}, {&I::prBranch, "main"}, {&I::prRepoName, "~"},
                            {&I::repoName, "a/b"}})},
    };
    for (auto& c : cases) {
        c.given.completeFromGit();
        EXPECT_EQ(citest::fields(c.given), citest::fields(c.expected)) << c.what;
    }

    struct {
        const char* address;
        const char* name;
    } addresses[] = {
        {"https://github.com/owner/name.git", "owner/name"},
        {"https://x-access-token:secret@github.com/owner/name.git", "owner/name"},
        // Without a path the address is kept, but never its credentials.
        {"https://user:TOKEN@git.example.com", "https://git.example.com"},
        {"https://TOKEN@git.example.com/", "https://git.example.com"},
        {"ssh://git:TOKEN@git.example.com:2222", "ssh://git.example.com:2222"},
        {"git@github.com:owner/name.git", "owner/name"},
        {"ssh://git@host:2222/owner/name.git/", "owner/name"},
        {"https://github.com/owner/name.github.io", "owner/name.github.io"},
        {"https://github.com/owner/name.github.io.git", "owner/name.github.io"},
        {"owner/name", "owner/name"},
        // Every "[user@]host:path" is read like "ssh://[user@]host/path", as git reads it.
        {"org-123@github.com:acme/tool.git", "acme/tool"},
        {"work-gh:acme/tool.git", "acme/tool"},
        {"user:TOKEN@git.example.com:acme/tool.git", "acme/tool"},
        {"git.example.com:tool", "tool"},
        {"./local:name/repo.git", "./local:name/repo.git"},  // a '/' before the ':' makes a path
        {"/srv/git/tool.git", "/srv/git/tool.git"},
    };
    for (const auto& a : addresses) {
        auto info = record("generic", {{&I::branch, "main"}, {&I::repoName, a.address}});
        info.completeFromGit();
        EXPECT_EQ(info.repoName, a.name) << a.address;
    }
}

class CompleteFromGitRepo : public testing::Test {
protected:
    CompleteFromGitRepo() : work(sandbox.makeOriginAndClone()), cwd(work) {
        sandbox.git(work, {"remote", "set-url", "origin", "https://github.com/acme/tool.git"});
    }

    std::string head() const { return sandbox.git(work, {"rev-parse", "HEAD"}); }

    vxtest::GitSandbox sandbox;
    fs::path work;
    vxtest::ScopedWorkingFolder cwd;
};

TEST_F(CompleteFromGitRepo, BranchAndRepositoryOfACheckout) {
    auto info = record("generic", {});
    info.completeFromGit();
    EXPECT_EQ(citest::fields(info), citest::fields(record("generic", {{&I::branch, "main"}, {&I::repoName, "acme/tool"}})));

    sandbox.git(work, {"remote", "set-url", "origin", "git@github.com:acme/ssh-tool.git"});
    auto ssh = record("generic", {{&I::repoName, "tool"}});  // a name without owner is asked again
    ssh.completeFromGit();
    EXPECT_EQ(ssh.repoName, "acme/ssh-tool");
}

TEST_F(CompleteFromGitRepo, TagNamedLikeTheBranchChangesNoName) {
    sandbox.git(work, {"checkout", "-q", "-b", "release/2.0"});
    sandbox.git(work, {"tag", "release/2.0"});
    sandbox.git(work, {"remote", "set-url", "origin", "org-123@github.com:acme/tool.git"});
    auto info = record("github", {});
    info.completeFromGit();
    EXPECT_EQ(citest::fields(info),
              citest::fields(record("github", {{&I::branch, "release/2.0"}, {&I::repoName, "acme/tool"}})));
    EXPECT_EQ(info.spaceName(), "release/2.0");
    EXPECT_EQ(info.projectName(), "github:acme%2Ftool");
}

// What git prints besides its answer (warnings, traces) never becomes part of a name.
TEST_F(CompleteFromGitRepo, GitTracesAreNoPartOfTheFacts) {
    sandbox.git(work, {"checkout", "-q", "--detach"});
    const auto plain = [] {
        auto info = record("generic", {});
        info.completeFromGit();
        return citest::fields(info);
    }();
    sandbox.env.set("GIT_TRACE", "1").set("GIT_TRACE_SETUP", "1");
    auto traced = record("generic", {});
    traced.completeFromGit();
    EXPECT_EQ(citest::fields(traced), plain);
    EXPECT_EQ(traced.commit, head());
}

TEST_F(CompleteFromGitRepo, DetachedHeadTakesTheRemoteBranchThatHoldsIt) {
    const std::string tip = head();
    sandbox.git(work, {"checkout", "-q", "--detach"});
    auto info = record("generic", {});
    info.completeFromGit();
    // name-rev would first answer "origin/HEAD", which is no branch.
    EXPECT_EQ(citest::fields(info), citest::fields(record("generic", {{&I::branch, "main"}, {&I::commit, tip},
                                                                      {&I::repoName, "acme/tool"}})));

    sandbox.git(work, {"checkout", "-q", "HEAD~1"});
    const std::string older = head();
    auto behind = record("generic", {});
    behind.completeFromGit();
    EXPECT_EQ(behind.branch, "");  // "origin/main~1" names no branch
    EXPECT_EQ(behind.commit, older);
}

TEST_F(CompleteFromGitRepo, PullRequestMergeCommitLeadsToItsSourceBranch) {
    const fs::path origin = sandbox.dir.path() / "origin";
    sandbox.git(origin, {"checkout", "-q", "-b", "feature"});
    sandbox.git(origin, {"commit", "-q", "--allow-empty", "-m", "feature work"});
    const std::string feature = sandbox.git(origin, {"rev-parse", "HEAD"});
    const std::string base = sandbox.git(origin, {"rev-parse", "main"});
    const std::string merge = sandbox.git(
        origin, {"commit-tree", "-p", base, "-p", feature, "-m", "Merge " + feature + " into " + base, "HEAD^{tree}"});
    sandbox.git(origin, {"update-ref", "refs/pull/42/merge", merge});
    sandbox.git(work, {"fetch", "-q", sandbox.dir.path().string() + "/origin", "+refs/heads/*:refs/remotes/origin/*",
                       "+refs/pull/42/merge:refs/remotes/pull/42/merge"});
    sandbox.git(work, {"checkout", "-q", "--detach", merge});

    const auto expected = record("generic", {{&I::buildNumber, "3"}, {&I::branch, "refs/pull/42/merge"},
                                             {&I::commit, merge}, {&I::prNumber, "42"}, {&I::prBranch, "feature"},
                                             {&I::prRepoName, "acme/tool"}, {&I::repoName, "acme/tool"}});
    auto info = record("generic", {{&I::buildNumber, "3"}, {&I::branch, "refs/pull/42/merge"}, {&I::commit, merge}});
    info.completeFromGit();
    EXPECT_EQ(citest::fields(info), citest::fields(expected));
    EXPECT_EQ(info.spaceName(), "feature");
    EXPECT_EQ(info.buildName(), "3@PR-42");

    // Without a commit the checked-out HEAD is looked at.
    auto fromHead = record("generic", {{&I::buildNumber, "3"}, {&I::branch, "refs/pull/42/merge"}});
    fromHead.completeFromGit();
    EXPECT_EQ(fromHead.prBranch, "feature");
}

// Hosting services sign the merge commits they make; a user's git that checks signatures when it
// shows a commit must not hide the merged commit.
TEST_F(CompleteFromGitRepo, SignedPullRequestMergeIsReadWhateverTheUsersGitSettings) {
    const auto signing = vxtest::sshSigningSettings(sandbox.dir.path() / "keys");
    if (!signing) GTEST_SKIP() << "ssh-keygen is not installed";
    const fs::path origin = sandbox.dir.path() / "origin";
    sandbox.git(origin, {"checkout", "-q", "-b", "feature"});
    sandbox.git(origin, {"commit", "-q", "--allow-empty", "-m", "feature work"});
    const std::string feature = sandbox.git(origin, {"rev-parse", "HEAD"});
    const std::string base = sandbox.git(origin, {"rev-parse", "main"});
    std::vector<std::string> mergeCommit = *signing;
    mergeCommit.insert(mergeCommit.end(), {"commit-tree", "-S", "-p", base, "-p", feature, "-m",
                                           "Merge " + feature + " into " + base, "HEAD^{tree}"});
    const std::string merge = sandbox.git(origin, mergeCommit);
    sandbox.git(origin, {"update-ref", "refs/pull/42/merge", merge});
    sandbox.git(work, {"fetch", "-q", origin.string(), "+refs/heads/*:refs/remotes/origin/*",
                       "+refs/pull/42/merge:refs/remotes/pull/42/merge"});
    sandbox.git(work, {"checkout", "-q", "--detach", merge});
    sandbox.env.set("GIT_CONFIG_GLOBAL", vxtest::writeCustomisedGitConfig(sandbox.dir.path() / "gitconfig").string());

    auto info = record("generic", {{&I::branch, "refs/pull/42/merge"}, {&I::commit, merge}});
    info.completeFromGit();
    EXPECT_EQ(info.prBranch, "feature");
    EXPECT_EQ(info.prRepoName, "acme/tool");
}

TEST_F(CompleteFromGitRepo, CommitTextThatIsNoCommitIdNeverReachesGit) {
    const fs::path planted = sandbox.dir.path() / "planted";
    for (const std::string& commit : std::vector<std::string>{"--output=" + planted.string(), "HEAD~1", "main"}) {
        auto info = record("generic", {{&I::branch, "refs/pull/7/merge"}, {&I::commit, commit}});
        info.completeFromGit();
        EXPECT_FALSE(fs::exists(planted)) << commit;
        EXPECT_EQ(info.prBranch, "") << commit;
        EXPECT_EQ(info.prRepoName, "~") << commit;
    }
    auto info = record("generic", {{&I::commit, "--output=" + planted.string()}});
    sandbox.git(work, {"checkout", "-q", "--detach"});
    info.completeFromGit();
    EXPECT_FALSE(fs::exists(planted));
    EXPECT_EQ(info.branch, "");
}

TEST_F(CompleteFromGitRepo, WithoutGitNothingIsFilled) {
    sandbox.env.set("PATH", sandbox.pathWith({}));
    auto info = record("generic", {});
    info.completeFromGit();
    EXPECT_EQ(citest::fields(info), citest::fields(record("generic", {})));
}

TEST_F(CompleteFromGitRepo, OutsideARepositoryNothingIsFilled) {
    const fs::path outside = sandbox.dir.path() / "plain";
    fs::create_directories(outside);
    sandbox.env.set("GIT_CEILING_DIRECTORIES", sandbox.dir.path().string());
    vxtest::ScopedWorkingFolder there(outside);
    auto info = record("generic", {{&I::prNumber, "3"}});
    info.completeFromGit();
    EXPECT_EQ(citest::fields(info), citest::fields(record("generic", {{&I::prNumber, "3"}, {&I::prRepoName, "~"}})));
}

}  // namespace

// The --repo option as a whole: repository types, the previous commit from the server, failures that
// the push survives, and the "Code Change" suite.
#include "repo/repo_stats.h"

#include "config/config.h"
#include "files/process_identity.h"
#include "report/environment_annotation.h"
#include "report/suite.h"
#include "server/space_session.h"
#include "support/fake_server.h"
#include "support/gathered.h"
#include "support/git_repo.h"
#include "support/report_tree.h"
#include "support/scoped_cwd.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <sstream>

namespace fs = boost::filesystem;

namespace {

using vxtest::Answer;

class RepoStats : public testing::Test {
protected:
    vxtest::TempDir dir;
    vxtest::ScopedEnv env;
    vxtest::FakeServer fake;
    fs::path home = dir.path() / "home";
    fs::path tmp = dir.path() / "tmp";
    std::unique_ptr<zol::Config> config;
    zol::reporter::Suite report{"report"};
    zol::RepoStats stats;
    std::ostringstream out;
    zol::Messages messages{out};

    void SetUp() override {
        fs::create_directories(home);
        fs::create_directories(tmp);
        vxtest::isolateGit(env, home);
        env.withoutProxies().set("XDG_CONFIG_HOME", home.string()).set("TMPDIR", tmp.string()).unset("VORLANDIX_TOKEN");
        config = std::make_unique<zol::Config>(nullptr);
    }

    // The space answers with an active result set whose commit is `commit`.
    void serverNamesCommit(const std::string& commit) {
        fake.on("GET", "/api/projects/proj/spaces/team",
                Answer::json(200, R"({"id":12,"latest_result_set_id":8,"active_result_set_id":7})"));
        fake.on("GET", "/api/spaces/12/result_sets/7", Answer::json(200, R"({"id":7,"commit_id":")" + commit + R"("})"));
    }

    zol::Gathered gather(const std::string& repository, const std::string& url = "") {
        zol::SpaceSession session(*config, url.empty() ? "file://" + (dir.path() / "out.xml").string() : url, false);
        return zol::gatherRepoStats(session, repository, stats, report, messages);
    }

    std::string serverUrl() const { return "http://" + vxtest::kServerLogin + "127.0.0.1:" + std::to_string(fake.port()) + "/proj/team"; }

    const zol::reporter::Suite* codeChange() const { return report.suites.first("Code Change"); }

    // The error comments of the Environment annotation, one "LEVEL: text" line each.
    std::string environmentComments() {
        std::string lines;
        for (const auto& [name, annotations] : report.annotations)
            for (const auto* annotation : annotations)
                for (const auto& [label, comments] : annotation->comments)
                    for (const auto* comment : comments)
                        if (comment->name != "Client version") lines += comment->name + ": " + comment->description + "\n";
        return lines;
    }
};

TEST_F(RepoStats, NoSpecOrNoneGathersNothingAndPrintsNothing) {
    for (const char* repository : {"", "none"}) {
        EXPECT_EQ(gather(repository), zol::Gathered::nothing);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(report.suites.size(), 0u);
    }
}

TEST_F(RepoStats, CommitIdSpecsNeedNoTool) {
    struct {
        std::string repository;
        bool valid;
        std::string commit, message;
    } cases[] = {
        {"4711", true, "4711", ""},
        {"4711:Nightly build", true, "4711", "Nightly build"},
        {"abcdef1:Short id: with a colon", true, "abcdef1", "Short id: with a colon"},
        {"0123456789ABCDEF0123456789abcdef01234567", true, "0123456789ABCDEF0123456789abcdef01234567", ""},
        {"abcdefg", false, "", ""},     // seven characters, one not hexadecimal
        {"abcdef12", false, "", ""},    // hexadecimal, but neither 7 nor 40 long
        {"cvs:/repo", false, "", ""},
        {"GIT", false, "", ""},         // the types are lower case
    };
    for (const auto& c : cases) {
        stats = {};
        out.str("");
        report.suites.clear();
        report.annotations.clear();
        EXPECT_EQ(gather(c.repository), c.valid ? zol::Gathered::commit : zol::Gathered::nothing) << c.repository;
        EXPECT_EQ(stats.commit, c.commit) << c.repository;
        EXPECT_EQ(stats.message, c.message) << c.repository;
        // No tool tells what changed: no figures, rather than zeros.
        EXPECT_EQ(codeChange(), nullptr) << c.repository;
        if (c.valid) {
            EXPECT_EQ(out.str(), "Gathering \"" + c.repository + "\" repo stats...\n");
            EXPECT_EQ(environmentComments(), "");
        } else {
            EXPECT_EQ(out.str(), "Gathering \"" + c.repository + "\" repo stats...\nError: invalid '" + c.repository +
                                     "' repo type specified!\n");
            EXPECT_EQ(environmentComments(), "ERROR: Invalid '" + c.repository + "' repo type specified!\n");
        }
    }
}

TEST_F(RepoStats, ServersActiveResultSetGivesThePreviousCommit) {
    vxtest::GitRepo repo(dir.path() / "repo", home);
    const std::string previous = repo.commit("a.txt", "a\n", "One");
    repo.commit("a.txt", "a\nb\n", "Two");
    const std::string head = repo.commit("b.txt", "b\n", "Three");
    serverNamesCommit(previous);
    const vxtest::ScopedWorkingFolder cwd(repo.folder);
    ASSERT_EQ(gather("git", serverUrl()), zol::Gathered::changes) << out.str();
    EXPECT_EQ(stats.previousCommit, previous);
    EXPECT_EQ(stats.commit, head);
    EXPECT_EQ(out.str(), "Gathering \"git\" repo stats...\n");
    ASSERT_NE(codeChange(), nullptr);
    EXPECT_EQ(codeChange()->custom_data.at("cc_stats"), "2, 2, 2, 0");
    EXPECT_EQ(codeChange()->custom_data.at("metrics"), "cc_stats");

    // The log reached the report, and its temporary file is gone.
    const std::string tree = vxtest::reportTree(report);
    EXPECT_NE(tree.find("$ git log --stat " + previous + ".." + head), std::string::npos) << tree;
    EXPECT_FALSE(fs::exists(tmp / ("vorlandix.code-" + zol::processIdString() + ".log")));
}

TEST_F(RepoStats, ServerCommitThatIsNoCommitIdIsIgnored) {
    vxtest::GitRepo repo(dir.path() / "repo", home);
    repo.commit("a.txt", "a\n", "One");
    const std::string head = repo.commit("a.txt", "a\nb\n", "Two");
    const fs::path written = dir.path() / "written";
    serverNamesCommit("--output=" + written.string());
    const vxtest::ScopedWorkingFolder cwd(repo.folder);
    ASSERT_EQ(gather("git", serverUrl()), zol::Gathered::changes);
    EXPECT_EQ(stats.previousCommit, head + "^");
    EXPECT_EQ(stats.commits, 1);
    EXPECT_FALSE(fs::exists(written));
    EXPECT_EQ(out.str(), "Gathering \"git\" repo stats...\n"
                         "Warning: The active result set's commit id is not hexadecimal; it is ignored.\n");
}

TEST_F(RepoStats, FailedLookupOfThePreviousCommitIsSilent) {
    vxtest::GitRepo repo(dir.path() / "repo", home);
    repo.commit("a.txt", "a\n", "One");
    const std::string head = repo.commit("a.txt", "a\nb\n", "Two");
    fake.on("GET", "/api/projects/proj/spaces/team", Answer::json(200, R"({"id":12,"active_result_set_id":7})"));
    fake.on("GET", "/api/spaces/12/result_sets/7", Answer::withStatus(500, "{}", "application/json"));
    const vxtest::ScopedWorkingFolder cwd(repo.folder);
    ASSERT_EQ(gather("git", serverUrl()), zol::Gathered::changes);
    EXPECT_EQ(stats.previousCommit, head + "^");
    EXPECT_EQ(out.str(), "Gathering \"git\" repo stats...\n");
}

TEST_F(RepoStats, BuiltCommitComesFromTheCiBuildWhenItIsACommitId) {
    vxtest::GitRepo repo(dir.path() / "repo", home);
    const std::string first = repo.commit("a.txt", "a\n", "One");
    const std::string head = repo.commit("a.txt", "a\nb\n", "Two");
    const vxtest::ScopedWorkingFolder cwd(repo.folder);

    config->values["ci.commit"] = first;
    ASSERT_EQ(gather("git"), zol::Gathered::changes);
    EXPECT_EQ(stats.commit, first);

    stats = {};
    out.str("");
    config->values["ci.commit"] = "HEAD~1";
    ASSERT_EQ(gather("git"), zol::Gathered::changes);
    EXPECT_EQ(stats.commit, head);
    EXPECT_EQ(out.str(), "Gathering \"git\" repo stats...\n"
                         "Warning: The CI build's commit id is not hexadecimal; it is ignored.\n");
}

TEST_F(RepoStats, FailingToolIsReportedAndGivesNoSuite) {
    const std::string missing = (dir.path() / "missing").string();
    EXPECT_EQ(gather("git:" + missing), zol::Gathered::nothing);
    EXPECT_EQ(out.str(), "Gathering \"git:" + missing + "\" repo stats...\nError: failed gathering 'git:" + missing +
                             "' repo stats! Non-existing path to local 'git' repository specified.\n");
    EXPECT_EQ(environmentComments(), "ERROR: Failed gathering 'git:" + missing +
                                         "' repo stats! Non-existing path to local 'git' repository specified.\n");
    EXPECT_EQ(report.annotations.first(zol::environmentAnnotationName())->level, zol::reporter::AnnotationLevel::error);
    EXPECT_EQ(codeChange(), nullptr);
}

// A step that fails once the commit is known, whichever tool it is, is told the one way (its
// own words, masked, on an "Error: " line and the Environment annotation); the commit and its
// message stay for the result set, and no figure goes out.
TEST_F(RepoStats, FailedStepKeepsTheCommitAndSendsNoFigures) {
    vxtest::GitRepo repo(dir.path() / "repo", home);
    repo.commit("a.txt", "a\n", "One");
    const std::string head = repo.commit("a.txt", "a\nb\n", "Two");
    const fs::path bin = dir.path() / "bin";
    const auto program = [&](const std::string& name, const std::string& script) {
        fs::permissions(dir.write("bin/" + name, "#!/bin/sh\n" + script), fs::perms::owner_all);
    };
    program("git", "case \" $* \" in *' diff '*) echo 'fatal: unable to read 4b825dc6' >&2; exit 128 ;; esac\n"
                   "exec /usr/bin/git \"$@\"\n");
    program("svn", R"(case "$1 $*" in
  info*) echo 7 ;;
  log*--verbose*) printf '%s\n' '---' 'r7 | ada | d | 1 line' ;;
  log*) printf '%s\n' '---' 'r7 | ada | d | 1 line' '' 'Fix' ;;
  diff*) echo 'svn: E175002: Connection reset by https://builder:s3cret@svn.example.test' >&2; exit 1 ;;
esac
)");
    program("p4", R"(while [ $# -gt 0 ]; do case $1 in -c|-p|-u) shift 2 ;; *) break ;; esac; done
case "$*" in
  info) echo 'Client root: /ws' ;;
  "changes -L -m1"*) printf 'Change 42 on 2024/05/01 by ada@ws\n\n\tFix\n' ;;
  changes*) echo "Change 42 on 2024/05/01 by ada@ws 'Fix'" ;;
  where*) echo '//depot/proj //ws/proj /ws/proj' ;;
  describe*) echo 'Perforce client error: Connect to server failed' >&2; exit 1 ;;
esac
)");
    env.set("PATH", bin.string() + ":/usr/bin:/bin").set("P4_PORT", "perforce.test:1666").set("P4_CLIENT", "ws");
    const struct {
        std::string repository, commit, message, error;
    } cases[] = {
        {"git", head, "Two\n\nauthor: Ada Tester <ada@example.test>", "fatal: unable to read 4b825dc6"},
        {"svn:https://svn.example.test/repo", "7", "Fix\nauthor: ada",
         "svn: E175002: Connection reset by https://********@svn.example.test"},
        {"p4://depot/proj", "42", "Fix\nauthor: ada@ws", "Perforce client error: Connect to server failed"},
    };
    const vxtest::ScopedWorkingFolder cwd(repo.folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repository);
        stats = {};
        out.str("");
        report.annotations.clear();
        EXPECT_EQ(gather(c.repository), zol::Gathered::commit);
        EXPECT_EQ(stats.commit, c.commit);
        EXPECT_EQ(stats.message, c.message);
        EXPECT_EQ(out.str(), "Gathering \"" + c.repository + "\" repo stats...\nError: failed gathering '" +
                                 c.repository + "' repo stats! " + c.error + "\n");
        EXPECT_EQ(environmentComments(), "ERROR: Failed gathering '" + c.repository + "' repo stats! " + c.error + "\n");
        EXPECT_EQ(codeChange(), nullptr);
    }
}

// An svn repository address is a server word: with its scheme or without it, as the collector
// reads it.
TEST_F(RepoStats, RepositoryPasswordsNeverShow) {
    struct {
        const char* repository;
        const char* shown;
    } cases[] = {
        {"svn:https://builder:s3cret@127.0.0.1:1/repo/trunk", "svn:https://********@127.0.0.1:1/repo/trunk"},
        {"svn:builder:s3cret@127.0.0.1:1/repo/trunk", "svn:********@127.0.0.1:1/repo/trunk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repository);
        out.str("");
        // No svn server listens there: the failure text is svn's, with the address masked.
        EXPECT_EQ(gather(c.repository), zol::Gathered::nothing);
        EXPECT_EQ(out.str().find("s3cret"), std::string::npos) << out.str();
        EXPECT_EQ(environmentComments().find("s3cret"), std::string::npos);
        for (const std::string& line : {"Gathering \"" + std::string(c.shown) + "\" repo stats...",
                                       "Error: failed gathering '" + std::string(c.shown) + "' repo stats! "})
            EXPECT_NE(out.str().find(line), std::string::npos) << line << "\n" << out.str();
    }
}

}  // namespace

// The git collector in clones that do not hold the whole history: shallow clones, whose figures
// are known only for a range they hold whole, and a blobless clone whose remote is gone. The
// commit and its message stay known either way; figures that are not known are never zeros.
#include "repo/git_log.h"

#include "support/gathered.h"
#include "support/git_repo.h"
#include "support/scoped_cwd.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <memory>

namespace fs = boost::filesystem;

namespace {

// Main: first, second, third, fourth; topic: first, topic. Made once for every test here.
struct History {
    vxtest::TempDir dir;
    fs::path home = dir.path() / "home";
    std::string first, second, third, fourth, topic;
    fs::path source = dir.path() / "source", shallow1 = dir.path() / "shallow1", shallow2 = dir.path() / "shallow2",
             blobless = dir.path() / "blobless";

    History() {
        fs::create_directories(home);
        vxtest::GitRepo repo(source, home);
        dir.write("source/b.txt", "b\n");
        repo.git({"add", "--", "b.txt"});
        first = repo.commit("a.txt", "1\n", "First");
        second = repo.commit("a.txt", "1\n2\n", "Second");
        third = repo.commit("c.txt", "c\n", "Third");
        repo.git({"checkout", "-q", "-b", "topic", first});
        topic = repo.commit("t.txt", "t\n", "Topic");
        repo.git({"checkout", "-q", "main"});
        fourth = repo.commit("a.txt", "1\n2\n4\n", "Fourth\n\nThe built one.");
        repo.git({"config", "uploadpack.allowFilter", "true"});

        const std::string url = "file://" + source.string();
        repo.git({"clone", "-q", "--depth", "1", url, shallow1.string()});
        // Main down to third, whose parent is cut off, and topic down to the first commit.
        repo.git({"clone", "-q", "--depth", "2", "--no-single-branch", url, shallow2.string()});

        // A partial clone fetches what it left out from its remote when it needs it.
        const fs::path remote = dir.path() / "remote.git";
        repo.git({"clone", "-q", "--bare", url, remote.string()});
        repo.git({"--git-dir", remote.string(), "config", "uploadpack.allowFilter", "true"});
        repo.git({"clone", "-q", "--filter=blob:none", "file://" + remote.string(), blobless.string()});
        fs::remove_all(remote);
    }
};

class GitClones : public testing::Test {
protected:
    static void SetUpTestSuite() { history = std::make_unique<History>(); }
    static void TearDownTestSuite() { history.reset(); }
    void SetUp() override { vxtest::isolateGit(env, history->home); }

    zol::Gathered collect(const fs::path& clone, const std::string& previous = "") {
        const vxtest::ScopedWorkingFolder cwd(clone);
        stats.previousCommit = previous;
        return zol::gitChangeLog("", stats);
    }

    static inline std::unique_ptr<History> history;
    vxtest::ScopedEnv env;
    zol::RepoStats stats;
};

// A range the clone holds whole has its figures, a first commit against the empty tree as in
// a full clone.
TEST_F(GitClones, RangeTheShallowCloneHoldsHasItsFigures) {
    ASSERT_EQ(collect(history->shallow2), zol::Gathered::changes) << stats.text;
    EXPECT_EQ(stats.commit, history->fourth);
    EXPECT_EQ(std::make_tuple(stats.commits, stats.files, stats.insertions, stats.deletions), std::make_tuple(1, 1, 1, 0));

    stats = {};
    stats.commit = history->first;
    ASSERT_EQ(collect(history->shallow2), zol::Gathered::changes) << stats.text;
    EXPECT_EQ(std::make_tuple(stats.commits, stats.files, stats.insertions, stats.deletions), std::make_tuple(1, 2, 2, 0));
}

// Where the clone does not hold the whole range, or cannot read it, the figures are not known:
// the reason says what is missing and, in a shallow clone, once, what to do; the commit and its
// message stay.
TEST_F(GitClones, FiguresTheCloneDoesNotHoldAreNotKnown) {
    const History& h = *history;
    const std::string shallow = "The code changes are not known: this shallow clone does not hold ";
    const std::string advice = ". Fetch more history (fetch-depth: 0 in a GitHub Actions checkout, or git fetch --deepen=N).";
    const std::string unknown(40, 'e');
    struct {
        const char* name;
        fs::path clone;
        std::string previous, reason;
    } cases[] = {
        {"the parent of the built commit", h.shallow1, "", shallow + "the parent of commit " + h.fourth + advice},
        {"the server's commit", h.shallow2, h.second, shallow + "commit " + h.second + advice},
        {"history between a commit of another branch and the built one", h.shallow2, h.topic,
         shallow + "every commit between " + h.topic + " and " + h.fourth + advice},
        {"history between the first commit and the built one", h.shallow2, h.first,
         shallow + "every commit between " + h.first + " and " + h.fourth + advice},
        // A commit from a history never fetched; fetching more of this one is no advice.
        {"a full clone without the server's commit", h.source, unknown,
         "The code changes are not known: the repository does not hold commit " + unknown + "."},
        // A partial clone whose remote is gone cannot fetch the files its diff needs.
        {"a blobless clone without its remote", h.blobless, "", "fatal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stats = {};
        EXPECT_EQ(collect(c.clone, c.previous), zol::Gathered::commit) << stats.text;
        EXPECT_EQ(stats.commit, h.fourth);
        EXPECT_EQ(stats.message, "Fourth\n\nThe built one.\n\nauthor: Ada Tester <ada@example.test>");
        if (c.reason == "fatal") EXPECT_EQ(stats.text.rfind("fatal: ", 0), 0u) << stats.text;
        else EXPECT_EQ(stats.text, c.reason);
        EXPECT_EQ(std::make_tuple(stats.commits, stats.files, stats.insertions, stats.deletions),
                  std::make_tuple(0, 0, 0, 0));
    }
}

}  // namespace

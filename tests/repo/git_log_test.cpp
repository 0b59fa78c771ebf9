// The git collector over real repositories: ranges, merges, shallow and detached checkouts.
#include "repo/git_log.h"

#include "repo/repo_tool.h"
#include "support/git_repo.h"
#include "support/scoped_cwd.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;

namespace {

const std::string kRule(80, '=');

class GitLog : public testing::Test {
protected:
    vxtest::TempDir dir;
    vxtest::ScopedEnv env;
    fs::path home = dir.path() / "home";
    vxtest::GitRepo repo{dir.path() / "repo", home};
    zol::RepoStats stats;

    void SetUp() override {
        fs::create_directories(home);
        vxtest::isolateGit(env, home);
    }

    bool collect(const std::string& path = "") {
        const vxtest::ScopedWorkingFolder cwd(repo.folder);
        return zol::gitChangeLog(path, stats);
    }
};

TEST_F(GitLog, WithoutPreviousCommitDescribesTheBuiltCommitAgainstItsParent) {
    repo.commit("a.txt", "one\ntwo\nthree\n", "First");
    const std::string head = repo.commit("a.txt", "one\n2\nthree\nfour\n", "Second change\n\nWith a body.");
    ASSERT_TRUE(collect()) << stats.text;
    EXPECT_EQ(stats.commit, head);
    EXPECT_EQ(stats.message, "Second change\n\nWith a body.\n\nauthor: Ada Tester <ada@example.test>");
    EXPECT_EQ(stats.previousCommit, head + "^");
    EXPECT_EQ(stats.commits, 1);
    EXPECT_EQ(stats.files, 1);
    EXPECT_EQ(stats.insertions, 2);
    EXPECT_EQ(stats.deletions, 1);
    const std::string header = "$ git log --stat " + head + "^.." + head + "\n" + kRule + "\ncommit " + head + "\n";
    EXPECT_EQ(stats.text.substr(0, header.size()), header);
    EXPECT_NE(stats.text.find(" a.txt | 3 ++-\n"), std::string::npos) << stats.text;
}

TEST_F(GitLog, ShortStatPartsThatAreMissingCountZero) {
    struct {
        const char* content;
        std::int64_t files, insertions, deletions;
    } cases[] = {
        {"base\nadded 1\nadded 2\n", 1, 2, 0},  // "1 file changed, 2 insertions(+)"
        {"", 1, 0, 1},                           // "1 file changed, 1 deletion(-)"
        {"changed\n", 1, 1, 1},
    };
    repo.commit("f.txt", "base\n", "base");
    for (const auto& c : cases) {
        repo.commit("f.txt", c.content, std::string("to ") + c.content);
        stats = {};
        ASSERT_TRUE(collect()) << stats.text;
        EXPECT_EQ(std::make_tuple(stats.files, stats.insertions, stats.deletions),
                  std::make_tuple(c.files, c.insertions, c.deletions))
            << c.content;
        repo.git({"reset", "-q", "--hard", "HEAD^"});
    }
}

TEST_F(GitLog, RangeFromTheServersCommitCountsEveryCommitOfMergedBranches) {
    const std::string previous = repo.commit("a.txt", "a\n", "Base");
    repo.commit("a.txt", "a\nb\n", "On main");
    repo.git({"checkout", "-q", "-b", "topic", previous});
    repo.commit("t1.txt", "t\n", "Topic one");
    repo.commit("t2.txt", "t\nt\n", "Topic two");
    repo.git({"checkout", "-q", "main"});
    repo.git({"merge", "-q", "--no-ff", "-m", "Merge branch 'topic'", "topic"});
    const std::string head = repo.git({"rev-parse", "HEAD"});

    stats.previousCommit = previous;
    ASSERT_TRUE(collect()) << stats.text;
    EXPECT_EQ(stats.commit, head);  // an ordinary merge message keeps the merge commit
    EXPECT_EQ(stats.message, "Merge branch 'topic'\n\nauthor: Ada Tester <ada@example.test>");
    EXPECT_EQ(stats.commits, 4);    // on main, two on topic, the merge
    EXPECT_EQ(stats.files, 3);
    EXPECT_EQ(stats.insertions, 4);
    EXPECT_EQ(stats.deletions, 0);
    EXPECT_EQ(stats.text.rfind("$ git log --stat " + previous + ".." + head + "\n", 0), 0u);
}

TEST_F(GitLog, PullRequestMergeMessageNamesTheCommitThatWasBuilt) {
    const std::string base = repo.commit("a.txt", "a\n", "Base");
    const std::string change = repo.commit("a.txt", "a\nchange\n", "The real change");
    repo.commit("b.txt", "b\n", "Merge " + change + " into " + base);
    ASSERT_TRUE(collect()) << stats.text;
    EXPECT_EQ(stats.commit, change);
    EXPECT_EQ(stats.message, "The real change\n\nauthor: Ada Tester <ada@example.test>");
    EXPECT_EQ(stats.commits, 1);
    EXPECT_EQ(stats.insertions, 1);
}

TEST_F(GitLog, SameCommitAsThePreviousResultSetHasNoChanges) {
    const std::string head = repo.commit("a.txt", "a\n", "Only");
    stats.previousCommit = head;
    // The server may hold the id in upper case.
    for (char& c : stats.previousCommit) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_TRUE(collect());
    EXPECT_EQ(stats.text, "No code changes since previous result set.");
    EXPECT_EQ(std::make_tuple(stats.commits, stats.files, stats.insertions, stats.deletions), std::make_tuple(0, 0, 0, 0));
}

TEST_F(GitLog, DetachedCheckoutDescribesTheCheckedOutCommit) {
    repo.commit("a.txt", "a\n", "One");
    const std::string second = repo.commit("a.txt", "a\nb\n", "Two");
    repo.commit("a.txt", "a\nb\nc\n", "Three");
    repo.git({"checkout", "-q", "--detach", second});
    ASSERT_TRUE(collect()) << stats.text;
    EXPECT_EQ(stats.commit, second);
    EXPECT_EQ(stats.message, "Two\n\nauthor: Ada Tester <ada@example.test>");
    EXPECT_EQ(stats.commits, 1);
}

TEST_F(GitLog, ShallowCloneWithoutTheParentStillNamesTheCommit) {
    repo.commit("a.txt", "a\n", "One");
    const std::string head = repo.commit("a.txt", "a\nb\n", "Two");
    vxtest::GitRepo clone(dir.path() / "clone", home);
    clone.git({"fetch", "-q", "--depth", "1", "file://" + repo.folder.string(), "main"});
    clone.git({"checkout", "-q", "FETCH_HEAD"});
    const vxtest::ScopedWorkingFolder cwd(clone.folder);
    ASSERT_TRUE(zol::gitChangeLog("", stats)) << stats.text;
    EXPECT_EQ(stats.commit, head);
    EXPECT_EQ(stats.message, "Two\n\nauthor: Ada Tester <ada@example.test>");
    // The parent is not there: the log and the counts stay empty, which is no failure.
    EXPECT_EQ(stats.text, "$ git log --stat " + head + "^.." + head + "\n" + kRule + "\n");
    EXPECT_EQ(stats.commits + stats.files + stats.insertions + stats.deletions, 0);
}

// Whatever the user, the system or the environment configure for git, the figures, the message
// and the log are the ones git gives without any configuration, asked for from a subfolder of the
// working copy.
TEST_F(GitLog, FiguresDoNotDependOnGitSettings) {
    std::string numbers;
    for (int i = 1; i <= 50; ++i) numbers += std::to_string(i) + "\n";
    struct Case {
        std::string name, commit;
        std::int64_t commits, files, insertions, deletions;
    };
    std::vector<Case> cases;
    const std::string first = repo.commit("a.txt", numbers, "First");
    repo.commit("sub/s.txt", "s\n", "Sub");
    const auto add = [&](const std::string& file, const std::string& content) {
        dir.write("repo/" + file, content);
        repo.git({"add", "--", file});
    };
    add("a.txt", numbers + "51\n");
    add("b.txt", numbers + "51\n");
    repo.git({"commit", "-q", "-m", "Copy"});
    cases.push_back({"copy of a changed file", repo.git({"rev-parse", "HEAD"}), 1, 2, 52, 0});
    repo.git({"mv", "a.txt", "c.txt"});
    repo.git({"commit", "-q", "-m", "Rename"});
    cases.push_back({"rename", repo.git({"rev-parse", "HEAD"}), 1, 1, 0, 0});
    cases.push_back({"binary file", repo.commit("data.bin", std::string("\0\1\2\n", 4), "Binary"), 1, 1, 0, 0});
    cases.push_back({"non-ASCII name and message", repo.commit("\xc3\xa9t\xc3\xa9.txt", "x\n", "\xc3\x9cnicode"), 1, 1, 1, 0});
    repo.git({"commit", "-q", "--allow-empty", "-m", "Nothing"});
    cases.push_back({"empty commit", repo.git({"rev-parse", "HEAD"}), 1, 0, 0, 0});
    repo.git({"checkout", "-q", "-b", "topic"});
    repo.commit("t.txt", "t\n", "Topic");
    repo.git({"checkout", "-q", "main"});
    repo.commit("sub/s.txt", "s\ns\n", "On main");
    repo.git({"merge", "-q", "--no-ff", "-m", "Merge branch 'topic'", "topic"});
    cases.push_back({"merge against its first parent", repo.git({"rev-parse", "HEAD"}), 2, 1, 1, 0});
    std::int64_t sinceFirst = 9;
    // A signed commit: a configuration that checks signatures prints the check ahead of its text.
    if (const auto signing = vxtest::sshSigningSettings(dir.path() / "keys")) {
        add("sub/s.txt", "signed\n");
        std::vector<std::string> arguments = *signing;
        arguments.insert(arguments.end(), {"commit", "-q", "-S", "-m", "Signed"});
        repo.git(arguments);
        cases.push_back({"signed commit", repo.git({"rev-parse", "HEAD"}), 1, 1, 1, 2});
        ++sinceFirst;
    }
    cases.push_back({"every commit since the first", repo.git({"rev-parse", "HEAD"}), 0, 0, 0, 0});

    const auto collectAll = [&] {
        std::vector<zol::RepoStats> all;
        const vxtest::ScopedWorkingFolder cwd(repo.folder / "sub");
        for (const Case& c : cases) {
            zol::RepoStats one;
            one.commit = c.commit;
            if (&c == &cases.back()) one.previousCommit = first;
            EXPECT_TRUE(zol::gitChangeLog("", one)) << c.name << ": " << one.text;
            all.push_back(one);
        }
        return all;
    };
    const std::vector<zol::RepoStats> plain = collectAll();
    for (std::size_t i = 0; i + 1 < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(std::make_tuple(plain[i].commits, plain[i].files, plain[i].insertions, plain[i].deletions),
                  std::make_tuple(c.commits, c.files, c.insertions, c.deletions))
            << c.name << "\n" << plain[i].text;
    }
    EXPECT_EQ(plain.back().commits, sinceFirst) << plain.back().text;

    const fs::path customised = vxtest::writeCustomisedGitConfig(dir.path() / "gitconfig");
    struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> variables;
    } settings[] = {
        {"global configuration", {{"GIT_CONFIG_GLOBAL", customised.string()}}},
        {"configuration in the environment",
         {{"GIT_CONFIG_PARAMETERS", "'color.ui'='always' 'format.pretty'='oneline' 'diff.renames'='copies' "
                                    "'log.showsignature'='true' 'diff.relative'='true'"},
          {"GIT_EXTERNAL_DIFF", "/bin/echo"},
          {"GIT_DIFF_OPTS", "--unified=0"}}},
    };
    for (const auto& setting : settings) {
        vxtest::ScopedEnv scoped;
        for (const auto& [name, value] : setting.variables) scoped.set(name, value);
        const std::vector<zol::RepoStats> configured = collectAll();
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const auto figures = [](const zol::RepoStats& s) {
                return std::make_tuple(s.commit, s.message, s.previousCommit, s.commits, s.files, s.insertions, s.deletions);
            };
            EXPECT_EQ(figures(configured[i]), figures(plain[i])) << setting.name << ", " << cases[i].name;
            EXPECT_EQ(configured[i].text, plain[i].text) << setting.name << ", " << cases[i].name;
        }
    }
}

TEST_F(GitLog, PathNamesTheGitFolder) {
    const std::string head = repo.commit("a.txt", "a\n", "One");
    const vxtest::ScopedWorkingFolder cwd(dir.path());
    ASSERT_TRUE(zol::gitChangeLog((repo.folder / ".git").string(), stats)) << stats.text;
    EXPECT_EQ(stats.commit, head);
}

TEST_F(GitLog, FailuresLeaveTheirTextInTheRecord) {
    repo.commit("a.txt", "a\n", "One");
    EXPECT_FALSE(zol::gitChangeLog((dir.path() / "missing").string(), stats));
    EXPECT_EQ(stats.text, "Non-existing path to local 'git' repository specified.");

    stats = {};
    EXPECT_FALSE(zol::gitChangeLog(home.string(), stats));  // a folder that is no repository
    EXPECT_NE(stats.text.find("not a git repository"), std::string::npos) << stats.text;

    stats = {};
    stats.commit = "0123456";  // no such commit
    EXPECT_FALSE(collect());
    EXPECT_NE(stats.text.find("Needed a single revision"), std::string::npos) << stats.text;
}

TEST_F(GitLog, CommitTextsNeverBecomeGitOptions) {
    repo.commit("a.txt", "a\n", "One");
    const fs::path written = dir.path() / "written.txt";
    stats.commit = "--output=" + written.string();
    EXPECT_FALSE(collect());
    EXPECT_FALSE(fs::exists(written));

    stats = {};
    stats.previousCommit = "--output=" + written.string();
    EXPECT_TRUE(collect());
    EXPECT_FALSE(fs::exists(written));
    EXPECT_EQ(stats.commits, 0);
}

}  // namespace

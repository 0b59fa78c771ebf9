// The git collector over real repositories: ranges, merges, settings and detached checkouts.
#include "repo/git_log.h"

#include "repo/repo_tool.h"
#include "support/git_repo.h"
#include "support/gathered.h"
#include "support/run_program.h"
#include "support/scoped_cwd.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;

namespace {

// Builds small repositories, runs the change-log collector on them and compares the record it
// fills with figures worked out by hand or asked of git directly. The record works in both
// directions: a test may set commit or previousCommit to choose the range, and the collector
// writes back ids, message, counts and log text. With an empty path the collector reads the
// repository of the current folder, so the tests switch folders before the call. A record used
// again is emptied first, or the last answer would become the next question. The rule itself is
// the line expected between the echoed command and the log.
const std::string kRule(80, '=');

// The order of the members matters: home and repo are built from dir, and repo also from home, so
// dir has to be declared first. Members are destroyed in reverse, so the folder outlives the
// repository object that points into it.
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

    // Changes the working folder only for the length of the call. The fixture's stats is passed on
    // as it stands, so ids set by the test beforehand select the range, and whatever an earlier
    // call left there does so too.
    zol::Gathered collect(const std::string& path = "") {
        const vxtest::ScopedWorkingFolder cwd(repo.folder);
        return zol::gitChangeLog(path, stats);
    }
};

// Neither id is set, so the collector takes HEAD and its parent. The second commit replaces "two"
// with "2" and appends "four", which makes 2 insertions and 1 deletion, shown by the stat line as
// 3 changed lines, "++-".
TEST_F(GitLog, WithoutPreviousCommitDescribesTheBuiltCommitAgainstItsParent) {
    repo.commit("a.txt", "one\ntwo\nthree\n", "First");
    const std::string head = repo.commit("a.txt", "one\n2\nthree\nfour\n", "Second change\n\nWith a body.");
    ASSERT_EQ(collect(), zol::Gathered::changes) << stats.text;
    EXPECT_EQ(stats.commit, head);
    EXPECT_EQ(stats.message, "Second change\n\nWith a body.\n\nauthor: Ada Tester <ada@example.test>");
    // The empty field has been filled with the parent that was used, in git's own notation and not
    // as a resolved id.
    EXPECT_EQ(stats.previousCommit, head + "^");
    EXPECT_EQ(stats.commits, 1);
    EXPECT_EQ(stats.files, 1);
    EXPECT_EQ(stats.insertions, 2);
    EXPECT_EQ(stats.deletions, 1);
    const std::string header = "$ git log --stat " + head + "^.." + head + "\n" + kRule + "\ncommit " + head + "\n";
    // Only the start of the text is compared: the echoed command, the rule and the first line of
    // the log. What follows is checked by searching for the stat line.
    EXPECT_EQ(stats.text.substr(0, header.size()), header);
    EXPECT_NE(stats.text.find(" a.txt | 3 ++-\n"), std::string::npos) << stats.text;
}

// git leaves a part out of its summary line when its count is zero, so a reader that expects all
// three numbers would fail or shift them. The cases leave out deletions, then insertions, then
// neither.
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
        // The prefix keeps the message from being empty in the case with empty content, as git
        // refuses a commit without a message.
        repo.commit("f.txt", c.content, std::string("to ") + c.content);
        // The previous round left its commit and parent in the record. Without this they would be
        // taken as the wanted range, and that commit is no longer on the branch after the reset
        // below.
        stats = {};
        ASSERT_EQ(collect(), zol::Gathered::changes) << stats.text;
        EXPECT_EQ(std::make_tuple(stats.files, stats.insertions, stats.deletions),
                  std::make_tuple(c.files, c.insertions, c.deletions))
            << c.content;
        // Goes back to the base commit, so that the next content is again compared with the single
        // line "base" and not with the content of the case before.
        repo.git({"reset", "-q", "--hard", "HEAD^"});
    }
}

// The changes since Base are one line in a.txt, one in t1.txt and two in t2.txt: 3 files and 4
// insertions. Counting along first parents only would find 2 commits, the one on main and the
// merge, and miss the two on topic.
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
    ASSERT_EQ(collect(), zol::Gathered::changes) << stats.text;
    EXPECT_EQ(stats.commit, head);  // an ordinary merge message keeps the merge commit
    EXPECT_EQ(stats.message, "Merge branch 'topic'\n\nauthor: Ada Tester <ada@example.test>");
    EXPECT_EQ(stats.commits, 4);    // on main, two on topic, the merge
    EXPECT_EQ(stats.files, 3);
    EXPECT_EQ(stats.insertions, 4);
    EXPECT_EQ(stats.deletions, 0);
    // Searching backwards from position 0 can match only at the start, so this checks a prefix.
    // The range is echoed with the server's id as it was given, without the "^" used for a parent.
    EXPECT_EQ(stats.text.rfind("$ git log --stat " + previous + ".." + head + "\n", 0), 0u);
}

// The last commit has a single parent, so the form "Merge X into Y" of its message is what counts,
// not its shape. The collector moves on to X and compares that with its own parent; b.txt, which
// came with the last commit, therefore stays out of the counts.
TEST_F(GitLog, PullRequestMergeMessageNamesTheCommitThatWasBuilt) {
    const std::string base = repo.commit("a.txt", "a\n", "Base");
    const std::string change = repo.commit("a.txt", "a\nchange\n", "The real change");
    repo.commit("b.txt", "b\n", "Merge " + change + " into " + base);
    ASSERT_EQ(collect(), zol::Gathered::changes) << stats.text;
    EXPECT_EQ(stats.commit, change);
    EXPECT_EQ(stats.message, "The real change\n\nauthor: Ada Tester <ada@example.test>");
    EXPECT_EQ(stats.commits, 1);
    EXPECT_EQ(stats.insertions, 1);
}

// The commit is also the first of its history, so a comparison of ids that minded upper case would
// not see the two as equal and could not give this text. The zeros here are known figures, hence
// the result is changes and not commit.
TEST_F(GitLog, SameCommitAsThePreviousResultSetHasNoChanges) {
    const std::string head = repo.commit("a.txt", "a\n", "Only");
    stats.previousCommit = head;
    // The server may hold the id in upper case.
    for (char& c : stats.previousCommit) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_EQ(collect(), zol::Gathered::changes);
    EXPECT_EQ(stats.text, "No code changes since previous result set.");
    EXPECT_EQ(std::make_tuple(stats.commits, stats.files, stats.insertions, stats.deletions), std::make_tuple(0, 0, 0, 0));
}

// The main branch still ends at Three, one commit later. The answer has to come from HEAD, not
// from the tip of a branch, and the count of 1 covers just the step from One to Two.
TEST_F(GitLog, DetachedCheckoutDescribesTheCheckedOutCommit) {
    repo.commit("a.txt", "a\n", "One");
    const std::string second = repo.commit("a.txt", "a\nb\n", "Two");
    repo.commit("a.txt", "a\nb\nc\n", "Three");
    repo.git({"checkout", "-q", "--detach", second});
    ASSERT_EQ(collect(), zol::Gathered::changes) << stats.text;
    EXPECT_EQ(stats.commit, second);
    EXPECT_EQ(stats.message, "Two\n\nauthor: Ada Tester <ada@example.test>");
    EXPECT_EQ(stats.commits, 1);
}

// Whatever the user, the system or the environment configure for git, the figures, the message
// and the log are the ones git gives without any configuration, asked for from a subfolder of the
// working copy.
TEST_F(GitLog, FiguresDoNotDependOnGitSettings) {
    std::string numbers;
    // Fifty lines make the files alike enough for git to recognise copies and renames after a line
    // is added.
    for (int i = 1; i <= 50; ++i) numbers += std::to_string(i) + "\n";
    struct Case {
        std::string name, commit;
        std::int64_t commits, files, insertions, deletions;
    };
    std::vector<Case> cases;
    const std::string first = repo.commit("a.txt", numbers, "First");
    // Creates the subfolder from which the collector runs below. With diff.relative in force, only
    // changes under it would be counted, so the cases that change files at the top would lose
    // their figures.
    repo.commit("sub/s.txt", "s\n", "Sub");
    // Stages without committing, so that one commit can hold several files.
    const auto add = [&](const std::string& file, const std::string& content) {
        dir.write("repo/" + file, content);
        repo.git({"add", "--", file});
    };
    add("a.txt", numbers + "51\n");
    add("b.txt", numbers + "51\n");
    repo.git({"commit", "-q", "-m", "Copy"});
    // Without copy detection the new b.txt counts in full: 1 line added to a.txt plus 51 in b.txt
    // gives 52. If diff.renames=copies took effect, b.txt would be a copy with one line added, and
    // the sum would be 2.
    cases.push_back({"copy of a changed file", repo.git({"rev-parse", "HEAD"}), 1, 2, 52, 0});
    repo.git({"mv", "a.txt", "c.txt"});
    repo.git({"commit", "-q", "-m", "Rename"});
    // A recognised rename is one file without changed lines. Were detection off, it would be two
    // files with 51 insertions and 51 deletions.
    cases.push_back({"rename", repo.git({"rev-parse", "HEAD"}), 1, 1, 0, 0});
    // The length of 4 is needed because the content starts with a zero byte; built from the
    // literal alone, the string would be empty. git counts the file but no lines.
    cases.push_back({"binary file", repo.commit("data.bin", std::string("\0\1\2\n", 4), "Binary"), 1, 1, 0, 0});
    cases.push_back({"non-ASCII name and message", repo.commit("\xc3\xa9t\xc3\xa9.txt", "x\n", "\xc3\x9cnicode"), 1, 1, 1, 0});
    // A commit without changes gives no summary line at all, yet it is still a known result with 1
    // commit and zeros.
    repo.git({"commit", "-q", "--allow-empty", "-m", "Nothing"});
    cases.push_back({"empty commit", repo.git({"rev-parse", "HEAD"}), 1, 0, 0, 0});
    repo.git({"checkout", "-q", "-b", "topic"});
    repo.commit("t.txt", "t\n", "Topic");
    repo.git({"checkout", "-q", "main"});
    repo.commit("sub/s.txt", "s\ns\n", "On main");
    repo.git({"merge", "-q", "--no-ff", "-m", "Merge branch 'topic'", "topic"});
    // The range from the first parent holds the merge and the topic commit, so 2 commits. Only
    // t.txt differs between the two ends; the change made on main is already in the first parent.
    cases.push_back({"merge against its first parent", repo.git({"rev-parse", "HEAD"}), 2, 1, 1, 0});
    // Sub, Copy, Rename, Binary, the non-ASCII one, Nothing, Topic, On main and the merge make 9.
    // The signed commit adds one where signing is available. Any commit added to this test has to
    // be counted here as well.
    std::int64_t sinceFirst = 9;
    // A signed commit: a configuration that checks signatures prints the check ahead of its text.
    if (const auto signing = vxtest::sshSigningSettings(dir.path() / "keys")) {
        // Replaces the two lines "s" with one other line, hence 1 insertion and 2 deletions.
        add("sub/s.txt", "signed\n");
        std::vector<std::string> arguments = *signing;
        arguments.insert(arguments.end(), {"commit", "-q", "-S", "-m", "Signed"});
        repo.git(arguments);
        cases.push_back({"signed commit", repo.git({"rev-parse", "HEAD"}), 1, 1, 1, 2});
        ++sinceFirst;
    }
    // This entry must stay last, as collectAll knows it by its position and gives it a previous
    // commit. Its zeros are not compared with anything: the loop over the table stops before it,
    // and its commit count is checked against sinceFirst.
    cases.push_back({"every commit since the first", repo.git({"rev-parse", "HEAD"}), 0, 0, 0, 0});

    // Asks for the cases one by one with a fresh record each, and is run again under each
    // configuration, so that only the settings differ between the runs.
    const auto collectAll = [&] {
        std::vector<zol::RepoStats> all;
        const vxtest::ScopedWorkingFolder cwd(repo.folder / "sub");
        for (const Case& c : cases) {
            zol::RepoStats one;
            one.commit = c.commit;
            // Compares addresses, not contents, which works because the loop takes the cases by
            // reference.
            if (&c == &cases.back()) one.previousCommit = first;
            EXPECT_EQ(zol::gitChangeLog("", one), zol::Gathered::changes) << c.name << ": " << one.text;
            all.push_back(one);
        }
        return all;
    };
    // Taken before any of the settings below are in place; the later runs are measured against it.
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
        // Here the last case is included, since the comparison is with the plain run and not with
        // the table.
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const auto figures = [](const zol::RepoStats& s) {
                return std::make_tuple(s.commit, s.message, s.previousCommit, s.commits, s.files, s.insertions, s.deletions);
            };
            EXPECT_EQ(figures(configured[i]), figures(plain[i])) << setting.name << ", " << cases[i].name;
            EXPECT_EQ(configured[i].text, plain[i].text) << setting.name << ", " << cases[i].name;
        }
    }
}

// What git writes besides its answer, a warning about a home it cannot read or its traces, is
// never read as a figure, an id or a message.
TEST_F(GitLog, WarningsAndTracesAreNotTheAnswer) {
    repo.commit("a.txt", "one\n", "First");
    repo.commit("a.txt", "one\ntwo\n", "Second");
    ASSERT_EQ(collect(), zol::Gathered::changes) << stats.text;
    const zol::RepoStats plain = stats;
    // A script named git that writes a warning to standard error and then hands over to the real
    // program. It calls that by its full path; looked up by name, it would find itself again.
    const fs::path wrapper = dir.write("bin/git", "#!/bin/sh\n"
                                                  "echo \"warning: unable to access '/home/x/.config/git/attributes': "
                                                  "Permission denied\" >&2\n"
                                                  "exec /usr/bin/git \"$@\"\n");
    // A file without execute permission cannot be run as git from the search path, and the warning
    // would never appear.
    fs::permissions(wrapper, fs::perms::owner_all);
    struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> variables;
    } cases[] = {
        {"a warning", {{"PATH", wrapper.parent_path().string() + ":/usr/bin:/bin"}}},
        {"traces", {{"GIT_TRACE", "1"}, {"GIT_TRACE_SETUP", "1"}, {"GIT_TRACE_PERFORMANCE", "1"}}},
    };
    for (const auto& c : cases) {
        vxtest::ScopedEnv scoped;
        for (const auto& [name, value] : c.variables) scoped.set(name, value);
        stats = {};
        ASSERT_EQ(collect(), zol::Gathered::changes) << c.name << ": " << stats.text;
        // The log text is compared too, so a warning or trace mixed into it would show even if the
        // figures were still read correctly.
        EXPECT_EQ(std::make_tuple(stats.commit, stats.message, stats.commits, stats.files, stats.insertions,
                                  stats.deletions, stats.text),
                  std::make_tuple(plain.commit, plain.message, 1, 1, 1, 0, plain.text))
            << c.name;
    }
}

// Settings that change how a diff is made or what it compares are pinned to git's own defaults;
// the repository's own .gitattributes still counts, as it belongs to the project.
TEST_F(GitLog, CountsDoNotDependOnDiffSettings) {
    const auto data = [](const char* name) { return vxtest::readFile(fs::path(VX_TEST_DATA_DIR) / "repo" / name); };
    std::string lines;
    for (int i = 1; i <= 40; ++i) lines += "line " + std::to_string(i) + " of a text\n";
    // The setting is the content of a global configuration and attributes that of the user's
    // attributes file; an empty one is not written. There is one set of figures because the plain
    // and the configured run must agree.
    struct Case {
        std::string name, setting, attributes, commit;
        std::int64_t files, insertions, deletions;
    };
    std::vector<Case> cases;
    repo.commit("lock.h", data("context_before.txt"), "Before");
    cases.push_back({"no context", "[diff]\n\tcontext = 0\n", "",
                     repo.commit("lock.h", data("context_after.txt"), "After"), 1, 8, 3});

    // Makes a commit object of the empty tree that no branch points to. Its id is all that is
    // needed for a submodule entry.
    const std::string empty = repo.git({"commit-tree", "-m", "x", "4b825dc642cb6eb9a060e54bf8d69288fbee4904"});
    // Mode 160000 marks a submodule in the index. Writing the entry directly avoids a real second
    // repository; pointing it at another commit afterwards is a change of one line, 1 insertion
    // and 1 deletion.
    repo.git({"update-index", "--add", "--cacheinfo", "160000," + empty + ",lib"});
    repo.git({"commit", "-q", "-m", "Submodule"});
    repo.git({"update-index", "--cacheinfo", "160000," + repo.git({"rev-parse", "HEAD"}) + ",lib"});
    repo.git({"commit", "-q", "-m", "Submodule moved"});
    cases.push_back({"submodules ignored", "[diff]\n\tignoreSubmodules = all\n", "", repo.git({"rev-parse", "HEAD"}), 1,
                     1, 1});

    // The text is about 700 bytes, well above the threshold of 100. Were the setting followed, git
    // would treat the file as binary and count no lines.
    repo.commit("big.txt", lines, "Text");
    cases.push_back({"a low big-file threshold", "[core]\n\tbigFileThreshold = 100\n", "",
                     repo.commit("big.txt", lines + "one more\n", "More text"), 1, 1, 0});

    // The leading digit makes the three files differ, so each new name has one best match.
    for (int i = 1; i <= 3; ++i) dir.write("repo/r" + std::to_string(i) + ".txt", std::to_string(i) + lines);
    repo.git({"add", "--", "r1.txt", "r2.txt", "r3.txt"});
    repo.git({"commit", "-q", "-m", "Three"});
    for (int i = 1; i <= 3; ++i) {
        const std::string from = "r" + std::to_string(i) + ".txt", to = "m" + std::to_string(i) + ".txt";
        repo.git({"mv", from, to});
        // The added line matters: identical files are paired without regard to the rename limit,
        // which only restricts the search for similar ones. Were that search skipped, there would
        // be 6 files with 123 insertions and 120 deletions in place of 3 files with 3 insertions.
        dir.write("repo/" + to, std::to_string(i) + lines + "edited\n");
        repo.git({"add", "--", to});
    }
    repo.git({"commit", "-q", "-m", "Renamed"});
    cases.push_back({"a rename limit of one", "[diff]\n\trenameLimit = 1\n", "", repo.git({"rev-parse", "HEAD"}), 3, 3,
                     0});

    repo.commit("package-lock.json", "{\n  \"a\": 1\n}\n", "Lock");
    // The attribute "-diff" would turn the file into a binary one without line counts, so 1 and 1
    // show that the user's attributes were left aside.
    cases.push_back({"the user's attributes", "", "package-lock.json -diff\n",
                     repo.commit("package-lock.json", "{\n  \"a\": 2\n}\n", "Lock changed"), 1, 1, 1});

    repo.commit(".gitattributes", "*.dat -diff\n", "Attributes");
    repo.commit("table.dat", "1\n", "Table");
    // The reverse of the case above: the project's own file says "-diff", so the added line is not
    // counted, and the user's "diff" must not bring it back.
    cases.push_back({"the repository's attributes", "", "*.dat diff\n", repo.commit("table.dat", "1\n2\n", "Table grown"),
                     1, 0, 0});

    // git looks in .config under the home folder only when this variable is not set. Otherwise the
    // attributes file written below would not be found and its cases would prove nothing.
    env.unset("XDG_CONFIG_HOME");
    for (const Case& c : cases) {
        for (const bool configured : {false, true}) {
            vxtest::ScopedEnv scoped;
            if (configured && !c.setting.empty())
                scoped.set("GIT_CONFIG_GLOBAL", dir.write("gitconfig", c.setting).string());
            // Clears the attributes of an earlier case, which would otherwise still apply to the
            // next one and to its plain run.
            fs::remove_all(home / ".config");
            if (configured && !c.attributes.empty()) dir.write("home/.config/git/attributes", c.attributes);
            zol::RepoStats one;
            one.commit = c.commit;
            const vxtest::ScopedWorkingFolder cwd(repo.folder);
            ASSERT_EQ(zol::gitChangeLog("", one), zol::Gathered::changes) << c.name << ": " << one.text;
            EXPECT_EQ(std::make_tuple(one.commits, one.files, one.insertions, one.deletions),
                      std::make_tuple(1, c.files, c.insertions, c.deletions))
                << c.name << (configured ? ", configured" : ", plain") << "\n" << one.text;
        }
    }
}

// The first commit of a history is compared with the empty tree, so it adds all it holds; a
// shallow clone's oldest commit is no such commit (its parent is only not here).
TEST_F(GitLog, FirstCommitAddsWhatItHolds) {
    dir.write("repo/a.txt", "a\n");
    dir.write("repo/b.txt", "b\n");
    repo.git({"add", "--", "a.txt", "b.txt"});
    repo.git({"commit", "-q", "-m", "Start"});
    const std::string root = repo.git({"rev-parse", "HEAD"});
    ASSERT_EQ(collect(), zol::Gathered::changes) << stats.text;
    EXPECT_EQ(std::make_tuple(stats.commits, stats.files, stats.insertions, stats.deletions),
              std::make_tuple(1, 2, 2, 0));
    // A first commit has no parent to name, so the echoed command holds the id alone instead of a
    // range with "^..".
    EXPECT_EQ(stats.text.rfind("$ git log --stat " + root + "\n" + kRule + "\ncommit " + root + "\n", 0), 0u)
        << stats.text;
    EXPECT_NE(stats.text.find(" 2 files changed, 2 insertions(+)"), std::string::npos) << stats.text;
}

// The figures against git's own on a real history: the last 200 commits of this project,
// every 17th of them against its parent and the whole range at once.
TEST_F(GitLog, FiguresOfThisProjectsHistoryAreGitsOwn) {
    const std::string source = VX_SOURCE_DIR;
    // Runs git directly, past the collector, with rename detection, rename limit and context
    // fixed. These options stand ahead of the arguments because git accepts -c only before the
    // subcommand.
    const auto reference = [&](const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {"-c", "diff.renames=true", "-c", "diff.renameLimit=1000", "-c", "diff.context=3"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return vxtest::runProgram("/usr/bin/git", all, vxtest::gitEnvironment(home), source);
    };
    const vxtest::ProgramResult shallow = reference({"rev-parse", "--is-shallow-repository"});
    if (shallow.status != 0) GTEST_SKIP() << "the sources are no git checkout git may read here: " << shallow.err;
    if (shallow.out == "true\n") GTEST_SKIP() << "the sources are a shallow clone: git lacks the history";
    std::vector<std::string> commits;
    // Kept in a variable of its own because the loop works with views, which must not outlive the
    // text they may point into.
    const std::string listed = reference({"rev-list", "--max-count=200", "HEAD"}).out;
    for (const std::string_view line : zol::outputLines(listed)) commits.emplace_back(line);
    ASSERT_FALSE(commits.empty());

    // Works out the figures by another route than the log: commits from rev-list and lines summed
    // from numstat. An empty from means a first commit, which counts as 1 and is compared with the
    // empty tree, as rev-list cannot start a range at a tree.
    const auto expected = [&](const std::string& from, const std::string& to) {
        const auto count = [&](std::vector<std::string> arguments) {
            const vxtest::ProgramResult result = reference(arguments);
            EXPECT_EQ(result.status, 0) << result.err;
            return result.out;
        };
        const std::int64_t range = from.empty() ? 1 : std::stoll(count({"rev-list", "--count", from + ".." + to}));
        std::int64_t files = 0, insertions = 0, deletions = 0;
        const std::string base = from.empty() ? "4b825dc642cb6eb9a060e54bf8d69288fbee4904" : from;
        const std::string numstat = count({"diff", "--numstat", base, to});
        for (const std::string_view line : zol::outputLines(numstat)) {
            ++files;
            const std::string text(line);
            if (text[0] != '-') {  // a binary file counts no lines
                std::size_t used = 0;
                // A line reads insertions, tab, deletions, tab, name. For "12\t3\tx.cpp" the first
                // call gives 12 and sets used to 2; the second starts at the tab, skips it as
                // white space and gives 3.
                insertions += std::stoll(text, &used);
                deletions += std::stoll(text.substr(used));
            }
        }
        return std::make_tuple(range, files, insertions, deletions);
    };
    const vxtest::ScopedWorkingFolder cwd(source);
    // With 200 commits this takes the indexes 0, 17, 34 and so on up to 187, so 12 commits.
    for (std::size_t i = 0; i < commits.size(); i += 17) {
        zol::RepoStats one;
        one.commit = commits[i];
        ASSERT_EQ(zol::gitChangeLog("", one), zol::Gathered::changes) << commits[i] << ": " << one.text;
        if (one.commit != commits[i]) continue;  // a pull request's merge names another commit
        // Fails for a commit without a parent, and expected then gets the empty text that stands
        // for a first commit.
        const vxtest::ProgramResult parent = reference({"rev-parse", "--verify", "--quiet", commits[i] + "^"});
        EXPECT_EQ(std::make_tuple(one.commits, one.files, one.insertions, one.deletions),
                  expected(parent.status == 0 ? commits[i] + "^" : "", commits[i]))
            << commits[i];
    }
    zol::RepoStats whole;
    // The list runs from newest to oldest, so the last entry is the start of the range and is
    // itself not counted. The commit is left empty and so means HEAD, the first entry.
    whole.previousCommit = commits.back();
    ASSERT_EQ(zol::gitChangeLog("", whole), zol::Gathered::changes) << whole.text;
    EXPECT_EQ(std::make_tuple(whole.commits, whole.files, whole.insertions, whole.deletions),
              expected(commits.back(), commits.front()));
}

TEST_F(GitLog, PathNamesTheGitFolder) {
    const std::string head = repo.commit("a.txt", "a\n", "One");
    // The current folder lies outside the repository, so only the path given can lead the
    // collector to it.
    const vxtest::ScopedWorkingFolder cwd(dir.path());
    ASSERT_EQ(zol::gitChangeLog((repo.folder / ".git").string(), stats), zol::Gathered::changes) << stats.text;
    EXPECT_EQ(stats.commit, head);
}

// Three stages fail in turn: the path does not exist, the folder is no repository, the commit is
// unknown. The first text is compared whole; in the other two, which pass on git's words, only a
// part is looked for.
TEST_F(GitLog, FailuresLeaveTheirTextInTheRecord) {
    repo.commit("a.txt", "a\n", "One");
    EXPECT_EQ(zol::gitChangeLog((dir.path() / "missing").string(), stats), zol::Gathered::nothing);
    EXPECT_EQ(stats.text, "Non-existing path to local 'git' repository specified.");

    stats = {};
    EXPECT_EQ(zol::gitChangeLog(home.string(), stats), zol::Gathered::nothing);  // a folder that is no repository
    EXPECT_NE(stats.text.find("not a git repository"), std::string::npos) << stats.text;

    stats = {};
    stats.commit = "0123456";  // no such commit
    EXPECT_EQ(collect(), zol::Gathered::nothing);
    EXPECT_NE(stats.text.find("Needed a single revision"), std::string::npos) << stats.text;
}

// If the text reached git as an option, git would write its output to that file, so the missing
// file is the proof. An unusable commit leaves nothing to report, while an unusable previous
// commit still leaves the built commit and its message.
TEST_F(GitLog, CommitTextsNeverBecomeGitOptions) {
    repo.commit("a.txt", "a\n", "One");
    const fs::path written = dir.path() / "written.txt";
    stats.commit = "--output=" + written.string();
    EXPECT_EQ(collect(), zol::Gathered::nothing);
    EXPECT_FALSE(fs::exists(written));

    stats = {};
    stats.previousCommit = "--output=" + written.string();
    EXPECT_EQ(collect(), zol::Gathered::commit);  // no such commit here: the figures are not known
    EXPECT_FALSE(fs::exists(written));
}

}  // namespace

// The Subversion collector over a real file:// repository made by the test, and over a
// recording stand-in for what needs a server (credentials).
#include "repo/svn_log.h"

#include "support/gathered.h"
#include "support/run_program.h"
#include "support/scoped_cwd.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <tuple>

namespace fs = boost::filesystem;

namespace {

const std::string kRule(80, '=');

class SvnLog : public testing::Test {
protected:
    vxtest::TempDir dir;
    vxtest::ScopedEnv env;
    fs::path home = dir.path() / "home";
    fs::path wc = dir.path() / "wc";
    zol::RepoStats stats;

    void SetUp() override {
        if (!fs::exists("/usr/bin/svn") || !fs::exists("/usr/bin/svnadmin")) GTEST_SKIP() << "subversion is not installed";
        fs::create_directories(home);
        env.set("HOME", home.string()).set("LC_ALL", "C");
        svn("/usr/bin/svnadmin", {"create", (dir.path() / "server").string()}, dir.path());
        svn("/usr/bin/svn", {"checkout", "-q", "file://" + (dir.path() / "server").string(), wc.string()}, dir.path());
        write("f.txt", "a\nb\n");
        commit({"add", "-q", "f.txt"}, "First");
        write("f.txt", "a\nc\nd\n");
        write("sub/g.txt", "x\n");
        commit({"add", "-q", "sub"}, "Second\nwith two lines");
        write("f.txt", "a\nc\n");
        commit({}, "Third");
        svn("/usr/bin/svn", {"update", "-q"});
    }

    void svn(const std::string& program, const std::vector<std::string>& arguments, const fs::path& in = {}) const {
        const auto result =
            vxtest::runProgram(program, arguments, {"HOME=" + home.string(), "LC_ALL=C"}, (in.empty() ? wc : in).string());
        if (result.status != 0) throw std::runtime_error(program + " failed: " + result.out + result.err);
    }
    void write(const std::string& file, const std::string& content) const { dir.write("wc/" + file, content); }
    void commit(const std::vector<std::string>& add, const std::string& message) const {
        if (!add.empty()) svn("/usr/bin/svn", add);
        svn("/usr/bin/svn", {"commit", "-q", "--username", "ada", "-m", message});
    }
};

TEST_F(SvnLog, WorkingCopyRevisionAgainstTheOneBelow) {
    const vxtest::ScopedWorkingFolder cwd(wc);
    ASSERT_EQ(zol::svnChangeLog(wc.string(), stats), zol::Gathered::changes) << stats.text;
    EXPECT_EQ(stats.commit, "3");
    EXPECT_EQ(stats.message, "Third\nauthor: ada");
    EXPECT_EQ(stats.previousCommit, "2");
    EXPECT_EQ(stats.commits, 1);
    EXPECT_EQ(stats.files, 1);
    EXPECT_EQ(stats.insertions, 0);
    EXPECT_EQ(stats.deletions, 1);
    EXPECT_EQ(stats.text.rfind("$ svn log --verbose --revision 3:3\n" + kRule + "\n-------", 0), 0u) << stats.text;
    EXPECT_NE(stats.text.find("   M /f.txt\n"), std::string::npos) << stats.text;
}

TEST_F(SvnLog, RangeFromThePreviousResultSet) {
    const vxtest::ScopedWorkingFolder cwd(wc);
    stats.previousCommit = "1";
    ASSERT_EQ(zol::svnChangeLog(wc.string(), stats), zol::Gathered::changes) << stats.text;
    EXPECT_EQ(stats.commits, 2);
    EXPECT_EQ(stats.files, 2);       // f.txt and sub/g.txt; the folder sub is no file
    EXPECT_EQ(stats.insertions, 2);  // c and x
    EXPECT_EQ(stats.deletions, 1);   // b
    EXPECT_EQ(stats.text.rfind("$ svn log --verbose --revision 3:2\n", 0), 0u);
}

TEST_F(SvnLog, WithoutPathAsksForTheWorkingCopyRoot) {
    const vxtest::ScopedWorkingFolder cwd(wc / "sub");
    stats.commit = "2";  // as the CI build names it
    ASSERT_EQ(zol::svnChangeLog("", stats), zol::Gathered::changes) << stats.text;
    EXPECT_EQ(stats.commit, "2");
    EXPECT_EQ(stats.message, "Second\nwith two lines\nauthor: ada");
    EXPECT_EQ(stats.commits, 1);
}

TEST_F(SvnLog, SameRevisionAndFailures) {
    const vxtest::ScopedWorkingFolder cwd(wc);
    stats.previousCommit = "3";
    ASSERT_EQ(zol::svnChangeLog(wc.string(), stats), zol::Gathered::changes);
    EXPECT_EQ(stats.text, "No code changes since previous result set.");

    stats = {};
    EXPECT_EQ(zol::svnChangeLog((dir.path() / "missing").string(), stats), zol::Gathered::nothing);
    EXPECT_EQ(stats.text, "Non-existing path to local 'svn' repository specified.");

    stats = {};
    EXPECT_EQ(zol::svnChangeLog(home.string(), stats), zol::Gathered::nothing);  // no working copy
    EXPECT_NE(stats.text.find("is not a working copy"), std::string::npos) << stats.text;

    stats = {};
    const vxtest::ScopedWorkingFolder outside(home);
    EXPECT_EQ(zol::svnChangeLog("", stats), zol::Gathered::nothing);
    EXPECT_NE(stats.text.find("is not a working copy"), std::string::npos) << stats.text;
}

// Lines are counted inside the diff's hunks and revisions from the log's entries, whatever the
// lines and messages hold; property changes are no lines.
TEST_F(SvnLog, CountsChangedLinesAndRevisionsOnly) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::int64_t files, insertions, deletions;
    };
    const std::string rule(72, '-');
    const Case cases[] = {
        {"lines that look like file headers",
         [&] {
             write("q.sql", "select 1;\n-- a comment\n-- another\nselect 2;\n");
             commit({"add", "-q", "q.sql"}, "Query");
         },
         1, 4, 0},
        {"comment lines deleted, a '++ ' line added",
         [&] {
             write("q.sql", "select 1;\n++ x\nselect 2;\n");
             commit({}, "Without comments");
         },
         1, 1, 2},
        {"a message holding a rule and a header",
         [&] {
             write("f.txt", "a\nc\ne\n");
             commit({}, "Fix\n" + rule + "\nr99 | eve | 2024-01-01 | 1 line\n\n" + rule);
         },
         1, 1, 0},
        {"property changes",
         [&] {
             svn("/usr/bin/svn", {"propset", "-q", "svn:ignore", "*.o\n*.tmp\n", "."});
             svn("/usr/bin/svn", {"propset", "-q", "svn:keywords", "Id", "f.txt"});
             commit({}, "Properties");
         },
         1, 0, 0},  // f.txt; the folder is no file
    };
    const vxtest::ScopedWorkingFolder cwd(wc);
    for (const Case& c : cases) {
        c.change();
        svn("/usr/bin/svn", {"update", "-q"});
        zol::RepoStats one;
        ASSERT_EQ(zol::svnChangeLog(wc.string(), one), zol::Gathered::changes) << c.name << ": " << one.text;
        EXPECT_EQ(std::make_tuple(one.commits, one.files, one.insertions, one.deletions),
                  std::make_tuple(1, c.files, c.insertions, c.deletions))
            << c.name << "\n" << one.text;
    }
    stats.previousCommit = "3";
    ASSERT_EQ(zol::svnChangeLog(wc.string(), stats), zol::Gathered::changes) << stats.text;
    EXPECT_EQ(std::make_tuple(stats.commits, stats.files, stats.insertions, stats.deletions),
              std::make_tuple(4, 2, 4, 0))
        << stats.text;  // q.sql's three lines and f.txt's one; the comments came and went
}

// A user's Subversion configuration may name a diff tool, options for svn's own diff, or diffs of
// binary files: none of them changes what is counted.
TEST_F(SvnLog, FiguresDoNotDependOnSubversionSettings) {
    write("f.txt", "a\n  c\n");  // white space only
    write("data.bin", std::string("\0\1bin\n", 6));
    commit({"add", "-q", "data.bin"}, "Fourth");
    svn("/usr/bin/svn", {"update", "-q"});
    const vxtest::ScopedWorkingFolder cwd(wc);
    const auto figures = [&] {
        zol::RepoStats one;
        EXPECT_EQ(zol::svnChangeLog(wc.string(), one), zol::Gathered::changes) << one.text;
        return std::make_tuple(one.commit, one.message, one.commits, one.files, one.insertions, one.deletions, one.text);
    };
    const auto plain = figures();
    // The binary file's svn:mime-type is a property, no inserted line.
    EXPECT_EQ(std::make_tuple(std::get<2>(plain), std::get<3>(plain), std::get<4>(plain), std::get<5>(plain)),
              std::make_tuple(1, 2, 1, 1));

    const char* const settings[] = {
        "[helpers]\ndiff-cmd = /bin/echo\n",
        "[helpers]\ndiff-extensions = --ignore-all-space\n",
        "[miscellany]\ndiff-ignore-content-type = yes\n",
    };
    for (const char* setting : settings) {
        dir.write("home/.subversion/config", setting);
        EXPECT_EQ(figures(), plain) << setting;
    }
}

// svn over http needs a server; a stand-in records what the client hands to svn instead.
TEST(SvnCredentials, PasswordGoesThroughStandardInputOnly) {
    vxtest::TempDir dir;
    vxtest::ScopedEnv env;
    const fs::path record = dir.path() / "record";
    const fs::path svn = dir.write("bin/svn", R"(#!/bin/sh
{ printf 'ARGS'; printf ' [%s]' "$@"; printf '\nINPUT ['; cat; printf ']\n'; } >> ")" + record.string() + R"("
case "$1 $*" in
  info*revision*) echo 5 ;;
  log*--verbose*) printf '%s\n' '---' 'r5 | ada | d | 1 line' ;;
  log*) printf '%s\n' '---' 'r5 | ada | d | 1 line' '' 'Fix' ;;
  diff*--summarize*) echo '<?xml version="1.0"?><diff><paths/></diff>' ;;
esac
)");
    fs::permissions(svn, fs::perms::owner_all);
    env.set("PATH", svn.parent_path().string() + ":/usr/bin:/bin");
    zol::RepoStats stats;
    ASSERT_EQ(zol::svnChangeLog("https://builder:s3cret@svn.example.test/repo/trunk#5", stats), zol::Gathered::changes) << stats.text;
    EXPECT_EQ(stats.commit, "5");
    EXPECT_EQ(stats.message, "Fix\nauthor: ada");
    const std::string calls = vxtest::readFile(record);
    EXPECT_EQ(calls.substr(0, calls.find('\n')),
              "ARGS [info] [--non-interactive] [--username] [builder] [--password-from-stdin] [--no-auth-cache] "
              "[--show-item] [revision] [--revision] [5] [https://svn.example.test/repo/trunk]");
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = calls.find("ARGS ", at)) != std::string::npos; ++at) {
        ++lines;
        const std::string args = calls.substr(at, calls.find('\n', at) - at);
        EXPECT_EQ(args.find("s3cret"), std::string::npos) << args;
        EXPECT_NE(args.find("[--password-from-stdin]"), std::string::npos) << args;
    }
    EXPECT_EQ(lines, 5u);  // info, log of the revision, verbose log, diff, its summary
    EXPECT_NE(calls.find("INPUT [s3cret\n]"), std::string::npos) << calls;
}

}  // namespace

// The Subversion collector's figures over one file:// repository made once for every test here:
// files with each of svn's line ends beside a second file, and a deleted folder with a property.
// Each revision's figures are what `svn diff -c` shows, for the working copy and for the
// repository address, whatever folders lie where the client runs.
#include "repo/svn_log.h"

#include "repo/svn_diff.h"
#include "support/gathered.h"
#include "support/run_program.h"
#include "support/scoped_cwd.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "system/error.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace fs = boost::filesystem;

namespace {

bool subversionInstalled() { return fs::exists("/usr/bin/svn") && fs::exists("/usr/bin/svnadmin"); }

const char* const kAddress = "https://svn.example.test/repo";

struct Repository {
    vxtest::TempDir dir;
    fs::path home = dir.path() / "home", wc = dir.path() / "wc", server = dir.path() / "server";
    fs::path bin = dir.path() / "bin";

    Repository() {
        fs::create_directories(home);
        run("/usr/bin/svnadmin", {"create", server.string()}, dir.path());
        run("/usr/bin/svn", {"checkout", "-q", "file://" + server.string(), wc.string()}, dir.path());
        // r1: every line-end form, and a folder with a property.
        write("other.txt", "a\nb\n");
        write("lf.txt", "x\n");
        write("cr.txt", "one\rtwo\r");
        write("crlf.txt", "p\r\nq\r\n");
        write("pd/in.txt", "z\n");
        svn({"add", "-q", "other.txt", "lf.txt", "cr.txt", "crlf.txt", "pd"});
        svn({"propset", "-q", "color", "blue", "pd"});
        commit("Start");
        // r2: a line holding a lone CR, which svn takes as a line end.
        write("lf.txt", "x\nprogress 10%\rdone\n");
        write("other.txt", "a\nc\n");
        commit("Progress");
        // r3: a file with CR line ends; its last line runs straight into the next file's header.
        write("cr.txt", "one\rthree\rfour\r");
        write("other.txt", "a\nd\n");
        commit("Carriage returns");
        // r4: CRLF line ends.
        write("crlf.txt", "p\r\nr\r\n");
        write("other.txt", "a\ne\n");
        commit("Windows line ends");
        // r5: the folder with its property goes.
        svn({"rm", "-q", "pd"});
        commit("No folder");
        svn({"update", "-q"});

        // The repository address reaches the file:// repository through a stand-in svn.
        makeProgram("address/svn", "#!/bin/sh\nfor a; do shift; case $a in " + std::string(kAddress) + "*) a=\"file://" +
                                       server.string() + "${a#" + kAddress +
                                       "}\" ;; esac; set -- \"$@\" \"$a\"; done\nexec /usr/bin/svn \"$@\"\n");
        // Two folders to run from: one empty, one holding folders named as the changed entries.
        fs::create_directories(dir.path() / "empty");
        for (const char* folder : {"pd/in.txt", "other.txt", "lf.txt"}) fs::create_directories(dir.path() / "lookalike" / folder);
    }

    void run(const std::string& program, const std::vector<std::string>& arguments, const fs::path& in) const {
        const auto result = vxtest::runProgram(program, arguments, {"HOME=" + home.string(), "LC_ALL=C"}, in.string());
        if (result.status != 0) throw std::runtime_error(program + " failed: " + result.out + result.err);
    }
    void svn(const std::vector<std::string>& arguments) const { run("/usr/bin/svn", arguments, wc); }
    void write(const std::string& file, const std::string& content) const { dir.write("wc/" + file, content); }
    void commit(const std::string& message) const { svn({"commit", "-q", "--username", "ada", "-m", message}); }
    void makeProgram(const std::string& file, const std::string& script) const {
        fs::permissions(dir.write("bin/" + file, script), fs::perms::owner_all);
    }
};

class SvnFigures : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (subversionInstalled()) repository = std::make_unique<Repository>();
    }
    static void TearDownTestSuite() { repository.reset(); }
    void SetUp() override {
        if (!repository) GTEST_SKIP() << "subversion is not installed";
        env.set("HOME", repository->home.string()).set("LC_ALL", "C");
    }

    static inline std::unique_ptr<Repository> repository;
    vxtest::ScopedEnv env;
};

using Figures = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>;

// The line ends matter in the working copy, whose paths in the diff are absolute; the folders
// where the client runs matter for the address, whose paths are relative to it.
TEST_F(SvnFigures, EachRangeCountsAsSvnShowsIt) {
    const Repository& r = *repository;
    const std::string wc = r.wc.string();
    struct Range {
        std::string target;
        const char* folder;
        const char* commit;
        const char* previous;  // empty: the revision below
        Figures figures;       // commits, files, inserted and deleted lines
    } ranges[] = {
        {wc, "lookalike", "1", "", {1, 5, 8, 0}},  // the folder with its property is no file
        {wc, "lookalike", "2", "", {1, 2, 3, 1}},  // "progress 10%" and "done" are two lines
        {wc, "lookalike", "3", "", {1, 2, 3, 2}},
        {wc, "lookalike", "4", "", {1, 2, 2, 2}},
        {wc, "lookalike", "5", "", {1, 1, 0, 1}},  // pd/in.txt; the deleted folder is no file
        {kAddress, "empty", "5", "", {1, 1, 0, 1}},
        {kAddress, "lookalike", "5", "", {1, 1, 0, 1}},
        {kAddress, "lookalike", "5", "1", {4, 5, 6, 4}},
    };
    for (const Range& range : ranges) {
        const bool address = range.target == kAddress;
        SCOPED_TRACE(std::string(address ? "address" : "working copy") + " from " + range.folder + ", r" +
                     range.commit);
        env.set("PATH", (address ? (r.bin / "address").string() + ":" : std::string()) + "/usr/bin:/bin");
        const vxtest::ScopedWorkingFolder cwd(r.dir.path() / range.folder);
        zol::RepoStats stats;
        stats.commit = range.commit;
        stats.previousCommit = range.previous;
        ASSERT_EQ(zol::svnChangeLog(address ? range.target + "#" + range.commit : range.target, stats),
                  zol::Gathered::changes)
            << stats.text;
        EXPECT_EQ(std::make_tuple(stats.commits, stats.files, stats.insertions, stats.deletions), range.figures);
    }
}

// svn's summary is read by the XML layer: an answer that is no summary is an error, not zero
// files.
TEST(SvnSummary, OnlyFilesCountAndAnAnswerThatIsNoSummaryFails) {
    EXPECT_EQ(zol::countSummaryFiles(R"(<?xml version="1.0" encoding="UTF-8"?>
<diff><paths>
<path item="deleted" props="none" kind="dir">pd</path>
<path props="modified" kind="file" item="none">a.txt</path>
<path kind="file" item="added" props="none">b&amp;c.txt</path>
<path item="modified" props="modified" kind="dir">.</path>
</paths></diff>
)"),
              2);
    for (const char* answer : {"", "<diff><paths><path kind=\"file\">a", "<paths/>"})
        EXPECT_THROW(zol::countSummaryFiles(answer), zol::ErrorBase) << answer;
}

}  // namespace

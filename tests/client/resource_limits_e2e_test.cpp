// The built client where the machine runs short: a working folder that is gone, list files
// nested without end, few file descriptors, and no room for another thread.
#include "support/client_sandbox.h"
#include "support/junit_corpus.h"
#include "support/small_filesystem.h"
#include "support/space_server.h"
#include "support/unprivileged.h"
#include "support/uploaded_report.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = boost::filesystem;

namespace {

using vxtest::ProgramResult;

// One suite of many cases, a failure with a long trace every fifth: enough for the report to be
// written in pieces and its traces to be compressed beside the reading, where threads are given.
std::string manyCases(int cases) {
    std::string xml = "<testsuites><testsuite name=\"many\">";
    for (int i = 0; i < cases; ++i) {
        xml += "<testcase classname=\"many\" name=\"t" + std::to_string(i) + "\"";
        xml += i % 5 == 0 ? "><failure message=\"m\">" + std::string(400, 'x') + "</failure></testcase>" : "/>";
    }
    return xml + "</testsuite></testsuites>";
}

class ResourceLimits : public testing::Test, protected vxtest::ClientSandbox {
protected:
    vxtest::SpaceServer fake;

    // The cases of the report the server received last, by status.
    vxtest::CaseCounts uploadedCases() const {
        const std::optional<vxtest::RecordedRequest> upload = fake.findRequest("PUT", "/api/files");
        if (!upload) return {};
        vxtest::UploadedReport report;
        vxtest::readUploaded(upload->body, report);
        return vxtest::countCases(report.root);
    }

    // Runs the client through the shell, which first applies `setup` (a shell command).
    ProgramResult runAfter(const std::string& setup, const std::vector<std::string>& arguments,
                           const fs::path& folder, const std::vector<std::string>& extraEnv = {}) const {
        std::vector<std::string> command{"-c", setup + " && exec \"$@\"", "sh", VX_CLIENT_BINARY};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return vxtest::runProgram("/bin/sh", command, environment(extraEnv), folder.string());
    }

    // Runs the client in a working folder that is removed just before it starts.
    ProgramResult runWithoutWorkingFolder(const std::vector<std::string>& arguments,
                                          const std::vector<std::string>& extraEnv = {}) const {
        const fs::path gone = work / "gone";
        fs::create_directories(gone);
        return runAfter("rmdir '" + gone.string() + "'", arguments, gone, extraEnv);
    }
};

// With the working folder deleted every command runs; only an entry relative to it is an error,
// which names it, and the other entries are pushed.
TEST_F(ResourceLimits, AWorkingFolderThatIsGoneStopsOnlyRelativeEntries) {
    const fs::path report = work / "r.xml";
    dir.write("work/r.xml", manyCases(10));
    dir.write("work/all.lst", report.string() + "\n");

    ProgramResult result = runWithoutWorkingFolder({"--version"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.rfind("Vorlandix Client, version ", 0), 0u) << result.out;

    result = runWithoutWorkingFolder({"config", "project", "proj"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, " project: proj\n");

    result = runWithoutWorkingFolder({"push", "r.xml", "*.xml", "@all.lst", report.string(), fake.spaceUrl()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const struct {
        const char* entry;
        const char* path;
    } relative[] = {{"r.xml", "r.xml"}, {"*.xml", "*.xml"}, {"@all.lst", "all.lst"}};
    for (const auto& r : relative)
        EXPECT_NE(result.out.find("Error: inaccessible result entry \"" + std::string(r.entry) +
                                  "\" specified! Unable to resolve the relative path \"" + r.path +
                                  "\": the working folder no longer exists or cannot be read.\n"),
                  std::string::npos)
            << r.entry << "\n" << result.out;
    EXPECT_EQ(uploadedCases().total, 10);

    result = runWithoutWorkingFolder(
        {"push", "@" + (work / "all.lst").string(), "file://" + (dir.path() / "w.xml").string()});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    vxtest::UploadedReport file;
    vxtest::readUploaded(vxtest::readFile(dir.path() / "w.xml"), file);
    EXPECT_EQ(vxtest::countCases(file.root).total, 10);

    // The runner is found through its absolute folder; an output copy to a relative path is
    // refused by name (and, as nothing is pushed, the run fails keeping its result), one to an
    // absolute path is made.
    const std::vector<std::string> runner = {"GAVREL_DIR=" + std::string(VX_TEST_DATA_DIR) + "/gavrel"};
    const std::string schema = "file://" + dir.write("schema.json", "{}\n").string();
    result = runWithoutWorkingFolder({"run", "--output", "out.xml", "--push", "no", schema}, runner);
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_NE(result.out.find("Warning: unable to save output to \"out.xml\" file.\nThe copy failed because it is a "
                              "relative path and the working folder no longer exists.\n"),
              std::string::npos)
        << result.out;
    result = runWithoutWorkingFolder({"run", "--output", (dir.path() / "out.xml").string(), "--push", "no", schema},
                                     runner);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "out.xml"));
}

// A chain of list files far deeper than any real one stops at the limit with an error naming
// the list beyond it; the push goes on with the other entries. A chain within the limit is read.
TEST_F(ResourceLimits, ListFilesNestedTooDeepStopAtTheLimit) {
    dir.write("work/r.xml", manyCases(3));
    dir.write("work/inner.xml", manyCases(2));
    const int lists = 5000;  // with the sanitizers, 3,000 overflowed the stack
    for (int i = 0; i < lists; ++i)
        dir.write("work/lists/l" + std::to_string(i) + ".lst", "@lists/l" + std::to_string(i + 1) + ".lst\n");
    for (int i = 0; i < 63; ++i)
        dir.write("work/within/l" + std::to_string(i) + ".lst",
                  i < 62 ? "@within/l" + std::to_string(i + 1) + ".lst\n" : "inner.xml\n");

    const ProgramResult result =
        runIn(VX_CLIENT_BINARY, {"push", "@lists/l0.lst", "@within/l0.lst", "r.xml", fake.spaceUrl()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Error: list file \"lists/l64.lst\" specified more than 64 levels deep!\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(uploadedCases().total, 5);
}

// Under a low descriptor limit, a tree and a chain of list files deeper than the limit are read
// whole: neither holds a descriptor per level.
TEST_F(ResourceLimits, DeepTreesAndListsNeedNoDescriptorPerLevel) {
    std::string folder = "work/deep";
    for (int level = 0; level < 100; ++level) folder += "/d";
    dir.write(folder + "/f.xml", manyCases(4));
    for (int i = 0; i < 40; ++i)
        dir.write("work/l" + std::to_string(i) + ".lst", i < 39 ? "@l" + std::to_string(i + 1) + ".lst\n" : "r.xml\n");
    dir.write("work/r.xml", manyCases(3));

    const ProgramResult result = runAfter("ulimit -n 32", {"push", "deep/**/f.xml", "@l0.lst", fake.spaceUrl()}, work);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("Error:"), std::string::npos) << result.out;
    EXPECT_EQ(uploadedCases().total, 7);
}

// A user at its process limit gets no thread beside the main one: the push does all its work
// there and the same report arrives.
TEST_F(ResourceLimits, APushWithoutRoomForAThreadDeliversTheSameReport) {
    dir.write("work/many.xml", manyCases(300));
    ASSERT_EQ(runIn(VX_CLIENT_BINARY, {"push", "many.xml", fake.spaceUrl()}).status, 0);
    const vxtest::CaseCounts given = uploadedCases();
    ASSERT_EQ(given.total, 300);
    fake.clearRequests();

    // The leak checker stops the world with a task of its own, which the limit refuses as well.
    std::vector<std::string> env = environment();
    const auto sanitizer = std::find_if(env.begin(), env.end(), [](const std::string& variable) {
        return variable.rfind("ASAN_OPTIONS=", 0) == 0;
    });
    if (sanitizer == env.end()) env.push_back("ASAN_OPTIONS=detect_leaks=0");
    else *sanitizer += ":detect_leaks=0";
    const std::vector<std::string> command =
        vxtest::withProcessLimit(1, dir.path(), {reachable(VX_CLIENT_BINARY), "push", "many.xml", fake.spaceUrl()});
    const ProgramResult result =
        vxtest::runProgram(command.front(), std::vector<std::string>(command.begin() + 1, command.end()), env,
                           work.string());
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(uploadedCases(), given);
}

// A result file larger than any memory the client may have (here one that tells a size of 64
// TiB, of which it holds a few bytes) is no bad file: the push ends there, saying so plainly,
// and nothing is uploaded. With the sanitizers the client cannot run under an address-space
// limit, so only builds without them also try `ulimit -v` on a large real file.
TEST_F(ResourceLimits, RunningOutOfMemoryEndsThePushUnsent) {
    const fs::path folder = dir.path() / "huge";
    const vxtest::SmallFilesystem disk(folder, 64 * 1024);
    if (!disk.refusal().empty()) GTEST_SKIP() << disk.refusal();
    const fs::path huge = folder / "results.xml";
    {
        std::ofstream(huge.string()) << manyCases(3);
    }
    ASSERT_EQ(::truncate(huge.c_str(), off_t{1} << 46), 0);
    dir.write("work/small.xml", manyCases(2));

    const ProgramResult result = runIn(VX_CLIENT_BINARY, {"push", "small.xml", huge.string(), fake.spaceUrl()});
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_EQ(result.err, "\nUnable to proceed. Not enough memory to read \"" + huge.string() + "\".\n");
    EXPECT_EQ(result.out.find("Error: "), std::string::npos) << result.out;
    const std::vector<std::string> lookupOnly{"GET /api/projects/proj/spaces/team"};
    EXPECT_EQ(fake.requestLines(), lookupOnly);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    std::string large = "<testsuites><testsuite name=\"large\">";
    for (int i = 0; large.size() < 80 * 1000 * 1000; ++i)
        large += "<testcase classname=\"c\" name=\"t" + std::to_string(i) + "\"><failure message=\"m\">" +
                 std::string(300, 'x') + "</failure></testcase>\n";
    dir.write("work/large.xml", large + "</testsuite></testsuites>");
    fake.clearRequests();
    const ProgramResult limited = runAfter("ulimit -v 400000", {"push", "large.xml", fake.spaceUrl()}, work);
    EXPECT_EQ(limited.status, 2) << limited.out << limited.err;
    EXPECT_NE(limited.err.find("Not enough memory to"), std::string::npos) << limited.err;
    EXPECT_EQ(fake.requestLines(), lookupOnly);
#endif
}

}  // namespace

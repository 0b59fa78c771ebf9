// The run command of the built client with the stand-in test runner of tests/data/gavrel.
#include "support/client_sandbox.h"
#include "support/fake_server.h"
#include "support/run_program.h"
#include "support/small_filesystem.h"
#include "support/temp_dir.h"
#include "support/user_file_modes.h"

#include <boost/filesystem/operations.hpp>
#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

namespace {

using vxtest::Answer;
using vxtest::ProgramResult;

// The tests use two things in this folder: bin/gavrel, the runner itself, and result.xml, with
// which uploaded, kept and copied results are compared byte for byte.
const std::string kRunnerDir = std::string(VX_TEST_DATA_DIR) + "/gavrel";

// Tests compare this with the whole error stream, so the leading and the closing line break count
// as much as the words.
std::string failure(const std::string& message) { return "\nUnable to proceed. " + message + "\n"; }

// Each test gets a new fixture, and with it its own server, folders and runner record. Nothing is
// reset between two runs inside one test, so tests that run the client repeatedly clear the
// requests or remove the kept result file themselves where their checks depend on it.
class RunCommand : public testing::Test, protected vxtest::ClientSandbox {
protected:
    vxtest::FakeServer fake;
    // The initializer may use dir because the base ClientSandbox is built before the members of
    // this class.
    fs::path schema = dir.write("work/schema.json", "{}\n");
    fs::path recorded = dir.path() / "runner-arguments";

    void SetUp() override {
        // The ids differ so that a mix-up shows: 12 must turn up in the later space paths, 77 as
        // the file_id of the new result set, 99 in the link printed at the end, and 55 in the path
        // when a set is found by its name.
        fake.on("GET", "/api/projects/proj/spaces/team",
                Answer::json(200, R"({"id":12,"latest_result_set_id":5,"active_result_set_id":5})"));
        fake.on("PUT", "/api/files", Answer::json(201, R"({"id":77})"));
        fake.on("POST", "/api/spaces/12/result_sets", Answer::json(201, R"({"id":99})"));
        fake.on("GET", "/api/spaces/12/result_sets/nightly", Answer::json(200, R"({"id":55})"));
        // The wildcard stands for the id of an existing set, so adding to "nightly", which is
        // looked up as 55, is answered here.
        fake.on("PUT", "/api/spaces/12/result_sets/*", Answer::withStatus(205));
    }

    ProgramResult run(std::vector<std::string> arguments, const std::vector<std::string>& extraEnv = {},
                      const std::string& runnerDir = kRunnerDir) const {
        // The vector was taken by value, so putting the command in front leaves the caller's list
        // as it was.
        arguments.insert(arguments.begin(), "run");
        std::vector<std::string> env = {"GAVREL_DIR=" + runnerDir, "STANDIN_RECORD=" + recorded.string()};
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        return runIn(VX_CLIENT_BINARY, arguments, env);
    }

    // The fragment must bring its own '#', as in "#suite/a"; it picks the part of the schema to
    // run.
    std::string schemaUrl(const std::string& fragment = "") const { return "file://" + schema.string() + fragment; }
    // The suffix carries the upload mode and the set name: "?start#nightly" is mode start and name
    // nightly. The login is part of this URL, while the addresses the client prints are expected
    // without it.
    std::string space(const std::string& suffix) const {
        return "http://" + vxtest::kServerLogin + "127.0.0.1:" + std::to_string(fake.port()) + "/proj/team" + suffix;
    }

    // What the runner was given, one argument a line; empty when it never ran.
    std::vector<std::string> runnerArguments() const {
        // The record outlives the run that made it. An empty answer therefore proves that no run
        // of the test so far has started the runner, while after a successful run a later one that
        // never starts it still finds the old lines.
        std::vector<std::string> lines;
        if (!fs::exists(recorded)) return lines;
        std::ifstream in(recorded.string());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Matches on the name alone, so a FIFO, a folder or a link left under a result name counts
    // too. The order of a directory listing is not fixed, which is why tests assert that there is
    // one entry before they take front().
    std::vector<fs::path> resultFilesLeft() const {
        std::vector<fs::path> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(tmp))
            if (entry.path().filename().string().rfind("testrun.out-", 0) == 0) found.push_back(entry.path());
        return found;
    }
};

// Each case pairs the client's options and URL fragment with what the runner must receive. A
// leading slash in the fragment makes no difference: "#suite/a" and "#/suite/a" both become
// "$/suite/a", and no fragment becomes "$".
TEST_F(RunCommand, RunnerGetsTheSchemaItsPathTheTimeoutAndTheResultFile) {
    struct {
        std::vector<std::string> options;
        std::string fragment;
        // Flags passed through come first in the runner's arguments, even where --timeout stood
        // before them on the client's command line; the timeout has its own place further on and
        // is "0" when not given.
        std::vector<std::string> leading;
        std::string run, timeout;
    } cases[] = {
        {{}, "", {}, "$", "0"},
        {{}, "#suite/a", {}, "$/suite/a", "0"},
        {{}, "#/suite/a", {}, "$/suite/a", "0"},
        {{"--timeout", "30", "--verbose", "--metrics"}, "#s", {"--verbose", "--metrics"}, "$/s", "30"},
        {{"--dry"}, "", {"--dry"}, "$", "0"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"--push", "no", schemaUrl(c.fragment)});
        const ProgramResult result = run(arguments);
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        std::vector<std::string> expected = c.leading;
        // The list ends at "--result" because the file name after it differs from run to run. With
        // two leading flags this makes 2 + 7 = 9 expected arguments against 10 received.
        expected.insert(expected.end(), {"--vorlandix", "file://" + schema.string(), "--run", c.run, "--timeout",
                                         c.timeout, "--result"});
        std::vector<std::string> got = runnerArguments();
        // This has to be an ASSERT: back() and pop_back() below need at least one argument to be
        // there.
        ASSERT_EQ(got.size(), expected.size() + 1) << c.fragment;
        const fs::path resultFile = got.back();
        got.pop_back();
        EXPECT_EQ(got, expected);
        EXPECT_EQ(resultFile.parent_path(), tmp);
        EXPECT_EQ(resultFile.filename().string().rfind("testrun.out-", 0), 0u);
        EXPECT_EQ(resultFile.extension(), ".xml");
        // The runner shares the client's output.
        EXPECT_NE(result.out.find("gavrel: running " + schema.string() + " " + c.run + "\n"), std::string::npos);
    }
    // With "--push no" not even the space is looked up.
    EXPECT_TRUE(fake.requestLines().empty());
}

TEST_F(RunCommand, SuccessfulRunIsPushedUnchanged) {
    const ProgramResult result = run({"--push", space("?start#nightly"), schemaUrl()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    // The order matters: the space lookup yields id 12, the file upload yields id 77, and creating
    // the set needs both.
    EXPECT_EQ(fake.requestLines(), (std::vector<std::string>{"GET /api/projects/proj/spaces/team", "PUT /api/files",
                                                        "POST /api/spaces/12/result_sets"}));
    const auto requests = fake.requests();
    EXPECT_EQ(requests[1].body, vxtest::readFile(kRunnerDir + "/result.xml"));
    // Parsed values are compared, so spacing and the order of the keys do not matter. "complete"
    // is 0 because mode start opens a set that is not finished yet.
    EXPECT_EQ(boost::json::parse(requests[2].body),
              boost::json::parse(R"({"name":"nightly","data":{"path":"","file_id":77},"complete":0})"));
    // Built without the login that space() puts into the push URL, so the links checked below must
    // not show it.
    const std::string base = "http://127.0.0.1:" + std::to_string(fake.port());
    EXPECT_NE(result.out.find("Uploading to Vorlandix (" + base + "/projects/proj/spaces/team)...\n"), std::string::npos);
    // Takes everything from the last double space to the end, so the link to the new set, with id
    // 99 from the POST answer, must be the last thing printed.
    EXPECT_EQ(result.out.substr(result.out.rfind("  ")), "  " + base + "/spaces/12/result_sets/99\n");
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(resultFilesLeft().empty());
}

TEST_F(RunCommand, PushTargetsAndTheirDefault) {
    // Without --push the run goes to the configured space as a new complete result set.
    const std::vector<std::string> env = {"GAVREL_DIR=" + kRunnerDir, "STANDIN_RECORD=" + recorded.string()};
    // Called through runIn because run() would put "run" in front. The URL is stored by this
    // process and read by the next one, which gets no --push.
    ASSERT_EQ(runIn(VX_CLIENT_BINARY, {"config", "url", space("")}, env).status, 0);
    ProgramResult result = run({schemaUrl()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(fake.requestLines().back(), "POST /api/spaces/12/result_sets");
    // A run pushed without a mode is complete at once, whereas "?start" sends 0 here.
    EXPECT_EQ(boost::json::parse(fake.lastRequest().body).as_object().at("complete"), 1);

    // A bare mode with a name is taken relative to the default.
    fake.clearRequests();
    // Neither server nor space is named, so both come from the configured URL. The name is looked
    // up first, and its id 55 makes the last request a PUT to that set instead of a POST of a new
    // one.
    result = run({"--push", "add#nightly", schemaUrl()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(fake.requestLines(), (std::vector<std::string>{"GET /api/projects/proj/spaces/team",
                                                        "GET /api/spaces/12/result_sets/nightly", "PUT /api/files",
                                                        "PUT /api/spaces/12/result_sets/55"}));

    // "no" runs the tests, pushes nothing and removes the result file.
    fake.clearRequests();
    // The short form -p must act like --push.
    result = run({"-p", "no", schemaUrl()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(fake.requestLines().empty());
    EXPECT_FALSE(runnerArguments().empty());
    EXPECT_TRUE(resultFilesLeft().empty());
}

TEST_F(RunCommand, UnknownOrMissingUploadModeStopsBeforeTheRunner) {
    // One unknown mode, none at all, an unknown one after a bare name, and an empty one: all four
    // give the same message. As none may start the runner, its record stays absent through the
    // whole loop.
    for (const std::string& target : {space("?nope"), space(""), std::string("team?again"), std::string("?")}) {
        const ProgramResult result = run({"--push", target, schemaUrl()});
        EXPECT_EQ(result.status, 2) << target;
        EXPECT_EQ(result.err, failure("Unknown upload mode.")) << target;
        EXPECT_TRUE(runnerArguments().empty()) << target;
    }
    EXPECT_TRUE(fake.requestLines().empty());
    EXPECT_TRUE(resultFilesLeft().empty());
}

TEST_F(RunCommand, DryRunPushesNothingAndKeepsTheResult) {
    // --dry wins over a push target that would otherwise be valid, and the server is not even
    // asked for the space.
    const ProgramResult result = run({"--dry", "--push", space("?full"), schemaUrl()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(runnerArguments().front(), "--dry");
    EXPECT_TRUE(fake.requestLines().empty());
    ASSERT_EQ(resultFilesLeft().size(), 1u);
    EXPECT_EQ(vxtest::readFile(resultFilesLeft().front()), vxtest::readFile(kRunnerDir + "/result.xml"));
}

TEST_F(RunCommand, FailingRunnerNamesItselfAndPushesNothing) {
    const fs::path lockedRunner = dir.path() / "locked-runner";
    fs::create_directories(lockedRunner / "bin");
    fs::copy_file(kRunnerDir + "/bin/gavrel", lockedRunner / "bin" / "gavrel");
    // This replaces the mode and leaves no execute bit for anyone, so even root cannot execute the
    // copy and the case holds whoever runs the tests.
    fs::permissions(lockedRunner / "bin" / "gavrel", fs::perms::owner_read | fs::perms::owner_write);
    struct {
        std::string end;
        std::string runnerDir;
        std::string err;
    } cases[] = {
        {"1", kRunnerDir, failure("The test runner 'gavrel' failed with exit status 1.")},
        {"signal", kRunnerDir,
         "Catastrophic error: Failed to execute 'gavrel'.\n" +
             failure("The test runner 'gavrel' failed: it could not start or was ended by a signal.")},
        // No runner anywhere on PATH, or one that cannot be executed: the failure says which, and
        // where the runner was looked for.
        {"0", (dir.path() / "no-runner").string(),
         failure("The test runner 'gavrel' was not found in any folder of PATH (" +
                 (dir.path() / "no-runner" / "bin").string() + ":/usr/bin:/bin).")},
        {"0", lockedRunner.string(),
         failure("The test runner 'gavrel' was found in a folder of PATH (" + (lockedRunner / "bin").string() +
                 ":/usr/bin:/bin) but is not executable.")},
    };
    for (const auto& c : cases) {
        const ProgramResult result = run({"--push", space("?full"), schemaUrl()}, {"STANDIN_END=" + c.end}, c.runnerDir);
        EXPECT_EQ(result.status, 2) << c.end;
        EXPECT_EQ(result.err, c.err) << c.end;
        // What the runner wrote is kept for a look, and the run says where; a runner that never
        // started wrote nothing, and nothing is kept.
        const std::string kept = "The result file stays in ";
        // "0" marks the runs whose runner could not start. The record is not read for them,
        // because it still holds the arguments of the "signal" run before them.
        if (c.end == "0") {
            EXPECT_EQ(result.out.find(kept), std::string::npos) << result.out;
        } else {
            ASSERT_FALSE(runnerArguments().empty()) << c.end;
            EXPECT_NE(result.out.find(kept + runnerArguments().back() + "\n"), std::string::npos) << result.out;
        }
    }
    EXPECT_TRUE(fake.requestLines().empty());
    // One file each from the "1" and the "signal" run; the two runs without a started runner add
    // none.
    EXPECT_EQ(resultFilesLeft().size(), 2u);
}

// Exit status 0 with nothing written is no result: nothing is copied, uploaded or kept.
TEST_F(RunCommand, EmptyResultFileIsTheRunsFailure) {
    const fs::path copy = work / "copy.xml";
    // The check must come before both ways of ending a run, so a run that pushes nothing fails
    // just like one that pushes.
    for (const std::string& target : {space("?full"), std::string("no")}) {
        const ProgramResult result =
            run({"--output", copy.string(), "--push", target, schemaUrl()}, {"STANDIN_RESULT=/dev/null"});
        EXPECT_EQ(result.status, 2) << target;
        ASSERT_FALSE(runnerArguments().empty()) << target;
        // The name is made by the client, so the runner's record is where the test learns it; the
        // runner gets it as the last argument.
        const std::string resultFile = runnerArguments().back();
        EXPECT_EQ(result.err, failure("The test runner 'gavrel' ended with exit status 0 but wrote nothing to its "
                                      "result file \"" + resultFile + "\"; nothing was pushed."))
            << target;
        EXPECT_FALSE(fs::exists(copy)) << target;
    }
    EXPECT_TRUE(fake.requestLines().empty());
    EXPECT_TRUE(resultFilesLeft().empty());
}

// A runner may leave anything at its result path; only a regular file is a result. Whatever
// else is there is neither read nor pushed, and a FIFO is never opened.
TEST_F(RunCommand, ResultPathWithoutARegularFileIsTheRunsFailure) {
    const fs::path copy = work / "copy.xml";
    const fs::path folder = dir.path() / "folder";
    fs::create_directory(folder);
    struct {
        std::string leave;
        std::string found;
    } cases[] = {
        {"nothing", "nothing is there"},
        {"fifo", "it is a FIFO"},
        {"folder", "it is a folder"},
        {"link:/dev/null", "it is a link to a device"},
        {"link:" + folder.string(), "it is a link to a folder"},
        {"link:" + (dir.path() / "gone").string(), "it is a link to nothing"},
    };
    for (const auto& c : cases) {
        // Both a server and a local file as target, since neither may receive what is no result.
        for (const std::string& target : {space("?full"), "file://" + (work / "pushed.xml").string()}) {
            const ProgramResult result =
                run({"--output", copy.string(), "--push", target, schemaUrl()}, {"STANDIN_LEAVE=" + c.leave});
            EXPECT_EQ(result.status, 2) << c.leave;
            ASSERT_FALSE(runnerArguments().empty()) << c.leave;
            const std::string resultFile = runnerArguments().back();
            EXPECT_EQ(result.err, failure("The test runner 'gavrel' ended with exit status 0 but left no regular file at "
                                          "its result path \"" + resultFile + "\" (" + c.found + "); nothing was pushed."))
                << c.leave;
            EXPECT_FALSE(fs::exists(copy)) << c.leave;
            EXPECT_FALSE(fs::exists(work / "pushed.xml")) << c.leave;
            // Whatever was left has to be cleared away as well, be it a FIFO, a folder or a link.
            EXPECT_TRUE(resultFilesLeft().empty()) << c.leave;
        }
    }
    EXPECT_TRUE(fake.requestLines().empty());
    // Clearing a link removes the link itself; the folder it led to must still stand.
    EXPECT_TRUE(fs::is_directory(folder));
}

// A dry run keeps what the runner wrote and says where; an empty result file is not kept.
TEST_F(RunCommand, DryRunSaysWhereTheResultStays) {
    // No push target is given, and a dry run succeeds without one.
    ProgramResult result = run({"--dry", schemaUrl()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    ASSERT_EQ(resultFilesLeft().size(), 1u);
    EXPECT_NE(result.out.find("The result file stays in " + resultFilesLeft().front().string() + "\n"), std::string::npos)
        << result.out;
    // Removed so that the check after the second run sees only what that run left.
    fs::remove(resultFilesLeft().front());

    // An empty result is a failure in a normal run, but a dry run still ends with status 0 and
    // merely drops the file.
    result = run({"--dry", schemaUrl()}, {"STANDIN_RESULT=/dev/null"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("stays"), std::string::npos) << result.out;
    EXPECT_TRUE(resultFilesLeft().empty());
}

// A push that fails keeps the result file and says so once, the failure itself plainly.
TEST_F(RunCommand, PushIntoAMissingFolderKeepsTheResult) {
    // The folder "missing" is never created; the client must name it in its message and not make
    // it.
    const fs::path target = work / "missing" / "pushed.xml";
    const ProgramResult result = run({"--push", "file://" + target.string(), schemaUrl()});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, failure("The report could not be written to \"" + target.string() + "\" because the folder \"" +
                                  target.parent_path().string() + "\" does not exist."));
    ASSERT_EQ(resultFilesLeft().size(), 1u);
    const std::string stays = "The result file stays in " + resultFilesLeft().front().string() + "\n";
    const std::size_t said = result.out.find(stays);
    EXPECT_NE(said, std::string::npos) << result.out;
    // Searches again from one character past the first hit, so a second mention would be found.
    // Had the first search failed, npos + 1 wraps to 0 and this search finds nothing either.
    EXPECT_EQ(result.out.find(stays, said + 1), std::string::npos) << result.out;
    EXPECT_EQ(vxtest::readFile(resultFilesLeft().front()), vxtest::readFile(kRunnerDir + "/result.xml"));
}

TEST_F(RunCommand, OutputCopy) {
    const fs::path copy = work / "copy.xml";
    ProgramResult result = run({"--output", copy.string(), "--push", space("?full"), schemaUrl()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(vxtest::readFile(copy), vxtest::readFile(kRunnerDir + "/result.xml"));

    // A copy that cannot be made is a warning; the push still happens.
    fake.clearRequests();
    // The parent folder does not exist, so the copy cannot even be started.
    const std::string missing = (work / "missing" / "copy.xml").string();
    result = run({"-o", missing, "--push", space("?full"), schemaUrl()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Warning: unable to save output to \"" + missing + "\" file.\n"), std::string::npos)
        << result.out;
    // The POST that creates the set is the last step of the push, so seeing it shows that the push
    // went through to its end.
    EXPECT_EQ(fake.requestLines().back(), "POST /api/spaces/12/result_sets");
}

// A copy on a full disk keeps the earlier output whole and the result file where the run says.
// The copy is a warning while the push takes the result; a run that pushes nothing has then
// delivered its result nowhere, so it fails. A copy written in place loses the earlier output.
TEST_F(RunCommand, OutputCopyOnAFullDisk) {
    const fs::path small = dir.path() / "small";
    const vxtest::SmallFilesystem disk(small, 64 * 1024);
    // Setting up a small file system is not possible on every machine; the reason given then
    // becomes the skip message.
    if (!disk.refusal().empty()) GTEST_SKIP() << disk.refusal();
    // Writes the earlier output first and then uses up the remaining space, so there is no room
    // for a new copy beside it.
    const fs::path output = disk.fillAfter("copy.xml", "earlier output");
    for (const std::string& push : {space("?full"), std::string("no")}) {
        SCOPED_TRACE(push);
        fake.clearRequests();
        const ProgramResult result = run({"--output", output.string(), "--push", push, schemaUrl()});
        const bool pushed = push != "no";
        EXPECT_EQ(result.status, pushed ? 0 : 2) << result.out << result.err;
        // With a push, the result has arrived and the copy is only a warning. With "no", the copy
        // was the one delivery asked for, so its failure is the run's failure with status 2.
        EXPECT_EQ(result.err, pushed ? "" : failure("The result of the run was neither saved to \"" + output.string() +
                                                    "\" nor pushed."));
        ASSERT_EQ(resultFilesLeft().size(), 1u);
        const fs::path kept = resultFilesLeft().front();
        EXPECT_NE(result.out.find("Warning: unable to save output to \"" + output.string() +
                                  "\" file.\nThe copy failed because writing it failed: No space left on device; the "
                                  "file there is unchanged.\n"),
                  std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("The result file stays in " + kept.string() + "\n"), std::string::npos) << result.out;
        EXPECT_EQ(vxtest::readFile(kept), vxtest::readFile(kRunnerDir + "/result.xml"));
        EXPECT_EQ(fake.requestLines().empty(), !pushed);
        // Without this the next round would find two files and fail its check for one.
        fs::remove(kept);
        // The two entries are the earlier output and the file that fills the disk. A third would
        // be a half-written copy left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(small), fs::directory_iterator()), 2);
    }
    EXPECT_EQ(vxtest::readFile(output), "earlier output");

    // A file with a second name is written in place: what it held is lost, and the warning says so.
    fs::create_hard_link(output, small / "second-name.xml");
    // Some 20,000 bytes need more room than the 14 bytes of "earlier output" occupied, so writing
    // in place runs out of space after the old content has been cut off.
    const fs::path larger = dir.write("larger.xml", "<reporter>" + std::string(20000, ' ') + "</reporter>\n");
    const ProgramResult result = run({"--output", output.string(), "--push", space("?full"), schemaUrl()},
                                     {"STANDIN_RESULT=" + larger.string()});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("The copy failed because writing it failed: No space left on device; the earlier "
                              "content of that file is lost.\n"),
              std::string::npos)
        << result.out;
    ASSERT_EQ(resultFilesLeft().size(), 1u);
    EXPECT_NE(result.out.find("The result file stays in " + resultFilesLeft().front().string() + "\n"),
              std::string::npos)
        << result.out;
}

// A signal that comes while the copy is written in place (here a file with a second name) ends
// the run only once the copy is whole; the copy then holds the result, so the run neither keeps
// the result file nor says that it stays.
TEST_F(RunCommand, ASignalWhileTheCopyIsWrittenInPlaceKeepsNoSecondCopy) {
    // 48 << 20 is 50,331,648 blanks, enough that the copy takes a noticeable time and can be
    // caught under way.
    const std::string large = "<reporter>" + std::string(48 << 20, ' ') + "</reporter>\n";
    const fs::path larger = dir.write("larger.xml", large);
    const fs::path output = work / "copy.xml";
    // Longer than the new content by 4,096 bytes, so a size below this one shows that the old
    // content has been cut off. It also means that a tail of the old text left in place would
    // break the comparison below.
    const std::string earlier(large.size() + 4096, 'o');
    int seen = 0;
    // Catching the copy under way depends on timing, so there are up to four attempts, ending with
    // the first that sees it.
    for (int attempt = 0; attempt < 4 && seen == 0; ++attempt) {
        // The link of the attempt before has to go first, because creating a hard link fails when
        // the name exists. In the first attempt there is nothing to remove, which is no error.
        fs::remove(work / "second-name.xml");
        dir.write(fs::relative(output, dir.path()).string(), earlier);
        fs::create_hard_link(output, work / "second-name.xml");
        vxtest::StartedProgram client =
            startIn(VX_CLIENT_BINARY, {"run", "--output", output.string(), "--push", "no", schemaUrl()},
                    {"GAVREL_DIR=" + kRunnerDir, "STANDIN_RESULT=" + larger.string()});
        const bool emptied = client.runningWhen([&] {
            // With an error code, a failed size lookup does not throw out of the check; it counts
            // as not seen yet.
            boost::system::error_code error;
            const std::uintmax_t size = fs::file_size(output, error);
            return !error && size < earlier.size();
        });
        if (emptied) {
            client.signal(SIGTERM);
            ++seen;
        }
        const ProgramResult result = client.wait();
        // 128 + SIGTERM is 143, a run ended by the signal. Status 0 is right as well: no signal
        // was sent, or it came when the run was already finishing, since a finished copy also
        // satisfies the size check.
        EXPECT_TRUE(result.status == 0 || result.status == 128 + SIGTERM) << result.status << result.err;
        // EXPECT_TRUE on the comparison, because EXPECT_EQ would print both texts of some 50
        // million characters on a mismatch.
        EXPECT_TRUE(vxtest::readFile(output) == large) << fs::file_size(output);
        EXPECT_EQ((result.out + result.err).find("stays"), std::string::npos) << result.out << result.err;
        EXPECT_TRUE(resultFilesLeft().empty());
    }
    // A machine too fast to be caught does not fail the test, but the output tells that the signal
    // was not tried.
    if (seen == 0) std::cout << "the copy was never seen under way\n";
}

// The output copy is made like any file the user's programs make; a replaced one keeps what its
// user gave it.
TEST_F(RunCommand, OutputCopyModes) {
    vxtest::expectUserFileModes(work, [&](const fs::path& output) {
        // With "--push no" the copy is the run's only delivery, so a copy that fails comes back as
        // a status other than 0.
        return run({"--output", output.string(), "--push", "no", schemaUrl()}).status;
    });
}

// A FIFO that no process reads, or a folder, at the output path takes no copy, and the run does
// not wait for a reader: the copy is a warning, the run goes on and the result file stays where
// the run says. Should a client wait for a reader anyway, the watchdog reads the FIFO after a
// while, so the test ends.
TEST_F(RunCommand, OutputCopyIntoAFifoNoProcessReadsIsAWarning) {
    const fs::path fifo = work / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The client must look through the link to notice the FIFO, while its warning still names the
    // path it was given.
    const fs::path linkToFifo = work / "link-to-fifo";
    fs::create_symlink(fifo, linkToFifo);
    const fs::path folder = work / "folder";
    fs::create_directories(folder);
    for (const fs::path& output : {fifo, linkToFifo, folder}) {
        fake.clearRequests();
        // The mutex guards done, which both threads use. fifoOpened is written by the watchdog
        // alone and read after join(), so it needs no lock there.
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        bool fifoOpened = false;
        // No ASSERT may stand between here and join(): leaving the test early would destroy a
        // thread that can still be joined, which ends the whole program.
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(mutex);
            // The predicate covers both a wake-up without cause and a notification sent before the
            // wait began. When the run ends within 20 seconds the FIFO is never touched.
            if (ended.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) return;
            fifoOpened = true;
            // O_NONBLOCK lets the opening for reading succeed at once even without a writer, and a
            // client stuck opening the FIFO for writing can then go on.
            const int in = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            while (!done) {
                // The lock is released while reading and sleeping; otherwise the main thread could
                // not set done and this loop would not end.
                lock.unlock();
                char buffer[4096];
                // Emptying the pipe keeps a writer from blocking once it is full. Both 0 (no
                // writer) and -1 (nothing there yet) end this inner loop, and the outer one tries
                // again after 10 milliseconds.
                while (in >= 0 && ::read(in, buffer, sizeof buffer) > 0) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                lock.lock();
            }
            if (in >= 0) ::close(in);
        });
        const ProgramResult result = run({"--output", output.string(), "--push", space("?full"), schemaUrl()});
        {
            // The lock lives in a block of its own so that it is gone before join(). Held any
            // longer, it would leave the watchdog waiting for the mutex and this thread waiting
            // for the watchdog.
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        ended.notify_one();
        watchdog.join();
        EXPECT_FALSE(fifoOpened) << output;
        EXPECT_EQ(result.status, 0) << output << result.out << result.err;
        EXPECT_NE(result.out.find("Warning: unable to save output to \"" + output.string() + "\" file.\n"),
                  std::string::npos)
            << output << result.out;
        ASSERT_FALSE(fake.requestLines().empty()) << output;
        EXPECT_EQ(fake.requestLines().back(), "POST /api/spaces/12/result_sets") << output;
        // The link and the FIFO itself share one reason, as the client judges what the path leads
        // to.
        const std::string why = output == folder ? "it is a folder" : "it is a FIFO that no process reads";
        EXPECT_NE(result.out.find("The copy failed because " + why + ".\n"), std::string::npos) << output << result.out;
        ASSERT_EQ(resultFilesLeft().size(), 1u) << output;
        EXPECT_NE(result.out.find("The result file stays in " + resultFilesLeft().front().string() + "\n"),
                  std::string::npos)
            << output << result.out;
        fs::remove(resultFilesLeft().front());
    }
    // symlink_status does not follow links, so this shows that the FIFO still stands under its own
    // name and was not replaced by a regular copy.
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::fifo_file);
}

// An http URL is turned down for its kind. A missing file and an existing folder share one
// message, as neither is a file that can be read as a schema. All three must fail before the
// runner starts.
TEST_F(RunCommand, SchemaMustBeALocalFile) {
    struct {
        std::string url;
        std::string message;
    } cases[] = {
        {space(""), "Invalid URL specified - only local schema files supported. See 'vorlandix help run'."},
        {"file://" + (work / "missing.json").string(), "Non-existing schema file specified. See 'vorlandix help run'."},
        {"file://" + work.string(), "Non-existing schema file specified. See 'vorlandix help run'."},
    };
    for (const auto& c : cases) {
        const ProgramResult result = run({"--push", "no", c.url});
        EXPECT_EQ(result.status, 2) << c.url;
        EXPECT_EQ(result.err, failure(c.message)) << c.url;
    }
    EXPECT_TRUE(runnerArguments().empty());
    EXPECT_TRUE(fake.requestLines().empty());
}

}  // namespace

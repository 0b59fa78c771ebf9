// Runs of the built client that end early or share their temporary folder: a reader that goes
// away, a signal, another client with the same process id.
#include "support/client_sandbox.h"
#include "support/process_state.h"
#include "support/run_program.h"
#include "support/space_server.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace {

using vxtest::Answer;
using vxtest::ProgramResult;

const std::string kExample = std::string(VX_SOURCE_DIR) + "/examples/gtest.xml";
const std::string kRunnerDir = std::string(VX_TEST_DATA_DIR) + "/gavrel";
const std::string kRunnerResult = kRunnerDir + "/result.xml";

class EarlyEnd : public testing::Test, protected vxtest::ClientSandbox {
protected:
    vxtest::SpaceServer fake;
    fs::path schema = dir.write("work/schema.json", "{}\n");
    fs::path runnerPid = dir.path() / "runner-pid";

    // The run command's environment: the stand-in runner, which tells its process id.
    std::vector<std::string> runner(const std::string& end = "0") const {
        return {"GAVREL_DIR=" + kRunnerDir, "STANDIN_PID=" + runnerPid.string(), "STANDIN_END=" + end};
    }
    std::vector<std::string> run(std::vector<std::string> options) const {
        options.insert(options.begin(), "run");
        options.insert(options.end(), {"--push", fake.spaceUrl() + "?full", "file://" + schema.string()});
        return options;
    }
    std::vector<std::string> push() const { return {"push", kExample, fake.spaceUrl()}; }

    // The client's temporary files: reports, change logs and run results, sorted.
    std::vector<fs::path> temporaries() const {
        std::vector<fs::path> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(tmp)) {
            const std::string name = entry.path().filename().string();
            for (const char* prefix : {"vorlandix.result-", "vorlandix.code-", "testrun.out-"})
                if (name.rfind(prefix, 0) == 0) found.push_back(entry.path());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    bool uploadArrived() const { return fake.findRequest("PUT", "/api/files").has_value(); }

    // Signals the client and waits for its end. True when the child whose process id `childPid`
    // holds still runs then; it is killed, so that no test leaves it behind.
    static bool childOutlives(vxtest::StartedProgram& client, int signal, const fs::path& childPid,
                              ProgramResult& result) {
        const pid_t child = std::stoi(vxtest::readFile(childPid));
        client.signal(signal);
        result = client.wait();
        const bool left = ::kill(child, 0) == 0;
        if (left) ::kill(child, SIGKILL);
        return left;
    }
};

// The file named by the line "<lead><path>" of the output; empty without one.
std::string namedFile(const std::string& out, const std::string& lead) {
    const auto at = out.find(lead);
    if (at == std::string::npos) return {};
    const auto start = at + lead.size();
    return out.substr(start, out.find('\n', start) - start);
}

// `vorlandix push ... | head -1`: the reader is gone before the first line, and the push is
// whole all the same, also when its whole aggregation log is copied to the output.
TEST_F(EarlyEnd, AClosedOutputCostsNothing) {
    const std::vector<std::string> extras[] = {{}, {"--verbose", "--metrics"}};
    for (const std::vector<std::string>& extra : extras) {
        fake.clearRequests();
        std::vector<std::string> arguments = push();
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const ProgramResult result =
            startIn(VX_CLIENT_BINARY, arguments, {}, vxtest::ProgramOutput::closedPipe).wait();
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(fake.requestLines(), (std::vector<std::string>{"GET /api/projects/proj/spaces/team", "PUT /api/files",
                                                                 "POST /api/spaces/12/result_sets"}));
        EXPECT_TRUE(temporaries().empty());
    }
}

// Signalled the moment its report appears (while writing it or waiting for the server), the
// push leaves nothing and ends as the signal says, whichever signal whose default ends a process
// it is.
TEST_F(EarlyEnd, ASignalDuringAPushLeavesNoReport) {
    fake.on("PUT", "/api/files", Answer::stall());
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                             SIGIO, SIGPWR, SIGRTMIN, SIGRTMAX}) {
        vxtest::StartedProgram client = startIn(VX_CLIENT_BINARY, push());
        ASSERT_TRUE(client.runningWhen([&] { return !temporaries().empty(); })) << signal;
        client.signal(signal);
        const ProgramResult result = client.wait();
        EXPECT_EQ(result.status, 128 + signal) << result.out << result.err;
        EXPECT_TRUE(temporaries().empty()) << signal;
        fake.releaseStalls();
    }
}

// The runner hears of the signal too, and the client waits for it before its result file goes.
TEST_F(EarlyEnd, ASignalDuringARunEndsTheRunnerAndLeavesNoResultFile) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        fs::remove(runnerPid);
        vxtest::StartedProgram client = startIn(VX_CLIENT_BINARY, run({}), runner("wait"));
        ASSERT_TRUE(client.runningWhen([&] { return fs::exists(runnerPid); })) << signal;
        ProgramResult result;
        EXPECT_FALSE(childOutlives(client, signal, runnerPid, result)) << signal;
        EXPECT_EQ(result.status, 128 + signal) << result.out << result.err;
        EXPECT_TRUE(temporaries().empty()) << signal;
    }
    EXPECT_FALSE(uploadArrived());
}

// A tool whose output the client reads runs in a process group of its own, away from the
// terminal's signals: the client passes the signal on to that group.
TEST_F(EarlyEnd, ASignalReachesTheToolThePushWaitsFor) {
    // Found first on PATH, as the client puts $GAVREL_DIR/bin in front.
    const fs::path tools = dir.path() / "tools";
    const fs::path toolPid = dir.path() / "tool-pid";
    const fs::path git = dir.write("tools/bin/git", "#!/bin/sh\necho $$ > \"$TOOL_PID.part\"; mv \"$TOOL_PID.part\" "
                                                    "\"$TOOL_PID\"; exec sleep infinity\n");
    fs::permissions(git, fs::perms::owner_all);
    vxtest::StartedProgram client =
        startIn(VX_CLIENT_BINARY, {"push", "--repo", "git", kExample, fake.spaceUrl()},
                {"GAVREL_DIR=" + tools.string(), "TOOL_PID=" + toolPid.string()});
    ASSERT_TRUE(client.runningWhen([&] { return fs::exists(toolPid); }));
    ProgramResult result;
    EXPECT_FALSE(childOutlives(client, SIGTERM, toolPid, result));
    EXPECT_EQ(result.status, 128 + SIGTERM) << result.out << result.err;
    EXPECT_TRUE(temporaries().empty());
    EXPECT_FALSE(uploadArrived());
}

// Once the runner has finished, its result file is the run's only copy unless --output made
// another: a signal keeps it and says where, or removes it beside the copy.
TEST_F(EarlyEnd, ASignalAfterTheRunKeepsItsOnlyResult) {
    fake.on("PUT", "/api/files", Answer::stall());
    const fs::path copy = work / "copy.xml";
    struct {
        int signal;
        std::vector<std::string> options;
        bool kept;
    } cases[] = {
        {SIGTERM, {}, true},
        {SIGINT, {"--output", copy.string()}, false},
    };
    for (const auto& c : cases) {
        fake.clearRequests();
        vxtest::StartedProgram client = startIn(VX_CLIENT_BINARY, run(c.options), runner());
        ASSERT_TRUE(client.runningWhen([&] { return uploadArrived(); })) << c.signal;
        client.signal(c.signal);
        const ProgramResult result = client.wait();
        fake.releaseStalls();
        EXPECT_EQ(result.status, 128 + c.signal) << result.out << result.err;
        const std::vector<fs::path> left = temporaries();
        if (c.kept) {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(namedFile(result.out, "The result file stays in "), left.front().string()) << result.out;
            EXPECT_EQ(vxtest::readFile(left.front()), vxtest::readFile(kRunnerResult));
            fs::remove(left.front());
        } else {
            EXPECT_TRUE(left.empty());
            EXPECT_EQ(result.out.find("stays"), std::string::npos) << result.out;
            EXPECT_EQ(vxtest::readFile(copy), vxtest::readFile(kRunnerResult));
        }
    }
}

// Two containers sharing the temporary folder both run their client as process 1. A client that
// finds the names of its process id taken leaves those files alone, and names what it made.
TEST_F(EarlyEnd, AnotherClientOfTheSameProcessIdKeepsItsFiles) {
    const std::string unshare = "/usr/bin/unshare";
    if (!fs::exists(unshare) || runIn(unshare, {"--pid", "--fork", "/bin/true"}).status != 0)
        GTEST_SKIP() << "cannot start the client as process 1 here: unshare --pid needs root";
    const auto asProcessOne = [&](std::vector<std::string> arguments, const std::vector<std::string>& env) {
        arguments.insert(arguments.begin(), {"--pid", "--fork", VX_CLIENT_BINARY});
        return runIn(unshare, arguments, env);
    };
    const std::string live = "another client's live file";
    const std::vector<fs::path> planted = {dir.write("tmp/testrun.out-1.xml", live),
                                           dir.write("tmp/vorlandix.result-1.xml", live)};
    const auto plantedUntouched = [&] {
        for (const fs::path& file : planted) EXPECT_EQ(vxtest::readFile(file), live) << file;
    };

    ProgramResult result = asProcessOne(push(), {});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const std::optional<vxtest::RecordedRequest> upload = fake.findRequest("PUT", "/api/files");
    ASSERT_TRUE(upload);
    EXPECT_NE(upload->body.find("<reporter"), std::string::npos);
    EXPECT_EQ(temporaries(), planted);
    plantedUntouched();

    // A failed upload keeps the report under the name it gives.
    fake.on("PUT", "/api/files", Answer::withStatus(500));
    result = asProcessOne(push(), {});
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    const std::string report = namedFile(result.out, "The report stays in ");
    EXPECT_EQ(fs::path(report).parent_path(), tmp) << result.out;
    EXPECT_EQ(std::count(planted.begin(), planted.end(), fs::path(report)), 0) << report;
    EXPECT_NE(vxtest::readFile(report).find("<reporter"), std::string::npos);
    fs::remove(report);

    // So does a dry run of the runner.
    result = asProcessOne(run({"--dry"}), runner());
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const std::string kept = namedFile(result.out, "The result file stays in ");
    EXPECT_EQ(std::count(planted.begin(), planted.end(), fs::path(kept)), 0) << kept;
    EXPECT_EQ(vxtest::readFile(kept), vxtest::readFile(kRunnerResult));
    fs::remove(kept);

    EXPECT_EQ(temporaries(), planted);
    plantedUntouched();
}

// The --command shell leads a process group of its own, which the signal reaches whole: the
// command it waits for ends with it, and nothing of it outlives the client.
TEST_F(EarlyEnd, ASignalEndsTheCommandAndAllItStarted) {
    const fs::path commandPid = dir.path() / "command-pid";
    // The shell waits for a command of its own, which tells its process id.
    const std::string command = "sh -c 'echo $$ > \"$COMMAND_PID.part\"; mv \"$COMMAND_PID.part\" \"$COMMAND_PID\"; "
                                "exec sleep 600'; echo after";
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        fs::remove(commandPid);
        vxtest::StartedProgram client = startIn(VX_CLIENT_BINARY, {"push", "--command", command, kExample, fake.spaceUrl()},
                                                {"COMMAND_PID=" + commandPid.string()});
        ASSERT_TRUE(client.runningWhen([&] { return fs::exists(commandPid); })) << signal;
        ProgramResult result;
        EXPECT_FALSE(childOutlives(client, signal, commandPid, result)) << signal;
        EXPECT_EQ(result.status, 128 + signal) << result.out << result.err;
        EXPECT_EQ(result.out.find("after"), std::string::npos) << result.out;
        EXPECT_TRUE(temporaries().empty()) << signal;
    }
    EXPECT_FALSE(uploadArrived());
}

// A command that ignores every signal cannot hold the client: a second signal ends it at once,
// and without one the client waits only a bounded time. Either way nothing of it is left, and
// the client ends as the first signal says. (The second case waits out that time, 10 seconds.)
TEST_F(EarlyEnd, ACommandThatIgnoresSignalsIsKilledInBoundedTime) {
    const fs::path commandPid = dir.path() / "command-pid";
    const std::string command = "trap '' INT TERM HUP; echo $$ > \"$COMMAND_PID.part\"; "
                                "mv \"$COMMAND_PID.part\" \"$COMMAND_PID\"; exec sleep 600";
    for (const bool second : {true, false}) {
        fs::remove(commandPid);
        vxtest::StartedProgram client = startIn(VX_CLIENT_BINARY, {"push", "--command", command, kExample, fake.spaceUrl()},
                                                {"COMMAND_PID=" + commandPid.string()});
        ASSERT_TRUE(client.runningWhen([&] { return fs::exists(commandPid); })) << second;
        const pid_t child = std::stoi(vxtest::readFile(commandPid));
        // Of two signals waiting together the lower number comes first, so the first is SIGINT.
        client.signal(SIGINT);
        if (second) client.signal(SIGTERM);
        const ProgramResult result = client.wait();
        const bool left = ::kill(child, 0) == 0;
        if (left) ::kill(child, SIGKILL);
        EXPECT_FALSE(left) << second;
        EXPECT_EQ(result.status, 128 + SIGINT) << result.out << result.err;
        EXPECT_TRUE(temporaries().empty()) << second;
    }
    EXPECT_FALSE(uploadArrived());
}

// The programs the client starts get the dispositions the client got: what it ignores for itself
// (SIGPIPE, SIGXFSZ) they get as usual, unless the client was started with them ignored, as it
// passes on an ignored SIGINT.
TEST_F(EarlyEnd, ProgramsGetTheSignalDispositionsTheClientGot) {
    const fs::path seen = dir.path() / "seen";
    const unsigned long long watched = (1ull << (SIGPIPE - 1)) | (1ull << (SIGXFSZ - 1)) | (1ull << (SIGINT - 1));
    for (const bool ignored : {false, true}) {
        const std::string trap = ignored ? "trap '' PIPE XFSZ INT; " : "";
        const ProgramResult result =
            runIn("/bin/sh", {"-c", trap + "exec \"$@\"", "sh", VX_CLIENT_BINARY, "push", "--command",
                              "grep '^SigIgn:' /proc/self/status > '" + seen.string() + "'", kExample, fake.spaceUrl()});
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        const std::string line = vxtest::readFile(seen);
        const unsigned long long ignoredSignals = std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
        EXPECT_EQ(ignoredSignals & watched, ignored ? watched : 0u) << line;
    }
}

// Under a file size limit (`ulimit -f`) a write fails and says so: the run ends as a plain error
// naming the file, and leaves no piece of a report and no temporary file of a save behind.
TEST_F(EarlyEnd, AFileSizeLimitEndsInAPlainError) {
    std::string many = "<testsuites><testsuite name=\"many\">";
    for (int i = 0; i < 400; ++i) many += "<testcase classname=\"many\" name=\"case " + std::to_string(i) + "\"/>";
    const fs::path results = dir.write("work/many.xml", many + "</testsuite></testsuites>");
    const fs::path target = work / "report.xml";
    const fs::path configFile = home / "vorlandix" / "config";
    fs::create_directories(configFile.parent_path());
    const auto limited = [&](const std::string& blocks, const std::vector<std::string>& arguments) {
        std::vector<std::string> command{"-c", "ulimit -f " + blocks + " && exec \"$@\"", "sh", VX_CLIENT_BINARY};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return runIn("/bin/sh", command);
    };

    ProgramResult result = limited("16", {"push", results.string(), "file://" + target.string()});
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_NE(result.err.find("File too large"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(tmp.string()), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(target));

    // The limit holds for the client's standard streams too, so the message must fit.
    dir.write("home/vorlandix/config", "remote.space=kept\n");
    result = limited("1", {"config", "space", std::string(600, 's')});
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_EQ(result.err, "\nUnable to proceed. Unable to save the configuration file \"" + configFile.string() +
                              "\" because writing it failed: File too large; the file there is unchanged.\n");
    EXPECT_EQ(vxtest::readFile(configFile), "remote.space=kept\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(configFile.parent_path()), fs::directory_iterator()), 1);
    for (const fs::directory_entry& entry : fs::directory_iterator(work))
        EXPECT_EQ(entry.path().extension(), entry.path() == schema ? ".json" : ".xml") << entry.path();
    EXPECT_TRUE(temporaries().empty());
}

// The client killed without a chance to act (SIGKILL of the client alone, or a CI job's time
// limit, which kills the client's whole group) takes its command and its runner with it, with
// all they started, within about a second; the command never gets to its next step.
TEST_F(EarlyEnd, AnOuterKillEndsTheCommandAndTheRunner) {
    const fs::path commandPid = dir.path() / "command-pid";
    const std::string tellPid = "echo $$ > \"$COMMAND_PID.part\"; mv \"$COMMAND_PID.part\" \"$COMMAND_PID\"; ";
    // A child of the command's own runs beside it; the command goes on after 8 seconds.
    const std::string command = "sh -c '" + tellPid + "exec sleep 600' & sleep 8; echo ran-on > marker";
    const std::vector<std::string> pushArguments{"push", "--command", command, kExample, fake.spaceUrl()};
    const std::vector<std::string> pushIgnoringTerm{"push", "--command", "trap '' TERM; " + command, kExample,
                                                    fake.spaceUrl()};
    auto under = [](std::vector<std::string> limit, const std::vector<std::string>& arguments) {
        limit.push_back(VX_CLIENT_BINARY);
        limit.insert(limit.end(), arguments.begin(), arguments.end());
        return limit;
    };
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        fs::path started;
        int signal;  // sent once the command runs
    } cases[] = {
        {"SIGKILL, push", VX_CLIENT_BINARY, pushArguments, {}, commandPid, SIGKILL},
        {"SIGKILL, run", VX_CLIENT_BINARY, run({}), runner("wait"), runnerPid, SIGKILL},
        // timeout's limit passes when its timer signal comes, here once the command runs.
        {"timeout -s KILL", "/usr/bin/timeout", under({"-s", "KILL", "600"}, pushArguments), {}, commandPid, SIGALRM},
        {"timeout -k 1", "/usr/bin/timeout", under({"-k", "1", "600"}, pushIgnoringTerm), {}, commandPid, SIGALRM},
    };
    for (const Case& c : cases) {
        fs::remove(c.started);
        fs::remove(work / "marker");
        std::vector<std::string> environment = c.environment;
        environment.push_back("COMMAND_PID=" + commandPid.string());
        vxtest::StartedProgram program = startIn(c.program, c.arguments, environment);
        ASSERT_TRUE(program.runningWhen([&] { return fs::exists(c.started); })) << c.name;
        program.signal(c.signal);
        const ProgramResult result = program.wait();
        // timeout's TERM, sent to the client and again to its group, may end the client itself
        // (a second signal says not to wait): then timeout tells the limit by its status 124.
        if (c.signal == SIGKILL || result.status != 124) {
            EXPECT_EQ(result.status, 128 + SIGKILL) << c.name << result.out << result.err;
        }
        EXPECT_EQ(vxtest::processesLeftWith("HOME=" + home.string(), 1500), std::vector<pid_t>{}) << c.name;
        EXPECT_FALSE(fs::exists(work / "marker")) << c.name;
    }
    EXPECT_FALSE(uploadArrived());
}

// A command that ended leaves what it started on purpose to itself: the client's end, however it
// comes, never reaches a process group the client has reaped. Nothing else of the run stays.
TEST_F(EarlyEnd, WhatAnEndedCommandLeftRunningStays) {
    const fs::path daemonPid = dir.path() / "daemon-pid";
    const ProgramResult result =
        runIn(VX_CLIENT_BINARY, {"push", "--command", "sleep 30 > /dev/null 2>&1 & echo $! > '" + daemonPid.string() + "'",
                                 kExample, fake.spaceUrl()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const pid_t daemon = std::stoi(vxtest::readFile(daemonPid));
    std::vector<pid_t> left;
    for (int waited = 0; waited < 2000 && (left = vxtest::processesWith("HOME=" + home.string())).size() > 1;
         waited += 10)
        ::usleep(10000);
    EXPECT_EQ(left, std::vector<pid_t>{daemon});
    ::usleep(600000);  // longer than the keeper's grace
    EXPECT_NE(vxtest::processState(daemon), 0);
    EXPECT_NE(vxtest::processState(daemon), 'Z');
    ::kill(daemon, SIGKILL);
}

// A parent that ignores SIGCHLD (so the system would reap the client's children itself) costs
// the client nothing: the command's status and the runner's start are the client's to see.
TEST_F(EarlyEnd, AParentThatIgnoresChildStatusesChangesNothing) {
    const std::vector<std::string> ignoring{"-c", "trap '' CHLD; exec \"$@\"", "sh", VX_CLIENT_BINARY};
    std::vector<std::string> pushArguments = ignoring;
    pushArguments.insert(pushArguments.end(), {"push", "--command", "exit 7", kExample, fake.spaceUrl()});
    const ProgramResult pushed = runIn("/bin/sh", pushArguments);
    EXPECT_EQ(pushed.status, 7) << pushed.out << pushed.err;
    std::vector<std::string> runArguments = ignoring;
    const std::vector<std::string> runWords = run({});
    runArguments.insert(runArguments.end(), runWords.begin(), runWords.end());
    const ProgramResult ran = runIn("/bin/sh", runArguments, runner());
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
}

// Where nothing else reaps orphans (process 1 of a container without an init), a run leaves no
// zombie: every process the client started is reaped by it. The client runs here under a process
// that would adopt such orphans, and counts them.
TEST_F(EarlyEnd, NoProcessIsLeftAsAZombie) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {
        {"push with a command", {"push", "--command", "true", kExample, fake.spaceUrl()}},
        {"run", run({})},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{VX_CLIENT_BINARY};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const std::vector<std::string> env = environment(runner());
        auto argPointers = vxtest::pointers(argv);
        auto envPointers = vxtest::pointers(env);
        const std::string folder = work.string();
        const pid_t adopter = ::fork();
        if (adopter == 0) {
            ::setsid();
            ::prctl(PR_SET_CHILD_SUBREAPER, 1);
            const pid_t client = ::fork();
            if (client == 0) {
                const int devNull = ::open("/dev/null", O_RDWR);
                for (int fd = 0; fd <= 2; ++fd) ::dup2(devNull, fd);
                if (::chdir(folder.c_str()) != 0) ::_exit(126);
                ::execve(argPointers[0], argPointers.data(), envPointers.data());
                ::_exit(127);
            }
            int status = 0;
            if (client < 0 || ::waitpid(client, &status, 0) != client || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                ::_exit(100);
            // What the client left is adopted here: counted as it ends, for at most a second.
            int left = 0;
            for (int step = 0; step < 100; ++step) {
                siginfo_t info{};
                if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG) != 0) ::_exit(left);  // no child at all
                if (info.si_pid != 0) ++left;
                else ::usleep(10000);
            }
            ::_exit(left + 50);
        }
        ASSERT_GT(adopter, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(adopter, &status, 0), adopter);
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.name << " (100: the client failed; 50 and more: a process still runs)";
    }
}

}  // namespace

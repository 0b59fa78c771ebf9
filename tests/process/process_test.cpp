#include "process/process.h"

#include "support/process_state.h"
#include "support/scoped_env.h"
#include "support/seam_observer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int runCaptured(const std::string& script, std::string& output, std::uint32_t limit = zol::kNoTimeLimit) {
    std::ostringstream stream;
    const int status = zol::spawnProcess("sh", {"-c", script}, &stream, nullptr, limit);
    output = stream.str();
    return status;
}

TEST(SpawnProcess, ReturnsTheExitStatus) {
    struct {
        const char* script;
        int status;
    } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"exit 255", 255}, {"kill -TERM $$", -1}, {"kill -KILL $$", -1}};
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(runCaptured(c.script, output), c.status) << c.script;
        EXPECT_EQ(zol::spawnProcess("sh", {"-c", c.script}, nullptr, nullptr), c.status) << c.script;
    }
}

// A program that cannot be executed gives 255, and the caller learns why; one that ran and
// ended with 255 has no such reason.
TEST(SpawnProcess, ProgramThatCannotBeExecutedGives255AndTheReason) {
    vxtest::ScopedEnv env;
    env.set("PATH", vxtest::kSystemPath);  // a folder the user may not read would answer EACCES
    vxtest::TempDir dir;
    const std::string notExecutable = dir.write("bin/not-executable", "#!/bin/sh\nexit 0\n").string();
    struct {
        std::string program;
        std::vector<std::string> arguments;
        int error;
    } cases[] = {
        {"vorlandix-no-such-program", {}, ENOENT},
        {"/no/such/dir/program", {"a"}, ENOENT},
        {notExecutable, {}, EACCES},
        {"sh", {"-c", "exit 255"}, 0},
    };
    for (const auto& c : cases) {
        for (const bool captured : {true, false}) {
            std::ostringstream output;
            int error = -1;
            EXPECT_EQ(zol::spawnProcess(c.program, c.arguments, captured ? &output : nullptr, nullptr, zol::kNoTimeLimit,
                                        nullptr, &error),
                      255)
                << c.program;
            EXPECT_EQ(error, c.error) << c.program;
        }
    }
}

// The client ignores SIGPIPE for itself; a program it starts gets the usual disposition, so a
// pipeline it writes into ends it as it would anywhere else.
TEST(SpawnProcess, ChildGetsTheDefaultSigpipe) {
    const auto saved = std::signal(SIGPIPE, SIG_IGN);
    std::string output;
    const int status = runCaptured("grep '^SigIgn:' /proc/self/status", output);
    std::signal(SIGPIPE, saved);
    ASSERT_EQ(status, 0) << output;
    const unsigned long long ignored = std::stoull(output.substr(output.find(':') + 1), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << output;
}

TEST(SpawnProcess, ArgumentsReachTheProgramUnchanged) {
    std::ostringstream output;
    ASSERT_EQ(zol::spawnProcess("printf", {"[%s]", "a b", "$HOME", "; exit 9", ""}, &output, nullptr), 0);
    EXPECT_EQ(output.str(), "[a b][$HOME][; exit 9][]");
}

TEST(SpawnProcess, CapturesOutputAndErrorInOrder) {
    std::string output;
    ASSERT_EQ(runCaptured("echo one; echo two >&2; echo three; echo four >&2", output), 0);
    EXPECT_EQ(output, "one\ntwo\nthree\nfour\n");
}

TEST(SpawnProcess, CapturesMoreThanAPipeHolds) {
    std::string output;
    // 1 MiB, written in one go by a process that only ends when it is all read
    ASSERT_EQ(runCaptured("head -c 1048576 /dev/zero | tr '\\0' x; echo end >&2", output), 0);
    ASSERT_EQ(output.size(), 1048576u + 4u);
    EXPECT_EQ(output.find_first_not_of('x'), 1048576u);
    EXPECT_EQ(output.substr(1048576), "end\n");
}

// Standard error read apart: both pipes are read as they fill, so a child writing more than a
// pipe holds to either, in any order, never waits for the client.
TEST(SpawnProcess, CapturesOutputAndErrorApart) {
    const std::string mebibyte = "head -c 1048576 /dev/zero | tr '\\0' ";
    struct {
        std::string script;
        std::string output, errors;  // the first and last bytes, and the size
    } cases[] = {
        {"echo out; echo warning >&2; echo more", "out\nmore\n", "warning\n"},
        {mebibyte + "e >&2; " + mebibyte + "o; echo end; echo done >&2", std::string(1048576, 'o') + "end\n",
         std::string(1048576, 'e') + "done\n"},
        {mebibyte + "o; " + mebibyte + "e >&2", std::string(1048576, 'o'), std::string(1048576, 'e')},
    };
    for (const auto& c : cases) {
        std::ostringstream output, errors;
        ASSERT_EQ(zol::spawnProcess("sh", {"-c", c.script}, &output, nullptr, zol::kNoTimeLimit, nullptr, nullptr, &errors),
                  0)
            << c.script;
        EXPECT_TRUE(output.str() == c.output) << c.script << ": " << output.str().size() << " bytes of output";
        EXPECT_TRUE(errors.str() == c.errors) << c.script << ": " << errors.str().size() << " bytes of errors";
    }
    // A time limit still ends a child that keeps both open, kept by the watchdog's thread or,
    // when the system gives none, by the reading.
    vxtest::withThreadsGivenAndRefused([&] {
        std::ostringstream output, errors;
        EXPECT_EQ(zol::spawnProcess("sh", {"-c", "echo started; sleep 30"}, &output, nullptr, 200, nullptr, nullptr,
                                    &errors),
                  -1);
        EXPECT_EQ(output.str(), "started\n");
    });
}

TEST(SpawnProcess, CapturedChildReadsNullAndInheritsNoDescriptors) {
    const int stray = open("/dev/null", O_RDONLY);  // not close-on-exec
    ASSERT_GE(stray, 3);
    std::string output;
    const int status = runCaptured("ls /proc/$$/fd; readlink /proc/$$/fd/0; cat", output);
    close(stray);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(output, "0\n1\n2\n/dev/null\n");
}

TEST(SpawnProcess, InputReachesTheChildAsItsStandardInput) {
    struct {
        std::string input;
        int status;
        std::string output;
    } cases[] = {
        {"s3cret\n", 0, "[s3cret]\n"},
        {std::string(zol::kMaxProcessInput, 'x'), 0, "[" + std::string(zol::kMaxProcessInput, 'x') + "]\n"},
        {std::string(zol::kMaxProcessInput + 1, 'x'), -1, ""},  // too long to hand over whole
    };
    for (const auto& c : cases) {
        std::ostringstream stream;
        const int status = zol::spawnProcess("sh", {"-c", "read -r line; echo \"[$line]\""}, &stream, nullptr,
                                             zol::kNoTimeLimit, &c.input);
        EXPECT_EQ(status, c.status) << c.input.size();
        EXPECT_EQ(stream.str(), c.output) << c.input.size();
    }
    // A child that never reads its input neither blocks the client nor hurts it.
    std::ostringstream stream;
    const std::string input = "unread";
    EXPECT_EQ(zol::spawnProcess("sh", {"-c", "exit 4"}, &stream, nullptr, zol::kNoTimeLimit, &input), 4);
}

TEST(SpawnProcess, UncapturedChildInheritsNoDescriptors) {
    vxtest::TempDir dir;
    const std::string listing = (dir.path() / "fds").string();
    const int null = open("/dev/null", O_RDONLY);
    const int stray = fcntl(null, F_DUPFD, 100);  // not close-on-exec
    close(null);
    ASSERT_GE(stray, 100);
    const int status = zol::spawnProcess("sh", {"-c", "ls /proc/$$/fd > \"$0\"", listing}, nullptr, nullptr);
    close(stray);
    ASSERT_EQ(status, 0);
    const std::string fds = "\n" + vxtest::readFile(listing);
    EXPECT_EQ(fds.find("\n" + std::to_string(stray) + "\n"), std::string::npos) << fds;
    EXPECT_NE(fds.find("\n0\n1\n"), std::string::npos) << fds;
}

TEST(SpawnProcess, EnvironmentListReplacesTheWholeEnvironment) {
    vxtest::ScopedEnv env;
    env.set("VX_PROCESS_TEST", "inherited");

    std::ostringstream empty;
    const std::vector<std::string> none;
    ASSERT_EQ(zol::spawnProcess("/usr/bin/env", {}, &empty, &none), 0);
    EXPECT_EQ(empty.str(), "");

    std::ostringstream given;
    const std::vector<std::string> one{"A_NAME=a value"};
    ASSERT_EQ(zol::spawnProcess("/usr/bin/env", {}, &given, &one), 0);
    EXPECT_EQ(given.str(), "A_NAME=a value\n");

    std::ostringstream inherited;
    ASSERT_EQ(zol::spawnProcess("sh", {"-c", "echo \"$VX_PROCESS_TEST\""}, &inherited, nullptr), 0);
    EXPECT_EQ(inherited.str(), "inherited\n");
}

TEST(SpawnProcess, ChildEndingInTimeKeepsItsStatus) {
    vxtest::withThreadsGivenAndRefused([&] {
        std::string output;
        EXPECT_EQ(runCaptured("echo quick; sleep 0.05; echo slow; exit 7", output, 10000), 7);
        EXPECT_EQ(output, "quick\nslow\n");
        EXPECT_EQ(zol::spawnProcess("sh", {"-c", "sleep 0.05; exit 6"}, nullptr, nullptr, 10000), 6);
    });
}

// Killed grandchildren are reaped by whoever adopts them; until then they are zombies.
bool processIsGone(const std::string& pid) { return vxtest::processEnds(std::stoi(pid)); }

TEST(SpawnProcess, TimeLimitKillsTheChildAndItsChildren) {
    vxtest::withThreadsGivenAndRefused([&] {
        // The grandchild keeps the output pipe open: the call only returns when it is gone too.
        std::string output;
        EXPECT_EQ(runCaptured("sleep 60 & echo $!; wait; echo not-reached", output, 300), -1);
        ASSERT_FALSE(output.empty());
        EXPECT_EQ(output.find("not-reached"), std::string::npos);
        EXPECT_TRUE(processIsGone(output.substr(0, output.find('\n'))));
    });
}

TEST(SpawnProcess, TimeLimitAlsoAppliesWithoutCapture) {
    vxtest::withThreadsGivenAndRefused([&] {
        vxtest::TempDir dir;
        const std::string pidFile = (dir.path() / "pid").string();
        EXPECT_EQ(zol::spawnProcess("sh", {"-c", "sleep 60 & echo $! > \"$0\"; wait", pidFile}, nullptr, nullptr, 300),
                  -1);
        std::string pid = vxtest::readFile(pidFile);
        pid.erase(pid.find_last_not_of('\n') + 1);
        EXPECT_TRUE(processIsGone(pid));
    });
}

TEST(RunShellCommand, UsesShellWithDashC) {
    vxtest::ScopedEnv env;
    vxtest::TempDir dir;
    const std::string record = (dir.path() / "args").string();
    const auto shell = dir.write("shell", "#!/bin/sh\nfor a in \"$@\"; do printf '<%s>' \"$a\"; done > '" + record +
                                              "'\nexit 5\n");
    chmod(shell.c_str(), 0700);
    env.set("SHELL", shell.string());
    EXPECT_EQ(zol::runShellCommand("echo 'x y'; exit 1"), 5);
    EXPECT_EQ(vxtest::readFile(record), "<-c><echo 'x y'; exit 1>");
}

TEST(RunShellCommand, FallsBackToShWithoutShell) {
    vxtest::ScopedEnv env;
    env.unset("SHELL");
    EXPECT_EQ(zol::runShellCommand("exit 3"), 3);
    EXPECT_EQ(zol::runShellCommand("true"), 0);
}

// A tool's warnings on standard error must never become part of a value read from its output.
TEST(CaptureOutput, KeepsStandardOutputOfASuccessOnly) {
    struct {
        const char* script;
        bool ok;
        const char* output;
    } cases[] = {
        {"echo out; echo warning >&2; echo more", true, "out\nmore\n"},
        {"echo warning >&2", true, ""},
        {"echo out; exit 1", false, "before"},
        {"read line; echo \"[$line]\"", true, "[]\n"},  // input is empty, never the client's
    };
    for (const auto& c : cases) {
        std::string output = "before";
        EXPECT_EQ(zol::captureOutput(output, "sh", {"-c", c.script}), c.ok) << c.script;
        EXPECT_EQ(output, c.output) << c.script;
    }
    std::string output = "before";
    EXPECT_FALSE(zol::captureOutput(output, "vorlandix-no-such-program", {"a"}));
    EXPECT_EQ(output, "before");
}

}  // namespace

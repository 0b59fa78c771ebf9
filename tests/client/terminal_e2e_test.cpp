// Runs of the built client typed at a terminal: the foreground job of a session on a
// pseudo-terminal, as a job-control shell starts it. The command of a push and the runner of a
// run use the terminal as if started directly, the job's keys reach them and the client as one
// job, and the terminal is left as it was.
#include "support/client_sandbox.h"
#include "support/process_state.h"
#include "support/terminal_session.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <termios.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace {

using vxtest::TerminalSession;
using Job = TerminalSession::Job;

const std::string kExample = std::string(VX_SOURCE_DIR) + "/examples/gtest.xml";
const std::string kRunnerDir = std::string(VX_TEST_DATA_DIR) + "/gavrel";

// Writes the shell's process id to the file $COMMAND_PID, whole once it is there.
const std::string kTellPid = "echo $$ > \"$COMMAND_PID.part\"; mv \"$COMMAND_PID.part\" \"$COMMAND_PID\"; ";

class AtATerminal : public testing::Test, protected vxtest::ClientSandbox {
protected:
    fs::path report = work / "report.xml";
    fs::path commandPid = dir.path() / "command-pid";
    fs::path runnerPid = dir.path() / "runner-pid";
    fs::path schema = dir.write("work/schema.json", "{}\n");

    std::vector<std::string> push(const std::string& command) const {
        return {"push", "--command", command, kExample, "file://" + report.string()};
    }
    std::vector<std::string> run() const {
        return {"run", "--output", report.string(), "--push", "no", "file://" + schema.string()};
    }
    std::unique_ptr<TerminalSession> start(const std::vector<std::string>& arguments,
                                           const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> env{"COMMAND_PID=" + commandPid.string(), "GAVREL_DIR=" + kRunnerDir,
                                     "STANDIN_PID=" + runnerPid.string()};
        env.insert(env.end(), extra.begin(), extra.end());
        return std::make_unique<TerminalSession>(VX_CLIENT_BINARY, arguments, environment(env), work.string());
    }
    // Nothing the run started still runs (the sandbox's HOME is in the environment of each).
    void nothingLeft() const { EXPECT_EQ(vxtest::processesLeftWith("HOME=" + home.string()), std::vector<pid_t>{}); }
};

// Waits at most 10 seconds for the file at `path`.
bool appears(const fs::path& path) {
    for (int waited = 0; waited < 10000; waited += 10) {
        if (fs::exists(path)) return true;
        ::usleep(10000);
    }
    return false;
}

bool sane(tcflag_t localModes) { return (localModes & ECHO) && (localModes & ICANON) && (localModes & ISIG); }

// The command and the runner read the terminal and change its modes as they like; the run goes
// on when they end, and the terminal is as it was.
TEST_F(AtATerminal, TheCommandAndTheRunnerUseTheTerminal) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string prompt, answer, shown;
    } cases[] = {
        {"a command that reads", push("printf 'name? '; read -r x; echo \"got:$x\""), {}, "name? ", "abc\n", "got:abc"},
        {"a command that sets the modes", push("stty -echo -icanon; printf 'silent? '; read -r x; echo \"got:$x\""), {},
         "silent? ", "x\n", "got:x"},
        {"a runner that asks", run(), {"STANDIN_END=ask"}, "answer? ", "yes\n", "gavrel: got yes"},
    };
    for (const Case& c : cases) {
        fs::remove(report);
        const auto session = start(c.arguments, c.environment);
        ASSERT_TRUE(session->shows(c.prompt, 10)) << c.name << "\n" << session->output();
        session->type(c.answer);
        EXPECT_TRUE(session->shows(c.shown, 10)) << c.name << "\n" << session->output();
        ASSERT_EQ(session->next(), Job::ended) << c.name << "\n" << session->output();
        EXPECT_EQ(session->status(), 0) << c.name << "\n" << session->output();
        EXPECT_TRUE(sane(session->localModes())) << c.name << " " << std::oct << session->localModes();
        EXPECT_TRUE(fs::exists(report)) << c.name << "\n" << session->output();
        nothingLeft();
    }
}

// Ctrl-C and Ctrl-\ end the whole job, and so does a signal to the client: the command or
// runner with all it started, and the client, as the signal says, without a report; the
// terminal is as it was, whatever modes the command left it in.
TEST_F(AtATerminal, TheInterruptKeysAndSignalsEndTheWholeJob) {
    const std::string command =
        "ulimit -c 0; stty -echo -icanon; sh -c '" + kTellPid + "exec sleep 600'; echo after > after";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        fs::path started;
        std::string key;  // typed; without one the signal is sent to the client
        int signal;
    } cases[] = {
        {"Ctrl-C, push", push(command), {}, commandPid, "\x03", SIGINT},
        {"Ctrl-\\, push", push(command), {}, commandPid, "\x1c", SIGQUIT},
        {"Ctrl-C, run", run(), {"STANDIN_END=wait"}, runnerPid, "\x03", SIGINT},
        {"SIGTERM, push", push(command), {}, commandPid, "", SIGTERM},
    };
    for (const Case& c : cases) {
        fs::remove(report);
        fs::remove(c.started);
        const auto session = start(c.arguments, c.environment);
        ASSERT_TRUE(appears(c.started)) << c.name << "\n" << session->output();
        if (c.key.empty()) ::kill(session->jobPid(), c.signal);
        session->type(c.key);
        ASSERT_EQ(session->next(), Job::ended) << c.name << "\n" << session->output();
        EXPECT_EQ(session->status(), 128 + c.signal) << c.name << "\n" << session->output();
        EXPECT_TRUE(sane(session->localModes())) << c.name << " " << std::oct << session->localModes();
        EXPECT_FALSE(fs::exists(report)) << c.name;
        EXPECT_FALSE(fs::exists(work / "after")) << c.name;
        nothingLeft();
    }
}

// Ctrl-Z stops the client and the command together, the terminal is the shell's again as it
// was, and `fg` goes on with both: the command reads the terminal again.
TEST_F(AtATerminal, SuspendingStopsTheJobAndForegroundResumesIt) {
    const auto session =
        start(push(kTellPid + "printf 'first? '; read -r a; echo \"got:$a\"; printf 'second? '; read -r b; "
                              "echo \"got:$b\"; stty -echo"));
    ASSERT_TRUE(session->shows("first? ", 10)) << session->output();
    session->type("one\n");
    ASSERT_TRUE(session->shows("got:one", 10)) << session->output();
    ASSERT_TRUE(session->shows("second? ", 10)) << session->output();
    const pid_t command = std::stoi(vxtest::readFile(commandPid));

    session->type("\x1a");
    ASSERT_EQ(session->next(), Job::stopped) << session->output();
    EXPECT_EQ(vxtest::processState(session->jobPid()), 'T');
    EXPECT_EQ(vxtest::processState(command), 'T');
    EXPECT_TRUE(sane(session->localModes())) << std::oct << session->localModes();

    session->resume();
    session->type("two\n");
    EXPECT_TRUE(session->shows("got:two", 10)) << session->output();
    ASSERT_EQ(session->next(), Job::ended) << session->output();
    EXPECT_EQ(session->status(), 0) << session->output();
    EXPECT_TRUE(sane(session->localModes())) << std::oct << session->localModes();
    EXPECT_TRUE(fs::exists(report)) << session->output();
    nothingLeft();
}

}  // namespace

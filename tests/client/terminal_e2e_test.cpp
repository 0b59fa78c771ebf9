// Runs of the built client typed at a terminal: a job of a session on a pseudo-terminal, as a
// job-control shell starts it. The command of a push and the runner of a run are part of the
// user's job, as under `sh -c`: they use the terminal as if started directly, the job's keys
// and job control reach them and the client as one job, and whatever a script, make or a
// pager around the client does goes as it goes with `sh -c` in the client's place.
#include "client/at_a_terminal.h"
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

using vxtest::AtATerminal;
using vxtest::appears;
using vxtest::kExample;
using vxtest::kRunnerDir;
using vxtest::kTellPid;
using vxtest::TerminalSession;
using Job = TerminalSession::Job;

// Waits at most 5 seconds for the process to show as stopped: each process of a job stops on
// its own once the job's first has.
bool stops(pid_t pid) {
    for (int waited = 0; waited < 5000; waited += 10) {
        if (vxtest::processState(pid) == 'T') return true;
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
        bool modesKept;  // the command's own modes stay, as after `sh -c`
    } cases[] = {
        {"a command that reads", push("printf 'name? '; read -r x; echo \"got:$x\""), {}, "name? ", "abc\n", "got:abc",
         false},
        {"a command that sets the modes", push("stty -echo -icanon; printf 'silent? '; read -r x; echo \"got:$x\""), {},
         "silent? ", "x\n", "got:x", true},
        {"a runner that asks", run(), {"STANDIN_END=ask"}, "answer? ", "yes\n", "gavrel: got yes", false},
    };
    for (const Case& c : cases) {
        fs::remove(report);
        const auto session = start(c.arguments, c.environment);
        ASSERT_TRUE(session->shows(c.prompt, 10)) << c.name << "\n" << session->output();
        session->type(c.answer);
        EXPECT_TRUE(session->shows(c.shown, 10)) << c.name << "\n" << session->output();
        ASSERT_EQ(session->next(), Job::ended) << c.name << "\n" << session->output();
        EXPECT_EQ(session->status(), 0) << c.name << "\n" << session->output();
        EXPECT_EQ(sane(session->localModes()), !c.modesKept) << c.name << " " << std::oct << session->localModes();
        EXPECT_TRUE(fs::exists(report)) << c.name << "\n" << session->output();
        nothingLeft();
    }
}

// Ctrl-C and Ctrl-\ end the whole job, and so does a signal to the client: the command or
// runner with all it started, and the client, as the signal says, without a report; the
// terminal is as it was.
TEST_F(AtATerminal, TheInterruptKeysAndSignalsEndTheWholeJob) {
    const std::string command = "ulimit -c 0; sh -c '" + kTellPid + "exec sleep 600'; echo after > after";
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

// A signal sent to the client at a terminal reaches the command and what it started, though they
// are in the client's own process group; one that ignores it is killed, at once on a second signal.
TEST_F(AtATerminal, ASecondSignalEndsACommandThatIgnoresTheFirst) {
    const auto session = start(push("trap '' TERM HUP; " + kTellPid + "sleep 600; echo after > after"));
    ASSERT_TRUE(appears(commandPid)) << session->output();
    ::kill(session->jobPid(), SIGTERM);
    ::kill(session->jobPid(), SIGHUP);
    ASSERT_EQ(session->next(5), Job::ended) << session->output();
    // The client ends by the first it took: of two waiting together the lower number, SIGHUP;
    // SIGTERM when it took that before the second was sent.
    const int status = session->status();
    EXPECT_TRUE(status == 128 + SIGHUP || status == 128 + SIGTERM) << status << session->output();
    EXPECT_FALSE(fs::exists(report));
    EXPECT_FALSE(fs::exists(work / "after"));
    nothingLeft();
}

// Who runs the user's command in a case: the client, or `sh -c` in its place, which is the
// behaviour to match.
enum class Runner { client, shell };
const Runner kRunners[] = {Runner::client, Runner::shell};
const char* name(Runner runner) { return runner == Runner::client ? "client" : "sh -c"; }

// For a bash script: the function `cmd`, which runs its argument as a command, with a push of the
// client or with `sh -c`. "@ME@" in the command is that client's (or shell's) process id.
std::string withCmd(Runner runner, const std::string& script) {
    std::string text = runner == Runner::client
                           ? "cmd() { \"$VX_CLIENT\" push --command \"$1\" \"$VX_EXAMPLE\" \"file://$VX_REPORT\"; }; "
                           : "cmd() { sh -c \"$1\"; }; ";
    text += script;
    for (std::size_t at; (at = text.find("@ME@")) != std::string::npos;)
        text.replace(at, 4, runner == Runner::client ? "$PPID" : "$$");
    return text;
}

class JobsAtATerminal : public AtATerminal {
protected:
    std::unique_ptr<TerminalSession> script(Runner runner, const std::string& text, bool background = false) const {
        const std::vector<std::string> env = environment(
            {"COMMAND_PID=" + commandPid.string(), "VX_CLIENT=" + std::string(VX_CLIENT_BINARY),
             "VX_EXAMPLE=" + kExample, "VX_REPORT=" + report.string(), "GAVREL_DIR=" + kRunnerDir,
             "STANDIN_PID=" + runnerPid.string()});
        return std::make_unique<TerminalSession>("/bin/bash", std::vector<std::string>{"-c", withCmd(runner, text)},
                                                 env, work.string(), background);
    }
    // Types `line` at the terminal: the job shows `shown`, ends well and leaves nothing running.
    void answerAndEnd(TerminalSession& session, Runner runner, const std::string& line, const std::string& shown) const {
        session.type(line);
        EXPECT_TRUE(session.shows(shown, 10)) << name(runner) << session.output();
        ASSERT_EQ(session.next(), Job::ended) << name(runner) << session.output();
        EXPECT_EQ(session.status(), 0) << name(runner) << session.output();
        nothingLeft();
    }
};

// Ctrl-Z stops the client and the command together, the terminal is the shell's again as it
// was, `bg` lets the job go on until it reads the terminal, and `fg` goes on with both: the
// command reads the terminal again, in the modes it had, not those of the shell's line editor.
TEST_F(JobsAtATerminal, SuspendingStopsTheJobAndBackgroundAndForegroundResumeIt) {
    const std::string command =
        kTellPid +
        "printf \"first? \"; read -r a; echo \"got:$a\"; printf \"second? \"; read -r b; echo \"got:$b\"; "
        "if stty -a | tr \"\\n;\" \"  \" | grep -Eq \"(^| )-(echo|icanon) \"; then echo modes:changed; else echo modes:kept; fi";
    for (const Runner runner : kRunners) {
        fs::remove(commandPid);
        const auto session = script(runner, "cmd '" + command + "'");
        ASSERT_TRUE(session->shows("first? ", 10)) << name(runner) << session->output();
        session->type("one\n");
        ASSERT_TRUE(session->shows("got:one", 10)) << name(runner) << session->output();
        ASSERT_TRUE(session->shows("second? ", 10)) << name(runner) << session->output();
        const pid_t command = std::stoi(vxtest::readFile(commandPid));

        session->type("\x1a");
        ASSERT_EQ(session->next(), Job::stopped) << name(runner) << session->output();
        EXPECT_TRUE(stops(command)) << name(runner) << vxtest::processState(command);
        EXPECT_TRUE(sane(session->localModes())) << name(runner) << std::oct << session->localModes();

        session->resume(false);  // bg: the read stops the job again
        ASSERT_EQ(session->next(), Job::stopped) << name(runner) << session->output();
        session->resume();
        answerAndEnd(*session, runner, "two\n", "got:two");
        EXPECT_NE(session->output().find("modes:kept"), std::string::npos) << name(runner) << session->output();
    }
}

// A job started in the background (`&`) whose command reads the terminal stops, and `fg` gives
// the command its line.
TEST_F(JobsAtATerminal, ABackgroundJobReadsOnceInTheForeground) {
    for (const Runner runner : kRunners) {
        const auto session = script(runner, "cmd 'read -r x; echo \"got:$x\"'", true);
        ASSERT_EQ(session->next(), Job::stopped) << name(runner) << session->output();
        session->resume();
        answerAndEnd(*session, runner, "line\n", "got:line");
    }
}

// A pager-like reader in the same pipeline reads the keyboard while the client writes to it.
TEST_F(JobsAtATerminal, AReaderOfTheKeyboardInThePipelineWorks) {
    for (const Runner runner : kRunners) {
        const auto session =
            script(runner, "cmd 'seq 200; sleep 0.3' | { cat > /dev/null; read -r a < /dev/tty; echo \"got:$a\"; }");
        answerAndEnd(*session, runner, "yes\n", "got:yes");
    }
}

// Ctrl-C stops a script that runs the client: the client ends by the signal, so the script does
// not go on to its next step. With `run` as well.
TEST_F(JobsAtATerminal, AScriptStopsAtTheInterruptKey) {
    const std::string run = "STANDIN_END=wait \"$VX_CLIENT\" run --push no file://" + schema.string() + "; echo next-step";
    struct Case {
        const char* name;
        std::string script;
        fs::path started;
        std::vector<Runner> runners;
    } cases[] = {
        {"push", "cmd '" + kTellPid + "exec sleep 600'; echo next-step", commandPid, {Runner::client, Runner::shell}},
        {"run", run, runnerPid, {Runner::client}},
    };
    for (const Case& c : cases)
        for (const Runner runner : c.runners) {
            fs::remove(c.started);
            const auto session = script(runner, c.script);
            ASSERT_TRUE(appears(c.started)) << c.name << " " << name(runner) << session->output();
            session->type("\x03");
            ASSERT_EQ(session->next(), Job::ended) << c.name << " " << name(runner) << session->output();
            EXPECT_EQ(session->status(), 128 + SIGINT) << c.name << " " << name(runner) << session->output();
            EXPECT_EQ(session->output().find("next-step"), std::string::npos) << c.name << " " << name(runner);
            nothingLeft();
        }
}

// A command that catches Ctrl-C and ends by itself, as a test runner that writes its results:
// the client goes on and pushes, and the script goes on. The key ends the shell that tells its
// id, which the trapping shell waits for: a key that came while a trapping shell was starting
// `sleep` itself would be lost, in any shell.
TEST_F(JobsAtATerminal, ACommandThatCatchesTheInterruptKeyIsPushed) {
    fs::remove(report);
    const auto session = script(Runner::client, "cmd 'trap \"echo caught; exit 3\" INT; sh -c '\\''" + kTellPid +
                                                    "exec sleep 600'\\'''; echo \"next:$?\"");
    ASSERT_TRUE(appears(commandPid)) << session->output();
    session->type("\x03");
    ASSERT_EQ(session->next(), Job::ended) << session->output();
    EXPECT_TRUE(session->shows("caught", 1)) << session->output();
    EXPECT_TRUE(session->shows("next:3", 1)) << session->output();
    EXPECT_TRUE(fs::exists(report)) << session->output();
    nothingLeft();
}

// Under `make -j2`, Ctrl-C ends both recipes' commands, and make says so.
TEST_F(JobsAtATerminal, MakeWithTwoJobsEndsBothAtTheInterruptKey) {
    for (const Runner runner : kRunners) {
        const std::string recipe = runner == Runner::client
                                       ? "\t\"$$VX_CLIENT\" push --command 'echo > $@.started; exec sleep 600' "
                                         "\"$$VX_EXAMPLE\" file://$(CURDIR)/$@.xml\n"
                                       : "\tsh -c 'echo > $@.started; exec sleep 600'\n";
        dir.write("work/Makefile", "all: a b\na:\n" + recipe + "b:\n" + recipe);
        fs::remove(work / "a.started");
        fs::remove(work / "b.started");
        const auto session = script(runner, "exec make -s -j2");
        ASSERT_TRUE(appears(work / "a.started") && appears(work / "b.started")) << name(runner) << session->output();
        session->type("\x03");
        ASSERT_EQ(session->next(), Job::ended) << name(runner) << session->output();
        // make dies of the signal, or, when its own reaping races the signal's, says "wait: No
        // child processes" and stops with 2; either way it was interrupted, with either runner.
        const int status = session->status();
        EXPECT_TRUE(status == 128 + SIGINT || status == 2) << name(runner) << status << session->output();
        EXPECT_NE(session->output().find("Interrupt"), std::string::npos) << name(runner) << session->output();
        EXPECT_EQ(vxtest::processesLeftWith("HOME=" + home.string(), 1000), std::vector<pid_t>{}) << name(runner);
    }
}

// The client killed outright while its command runs: the terminal is still the script's, whose
// next step reads it. The command itself runs on, as under `sh -c`.
TEST_F(JobsAtATerminal, AScriptReadsTheTerminalAfterTheClientIsKilled) {
    for (const Runner runner : kRunners) {
        fs::remove(commandPid);
        const auto session = script(runner,
                                    "cmd 'echo @ME@ > \"$COMMAND_PID.part\"; mv \"$COMMAND_PID.part\" \"$COMMAND_PID\"; "
                                    "sleep 600; true'; read -r line; echo \"got:$line\"");
        ASSERT_TRUE(appears(commandPid)) << name(runner) << session->output();
        ::kill(std::stoi(vxtest::readFile(commandPid)), SIGKILL);
        session->type("line\n");
        EXPECT_TRUE(session->shows("got:line", 10)) << name(runner) << session->output();
        ASSERT_EQ(session->next(), Job::ended) << name(runner) << session->output();
        EXPECT_EQ(session->status(), 0) << name(runner) << session->output();
        vxtest::processesLeftWith("HOME=" + home.string(), 0);  // the command that ran on
    }
}

}  // namespace

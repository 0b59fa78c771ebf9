// The built client typed at a terminal in a sandbox of its own: a job of a session on a
// pseudo-terminal, as a job-control shell starts it (support/terminal_session.h).
#pragma once

#include "support/client_sandbox.h"
#include "support/process_state.h"
#include "support/terminal_session.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace vxtest {

inline const std::string kExample = std::string(VX_SOURCE_DIR) + "/examples/gtest.xml";
inline const std::string kRunnerDir = std::string(VX_TEST_DATA_DIR) + "/gavrel";

// Writes the shell's process id to the file $COMMAND_PID, whole once it is there.
inline const std::string kTellPid = "echo $$ > \"$COMMAND_PID.part\"; mv \"$COMMAND_PID.part\" \"$COMMAND_PID\"; ";

class AtATerminal : public testing::Test, protected ClientSandbox {
protected:
    using Job = TerminalSession::Job;

    boost::filesystem::path report = work / "report.xml";
    boost::filesystem::path commandPid = dir.path() / "command-pid";
    boost::filesystem::path runnerPid = dir.path() / "runner-pid";
    boost::filesystem::path schema = dir.write("work/schema.json", "{}\n");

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
    void nothingLeft() const { EXPECT_EQ(processesLeftWith("HOME=" + home.string()), std::vector<pid_t>{}); }
};

// Waits at most `seconds` for the file at `path`.
inline bool appears(const boost::filesystem::path& path, int seconds = 10) {
    for (int waited = 0; waited < seconds * 1000; waited += 10) {
        if (boost::filesystem::exists(path)) return true;
        ::usleep(10000);
    }
    return false;
}

}  // namespace vxtest

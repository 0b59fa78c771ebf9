// A program run as the foreground job of a session of its own on a pseudo-terminal, as a
// job-control shell runs a command typed at a terminal.
//
// A small shell process leads the session with the terminal as its controlling terminal. It
// starts the program in a process group of its own, hands it the terminal (unless started in
// the background, as with `&`) and waits for it; when the job stops or ends it takes the
// terminal back and tells this process, with the terminal's modes as it found them, and then
// reads keys as a line editor does (no echo, no canonical mode). Told to, it continues a stopped
// job in the foreground with the modes it had, as `fg` does. Every wait is bounded; whatever still runs when the session goes is killed.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

namespace vxtest {

class TerminalSession {
public:
    TerminalSession(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, const std::string& workingFolder,
                    bool background = false);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Types `text` at the terminal ("\x03" is Ctrl-C, "\x1a" Ctrl-Z).
    void type(const std::string& text);
    // Waits at most `seconds` until the terminal has shown `text`: true then.
    bool shows(const std::string& text, int seconds = 20);
    // All the terminal has shown so far.
    const std::string& output() const { return output_; }

    enum class Job { stopped, ended, lost };
    // Waits at most `seconds` for the job to stop or end (`lost` when neither comes).
    Job next(int seconds = 20);
    // Continues the stopped job in the foreground (`fg`), or in the background (`bg`).
    void resume(bool foreground = true);

    pid_t jobPid() const { return job_; }
    // After Job::ended: the exit status, or 128 + the signal that ended the job.
    int status() const { return status_; }
    // The job's local modes of the terminal (ECHO, ICANON, ...) as it left them when it last held
    // the terminal, up to its last stop or end.
    tcflag_t localModes() const { return localModes_; }

private:
    void readShown(int milliseconds);

    int master_ = -1;
    int commands_ = -1;  // to the shell
    int reports_ = -1;   // from the shell
    pid_t shell_ = -1;
    pid_t job_ = -1;
    bool ended_ = false;
    int status_ = -1;
    tcflag_t localModes_ = 0;
    std::string output_;
};

}  // namespace vxtest

/*
 * Runs a program under a small forked shell on a pseudo-terminal, while the test holds the master
 * side. Two pipes join them: the shell sends the job's pid once and then a `Report` for each stop
 * or end, and after a stop it waits for one command byte. The constructor takes the pid, `next`
 * takes one report, and `resume` sends the byte, so `resume` belongs after a `next` that returned
 * `stopped`. Terminal output is collected only while `shows` or `next` runs.
 */
#include "support/terminal_session.h"

#include "support/run_program.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vxtest {

namespace {

// What the shell tells: the job stopped or ended, its wait status, the terminal's local modes.
struct Report {
    // Crosses the pipe as raw bytes, which works because both ends are the same program after a
    // fork.
    char kind;  // 'S' stopped, 'E' ended
    int status;
    tcflag_t localModes;
};

void writeAll(int fd, const void* data, std::size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, at, size);
        if (written < 0 && errno == EINTR) continue;
        // Gives up silently, as the shell's child process has nobody to tell; a lost report shows
        // up as a timeout in `next`.
        if (written <= 0) return;
        at += written;
        size -= static_cast<std::size_t>(written);
    }
}

void setDefault(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigaction(signal, &action, nullptr);
}

void setIgnored(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    ::sigaction(signal, &action, nullptr);
}

// The shell, in the forked child of a process that may have threads: async-signal-safe only.
[[noreturn]] void runShell(const char* terminalName, char** argv, char** envp, const char* folder, int commands,
                           int reports, bool background) {
    ::setsid();
    // Comes after `setsid`, because only a session leader without a controlling terminal can take
    // one with TIOCSCTTY.
    const int terminal = ::open(terminalName, O_RDWR);
    if (terminal < 0 || ::ioctl(terminal, TIOCSCTTY, 0) != 0) ::_exit(126);
    // As an interactive shell: the terminal's signals are for its jobs.
    for (const int signal : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU}) setIgnored(signal);
    // The signal mask is inherited through fork and exec, so one set in the test process would
    // otherwise reach the job.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    const pid_t job = ::fork();
    if (job == 0) {
        ::setpgid(0, 0);
        // Shell and child both set the process group and the foreground group, as either may run
        // first. It must come before the signals go back to default: with SIGTTOU still ignored, a
        // call from a background group does not stop the child.
        if (!background) ::tcsetpgrp(terminal, ::getpid());
        // Whatever the test run itself was started with ignoring.
        for (int signal = 1; signal < NSIG; ++signal) setDefault(signal);
        // The copies made by `dup2` stay open over `execve`; everything above them, the pipes
        // included, is closed.
        for (int fd = 0; fd <= 2; ++fd) ::dup2(terminal, fd);
        ::close_range(3, UINT_MAX, 0);
        if (::chdir(folder) != 0) ::_exit(127);
        ::execve(argv[0], argv, envp);
        ::_exit(127);
    }
    if (job < 0) ::_exit(126);
    ::setpgid(job, job);
    if (!background) ::tcsetpgrp(terminal, job);
    // The pid goes out before any report, in the order the constructor and `next` read them.
    writeAll(reports, &job, sizeof job);
    // The job's own modes: those it left when it last held the terminal.
    termios jobModes{};
    ::tcgetattr(terminal, &jobModes);
    bool jobHasTerminal = !background;
    for (;;) {
        int status = 0;
        // WUNTRACED makes the wait return for a stopped job as well as for an ended one.
        while (::waitpid(job, &status, WUNTRACED) < 0)
            if (errno != EINTR) ::_exit(125);
        ::tcsetpgrp(terminal, ::getpgrp());
        // Must be read before the editing modes are set below. For a job that ran in the
        // background the terminal has the shell's modes, so the earlier ones are kept.
        if (jobHasTerminal) ::tcgetattr(terminal, &jobModes);
        jobHasTerminal = false;
        // As a line editor would, the shell reads keys one by one without echo while it holds
        // the terminal, and gives a stopped job its own modes back when it continues it.
        termios editing = jobModes;
        editing.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
        ::tcsetattr(terminal, TCSANOW, &editing);
        const Report report{WIFSTOPPED(status) ? 'S' : 'E', status, jobModes.c_lflag};
        writeAll(reports, &report, sizeof report);
        char command = 0;
        ssize_t got;
        while ((got = ::read(commands, &command, 1)) < 0 && errno == EINTR) {
        }
        // Reading nothing means that the session has closed its end of the pipe.
        if (report.kind == 'E' || got != 1) ::_exit(0);
        // Modes and terminal are handed over before SIGCONT, so the job wakes up already in the
        // foreground. Any other byte only continues it, in the background.
        if (command == 'f') {
            ::tcsetattr(terminal, TCSANOW, &jobModes);
            ::tcsetpgrp(terminal, job);
            jobHasTerminal = true;
        }
        ::kill(-job, SIGCONT);
    }
}

// Reads exactly `size` bytes from `fd` within `milliseconds`: false when they do not come.
bool readWithin(int fd, void* data, std::size_t size, int milliseconds) {
    // One deadline covers all the partial reads, so slow pieces cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    char* at = static_cast<char*>(data);
    while (size > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{fd, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check, which decides.
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t got = ::read(fd, at, size);
        if (got < 0 && errno == EINTR) continue;
        // Zero bytes mean that no writer is left, so waiting on would be pointless.
        if (got <= 0) return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

TerminalSession::TerminalSession(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& environment, const std::string& workingFolder,
                                 bool background) {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    const char* name =
        master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0 ? ::ptsname(master_) : nullptr;
    if (!name) throw std::runtime_error("cannot make a pseudo-terminal");
    // `ptsname` may return a static buffer that a later call overwrites, hence the copy.
    const std::string terminalName = name;
    int toShell[2], fromShell[2];
    if (::pipe2(toShell, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    if (::pipe2(fromShell, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    // Built before the fork, because the child of a process with threads must not allocate memory.
    std::vector<std::string> argvTexts{program};
    argvTexts.insert(argvTexts.end(), arguments.begin(), arguments.end());
    auto argv = pointers(argvTexts);
    auto envp = pointers(environment);

    shell_ = ::fork();
    if (shell_ == 0) {
        ::close(toShell[1]);
        ::close(fromShell[0]);
        runShell(terminalName.c_str(), argv.data(), envp.data(), workingFolder.c_str(), toShell[0], fromShell[1], background);
    }
    ::close(toShell[0]);
    ::close(fromShell[1]);
    commands_ = toShell[1];
    reports_ = fromShell[0];
    // A shell that fails before starting the job exits and closes its pipe end, which ends this
    // wait early.
    if (shell_ < 0 || !readWithin(reports_, &job_, sizeof job_, 20000)) throw std::runtime_error("no shell");
}

TerminalSession::~TerminalSession() {
    // The negative pid reaches the job's whole group. Once the end was reported the number may
    // belong to another process, so nothing is sent.
    if (!ended_ && job_ > 0) ::kill(-job_, SIGKILL);
    if (commands_ >= 0) ::close(commands_);
    if (shell_ > 0) {
        ::kill(shell_, SIGKILL);
        // Collects the killed shell, which would otherwise stay a zombie.
        while (::waitpid(shell_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (reports_ >= 0) ::close(reports_);
    if (master_ >= 0) ::close(master_);
}

void TerminalSession::type(const std::string& text) { writeAll(master_, text.data(), text.size()); }

// Takes at most one buffer of 4096 bytes a call; longer output needs further calls.
void TerminalSession::readShown(int milliseconds) {
    pollfd ready{master_, POLLIN, 0};
    if (::poll(&ready, 1, milliseconds) <= 0) return;
    char buffer[4096];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    // With EIO `poll` returns at once, so sleeping the time out keeps the callers' loops from
    // spinning.
    if (got > 0) output_.append(buffer, static_cast<std::size_t>(got));
    else if (got < 0 && errno == EIO) ::usleep(milliseconds * 1000);  // no process holds the terminal now
}

bool TerminalSession::shows(const std::string& text, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Searches all output since the start, so a text shown earlier counts at once.
    while (output_.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        readShown(10);
    }
    return true;
}

TerminalSession::Job TerminalSession::next(int seconds) {
    // The terminal is read meanwhile, so that a job writing much never waits for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    Report report{};
    for (;;) {
        if (std::chrono::steady_clock::now() >= deadline) return Job::lost;
        if (readWithin(reports_, &report, sizeof report, 10)) break;
        readShown(0);
    }
    // Picks up what the job wrote just before it stopped or ended.
    readShown(10);
    localModes_ = report.localModes;
    if (report.kind == 'S') return Job::stopped;
    ended_ = true;
    // A job that exits with 3 gives 3; one killed by SIGINT (2) gives 130.
    status_ = WIFEXITED(report.status) ? WEXITSTATUS(report.status) : 128 + WTERMSIG(report.status);
    return Job::ended;
}

// The shell reads this only after a report; a byte sent earlier waits in the pipe and answers the
// next stop.
void TerminalSession::resume(bool foreground) { writeAll(commands_, foreground ? "f" : "b", 1); }

}  // namespace vxtest

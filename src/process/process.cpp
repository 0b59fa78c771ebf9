// Child processes on POSIX: fork and exec, pipes for captured output and errors, a watchdog
// for time limits.
#include "process/process.h"

#include "files/file_descriptor.h"
#include "process/child_keeper.h"
#include "process/exit_signals.h"
#include "process/proc_slayer.h"
#include "system/messages.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <cstdlib>
#include <memory>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zol {

namespace {

// A null-terminated vector of pointers into texts that outlive it.
std::vector<char*> pointerVector(const std::vector<std::string>& texts, const std::string* first = nullptr) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 2);
    if (first) pointers.push_back(const_cast<char*>(first->c_str()));
    for (const auto& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Descriptors the client holds open (files, sockets, other pipes) must not reach the child;
// `keep` (above 2) stays open until the program starts.
void closeInheritedDescriptors(int keep) {
    if ((keep == 3 || close_range(3, keep - 1, 0) == 0) && close_range(keep + 1, UINT_MAX, 0) == 0) return;
    const long limit = sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (limit > 0 && limit < 65536 ? limit : 65536); ++fd)
        if (fd != keep) close(fd);
}

// Only async-signal-safe calls from here on: the client may have other threads. A failed exec
// is told through `startFd` (close-on-exec, so a started program closes it unwritten).
[[noreturn]] void execChild(char** argv, char** envp, int outputFd, int errorFd, int inputFd, bool dropErrors,
                           int startFd, bool inClientJob) {
    if (!inClientJob) {
        setpgid(0, 0);
        keepOwnGroup();
    }
    restoreSignalsForExec();
    if (inputFd >= 0) dup2(inputFd, STDIN_FILENO);
    if (outputFd >= 0) {
        const int devNull = open("/dev/null", O_RDWR);
        if (inputFd < 0 && devNull >= 0 && devNull != STDIN_FILENO) dup2(devNull, STDIN_FILENO);
        dup2(outputFd, STDOUT_FILENO);
        dup2(errorFd >= 0 ? errorFd : dropErrors && devNull >= 0 ? devNull : outputFd, STDERR_FILENO);
    } else if (messageDescriptor() == STDERR_FILENO) {
        // The client's standard output holds a report: what a command or the runner prints goes
        // where the client's own lines go, so that the report stays alone there.
        dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    closeInheritedDescriptors(startFd);
    if (envp) environ = envp;
    execvp(argv[0], argv);
    const int error = errno;
    (void)!write(startFd, &error, sizeof error);
    _exit(255);
}

bool hasControllingTerminal() {
    const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) return false;
    close(terminal);
    return true;
}

int readRetrying(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = read(fd, buffer, size);
        if (got >= 0 || errno != EINTR) return static_cast<int>(got);
    }
}

// The errno of the child's failed exec; 0 once the program started. The few bytes arrive at
// once or not at all.
int startError(int startFd) {
    int error = 0;
    return readRetrying(startFd, reinterpret_cast<char*>(&error), sizeof error) == sizeof error ? error : 0;
}

// Reads the child's output and errors, from two pipes or one (`fds[1]` -1), until both are
// closed. Both are polled together, so that a child filling one pipe while the client waits on
// the other never blocks. A watchdog the system gave no thread is kept here, while nothing comes.
void readOutputs(int fds[2], std::ostream* streams[2], _ProcSlayer& watchdog) {
    char buffer[4096];
    for (;;) {
        pollfd ready[2];
        nfds_t count = 0;
        int which[2];
        for (int i = 0; i < 2; ++i)
            if (fds[i] >= 0) {
                ready[count] = {fds[i], POLLIN, 0};
                which[count++] = i;
            }
        if (count == 0) return;
        const int left = watchdog.millisecondsLeft();
        const int polled = poll(ready, count, left > 0 ? left : -1);
        if (polled < 0 && errno != EINTR) return;
        if (polled <= 0) continue;  // interrupted, or the watchdog's turn
        for (nfds_t n = 0; n < count; ++n) {
            if (ready[n].revents == 0) continue;
            const int i = which[n];
            const int got = readRetrying(fds[i], buffer, sizeof buffer);
            if (got > 0) {
                streams[i]->write(buffer, got);
            } else {
                fds[i] = -1;  // the end, or an error that ends this stream; the caller closes it
            }
        }
    }
}

// Waits until the child has ended, without reaping it. A watchdog the system gave no thread is
// kept here, looking in steps of 10 milliseconds.
void awaitEnd(pid_t pid, _ProcSlayer& watchdog) {
    for (;;) {
        const int left = watchdog.millisecondsLeft();
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (left > 0 ? WNOHANG : 0)) != 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (info.si_pid != 0) return;
        const timespec step{0, std::min(left, 10) * 1000000L};
        nanosleep(&step, nullptr);
    }
}

int spawn(const std::string& program, const std::vector<std::string>& arguments, std::ostream* output,
          const std::vector<std::string>* environment, std::uint32_t timeLimitMilliseconds, const std::string* input,
          std::ostream* errors, bool dropErrors, int* execError) {
    if (!output) errors = nullptr;
    if (execError) *execError = 0;
    std::vector<char*> argv = pointerVector(arguments, &program);
    std::vector<char*> envp;
    if (environment) envp = pointerVector(*environment);

    // The input is written whole before the child starts: it fits the pipe's buffer, so the
    // write never blocks and never meets a closed reader (no SIGPIPE).
    int inputFds[2] = {-1, -1};
    if (input) {
        if (input->size() > kMaxProcessInput || pipe2(inputFds, O_CLOEXEC) != 0) return -1;
        const bool written = write(inputFds[1], input->data(), input->size()) == static_cast<ssize_t>(input->size());
        close(inputFds[1]);
        if (!written) {
            close(inputFds[0]);
            return -1;
        }
    }
    struct InputCloser {
        int fd;
        ~InputCloser() {
            if (fd >= 0) close(fd);
        }
    } inputCloser{inputFds[0]};

    int startFds[2] = {-1, -1};
    if (pipe2(startFds, O_CLOEXEC) != 0) return -1;
    const FileDescriptor startRead(startFds[0]);
    int pipeFds[2] = {-1, -1};
    int errorFds[2] = {-1, -1};
    if ((output && pipe2(pipeFds, O_CLOEXEC) != 0) || (errors && pipe2(errorFds, O_CLOEXEC) != 0)) {
        for (const int fd : {startFds[1], pipeFds[0], pipeFds[1]})
            if (fd >= 0) close(fd);
        return -1;
    }

    // A child leads a process group of its own, so that a time limit or a signal that ends the
    // run reaches all it starts: a shell passed the signal alone would wait for its command, or
    // leave it running. The keeper ends that group if the client dies first. At a terminal, a
    // child that shares the client's streams without a time limit is the user's command, part of
    // the user's job as under `sh -c`: it stays in the client's group, where the terminal's keys,
    // job control and a pager in the same pipeline reach it and the client alike.
    const bool inClientJob = !output && !input && timeLimitMilliseconds == kNoTimeLimit && hasControllingTerminal();
    OwnChild child;
    const pid_t pid = child.start(
        [&] {
            const pid_t started = fork();
            if (started == 0)
                execChild(argv.data(), environment ? envp.data() : nullptr, output ? pipeFds[1] : -1, errorFds[1],
                          inputFds[0], dropErrors, startFds[1], inClientJob);
            if (started > 0 && !inClientJob) setpgid(started, started);  // also here, so the group exists before any kill
            return started;
        },
        inClientJob);
    close(startFds[1]);
    for (const int fd : {pipeFds[1], errorFds[1]})
        if (fd >= 0) close(fd);
    if (pid < 0) {
        for (const int fd : {pipeFds[0], errorFds[0]})
            if (fd >= 0) close(fd);
        return -1;
    }
    const int failedStart = startError(startRead.get());
    if (execError) *execError = failedStart;
    auto watchdog = std::make_unique<_ProcSlayer>(pid, timeLimitMilliseconds);

    if (output) {
        int reading[2] = {pipeFds[0], errorFds[0]};
        std::ostream* streams[2] = {output, errors};
        readOutputs(reading, streams, *watchdog);
    }

    // Wait without reaping, stop the watchdog and let the child go, then reap: neither the
    // watchdog nor a signal's hand-over can reach a process id given to another process.
    awaitEnd(pid, *watchdog);
    watchdog.reset();
    child.release();

    int status = 0;
    pid_t reaped;
    do reaped = waitpid(pid, &status, 0);
    while (reaped < 0 && errno == EINTR);
    for (const int fd : {pipeFds[0], errorFds[0]})
        if (fd >= 0) close(fd);

    // The keys that end a job ended the command: the client ends with it, as the shell of
    // `sh -c` does.
    if (inClientJob && reaped == pid && WIFSIGNALED(status) &&
        (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT))
        endRunBySignal(WTERMSIG(status));
    if (reaped != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

int spawnProcess(const std::string& program, const std::vector<std::string>& arguments, std::ostream* output,
                 const std::vector<std::string>* environment, std::uint32_t timeLimitMilliseconds,
                 const std::string* input, int* execError, std::ostream* errors) {
    return spawn(program, arguments, output, environment, timeLimitMilliseconds, input, errors, false, execError);
}

bool captureOutput(std::string& output, const std::string& program, const std::vector<std::string>& arguments) {
    std::ostringstream captured;
    if (spawn(program, arguments, &captured, nullptr, kNoTimeLimit, nullptr, nullptr, true, nullptr) != 0) return false;
    output = std::move(captured).str();
    return true;
}

int runShellCommand(const std::string& command) {
    const char* shell = std::getenv("SHELL");
    return spawnProcess(shell ? shell : "sh", {"-c", command}, nullptr, nullptr, kNoTimeLimit);
}

}  // namespace zol

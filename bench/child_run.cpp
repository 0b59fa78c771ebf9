// Benchmark measurements in child processes.
#include "child_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace vxbench {

namespace {

// Reads the child's output until it closes the pipe or, with a limit, until the deadline passes.
// False when the deadline passed first.
bool readUntil(int from, std::string& output, std::chrono::steady_clock::time_point start, double timeoutSeconds) {
    const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(timeoutSeconds));
    char buffer[4096];
    for (;;) {
        if (timeoutSeconds > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            // The wait is rounded up by a millisecond because the cast above cut the fraction off:
            // 1.7 ms left becomes 1, and poll gets 2. The cap of 1000 keeps the value within int.
            struct pollfd ready {from, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count() + 1, 1000))) <= 0) continue;
        }
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        // An interrupted read is tried again; any other read error counts as the end of the
        // output.
        if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR) return true;
    }
}

}  // namespace

// Forks, lets the child write into a pipe, and reads that pipe to its end before waiting, since a
// child facing a full pipe would block and never exit. The end comes only when all copies of the
// write end are closed, so the parent closes its own and a surviving grandchild can prolong the
// reading. Early returns leave `ok` false.
ChildRun runChild(const std::vector<std::string>& command, const std::vector<std::string>& environment,
                  const ChildLimits& limits) {
    ChildRun run;
    int out[2];
    if (command.empty() || ::pipe(out) != 0) return run;
    // Taken before the fork, so starting the program counts towards both the wall time and the
    // limit.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        for (const std::string& setting : environment) {
            // Only the first '=' splits: "A=b=c" sets A to "b=c".
            const auto equals = setting.find('=');
            const std::string name = setting.substr(0, equals), value = setting.substr(equals + 1);
            if (value.empty()) ::unsetenv(name.c_str());
            else ::setenv(name.c_str(), value.c_str(), 1);
        }
        // A group of its own, so that a run past its limit is ended with every process it started.
        if (limits.timeoutSeconds > 0) ::setpgid(0, 0);
        ::dup2(out[1], STDOUT_FILENO);
        // Both streams share one pipe, so their texts arrive in the order they were written.
        if (limits.captureErrors) ::dup2(out[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        // Reached only when execv fails. The message lands in `output` only with captureErrors,
        // and the exit status 127 makes `ok` false.
        std::perror(argv[0]);
        ::_exit(127);
    }
    ::close(out[1]);
    if (child < 0) {
        ::close(out[0]);
        return run;
    }
    if (limits.timeoutSeconds > 0) ::setpgid(child, child);  // whichever of the two runs first
    if (!readUntil(out[0], run.output, start, limits.timeoutSeconds)) {
        // A negative process id addresses the whole group, which the child leads because of
        // setpgid. The child must still be reaped below.
        run.timedOut = true;
        ::kill(-child, SIGKILL);
    }
    ::close(out[0]);
    int status = 0;
    struct rusage usage {};
    // wait4 reports the usage of this one child, where getrusage with RUSAGE_CHILDREN would mix in
    // children reaped earlier.
    if (::wait4(child, &status, 0, &usage) != child) return run;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // Linux gives ru_maxrss in kilobytes.
    run.peakKilobytes = usage.ru_maxrss;
    run.ok = !run.timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Cuts at the last slash: "build/a" with "b" gives "build/b", and a bare "a" gives "./b".
std::string besideProgram(const char* self, const char* program) {
    const std::string path(self);
    const auto slash = path.rfind('/');
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + program;
}

}  // namespace vxbench

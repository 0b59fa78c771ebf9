/*
 * Starts a program with posix_spawn and collects its exit status and what it wrote. Standard error
 * goes straight into a file of a temporary folder; standard output goes there too, or through a
 * pipe, socket or terminal that a thread copies into the same file. StartedProgram owns the
 * process, the folder and the thread. Collecting follows a fixed order: reap the process, join the
 * thread, then read the files.
 */
#include "support/run_program.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace vxtest {

namespace {

// Makes the channel the program writes its output into: `programEnd` for it, `readEnd` for this
// process (-1 for a closed pipe).
void openOutputChannel(ProgramOutput output, int& programEnd, int& readEnd) {
    int ends[2] = {-1, -1};
    switch (output) {
        case ProgramOutput::closedPipe:
        case ProgramOutput::pipe:
            // Close-on-exec keeps both ends out of other programs started meanwhile: a stray copy
            // of the writing end would keep the copying thread waiting. The program itself gets
            // its end through dup2, whose copy stays open across exec.
            if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
            break;
        case ProgramOutput::socket:
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
                throw std::runtime_error("cannot make a socket pair");
            break;
        case ProgramOutput::terminal: {
            // O_NOCTTY stops the new terminal from becoming this process's controlling terminal.
            ends[0] = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            const char* name = ends[0] >= 0 && ::grantpt(ends[0]) == 0 && ::unlockpt(ends[0]) == 0 ? ::ptsname(ends[0])
                                                                                                  : nullptr;
            if (name) ends[1] = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
            termios modes{};
            if (ends[1] < 0 || ::tcgetattr(ends[1], &modes) != 0) throw std::runtime_error("cannot make a terminal");
            modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // line endings as written
            ::tcsetattr(ends[1], TCSANOW, &modes);
            break;
        }
        case ProgramOutput::file:
            // Both ends stay -1, which tells startProgram that there is nothing to close or to
            // copy.
            return;
    }
    programEnd = ends[1];
    readEnd = ends[0];
    // Closed before the program starts, so that already its first write finds no reader.
    if (output == ProgramOutput::closedPipe) {
        ::close(readEnd);
        readEnd = -1;
    }
}

// Copies what arrives at `readEnd` into the file at `path` until every writer has closed it (a
// terminal tells that by an error), then closes it.
void copyUntilClosed(int readEnd, std::string path) {
    std::ofstream out(path, std::ios::binary);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(readEnd, buffer, sizeof buffer);
        // Zero is the end of a pipe or socket; a terminal whose writers are gone gives an error
        // instead. Only an interrupted read is tried again.
        if (got > 0) out.write(buffer, got);
        else if (got == 0 || errno != EINTR) break;
    }
    ::close(readEnd);
}

}  // namespace

std::vector<char*> pointers(const std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (const auto& text : texts) result.push_back(const_cast<char*>(text.c_str()));
    result.push_back(nullptr);
    return result;
}

StartedProgram::StartedProgram(pid_t pid, std::unique_ptr<TempDir> streams, std::thread drain)
    : pid_(pid), streams_(std::move(streams)), drain_(std::move(drain)) {}

// The source is left with -1 and a thread that is not joinable, so its destructor neither kills
// nor joins what now belongs to the new object.
StartedProgram::StartedProgram(StartedProgram&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), streams_(std::move(other.streams_)), drain_(std::move(other.drain_)) {}

StartedProgram::~StartedProgram() {
    // After wait() or a move pid_ is -1, which kill() would take as every process it may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // Joined after the kill, since the copying ends only when the writers have closed their end.
    if (drain_.joinable()) drain_.join();
}

bool StartedProgram::runningWhen(const std::function<bool()>& condition) const {
    for (;;) {
        if (condition()) return true;
        siginfo_t info{};
        // WNOWAIT leaves the ended process for wait() to reap. With WNOHANG the call also succeeds
        // while the program runs, but then si_pid stays 0. The condition gets one last look, as it
        // may have come true just before the end.
        if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// To be called before wait(), which gives up the process id.
void StartedProgram::signal(int number) const { ::kill(pid_, number); }

ProgramResult StartedProgram::wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // The system may reuse the id once the process is reaped, so the destructor must not kill it.
    pid_ = -1;
    // The output file is complete only when the thread has finished.
    if (drain_.joinable()) drain_.join();
    ProgramResult result;
    // A program ended by SIGKILL, signal 9, gives 128 + 9 = 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const boost::filesystem::path out = streams_->path() / "out";
    // With a closed pipe nothing creates this file, and `out` stays empty.
    if (boost::filesystem::exists(out)) result.out = readFile(out);
    result.err = readFile(streams_->path() / "err");
    return result;
}

StartedProgram startProgram(const std::string& program, const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment, const std::string& workingFolder,
                            ProgramOutput output) {
    auto streams = std::make_unique<TempDir>();
    const std::string outPath = (streams->path() / "out").string();
    const std::string errPath = (streams->path() / "err").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The program's end of its output, and this process's end to read, for the kinds other than a file.
    int programEnd = -1;
    int readEnd = -1;
    if (output == ProgramOutput::file) {
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    } else {
        openOutputChannel(output, programEnd, readEnd);
        posix_spawn_file_actions_adddup2(&actions, programEnd, 1);
    }
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in the order added, and exec follows them, so a relative program path is
    // looked up from the working folder.
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());

    // A test run in the background (SIGINT and SIGQUIT ignored), under nohup or by a CI service
    // that ignores or blocks others still starts the program as a shell would at a terminal.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t every;
    sigfillset(&every);
    // This set and the mask below take effect only through the flags passed to setflags.
    posix_spawnattr_setsigdefault(&attributes, &every);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // A session of its own: a test run at a terminal gives the program none, as on a build machine.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto argPointers = pointers(argv);
    auto envPointers = pointers(environment);
    pid_t pid = 0;
    const int failure =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // While this process held the writing end, the copying thread would never see the end of the
    // output.
    if (programEnd >= 0) ::close(programEnd);
    // posix_spawn returns the error number and does not promise to set errno.
    if (failure != 0) {
        if (readEnd >= 0) ::close(readEnd);
        throw std::runtime_error("cannot start " + program +
                                 (workingFolder.empty() ? std::string() : " in " + workingFolder) + ": " +
                                 std::strerror(failure));
    }
    std::thread drain;
    // Started only after the throw above, because destroying a joinable thread ends the whole
    // process.
    if (readEnd >= 0) drain = std::thread(copyUntilClosed, readEnd, outPath);
    return StartedProgram(pid, std::move(streams), std::move(drain));
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, const std::string& workingFolder) {
    return startProgram(program, arguments, environment, workingFolder).wait();
}

}  // namespace vxtest

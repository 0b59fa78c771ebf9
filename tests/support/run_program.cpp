#include "support/run_program.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vxtest {

namespace {

std::vector<char*> pointers(const std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (const auto& text : texts) result.push_back(const_cast<char*>(text.c_str()));
    result.push_back(nullptr);
    return result;
}

}  // namespace

StartedProgram::StartedProgram(pid_t pid, std::unique_ptr<TempDir> streams) : pid_(pid), streams_(std::move(streams)) {}

StartedProgram::StartedProgram(StartedProgram&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), streams_(std::move(other.streams_)) {}

StartedProgram::~StartedProgram() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

bool StartedProgram::runningWhen(const std::function<bool()>& condition) const {
    for (;;) {
        if (condition()) return true;
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void StartedProgram::signal(int number) const { ::kill(pid_, number); }

ProgramResult StartedProgram::wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    ProgramResult result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const boost::filesystem::path out = streams_->path() / "out";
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
    int closedPipe[2] = {-1, -1};
    if (output == ProgramOutput::closedPipe) {
        if (::pipe2(closedPipe, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
        ::close(closedPipe[0]);
        posix_spawn_file_actions_adddup2(&actions, closedPipe[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());

    // A test run in the background (SIGINT ignored) or under nohup starts the program as usual.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t standard;
    sigemptyset(&standard);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&standard, signal);
    posix_spawnattr_setsigdefault(&attributes, &standard);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto argPointers = pointers(argv);
    auto envPointers = pointers(environment);
    pid_t pid = 0;
    const int failure =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (closedPipe[1] >= 0) ::close(closedPipe[1]);
    if (failure != 0) throw std::runtime_error("cannot start " + program);
    return StartedProgram(pid, std::move(streams));
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, const std::string& workingFolder) {
    return startProgram(program, arguments, environment, workingFolder).wait();
}

}  // namespace vxtest

// Watchdog thread of a child process with a time limit.
#include "process/proc_slayer.h"

#include <algorithm>
#include <climits>
#include <csignal>

namespace zol {

_ProcSlayer::_ProcSlayer(pid_t processId, std::uint64_t timeLimitMilliseconds)
    : processId_(processId), timeLimit_(timeLimitMilliseconds) {
    if (timeLimit_ > 0xfffffffe) return;
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimit_);
    start();
}

_ProcSlayer::~_ProcSlayer() {
    stop(100);
}

std::int64_t _ProcSlayer::run() {
    if (!event().wait(static_cast<std::uint32_t>(timeLimit_))) killChild();
    return 0;
}

int _ProcSlayer::millisecondsLeft() {
    if (timeLimit_ > 0xfffffffe || result() != kNotCreated || killed_) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    if (left.count() > 0) return static_cast<int>(std::min<std::int64_t>(left.count(), INT_MAX));
    killChild();
    killed_ = true;
    return -1;
}

void _ProcSlayer::killChild() {
    // The child leads its own process group: its children go with it. The runner keeps the
    // child unreaped until the watchdog has stopped, so the id cannot be reused yet.
    if (kill(-processId_, SIGKILL) != 0) kill(processId_, SIGKILL);
}

}  // namespace zol

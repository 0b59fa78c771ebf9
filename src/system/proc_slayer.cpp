// Watchdog thread of a child process with a time limit.
#include "system/proc_slayer.h"

#include <csignal>

namespace zol {

_ProcSlayer::_ProcSlayer(pid_t processId, std::uint64_t timeLimitMilliseconds)
    : processId_(processId), timeLimit_(timeLimitMilliseconds) {
    if (timeLimit_ <= 0xfffffffe) start();
}

_ProcSlayer::~_ProcSlayer() {
    stop(100);
}

std::int64_t _ProcSlayer::run() {
    if (!event().wait(static_cast<std::uint32_t>(timeLimit_))) {
        // The child leads its own process group: its children go with it. The runner keeps
        // the child unreaped until this thread has stopped, so the id cannot be reused yet.
        if (kill(-processId_, SIGKILL) != 0) kill(processId_, SIGKILL);
    }
    return 0;
}

}  // namespace zol

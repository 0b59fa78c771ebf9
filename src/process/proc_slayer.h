// The watchdog that kills a child process (and its process group) when its time limit passes.
#pragma once

#include "process/thread.h"

#include <chrono>
#include <cstdint>

#include <sys/types.h>

namespace zol {

class _ProcSlayer : public Thread {
public:
    // Any limit above 0xfffffffe means no limit, and then no thread is started.
    _ProcSlayer(pid_t processId, std::uint64_t timeLimitMilliseconds);
    ~_ProcSlayer() override;

    std::int64_t run() override;

    // For the thread waiting for the child, when the system refused the watchdog its thread:
    // the milliseconds left of the limit (at least 1), after which this call kills the child.
    // -1 when there is nothing to keep: no limit, a watchdog thread keeps it, or the child
    // has been killed.
    int millisecondsLeft();

private:
    void killChild();

    pid_t processId_;
    std::uint64_t timeLimit_;
    std::chrono::steady_clock::time_point deadline_;
    bool killed_ = false;
};

}  // namespace zol

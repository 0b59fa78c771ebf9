// The watchdog that kills a child process (and its process group) when its time limit passes.
#pragma once

#include "system/thread.h"

#include <cstdint>

#include <sys/types.h>

namespace zol {

class _ProcSlayer : public Thread {
public:
    // Any limit above 0xfffffffe means no limit, and then no thread is started.
    _ProcSlayer(pid_t processId, std::uint64_t timeLimitMilliseconds);
    ~_ProcSlayer() override;

    std::int64_t run() override;

private:
    pid_t processId_;
    std::uint64_t timeLimit_;
};

}  // namespace zol

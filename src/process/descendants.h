// The processes a process started, and what they started in turn, found through the parent
// links of /proc: a command that stays in the client's process group has no group of its own
// that a signal could reach at once.
#pragma once

#include <cstddef>

#include <sys/types.h>

namespace zol {

// A process as a look at /proc found it.
struct FoundProcess {
    pid_t pid;
    pid_t parent;
    // Clock ticks from the system's start to the process's: with the id it names one process, so
    // one given the same id later is told apart.
    unsigned long long startTime;
    bool ended;  // a zombie, waiting for its parent to reap it
};

// The processes one look found, valid until the next look.
struct FoundProcesses {
    const FoundProcess* first = nullptr;
    std::size_t count = 0;
    const FoundProcess* begin() const { return first; }
    const FoundProcess* end() const { return first + count; }
};

// Every process below `ancestor`, however deep and however many, as one look at /proc finds
// them; a process for which `leaveOut` says true is left out with all below it. The look's
// memory grows with the number of processes on the system: it is mapped, never allocated, and
// kept for the next look. Async-signal-safe, for one thread at a time (the one that ends the
// run). Its cost grows with the processes on the whole system, so a caller that looks again and
// again spaces its looks by what one cost.
FoundProcesses findDescendants(pid_t ancestor, bool (*leaveOut)(pid_t) = nullptr);

// Sends `signal` to `process` when it is still the process the look found, not a later one
// given its id (the system may have given it away since the look): true when sent.
// Async-signal-safe.
bool signalFound(const FoundProcess& process, int signal);

}  // namespace zol

// How a signal ends the run: it is passed on to the running children's process groups, their end
// is awaited for a bounded time, the files this process holds are removed (files/own_file.h), and
// the process exits.
//
// main calls installExitSignals() before anything else. From then on SIGPIPE and SIGXFSZ are
// ignored, so a reader that goes away (`vorlandix push ... | head -1`) or a file size limit
// (`ulimit -f`) costs a write that fails and says so, never the run. Every other signal whose
// default ends the process and that is not a fault of the program itself (system/exit_signal_lock.h)
// ends the run in one place: the signal is passed on to each held child's process group and their
// end awaited, at most 10 seconds, or no longer than until a second such signal comes; whatever is
// left of those groups then is killed. Every held file is removed (or kept and named, see
// OwnFile::keepOnSignal), the keeper is reaped, and the process ends by the first signal itself,
// so that a calling shell sees the death by it (and prints 128 + its number). A signal
// ignored when the client starts (nohup, a background job) stays ignored, for the client and the
// programs it starts. SIGCHLD is set to its default, so the children's statuses are the client's.
//
// A child in the client's job (OwnChild::start) is where a shell's foreground command would be:
// while one runs, SIGINT and SIGQUIT, which the terminal sends to the whole job, are left to it,
// and the client goes on when it has ended; other signals reach it and all it started, one by one.
//
// That place runs on the main thread as a signal handler and does only async-signal-safe work:
// the lists it reads change only with these signals blocked in the changing thread and under a
// lock that no changer holds while it allocates (system/exit_signal_lock.h). A file is held from
// the moment it exists, whichever thread makes it; a child started on another thread than the
// main one may miss the signal in the moment between its start and its hold.
#pragma once

#include <sys/types.h>

#include <functional>

namespace zol {

void installExitSignals();

// In a child between fork and exec (async-signal-safe): the signals the client ignores for itself
// back to the dispositions the client got, and the exit signals unblocked again, so the program
// started gets what the client got.
void restoreSignalsForExec();

// Ends the run by `signal` as if it had come now (see above); returns only when the signal is
// ignored, or when called on another thread than the main one, which ends the run meanwhile.
void endRunBySignal(int signal);

struct HeldChild;

// The running child, leader of a process group of its own, that a signal ending the run is passed
// on to, and that the keeper watches from the child's start to its release (process/child_keeper.h).
class OwnChild {
public:
    OwnChild() = default;
    ~OwnChild() { release(); }
    OwnChild(const OwnChild&) = delete;
    OwnChild& operator=(const OwnChild&) = delete;

    // Runs `fork` (which forks, never returns in the child, and gives the child's id or -1; the
    // child makes itself the leader of a new process group and tells the keeper) with the exit signals held back until
    // the child is held, so none falls in between. Returns what `fork` returned.
    // With `inClientJob`, the child stays in the client's process group instead (it neither
    // leads a group nor is told to the keeper).
    pid_t start(const std::function<pid_t()>& fork, bool inClientJob = false);

    // Lets the child go. Call it once the child has ended and before it is reaped, so that no
    // signal reaches an id the system may already have given to another process.
    void release() noexcept;

private:
    HeldChild* entry_ = nullptr;
};

}  // namespace zol

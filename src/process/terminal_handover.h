// The controlling terminal handed to a child's process group while the child runs, as a
// job-control shell hands it to a job, when the client is the terminal's foreground job.
//
// A child leads a process group of its own (process/exit_signals.h). At a terminal that group
// would be in the background: reading the terminal would stop it, and Ctrl-C and Ctrl-Z would
// reach the client alone. So while the child runs its group is the foreground one, and the
// client takes the terminal back, in the modes it had, when the child stops or ends:
// - Ctrl-Z stops the child; the client then stops its own job with the same signal, and when
//   it is continued in the foreground (`fg`) it gives the terminal back, in the modes the child
//   had, and continues the child.
// - Ctrl-C or Ctrl-\ ends the child; the client then sends the signal to its own job, as the
//   terminal would have, so the whole job ends.
// Without a controlling terminal, or in its background, nothing is handed over.
#pragma once

#include <sys/types.h>

namespace zol {

class TerminalHandover {
public:
    // Opens the controlling terminal when the client is its foreground job; otherwise the
    // handover stays inactive. One handover is active at a time in a process.
    TerminalHandover();
    ~TerminalHandover();
    TerminalHandover(const TerminalHandover&) = delete;
    TerminalHandover& operator=(const TerminalHandover&) = delete;

    bool active() const { return fd_ >= 0; }

    // In the child between fork and exec, once it leads its own group (async-signal-safe).
    void giveToOwnGroup() const;
    // In the client after the fork, once the child's group exists: both sides hand the terminal
    // over, so the child never meets it in the background whichever runs first.
    void giveTo(pid_t group);
    // The child was stopped by `signal`: see above. Returns once the child is continued.
    void stopWith(pid_t group, int signal);
    // The child has ended, by `endSignal` when not 0: the terminal is the client's again, in the
    // modes it had, and a Ctrl-C or Ctrl-\ that ended the child while it held the terminal
    // reaches the client's job (and so the client) as well.
    void takeBack(int endSignal = 0);

private:
    int fd_ = -1;
};

// For the handler of a signal that ends the run (async-signal-safe): the terminal back to the
// client in the modes it had, when a child holds it.
void takeTerminalBackOnExit();

}  // namespace zol

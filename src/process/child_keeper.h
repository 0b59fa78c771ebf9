// The keeper: a small process, outside the client's process group and session, that ends the
// process groups of the client's children when the client itself ends without doing so (an
// outer SIGKILL, a crash, a time limit that kills the client's whole group).
//
// The keeper sees the client's end through a pipe whose only writer is the client: the write
// end is close-on-exec, and a child drops it with its exec. Each child tells the keeper its own
// process group before it runs its program, and the client tells it when the child has ended,
// before reaping it; so the keeper only ever signals groups that are still the client's, whose
// ids the system cannot have given away. When the pipe closes with groups still told, the keeper
// sends them SIGTERM (and SIGCONT, so a stopped one hears it), gives them half a second, kills
// what is left and exits. A client that ends normally has told it every end: it just exits.
//
// The keeper is the client's own child in a session of its own, away from the terminal's signals
// and the client's group; the client reaps it when it ends (stopChildKeeper), so none is left
// as a zombie where nothing else reaps. It holds no descriptor of the client's but its end of
// the pipe, and it works wherever a thread forks.
#pragma once

#include <sys/types.h>

namespace zol {

// Starts the keeper, once per process, when it is not running yet. Not async-signal-safe; call
// it before the child that should be kept is forked. Without a keeper (the system refused the
// pipe or a process) children run as before.
void startChildKeeper();

// In a child between fork and exec, once it leads its own process group: tells the keeper that
// group. Async-signal-safe.
void keepOwnGroup();

// For the client, once the child that leads `group` has ended and before it is reaped: the
// keeper forgets the group. Async-signal-safe.
void releaseGroup(pid_t group);

// The keeper's process id, -1 when none runs. Async-signal-safe.
pid_t childKeeper();

// At the client's end, normal or by a signal, once no child is left to keep: closes the pipe and
// reaps the keeper, waiting at most a second. Async-signal-safe.
void stopChildKeeper();

}  // namespace zol

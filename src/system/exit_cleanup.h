// What a run that a signal ends must not leave behind: the files this process made and still
// holds, and the child process it waits for.
//
// main calls installExitSignals() before anything else. From then on SIGPIPE is ignored, so a
// reader that goes away (`vorlandix push ... | head -1`) costs a write, never the run. SIGINT,
// SIGTERM and SIGHUP end the run in one place: the signal is passed on to each held child and
// its end awaited, every held file is removed (or kept and named, see keepOnSignal) and the
// process exits with 128 + the signal's number. A signal ignored when the client starts (nohup,
// a background job) stays ignored.
//
// That place runs on the main thread as a signal handler and does only async-signal-safe work:
// the lists it reads change only with these signals blocked in the changing thread and under a
// lock that no changer holds while it allocates. A file is held from the moment it exists,
// whichever thread makes it; a child started on another thread than the main one may miss the
// signal in the moment between its start and its hold.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace zol {

void installExitSignals();

// In a child between fork and exec (async-signal-safe): SIGPIPE back to its default and the
// exit signals unblocked again, so the program started gets the dispositions the client got.
void restoreSignalsForExec();

struct HeldFile;
struct HeldChild;

// A file this process made. While it is held, a signal that ends the run removes it. Dropping
// the hold (the destructor, release()) leaves the file as it is. Every file the client makes
// for the time of a run (a report, a change log, a result file, a copy on its way to the
// user's file) is to be made with create(), so that a signal never leaves it behind.
class OwnFile {
public:
    OwnFile() = default;
    ~OwnFile() { release(); }
    OwnFile(OwnFile&& other) noexcept;
    OwnFile& operator=(OwnFile&& other) noexcept;
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;

    // Makes a new file (mode 0600, never through a link) at `path` or, when that name is taken
    // by anything, at the same name with a random part before its extension
    // ("vorlandix.result-1.xml" becomes "vorlandix.result-1.Xq3ZkT.xml"); nothing already there
    // is touched. The file is held from the moment it exists; path() names it. Returns its open
    // descriptor (close-on-exec) for the caller to close; raises zol::ErrorBase naming the path
    // when no file can be made.
    int create(const std::string& path);
    // The same, giving -1 with errno set instead of raising, for callers that word the reason.
    int tryCreate(const std::string& path);

    bool held() const { return entry_ != nullptr; }
    // The file made; empty when nothing is held.
    const std::string& path() const;

    // A signal keeps the file from now on and prints `note` (such as where it stays): it is the
    // only copy of finished work. removeOnSignal() goes back to removing it.
    void keepOnSignal(const std::string& note);
    void removeOnSignal();

    // Removes the file (or an empty folder something put in its place) and lets it go; a file
    // already gone counts as removed. remove() raises zol::ErrorBase naming the file when it
    // cannot; discard() ignores that.
    void remove();
    void discard() noexcept;
    // Lets the file go as it is.
    void release() noexcept;

private:
    HeldFile* entry_ = nullptr;
};

// The running child a signal that ends the run is passed on to.
class OwnChild {
public:
    OwnChild() = default;
    ~OwnChild() { release(); }
    OwnChild(const OwnChild&) = delete;
    OwnChild& operator=(const OwnChild&) = delete;

    // Runs `fork` (which forks, never returns in the child, and gives the child's id or -1)
    // with the exit signals held back until the child is held, so none falls in between.
    // `ownGroup`: the child leads a process group of its own, and the whole group gets the
    // signal; a child in the client's group gets it only when it did not get it from the
    // terminal already. Returns what `fork` returned.
    pid_t start(const std::function<pid_t()>& fork, bool ownGroup);

    // Lets the child go. Call it once the child has ended and before it is reaped, so that no
    // signal reaches an id the system may already have given to another process.
    void release() noexcept;

private:
    HeldChild* entry_ = nullptr;
};

}  // namespace zol

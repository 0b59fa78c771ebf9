// The files this process made for the time of a run, which a signal that ends the run removes
// (or keeps and names) before the process exits.
#pragma once

#include <string>

namespace zol {

struct HeldFile;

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

    // Holds a file this process has just made by other means (no other process's file): from now
    // on it is handled as one made by create().
    void hold(const std::string& path);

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

// For the exit handler, with the exit-signal lock taken for good (async-signal-safe): removes
// every held file, or prints its note when it is to be kept.
void removeHeldFilesOnExit();

}  // namespace zol

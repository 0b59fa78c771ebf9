// The lock that every client process takes before it changes a file others of its kind change as
// well (the configuration), so that a change made from the file as it is never loses another's.
//
// It is the kernel's lock (flock) on a file "<name>.lock" beside the file. The kernel lets it go
// with the process however the process ends, so a client killed while it holds it, even by
// SIGKILL, blocks no later change. The lock file is removed when the lock is let go and by a
// signal that ends the run; a kill that no process can catch leaves it behind, empty, and the
// next process takes it as if new. In a folder that takes no new file (where the file can only
// be written in place), the lock is on the file itself.
#pragma once

#include "files/own_file.h"

#include <chrono>
#include <string>

namespace zol {

class FileLock {
public:
    enum class Outcome {
        held,
        no_folder,      // the folder for the file is not there, or is no folder
        folder_locked,  // the folder takes no new file, and no file is there to lock
        timed_out,      // another process held it for all the time given
        failed,         // the lock file could not be made, opened or locked
    };

    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock for changing the file at `path`, waiting up to `wait` on the monotonic
    // clock while another process holds it.
    Outcome take(const std::string& path, std::chrono::milliseconds wait);
    bool held() const { return descriptor_ >= 0; }
    // Why the lock was not taken, worded to follow "because"; it names the lock file.
    const std::string& reason() const { return reason_; }
    // The file locked: the lock file, or the file itself.
    const std::string& lockPath() const { return lockPath_; }
    // Lets the lock go, removing the lock file first: no other process can have made another
    // file of its name while it is held.
    void release() noexcept;

private:
    Outcome fail(Outcome outcome, std::string reason);

    int descriptor_ = -1;
    OwnFile lockFile_;
    std::string lockPath_;
    std::string reason_;
};

}  // namespace zol

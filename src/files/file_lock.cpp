// Taking and letting go of the kernel's lock on a lock file beside a file.
#include "files/file_lock.h"

#include "files/file_descriptor.h"

#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zol {

namespace {

// The folder refuses a new file to this user; nothing is wrong with the disk or the path.
bool refusedByFolder(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Opens the lock file, making it when it is not there: -1 with errno set when neither can be done.
// It holds nothing and is readable by every user, so that a lock left by another user of the
// file (root's, after `sudo`) can be taken and removed by the next save all the same.
int openLockFile(const std::string& path) {
    for (;;) {
        const int made = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (made >= 0) {
            (void)::fchmod(made, 0644);  // whatever the umask
            return made;
        }
        if (errno != EEXIST) return -1;
        const int found = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (found >= 0 || errno != ENOENT) return found;
        // Removed by the process that held it meanwhile: make it again.
    }
}

std::string secondsText(std::chrono::milliseconds wait) {
    std::ostringstream text;
    text << static_cast<double>(wait.count()) / 1000;
    return text.str();
}

std::string noFolder(const std::string& path, int error) {
    const boost::filesystem::path file(path);
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : std::string(".");
    return error == ENOTDIR ? "\"" + folder + "\" is not a folder" : "the folder \"" + folder + "\" does not exist";
}

}  // namespace

FileLock::Outcome FileLock::fail(Outcome outcome, std::string reason) {
    reason_ = std::move(reason);
    return outcome;
}

FileLock::Outcome FileLock::take(const std::string& path, std::chrono::milliseconds wait) {
    release();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        lockPath_ = path + ".lock";
        bool ownLockFile = true;
        int descriptor = openLockFile(lockPath_);
        if (descriptor < 0) {
            const int error = errno;
            if (error == ENOENT || error == ENOTDIR) return fail(Outcome::no_folder, noFolder(path, error));
            struct stat there {};
            if (!refusedByFolder(error) || ::lstat(lockPath_.c_str(), &there) == 0)
                return fail(Outcome::failed, "its lock \"" + lockPath_ + "\" cannot be made or opened: " + std::strerror(error));
            // Such a file can only be written in place; it is its own lock then.
            lockPath_ = path;
            ownLockFile = false;
            descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (descriptor < 0 && errno == ENOENT)
                return fail(Outcome::folder_locked, "the folder of \"" + path + "\" takes no new file: " + std::strerror(error));
            if (descriptor < 0) return fail(Outcome::failed, std::string("opening it to lock it failed: ") + std::strerror(errno));
        }
        FileDescriptor opened(descriptor);
        struct stat locked {};
        if (::fstat(descriptor, &locked) != 0 || !S_ISREG(locked.st_mode))
            return fail(Outcome::failed, "its lock \"" + lockPath_ + "\" is no regular file");
        for (auto pause = std::chrono::milliseconds(1);; pause = std::min(2 * pause, std::chrono::milliseconds(20))) {
            if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) break;
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK)
                return fail(Outcome::failed, "locking \"" + lockPath_ + "\" failed: " + std::strerror(errno));
            if (std::chrono::steady_clock::now() >= deadline)
                return fail(Outcome::timed_out, "another process holds its lock \"" + lockPath_ +
                                                     "\" and did not let it go within " + secondsText(wait) + " seconds");
            std::this_thread::sleep_for(pause);
        }
        // The process that held it may have removed it meanwhile (and another made a new one):
        // a lock on a file that no longer has the name is no lock.
        struct stat named {};
        if (::lstat(lockPath_.c_str(), &named) != 0 || named.st_dev != locked.st_dev || named.st_ino != locked.st_ino)
            continue;
        if (ownLockFile) lockFile_.hold(lockPath_);
        descriptor_ = opened.release();
        return Outcome::held;
    }
}

void FileLock::release() noexcept {
    if (descriptor_ < 0) return;
    lockFile_.discard();
    ::close(std::exchange(descriptor_, -1));
}

}  // namespace zol

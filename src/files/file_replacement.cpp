// Replacing a user's file: by a rename where that keeps the file as it was, else in place.
#include "files/file_replacement.h"

#include "files/file_descriptor.h"
#include "files/given_descriptors.h"
#include "files/link_chain.h"
#include "files/own_file.h"
#include "system/exit_signal_lock.h"
#include "system/paths.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace zol {

namespace {

using Outcome = FileReplacement::Outcome;

// Puts the new content into the open file: empty, or why it failed (worded to follow "because").
using Fill = std::function<std::string(int descriptor)>;

// The longest file name the usual file systems take.
constexpr std::size_t kMaxNameLength = 255;
// What the temporary name adds to the file's: "." before it, ".vorlandix" after it and, when
// that name is taken, ".XXXXXX" before the ".vorlandix".
constexpr std::size_t kTemporaryNameAffixes = 1 + 7 + 10;

std::string failedBecause(const std::string& doing, int error) { return doing + " failed: " + std::strerror(error); }

FileReplacement failure(Outcome outcome, std::string reason, bool earlierKept = false) {
    FileReplacement result;
    result.outcome = outcome;
    result.reason = std::move(reason);
    result.earlierKept = earlierKept;
    return result;
}

// Read where the kernel shows it: setting the mask to learn it changes, for that moment, the mode
// of files other threads create (without /proc it is done so that they can only get narrower).
mode_t fileCreationMask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}

mode_t newFileMode(const ReplaceOptions& options) {
    return options.ownerOnly || options.privateWhenNew ? 0600 : 0666 & ~fileCreationMask();
}

// The temporary file's name: the file's own behind a dot, cut (never inside a UTF-8 character)
// so that the whole always fits in a folder, whatever the length of the file's name.
std::string temporaryName(const std::string& name) {
    std::size_t kept = std::min(name.size(), kMaxNameLength - kTemporaryNameAffixes);
    while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
    std::string temporary(".");
    temporary.append(name, 0, kept).append(".vorlandix");
    return temporary;
}

// Empty when what was written is on the disk. Pipes, terminals and devices keep nothing to flush.
std::string flushed(int descriptor, bool regular) {
    if (::fsync(descriptor) == 0 || (!regular && (errno == EINVAL || errno == EROFS || errno == ENOTSUP))) return {};
    return failedBecause("writing it", errno);
}

// Closes what was written and tells whether everything reached the file (a network file system
// may tell a failed write only now).
std::string closed(int descriptor, std::string why) {
    if (::close(descriptor) != 0 && why.empty() && errno != EINTR) return failedBecause("writing it", errno);
    return why;
}

// Tells the caller that the new content is whole, with the exit signals held back until it knows.
void reportWhole(const ReplaceOptions& options) {
    if (!options.whenWhole) return;
    const ExitSignalsDeferred deferred;
    options.whenWhole();
}

FileReplacement writeIntoOwnDescriptor(int number, const ReplaceOptions& options, const Fill& fill) {
    // What the run printed before comes before the report.
    std::cout.flush();
    std::cerr.flush();
    const int descriptor = ::fcntl(number, F_DUPFD_CLOEXEC, 3);
    if (descriptor < 0) {
        const std::string which = "descriptor " + std::to_string(number);
        return failure(Outcome::failed, errno == EBADF ? "this process has no open " + which
                                                       : failedBecause("using this process's " + which, errno));
    }
    struct stat status {};
    const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    std::string why = fill(descriptor);
    // Held from the end of the writing, which may wait for a reader, until the caller knows.
    const ExitSignalsDeferred deferred;
    if (why.empty()) why = flushed(descriptor, regular);
    why = closed(descriptor, std::move(why));
    if (!why.empty()) return failure(Outcome::failed, why);
    reportWhole(options);
    return {};
}

// How the file to write in place is opened.
enum class Opening {
    existing,     // what lstat found at the path, never through a link put there since
    throughLink,  // what a link at the path leads to; made when it is not there
    made,         // a new file, made here
};

// Why the file could not be opened for writing in place.
FileReplacement notOpened(const std::string& path, Opening opening, int error) {
    struct stat status {};
    const bool there = ::stat(path.c_str(), &status) == 0;
    if (error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY)
        return failure(Outcome::not_writable, std::string("it may not be written: ") + std::strerror(error), there);
    if (error == EISDIR) return failure(Outcome::not_regular, "it is a folder");
    if (error == ENXIO && there && S_ISFIFO(status.st_mode))
        return failure(Outcome::not_regular, "it is a FIFO that no process reads");
    if (error == ENXIO && there && S_ISSOCK(status.st_mode)) return failure(Outcome::not_regular, "it is a socket");
    if (error == ELOOP && opening == Opening::throughLink)
        return failure(Outcome::not_writable, failedBecause("following its link", error));
    return failure(Outcome::failed, failedBecause("opening it", error), there && opening != Opening::made);
}

// Why nothing can be made at a path where nothing is yet; empty when it may.
std::string noFolderFor(const std::string& folder) {
    boost::system::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (!fs::exists(status)) return "the folder \"" + folder + "\" does not exist";
    if (!fs::is_directory(status)) return "\"" + folder + "\" is not a folder";
    return {};
}

// The path the system gives the open file now, for removing a file made through a link.
std::string openFilePath(int descriptor) {
    boost::system::error_code error;
    const fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error);
    return error || !path.is_absolute() ? std::string() : path.string();
}

// Writes into the file itself, from its start, as `cp` does: its names, owner and mode stay as
// they are. A regular file that was there is emptied and written with the exit signals held
// back, so that a signal never leaves it torn: the write is bounded by the new content, and the
// signal ends the run right after. A file made here is removed again when the writing fails or a
// signal ends the run, so a failure never leaves a part of it behind.
FileReplacement writeInPlace(const std::string& path, Opening opening, const ReplaceOptions& options,
                             const Fill& fill) {
    // Non-blocking, so that a FIFO no process reads cannot hold the run; the writes wait all the same.
    const int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC;
    int descriptor = -1;
    bool made = opening == Opening::made;
    OwnFile madeFile;
    {
        // A file made here is held before a signal may end the run.
        const ExitSignalsDeferred deferred;
        if (made) {
            descriptor = ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW, newFileMode(options));
            if (descriptor >= 0) madeFile.hold(path);
        } else {
            descriptor = ::open(path.c_str(), flags | (opening == Opening::existing ? O_NOFOLLOW : 0));
            if (descriptor < 0 && errno == ENOENT && opening == Opening::throughLink) {
                descriptor = ::open(path.c_str(), flags | O_CREAT, newFileMode(options));
                made = descriptor >= 0;
                if (made) {
                    const std::string madePath = openFilePath(descriptor);
                    if (!madePath.empty()) madeFile.hold(madePath);
                } else if (errno == ENOENT) {
                    const std::string end = followLinkChain(path).target;
                    const fs::path file(end);
                    std::string why = noFolderFor(file.has_parent_path() ? file.parent_path().string() : ".");
                    if (!why.empty()) return failure(Outcome::no_folder, std::move(why));
                    errno = ENOENT;
                }
            }
        }
    }
    if (descriptor < 0) return notOpened(path, opening, errno);
    struct stat status {};
    const auto failed = [&](std::string why, bool kept, bool lost) {
        FileReplacement result = failure(Outcome::failed, std::move(why), kept);
        result.earlierLost = lost;
        if (made && madeFile.held()) {
            const std::string madePath = madeFile.path();
            try {
                madeFile.remove();
                result.partRemoved = true;
            } catch (const std::exception&) {
                result.partLeftIn = madePath;
            }
        }
        return result;
    };
    if (::fstat(descriptor, &status) != 0) {
        const int error = errno;
        ::close(descriptor);
        return failed(failedBecause("looking at it", error), !made, false);
    }
    const bool regular = S_ISREG(status.st_mode);
    const bool emptied = regular && !made && status.st_size > 0;
    std::optional<ExitSignalsDeferred> deferred;
    if (regular && !made) deferred.emplace();
    std::string why;
    if (options.ownerOnly && regular && (status.st_mode & 07777) != 0600 && ::fchmod(descriptor, 0600) != 0)
        why = failedBecause("making it private", errno);
    else if (emptied && ::ftruncate(descriptor, 0) != 0)
        why = failedBecause("emptying it", errno);
    if (!why.empty()) {
        ::close(descriptor);
        return failed(why, !made, false);
    }
    why = fill(descriptor);
    // A file written whole is not lost to a signal between its end and the caller's knowing.
    if (!deferred) deferred.emplace();
    if (why.empty()) why = flushed(descriptor, regular);
    why = closed(descriptor, std::move(why));
    if (why.empty()) {
        madeFile.release();  // it is the user's file now
        reportWhole(options);
        return {};
    }
    return failed(why, false, emptied);
}

// Only a file the rename leaves as the user knows it: one name, and an owner this user can give
// the new file (root any; others their own). The group is tried on the new file itself.
bool renameKeepsIt(const struct stat& status) {
    const uid_t self = ::geteuid();
    return status.st_nlink == 1 && (self == 0 || status.st_uid == self);
}

// A file with extended attributes (an access ACL, a user's own attributes) would lose them to a
// rename, and an ACL's mask would turn into the new file's group bits. The security label that
// a system gives every file is left out: the folder's rules give the new file its own.
bool carriesAttributes(const std::string& path) {
    ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
    if (size <= 0) return false;  // none, or a file system that keeps none
    std::string names(static_cast<std::size_t>(size), '\0');
    size = ::llistxattr(path.c_str(), names.data(), names.size());
    if (size < 0) return errno == ERANGE;  // more came meanwhile
    names.resize(static_cast<std::size_t>(size));
    for (std::size_t start = 0; start < names.size();) {
        const std::size_t end = std::min(names.find('\0', start), names.size());
        if (names.compare(start, end - start, "security.selinux") != 0 && end > start) return true;
        start = end + 1;
    }
    return false;
}

// Gives the new file the earlier one's owner and group; false when this user cannot.
bool takeOwnerOf(int descriptor, const struct stat& earlier) {
    struct stat made {};
    if (::fstat(descriptor, &made) != 0) return false;
    if (made.st_uid == earlier.st_uid && made.st_gid == earlier.st_gid) return true;
    return ::fchown(descriptor, earlier.st_uid, earlier.st_gid) == 0;
}

// Writes a temporary file beside the path and renames it over whatever is there: the `earlier`
// file, or nothing (a link not to follow counts as nothing). An earlier file that this user cannot
// give its owner, group or mode, or whose folder refuses the temporary file or the rename, is
// written in place.
FileReplacement replaceByRename(const std::string& path, const struct stat* earlier, const ReplaceOptions& options,
                                const Fill& fill) {
    const fs::path file(path);
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : std::string(".");
    if (!earlier) {
        if (std::string why = noFolderFor(folder); !why.empty()) return failure(Outcome::no_folder, why);
    }
    const auto inPlace = [&] { return writeInPlace(path, Opening::existing, options, fill); };

    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        const int error = errno;
        if (earlier) return inPlace();
        return failure(Outcome::folder_locked, "the folder \"" + folder + "\" takes no new file: " + std::strerror(error));
    }
    // Held, so that a signal ending the run removes it.
    OwnFile temporary;
    const int descriptor = temporary.tryCreate((fs::path(folder) / temporaryName(file.filename().string())).string());
    if (descriptor < 0) {
        const int error = errno;
        if (error == ENAMETOOLONG)
            return earlier ? inPlace() : writeInPlace(path, Opening::made, options, fill);
        // Beside a file, only a refusal is the folder's: a full disk, say, is a failure.
        if (earlier && error != EACCES && error != EPERM && error != EROFS)
            return failure(Outcome::failed, failedBecause("making a file in \"" + folder + "\"", error), true);
        if (earlier) return inPlace();
        return failure(Outcome::folder_locked, "the folder \"" + folder + "\" takes no new file: " + std::strerror(error));
    }
    if (earlier && !takeOwnerOf(descriptor, *earlier)) {
        ::close(descriptor);
        temporary.discard();
        return inPlace();
    }
    std::string why = fill(descriptor);
    // Private until it takes the file's place.
    const mode_t mode = options.ownerOnly ? 0600 : earlier ? earlier->st_mode & 07777 : newFileMode(options);
    if (why.empty() && ::fchmod(descriptor, mode) != 0) why = failedBecause("setting its mode", errno);
    struct stat made {};
    const bool modeKept = why.empty() && ::fstat(descriptor, &made) == 0 && (made.st_mode & 07777) == mode;
    if (why.empty()) why = flushed(descriptor, true);
    why = closed(descriptor, std::move(why));
    if (why.empty() && earlier && !modeKept) {
        temporary.discard();
        return inPlace();
    }
    int renameError = 0;
    if (why.empty()) {
        // Held from the rename until the caller knows that the file is whole.
        const ExitSignalsDeferred deferred;
        if (::rename(temporary.path().c_str(), path.c_str()) == 0) {
            temporary.release();  // it is the file now
            reportWhole(options);
            return {};
        }
        renameError = errno;
    }
    // A file mounted on its own (a container's bind mount), a folder whose sticky bit keeps the
    // file its owner's, and the like.
    if (earlier && (renameError == EPERM || renameError == EBUSY || renameError == EXDEV || renameError == ENAMETOOLONG)) {
        temporary.discard();
        return inPlace();
    }
    if (renameError != 0) why = failedBecause("putting it in place", renameError);
    temporary.discard();
    return failure(Outcome::failed, why, earlier != nullptr);
}

FileReplacement replace(const std::string& path, const ReplaceOptions& options, const Fill& fill) {
    if (!path.empty() && path.front() != '/' && workingFolder().empty())
        return failure(Outcome::no_folder, "it is a relative path and the working folder no longer exists");
    if (const int own = descriptorNamed(path); own >= 0) {
        // Never a descriptor the client opened for itself.
        if (!wasGivenDescriptor(own))
            return failure(Outcome::not_writable,
                           "it names descriptor " + std::to_string(own) + ", which this process was not given");
        return writeIntoOwnDescriptor(own, options, fill);
    }
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        // A folder on the way that is missing or no folder is told about by the folder check.
        if (errno != ENOENT && errno != ENOTDIR) return failure(Outcome::not_writable, failedBecause("looking at it", errno));
        return replaceByRename(path, nullptr, options, fill);
    }
    // The system follows the link, under its own rules for links others planted in shared folders.
    if (S_ISLNK(status.st_mode))
        return options.followLinks ? writeInPlace(path, Opening::throughLink, options, fill)
                                   : replaceByRename(path, nullptr, options, fill);
    if (S_ISDIR(status.st_mode)) return failure(Outcome::not_regular, "it is a folder");
    if (!S_ISREG(status.st_mode)) return writeInPlace(path, Opening::existing, options, fill);
    // The rename would replace even a file the user made read-only: the right to write it decides.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return failure(Outcome::not_writable, std::string("it may not be written: ") + std::strerror(errno), true);
    if (!renameKeepsIt(status) || carriesAttributes(path)) return writeInPlace(path, Opening::existing, options, fill);
    return replaceByRename(path, &status, options, fill);
}

}  // namespace

bool namesStandardOutput(const std::string& path) {
    if (!wasGivenDescriptor(STDOUT_FILENO)) return false;
    if (descriptorNamed(path) == STDOUT_FILENO) return true;
    // Any other name of the very file or pipe the output goes to.
    struct stat output {};
    struct stat named {};
    return ::fstat(STDOUT_FILENO, &output) == 0 && (S_ISREG(output.st_mode) || S_ISFIFO(output.st_mode)) &&
           ::stat(path.c_str(), &named) == 0 && named.st_dev == output.st_dev && named.st_ino == output.st_ino;
}

std::string FileReplacement::aftermath() const {
    if (partRemoved) return "; the part written is removed again";
    if (!partLeftIn.empty()) return "; the part written could not be removed and stays in \"" + partLeftIn + "\"";
    if (earlierLost) return "; the earlier content of that file is lost";
    if (earlierKept) return "; the file there is unchanged";
    return {};
}

FileReplacement replaceFileContent(const std::string& path, std::string_view content, const ReplaceOptions& options) {
    return replace(path, options, [content](int descriptor) {
        const int error = writeAll(descriptor, content);
        return error ? failedBecause("writing it", error) : std::string();
    });
}

FileReplacement copyIntoFile(const std::string& source, const std::string& target, std::function<void()> whenWhole) {
    // Opened first: a file written in place is emptied before the copy starts.
    const FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        struct stat status {};
        return failure(Outcome::failed, failedBecause("reading \"" + source + "\"", errno),
                       ::lstat(target.c_str(), &status) == 0);
    }
    ReplaceOptions options;
    options.whenWhole = std::move(whenWhole);
    return replace(target, options, [&source, &in](int descriptor) {
        // From its start each time: a refused rename writes the file again, in place.
        if (::lseek(in.get(), 0, SEEK_SET) != 0) return failedBecause("reading \"" + source + "\"", errno);
        std::vector<char> buffer(256 * 1024);
        for (;;) {
            const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
            if (got == 0) return std::string();
            if (got < 0) {
                if (errno == EINTR) continue;
                return failedBecause("reading \"" + source + "\"", errno);
            }
            if (const int error = writeAll(descriptor, std::string_view(buffer.data(), static_cast<std::size_t>(got))))
                return failedBecause("writing it", error);
        }
    });
}

}  // namespace zol

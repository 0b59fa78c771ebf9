// Replacing a user's file through a private file beside it and a rename.
#include "files/file_replacement.h"

#include "files/file_descriptor.h"
#include "files/own_file.h"
#include "system/paths.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace zol {

namespace {

using Outcome = FileReplacement::Outcome;

// Puts the new content into the open file: empty, or why it failed (worded to follow "because").
using Fill = std::function<std::string(int descriptor)>;

constexpr int kMaxLinks = 40;  // as the kernel allows in one path

std::string failedBecause(const std::string& doing, int error) { return doing + " failed: " + std::strerror(error); }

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

// The file a path stands for. With `followLinks` the chain of links is followed to its end,
// which may not exist yet; without it a link at the path counts as nothing there.
struct Target {
    std::string path;
    struct stat status {};
    bool exists = false;
    int error = 0;  // the path could not be looked at
};

Target resolve(const std::string& path, bool followLinks) {
    Target target{path};
    for (int links = 0;; ++links) {
        if (::lstat(target.path.c_str(), &target.status) != 0) {
            // A folder on the way that is missing or no folder is told about by the folder check.
            if (errno != ENOENT && errno != ENOTDIR) target.error = errno;
            return target;
        }
        if (!S_ISLNK(target.status.st_mode) || !followLinks) {
            target.exists = !S_ISLNK(target.status.st_mode);
            return target;
        }
        if (links == kMaxLinks) {
            target.error = ELOOP;
            return target;
        }
        boost::system::error_code error;
        const fs::path next = fs::read_symlink(target.path, error);
        if (error) {
            target.error = error.value();
            return target;
        }
        target.path = next.is_absolute() ? next.string() : (fs::path(target.path).parent_path() / next).string();
    }
}

// Why nothing can be written at the target before anything is tried; empty when it may be.
FileReplacement refusal(const Target& target, const std::string& folder) {
    if (target.error != 0) return {Outcome::not_writable, failedBecause("looking at it", target.error)};
    if (target.exists) {
        if (!S_ISREG(target.status.st_mode)) return {Outcome::not_regular, "it is not a regular file"};
        // The rename would replace even a file the user made read-only: the right to open it for
        // writing decides.
        if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0)
            return {Outcome::not_writable, std::string("it may not be written: ") + std::strerror(errno), true};
        return {};
    }
    boost::system::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (!fs::exists(status)) return {Outcome::no_folder, "the folder \"" + folder + "\" does not exist"};
    if (!fs::is_directory(status)) return {Outcome::no_folder, "\"" + folder + "\" is not a folder"};
    return {};
}

// The new file gets what the old one had: its permissions, and its owner and group where this
// user may give them (root always; others the group when they belong to it).
std::string settle(int descriptor, const Target& target, const ReplaceOptions& options) {
    if (target.exists) {
        struct stat made {};
        if (::fstat(descriptor, &made) == 0 &&
            (made.st_uid != target.status.st_uid || made.st_gid != target.status.st_gid) &&
            ::fchown(descriptor, target.status.st_uid, target.status.st_gid) != 0)
            (void)!::fchown(descriptor, static_cast<uid_t>(-1), target.status.st_gid);
    }
    const mode_t mode = options.ownerOnly ? 0600
                        : target.exists ? target.status.st_mode & 0777
                        : options.privateWhenNew ? 0600
                                                 : 0666 & ~fileCreationMask();
    if (::fchmod(descriptor, mode) != 0) return failedBecause("setting its mode", errno);
    if (::fsync(descriptor) != 0) return failedBecause("writing it", errno);
    return {};
}

// For a file whose folder takes no new one: overwritten from its start and cut to the new length.
FileReplacement writeInPlace(const Target& target, const Fill& fill, bool ownerOnly) {
    const int descriptor = ::open(target.path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return {Outcome::failed, failedBecause("opening it", errno), true};
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return {Outcome::not_regular, "it is not a regular file"};
    }
    if (ownerOnly && ::fchmod(descriptor, 0600) != 0) {
        const int error = errno;
        ::close(descriptor);
        return {Outcome::failed, failedBecause("setting its mode", error), true};
    }
    std::string why = fill(descriptor);
    if (why.empty()) {
        const off_t end = ::lseek(descriptor, 0, SEEK_CUR);
        if (end < 0 || ::ftruncate(descriptor, end) != 0 || ::fsync(descriptor) != 0) why = failedBecause("writing it", errno);
    }
    if (::close(descriptor) != 0 && why.empty() && errno != EINTR) why = failedBecause("writing it", errno);
    if (!why.empty()) return {Outcome::failed, why};
    return {};
}

FileReplacement replace(const std::string& path, const ReplaceOptions& options, const Fill& fill) {
    if (!path.empty() && path.front() != '/' && workingFolder().empty())
        return {Outcome::no_folder, "it is a relative path and the working folder no longer exists"};
    const Target target = resolve(path, options.followLinks);
    const fs::path file(target.path);
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : std::string(".");
    if (FileReplacement refused = refusal(target, folder); !refused.done()) return refused;
    const bool hadFile = target.exists;

    // The folder takes no new file from this user, or none at all (as in /proc).
    const auto locked = [&](int error) -> FileReplacement {
        if (hadFile && options.inPlaceWhenFolderLocked) return writeInPlace(target, fill, options.ownerOnly);
        return {Outcome::folder_locked, "the folder \"" + folder + "\" takes no new file: " + std::strerror(error),
                hadFile};
    };
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return locked(errno);
    // Named after the file it stands in for; held, so that a signal ending the run removes it.
    OwnFile temporary;
    const int descriptor = temporary.tryCreate((fs::path(folder) / ("." + file.filename().string() + ".vorlandix")).string());
    if (descriptor < 0) {
        const int error = errno;
        // Beside a file, only a refusal is the folder's: a full disk or too long a name is a failure.
        if (!hadFile || error == EACCES || error == EPERM || error == EROFS) return locked(error);
        return {Outcome::failed, failedBecause("making a file in \"" + folder + "\"", error), true};
    }
    std::string why = fill(descriptor);
    if (why.empty()) why = settle(descriptor, target, options);
    if (::close(descriptor) != 0 && why.empty() && errno != EINTR) why = failedBecause("writing it", errno);
    if (why.empty() && ::rename(temporary.path().c_str(), target.path.c_str()) != 0)
        why = failedBecause("putting it in place", errno);
    if (why.empty()) {
        temporary.release();  // it is the target now
        return {};
    }
    temporary.discard();
    return {Outcome::failed, why, hadFile};
}

}  // namespace

FileReplacement replaceFileContent(const std::string& path, std::string_view content, const ReplaceOptions& options) {
    return replace(path, options, [content](int descriptor) {
        const int error = writeAll(descriptor, content);
        return error ? failedBecause("writing it", error) : std::string();
    });
}

FileReplacement copyIntoFile(const std::string& source, const std::string& target) {
    // A file someone made ready for the report in a folder of theirs is written all the same: the
    // source stays, so even a torn write loses nothing.
    ReplaceOptions options;
    options.inPlaceWhenFolderLocked = true;
    return replace(target, options, [&source](int descriptor) {
        const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) return failedBecause("reading \"" + source + "\"", errno);
        std::vector<char> buffer(256 * 1024);
        std::string why;
        while (why.empty()) {
            const ssize_t got = ::read(in, buffer.data(), buffer.size());
            if (got == 0) break;
            if (got < 0) {
                if (errno != EINTR) why = failedBecause("reading \"" + source + "\"", errno);
                continue;
            }
            if (const int error = writeAll(descriptor, std::string_view(buffer.data(), static_cast<std::size_t>(got))))
                why = failedBecause("writing it", error);
        }
        ::close(in);
        return why;
    });
}

}  // namespace zol

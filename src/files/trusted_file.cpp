// Reading a file whose content the client does not control.
#include "files/trusted_file.h"

#include "files/file_descriptor.h"
#include "files/given_descriptors.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace zol {
namespace {

bool isMissing(int error) { return error == ENOENT || error == ENOTDIR; }

// How long one wait for a stream's writers lasts before it is read again: a wait that missed
// the last writer's going still ends.
constexpr int kStreamWaitMilliseconds = 100;

// Reads a stream to its end: the writers may be slow, and a descriptor shared with other
// processes may have been made non-blocking by one of them. With `waitForWriter` (a FIFO opened
// here without blocking, which has no writer until one comes) the end is the end of the writers
// that came since, as for `cat`, whose open waits for a writer. Nothing is missed: a writer that
// comes, writes and goes before the wait leaves its data in the FIFO, and the system then tells
// that the FIFO was hung up.
int readStream(int descriptor, std::string& content, std::size_t limit, bool waitForWriter) {
    bool writerSeen = !waitForWriter;
    for (;;) {
        const std::size_t before = content.size();
        const int error = readAll(descriptor, content, limit);
        limit -= content.size() - before;
        if (content.size() > before) writerSeen = true;
        if (error == 0 && writerSeen) return 0;
        if (error != 0 && error != EAGAIN && error != EWOULDBLOCK) return error;
        if (error != 0) writerSeen = true;  // a writer holds it open
        pollfd ready{descriptor, POLLIN, 0};
        const int got = ::poll(&ready, 1, kStreamWaitMilliseconds);
        if (got < 0 && errno != EINTR) return errno;
        if (got > 0 && (ready.revents & POLLHUP) != 0) writerSeen = true;
    }
}

// Whether the rules' distrust refuses the file; the reason is kept then.
bool refusedBy(const TrustedFileRules& rules, TrustedFile& file) {
    if (!rules.distrust) return false;
    std::optional<std::string> reason = rules.distrust(file.status);
    if (!reason) return false;
    file.outcome = TrustedFile::Outcome::refused;
    file.refusal = std::move(*reason);
    return true;
}

// Reads what the descriptor holds to its end, within the bound.
enum class Reading { file, stream, fifo };

void readInto(TrustedFile& file, int descriptor, Reading reading, std::size_t maxBytes) {
    const int error = reading == Reading::file ? readAll(descriptor, file.content, maxBytes)
                                               : readStream(descriptor, file.content, maxBytes, reading == Reading::fifo);
    if (error == 0) {
        file.outcome = TrustedFile::Outcome::read;
        return;
    }
    file.content = std::string();
    if (error == EFBIG) {
        file.outcome = TrustedFile::Outcome::too_large;
    } else {
        file.error = error;
    }
}

// A path that names one of the process's descriptors, when that is a stream to read from the
// descriptor itself: a socket cannot be opened by its name at all, and a pipe or terminal is the
// one the process was handed. None for any other path, and for a regular file, which its name
// opens afresh from its start as it would for any program.
std::optional<TrustedFile> readNamedDescriptor(const std::string& path, const TrustedFileRules& rules) {
    const int number = descriptorNamed(path);
    if (number < 0) return std::nullopt;
    TrustedFile file;
    if (::fstat(number, &file.status) != 0) {
        file.status = {};
        file.error = ENOENT;  // as the system answers for the name of a descriptor not open
        file.outcome = TrustedFile::Outcome::missing;
        return file;
    }
    // Never one the client opened for itself: its reads would be taken from the client's own use.
    if (!wasGivenDescriptor(number)) {
        file.outcome = TrustedFile::Outcome::refused;
        file.refusal = "it names descriptor " + std::to_string(number) + ", which this process was not given";
        return file;
    }
    const mode_t kind = file.status.st_mode & S_IFMT;
    if (kind == S_IFREG) return std::nullopt;
    if (kind != S_IFIFO && kind != S_IFSOCK && kind != S_IFCHR) {
        file.outcome = TrustedFile::Outcome::not_regular;
        return file;
    }
    if (refusedBy(rules, file)) return file;
    const FileDescriptor own(::fcntl(number, F_DUPFD_CLOEXEC, 3));
    if (own.get() < 0) {
        file.error = errno;
        return file;
    }
    readInto(file, own.get(), Reading::stream, rules.maxBytes);
    return file;
}

}  // namespace

std::string TrustedFile::reason(std::size_t maxBytes) const {
    switch (outcome) {
        case Outcome::read:
            return {};
        case Outcome::not_regular:
            return "it is not a regular file";
        case Outcome::refused:
            return refusal;
        case Outcome::too_large:
            return "it is larger than " + std::to_string(maxBytes) + " bytes";
        case Outcome::missing:
        case Outcome::failed:
            break;
    }
    return std::strerror(error);
}

std::string fileKind(const struct stat& status) {
    switch (status.st_mode & S_IFMT) {
        case S_IFREG:
            return "a regular file";
        case S_IFDIR:
            return "a folder";
        case S_IFIFO:
            return "a FIFO";
        case S_IFSOCK:
            return "a socket";
        case S_IFCHR:
            return "a character device";
        case S_IFBLK:
            return "a block device";
        case S_IFLNK:
            return "a symbolic link";
        default:
            return "a file of an unknown kind";
    }
}

TrustedFile readTrustedFile(const std::string& path, const TrustedFileRules& rules) {
    if (rules.acceptStreams) {
        if (std::optional<TrustedFile> stream = readNamedDescriptor(path, rules)) return std::move(*stream);
    }
    TrustedFile file;
    // Non-blocking, so that a FIFO or device in the file's place cannot stall the client before
    // it is known to be one.
    const int noFollow = rules.followLinks ? 0 : O_NOFOLLOW;
    const FileDescriptor descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | noFollow));
    if (descriptor.get() < 0) {
        file.error = errno;
        // What is there is still told apart, so that an untrusted file is named as such even when
        // it could not have been read anyway.
        const int found = rules.followLinks ? ::stat(path.c_str(), &file.status) : ::lstat(path.c_str(), &file.status);
        if (found != 0) {
            file.status = {};
            file.outcome = isMissing(file.error) ? TrustedFile::Outcome::missing : TrustedFile::Outcome::failed;
        } else if (!S_ISREG(file.status.st_mode) && !(rules.acceptStreams && S_ISFIFO(file.status.st_mode))) {
            file.outcome = TrustedFile::Outcome::not_regular;
        } else if (!refusedBy(rules, file)) {
            file.outcome = TrustedFile::Outcome::failed;
        }
        return file;
    }
    if (::fstat(descriptor.get(), &file.status) != 0) {
        file.error = errno;
        return file;
    }
    const bool fifo = S_ISFIFO(file.status.st_mode) && rules.acceptStreams;
    if (!S_ISREG(file.status.st_mode) && !fifo) {
        file.outcome = TrustedFile::Outcome::not_regular;
        return file;
    }
    if (refusedBy(rules, file)) return file;
    if (file.status.st_size > 0 && static_cast<std::uintmax_t>(file.status.st_size) > rules.maxBytes) {
        file.outcome = TrustedFile::Outcome::too_large;
        return file;
    }
    if (!fifo) file.content.reserve(static_cast<std::size_t>(file.status.st_size));
    readInto(file, descriptor.get(), fifo ? Reading::fifo : Reading::file, rules.maxBytes);
    return file;
}

}  // namespace zol

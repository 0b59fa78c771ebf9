// Reading a file whose content the client does not control.
#include "files/trusted_file.h"

#include "files/file_descriptor.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace zol {
namespace {

bool isMissing(int error) { return error == ENOENT || error == ENOTDIR; }

// How long one wait for a pipe's writers lasts before the pipe is read again: a wait that missed
// the last writer's going still ends.
constexpr int kPipeWaitMilliseconds = 100;

// Reads a pipe opened without blocking to its end: the writers may be slow, and a pipe that no
// process writes, or no longer does, ends at once.
int readPipe(int descriptor, std::string& content, std::size_t limit) {
    for (;;) {
        const std::size_t before = content.size();
        const int error = readAll(descriptor, content, limit);
        limit -= content.size() - before;
        if (error != EAGAIN && error != EWOULDBLOCK) return error;
        pollfd ready{descriptor, POLLIN, 0};
        if (::poll(&ready, 1, kPipeWaitMilliseconds) < 0 && errno != EINTR) return errno;
    }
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

TrustedFile readTrustedFile(const std::string& path, const TrustedFileRules& rules) {
    TrustedFile file;
    const auto refusedBy = [&](const struct stat& status) {
        if (!rules.distrust) return false;
        std::optional<std::string> reason = rules.distrust(status);
        if (!reason) return false;
        file.outcome = TrustedFile::Outcome::refused;
        file.refusal = std::move(*reason);
        return true;
    };
    // Non-blocking, so that a FIFO in the file's place cannot stall the client.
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
        } else if (!S_ISREG(file.status.st_mode) && !(rules.acceptPipes && S_ISFIFO(file.status.st_mode))) {
            file.outcome = TrustedFile::Outcome::not_regular;
        } else if (!refusedBy(file.status)) {
            file.outcome = TrustedFile::Outcome::failed;
        }
        return file;
    }
    if (::fstat(descriptor.get(), &file.status) != 0) {
        file.error = errno;
        return file;
    }
    const bool pipe = S_ISFIFO(file.status.st_mode) && rules.acceptPipes;
    if (!S_ISREG(file.status.st_mode) && !pipe) {
        file.outcome = TrustedFile::Outcome::not_regular;
        return file;
    }
    if (refusedBy(file.status)) return file;
    if (file.status.st_size > 0 && static_cast<std::uintmax_t>(file.status.st_size) > rules.maxBytes) {
        file.outcome = TrustedFile::Outcome::too_large;
        return file;
    }
    if (!pipe) file.content.reserve(static_cast<std::size_t>(file.status.st_size));
    const int error = pipe ? readPipe(descriptor.get(), file.content, rules.maxBytes)
                           : readAll(descriptor.get(), file.content, rules.maxBytes);
    if (error != 0) {
        file.content = std::string();
        if (error == EFBIG) {
            file.outcome = TrustedFile::Outcome::too_large;
        } else {
            file.error = error;
        }
        return file;
    }
    file.outcome = TrustedFile::Outcome::read;
    return file;
}

}  // namespace zol

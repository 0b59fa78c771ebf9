// Exclusive creation and checked, buffered writing of output files.
#include "system/output_file.h"

#include "system/error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zol {

namespace {

int openExclusive(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

}  // namespace

OutputFile OutputFile::create(const std::string& path) {
    int descriptor = openExclusive(path);
    if (descriptor < 0 && errno == EEXIST) {
        // A file left by an earlier run of ours may go; a link or someone else's file may not.
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            status.st_uid == ::geteuid()) {
            if (::unlink(path.c_str()) == 0 || errno == ENOENT) descriptor = openExclusive(path);
        } else {
            errno = EEXIST;
        }
    }
    if (descriptor < 0) {
        const int error = errno;
        throw ErrorBase("Cannot create \"%s\": %s", path.c_str(),
                        error == EEXIST ? "a file, link or folder of another kind or owner is in the way"
                                        : std::strerror(error));
    }
    OutputFile out(descriptor, path);
    out.unfinished_ = true;
    return out;
}

OutputFile::OutputFile(int descriptor, std::string name)
    : descriptor_(descriptor), name_(std::move(name)) {
    buffer_.reserve(kFlushSize + 4096);
}

OutputFile OutputFile::inMemory() {
    OutputFile out(-1, "memory");
    out.flush_size_ = std::string::npos;
    return out;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : descriptor_(other.descriptor_),
      name_(std::move(other.name_)),
      buffer_(std::move(other.buffer_)),
      flush_size_(other.flush_size_),
      unfinished_(other.unfinished_) {
    other.descriptor_ = -1;
    other.unfinished_ = false;
}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (unfinished_) ::unlink(name_.c_str());
}

int writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

void OutputFile::flush() {
    if (const int error = writeAll(descriptor_, buffer_)) fail(error);
    buffer_.clear();
}

void OutputFile::close() {
    if (descriptor_ < 0) fail(EBADF);
    flush();
    const int descriptor = descriptor_;
    descriptor_ = -1;
    // Some file systems report a failed write only here.
    if (::close(descriptor) != 0 && errno != EINTR) fail(errno);
    unfinished_ = false;
}

void OutputFile::fail(int error) const {
    throw ErrorBase("Cannot write \"%s\": %s", name_.c_str(), std::strerror(error));
}

}  // namespace zol

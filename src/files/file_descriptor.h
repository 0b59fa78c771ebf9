// An open file descriptor owned by one scope and closed when it ends, and whole reads and writes
// on a descriptor.
#pragma once

#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>

namespace zol {

class FileDescriptor {
public:
    // Takes a descriptor as `open` returns it; a negative one holds nothing.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

    int get() const { return fd_; }
    // Lets the descriptor go without closing it.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Appends what the descriptor holds up to its end to `content`, going on after interrupted
// reads: 0 when the end was reached, else the system's error number (what was read before the
// error stays appended). Never more than `limit` bytes are appended: EFBIG when there was more,
// also from a file that grows while it is read or whose size the system does not tell.
int readAll(int descriptor, std::string& content, std::size_t limit = std::string::npos);

// Writes all of `bytes` to the descriptor, going on after interrupted and partial writes and
// waiting while a non-blocking one is full: 0 when everything was written, else the system's
// error number.
int writeAll(int descriptor, std::string_view bytes);

}  // namespace zol

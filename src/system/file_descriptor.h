// An open file descriptor owned by one scope and closed when it ends.
#pragma once

#include <unistd.h>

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

private:
    int fd_;
};

}  // namespace zol

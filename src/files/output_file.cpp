// Exclusive creation and checked, buffered writing of output files.
#include "files/output_file.h"

#include "files/file_descriptor.h"
#include "system/error.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace zol {

OutputFile OutputFile::create(const std::string& path) {
    OwnFile file;
    const int descriptor = file.create(path);
    OutputFile out(descriptor, file.path());
    out.file_ = std::move(file);
    // From here on the destructor discards the file unless close() clears this.
    out.unfinished_ = true;
    return out;
}

OutputFile::OutputFile(int descriptor, std::string name)
    : descriptor_(descriptor), name_(std::move(name)) {
    // The spare 4096 bytes let a buffer just short of the flush size take one more small piece
    // without growing: 262143 + 4096 still fits in 266240.
    buffer_.reserve(kFlushSize + 4096);
}

OutputFile OutputFile::inMemory() {
    OutputFile out(-1, "memory");
    // No size reaches npos, so write() never turns to the descriptor, which is -1 here.
    out.flush_size_ = std::string::npos;
    return out;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : descriptor_(other.descriptor_),
      name_(std::move(other.name_)),
      buffer_(std::move(other.buffer_)),
      flush_size_(other.flush_size_),
      file_(std::move(other.file_)),
      unfinished_(other.unfinished_) {
    // Otherwise the moved-from object would close the descriptor its successor writes to.
    other.descriptor_ = -1;
    other.unfinished_ = false;
}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (unfinished_) file_.discard();
}

void OutputFile::flush() {
    if (const int error = writeAll(descriptor_, buffer_)) fail(error);
    buffer_.clear();
}

void OutputFile::writeThrough(std::string_view bytes) {
    // What was buffered earlier has to reach the file before these bytes.
    flush();
    if (const int error = writeAll(descriptor_, bytes)) fail(error);
}

void OutputFile::close() {
    if (descriptor_ < 0) fail(EBADF);
    flush();
    const int descriptor = descriptor_;
    // Given up before the call, so that the destructor does not close the number again when fail()
    // raises. `unfinished_` is still true then, and the file is removed.
    descriptor_ = -1;
    // Some file systems report a failed write only here.
    if (::close(descriptor) != 0 && errno != EINTR) fail(errno);
    unfinished_ = false;
}

void OutputFile::fail(int error) const {
    throw ErrorBase("Cannot write \"%s\": %s", name_.c_str(), std::strerror(error));
}

}  // namespace zol

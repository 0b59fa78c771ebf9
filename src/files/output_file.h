// A file the client writes a report into: created exclusively, buffered, every write error raised.
#pragma once

#include "files/own_file.h"

#include <string>
#include <string_view>

namespace zol {

class OutputFile {
public:
    // Creates a new file at `path`, or beside it under a unique name when that one is taken (see
    // OwnFile::create); name() tells which. Until close() succeeds the file is unfinished: it is
    // removed again when the output ends without it, so a failed write leaves no partial file
    // behind. A signal that ends the run removes it as long as file() holds it.
    static OutputFile create(const std::string& path);

    // Takes over an open descriptor; `name` is only used in error texts.
    OutputFile(int descriptor, std::string name);
    // Collects everything written in memory, for takeText(); no file is involved.
    static OutputFile inMemory();
    OutputFile(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    OutputFile& operator=(OutputFile&&) = delete;
    // Closes without flushing: only close() tells whether everything reached the file. A file
    // made by create() that was never closed successfully is removed.
    ~OutputFile();

    void write(std::string_view bytes) {
        if (bytes.size() >= flush_size_) {
            writeThrough(bytes);
            return;
        }
        buffer_.append(bytes);
        if (buffer_.size() >= flush_size_) flush();
    }
    void write(char byte) {
        buffer_.push_back(byte);
        if (buffer_.size() >= flush_size_) flush();
    }
    // Writes out what is buffered and closes the file; raises zol::ErrorBase on any failure.
    void close();
    // What an in-memory output holds; it is empty afterwards.
    std::string takeText() { return std::move(buffer_); }

    const std::string& name() const { return name_; }
    // The file made by create(), held until it is removed or let go; dropping the OutputFile
    // after close() keeps the file.
    OwnFile& file() { return file_; }

private:
    static constexpr std::size_t kFlushSize = 256 * 1024;

    void flush();
    // Bytes at least a buffer long go to the file at once, never through a copy in the buffer.
    void writeThrough(std::string_view bytes);
    [[noreturn]] void fail(int error) const;

    int descriptor_;
    std::string name_;
    std::string buffer_;
    std::size_t flush_size_ = kFlushSize;  // never reached in memory
    OwnFile file_;
    bool unfinished_ = false;              // a created file that is not closed yet
};

}  // namespace zol

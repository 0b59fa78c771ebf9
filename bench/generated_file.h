// What the benchmark file generators share: a deterministic random source, the words their
// names are made of, and an output file written in large chunks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vxbench {

// A small deterministic generator, so every machine writes the same file.
struct Random {
    std::uint64_t state;
    std::uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
    unsigned below(unsigned n) { return next() % n; }
};

inline const char* const kWords[] = {"parse", "load", "save", "merge", "render", "upload", "retry",
                                     "connect", "validate", "convert", "encode", "compare"};
inline const char* const kNouns[] = {"Config", "Report", "Session", "Buffer", "Index", "Cache",
                                     "Parser", "Writer", "Client", "Queue", "Token", "Schema"};

// The size asked for by the optional SIZE_MB argument, in bytes.
inline std::uint64_t targetBytes(int argc, char** argv, std::uint64_t defaultMegabytes) {
    return (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : defaultMegabytes) * 1000 * 1000;
}

// Text is gathered in `out` and written whole megabytes at a time; any failure ends the program.
class ChunkedFile {
public:
    explicit ChunkedFile(const char* path) : path_(path), file_(std::fopen(path, "wb")) {
        if (file_ == nullptr) fail();
    }
    ChunkedFile(const ChunkedFile&) = delete;
    ChunkedFile& operator=(const ChunkedFile&) = delete;

    std::string out;

    std::uint64_t written() const { return written_; }
    void flushIfLarge() {
        if (out.size() > (1 << 20)) flush();
    }
    void flush() {
        if (std::fwrite(out.data(), 1, out.size(), file_) != out.size()) fail();
        written_ += out.size();
        out.clear();
    }
    void close() {
        flush();
        if (std::fclose(file_) != 0) fail();
    }

private:
    [[noreturn]] void fail() const {
        std::perror(path_);
        std::exit(1);
    }

    const char* path_;
    std::FILE* file_;
    std::uint64_t written_ = 0;
};

}  // namespace vxbench

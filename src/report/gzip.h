// Gzip streams of annotation content: one stream per attachment, always the same bytes for the
// same input (no file name, no comment, modification time 0).
#pragma once

#include <boost/iostreams/device/back_inserter.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filtering_stream.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace zol::reporter {

// Compresses what is written to stream() into `out` (replacing its content). finish()
// completes the gzip stream; when nothing was written, `out` stays empty. Compression errors
// are thrown from the writes or from finish().
class GzipWriter {
public:
    explicit GzipWriter(std::string& out);
    ~GzipWriter();
    GzipWriter(const GzipWriter&) = delete;
    GzipWriter& operator=(const GzipWriter&) = delete;

    std::ostream& stream() { return stream_; }
    void write(const char* bytes, std::size_t count);
    void finish();

private:
    std::string& out_;
    boost::iostreams::filtering_ostream stream_;
    bool finished_ = false;
    bool seen_ = false;
};

// The bytes as one gzip stream; the empty text for empty input.
std::string gzipCompress(std::string_view bytes);
// The bytes of a gzip stream; the empty text for empty input. Throws on damaged input.
std::string gzipDecompress(std::string_view gzip);

}  // namespace zol::reporter

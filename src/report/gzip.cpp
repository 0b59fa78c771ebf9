// Gzip compression of annotation content through Boost.Iostreams.
#include "report/gzip.h"

#include <boost/iostreams/copy.hpp>
#include <boost/iostreams/device/array.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/operations.hpp>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace zol::reporter {
namespace {

// Passes bytes on unchanged and notes that there were some.
struct SeenFilter : boost::iostreams::multichar_output_filter {
    bool* seen;
    explicit SeenFilter(bool* flag) : seen(flag) {}

    template <class Sink>
    std::streamsize write(Sink& sink, const char* bytes, std::streamsize count)
    {
        if (count > 0)
            *seen = true;
        return boost::iostreams::write(sink, bytes, count);
    }
};

}  // namespace

GzipWriter::GzipWriter(std::string& out) : out_(out)
{
    out_.clear();
    // The default parameters hold no file name, no comment and the modification time 0.
    stream_.push(SeenFilter(&seen_));
    stream_.push(boost::iostreams::gzip_compressor(boost::iostreams::gzip_params()));
    stream_.push(boost::iostreams::back_inserter(out_));
}

GzipWriter::~GzipWriter()
{
    if (!finished_) {
        try {
            stream_.reset();
        } catch (...) {
        }
    }
}

void GzipWriter::write(const char* bytes, std::size_t count)
{
    if (!stream_.write(bytes, static_cast<std::streamsize>(count)))
        throw std::ios_base::failure("gzip compression failed");
}

void GzipWriter::finish()
{
    if (finished_)
        return;
    const bool good = static_cast<bool>(stream_.flush());
    stream_.reset();
    if (!good)
        throw std::ios_base::failure("gzip compression failed");
    finished_ = true;
    if (!seen_)
        out_.clear();
}

namespace {

// A raw deflate stream with the gzip compressor's default parameters, made once per thread and
// reset between texts: a large report holds tens of thousands of small texts, and setting up
// zlib's quarter-megabyte state for each one cost more than compressing them.
class Deflater {
public:
    Deflater()
    {
        if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // The gzip stream of the bytes: header, deflated bytes, CRC-32 and length. Made in a buffer
    // kept for the next text, so a stream that fits is allocated once at its exact size; a
    // larger one is passed on from the buffer as it fills, so it takes the memory of what it
    // holds, never that of the text.
    std::string compress(std::string_view bytes)
    {
        // The header the gzip compressor writes with its default parameters: no flags,
        // modification time 0, no extra flags, operating system unknown.
        static constexpr char kHeader[] = {'\x1f', '\x8b', 8, 0, 0, 0, 0, 0, 0, '\xff'};
        constexpr std::size_t kTrailer = 8;
        if (deflateReset(&stream_) != Z_OK)
            throw std::ios_base::failure("gzip compression failed");
        const std::size_t bound = sizeof kHeader + deflateBound(&stream_, static_cast<uLong>(bytes.size())) + kTrailer;
        if (buffer_.size() < std::min(bound, kKeptBuffer))
            buffer_.resize(std::min(bound, kKeptBuffer));
        std::memcpy(buffer_.data(), kHeader, sizeof kHeader);
        std::size_t size = sizeof kHeader;
        std::string result;
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        stream_.avail_in = static_cast<uInt>(bytes.size());
        for (;;) {
            // The trailer's room stays free, so it always fits behind the last piece.
            stream_.next_out = reinterpret_cast<Bytef*>(buffer_.data() + size);
            stream_.avail_out = static_cast<uInt>(buffer_.size() - size - kTrailer);
            const int status = deflate(&stream_, Z_FINISH);
            if (status != Z_OK && status != Z_STREAM_END)
                throw std::ios_base::failure("gzip compression failed");
            size = buffer_.size() - kTrailer - stream_.avail_out;
            if (status == Z_STREAM_END)
                break;
            result.append(buffer_.data(), size);
            size = 0;
        }
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
        for (const std::uint32_t value : {static_cast<std::uint32_t>(crc), static_cast<std::uint32_t>(bytes.size())})
            for (int i = 0; i < 4; ++i)
                buffer_[size++] = static_cast<char>((value >> (8 * i)) & 0xFF);
        if (result.empty())
            return std::string(buffer_.data(), size);
        result.append(buffer_.data(), size);
        return result;
    }

private:
    static constexpr std::size_t kKeptBuffer = 1 << 20;
    z_stream stream_{};
    std::vector<char> buffer_;
};

}  // namespace

std::string gzipCompress(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    // Texts beyond zlib's 32-bit counters go through the streaming writer.
    if (bytes.size() > (1u << 30)) {
        std::string out;
        GzipWriter writer(out);
        writer.write(bytes.data(), bytes.size());
        writer.finish();
        return out;
    }
    static thread_local Deflater deflater;
    return deflater.compress(bytes);
}

std::string gzipDecompress(std::string_view gzip)
{
    std::string out;
    if (gzip.empty())
        return out;
    boost::iostreams::filtering_istream in;
    in.push(boost::iostreams::gzip_decompressor());
    in.push(boost::iostreams::array_source(gzip.data(), gzip.size()));
    boost::iostreams::copy(in, boost::iostreams::back_inserter(out));
    return out;
}

}  // namespace zol::reporter

// Gzip compression of annotation content through Boost.Iostreams.
#include "report/gzip.h"

#include <boost/iostreams/copy.hpp>
#include <boost/iostreams/device/array.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/operations.hpp>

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

std::string gzipCompress(std::string_view bytes)
{
    std::string out;
    if (bytes.empty())
        return out;
    GzipWriter writer(out);
    writer.write(bytes.data(), bytes.size());
    writer.finish();
    return out;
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

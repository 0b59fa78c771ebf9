// Annotation content compressed in one call is the same gzip stream, byte for byte, as the
// Boost.Iostreams gzip compressor with its default parameters writes.
#include "report/gzip.h"

#include "support/heap_peak.h"

#include <boost/iostreams/device/back_inserter.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filtering_stream.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

std::string boostGzip(const std::string& bytes) {
    std::string out;
    boost::iostreams::filtering_ostream stream;
    stream.push(boost::iostreams::gzip_compressor(boost::iostreams::gzip_params()));
    stream.push(boost::iostreams::back_inserter(out));
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    stream.reset();
    return out;
}

// Text that compresses like logs do, with some noise so that deflate uses several blocks.
std::string sample(std::size_t size) {
    std::string text;
    unsigned state = 7;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        text += "[INFO] step " + std::to_string(state % 1000) + " took " + std::to_string(state >> 20) + " ms\n";
        if (state % 7 == 0) text += static_cast<char>(state >> 24);
    }
    text.resize(size);
    return text;
}

TEST(GzipCompress, SameBytesAsTheStreamingCompressor) {
    for (std::size_t size : {1u, 2u, 100u, 4095u, 4096u, 4097u, 65536u, 300000u, 2000000u}) {
        const std::string bytes = sample(size);
        const std::string compressed = zol::reporter::gzipCompress(bytes);
        EXPECT_EQ(compressed, boostGzip(bytes)) << size;
        EXPECT_EQ(zol::reporter::gzipDecompress(compressed), bytes) << size;
    }
    // Reusing the compressor leaves nothing of one text in the next.
    EXPECT_EQ(zol::reporter::gzipCompress("abc"), boostGzip("abc"));
    EXPECT_EQ(zol::reporter::gzipCompress(""), "");
}

// The stream of a large text takes the memory of what it holds, never that of the text.
TEST(GzipCompress, ALargeTextTakesNoBufferOfItsSize) {
    if (!vxtest::HeapPeak::available()) GTEST_SKIP() << "heap counting needs a sanitizer build";
    std::string text;
    while (text.size() < (16u << 20)) text += "  at step " + std::to_string(text.size() % 7) + "\n";
    std::string compressed;
    std::size_t peak = 0;
    {
        const vxtest::HeapPeak heap;
        compressed = zol::reporter::gzipCompress(text);
        peak = heap.bytes();
    }
    EXPECT_TRUE(compressed == boostGzip(text));
    EXPECT_LE(peak, 4 * compressed.size() + (2u << 20));  // zlib's state and a buffer it keeps
}

}  // namespace

// Text and log bytes through the text-input reader: as a plain log with exit-code metadata, and
// through the build-log and lint parser ("lint" metadata). The length picks the form.
#include "fuzz_support.h"

#include "convert/text/input_file.h"
#include "report/suite.h"
#include "system/error.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const kMetadata[] = {"", "lint", "issues", "1(2.5): the build failed", "0: done"};
    const std::string_view bytes = zol::fuzz::bytesOf(data, size);
    const char* metadata = kMetadata[size % std::size(kMetadata)];
    const std::string file = zol::fuzz::writeScratchFile("build.log", bytes);
    zol::reporter::Suite suite("report");
    suite.type = zol::reporter::SuiteType::folder;
    try {
        zol::InputFile input(file, metadata, zol::fuzz::scratchFolder());
        input.read(suite);
    } catch (const zol::ErrorBase&) {
        // A file that cannot be read is reported by the push; only crashes count here.
    }
    return 0;
}

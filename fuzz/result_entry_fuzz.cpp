// Result entries through the entry syntax, the list files and the wildcard walk. The first
// line is the entry; the rest is the list file "list.txt" an entry may name with "@list.txt".
// The walk runs over a small fixed tree in the scratch folder.
#include "fuzz_support.h"

#include "push/result_entries.h"
#include "push/result_entry.h"
#include "report/suite.h"

#include <boost/filesystem/operations.hpp>

#include <optional>
#include <sstream>
#include <string>

namespace {

constexpr const char* kJUnit =
    "<testsuite name=\"s\" tests=\"2\"><testcase classname=\"c\" name=\"a\" time=\"0.5\"/>"
    "<testcase classname=\"c\" name=\"b\"><failure message=\"m\">text</failure></testcase></testsuite>";

void makeTree() {
    namespace fs = boost::filesystem;
    const std::string& root = zol::fuzz::scratchFolder();
    fs::create_directories(root + "/results/deep/er");
    zol::fuzz::writeScratchFile("results/a.xml", kJUnit);
    zol::fuzz::writeScratchFile("results/deep/b.xml", kJUnit);
    zol::fuzz::writeScratchFile("results/deep/er/c.xml", "<testsuites/>");
    zol::fuzz::writeScratchFile("results/broken.xml", "<testsuite><testcase");
    zol::fuzz::writeScratchFile("results/notes.txt", "a note\n");
    zol::fuzz::writeScratchFile("results/metrics.csv", "Lines,10\nFiles,2\n");
    zol::fuzz::writeScratchFile("other.lst", "results/a.xml\n@list.txt\n");
}

bool relativeInside(std::string_view path) {
    return !path.starts_with('/') && path.find("..") == std::string_view::npos && path.find('~') == std::string_view::npos;
}

// Entries may only name what lies inside the scratch folder (the working folder while they are read): no absolute
// path, no "..", no home folder, neither as path nor as metadata (a source root or metrics file).
bool staysInside(const std::string& text) {
    if (text.empty()) return true;
    if (text.front() == '@') {
        const std::size_t start = text.find_first_not_of(" \t\r\n\v\f", 1);
        return start == std::string::npos || relativeInside(std::string_view(text).substr(start));
    }
    const std::optional<zol::ResultEntry> entry = zol::parseResultEntry(text);
    return !entry || (relativeInside(entry->path) && relativeInside(entry->metadata));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    makeTree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest = zol::fuzz::bytesOf(data, size);
    const std::string entry(zol::fuzz::splitHead(rest));
    if (!staysInside(entry)) return 0;
    for (std::string_view lines = rest; !lines.empty();) {
        const std::optional<std::string> listed = zol::listFileEntry(std::string(zol::fuzz::splitHead(lines)));
        if (listed && !staysInside(*listed)) return 0;
    }
    zol::fuzz::writeScratchFile("list.txt", rest);
    const zol::fuzz::InScratchFolder inside;

    zol::reporter::Suite root("report");
    std::ostringstream log;
    zol::Messages messages(log);
    zol::processResultEntry(zol::fuzz::scratchFolder(), entry, root, log, messages);
    return 0;
}

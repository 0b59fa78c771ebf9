// Scratch folder and failure reporting of the fuzz targets.
#include "fuzz_support.h"

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace zol::fuzz {
namespace {

// Runs once, from the static in scratchFolder(). TMPDIR has to be read before clearenv() wipes it;
// an unset or empty one gives /tmp.
std::string makeScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vx-fuzz-XXXXXX";
    // mkdtemp writes the folder's real name over the X's in place, so pattern is the name to use
    // from here on.
    if (mkdtemp(pattern.data()) == nullptr) fail("scratch folder", pattern);
    // The environment is cleared too, so references in entries expand to nothing outside.
    clearenv();
    setenv("HOME", pattern.c_str(), 1);
    setenv("TMPDIR", pattern.c_str(), 1);
    setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
    setenv("PATH", "/usr/bin:/bin", 1);
    // atexit takes a plain function, so the lambda captures nothing and asks scratchFolder() for
    // the name.
    std::atexit([] {
        boost::system::error_code ignored;
        fs::remove_all(scratchFolder(), ignored);
    });
    return pattern;
}

}  // namespace

const std::string& scratchFolder() {
    // Never destroyed: the removal at exit still needs the name.
    static const std::string& folder = *new std::string(makeScratchFolder());
    return folder;
}

std::string writeScratchFile(const std::string& name, std::string_view bytes) {
    const std::string path = scratchFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One test covers all three steps: a failed open or write leaves the stream in a failed state,
    // which flush() keeps.
    if (!out.flush()) fail("scratch file", path);
    return path;
}

std::string_view splitHead(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    const std::string_view head = rest.substr(0, end);
    // For "a\nb\n" the heads are "a" and "b" and then rest is empty, so a loop until rest is empty
    // sees no extra line.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return head;
}

InScratchFolder::InScratchFolder() : previous_(fs::current_path().string()) {
    if (chdir(scratchFolder().c_str()) != 0) fail("scratch folder", scratchFolder());
}

InScratchFolder::~InScratchFolder() {
    if (chdir(previous_.c_str()) != 0) fail("working folder", previous_);
}

void fail(const char* rule, std::string_view detail) {
    std::cerr << "FUZZ RULE BROKEN: " << rule << "\n" << detail << std::endl;
    // abort() runs no atexit handlers, so the scratch folder stays on disk after a broken rule.
    std::abort();
}

}  // namespace zol::fuzz

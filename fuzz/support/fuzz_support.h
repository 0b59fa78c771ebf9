// Helpers every fuzz target shares: a private scratch folder and a loud stop on a broken rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zol::fuzz {

// A folder of this process alone (made on first use, removed at exit). The environment is
// cleared and HOME, TMPDIR and XDG_CONFIG_HOME point at the folder, so nothing a target does
// reaches the real configuration.
const std::string& scratchFolder();

// Makes the scratch folder the working folder for the life of the scope (relative paths in
// an input then stay inside it), and the previous one again after.
class InScratchFolder {
public:
    InScratchFolder();
    ~InScratchFolder();
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;

private:
    std::string previous_;
};

// Writes the bytes to `name` inside the scratch folder, replacing it, and returns its path.
std::string writeScratchFile(const std::string& name, std::string_view bytes);

// The fuzzer's input as text.
inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Splits off the text before the first line break (the rest follows it); without a line break
// all of it is the head.
std::string_view splitHead(std::string_view& rest);

// Prints what broke and aborts, so libFuzzer keeps the input as a finding.
[[noreturn]] void fail(const char* rule, std::string_view detail);

}  // namespace zol::fuzz

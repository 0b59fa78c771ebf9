// Text and path rules of the JUnit reader.
#include "convert/tests/junit_names.h"

#include "system/source_path.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/filesystem.hpp>

#include <locale>

namespace zol {

namespace fs = boost::filesystem;

// The classic locale keeps the result independent of the global one, and bytes of 0x80 and above,
// as in UTF-8 text, never count as blanks.
std::string trimmedLeft(const std::string& text) {
    return boost::algorithm::trim_left_copy(text, std::locale::classic());
}

std::string trimmedRight(const std::string& text) {
    return boost::algorithm::trim_right_copy(text, std::locale::classic());
}

std::string withoutLeading(const std::string& text, const char* characters) {
    const auto first = text.find_first_not_of(characters);
    // A text made up only of the set's characters has no first position to keep; substr would
    // throw on npos.
    return first == std::string::npos ? std::string() : text.substr(first);
}

namespace {
std::string lastComponent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

std::string pathExtension(const std::string& path) {
    // Cutting to the last component first keeps a folder's dot out: "a.b/c" has no extension.
    const std::string name = lastComponent(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string pathStem(const std::string& path) {
    const std::string name = lastComponent(path);
    const auto dot = name.rfind('.');
    // With a leading dot only, as in ".profile", the stem is empty and the whole name is the
    // extension.
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string folderBelowRoot(const std::string& sourceRoot, const std::string& file) {
    const std::string folder = makeRelativePath(sourceRoot, fs::path(file).parent_path().string());
    // The slash in "../" matters: a folder named "..data" lies below the root and is kept. A file
    // directly in the root also gives "".
    if (folder == ".." || folder.starts_with("../")) return {};
    return folder;
}

bool pathExists(const std::string& path) {
    boost::system::error_code error;
    const fs::file_status status = fs::status(path, error);
    return !error && fs::exists(status);
}

bool isFolder(const std::string& path) {
    boost::system::error_code error;
    return fs::is_directory(path, error) && !error;
}

std::string utf8Prefix(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    // text[cut] is the first byte dropped. While it is a continuation byte, the cut moves back to
    // the character's lead byte: "aé" (61 C3 A9) cut at 2 goes to 1, leaving "a".
    std::size_t cut = bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

}  // namespace zol

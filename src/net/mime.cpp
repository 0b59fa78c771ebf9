// MIME-type guessing: built-in table, the system's mime.types file, libmagic loaded at run time.
#include "net/mime.h"

#include "files/trusted_file.h"
#include "system/text.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <dlfcn.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace zol {
namespace {

const char* const kFallbackType = "application/octet-stream";

// The extension to look up, lower-cased and with its '.'; empty when there is none.
std::string lookupExtension(const std::string& extension, const std::string& path) {
    std::string result;
    if (!extension.empty()) {
        result = extension.front() == '.' ? extension : "." + extension;
    } else {
        const std::string name = path.substr(path.find_last_of('/') + 1);
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos) result = name.substr(dot);
    }
    return boost::algorithm::to_lower_copy(result);
}

std::optional<std::string> builtInType(const std::string& extension) {
    static const std::map<std::string, std::string> kTypes = {
        {".log", "text/plain"},     {".txt", "text/plain"},        {".text", "text/plain"},
        {".xml", "text/xml"},       {".md", "text/markdown"},      {".markdown", "text/markdown"},
        {".htm", "text/html"},      {".html", "text/html"},
    };
    const auto found = kTypes.find(extension);
    if (found == kTypes.end()) return std::nullopt;
    return found->second;
}

// The system's table is some tens of kilobytes; a larger one is not read.
constexpr std::size_t kMaxTypeTableBytes = std::size_t{16} << 20;

// Extension (without '.') to type, the first line naming an extension winning.
using SystemTable = std::map<std::string, std::string>;

SystemTable readSystemTable(const std::string& path) {
    SystemTable table;
    TrustedFileRules rules;
    rules.maxBytes = kMaxTypeTableBytes;
    const std::string content = readTrustedFile(path, rules).content;  // empty when not read
    std::string_view rest = withoutByteOrderMark(content);
    std::vector<std::string> words;
    for (std::string_view whole; takeLine(rest, whole);) {
        const std::string_view line = trimmed(whole);
        if (line.empty() || line.front() == '#') continue;
        boost::algorithm::split(words, line, boost::algorithm::is_space(), boost::algorithm::token_compress_on);
        for (std::size_t i = 1; i < words.size(); ++i) table.emplace(words[i], words.front());
    }
    return table;
}

// The table is read once per file and read again only when the file changes.
std::optional<std::string> systemType(const std::string& tablePath, const std::string& extension) {
    struct Cached {
        timespec modified{};
        off_t size = -1;
        SystemTable table;
    };
    static std::mutex mutex;
    static std::map<std::string, Cached> cache;

    struct stat status {};
    if (::stat(tablePath.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex);
    Cached& cached = cache[tablePath];
    if (cached.size != status.st_size || cached.modified.tv_sec != status.st_mtim.tv_sec ||
        cached.modified.tv_nsec != status.st_mtim.tv_nsec) {
        cached.table = readSystemTable(tablePath);
        cached.size = status.st_size;
        cached.modified = status.st_mtim;
    }
    const auto found = cached.table.find(extension.substr(1));
    if (found == cached.table.end()) return std::nullopt;
    return found->second;
}

// libmagic, loaded on first use and kept for the life of the process. Its handle is not
// thread-safe, so every use is serialised.
class Magic {
public:
    static Magic& instance() {
        static Magic magic;
        return magic;
    }

    std::optional<std::string> describe(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!cookie_) return std::nullopt;
        const char* answer = file_(cookie_, path.c_str());
        // Only a "type/subtype" answer is a MIME type; anything else is a description or an error.
        if (!answer || std::string(answer).find('/') == std::string::npos) return std::nullopt;
        return std::string(answer);
    }

    ~Magic() {
        if (cookie_) close_(cookie_);
        if (library_) ::dlclose(library_);
    }

private:
    using Cookie = void*;
    // The MIME type with its encoding ("text/plain; charset=us-ascii"), following symbolic
    // links, and failures reported as failures rather than as descriptive text.
    static constexpr int kFlags = 0x010 /* MIME type */ | 0x400 /* MIME encoding */ | 0x002 /* symlinks */ |
                                  0x200 /* errors */;

    Magic() {
        library_ = ::dlopen("libmagic.so.1", RTLD_LAZY | RTLD_LOCAL);
        if (!library_) return;
        const auto open = reinterpret_cast<Cookie (*)(int)>(::dlsym(library_, "magic_open"));
        const auto load = reinterpret_cast<int (*)(Cookie, const char*)>(::dlsym(library_, "magic_load"));
        file_ = reinterpret_cast<const char* (*)(Cookie, const char*)>(::dlsym(library_, "magic_file"));
        close_ = reinterpret_cast<void (*)(Cookie)>(::dlsym(library_, "magic_close"));
        if (!open || !load || !file_ || !close_) return;
        cookie_ = open(kFlags);
        if (cookie_ && load(cookie_, nullptr) != 0) {
            close_(cookie_);
            cookie_ = nullptr;
        }
    }

    std::mutex mutex_;
    void* library_ = nullptr;
    Cookie cookie_ = nullptr;
    const char* (*file_)(Cookie, const char*) = nullptr;
    void (*close_)(Cookie) = nullptr;
};

}  // namespace

std::string guessMimeType(const std::string& extension, const std::string& path) {
    return guessMimeType(extension, path, MimeSources());
}

std::string guessMimeType(const std::string& extension, const std::string& path, const MimeSources& sources) {
    const std::string lookup = lookupExtension(extension, path);
    if (auto type = builtInType(lookup)) return *type;
    if (!lookup.empty()) {
        if (auto type = systemType(sources.systemTable, lookup)) return *type;
    }
    if (sources.useMagic && !path.empty()) {
        if (auto type = Magic::instance().describe(path)) return *type;
    }
    return kFallbackType;
}

}  // namespace zol

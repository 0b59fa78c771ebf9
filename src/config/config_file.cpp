// Location and reading of the key=value configuration file.
#include "config/config_file.h"

#include "config/config_lines.h"
#include "config/config_trust.h"
#include "files/link_chain.h"
#include "files/trusted_file.h"
#include "system/paths.h"
#include "system/text.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace zol {

namespace {

// Far above any real configuration; a larger file is not read at all.
constexpr std::size_t kMaxConfigFileBytes = std::size_t{256} << 20;

std::string folderFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && isFolder(value) ? std::string(value) : std::string();
}

// Why a folder could not be made: a file where a folder on its way should be, or the system's word.
std::string folderNotMade(const fs::path& folder, const boost::system::error_code& error) {
    for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
        boost::system::error_code ignored;
        const fs::file_status status = fs::status(at, ignored);
        if (fs::exists(status)) {
            if (!fs::is_directory(status)) return "\"" + at.string() + "\" is no folder";
            break;
        }
        if (at == at.root_path()) break;
    }
    return error.message();
}

// Creates an empty file with mode 0600; an existing file is left as it is.
bool createEmptyFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST;
    const bool done = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return done;
}

std::string notReadWarning(const std::string& path, const std::string& reason) {
    return "The configuration file \"" + path + "\" is not read: " + reason + ".";
}

// The rules a configuration file is read by; a file others may have written is refused.
TrustedFileRules configFileRules(const std::string& path, bool ownFileOnly) {
    TrustedFileRules rules;
    rules.maxBytes = kMaxConfigFileBytes;
    rules.followLinks = !ownFileOnly;
    rules.distrust = [path, ownFileOnly](const struct stat& status) {
        return configFileDistrust(path, &status, ownFileOnly);
    };
    return rules;
}

// The fallback lives in a folder others may write to: only a regular file of our own is used.
bool prepareFallbackFile(const std::string& path, std::vector<std::string>* warnings) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno != EEXIST) return false;
        // Someone's file of that name: a plain file of our own only, made private on a
        // descriptor of the very file checked, so that nothing swapped in meanwhile is changed.
        const TrustedFile found = readTrustedFile(path, configFileRules(path, true));
        if (found.outcome == TrustedFile::Outcome::refused && warnings) warnings->push_back(notReadWarning(path, found.refusal));
        if (!found.read()) return false;
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat status {};
        if (fd >= 0 && (::fstat(fd, &status) != 0 || status.st_dev != found.status.st_dev ||
                        status.st_ino != found.status.st_ino)) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0) return false;
    }
    const bool done = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return done;
}

// The settings of one file while it is read. Each section's prefix is held once, and a key
// given again replaces its value there and then: a long section name over many lines costs no
// more than the lines themselves. The keys join the values only once the whole file has read.
class ConfigSettings {
public:
    // Starts the section of that prefix ("" for none), again where it was started before.
    void startSection(std::string prefix) {
        const auto found = sectionOf_.try_emplace(std::move(prefix), sections_.size()).first;
        if (found->second == sections_.size()) sections_.push_back({&found->first, {}});
        current_ = found->second;
    }

    void set(std::string_view key, std::string value, bool cut) {
        auto& keys = sections_[current_].keys;
        auto found = keys.find(key);
        if (found == keys.end()) found = keys.emplace(std::string(key), Setting{}).first;
        found->second = {std::move(value), order_++, cut};
    }

    // The prefix of the section the lines are in now.
    const std::string& prefix() const { return *sections_[current_].prefix; }

    // How many bytes the full keys take: each key holds its section's prefix again.
    std::size_t keyBytes() const {
        std::size_t bytes = 0;
        for (const Section& section : sections_)
            for (const auto& entry : section.keys) bytes += section.prefix->size() + entry.first.size();
        return bytes;
    }

    // The settings under their full keys; of two that meet in one key ("[a] b.c" and "[a.b] c")
    // the later one stays. The keys whose value stays cut short go to `cutKeys`.
    void moveInto(ConfigValues& values, std::set<std::string>& cutKeys) {
        struct Named {
            const std::string* prefix;
            const std::string* key;
            Setting* setting;
        };
        std::vector<Named> settings;
        for (Section& section : sections_)
            for (auto& [key, setting] : section.keys) settings.push_back({section.prefix, &key, &setting});
        std::sort(settings.begin(), settings.end(),
                  [](const Named& a, const Named& b) { return a.setting->order < b.setting->order; });
        for (const Named& named : settings) {
            std::string key;
            key.reserve(named.prefix->size() + named.key->size());
            key.append(*named.prefix).append(*named.key);
            if (named.setting->cut) cutKeys.insert(key);
            else cutKeys.erase(key);
            values.insert_or_assign(std::move(key), std::move(named.setting->value));
        }
    }

private:
    struct Setting {
        std::string value;
        std::size_t order = 0;  // when it was last set
        bool cut = false;
    };
    struct Section {
        const std::string* prefix;
        std::map<std::string, Setting, std::less<>> keys;
    };
    std::map<std::string, std::size_t, std::less<>> sectionOf_{{std::string(), 0}};
    std::vector<Section> sections_{{&sectionOf_.begin()->first, {}}};
    std::size_t current_ = 0;
    std::size_t order_ = 0;
};

// The full keys of a file may take this much, or four times the file's size if that is more: far
// above any real configuration, yet a long section name over many keys cannot make a small file
// take gigabytes once its keys are written out whole.
constexpr std::size_t kMaxKeyBytes = std::size_t{16} << 20;

enum class ParsedConfig { read, malformed, keys_too_long };

// A line whose value a '#' cut short, by number, with its full key.
struct CutLine {
    std::size_t number;
    std::string key;
};

// Adds the settings of the file form to `values`, or nothing when a line is malformed (its number
// goes to `badLine`) or the keys would take too much. Lines whose value a '#' cut short go to
// `cutLines`, and the keys whose value stays so to `cutKeys`.
ParsedConfig parseConfigText(std::string_view content, ConfigValues& values, std::size_t& badLine,
                             std::vector<CutLine>& cutLines, std::set<std::string>& cutKeys) {
    ConfigSettings settings;
    std::string_view rest = withoutByteOrderMark(content);
    std::size_t number = 0;
    for (std::string_view line; takeLine(rest, line);) {
        ++number;
        ConfigLine read = readConfigLine(line);
        switch (read.kind) {
            case ConfigLine::Kind::empty: break;
            case ConfigLine::Kind::section: settings.startSection(sectionPrefix(read.name)); break;
            case ConfigLine::Kind::malformed: badLine = number; return ParsedConfig::malformed;
            case ConfigLine::Kind::setting:
                if (read.cut) cutLines.push_back({number, settings.prefix() + std::string(read.name)});
                settings.set(read.name, std::move(read.value), read.cut);
                break;
        }
    }
    if (settings.keyBytes() > std::max(kMaxKeyBytes, 4 * content.size())) return ParsedConfig::keys_too_long;
    settings.moveInto(values, cutKeys);
    return ParsedConfig::read;
}

std::string cutValueWarning(const std::string& path, const CutLine& cut) {
    return "The value of \"" + cut.key + "\" on line " + std::to_string(cut.number) + " of the configuration file \"" +
           path + "\" ends at a '#', which starts a comment: write the value in double quotes to keep the rest.";
}

}  // namespace

std::string temporaryFolder() {
    const std::string folder = folderFromEnvironment("TMPDIR");
    if (!folder.empty()) return folder;
    if (isFolder("/tmp")) return "/tmp";
    boost::system::error_code error;
    const fs::path working = fs::current_path(error);
    return error ? std::string(".") : working.string();
}

std::string configHome() {
    // A relative XDG_CONFIG_HOME is invalid and ignored: it would make a file of whatever folder
    // the client runs in (a checkout) the user's configuration.
    const std::string xdg = folderFromEnvironment("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg.front() == '/') return xdg;
    std::string base = folderFromEnvironment("HOME");
    if (base.empty()) {
        if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir) base = user->pw_dir;
    }
    if (base.empty()) base = temporaryFolder();
    return (fs::path(base) / ".config").string();
}

ConfigLocation locateConfigFile(const std::string& appName, std::vector<std::string>* warnings) {
    const fs::path folder = fs::path(configHome()) / appName;
    const fs::path file = folder / "config";
    boost::system::error_code error;
    if (fs::exists(fs::status(file, error))) return {file.string(), false, {}};
    fs::create_directories(folder, error);
    std::string why;
    if (error) {
        // The user's link says where the settings are to be kept; the save says why it cannot.
        if (folderLinkLeadingNowhere(file.string())) return {file.string(), false, {}};
        why = "the folder \"" + folder.string() + "\" cannot be made: " + folderNotMade(folder, error);
    } else if (createEmptyFile(file.string())) {
        return {file.string(), false, {}};
    } else {
        why = "the file \"" + file.string() + "\" cannot be made: " + std::strerror(errno);
    }

    const std::string fallback = (fs::path(temporaryFolder()) / (appName + ".cfg")).string();
    if (prepareFallbackFile(fallback, warnings)) return {fallback, true, why};
    return {std::string(), true, why};
}

ConfigRead readConfigFile(const std::string& path, ConfigValues& values, bool ownFileOnly,
                          std::vector<std::string>* warnings, std::string* text) {
    ConfigRead result;
    if (path.empty()) return result;
    TrustedFile file = readTrustedFile(path, configFileRules(path, ownFileOnly));
    const auto notRead = [&](std::string reason) {
        if (warnings) warnings->push_back(notReadWarning(path, reason));
        result.outcome = ConfigRead::Outcome::not_read;
        result.reason = std::move(reason);
        return result;
    };
    switch (file.outcome) {
        case TrustedFile::Outcome::read: break;
        case TrustedFile::Outcome::missing:
        case TrustedFile::Outcome::not_regular: return result;
        case TrustedFile::Outcome::refused:
            result.refused = true;
            return notRead(file.refusal);
        case TrustedFile::Outcome::too_large: return notRead(file.reason(kMaxConfigFileBytes));
        case TrustedFile::Outcome::failed: return notRead("it cannot be read: " + file.reason(kMaxConfigFileBytes));
    }
    std::size_t badLine = 0;
    std::vector<CutLine> cutLines;
    switch (parseConfigText(file.content, values, badLine, cutLines, result.cutKeys)) {
        case ParsedConfig::read: break;
        case ParsedConfig::malformed:
            return notRead("its line " + std::to_string(badLine) +
                           " is neither a \"key=value\" setting nor a \"[section]\" line");
        case ParsedConfig::keys_too_long:
            return notRead("its keys, written out whole, would take more than " +
                           std::to_string(std::max(kMaxKeyBytes, 4 * file.content.size())) + " bytes");
    }
    if (warnings)
        for (const CutLine& cut : cutLines) warnings->push_back(cutValueWarning(path, cut));
    if (text) *text = std::move(file.content);
    result.outcome = ConfigRead::Outcome::read;
    return result;
}

void writeConfigValues(std::ostream& out, const ConfigValues& values) {
    for (const auto& [key, value] : values) out << key << '=' << writtenValue(value) << '\n';
}

}  // namespace zol

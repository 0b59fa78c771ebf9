// Where the configuration file lives and how it is read (its lines: config_lines.h).
#pragma once

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace zol {

using ConfigValues = std::map<std::string, std::string>;

// TMPDIR when it names a folder, else "/tmp" when it is one, else the working folder.
std::string temporaryFolder();

// The folder that holds the client's configuration folder (XDG_CONFIG_HOME, else ~/.config;
// without a home folder, .config in the temporary folder).
std::string configHome();

struct ConfigLocation {
    std::string path;       // empty when not even the fallback file could be made
    bool fallback = false;  // the file in the temporary folder
    // Why the file in the configuration folder is not used, for the fallback.
    std::string fallbackReason;
};

// Locates the file `config` in the folder `appName` below `configHome`, creating both (the
// file empty, mode 0600) when missing; falls back to `appName`.cfg in the temporary folder,
// which is used only when it is our own and not writable by every user (else a warning
// naming it goes to `warnings`). A folder on the way that is a link leading nowhere (a
// collection of dotfiles not set up yet) is no reason for the fallback: the file stays where
// the link says, and a save there says why it cannot be made.
ConfigLocation locateConfigFile(const std::string& appName, std::vector<std::string>* warnings = nullptr);

// What reading a configuration file came to.
struct ConfigRead {
    enum class Outcome {
        read,
        nothing,   // no file there (or no regular file, which is neither read nor replaced by a save)
        not_read,  // a file is there but was not read as a whole: refused, too large, unreadable, malformed
    };
    Outcome outcome = Outcome::nothing;
    // Why a file there was not read, worded to follow "is not read: ".
    std::string reason;
    // Not read for who may have written it: no save goes into it either (ConfigFileSave).
    bool refused = false;
    // The keys whose value, as read, a '#' right behind it cut short (ConfigLine::cut).
    std::set<std::string> cutKeys;

    explicit operator bool() const { return outcome == Outcome::read; }
};

// Adds the file's settings to `values` (a key given twice keeps its last value). A file that
// cannot be opened, is no regular file or is malformed adds nothing. Neither does a file others
// may have written or replaced (configFileDistrust). With `ownFileOnly`, a symbolic link or a
// file of another user, root included, is not read either. Nor is a file whose full keys would
// take more than 16 MiB, or four times the file's size if that is more (a long section name over
// many keys). A file that is there and not read adds a warning naming it, and why (the first bad
// line of a malformed one), to `warnings`; so does each line whose value a '#' cuts short, by
// number and key, never showing the value. A file read whole leaves its text in `text`.
ConfigRead readConfigFile(const std::string& path, ConfigValues& values, bool ownFileOnly = false,
                          std::vector<std::string>* warnings = nullptr, std::string* text = nullptr);

// The file form: one "key=value" line per key, in key order.
void writeConfigValues(std::ostream& out, const ConfigValues& values);

}  // namespace zol

// Saving the configuration file: under a lock, from the file as it is at that moment, changing
// only the lines of the keys the command set or removed, and putting the new text in place so
// that no reader ever finds the file half written.
#pragma once

#include "config/config_file.h"
#include "config/config_lines.h"
#include "files/file_lock.h"

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace zol {

enum class SaveResult {
    saved,
    left_alone,  // there is no file to save into, and none can be made
    failed,      // the file is not to be trusted or written, or the new content did not reach it
};

// How long a save waits while another client saves the same file: far longer than any save
// takes, short enough that a client stopped while it saves (Ctrl-Z) is told about.
inline constexpr std::chrono::milliseconds kConfigLockWait{10000};

// One save of a configuration file, from taking its lock to letting it go when this goes.
//
// The file is judged first (configFileDistrust, also for a file not there yet): a file the
// client would not read, whoever may write it or put another in its place, takes no settings, as
// those may hold a password. Then its lock is taken (files/file_lock.h) and the file read again,
// whole, as it is now: a file that is there but cannot be read whole is not saved over. write()
// changes that text and puts it in place (files/file_replacement.h): through a temporary file
// beside it and a rename where that keeps the file as it was, so readers never see half a file,
// else in place; a replaced file keeps its mode and owner, a new one gets mode 0600.
class ConfigFileSave {
public:
    // With `followLink`, the links at the path are judged link by link and the file they lead to
    // is the one locked, read and replaced: the links stay, pointing where they did. Otherwise a
    // link at the path is replaced by a file.
    ConfigFileSave(const std::string& path, bool followLink, std::chrono::milliseconds lockWait = kConfigLockWait);
    ConfigFileSave(const ConfigFileSave&) = delete;
    ConfigFileSave& operator=(const ConfigFileSave&) = delete;

    // saved: write() may go ahead; otherwise what write() gives, and reason() why.
    SaveResult state() const { return state_; }
    // Why the file cannot be saved, worded to follow "because".
    const std::string& reason() const { return reason_; }
    // What the file holds now; nothing when there is no file.
    const ConfigValues& held() const { return held_; }
    // The keys whose line there a '#' cuts short (ConfigLine::cut).
    const std::set<std::string>& heldCutKeys() const { return heldCutKeys_; }
    // The status of the file found under the lock (through its links), when there is one.
    const struct stat* earlier() const { return earlier_ ? &*earlier_ : nullptr; }

    // Puts the changes into the file's text as it is now, or, with `afresh`, into nothing (what
    // the file held goes), and that text in place of the file. With `ownerOnly` (the settings
    // hold a password) the file ends up with mode 0600 whatever it had. When the save fails,
    // `reason` gets why, worded to follow "because".
    SaveResult write(const ConfigChanges& changes, bool afresh, bool ownerOnly, std::string* reason = nullptr);

private:
    // Judges, locks and reads the file.
    void prepare(const std::string& path, bool followLink, std::chrono::milliseconds lockWait);
    void fail(std::string reason);
    // The folder for the file is not there: an error when the user's links say where it is to be.
    void noFolder(const std::string& why);

    // The file written: the one the links lead to, or the path itself.
    std::string target_;
    std::vector<std::string> links_;
    FileLock lock_;
    SaveResult state_ = SaveResult::saved;
    std::string reason_;
    ConfigValues held_;
    std::set<std::string> heldCutKeys_;
    std::string text_;
    std::optional<struct stat> earlier_;
};

}  // namespace zol

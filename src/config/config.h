// The client's persistent settings: default server, project and space, and the current CI build.
#pragma once

#include "config/ci_info.h"
#include "config/config_file.h"
#include "config/config_save.h"
#include "config/repository_tracking.h"

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace zol {

class Config {
public:
    // Locates (or creates) the user's configuration file, detects the CI service and reads the
    // file; inside a CI workspace its workspace file takes over.
    Config();
    // The same with a CI record already detected (null outside CI).
    explicit Config(std::unique_ptr<CIInfo> detected);
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // Names are "url", "domain", "project", "space" or a key used as it is. "ci.api" is given
    // with the credential it names put back from the environment (see ci/secrets.h).
    bool has(const std::string& name) const;
    std::string get(const std::string& name) const;
    // False when the value is refused; the setting stays unchanged then.
    bool set(const std::string& name, const std::string& value);
    // Changes, in the file as it is at that moment, only the lines of the keys this run set or
    // removed (ConfigFileSave: locked, read again, replaced by a rename). Without a file, where
    // none can be made, nothing is saved (left_alone); a file that does not take the settings
    // gives failed, and `reason` why, and so does a file that is there but was not read as a
    // whole, which stays as it is. The workspace file never gets the server of the user's own
    // file, and one that names another build's address belongs to no build: it gets what this
    // run set alone. When the file's settings hold a password (credentials in an address: the
    // server, the build's address or API reference), it is saved readable and writable by its
    // owner only, and when it was open to others before, a note saying so goes to `notes`; so
    // does where the settings went when that is the fallback file in the temporary folder.
    SaveResult save(std::string* reason = nullptr) const;
    // Why `config` may not save the server or credentials into the file, and what the user may do
    // instead, or nothing when it may: the workspace file of a repository that tracks it, or when
    // git cannot tell that it does not.
    std::optional<std::string> serverNotSaved() const;
    // The file form, or the display form: the server settings with credentials masked.
    void print(std::ostream& out, bool toFile) const;
    void clearCIKeys();
    // Fills project, space and the ci.* keys from the CI record.
    void applyCIDefaults();

    std::string filePath;
    ConfigValues values;
    std::unique_ptr<CIInfo> ci;
    // Files that are there but were not read, each named with why; the client prints them.
    std::vector<std::string> warnings;
    // What a save did to the file that its user should know; the client prints them.
    mutable std::vector<std::string> notes;
    // How long a save waits while another client saves the same file.
    std::chrono::milliseconds saveLockWait = kConfigLockWait;

private:
    // Why the file at filePath is there but was not read as a whole: a save would lose what it holds.
    std::optional<std::string> notRead_;
    // The keys this run set or removed: a save changes only their lines.
    std::set<std::string> touched_;
    // The keys whose value as read a '#' cut short: shown with nothing of it that may be a password.
    std::set<std::string> cutKeys_;
    // Why the user's file is not used, when the fallback file in the temporary folder is.
    std::string fallbackReason_;
    void touch(const std::string& key) {
        touched_.insert(key);
        cutKeys_.erase(key);
    }
    std::string shownServer(const std::string& value) const;

    // Drops the server and credentials of a workspace file the checked-out git repository
    // tracks (or may), with a warning naming it.
    void keepServerOfRepository(const std::string& workspaceFile, ConfigValues& workspace);

    // Whether the repository checked out around the workspace file tracks it, asked once.
    bool workspaceFileTracked() const;
    const GitTracking& workspaceTracking() const;

    // The fallback and workspace files lie in folders others may write to.
    bool ownFileOnly_ = false;
    bool inWorkspace_ = false;
    mutable std::optional<GitTracking> workspaceTracked_;
};

}  // namespace zol

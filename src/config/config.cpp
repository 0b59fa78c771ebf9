// The configuration store: settings by name, the CI workspace file and the printed forms.
#include "config/config.h"

#include "config/repository_tracking.h"
#include "config/url.h"
#include "credentials/ci_secrets.h"
#include "credentials/url_credentials.h"

#include <boost/filesystem/operations.hpp>

#include <optional>

#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace zol {

namespace {

const char* const kCIKeys[] = {"ci.build", "ci.url", "ci.api", "ci.commit", "ci.dir"};

// The settings that say where the push and its credentials go.
const char* const kServerKeys[] = {"remote.domain", "ci.api"};

// Settings whose value is an address, which may carry credentials.
const char* const kAddressKeys[] = {"remote.domain", "ci.url", "ci.api"};

// A password, or a token standing for one, in the user information of a stored address.
bool holdsPassword(const ConfigValues& values) {
    for (const char* key : kAddressKeys) {
        const auto found = values.find(key);
        if (found == values.end()) continue;
        const std::optional<UserInfo> info = findUserInfo(found->second);
        if (info && info->end > info->begin) return true;
    }
    return false;
}

std::string keyFor(const std::string& name) {
    if (name == "url" || name == "domain") return "remote.domain";
    if (name == "project") return "remote.project";
    if (name == "space") return "remote.space";
    return name;
}

bool setsServer(const ConfigValues& values) {
    for (const char* key : kServerKeys)
        if (values.count(key)) return true;
    return false;
}

}  // namespace

// A workspace file that comes with the checked-out repository is written by whoever may commit to
// it, a pull request from a fork included: it keeps its project and space, but may not send the
// job's credentials to a server of its choice.
void Config::keepServerOfRepository(const std::string& workspaceFile, ConfigValues& workspace) {
    if (!setsServer(workspace) || !workspaceFileTracked()) return;
    for (const char* key : kServerKeys) {
        if (const auto found = workspace.find(key); found != workspace.end()) {
            repositoryServer_.insert(*found);
            workspace.erase(found);
        }
    }
    warnings.push_back("The workspace file \"" + workspaceFile +
                       "\" is part of the checked-out repository: the server and credentials it names are not used.");
}

bool Config::workspaceFileTracked() const {
    if (!inWorkspace_) return false;
    if (!workspaceTracked_) workspaceTracked_ = mayBeTrackedByGit(filePath);
    return *workspaceTracked_;
}

std::optional<std::string> Config::serverNotSaved() const {
    if (!workspaceFileTracked()) return std::nullopt;
    return "The server and credentials are not saved into the workspace file \"" + filePath +
           "\": the checked-out repository tracks it (or git cannot tell that it does not), so they would be "
           "published with it, and no push takes them from it.";
}

Config::Config() : Config(detectCI()) {}

Config::Config(std::unique_ptr<CIInfo> detected) : ci(std::move(detected)) {
    const ConfigLocation location = locateConfigFile("vorlandix", &warnings);
    filePath = location.path;
    ownFileOnly_ = location.fallback;
    readConfigFile(filePath, values, ownFileOnly_, &warnings);

    if (ci && !ci->workspace.empty() && fs::exists(fs::path(ci->workspace))) {
        clearCIKeys();  // the user's file may hold the keys of another job
        const std::string workspaceFile = (fs::path(ci->workspace) / ".vorlandix").string();
        filePath = workspaceFile;
        ownFileOnly_ = true;
        inWorkspace_ = true;
        ConfigValues workspace;
        readConfigFile(workspaceFile, workspace, true, &warnings);
        keepServerOfRepository(workspaceFile, workspace);
        const auto url = workspace.find("ci.url");
        if (url == workspace.end() || url->second == ci->buildUrl) {
            for (auto& [key, value] : workspace) values[key] = std::move(value);
        }
    }
}

bool Config::has(const std::string& name) const {
    return values.count(keyFor(name)) != 0;
}

std::string Config::get(const std::string& name) const {
    if (name == "url") {
        std::string url = get("domain");
        if (const auto project = values.find("remote.project"); project != values.end()) {
            url += "/" + project->second;
            if (const auto space = values.find("remote.space"); space != values.end() && !space->second.empty())
                url += "/" + space->second;
        }
        return url;
    }
    const auto found = values.find(keyFor(name));
    if (found == values.end()) return std::string();
    return found->first == "ci.api" ? ci::revealSecrets(found->second) : found->second;
}

bool Config::set(const std::string& name, const std::string& value) {
    if (name == "url") {
        clearCIKeys();
        if (value.empty()) {
            values["remote.domain"].clear();
            values["remote.project"].clear();
            values["remote.space"].clear();
            return true;
        }
        const Url url(value, std::string());
        if (!url.namesServer() || !url.query.empty() || !url.fragment.empty()) return false;
        values["remote.domain"] = url.base(true);
        const std::string project = url.segments.empty() ? std::string() : url.segments.front();
        values["remote.project"] = project;
        if (!project.empty()) {
            values["remote.space"] = url.spacePath();
        } else {
            values["remote.space"].clear();
            applyCIDefaults();
        }
        return true;
    }
    if (name == "project" && value.find_first_of("#&/?") != std::string::npos) return false;
    values[keyFor(name)] = value;
    return true;
}

SaveResult Config::save(std::string* reason) const {
    // The user's file may be a link into a dotfile collection: keep the link, write its target.
    const bool followLink = !ownFileOnly_;
    // A workspace file the repository tracks keeps the server it names, and takes no other.
    ConfigValues saved = values;
    if ((setsServer(values) || !repositoryServer_.empty()) && workspaceFileTracked()) {
        for (const char* key : kServerKeys) saved.erase(key);
        saved.insert(repositoryServer_.begin(), repositoryServer_.end());
    }
    const bool ownerOnly = holdsPassword(saved);
    struct stat before {};
    const bool existed = (followLink ? ::stat(filePath.c_str(), &before) : ::lstat(filePath.c_str(), &before)) == 0;
    const SaveResult result = saveConfigFile(filePath, saved, followLink, ownerOnly, reason);
    if (result == SaveResult::saved && ownerOnly && existed && (before.st_mode & 077) != 0)
        notes.push_back("The configuration file \"" + filePath +
                        "\" holds a password: it is now readable and writable by its owner only.");
    return result;
}

void Config::print(std::ostream& out, bool toFile) const {
    if (toFile) {
        writeConfigValues(out, values);
        return;
    }
    static const std::string kRemote = "remote.";
    for (const auto& [key, value] : values) {
        if (key.compare(0, kRemote.size(), kRemote) != 0) continue;
        out << ' ' << key.substr(kRemote.size()) << ": " << (key == "remote.domain" ? maskAddressCredentials(value) : value)
            << '\n';
    }
}

void Config::clearCIKeys() {
    for (const char* key : kCIKeys) values.erase(key);
}

void Config::applyCIDefaults() {
    if (!ci || values.count("ci.build")) return;
    if (get("project").empty() && get("space").empty()) {
        ci->completeFromGit();
        values["remote.project"] = ci->projectName();
        values["remote.space"] = ci->spaceName();
    }
    if (const std::string build = ci->buildName(); !build.empty()) values["ci.build"] = build;
    const std::pair<const char*, const std::string*> facts[] = {
        {"ci.url", &ci->buildUrl}, {"ci.api", &ci->apiUrl}, {"ci.commit", &ci->commit}, {"ci.dir", &ci->buildDir}};
    for (const auto& [key, fact] : facts) {
        if (!fact->empty()) values[key] = *fact;
    }
    // The file may outlive the job and is readable in the workspace: no API key in the clear.
    if (const auto api = values.find("ci.api"); api != values.end()) api->second = ci::concealSecrets(api->second);
}

}  // namespace zol

// The configuration store: settings by name, the CI workspace file and the printed forms.
#include "config/config.h"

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

// A password, or a token standing for one, in the user information of a stored address; or what
// may be one: an address whose line a '#' cut short (`cutKeys`) keeps the rest of it in the file.
bool holdsPassword(const ConfigValues& values, const std::set<std::string>& cutKeys) {
    for (const char* key : kAddressKeys) {
        const auto found = values.find(key);
        if (found == values.end()) continue;
        if (cutKeys.count(key) || mayBeCredentialsAlone(found->second)) return true;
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

bool isServerKey(const std::string& key) {
    for (const char* server : kServerKeys)
        if (key == server) return true;
    return false;
}

bool setsServer(const ConfigValues& values) {
    for (const char* key : kServerKeys)
        if (values.count(key)) return true;
    return false;
}

// Why git gave no answer on whether the repository tracks the workspace file, and what the user of
// a CI job can do about it.
std::string gitCannotTell(const GitTracking& tracking) {
    if (tracking.answer == GitTracking::Answer::no_git)
        return "git was not found, so whether the checked-out repository tracks the file cannot be told";
    std::string why = tracking.answer == GitTracking::Answer::another_owner
                          ? "git refuses the checkout \"" + tracking.checkout +
                                "\" because another user owns it, so whether it tracks the file cannot be told"
                          : "git could not tell whether the checked-out repository tracks the file";
    if (!tracking.gitReason.empty()) why += " (git says: " + tracking.gitReason + ")";
    return why;
}

std::string gitAdvice(const GitTracking& tracking) {
    const char* remedy = "make the checkout readable to git.";
    if (tracking.answer == GitTracking::Answer::no_git) remedy = "make git available to the job.";
    // git reads none of the user's settings for the question, so a safe.directory entry would not help.
    if (tracking.answer == GitTracking::Answer::another_owner)
        remedy = "run the job as the user who owns the checkout, or give the checkout to the user the job runs as.";
    return std::string("Give them on the command line or in your own configuration instead, or ") + remedy;
}

}  // namespace

// A workspace file that comes with the checked-out repository is written by whoever may commit to
// it, a pull request from a fork included: it keeps its project and space, but may not send the
// job's credentials to a server of its choice.
void Config::keepServerOfRepository(const std::string& workspaceFile, ConfigValues& workspace) {
    if (!setsServer(workspace) || !workspaceFileTracked()) return;
    for (const char* key : kServerKeys) workspace.erase(key);
    const GitTracking& tracking = workspaceTracking();
    if (tracking.answer == GitTracking::Answer::tracked) {
        warnings.push_back("The workspace file \"" + workspaceFile +
                           "\" is part of the checked-out repository: the server and credentials it names are not used.");
        return;
    }
    warnings.push_back("The server and credentials the workspace file \"" + workspaceFile + "\" names are not used: " +
                       gitCannotTell(tracking) + ". " + gitAdvice(tracking));
}

const GitTracking& Config::workspaceTracking() const {
    if (!workspaceTracked_) workspaceTracked_ = inWorkspace_ ? askGitTracking(filePath) : GitTracking{};
    return *workspaceTracked_;
}

bool Config::workspaceFileTracked() const {
    return inWorkspace_ && workspaceTracking().mayBeTracked();
}

std::optional<std::string> Config::serverNotSaved() const {
    if (!workspaceFileTracked()) return std::nullopt;
    const GitTracking& tracking = workspaceTracking();
    const std::string refused = "The server and credentials are not saved into the workspace file \"" + filePath + "\": ";
    if (tracking.answer == GitTracking::Answer::tracked)
        return refused +
               "the checked-out repository tracks it, so they would be published with it, and no push takes them "
               "from it. Give them on the command line or in your own configuration instead.";
    return refused + gitCannotTell(tracking) + ", and they would be published with it if it does. " +
           gitAdvice(tracking);
}

Config::Config() : Config(detectCI()) {}

Config::Config(std::unique_ptr<CIInfo> detected) : ci(std::move(detected)) {
    const ConfigLocation location = locateConfigFile("vorlandix", &warnings);
    filePath = location.path;
    ownFileOnly_ = location.fallback;
    fallbackReason_ = location.fallbackReason;
    ConfigRead read = readConfigFile(filePath, values, ownFileOnly_, &warnings);
    cutKeys_ = read.cutKeys;

    if (ci && !ci->workspace.empty() && fs::exists(fs::path(ci->workspace))) {
        clearCIKeys();  // the user's file may hold the keys of another job
        const std::string workspaceFile = (fs::path(ci->workspace) / ".vorlandix").string();
        filePath = workspaceFile;
        ownFileOnly_ = true;
        inWorkspace_ = true;
        ConfigValues workspace;
        read = readConfigFile(workspaceFile, workspace, true, &warnings);
        keepServerOfRepository(workspaceFile, workspace);
        const auto url = workspace.find("ci.url");
        if (url == workspace.end() || url->second == ci->buildUrl) {
            for (auto& [key, value] : workspace) {
                if (read.cutKeys.count(key)) cutKeys_.insert(key);
                else cutKeys_.erase(key);
                values[key] = std::move(value);
            }
        }
    }
    // A refused file is refused by the save with its own reason.
    if (read.outcome == ConfigRead::Outcome::not_read && !read.refused) notRead_ = read.reason;
    touched_.clear();  // what was read and dropped above is no setting of this run's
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
        const Url url(value, std::string());
        if (!value.empty() && (!url.namesServer() || !url.query.empty() || !url.fragment.empty())) return false;
        for (const char* key : {"remote.domain", "remote.project", "remote.space"}) touch(key);
        if (value.empty()) {
            values["remote.domain"].clear();
            values["remote.project"].clear();
            values["remote.space"].clear();
            return true;
        }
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
    touch(keyFor(name));
    values[keyFor(name)] = value;
    return true;
}

SaveResult Config::save(std::string* reason) const {
    // A file that is there but was not read as a whole would lose what the client did not take in.
    if (notRead_) {
        if (reason)
            *reason = "it is not read: " + *notRead_ + "; saving would lose what it holds, so the file there is unchanged";
        return SaveResult::failed;
    }
    bool serverTouched = false;
    for (const std::string& key : touched_) serverTouched = serverTouched || isServerKey(key);
    // A workspace file the repository tracks keeps the server it names, and takes no other.
    const bool keepServer = serverTouched && workspaceFileTracked();
    ConfigChanges changes;
    for (const std::string& key : touched_) {
        if (keepServer && isServerKey(key)) continue;
        const auto found = values.find(key);
        changes.emplace(key, found == values.end() ? std::nullopt : std::optional<std::string>(found->second));
    }
    // The user's file may be a link into a dotfile collection: keep the link, write its target.
    ConfigFileSave file(filePath, !ownFileOnly_, saveLockWait);
    if (file.state() != SaveResult::saved) {
        if (reason) *reason = file.reason();
        return file.state();
    }
    // A workspace file left by another build (a workspace reused across builds) belongs to no
    // build: nothing of the old build is carried into this one's.
    const ConfigValues& held = file.held();
    const auto heldUrl = held.find("ci.url");
    const bool afresh = inWorkspace_ && heldUrl != held.end() && heldUrl->second != ci->buildUrl;
    ConfigValues after = afresh ? ConfigValues{} : held;
    std::set<std::string> cut = afresh ? std::set<std::string>{} : file.heldCutKeys();
    for (const auto& [key, value] : changes) {
        cut.erase(key);
        if (value) after[key] = *value;
        else after.erase(key);
    }
    const bool ownerOnly = holdsPassword(after, cut);
    const struct stat* earlier = file.earlier();
    const bool openToOthers = earlier && (earlier->st_mode & 077) != 0;
    const SaveResult result = file.write(changes, afresh, ownerOnly, reason);
    if (result != SaveResult::saved) return result;
    if (ownerOnly && openToOthers)
        notes.push_back("The configuration file \"" + filePath +
                        "\" holds a password: it is now readable and writable by its owner only.");
    if (!inWorkspace_ && !fallbackReason_.empty())
        notes.push_back("The settings are saved in \"" + filePath +
                        "\", in the temporary folder, whose cleanup may remove them, as " + fallbackReason_ + ".");
    return result;
}

// The server as the display shows it: no part of a password, also where a value cut short at a
// '#' left it without the '@' that ends it ("https://u:pa").
std::string Config::shownServer(const std::string& value) const {
    if (cutKeys_.count("remote.domain") || mayBeCredentialsAlone(value)) return maskAuthority(value);
    return maskAddressCredentials(value);
}

void Config::print(std::ostream& out, bool toFile) const {
    if (toFile) {
        writeConfigValues(out, values);
        return;
    }
    static const std::string kRemote = "remote.";
    for (const auto& [key, value] : values) {
        if (key.compare(0, kRemote.size(), kRemote) != 0) continue;
        out << ' ' << key.substr(kRemote.size()) << ": " << (key == "remote.domain" ? shownServer(value) : value)
            << '\n';
    }
}

void Config::clearCIKeys() {
    for (const char* key : kCIKeys) {
        values.erase(key);
        touch(key);
    }
}

void Config::applyCIDefaults() {
    if (!ci || values.count("ci.build")) return;
    if (get("project").empty() && get("space").empty()) {
        ci->completeFromGit();
        values["remote.project"] = ci->projectName();
        values["remote.space"] = ci->spaceName();
        touch("remote.project");
        touch("remote.space");
    }
    if (const std::string build = ci->buildName(); !build.empty()) {
        values["ci.build"] = build;
        touch("ci.build");
    }
    const std::pair<const char*, const std::string*> facts[] = {
        {"ci.url", &ci->buildUrl}, {"ci.api", &ci->apiUrl}, {"ci.commit", &ci->commit}, {"ci.dir", &ci->buildDir}};
    for (const auto& [key, fact] : facts) {
        if (fact->empty()) continue;
        values[key] = *fact;
        touch(key);
    }
    // The file may outlive the job and is readable in the workspace: no API key in the clear.
    if (const auto api = values.find("ci.api"); api != values.end()) api->second = ci::concealSecrets(api->second);
}

}  // namespace zol

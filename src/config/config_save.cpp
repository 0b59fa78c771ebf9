// A save of the configuration file: judged, locked, read again and changed line by line.
#include "config/config_save.h"

#include "config/config_trust.h"
#include "files/file_replacement.h"
#include "files/link_chain.h"

#include <cerrno>
#include <cstring>

namespace zol {

void ConfigFileSave::fail(std::string reason) {
    state_ = SaveResult::failed;
    reason_ = std::move(reason);
}

void ConfigFileSave::noFolder(const std::string& why) {
    if (!links_.empty()) return fail("it is a link to \"" + target_ + "\", and " + why);
    if (const std::optional<LinkChain> broken = folderLinkLeadingNowhere(target_))
        return fail("its folder \"" + broken->links.front() + "\" is a link to \"" + broken->target +
                    "\", which does not exist");
    state_ = SaveResult::left_alone;  // no file there, and none can be made
}

ConfigFileSave::ConfigFileSave(const std::string& path, bool followLink, std::chrono::milliseconds lockWait)
    : target_(path) {
    prepare(path, followLink, lockWait);
}

void ConfigFileSave::prepare(const std::string& path, bool followLink, std::chrono::milliseconds lockWait) {
    if (path.empty()) {
        state_ = SaveResult::left_alone;
        return;
    }
    // Settings, passwords among them, never go into a file the client would not read back:
    // whoever may write it, or put another in its place, could also have made it readable to them.
    struct stat status {};
    const int found = followLink ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
    const bool regular = found == 0 && S_ISREG(status.st_mode);
    if (const std::optional<std::string> distrust = configFileDistrust(path, regular ? &status : nullptr, !followLink))
        return fail(*distrust);
    if (followLink) {
        const LinkChain chain = followLinkChain(path);
        if (!chain.complete) return fail(std::string("following its link failed: ") + std::strerror(ELOOP));
        links_ = chain.links;
        target_ = chain.target;
    }
    // A FIFO or device holds no settings to keep, and is written as it is (its own folder, such
    // as /dev, takes no lock file).
    if (found == 0 && !regular && !S_ISLNK(status.st_mode)) return;

    switch (lock_.take(target_, lockWait)) {
        case FileLock::Outcome::held: break;
        case FileLock::Outcome::no_folder: return noFolder(lock_.reason());
        case FileLock::Outcome::folder_locked:
            if (!links_.empty()) return fail("it is a link to \"" + target_ + "\", and " + lock_.reason());
            state_ = SaveResult::left_alone;
            return;
        case FileLock::Outcome::timed_out:
        case FileLock::Outcome::failed: return fail(lock_.reason() + "; the file there is unchanged");
    }
    // The file as it is now: another save may have changed it since this run read it.
    const ConfigRead read = readConfigFile(path, held_, !followLink, nullptr, &text_);
    if (read.outcome == ConfigRead::Outcome::not_read) {
        held_.clear();
        if (read.refused) return fail(read.reason);
        return fail("it is not read: " + read.reason + "; saving would lose what it holds, so the file there is unchanged");
    }
    heldCutKeys_ = read.cutKeys;
    if (::lstat(target_.c_str(), &status) == 0 && S_ISREG(status.st_mode)) earlier_ = status;
}

SaveResult ConfigFileSave::write(const ConfigChanges& changes, bool afresh, bool ownerOnly, std::string* reason) {
    const auto notSaved = [reason](const std::string& why) {
        if (reason) *reason = why;
        return SaveResult::failed;
    };
    if (state_ != SaveResult::saved) {
        if (state_ == SaveResult::failed && reason) *reason = reason_;
        return state_;
    }
    const std::optional<std::string> text = editConfigText(afresh ? std::string() : text_, changes);
    if (!text) return notSaved("a key of its settings cannot be written as a line that reads back as that key");
    ReplaceOptions options;
    // The links are judged and followed already: the file they lead to is replaced by a rename
    // where that keeps it as it was, and a link found at the path now is no file of the user's.
    options.followLinks = false;
    options.privateWhenNew = true;
    options.ownerOnly = ownerOnly;
    const FileReplacement replaced = replaceFileContent(target_, *text, options);
    switch (replaced.outcome) {
        case FileReplacement::Outcome::replaced: return SaveResult::saved;
        case FileReplacement::Outcome::no_folder:
        case FileReplacement::Outcome::folder_locked:
            // The user's link names where the settings are to be kept: a save that keeps nothing
            // there is no success.
            if (!links_.empty()) return notSaved("it is a link to \"" + target_ + "\", and " + replaced.reason);
            return SaveResult::left_alone;
        default: return notSaved(replaced.reason + replaced.aftermath());
    }
}

}  // namespace zol

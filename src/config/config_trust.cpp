// The rules a configuration file is trusted by, as a secure shell judges its own configuration.
#include "config/config_trust.h"

#include <boost/filesystem/path.hpp>

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace zol {
namespace {

// Members of the group other than its owner may write: the group may, and is not its owner's alone.
bool othersInGroupMayWrite(const struct stat& status) {
    return (status.st_mode & S_IWGRP) != 0 && !isUsersOwnGroup(status.st_gid, status.st_uid);
}

std::string folderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// The folders whose writers could put another file at the path: the one its name is in, and the
// one a link there leads to.
std::vector<std::string> holdingFolders(const std::string& path, bool followLinks) {
    std::vector<std::string> folders{folderOf(path)};
    struct stat own {};
    if (!followLinks || ::lstat(path.c_str(), &own) != 0 || !S_ISLNK(own.st_mode)) return folders;
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (real && folderOf(real.get()) != folders.front()) folders.push_back(folderOf(real.get()));
    return folders;
}

}  // namespace

bool isUsersOwnGroup(gid_t group, uid_t owner) {
    const passwd* owning = ::getpwuid(owner);
    const struct group* entry = ::getgrgid(group);
    if (!owning || !entry) return false;
    const std::string ownerName = owning->pw_name;
    bool hasMember = false;
    for (char** member = entry->gr_mem; member && *member; ++member) {
        if (ownerName != *member) return false;
        hasMember = true;
    }
    // Users whose primary group it is are members too, listed there or not.
    bool onlyOwner = true;
    ::setpwent();
    while (const passwd* user = ::getpwent()) {
        if (user->pw_gid != group) continue;
        hasMember = true;
        if (user->pw_uid != owner) {
            onlyOwner = false;
            break;
        }
    }
    ::endpwent();
    return onlyOwner && hasMember;
}

std::optional<std::string> configFileDistrust(const std::string& path, const struct stat* file, bool ownFileOnly) {
    const uid_t self = ::geteuid();
    if (file) {
        if (file->st_mode & S_IWOTH) return "every user may write to it";
        // Root reads a user's file (a kept HOME), and everybody reads root's.
        const bool owned = file->st_uid == self || (!ownFileOnly && (self == 0 || file->st_uid == 0));
        if (!owned) return "it belongs to another user";
        if (othersInGroupMayWrite(*file)) return "other members of its group may write to it";
    }
    for (const std::string& folder : holdingFolders(path, !ownFileOnly)) {
        struct stat status {};
        if (::stat(folder.c_str(), &status) != 0) continue;
        const bool othersMayWrite = (status.st_mode & S_IWOTH) != 0 || othersInGroupMayWrite(status);
        // Root must not take another user's word for a file that others could have put there,
        // nor give a password to a file that user may then hand to anyone.
        if (othersMayWrite && file && self == 0 && file->st_uid != 0)
            return "it belongs to another user and lies in a folder others may write to";
        // The sticky bit keeps others from removing or renaming what is not theirs.
        if (status.st_mode & S_ISVTX) continue;
        if (status.st_mode & S_IWOTH) return "every user may write to its folder \"" + folder + "\"";
        if (othersMayWrite) return "other members of the group of its folder \"" + folder + "\" may write to that folder";
    }
    return std::nullopt;
}

}  // namespace zol

// The rules a configuration file is trusted by, as a secure shell judges its own configuration.
#include "config/config_trust.h"

#include "files/access_list.h"
#include "files/link_chain.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace zol {
namespace {

// Who besides its owner, root and ourselves may write a file or folder.
enum class OtherWriters { none, everyone, group, listed_user, listed_group, unknown_list };

// Members of the group other than its owner may write: the group may, and is not its owner's alone.
bool othersInGroupMayWrite(const struct stat& status) {
    return (status.st_mode & S_IWGRP) != 0 && !isUsersOwnGroup(status.st_gid, status.st_uid);
}

OtherWriters otherWriters(const std::string& path, const struct stat& status, bool followLinks) {
    if (status.st_mode & S_IWOTH) return OtherWriters::everyone;
    const std::optional<AccessListWriters> list = accessListWriters(path, followLinks);
    if (!list) return othersInGroupMayWrite(status) ? OtherWriters::group : OtherWriters::none;
    if (list->unreadable) return OtherWriters::unknown_list;
    // With a list, the group bits are only its mask: its entries tell who may write.
    if (list->owningGroup && !isUsersOwnGroup(status.st_gid, status.st_uid)) return OtherWriters::group;
    for (const uid_t user : list->users)
        if (user != status.st_uid && user != 0 && user != ::geteuid()) return OtherWriters::listed_user;
    for (const gid_t group : list->groups)
        if (!isUsersOwnGroup(group, status.st_uid)) return OtherWriters::listed_group;
    return OtherWriters::none;
}

std::string fileWritersReason(OtherWriters writers) {
    switch (writers) {
        case OtherWriters::everyone: return "every user may write to it";
        case OtherWriters::group: return "other members of its group may write to it";
        case OtherWriters::listed_user: return "its access control list lets another user write to it";
        case OtherWriters::listed_group: return "its access control list lets a group of other users write to it";
        case OtherWriters::unknown_list: return "its access control list is of a form not known";
        case OtherWriters::none: break;
    }
    return {};
}

std::string folderWritersReason(OtherWriters writers, const std::string& folder) {
    const std::string named = "its folder \"" + folder + "\"";
    const std::string list = "the access control list of " + named;
    switch (writers) {
        case OtherWriters::everyone: return "every user may write to " + named;
        case OtherWriters::group: return "other members of the group of " + named + " may write to that folder";
        case OtherWriters::listed_user: return list + " lets another user write to that folder";
        case OtherWriters::listed_group: return list + " lets a group of other users write to that folder";
        case OtherWriters::unknown_list: return list + " is of a form not known";
        case OtherWriters::none: break;
    }
    return {};
}

struct FolderOnPath {
    std::string path;
    struct stat status;
};

bool sameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The home folders a walk up stops at: HOME's and the user database's.
std::vector<struct stat> homeFolders() {
    std::vector<struct stat> homes;
    const auto add = [&homes](const char* folder) {
        struct stat status {};
        if (folder && *folder && ::stat(folder, &status) == 0 && S_ISDIR(status.st_mode)) homes.push_back(status);
    };
    add(std::getenv("HOME"));
    if (const passwd* user = ::getpwuid(::geteuid())) add(user->pw_dir);
    return homes;
}

std::string realFolder(const fs::path& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// Every folder whose writers could put another file at the path: from the one its name is in up
// to the home folder, or to the root for a path outside it; along the path as written, and along
// where it really lies; and, following links, the same for each link on the way and for the file
// the last one leads to, there yet or not. Each folder once.
std::vector<FolderOnPath> foldersOnPath(const std::string& path, bool followLinks) {
    boost::system::error_code error;
    // Not normalised: "link/.." is where the link leads, not the folder the link is in.
    const fs::path written = fs::absolute(fs::path(path), error);
    if (error) return {};
    std::vector<fs::path> starts;
    const auto startAt = [&starts](const fs::path& named) {
        starts.push_back(named.parent_path());
        starts.emplace_back(realFolder(named.parent_path()));
    };
    startAt(written);
    if (followLinks) {
        const LinkChain chain = followLinkChain(written.string());
        for (std::size_t i = 1; i < chain.links.size(); ++i) startAt(fs::path(chain.links[i]));
        if (!chain.links.empty()) {
            startAt(fs::path(chain.target));
            const std::string target = realFolder(written);
            if (!target.empty()) starts.push_back(fs::path(target).parent_path());
        }
    }
    const std::vector<struct stat> homes = homeFolders();
    std::vector<FolderOnPath> folders;
    for (const fs::path& start : starts) {
        for (fs::path folder = start; !folder.empty(); folder = folder.parent_path()) {
            struct stat status {};
            if (::stat(folder.c_str(), &status) == 0) {
                bool seen = false;
                for (const FolderOnPath& known : folders) seen = seen || sameEntry(known.status, status);
                // Named where it really lies: a link to a shared folder is not the folder judged.
                if (!seen) {
                    const std::string real = realFolder(folder);
                    folders.push_back({real.empty() ? folder.string() : real, status});
                }
                bool home = false;
                for (const struct stat& found : homes) home = home || sameEntry(found, status);
                if (home) break;
            }
            if (folder == folder.root_path()) break;
        }
    }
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
        if (const OtherWriters writers = otherWriters(path, *file, !ownFileOnly); writers != OtherWriters::none)
            return fileWritersReason(writers);
    }
    for (const FolderOnPath& folder : foldersOnPath(path, !ownFileOnly)) {
        const struct stat& status = folder.status;
        const OtherWriters writers = otherWriters(folder.path, status, true);
        // Root must not take another user's word for a file that others could have put there,
        // nor give a password to a file that user may then hand to anyone.
        if (writers != OtherWriters::none && file && self == 0 && file->st_uid != 0)
            return "it belongs to another user and lies in a folder others may write to";
        // Whoever owns a folder may put anything in it; the file's owner could write the file anyway.
        if (status.st_uid != self && status.st_uid != 0 && !(file && status.st_uid == file->st_uid))
            return "its folder \"" + folder.path + "\" belongs to another user";
        // The sticky bit keeps others from removing or renaming what is not theirs.
        if (status.st_mode & S_ISVTX) continue;
        if (writers != OtherWriters::none) return folderWritersReason(writers, folder.path);
    }
    return std::nullopt;
}

}  // namespace zol

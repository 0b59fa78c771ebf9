// Looking groups up in the user database.
#include "support/user_groups.h"

#include <grp.h>
#include <pwd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <unistd.h>

namespace vxtest {
namespace {

struct UserEntry {
    uid_t uid;
    gid_t gid;
    std::string name;
};

// The library may reuse one buffer for each entry, so the fields are copied out before the next
// call.
std::vector<UserEntry> allUsers() {
    std::vector<UserEntry> users;
    ::setpwent();
    while (const passwd* user = ::getpwent()) users.push_back({user->pw_uid, user->pw_gid, user->pw_name});
    ::endpwent();
    return users;
}

}  // namespace

// Both ways into a group are checked: the primary group in the user entries, by id, and the member
// list of the group entry, by name. The user's own name in that list does no harm.
std::optional<gid_t> groupOfItsOwn(uid_t user) {
    const passwd* entry = ::getpwuid(user);
    if (!entry) return std::nullopt;
    const gid_t group = entry->pw_gid;
    // Copied, since the walk over all users may overwrite the entry that getpwuid returned.
    const std::string name = entry->pw_name;
    for (const UserEntry& other : allUsers())
        if (other.gid == group && other.uid != user) return std::nullopt;
    const struct group* listed = ::getgrgid(group);
    if (!listed) return std::nullopt;
    for (char** member = listed->gr_mem; member && *member; ++member)
        if (name != *member) return std::nullopt;
    return group;
}

std::optional<gid_t> groupSharedWithOthers(uid_t user) {
    // Root may give a file any group; any other user only one of its own.
    std::vector<gid_t> own(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    // The first call, with size 0, only asks how many groups there are; this one fetches them. A
    // failure gives -1, which max turns into an empty list.
    own.resize(static_cast<std::size_t>(std::max(::getgroups(static_cast<int>(own.size()), own.data()), 0)));
    // getgroups may leave out the effective group, so it is added; a group that is then listed
    // twice changes nothing in the searches below.
    own.push_back(::getegid());
    const auto mayGive = [&](gid_t group) {
        return ::geteuid() == 0 || std::find(own.begin(), own.end(), group) != own.end();
    };
    // Primary groups are tried first, as they need not appear in any member list. A group id
    // without an entry of its own in the group database is passed over.
    for (const UserEntry& other : allUsers())
        if (other.uid != user && mayGive(other.gid) && ::getgrgid(other.gid)) return other.gid;
    const passwd* entry = ::getpwuid(user);
    // Without an entry the name is empty, and any listed member then counts as somebody else.
    const std::string name = entry ? entry->pw_name : "";
    for (const gid_t group : own) {
        const struct group* listed = ::getgrgid(group);
        for (char** member = listed ? listed->gr_mem : nullptr; member && *member; ++member)
            if (name != *member) return group;
    }
    return std::nullopt;
}

std::string loginName() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry && entry->pw_name ? entry->pw_name : "";
}

}  // namespace vxtest

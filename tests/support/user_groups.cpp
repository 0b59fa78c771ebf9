// Looking groups up in the user database.
#include "support/user_groups.h"

#include <grp.h>
#include <pwd.h>

#include <string>
#include <vector>

namespace vxtest {
namespace {

struct UserEntry {
    uid_t uid;
    gid_t gid;
    std::string name;
};

std::vector<UserEntry> allUsers() {
    std::vector<UserEntry> users;
    ::setpwent();
    while (const passwd* user = ::getpwent()) users.push_back({user->pw_uid, user->pw_gid, user->pw_name});
    ::endpwent();
    return users;
}

}  // namespace

std::optional<gid_t> groupOfItsOwn(uid_t user) {
    const passwd* entry = ::getpwuid(user);
    if (!entry) return std::nullopt;
    const gid_t group = entry->pw_gid;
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
    for (const UserEntry& other : allUsers())
        if (other.uid != user && ::getgrgid(other.gid)) return other.gid;
    return std::nullopt;
}

}  // namespace vxtest

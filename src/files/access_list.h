// Who a file's POSIX access control list lets write it, beyond what its mode bits show.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace zol {

// The writers an extended access control list names, each as far as the list's mask lets it.
struct AccessListWriters {
    std::vector<uid_t> users;   // named users
    std::vector<gid_t> groups;  // named groups
    bool owningGroup = false;   // the file's own group
    bool unreadable = false;    // the list's form is not known: anyone may be in it
};

// The list in the form the system keeps it in (the "system.posix_acl_access" extended
// attribute: a version word, then entries of tag, permissions and id, all little-endian).
AccessListWriters parseAccessList(std::string_view stored);

// The writers of the file at `path` (through a link when `followLinks`); nothing when it has
// no extended list, or its file system keeps none: its mode bits then tell who may write.
std::optional<AccessListWriters> accessListWriters(const std::string& path, bool followLinks);

}  // namespace zol

// Whether a configuration file may be trusted: who else could have written it, or could put
// another file in its place.
#pragma once

#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

namespace zol {

// Why the configuration file at `path` is neither read nor written, worded to follow "is not
// read: ", or nothing when it may be. `file` is the status of the file there (through a link
// unless `ownFileOnly`), null when there is none yet. Refused are:
// - a file every user may write, or one of another user (unless we are root, or it is root's);
//   with `ownFileOnly` (a file in a folder others share), any file but our own;
// - a file its group may write, unless that group is its owner's alone, or whose access control
//   list lets another user, or a group not its owner's alone, write it;
// - a file below a folder another user owns (root and the file's owner aside), or below a folder
//   every user, a group not the folder owner's alone, or another user by its access control list
//   may write, unless the folder's sticky bit keeps them from replacing what is in it. Every
//   folder counts from the file's up to the home folder (to the root for a file outside it),
//   along the path as written and where it really lies, and where a link at the path leads;
// - as root, another user's file in a folder others may write at all, sticky or not.
std::optional<std::string> configFileDistrust(const std::string& path, const struct stat* file, bool ownFileOnly);

// The group has its owner as its only member, as the primary group of no other user and with no
// other user listed in it: a user-private group. A group without any member is no one's.
bool isUsersOwnGroup(gid_t group, uid_t owner);

}  // namespace zol

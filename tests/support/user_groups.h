// Groups of the machine's user database for tests of group rights: one that is a user's alone
// and one shared with others, found rather than made, so that no test changes the database.
#pragma once

#include <optional>

#include <sys/types.h>

namespace vxtest {

// The user's primary group when no other user has it as theirs or is listed in it; none when the
// database holds no such group.
std::optional<gid_t> groupOfItsOwn(uid_t user);

// The primary group of another user of the database (the user may belong to it as well).
std::optional<gid_t> groupSharedWithOthers(uid_t user);

}  // namespace vxtest

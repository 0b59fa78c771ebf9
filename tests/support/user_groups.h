// Groups of the machine's user database for tests of group rights: one that is a user's alone
// and one shared with others, found rather than made, so that no test changes the database.
#pragma once

#include <optional>
#include <string>

#include <sys/types.h>

namespace vxtest {

// The user's primary group when no other user has it as theirs or is listed in it; none when the
// database holds no such group.
std::optional<gid_t> groupOfItsOwn(uid_t user);

// A group the user belongs to and another user of the database does too (as their primary group
// or a listed member), which the user may give a file; none when the user has no such group.
std::optional<gid_t> groupSharedWithOthers(uid_t user);

// The name of the user the tests run as, or "" when the database has no entry for that user id
// (a container started with a bare `--user 4242`).
std::string loginName();

}  // namespace vxtest

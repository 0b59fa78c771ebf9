// Running part of a test as an ordinary user: root may read and write every file whatever its
// mode, so checks of permissions must run without root's rights.
#pragma once

#include <boost/filesystem/path.hpp>

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vxtest {

// Makes the later temporary folders (TempDir) of this process lie in `folder`: a child that
// changed to a user of fewer rights needs a place it may write, while the code under test keeps
// the TMPDIR the test gave it.
void placeTempDirsIn(const boost::filesystem::path& folder);

// The user and group `runUnprivileged` runs its body as: nobody when the tests run as root,
// else the tests' own.
uid_t unprivilegedUser();
gid_t unprivilegedGroup();

// Runs `body` as that user: in a child process when the tests run as root (so that the test
// program keeps its identity; `tree` is then opened to others for reading and searching),
// else directly. A failure inside the child fails the test.
void runUnprivileged(const boost::filesystem::path& tree, const std::function<void()>& body);

// The command that runs `command` (a program with its arguments) with room for `processes`
// processes and threads of its user (RLIMIT_NPROC). Root is never held to that limit, so when
// the tests run as root the command also takes a user id of its own, which no other process
// has (a shared one such as nobody may have processes elsewhere); `tree` is then handed to
// that user.
std::vector<std::string> withProcessLimit(unsigned processes, const boost::filesystem::path& tree,
                                          const std::vector<std::string>& command);

}  // namespace vxtest

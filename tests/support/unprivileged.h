// Running part of a test as an ordinary user: root may read and write every file whatever its
// mode, so checks of permissions must run without root's rights.
#pragma once

#include <boost/filesystem/path.hpp>

#include <functional>

#include <sys/types.h>

namespace vxtest {

// The user and group `runUnprivileged` runs its body as: nobody when the tests run as root,
// else the tests' own.
uid_t unprivilegedUser();
gid_t unprivilegedGroup();

// Runs `body` as that user: in a child process when the tests run as root (so that the test
// program keeps its identity; `tree` is then opened to others for reading and searching),
// else directly. A failure inside the child fails the test.
void runUnprivileged(const boost::filesystem::path& tree, const std::function<void()>& body);

}  // namespace vxtest

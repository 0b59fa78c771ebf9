// Dropping root's rights in a child process for the length of one check.
#include "support/unprivileged.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdio>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace vxtest {

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

}  // namespace

uid_t unprivilegedUser() { return ::geteuid() == 0 ? kNobody : ::geteuid(); }

gid_t unprivilegedGroup() { return ::geteuid() == 0 ? kNoGroup : ::getegid(); }

void runUnprivileged(const fs::path& tree, const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return;
    }
    fs::permissions(tree, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exe |
                              fs::perms::others_read | fs::perms::others_exe);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(3);
        body();
        ::_exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the checks as an unprivileged user failed (3: could not drop root)";
}

}  // namespace vxtest

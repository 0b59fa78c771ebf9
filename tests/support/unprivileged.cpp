// Dropping root's rights in a child process for the length of one check.
#include "support/unprivileged.h"

#include "support/temp_dir.h"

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
// Far above the ids of real users; a test process adds its own process id.
constexpr uid_t kUserOfItsOwn = 1500000000;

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
    // The user's own place for the body's temporary folders (the output of a program it starts,
    // say): that user may not write where the tests' TMPDIR lies.
    const TempDir scratch;
    ASSERT_EQ(::chown(scratch.path().c_str(), kNobody, kNoGroup), 0) << scratch.path();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(3);
        placeTempDirsIn(scratch.path());
        body();
        ::_exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the checks as an unprivileged user failed (3: could not drop root)";
}

std::vector<std::string> withProcessLimit(unsigned processes, const fs::path& tree,
                                          const std::vector<std::string>& command) {
    std::vector<std::string> limited{"/usr/bin/prlimit", "--nproc=" + std::to_string(processes)};
    if (::geteuid() == 0) {
        const uid_t id = kUserOfItsOwn + static_cast<uid_t>(::getpid());
        const std::string user = std::to_string(id);
        EXPECT_EQ(::lchown(tree.c_str(), id, id), 0) << tree;
        for (fs::recursive_directory_iterator it(tree), end; it != end; ++it)
            EXPECT_EQ(::lchown(it->path().c_str(), id, id), 0) << it->path();
        limited.insert(limited.end(), {"/usr/bin/setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups"});
    }
    limited.push_back("--");
    limited.insert(limited.end(), command.begin(), command.end());
    return limited;
}

}  // namespace vxtest

#include "process/descendants.h"

#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts `sh script depth`: each shell writes its id to the list, starts the next one in the
// background and becomes a `sleep`, so the chain is `depth` + 1 processes deep.
pid_t startChain(const std::string& script, const std::string& list, int depth) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("LIST", list.c_str(), 1);
        const std::string levels = std::to_string(depth);
        ::execl("/bin/sh", "sh", script.c_str(), levels.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

std::vector<pid_t> idsIn(const std::string& list, std::size_t wanted) {
    for (int waited = 0; waited < 10000; waited += 10) {
        if (!boost::filesystem::exists(list)) {
            ::usleep(10000);
            continue;
        }
        std::istringstream in(vxtest::readFile(list));
        std::vector<pid_t> ids;
        for (pid_t id; in >> id;) ids.push_back(id);
        if (ids.size() >= wanted) return ids;
        ::usleep(10000);
    }
    return {};
}

std::vector<pid_t> descendantsOf(pid_t ancestor) {
    pid_t found[zol::kMaxDescendants];
    const std::size_t count = zol::findDescendants(ancestor, found, zol::kMaxDescendants);
    std::vector<pid_t> ids(found, found + count);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Every process below the ancestor, however deep, and nothing beside it: a sibling chain started
// by the same parent is not among them.
TEST(Descendants, EveryLevelOfTheTreeAndNothingBesideIt) {
    vxtest::TempDir dir;
    const std::string script =
        dir.write("chain.sh", "echo $$ >> \"$LIST\"\n"
                              "if [ \"$1\" -gt 0 ]; then sh \"$0\" $(($1 - 1)) & fi\n"
                              "exec sleep 60\n")
            .string();
    const std::string list = (dir.path() / "chain").string();
    const std::string siblingList = (dir.path() / "sibling").string();
    constexpr int kDepth = 6;
    const pid_t top = startChain(script, list, kDepth);
    const pid_t sibling = startChain(script, siblingList, 1);
    std::vector<pid_t> chain = idsIn(list, kDepth + 1);
    const std::vector<pid_t> siblings = idsIn(siblingList, 2);
    ASSERT_EQ(chain.size(), kDepth + 1u);
    ASSERT_EQ(siblings.size(), 2u);

    EXPECT_EQ(chain.front(), top);
    std::vector<pid_t> below(chain.begin() + 1, chain.end());
    std::sort(below.begin(), below.end());
    EXPECT_EQ(descendantsOf(top), below);
    EXPECT_EQ(descendantsOf(chain.back()), std::vector<pid_t>{});

    for (const pid_t id : chain) ::kill(id, SIGKILL);
    for (const pid_t id : siblings) ::kill(id, SIGKILL);
    ::waitpid(top, nullptr, 0);
    ::waitpid(sibling, nullptr, 0);
}

}  // namespace

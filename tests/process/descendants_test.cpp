#include "process/descendants.h"

#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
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

// The script that startChain runs.
std::string chainScript(vxtest::TempDir& dir) {
    return dir.write("chain.sh", "echo $$ >> \"$LIST\"\n"
                                 "if [ \"$1\" -gt 0 ]; then sh \"$0\" $(($1 - 1)) & fi\n"
                                 "exec sleep 60\n")
        .string();
}

std::vector<pid_t> idsIn(const std::string& list, std::size_t wanted) {
    for (int waited = 0; waited < 30000; waited += 10) {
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

std::vector<pid_t> descendantsOf(pid_t ancestor, bool (*leaveOut)(pid_t) = nullptr) {
    std::vector<pid_t> ids;
    for (const zol::FoundProcess& process : zol::findDescendants(ancestor, leaveOut))
        if (!process.ended) ids.push_back(process.pid);
    std::sort(ids.begin(), ids.end());
    return ids;
}

void endAll(const std::vector<pid_t>& ids) {
    for (const pid_t id : ids) ::kill(id, SIGKILL);
}

// Every process below the ancestor, however deep, and nothing beside it: a sibling chain started
// by the same parent is not among them.
TEST(Descendants, EveryLevelOfTheTreeAndNothingBesideIt) {
    vxtest::TempDir dir;
    const std::string script = chainScript(dir);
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

    endAll(chain);
    endAll(siblings);
    ::waitpid(top, nullptr, 0);
    ::waitpid(sibling, nullptr, 0);
}

pid_t gLeftOut = -1;
bool leftOut(pid_t pid) { return pid == gLeftOut; }

// However many processes there are: a look finds each of 1,100 children of one shell (more than
// a look once took), and a process left out goes with all below it.
TEST(Descendants, EveryOneOfManyAndNoneBelowOneLeftOut) {
    vxtest::TempDir dir;
    constexpr int kChildren = 1100;
    // Each child is a copy of the shell that waits to open a FIFO no one writes: a fork without
    // a program to start, so that many are quick to make.
    const std::string script = dir.write("wide.sh", "i=0; ids=\n"
                                                    "while [ $i -lt " + std::to_string(kChildren) + " ]; do\n"
                                                    "  { read -r x < \"$0.fifo\"; } &\n"
                                                    "  ids=\"$ids $!\"; i=$((i + 1))\n"
                                                    "done\n"
                                                    "echo $ids $$ > \"$LIST.part\"; mv \"$LIST.part\" \"$LIST\"\n"
                                                    "exec sleep 60\n").string();
    ASSERT_EQ(::mkfifo((script + ".fifo").c_str(), 0600), 0);
    const std::string list = (dir.path() / "wide").string();
    const pid_t top = startChain(script, list, 0);
    std::vector<pid_t> children = idsIn(list, kChildren + 1);
    ASSERT_EQ(children.size(), kChildren + 1u);
    children.pop_back();  // the shell itself, now the sleep that is their parent
    std::sort(children.begin(), children.end());
    EXPECT_EQ(descendantsOf(top), children);

    const std::string chain = chainScript(dir);
    const std::string chainList = (dir.path() / "chain").string();
    const pid_t chainTop = startChain(chain, chainList, 3);
    const std::vector<pid_t> links = idsIn(chainList, 4);
    ASSERT_EQ(links.size(), 4u);
    gLeftOut = links[1];
    EXPECT_EQ(descendantsOf(chainTop, leftOut), std::vector<pid_t>{});
    gLeftOut = links[2];
    EXPECT_EQ(descendantsOf(chainTop, leftOut), std::vector<pid_t>{links[1]});

    endAll(children);
    endAll(links);
    ::kill(top, SIGKILL);
    ::waitpid(top, nullptr, 0);
    ::waitpid(chainTop, nullptr, 0);
}

// A process found is signalled only while it is the one found: the same id with another start
// (a later process given the id) is not signalled.
TEST(Descendants, OnlyTheProcessFoundIsSignalled) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const pid_t self = ::getpid();
    zol::FoundProcess found{};
    for (int waited = 0; waited < 10000 && found.pid != child; waited += 10) {
        for (const zol::FoundProcess& process : zol::findDescendants(self))
            if (process.pid == child) found = process;
        if (found.pid != child) ::usleep(10000);
    }
    ASSERT_EQ(found.pid, child);
    EXPECT_EQ(found.parent, self);
    EXPECT_FALSE(found.ended);

    zol::FoundProcess later = found;
    later.startTime += 1;
    EXPECT_FALSE(zol::signalFound(later, SIGTERM));
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "signalled though it is not the process found";

    EXPECT_TRUE(zol::signalFound(found, SIGTERM));
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    // Once reaped, the process found is gone, whatever has its id now.
    EXPECT_FALSE(zol::signalFound(found, SIGTERM));
}

}  // namespace

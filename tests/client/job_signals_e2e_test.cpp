// A signal that ends the client at a terminal, where its command shares the client's process
// group and is reached process by process: every process of the job hears it, however many;
// what ignores it ends after ten seconds by the clock, however many processes the machine runs
// besides; and no process the client did not start is signalled, even one given the id of a
// process of the job that has ended.
#include "client/at_a_terminal.h"
#include "support/process_state.h"
#include "support/terminal_session.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace {

using vxtest::AtATerminal;
using vxtest::appears;
using vxtest::kTellPid;
using vxtest::TerminalSession;
using Job = TerminalSession::Job;

std::vector<pid_t> idsIn(const fs::path& list) {
    std::istringstream in(vxtest::readFile(list));
    std::vector<pid_t> ids;
    for (pid_t id; in >> id;) ids.push_back(id);
    return ids;
}

bool ended(pid_t pid) {
    const char state = vxtest::processState(pid);
    return state == 0 || state == 'Z';
}

// Waits at most `milliseconds` until every one of `ids` has ended: true then.
bool allEnd(const std::vector<pid_t>& ids, int milliseconds) {
    for (int waited = 0;; waited += 50) {
        bool all = true;
        for (const pid_t id : ids) all = all && ended(id);
        if (all) return true;
        if (waited >= milliseconds) return false;
        ::usleep(50000);
    }
}

// Text for a shell: starts `count` copies of itself, each waiting to open the FIFO `fifo`, which
// no one writes (forks without a program to start, quick to make), and writes their ids to
// `list` once all run. `prefix` goes before the wait of each (a trap).
std::string waiters(int count, const std::string& prefix, const fs::path& fifo, const fs::path& list) {
    const std::string quotedList = "'" + list.string() + "'";
    return "i=0; ids=; while [ $i -lt " + std::to_string(count) + " ]; do { " + prefix + "read -r x < '" +
           fifo.string() + "'; } & ids=\"$ids $!\"; i=$((i + 1)); done; echo $ids > " + quotedList +
           ".part; mv " + quotedList + ".part " + quotedList + "; ";
}

// A thousand processes outside the client's job, each waiting for nothing, as on a busy machine;
// they end with the object.
class OtherProcesses {
public:
    OtherProcesses(const fs::path& folder, int count) {
        const fs::path fifo = folder / "others.fifo", list = folder / "others";
        ::mkfifo(fifo.c_str(), 0600);
        group_ = ::fork();
        if (group_ == 0) {
            ::setpgid(0, 0);
            const std::string script = waiters(count, "", fifo, list) + "exec sleep 600";
            ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setpgid(group_, group_);
        started_ = appears(list, 60) && idsIn(list).size() == static_cast<std::size_t>(count);
    }
    ~OtherProcesses() {
        ::kill(-group_, SIGKILL);
        ::waitpid(group_, nullptr, 0);
    }
    bool started() const { return started_; }

private:
    pid_t group_ = -1;
    bool started_ = false;
};

// However many processes the job has (more than a look at them once found), the signal reaches
// each, and a second signal ends every one that ignored the first.
TEST_F(AtATerminal, EveryProcessOfALargeJobHearsTheSignal) {
    constexpr int kEach = 1100;
    const fs::path fifo = dir.path() / "never", hearing = dir.path() / "hearing", deaf = dir.path() / "deaf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto session = start(push("trap '' TERM HUP; " + waiters(kEach, "trap - TERM; ", fifo, hearing) +
                                    waiters(kEach, "", fifo, deaf) + kTellPid + "wait; echo after > after"));
    ASSERT_TRUE(appears(commandPid, 60)) << session->output();
    const std::vector<pid_t> hearingIds = idsIn(hearing), deafIds = idsIn(deaf);
    ASSERT_EQ(hearingIds.size(), kEach + 0u);
    ASSERT_EQ(deafIds.size(), kEach + 0u);

    ::kill(session->jobPid(), SIGTERM);
    // Within the grace: each that hears it has ended, each that ignores it still runs.
    EXPECT_TRUE(allEnd(hearingIds, 8000));
    std::size_t deafEnded = 0;
    for (const pid_t id : deafIds) deafEnded += ended(id) ? 1 : 0;
    EXPECT_EQ(deafEnded, 0u);

    ::kill(session->jobPid(), SIGHUP);
    ASSERT_EQ(session->next(10), Job::ended) << session->output();
    EXPECT_EQ(session->status(), 128 + SIGTERM) << session->output();
    EXPECT_TRUE(allEnd(deafIds, 2000));
    EXPECT_FALSE(fs::exists(work / "after"));
    nothingLeft();
}

// A command whose shell ends at the signal while what it started ignores it: the client waits
// ten seconds by the clock, then ends it, however many processes run elsewhere (each look at
// the job reads them all).
TEST_F(AtATerminal, TheGraceIsTenSecondsByTheClockOnABusyMachine) {
    const OtherProcesses others(dir.path(), 1000);
    ASSERT_TRUE(others.started());
    const auto session = start(push("(trap '' TERM; exec sleep 600) & " + kTellPid + "wait; echo after > after"));
    ASSERT_TRUE(appears(commandPid)) << session->output();
    const auto signalled = std::chrono::steady_clock::now();
    ::kill(session->jobPid(), SIGTERM);
    ASSERT_EQ(session->next(60), Job::ended) << session->output();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    EXPECT_EQ(session->status(), 128 + SIGTERM) << session->output();
    EXPECT_GE(seconds, 9.9);
    EXPECT_LE(seconds, 13.0);
    EXPECT_FALSE(fs::exists(work / "after"));
    nothingLeft();
}

// Runs `scenario` as the first process of a new process-id namespace with a /proc of its own,
// where the next id given can be chosen; returns what it reported: empty when all held, else
// what did not. Where that cannot be had (not root, a system that refuses the namespace), the
// report begins "skip: " and says why.
std::string inOwnProcessIds(const std::function<std::string()>& scenario) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return std::string("no pipe: ") + std::strerror(errno);
    const pid_t outer = ::fork();
    if (outer == 0) {
        ::close(report[0]);
        const auto say = [&](const std::string& text) {
            (void)!::write(report[1], text.data(), text.size());
            ::_exit(0);
        };
        if (::geteuid() != 0) say("skip: choosing process ids needs root");
        if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            say(std::string("skip: the system gives no process-id namespace: ") + std::strerror(errno));
        const pid_t first = ::fork();
        if (first == 0) {
            if (::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
                say(std::string("skip: no /proc of the namespace's own: ") + std::strerror(errno));
            const std::string failure = scenario();
            say(failure.empty() ? "held" : failure);
        }
        ::waitpid(first, nullptr, 0);
        ::_exit(0);
    }
    ::close(report[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        said.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(report[0]);
    ::waitpid(outer, nullptr, 0);
    if (said.empty()) return "the scenario ended without a word";
    return said == "held" ? "" : said;
}

// In a namespace of its own (inOwnProcessIds): starts `sh -c 'sleep 60; :'` as the process
// `wanted`, which must be free; -1 when the id went to another.
pid_t startAs(pid_t wanted) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::ofstream("/proc/sys/kernel/ns_last_pid") << wanted - 1 << std::flush;
        const pid_t started = ::fork();
        if (started == 0) {
            ::execl("/bin/sh", "sh", "-c", "sleep 60; :", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (started == wanted) return started;
        ::kill(started, SIGKILL);
        ::waitpid(started, nullptr, 0);
    }
    return -1;
}

// The first child of `parent` /proc shows, waiting at most 5 seconds; -1 when none comes.
pid_t childOf(pid_t parent) {
    for (int waited = 0; waited < 5000; waited += 10) {
        for (fs::directory_iterator it("/proc"), end; it != end; ++it) {
            std::ifstream stat(it->path() / "stat");
            std::string line;
            if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
            std::istringstream fields(line.substr(line.rfind(')') + 2));
            char state = 0;
            pid_t itsParent = 0;
            if (fields >> state >> itsParent && itsParent == parent) return std::stoi(it->path().filename().string());
        }
        ::usleep(10000);
    }
    return -1;
}

// The command's shell ends at the signal and is reaped while what it started ignores it; its id
// goes to a process the client did not start, which starts one of its own. The second signal
// ends the job, and neither of those is signalled.
TEST_F(AtATerminal, AProcessGivenTheIdOfAnEndedOneIsNotSignalled) {
    const std::string failure = inOwnProcessIds([&]() -> std::string {
        const auto session = start(push("(trap '' TERM HUP; exec sleep 600) & " + kTellPid + "wait"));
        if (!appears(commandPid)) return "the command did not start: " + session->output();
        const pid_t shell = std::stoi(vxtest::readFile(commandPid));
        ::kill(session->jobPid(), SIGTERM);
        for (int waited = 0; vxtest::processState(shell) != 0; waited += 10) {
            if (waited >= 5000) return "the command's shell was not reaped";
            ::usleep(10000);
        }
        const pid_t other = startAs(shell);
        if (other < 0) return "the shell's id could not be given to another process";
        const pid_t othersChild = childOf(other);
        if (othersChild < 0) return "the process given the shell's id started nothing";
        ::kill(session->jobPid(), SIGHUP);
        if (session->next(10) != Job::ended) return "the client did not end: " + session->output();
        if (session->status() != 128 + SIGTERM) return "the client ended with " + std::to_string(session->status());
        if (ended(other)) return "the process given the shell's id was signalled";
        if (ended(othersChild)) return "what the process given the shell's id started was signalled";
        if (!vxtest::processesLeftWith("HOME=" + home.string()).empty()) return "the job was left running";
        return "";
    });
    if (failure.rfind("skip: ", 0) == 0) GTEST_SKIP() << failure.substr(6);
    EXPECT_EQ(failure, "");
}

}  // namespace

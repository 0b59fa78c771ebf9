// Handing the controlling terminal to a child's process group and taking it back.
#include "process/terminal_handover.h"

#include <atomic>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

namespace zol {
namespace {

// The active handover, for the exit handler too: its terminal and the client's modes are set
// before `gHanded` says a child holds the terminal.
std::atomic<bool> gClaimed{false};
std::atomic<int> gTerminal{-1};
termios gClientModes{};
std::atomic<bool> gHanded{false};

// Continued in the background (`bg`), the child goes on there as a job would; a child that
// stops again at once then waits this long before it is continued again.
constexpr timespec kBackgroundPause{0, 100 * 1000 * 1000};

// Calls on the terminal from the background stop the caller with SIGTTOU unless it is blocked.
class TtouBlocked {
public:
    TtouBlocked() {
        sigset_t ttou;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        ::pthread_sigmask(SIG_BLOCK, &ttou, &saved_);
    }
    ~TtouBlocked() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    TtouBlocked(const TtouBlocked&) = delete;
    TtouBlocked& operator=(const TtouBlocked&) = delete;

private:
    sigset_t saved_;
};

// Async-signal-safe.
void giveTerminal(int fd, pid_t group) {
    const TtouBlocked blocked;
    ::tcsetpgrp(fd, group);
}

// Async-signal-safe.
void takeTerminal() {
    if (!gHanded.exchange(false)) return;
    const int fd = gTerminal.load();
    const TtouBlocked blocked;
    ::tcsetpgrp(fd, ::getpgrp());
    ::tcsetattr(fd, TCSANOW, &gClientModes);
}

bool inForeground(int fd) { return ::tcgetpgrp(fd) == ::getpgrp(); }

}  // namespace

TerminalHandover::TerminalHandover() {
    if (gClaimed.exchange(true)) return;
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && inForeground(fd) && ::tcgetattr(fd, &gClientModes) == 0) {
        fd_ = fd;
        gTerminal.store(fd);
        return;
    }
    if (fd >= 0) ::close(fd);
    gClaimed.store(false);
}

TerminalHandover::~TerminalHandover() {
    if (!active()) return;
    takeBack();
    gTerminal.store(-1);
    ::close(fd_);
    gClaimed.store(false);
}

void TerminalHandover::giveToOwnGroup() const {
    if (active()) giveTerminal(fd_, ::getpid());
}

void TerminalHandover::giveTo(pid_t group) {
    if (!active()) return;
    gHanded.store(true);
    giveTerminal(fd_, group);
}

void TerminalHandover::stopWith(pid_t group, int signal) {
    if (active()) {
        termios childModes{};
        const bool haveModes = ::tcgetattr(fd_, &childModes) == 0;
        takeBack();
        // The terminal would have stopped the client's whole job; an orphaned job is not stopped.
        ::kill(0, signal == SIGSTOP ? SIGTSTP : signal);
        if (inForeground(fd_)) {
            if (haveModes) {
                const TtouBlocked blocked;
                ::tcsetattr(fd_, TCSANOW, &childModes);
            }
            giveTo(group);
        } else {
            ::nanosleep(&kBackgroundPause, nullptr);
        }
    }
    ::kill(-group, SIGCONT);
}

void TerminalHandover::takeBack(int endSignal) {
    if (!active()) return;
    const bool held = gHanded.load();
    takeTerminal();
    if (held && (endSignal == SIGINT || endSignal == SIGQUIT)) ::kill(0, endSignal);
}

void takeTerminalBackOnExit() { takeTerminal(); }

}  // namespace zol

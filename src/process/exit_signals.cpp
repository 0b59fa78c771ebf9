// Ending the run on a signal without leaving files or children behind, in bounded time.
#include "process/exit_signals.h"

#include "files/own_file.h"
#include "process/child_keeper.h"
#include "process/terminal_handover.h"
#include "system/exit_signal_lock.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <memory>
#include <utility>

#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zol {

struct HeldChild {
    pid_t pid = -1;
    // For the exit handler: the child was reaped, and nothing is left of its process group.
    bool reaped = false;
    bool groupGone = false;
    HeldChild* previous = nullptr;
    HeldChild* next = nullptr;
};

namespace {

// Ignored by the client, so that the write that meets them fails instead of the run.
constexpr int kIgnoredForWrites[] = {SIGPIPE, SIGXFSZ};

// How long the children get after the signal was passed on, in steps of the wait, before their
// groups are killed; and how long the kill may take to show.
constexpr timespec kWaitStep{0, 10 * 1000 * 1000};
constexpr int kGraceSteps = 1000;  // 10 seconds
constexpr int kKillSteps = 100;

sigset_t ignoredForWrites() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kIgnoredForWrites) sigaddset(&set, signal);
    return set;
}

// Plain data set up before main runs and never destroyed, so a signal while the process exits
// still finds it.
const sigset_t gExitSignals = exitSignalSet();
sigset_t gUnblockForExec = exitSignalSet();
sigset_t gDefaultForExec = ignoredForWrites();  // less those the client got ignored
HeldChild* gChildren = nullptr;
pid_t gOwner = -1;
pthread_t gMainThread;

bool isIgnored(int signal) {
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Async-signal-safe from here to the end of the handler.

bool anotherExitSignalPending() {
    sigset_t pending;
    if (::sigpending(&pending) != 0) return false;
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&gExitSignals, signal) == 1 && sigismember(&pending, signal) == 1) return true;
    return false;
}

// Sends the signal to the child's process group, or to the child alone when it leads none.
void signalGroup(const HeldChild& child, int signal) {
    if (::kill(-child.pid, signal) != 0) ::kill(child.pid, signal);
}

// Reaps the children that ended, and what they started and left behind: true while any of them,
// or anything else of its process group, still runs.
bool childrenRunning() {
    bool running = false;
    for (HeldChild* child = gChildren; child; child = child->next) {
        if (child->groupGone) continue;
        int status = 0;
        if (!child->reaped) {
            const pid_t reaped = ::waitpid(child->pid, &status, WNOHANG);
            child->reaped = reaped == child->pid || (reaped < 0 && errno == ECHILD);
        }
        while (::waitpid(-child->pid, &status, WNOHANG) > 0) {
        }
        // The group may live on in what the child started.
        if (child->reaped) child->groupGone = ::kill(-child->pid, 0) != 0 && errno == ESRCH;
        if (child->groupGone) releaseGroup(child->pid);
        running = running || !child->groupGone;
    }
    return running;
}

void onExitSignal(int signal) {
    if (::getpid() != gOwner) {
        // A child between fork and exec ends as it would have without the client's handler.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        ::sigaction(signal, &standard, nullptr);
        ::raise(signal);  // pending until unblocked: it is blocked while this handler runs
        sigset_t own;
        sigemptyset(&own);
        sigaddset(&own, signal);
        ::sigprocmask(SIG_UNBLOCK, &own, nullptr);
        ::_exit(128 + signal);
    }
    if (!::pthread_equal(::pthread_self(), gMainThread)) {
        const int error = errno;  // the interrupted code goes on
        ::pthread_kill(gMainThread, signal);
        errno = error;
        return;
    }
    // Never given back: the run ends here.
    takeExitSignalLockForGood();
    // What a child's group leaves orphaned from now on is this process's to reap, so that the end
    // of the group shows at once, not when the system's first process gets round to reaping it.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The children lead groups of their own, away from the terminal's signals. A stopped one
    // goes on, to hear it.
    for (HeldChild* child = gChildren; child; child = child->next) {
        signalGroup(*child, signal);
        signalGroup(*child, SIGCONT);
    }
    // A child may still write its files; it ends before they are removed. One that does not end
    // in time, or when a second signal says not to wait, is killed with all it started.
    for (int step = 0; childrenRunning(); ++step) {
        if (step == kGraceSteps || anotherExitSignalPending()) {
            for (HeldChild* child = gChildren; child; child = child->next)
                if (!child->groupGone) signalGroup(*child, SIGKILL);
            for (int left = kKillSteps; left > 0 && childrenRunning(); --left) ::nanosleep(&kWaitStep, nullptr);
            break;
        }
        ::nanosleep(&kWaitStep, nullptr);
    }
    takeTerminalBackOnExit();
    removeHeldFilesOnExit();
    ::_exit(128 + signal);
}

}  // namespace

void installExitSignals() {
    gOwner = ::getpid();
    gMainThread = ::pthread_self();
    for (const int signal : kIgnoredForWrites) {
        if (isIgnored(signal)) sigdelset(&gDefaultForExec, signal);
        ::signal(signal, SIG_IGN);
    }
    sigset_t blocked;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &blocked);
    struct sigaction handler {};
    handler.sa_handler = onExitSignal;
    handler.sa_flags = SA_RESTART;
    handler.sa_mask = gExitSignals;
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&gExitSignals, signal) != 1) continue;
        if (sigismember(&blocked, signal) == 1) sigdelset(&gUnblockForExec, signal);
        if (!isIgnored(signal)) ::sigaction(signal, &handler, nullptr);
    }
}

void restoreSignalsForExec() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (const int signal : kIgnoredForWrites)
        if (sigismember(&gDefaultForExec, signal) == 1) ::sigaction(signal, &standard, nullptr);
    ::sigprocmask(SIG_UNBLOCK, &gUnblockForExec, nullptr);
}

pid_t OwnChild::start(const std::function<pid_t()>& fork) {
    release();
    startChildKeeper();
    auto entry = std::make_unique<HeldChild>();
    sigset_t saved;
    ::pthread_sigmask(SIG_BLOCK, &gExitSignals, &saved);
    const pid_t pid = fork();
    if (pid > 0) {
        entry->pid = pid;
        {
            const ExitSignalLock lock;
            linkNode(gChildren, entry.get());
        }
        entry_ = entry.release();
    }
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return pid;
}

void OwnChild::release() noexcept {
    if (!entry_) return;
    {
        const ExitSignalLock lock;
        unlinkNode(gChildren, entry_);
    }
    releaseGroup(entry_->pid);
    delete std::exchange(entry_, nullptr);
}

}  // namespace zol

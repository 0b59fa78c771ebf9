// Ending the run on a signal without leaving files or children behind, in bounded time.
#include "process/exit_signals.h"

#include "files/own_file.h"
#include "process/child_keeper.h"
#include "process/descendants.h"
#include "system/exit_signal_lock.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <memory>
#include <utility>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zol {

struct HeldChild {
    pid_t pid = -1;
    // In the client's process group, as a command typed at a terminal: no group of its own.
    bool inClientJob = false;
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
// How many held children are in the client's job; read by the handler.
volatile sig_atomic_t gJobChildren = 0;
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

// A child in the client's job, and all it started, found one by one.
void signalJobChild(const HeldChild& child, int signal) {
    static pid_t found[kMaxDescendants];
    const std::size_t count = findDescendants(child.pid, found, kMaxDescendants);
    if (!child.reaped) ::kill(child.pid, signal);
    for (std::size_t at = 0; at < count; ++at) ::kill(found[at], signal);
}

// What the client's children in its job left behind: once such a child has ended, whatever it
// started is the client's (a subreaper by then), found among its descendants. Reaps those that
// ended; `signal`, when not 0, goes to the others. True while any still runs.
bool jobRemainsRunning(int signal) {
    static pid_t found[kMaxDescendants];
    static pid_t ended[kMaxDescendants];
    std::size_t endedCount = 0;
    const std::size_t count = findDescendants(::getpid(), found, kMaxDescendants, ended, &endedCount);
    for (std::size_t at = 0; at < endedCount; ++at)
        if (ended[at] != childKeeper()) ::waitpid(ended[at], nullptr, WNOHANG);
    bool running = false;
    for (std::size_t at = 0; at < count; ++at) {
        if (found[at] == childKeeper()) continue;
        running = true;
        if (signal != 0) ::kill(found[at], signal);
    }
    return running;
}

// Ends the process by `signal` itself, so that whoever waits for it sees that death. A client
// ended by SIGQUIT has only passed it on: no core of its own.
[[noreturn]] void endBySignal(int signal) {
    if (signal == SIGQUIT) {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    }
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal);  // pending while blocked, delivered once unblocked
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
    ::_exit(128 + signal);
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
        if (child->inClientJob) {
            child->groupGone = child->reaped && !jobRemainsRunning(0);
            running = running || !child->groupGone;
            continue;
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
    // At a terminal, the keys send SIGINT and SIGQUIT to the whole job, the command in the
    // client's job included: as a shell does for its foreground command, the client waits for
    // the command, which decides; its death by the signal ends the client by it.
    if ((signal == SIGINT || signal == SIGQUIT) && gJobChildren > 0) return;
    // Never given back: the run ends here.
    takeExitSignalLockForGood();
    // What a child's group leaves orphaned from now on is this process's to reap, so that the end
    // of the group shows at once, not when the system's first process gets round to reaping it.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The children lead groups of their own, away from the terminal's signals. A stopped one
    // goes on, to hear it.
    for (HeldChild* child = gChildren; child; child = child->next) {
        if (child->inClientJob) {
            signalJobChild(*child, signal);
            signalJobChild(*child, SIGCONT);
            continue;
        }
        signalGroup(*child, signal);
        signalGroup(*child, SIGCONT);
    }
    // A child may still write its files; it ends before they are removed. One that does not end
    // in time, or when a second signal says not to wait, is killed with all it started.
    for (int step = 0; childrenRunning(); ++step) {
        if (step == kGraceSteps || anotherExitSignalPending()) {
            for (HeldChild* child = gChildren; child; child = child->next) {
                if (child->groupGone) continue;
                if (child->inClientJob) {
                    signalJobChild(*child, SIGKILL);
                    jobRemainsRunning(SIGKILL);
                } else {
                    signalGroup(*child, SIGKILL);
                }
            }
            for (int left = kKillSteps; left > 0 && childrenRunning(); --left) ::nanosleep(&kWaitStep, nullptr);
            break;
        }
        ::nanosleep(&kWaitStep, nullptr);
    }
    removeHeldFilesOnExit();
    stopChildKeeper();
    endBySignal(signal);
}

}  // namespace

void installExitSignals() {
    gOwner = ::getpid();
    gMainThread = ::pthread_self();
    // A parent that ignores SIGCHLD would have the system reap the client's children itself,
    // and their statuses lost; the programs the client starts get the default as well.
    ::signal(SIGCHLD, SIG_DFL);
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

pid_t OwnChild::start(const std::function<pid_t()>& fork, bool inClientJob) {
    release();
    startChildKeeper();
    auto entry = std::make_unique<HeldChild>();
    entry->inClientJob = inClientJob;
    sigset_t saved;
    ::pthread_sigmask(SIG_BLOCK, &gExitSignals, &saved);
    const pid_t pid = fork();
    if (pid > 0) {
        entry->pid = pid;
        {
            const ExitSignalLock lock;
            linkNode(gChildren, entry.get());
            if (inClientJob) gJobChildren = gJobChildren + 1;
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
        if (entry_->inClientJob) gJobChildren = gJobChildren - 1;
    }
    if (!entry_->inClientJob) releaseGroup(entry_->pid);
    delete std::exchange(entry_, nullptr);
}

void endRunBySignal(int signal) {
    if (isIgnored(signal)) return;
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
    // On the main thread the handler ends the run now; from another, it is passed on to it.
    ::raise(signal);
}

}  // namespace zol

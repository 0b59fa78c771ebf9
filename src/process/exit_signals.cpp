// Ending the run on a signal without leaving files or children behind, in bounded time.
#include "process/exit_signals.h"

#include "files/own_file.h"
#include "process/child_keeper.h"
#include "process/descendants.h"
#include "process/monotonic_deadline.h"
#include "system/exit_signal_lock.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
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
    // For the exit handler, of a child that leads its own group: the child was reaped, and
    // nothing is left of its group.
    bool reaped = false;
    bool groupGone = false;
    HeldChild* previous = nullptr;
    HeldChild* next = nullptr;
};

namespace {

// Ignored by the client, so that the write that meets them fails instead of the run.
constexpr int kIgnoredForWrites[] = {SIGPIPE, SIGXFSZ};

// How long the children get after the signal was passed on before what is left of them is
// killed, and how long the kill may take to show.
constexpr std::int64_t kGraceMilliseconds = 10'000;
constexpr std::int64_t kKillMilliseconds = 1'000;
// Between two looks at the children: at least the shortest wait, and as many times what the
// last look cost as keeps looking to a twentieth of the time. A look at a job reads every
// process on the system, which on a busy machine takes long.
constexpr std::int64_t kShortestWaitNanoseconds = 20'000'000;
constexpr std::int64_t kWaitPerLookCost = 19;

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

// Sends the signal to the child's process group, or to the child alone when it leads none.
void signalGroup(const HeldChild& child, int signal) {
    if (::kill(-child.pid, signal) != 0) ::kill(child.pid, signal);
}

// Not part of the client's job: the keeper, and a child that leads a process group of its own
// (reached through its group) while it is not reaped.
bool outsideTheJob(pid_t pid) {
    if (pid == childKeeper()) return true;
    for (const HeldChild* child = gChildren; child; child = child->next)
        if (!child->inClientJob && !child->reaped && child->pid == pid) return true;
    return false;
}

// The processes of the client's job: its children in the job with all they started, and what
// those left behind, which is the client's by then (a subreaper), so everything below the
// client but what is outside the job. Only a process found below the client is signalled, never
// an id the client reaped, and one found is signalled only while it is still the one found.
FoundProcesses lookAtJob() { return findDescendants(::getpid(), outsideTheJob); }

void signalJob(int signal, int then) {
    for (const FoundProcess& process : lookAtJob()) {
        if (process.ended) continue;
        signalFound(process, signal);
        signalFound(process, then);
    }
}

// A child in the job that has not ended: the job runs, as is known without a look.
bool jobChildRunning() {
    for (const HeldChild* child = gChildren; child; child = child->next) {
        if (!child->inClientJob) continue;
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(child->pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0)
            return true;
    }
    return false;
}

// Reaps what of the job has ended and is the client's to reap; `signal`, when not 0, goes to the
// rest. True while any of it still runs.
bool jobRunning(int signal) {
    const pid_t self = ::getpid();
    bool running = false;
    for (const FoundProcess& process : lookAtJob()) {
        if (process.ended) {
            if (process.parent == self) ::waitpid(process.pid, nullptr, WNOHANG);
            continue;
        }
        running = true;
        if (signal != 0) signalFound(process, signal);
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

// Reaps the children that ended, and what they started and left behind; `signal`, when not 0,
// goes to what still runs. True while any of them, or anything else of a child's process group
// or of the job, still runs.
bool childrenRunning(int signal) {
    bool running = false;
    for (HeldChild* child = gChildren; child; child = child->next) {
        if (child->inClientJob || child->groupGone) continue;
        int status = 0;
        if (!child->reaped) {
            const pid_t reaped = ::waitpid(child->pid, &status, WNOHANG);
            child->reaped = reaped == child->pid || (reaped < 0 && errno == ECHILD);
        }
        while (::waitpid(-child->pid, &status, WNOHANG) > 0) {
        }
        // The group may live on in what the child started.
        if (child->reaped) child->groupGone = ::kill(-child->pid, 0) != 0 && errno == ESRCH;
        if (child->groupGone) {
            releaseGroup(child->pid);
            continue;
        }
        running = true;
        if (signal != 0) signalGroup(*child, signal);
    }
    if (gJobChildren > 0 && ((signal == 0 && jobChildRunning()) || jobRunning(signal))) running = true;
    return running;
}

// The pause before the next look at the children, after one that cost `lookCost`.
std::int64_t pauseAfterLook(std::int64_t lookCost) {
    return std::max(kShortestWaitNanoseconds, lookCost * kWaitPerLookCost);
}

// A child may still write its files; it ends before they are removed. One that does not end
// within the grace, or at once when a second signal says not to wait, is killed with all it
// started, and so is whatever they start meanwhile.
void endChildren() {
    const MonotonicDeadline grace(kGraceMilliseconds);
    for (;;) {
        const std::int64_t lookStart = monotonicNanoseconds();
        if (!childrenRunning(0)) return;
        if (grace.passed()) break;
        // Waits for the next look, or for a second signal (blocked while the handler runs).
        const timespec wait = grace.waitOf(pauseAfterLook(monotonicNanoseconds() - lookStart));
        if (::sigtimedwait(&gExitSignals, nullptr, &wait) > 0) break;
    }
    // A killed process ends at once: the next look, soon, finds it gone, unless something
    // started another meanwhile. This is short, so the looks are not spaced out.
    const MonotonicDeadline killed(kKillMilliseconds);
    while (childrenRunning(SIGKILL) && !killed.passed()) killed.sleep(kShortestWaitNanoseconds);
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
    // What a child leaves orphaned from now on is this process's to reap, so that its end shows
    // at once, not when the system's first process gets round to reaping it, and so that what
    // the job leaves behind is still found below the client.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // A child that leads a group of its own gets the signal through its group; the job shares
    // the client's group with whatever else the user's pipeline runs (a pager), so its processes
    // get it one by one. A stopped one goes on, to hear it.
    for (HeldChild* child = gChildren; child; child = child->next) {
        if (child->inClientJob) continue;
        signalGroup(*child, signal);
        signalGroup(*child, SIGCONT);
    }
    if (gJobChildren > 0) signalJob(signal, SIGCONT);
    endChildren();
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

// Ending the run on a signal without leaving files or children behind.
#include "process/exit_signals.h"

#include "files/own_file.h"
#include "system/exit_signal_lock.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <memory>
#include <utility>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zol {

struct HeldChild {
    pid_t pid = -1;
    bool ownGroup = false;
    HeldChild* previous = nullptr;
    HeldChild* next = nullptr;
};

namespace {

// Plain data set up before main runs and never destroyed, so a signal while the process exits
// still finds it.
sigset_t gUnblockForExec = exitSignalSet();
HeldChild* gChildren = nullptr;
pid_t gOwner = -1;
pthread_t gMainThread;
// How a signal that another thread handed over to the main thread was sent.
std::atomic<int> gHandedOverCode{SI_USER};

// Async-signal-safe from here to the end of the handler.
void onExitSignal(int signal, siginfo_t* info, void*) {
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
        gHandedOverCode.store(info->si_code);
        ::pthread_kill(gMainThread, signal);
        errno = error;
        return;
    }
    const int code = info->si_code == SI_TKILL && info->si_pid == gOwner ? gHandedOverCode.load() : info->si_code;
    // Never given back: the run ends here.
    takeExitSignalLockForGood();
    for (HeldChild* child = gChildren; child; child = child->next) {
        if (child->ownGroup) {
            if (::kill(-child->pid, signal) != 0) ::kill(child->pid, signal);
        } else if (code != SI_KERNEL) {
            // The terminal signals the client's whole group, the child included.
            ::kill(child->pid, signal);
        }
    }
    // A child may still write its files; it ends before they are removed.
    for (HeldChild* child = gChildren; child; child = child->next) {
        int status = 0;
        while (::waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    removeHeldFilesOnExit();
    ::_exit(128 + signal);
}

}  // namespace

void installExitSignals() {
    gOwner = ::getpid();
    gMainThread = ::pthread_self();
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t blocked;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &blocked);
    struct sigaction handler {};
    handler.sa_sigaction = onExitSignal;
    handler.sa_flags = SA_SIGINFO | SA_RESTART;
    handler.sa_mask = exitSignalSet();
    for (const int signal : kExitSignals) {
        if (sigismember(&blocked, signal) == 1) sigdelset(&gUnblockForExec, signal);
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &handler, nullptr);
    }
}

void restoreSignalsForExec() {
    ::signal(SIGPIPE, SIG_DFL);
    ::sigprocmask(SIG_UNBLOCK, &gUnblockForExec, nullptr);
}

pid_t OwnChild::start(const std::function<pid_t()>& fork, bool ownGroup) {
    release();
    auto entry = std::make_unique<HeldChild>();
    entry->ownGroup = ownGroup;
    const sigset_t exitSignals = exitSignalSet();
    sigset_t saved;
    ::pthread_sigmask(SIG_BLOCK, &exitSignals, &saved);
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
    delete std::exchange(entry_, nullptr);
}

}  // namespace zol

// The exit signals' set and the lock that keeps them out while their handler's lists change.
#include "system/exit_signal_lock.h"

#include <atomic>
#include <thread>

#include <pthread.h>
#include <sched.h>

namespace zol {
namespace {

// Plain data set up before main runs and never destroyed, so a signal while the process exits
// still finds it.
const sigset_t gExitSignals = exitSignalSet();
std::atomic_flag gBusy = ATOMIC_FLAG_INIT;

}  // namespace

sigset_t exitSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kExitSignals) sigaddset(&set, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
    return set;
}

ExitSignalLock::ExitSignalLock() {
    ::pthread_sigmask(SIG_BLOCK, &gExitSignals, &saved_);
    while (gBusy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
}

ExitSignalLock::~ExitSignalLock() {
    gBusy.clear(std::memory_order_release);
    ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

ExitSignalsDeferred::ExitSignalsDeferred() { ::pthread_sigmask(SIG_BLOCK, &gExitSignals, &saved_); }

ExitSignalsDeferred::~ExitSignalsDeferred() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

void takeExitSignalLockForGood() {
    while (gBusy.test_and_set(std::memory_order_acquire)) ::sched_yield();
}

}  // namespace zol

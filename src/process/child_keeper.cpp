// The keeper process that ends the client's children when the client ends without doing so.
#include "process/child_keeper.h"

#include "process/monotonic_deadline.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <mutex>

#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zol {
namespace {

// A group told, as its positive id, or forgotten, as the negative one: one write of four bytes,
// which a pipe never mixes with another writer's.
using Record = std::int32_t;

// The children a client runs at once: a handful, one per thread that waits for one.
constexpr std::size_t kMaxGroups = 1024;
// How long the groups get to end once the client is gone, and how long the client waits for the
// keeper to end; between two looks, a short pause.
constexpr std::int64_t kGraceMilliseconds = 500;
constexpr std::int64_t kStopMilliseconds = 2 * kGraceMilliseconds;
constexpr std::int64_t kPauseNanoseconds = 10'000'000;

// The client's end of the pipe, -1 without a keeper. Set once, before any child could use it.
std::atomic<int> gKeeperPipe{-1};

void tell(Record record) {
    const int fd = gKeeperPipe.load(std::memory_order_acquire);
    if (fd < 0) return;
    const int error = errno;
    // Never blocks (the end is non-blocking): a keeper that stopped reading costs its watch, not the run.
    while (::write(fd, &record, sizeof record) < 0 && errno == EINTR) {
    }
    errno = error;
}

bool groupGone(pid_t group) { return ::kill(-group, 0) != 0 && errno == ESRCH; }

// The keeper's whole life, async-signal-safe only: the client may have had other threads.
[[noreturn]] void keep(int pipeEnd) {
    ::setsid();  // away from the client's group and terminal, so neither's signals reach it
    if (::chdir("/") != 0) {
    }
    const int input = ::fcntl(pipeEnd, F_DUPFD_CLOEXEC, 3);
    const int devNull = ::open("/dev/null", O_RDWR);
    if (input < 0 || devNull < 0) ::_exit(1);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(devNull, fd);
    if (input > 3) ::close_range(3, static_cast<unsigned>(input) - 1, 0);
    ::close_range(static_cast<unsigned>(input) + 1, UINT_MAX, 0);

    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    static pid_t groups[kMaxGroups];
    std::size_t count = 0;
    Record records[64];
    std::size_t held = 0;  // bytes of a record begun in the last read
    for (;;) {
        const ssize_t got = ::read(input, reinterpret_cast<char*>(records) + held, sizeof records - held);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        const std::size_t bytes = held + static_cast<std::size_t>(got);
        const std::size_t whole = bytes / sizeof(Record);
        for (std::size_t i = 0; i < whole; ++i) {
            const Record record = records[i];
            if (record > 0) {
                if (count < kMaxGroups) groups[count++] = record;
                continue;
            }
            for (std::size_t at = 0; at < count; ++at)
                if (groups[at] == -record) {
                    groups[at] = groups[--count];
                    break;
                }
        }
        held = bytes - whole * sizeof(Record);
        for (std::size_t i = 0; i < held; ++i)
            reinterpret_cast<char*>(records)[i] = reinterpret_cast<char*>(records)[whole * sizeof(Record) + i];
    }

    // The client is gone: what it still ran goes with it.
    for (std::size_t at = 0; at < count; ++at) {
        ::kill(-groups[at], SIGTERM);
        ::kill(-groups[at], SIGCONT);
    }
    for (const MonotonicDeadline grace(kGraceMilliseconds); !grace.passed(); grace.sleep(kPauseNanoseconds)) {
        bool running = false;
        for (std::size_t at = 0; at < count && !running; ++at) running = !groupGone(groups[at]);
        if (!running) ::_exit(0);
    }
    for (std::size_t at = 0; at < count; ++at) ::kill(-groups[at], SIGKILL);
    ::_exit(0);
}

// The keeper's id, once it runs; -1 before and once it has been reaped.
std::atomic<pid_t> gKeeper{-1};

void startKeeper() {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    if (::fcntl(ends[1], F_SETFL, O_NONBLOCK) != 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    // No signal handler of the client's may run in the keeper before it has its own.
    sigset_t all, saved;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &saved);
    const pid_t keeper = ::fork();
    if (keeper == 0) {
        ::close(ends[1]);
        keep(ends[0]);
    }
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    ::close(ends[0]);
    if (keeper < 0) {
        ::close(ends[1]);
        return;
    }
    gKeeper.store(keeper, std::memory_order_release);
    gKeeperPipe.store(ends[1], std::memory_order_release);
}

}  // namespace

void startChildKeeper() {
    static std::once_flag started;
    std::call_once(started, startKeeper);
}

void keepOwnGroup() { tell(static_cast<Record>(::getpid())); }

void releaseGroup(pid_t group) {
    if (group > 0) tell(-static_cast<Record>(group));
}

pid_t childKeeper() { return gKeeper.load(std::memory_order_acquire); }

void stopChildKeeper() {
    const pid_t keeper = gKeeper.load(std::memory_order_acquire);
    const int fd = gKeeperPipe.exchange(-1, std::memory_order_acq_rel);
    if (keeper <= 0 || fd < 0) return;
    const int error = errno;
    ::close(fd);
    // With nothing told, it exits as soon as it reads the end; what it still has to end takes
    // it half a second more.
    for (const MonotonicDeadline stopped(kStopMilliseconds); !stopped.passed(); stopped.sleep(kPauseNanoseconds)) {
        const pid_t reaped = ::waitpid(keeper, nullptr, WNOHANG);
        if (reaped == keeper || (reaped < 0 && errno != EINTR)) {
            gKeeper.store(-1, std::memory_order_release);
            break;
        }
    }
    errno = error;
}

}  // namespace zol

// POSIX implementation of the thread class and its event.
#include "process/thread.h"

#include "process/seam.h"

#include <cerrno>
#include <ctime>

namespace zol {

// Runs one joinable POSIX thread per object and gives it an event through which it can be asked to
// end. `start` sets the state to `kRunning` before creating the thread, `entry` replaces it with
// what `run` returns, and `stop` and `wait` read it to decide whether the handle can be joined.
// `stop` sets the event first and cancels only a thread that outlasts the wait. The event is a
// flag guarded by a mutex, with a condition variable that wakes its waiters.
struct Event::State {
    pthread_mutex_t mutex;
    pthread_cond_t condition;
    bool manualReset;
    bool signalled;
};

namespace {

// Unlocks on every way out of a scope, thread cancellation included (forced unwinding).
class MutexUnlocker {
public:
    explicit MutexUnlocker(pthread_mutex_t& mutex) : mutex_(mutex) {}
    ~MutexUnlocker() { pthread_mutex_unlock(&mutex_); }
    MutexUnlocker(const MutexUnlocker&) = delete;
    MutexUnlocker& operator=(const MutexUnlocker&) = delete;

private:
    pthread_mutex_t& mutex_;
};

// The clock must be the one the event's condition variable is set to. Both nanosecond parts are
// below one second, so one carry is enough: 1500 ms added at 700000000 ns gives 1200000000 ns,
// which becomes 2 seconds and 200000000 ns.
timespec deadlineAfter(std::uint32_t milliseconds) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

void sleepMilliseconds(std::uint32_t milliseconds) {
    timespec remaining{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // An interrupted sleep leaves the unslept time in `remaining`, so the next round sleeps only
    // the rest.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

}  // namespace

Event::Event(bool manualReset, bool initialState) : state_(std::make_unique<State>()) {
    pthread_mutexattr_t mutexAttributes;
    pthread_mutexattr_init(&mutexAttributes);
    // With this type, a second lock by the owning thread returns an error instead of hanging,
    // which is why the callers check the result of the lock.
    pthread_mutexattr_settype(&mutexAttributes, PTHREAD_MUTEX_ERRORCHECK);
    pthread_mutex_init(&state_->mutex, &mutexAttributes);
    pthread_mutexattr_destroy(&mutexAttributes);

    pthread_condattr_t conditionAttributes;
    pthread_condattr_init(&conditionAttributes);
    pthread_condattr_setclock(&conditionAttributes, CLOCK_MONOTONIC);
    pthread_cond_init(&state_->condition, &conditionAttributes);
    pthread_condattr_destroy(&conditionAttributes);

    state_->manualReset = manualReset;
    state_->signalled = initialState;
}

Event::~Event() {
    pthread_cond_destroy(&state_->condition);
    pthread_mutex_destroy(&state_->mutex);
}

void Event::set() {
    if (pthread_mutex_lock(&state_->mutex) != 0) return;
    MutexUnlocker unlock(state_->mutex);
    state_->signalled = true;
    if (state_->manualReset) pthread_cond_broadcast(&state_->condition);
    else pthread_cond_signal(&state_->condition);
}

void Event::reset() {
    if (pthread_mutex_lock(&state_->mutex) != 0) return;
    MutexUnlocker unlock(state_->mutex);
    state_->signalled = false;
}

bool Event::wait(std::uint32_t milliseconds) {
    if (pthread_mutex_lock(&state_->mutex) != 0) return false;
    MutexUnlocker unlock(state_->mutex);
    // Fixed once before the loop, so spurious wakeups don't lengthen the wait.
    const timespec deadline = deadlineAfter(milliseconds == kWaitForever ? 0 : milliseconds);
    while (!state_->signalled) {
        if (milliseconds == kWaitForever) {
            pthread_cond_wait(&state_->condition, &state_->mutex);
        } else if (pthread_cond_timedwait(&state_->condition, &state_->mutex, &deadline) == ETIMEDOUT) {
            // The flag may have been set just as the time ran out; that still counts as signalled.
            if (!state_->signalled) return false;
        }
    }
    // An automatic event lets one waiter through for each time it is found set.
    if (!state_->manualReset) state_->signalled = false;
    return true;
}

Thread::Thread() = default;

Thread::~Thread() {
    // A derived class stops its thread before its own members go; this only guards the rest.
    if (handle_) {
        event_.set();
        pthread_cancel(*handle_);
        pthread_join(*handle_, nullptr);
    }
}

void* Thread::entry(void* self) {
    auto* thread = static_cast<Thread*>(self);
    // A cancelled thread never gets here, so its result stays `kRunning`.
    thread->result_.store(thread->run());
    return nullptr;
}

void Thread::dropHandle() {
    // Only called for a thread that has ended (or been cancelled): the join is immediate
    // and gives its resources back.
    if (handle_) pthread_join(*handle_, nullptr);
    handle_.reset();
}

bool Thread::start() {
    if (handle_) {
        if (result_.load() == kRunning) return false;
        dropHandle();
    }
    // A set event left by an earlier `stop` would end the new thread's first wait at once.
    event_.reset();
    // Stored before the creation, since a short `run` could finish first and have its result
    // overwritten.
    result_.store(kRunning);
    pthread_t created;
    if (seam::reached(seam::Point::thread_start) || pthread_create(&created, nullptr, &Thread::entry, this) != 0) {
        result_.store(kNotCreated);
        return false;
    }
    handle_ = created;
    return true;
}

void Thread::stop(std::uint32_t waitMilliseconds) {
    if (!handle_ || result_.load() != kRunning) {
        dropHandle();
        return;
    }
    event_.set();
    // True means still running after the time given; on false, `wait` has already joined the
    // thread. With 0 the thread is only signalled and the handle kept.
    if (waitMilliseconds != 0 && wait(waitMilliseconds)) {
        pthread_cancel(*handle_);
        dropHandle();
    }
}

bool Thread::wait(std::uint32_t milliseconds) {
    if (!handle_) return false;
    if (milliseconds == 0) {
        if (result_.load() == kRunning) return true;
        dropHandle();
        return false;
    }
    if (milliseconds == kWaitForever) {
        const int failure = pthread_join(*handle_, nullptr);
        if (failure != 0 && failure != ESRCH) return true;
        handle_.reset();
        return false;
    }
    std::uint32_t remaining = milliseconds;
    for (;;) {
        if (result_.load() != kRunning) {
            dropHandle();
            return false;
        }
        if (remaining == 0) return true;
        // The state is polled, so an end is noticed up to one step late: 250 ms is slept as 100,
        // 100 and 50, with a last check after it.
        const std::uint32_t step = remaining < 100 ? remaining : 100;
        sleepMilliseconds(step);
        remaining -= step;
    }
}

}  // namespace zol

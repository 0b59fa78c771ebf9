// A small thread class and the event object that stops it, on POSIX threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include <pthread.h>

namespace zol {

// Waits in milliseconds; this value waits without limit.
inline constexpr std::uint32_t kWaitForever = 0xffffffff;

// A signal between two threads. A manual-reset event stays signalled after a successful
// wait; an auto-reset event is cleared by it. Deadlines use the monotonic clock, so a change
// of the system time neither shortens nor stretches a wait.
class Event {
public:
    Event(bool manualReset, bool initialState);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    // True when the event was (or became) signalled within the given time.
    bool wait(std::uint32_t milliseconds);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A thread whose body is `run`. `stop` signals the thread's event; the body is expected to
// watch it and return.
class Thread {
public:
    static constexpr std::int64_t kRunning = -1234567890;
    static constexpr std::int64_t kNotCreated = -1;

    Thread();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // False when the thread is already running or could not be created.
    virtual bool start();
    // Signals the event and, for a non-zero wait, cancels the thread when it outlives it.
    virtual void stop(std::uint32_t waitMilliseconds);
    virtual std::int64_t run() = 0;

    // True when the thread is still running after the given time; 0 only tests,
    // kWaitForever joins it.
    bool wait(std::uint32_t milliseconds);
    // kRunning while running, kNotCreated when the thread could not be created, else what `run`
    // returned.
    std::int64_t result() const { return result_.load(); }

protected:
    Event& event() { return event_; }

private:
    static void* entry(void* self);
    void dropHandle();

    std::optional<pthread_t> handle_;
    Event event_{true, false};
    std::atomic<std::int64_t> result_{0};
};

}  // namespace zol

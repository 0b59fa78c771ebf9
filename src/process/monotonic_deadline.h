// A point on the monotonic clock that a wait must not pass, for code that runs in a signal
// handler or a forked child: only clock_gettime, which is async-signal-safe. Bounds are measured
// by the clock, never by counting waits, so whatever else a wait does cannot stretch them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace zol {

inline std::int64_t monotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

class MonotonicDeadline {
public:
    explicit MonotonicDeadline(std::int64_t milliseconds) : at_(monotonicNanoseconds() + milliseconds * 1'000'000) {}

    std::int64_t nanosecondsLeft() const { return std::max<std::int64_t>(at_ - monotonicNanoseconds(), 0); }
    bool passed() const { return nanosecondsLeft() == 0; }

    // A wait of `nanoseconds`, cut at the deadline, for nanosleep or sigtimedwait.
    timespec waitOf(std::int64_t nanoseconds) const {
        const std::int64_t wait = std::min(nanoseconds, nanosecondsLeft());
        return timespec{static_cast<time_t>(wait / 1'000'000'000), static_cast<long>(wait % 1'000'000'000)};
    }
    // Sleeps `nanoseconds`, or until the deadline when that comes first.
    void sleep(std::int64_t nanoseconds) const {
        const timespec wait = waitOf(nanoseconds);
        ::nanosleep(&wait, nullptr);
    }

private:
    std::int64_t at_;
};

}  // namespace zol

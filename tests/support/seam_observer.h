// A test's observer of the client's seam points, installed for the length of a scope.
#pragma once

#include "process/seam.h"

#include <atomic>
#include <cstddef>
#include <functional>

namespace vxtest {

// Installs an observer until the scope ends, then puts back the one before. Make it the last
// member of the observer, so the observer is whole while installed; install and remove it
// while no other thread reaches a point.
class SeamScope {
public:
    explicit SeamScope(zol::seam::Observer& observer);
    ~SeamScope();
    SeamScope(const SeamScope&) = delete;
    SeamScope& operator=(const SeamScope&) = delete;

private:
    zol::seam::Observer* previous_;
};

// Refuses every thread start after the first `allowed`, as a system at its process limit does.
class RefusedThreads : public zol::seam::Observer {
public:
    explicit RefusedThreads(std::size_t allowed = 0) : allowed_(allowed) {}

    bool reached(zol::seam::Point point) override;
    // The thread starts refused so far.
    std::size_t refused() const { return refused_.load(); }

private:
    const std::size_t allowed_;
    std::atomic<std::size_t> asked_{0};
    std::atomic<std::size_t> refused_{0};
    SeamScope scope_{*this};
};

// Runs `check` twice: with thread starts as the system gives them, then with every one refused.
void withThreadsGivenAndRefused(const std::function<void()>& check);

}  // namespace vxtest

// Points in the client's threading where a test may step in: hold a thread at a moment another
// thread may act, or refuse a thread start as a system at its process limit does.
//
// Only tests install an observer; without one each point costs one atomic load.
#pragma once

#include <atomic>

namespace zol::seam {

enum class Point {
    thread_start,                 // a helper or watchdog thread is about to start
    compression_text_unfinished,  // a text's reader saw it unfinished and is about to wait for the pool
    compression_pool_found,       // a text found the running pool and is about to be queued
};

class Observer {
public:
    virtual ~Observer() = default;
    // Runs on the thread that reached the point. True refuses a thread start.
    virtual bool reached(Point point) = 0;
};

// The installed observer, or null.
extern std::atomic<Observer*> gObserver;

// True when the observer refuses what the point is about to do.
inline bool reached(Point point) {
    Observer* observer = gObserver.load(std::memory_order_acquire);
    return observer != nullptr && observer->reached(point);
}

}  // namespace zol::seam

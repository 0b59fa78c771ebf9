// Observers of the seam points for tests, and the check run with threads given and refused.
#include "support/seam_observer.h"

#include <gtest/gtest.h>

namespace vxtest {

SeamScope::SeamScope(zol::seam::Observer& observer) : previous_(zol::seam::gObserver.exchange(&observer)) {}

SeamScope::~SeamScope() { zol::seam::gObserver.store(previous_); }

bool RefusedThreads::reached(zol::seam::Point point) {
    if (point != zol::seam::Point::thread_start) return false;
    if (asked_++ < allowed_) return false;
    ++refused_;
    return true;
}

void withThreadsGivenAndRefused(const std::function<void()>& check) {
    {
        SCOPED_TRACE("threads given");
        check();
    }
    SCOPED_TRACE("threads refused");
    RefusedThreads refused;
    check();
}

}  // namespace vxtest

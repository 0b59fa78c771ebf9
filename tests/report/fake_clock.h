// A settable clock for the report model, restored when the test ends.
#pragma once

#include "report/clock.h"

#include <boost/date_time/posix_time/posix_time.hpp>

class FakeClock {
public:
    explicit FakeClock(const char* start = "2024-05-01 13:45:07.250000")
        : now_(boost::posix_time::time_from_string(start)),
          previous_(zol::reporter::setTimeSource([this] { return now_; }))
    {
    }
    ~FakeClock() { zol::reporter::setTimeSource(std::move(previous_)); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void advanceMicroseconds(long us) { now_ += boost::posix_time::microseconds(us); }
    boost::posix_time::ptime now() const { return now_; }

private:
    boost::posix_time::ptime now_;
    zol::reporter::TimeSource previous_;
};

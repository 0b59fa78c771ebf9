// The UTC clock that stamps suites and cases and times test cases; tests may replace it.
#pragma once

#include <boost/date_time/posix_time/ptime.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace zol::reporter {

using TimeSource = std::function<boost::posix_time::ptime()>;

// The current UTC time with microsecond resolution.
boost::posix_time::ptime currentUtcTime();
// The current UTC time to the second in ISO 8601 extended form, as in 2024-05-01T13:45:07.
std::string currentUtcTimeText();
// The same text for a given time (fractions of a second are dropped).
std::string utcTimeText(const boost::posix_time::ptime& time);
// The same text for the instant that many seconds after 1970-01-01T00:00:00 UTC; empty for an
// instant past 9999-12-31T23:59:59, which the date library cannot hold.
std::string epochTimeText(std::uint64_t seconds);

// Replaces the clock (an empty source restores the system clock) and returns the previous one.
TimeSource setTimeSource(TimeSource source);

}  // namespace zol::reporter

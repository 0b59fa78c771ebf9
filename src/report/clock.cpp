// The replaceable UTC clock of the report model.
#include "report/clock.h"

#include <boost/date_time/posix_time/posix_time.hpp>

namespace zol::reporter {
namespace {

TimeSource& timeSource()
{
    static TimeSource source;
    return source;
}

}  // namespace

boost::posix_time::ptime currentUtcTime()
{
    const TimeSource& source = timeSource();
    return source ? source() : boost::posix_time::microsec_clock::universal_time();
}

std::string utcTimeText(const boost::posix_time::ptime& time)
{
    if (time.is_special())
        return boost::posix_time::to_iso_extended_string(time);
    // Every new case is stamped, so a large report asks for the same second hundreds of
    // thousands of times; the text is made once per second.
    struct Last {
        boost::posix_time::ptime second;
        std::string text;
    };
    thread_local Last last;
    const boost::posix_time::time_duration day = time.time_of_day();
    const boost::posix_time::ptime second(time.date(),
                                          boost::posix_time::time_duration(day.hours(), day.minutes(), day.seconds()));
    if (last.text.empty() || last.second != second) {
        last.text = boost::posix_time::to_iso_extended_string(second);
        last.second = second;
    }
    return last.text;
}

std::string epochTimeText(std::uint64_t seconds)
{
    constexpr std::uint64_t kLastSecond = 253402300799ULL;  // 9999-12-31T23:59:59
    if (seconds > kLastSecond)
        return {};
    namespace pt = boost::posix_time;
    const pt::ptime epoch(boost::gregorian::date(1970, 1, 1));
    // Whole hours first: the seconds alone may not fit a 32-bit long.
    return utcTimeText(epoch + pt::hours(static_cast<long>(seconds / 3600)) +
                       pt::seconds(static_cast<long>(seconds % 3600)));
}

std::string currentUtcTimeText()
{
    return utcTimeText(currentUtcTime());
}

TimeSource setTimeSource(TimeSource source)
{
    TimeSource previous = std::move(timeSource());
    timeSource() = std::move(source);
    return previous;
}

}  // namespace zol::reporter

// Duration texts of report files turned into milliseconds.
#include "report/time_value.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/date_time/time_parsing.hpp>

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace zol {
namespace {

// The number at the start of the text, read as a C++ stream in the classic locale reads it
// (leading white space and '+' allowed, grouping commas ignored, anything after the number
// ignored), or 0 when there is none. Read without a stream: a large report has one per case.
double leadingNumber(std::string_view text)
{
    std::string digits;
    digits.reserve(text.size());
    for (char c : text)
        if (c != ',')
            digits += c;
    const char* begin = digits.data();
    const char* const end = begin + digits.size();
    while (begin != end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && *begin == '-')
            return 0;
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // An exponent left unread was malformed, which fails the whole number for a stream; a
    // stream reads no infinity or NaN either.
    if (error != std::errc() || (stop != end && (*stop == 'e' || *stop == 'E')) || !std::isfinite(value))
        return 0;
    return value;
}

}  // namespace

double parseTimeValue(std::string_view text, TimeValueMode mode)
{
    if (text.empty())
        return 0;
    if (mode == TimeValueMode::hours_minutes_seconds) {
        const auto duration =
            boost::date_time::parse_delimited_time_duration<boost::posix_time::time_duration>(std::string(text));
        return static_cast<double>(duration.total_microseconds()) / 1000.0;
    }

    const double value = leadingNumber(text);
    if (mode != TimeValueMode::seconds)
        return value;
    // Seconds near the top of the range overflow as milliseconds; that is no duration either.
    const double milliseconds = value * 1000.0;
    return std::isfinite(milliseconds) ? milliseconds : 0;
}

}  // namespace zol

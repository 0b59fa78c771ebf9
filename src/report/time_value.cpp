// Duration texts of report files turned into milliseconds.
#include "report/time_value.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/date_time/time_parsing.hpp>

#include <locale>
#include <sstream>
#include <string>

namespace zol {

double parseTimeValue(std::string_view text, TimeValueMode mode)
{
    if (text.empty())
        return 0;
    if (mode == TimeValueMode::hours_minutes_seconds) {
        const auto duration =
            boost::date_time::parse_delimited_time_duration<boost::posix_time::time_duration>(std::string(text));
        return static_cast<double>(duration.total_microseconds()) / 1000.0;
    }

    std::string digits;
    digits.reserve(text.size());
    for (char c : text)
        if (c != ',')
            digits += c;
    std::istringstream stream(digits);
    stream.imbue(std::locale::classic());
    double value = 0;
    if (!(stream >> value))
        value = 0;
    return mode == TimeValueMode::seconds ? value * 1000.0 : value;
}

}  // namespace zol

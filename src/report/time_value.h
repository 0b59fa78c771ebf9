// Reads the durations that report files give as plain numbers, seconds or h:m:s texts.
#pragma once

#include <string_view>

namespace zol {

enum class TimeValueMode : int {
    number = 0,                 // the number unchanged
    seconds = 1,                // seconds, turned into milliseconds
    hours_minutes_seconds = 2,  // a [-]h:m:s[.fraction] duration, turned into milliseconds
};

// The empty text gives 0. Numbers are read in the classic locale with "," taken as a
// thousands separator, stopping at the first character that cannot continue the number (0 when
// none can be read); any mode outside the table acts as `number`. The result is always finite:
// an infinity, a NaN and a number that overflows once turned into milliseconds give 0. In h:m:s
// mode a field that is not a number throws the date-time library's conversion error (a
// std::exception).
double parseTimeValue(std::string_view text, TimeValueMode mode = TimeValueMode::number);

}  // namespace zol

// White-space trimming of the report model, by the classic locale's rules.
#pragma once

#include <string_view>

namespace zol::reporter {

// The text without the blanks, tabs, line breaks, vertical tabs and form feeds at both ends.
inline std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace zol::reporter

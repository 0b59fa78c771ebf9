// A text type whose comparisons ignore the letter case of ASCII letters; every name lookup
// in the report model is keyed by it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zol {

// Folds a-z onto A-Z and orders the folded bytes as signed 8-bit values, so bytes 0x80 to
// 0xFF order before every ASCII character. The table is fixed (the classic locale's rules)
// so no locale change can reorder a report.
struct ichar_traits : std::char_traits<char> {
    static constexpr char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
    static constexpr signed char key(char c) { return static_cast<signed char>(fold(c)); }

    static constexpr bool eq(char a, char b) { return fold(a) == fold(b); }
    static constexpr bool lt(char a, char b) { return key(a) < key(b); }

    static constexpr int compare(const char* a, const char* b, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) {
            if (lt(a[i], b[i]))
                return -1;
            if (lt(b[i], a[i]))
                return 1;
        }
        return 0;
    }

    static constexpr const char* find(const char* s, std::size_t n, char c)
    {
        for (std::size_t i = 0; i < n; ++i)
            if (eq(s[i], c))
                return s + i;
        return nullptr;
    }
};

using istring = std::basic_string<char, ichar_traits>;
using istring_view = std::basic_string_view<char, ichar_traits>;

inline istring toIstring(std::string_view text) { return istring(text.data(), text.size()); }
inline std::string fromIstring(const istring& text) { return std::string(text.data(), text.size()); }

// True when the two texts are equal without regard to ASCII letter case.
inline bool iequals(std::string_view a, std::string_view b)
{
    return istring_view(a.data(), a.size()) == istring_view(b.data(), b.size());
}

}  // namespace zol

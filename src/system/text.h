// Text conversions for everything that crosses HTTP: UTF-8 repair and URL escaping.
//
// Text inside the client is UTF-8. Bytes that do not form valid UTF-8 (text from an 8-bit
// source) are taken as ISO-8859-1 and converted, so every text sent or stored is valid UTF-8
// and text that already is UTF-8 is never encoded twice.
#pragma once

#include "encoding/utf8.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace zol {

// Valid UTF-8 passes unchanged; every other byte is taken as Latin-1 and encoded.
// A null pointer gives the empty text. Stops at the first zero byte.
std::string toUtf8(const char* text);
std::string toUtf8(std::string_view text);

// Text read back from libcurl or the server: kept as UTF-8, invalid bytes repaired as in toUtf8.
std::string fromUtf8(const char* text);
std::string fromUtf8(std::string_view text);


// Takes the first line off `rest` into `line` (without its line feed); false when `rest` is
// empty. So a final line feed ends the last line rather than starting one. The line is a view
// into the text: a text of many lines is read without a copy of each.
bool takeLine(std::string_view& rest, std::string_view& line);

// The text without a UTF-8 byte-order mark at its start (editors put one before the first line).
inline std::string_view withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    return text.starts_with(kMark) ? text.substr(kMark.size()) : text;
}

// Passes over a UTF-8 byte-order mark at the stream's read position: editors put one before
// the first line, and it is no part of that line. Anything else stays to be read.
void skipByteOrderMark(std::istream& in);

// The text without the blanks, tabs, line breaks, vertical tabs and form feeds at both ends.
inline std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The text without the white space (by the classic locale) at its start, or at its end.
std::string trimmedLeft(const std::string& text);
std::string trimmedRight(const std::string& text);
// The text without its leading characters of the set.
std::string withoutLeading(const std::string& text, const char* characters);
// Cuts count characters and never fall inside one: a well-formed UTF-8 sequence is one
// character, and so is every byte that is not part of one.
// The first `characters` characters of the text, or all of it when it has no more.
std::string_view utf8Head(std::string_view text, std::size_t characters);
// The last `characters` characters of the text, or all of it when it has no more.
std::string_view utf8Tail(std::string_view text, std::size_t characters);
// A text of `characters` characters or more becomes its first `characters` characters followed
// by "..."; a shorter one stays as it is.
std::string cutWithEllipsis(std::string_view text, std::size_t characters);

// The text with "&" written as "&amp;" and "<" as "&lt;", in one pass.
std::string escapeMarkup(std::string_view text);

// Percent-encodes every byte except letters, digits, "-._~" and the separator characters,
// which stay as they are ("/%" keeps an already escaped path intact).
std::string escapeUrlPart(std::string_view text, const char* separators = nullptr);

}  // namespace zol

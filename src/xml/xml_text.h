// Text crossing the XML library: its 16-bit characters to and from the client's UTF-8.
#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zol {

// Initialises the XML library once for the whole process (later calls do nothing); every
// function here and every XML reader calls it first.
void initializeXmlPlatform();

// The two halves of a surrogate pair in the library's 16-bit text.
inline bool isHighSurrogate(XMLCh c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool isLowSurrogate(XMLCh c) { return c >= 0xDC00 && c <= 0xDFFF; }

// UTF-8 text as zero-terminated XML characters. Every unit that XML 1.0 does not allow becomes
// a blank: control characters, U+FFFE, U+FFFF and lone surrogates. A valid surrogate pair (a
// character outside the Basic Multilingual Plane) stays. Bytes that are not UTF-8 are taken
// as Latin-1 first. A null pointer gives the empty text.
std::vector<XMLCh> toXmlChars(const char* text);

// XML characters as zero-terminated UTF-8 bytes; a lone surrogate becomes a blank.
std::vector<char> transcodeToChars(const XMLCh* text);

// Writes `length` XML characters as UTF-8 into `out`, which holds at least 3 * length bytes,
// and returns the number of bytes written; a lone surrogate becomes a blank.
std::size_t encodeUtf8(const XMLCh* text, std::size_t length, char* out);

// The same as a string, for the first `length` characters.
std::string xmlToUtf8(const XMLCh* text, std::size_t length);
std::string xmlToUtf8(const XMLCh* text);

// The bytes of Base64 text (RFC 2045: line breaks and blanks between the characters allowed),
// by the XML library's decoder; no value when the text is not Base64.
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace zol

// Well-formed UTF-8 and the repair of what is not.
#include "encoding/utf8.h"

#include <algorithm>

namespace zol {

// Measures one sequence at a time: the lead byte gives the length and the range of the second
// byte, and 0 reports a byte that starts no sequence. isValidUtf8 gives up at the first 0, while
// repairedUtf8 encodes that one byte and tries again at the next. The caller must keep pos inside
// the text, as the lead byte is read unchecked.
std::size_t utf8SequenceLength(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // Has to come before the reads below, which would otherwise run past a sequence cut short.
    if (pos + length > text.size()) return 0;
    if (byte(pos + 1) < low || byte(pos + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    return length;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = utf8SequenceLength(text, pos);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

std::string repairedUtf8(std::string_view text) {
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = utf8SequenceLength(text, pos);
        if (length > 0) {
            out.append(text.substr(pos, length));
            pos += length;
            continue;
        }
        const unsigned char b = static_cast<unsigned char>(text[pos++]);
        // Only bytes from 0x80 up get here, so two bytes always do: 0xE9 becomes 0xC3 0xA9.
        out.push_back(static_cast<char>(0xC0 | (b >> 6)));
        out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
    return out;
}

}  // namespace zol

// Formatting of error texts: printf-style, cut at 511 characters.
#include "system/error.h"

#include "system/text.h"

#include <cstdarg>
#include <cstdio>

namespace zol {

const std::string& Message::text() const {
    if (text_.empty()) {
        char buffer[64] = {};
        std::snprintf(buffer, sizeof buffer, "Unknown message (%ld)!", static_cast<long>(number_));
        text_ = buffer;
    }
    return text_;
}

ErrorBase::ErrorBase(const char* format, ...) {
    if (format == nullptr) return;
    // Room for the longest text of kMaxTextLength characters: UTF-8 takes up to four bytes each.
    char buffer[4 * kMaxTextLength + 1] = {};
    va_list args;
    va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int written = std::vsnprintf(buffer, sizeof buffer, format, args);
#pragma GCC diagnostic pop
    va_end(args);
    if (written < 0) buffer[sizeof buffer - 1] = '\0';
    message_.setText(std::string(utf8Head(buffer, kMaxTextLength)));
}

const char* ErrorBase::what() const noexcept {
    try {
        return message_.text().c_str();
    } catch (...) {
        return "Unknown message (-1)!";
    }
}

}  // namespace zol

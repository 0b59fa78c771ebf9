// Formatting of error texts: printf-style, secrets and addresses masked, cut at 511 characters.
#include "system/error.h"

#include "credentials/run_secrets.h"
#include "system/text.h"

#include <cstdarg>
#include <cstdio>
#include <string>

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
    va_list args;
    va_start(args, format);
    va_list measured;
    va_copy(measured, args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int length = std::vsnprintf(nullptr, 0, format, measured);
    va_end(measured);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
#pragma GCC diagnostic pop
    va_end(args);
    text.resize(std::char_traits<char>::length(text.c_str()));  // up to a NUL byte an argument held
    // Every error text is shown or stored somewhere, and may quote an address, libcurl's or the
    // server's words. It is masked whole before the cut: a cut inside a secret would leave a piece
    // of it that masking no longer recognises.
    message_.setText(std::string(utf8Head(shownText(text), kMaxTextLength)));
}

const char* ErrorBase::what() const noexcept {
    try {
        return message_.text().c_str();
    } catch (...) {
        return "Unknown message (-1)!";
    }
}

}  // namespace zol

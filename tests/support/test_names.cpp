// Readable names of parameterised cases.
#include "support/test_names.h"

#include <cctype>
#include <cstdio>

namespace vxtest {

// A gap is only noted when met and written as one '_' before the next letter or digit, so " a--b!"
// gives "a_b": the leading gap finds the name still empty, and the trailing one finds nothing
// after it.
std::string testName(std::string_view text) {
    std::string name;
    bool gap = false;
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            gap = true;
            continue;
        }
        if (gap && !name.empty()) name += '_';
        gap = false;
        name += c;
    }
    // gtest takes no empty case name, so a text such as "--" gets this word.
    return name.empty() ? "empty" : name;
}

std::string visible(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}

std::string oneLine(std::string_view text) {
    std::string line;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (line.empty() || line.back() != ' ') line += ' ';
        } else {
            line += c;
        }
    }
    // White space is folded first; in the other order a line feed would already have become the
    // four characters \x0A.
    return visible(line);
}

}  // namespace vxtest

// Readable names of parameterised cases.
#include "support/test_names.h"

#include <cctype>

namespace vxtest {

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
    return name.empty() ? "empty" : name;
}

}  // namespace vxtest

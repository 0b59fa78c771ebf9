// Names that say which case of a parameterised test is which: gtest's own name takes only letters,
// digits and '_', and what ctest lists shows the case as its PrintTo prints it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vxtest {

// The letters and digits of the text, every other run of characters one '_' (none at either
// end): a name gtest takes.
std::string testName(std::string_view text);

// The text with every byte outside printable ASCII written "\xNN", for a PrintTo of raw bytes.
std::string visible(std::string_view text);

// The text on one line: each run of white space one blank, other bytes as `visible` writes them.
std::string oneLine(std::string_view text);

// The name generator (4th argument of INSTANTIATE_TEST_SUITE_P) that names each case by what its
// PrintTo prints; the printed texts of one instantiation must differ in their letters and digits.
struct PrintedName {
    template <class T>
    std::string operator()(const testing::TestParamInfo<T>& info) const {
        return testName(testing::PrintToString(info.param));
    }
};

}  // namespace vxtest

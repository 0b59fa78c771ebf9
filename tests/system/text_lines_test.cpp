// Reading a text line by line: lines as views of the text.
#include "system/text.h"

#include "support/test_names.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct LinesCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

void PrintTo(const LinesCase& c, std::ostream* out) { *out << c.name; }

class TakeLine : public testing::TestWithParam<LinesCase> {};

TEST_P(TakeLine, SplitsAtLineFeeds) {
    std::string_view rest = GetParam().text;
    std::vector<std::string> lines;
    for (std::string_view line; zol::takeLine(rest, line);) {
        // Each line is a view into the text itself.
        EXPECT_GE(line.data(), GetParam().text.data());
        EXPECT_LE(line.data() + line.size(), GetParam().text.data() + GetParam().text.size());
        lines.emplace_back(line);
    }
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_TRUE(rest.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TakeLine,
    testing::Values(LinesCase{"empty", "", {}},
                    LinesCase{"one_line_without_feed", "a", {"a"}},
                    LinesCase{"final_feed_ends_the_line", "a\n", {"a"}},
                    LinesCase{"lone_feed_is_one_empty_line", "\n", {""}},
                    LinesCase{"empty_lines_inside", "a\n\n\nb", {"a", "", "", "b"}},
                    LinesCase{"carriage_returns_stay", "a\r\nb\r\n\r\n", {"a\r", "b\r", "\r"}},
                    LinesCase{"zero_byte_is_text", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}}),
    vxtest::PrintedName());

// Same as std::getline gives, for a text of many lines of uneven length.
TEST(TakeLine, AgreesWithGetlineOnALongText) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += std::string(i % 7, 'x') + (i % 5 == 0 ? "\r\n" : "\n");
    text += "tail";
    std::vector<std::string> expected;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    std::vector<std::string> lines;
    std::string_view rest = text;
    for (std::string_view line; zol::takeLine(rest, line);) lines.emplace_back(line);
    EXPECT_EQ(lines, expected);
}

}  // namespace

// Reading a text line by line: lines as views of the text, and the byte-order mark an editor
// puts before the first line.
#include "system/text.h"

#include "support/temp_dir.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One text and the lines expected from it, without their line feeds.
struct LinesCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

// gtest finds this by the argument's type, and PrintedName makes the case's name from what it
// prints, so the names in one list must differ in their letters and digits.
void PrintTo(const LinesCase& c, std::ostream* out) { *out << c.name; }

class TakeLine : public testing::TestWithParam<LinesCase> {};

TEST_P(TakeLine, SplitsAtLineFeeds) {
    // A view of the parameter's own string, which outlives the loop; takeLine moves its start
    // forward with each line, and the bounds below compare addresses in that same string.
    std::string_view rest = GetParam().text;
    std::vector<std::string> lines;
    for (std::string_view line; zol::takeLine(rest, line);) {
        // Each line is a view into the text itself.
        EXPECT_GE(line.data(), GetParam().text.data());
        // Equality is allowed: a last line without a feed ends exactly where the text does.
        EXPECT_LE(line.data() + line.size(), GetParam().text.data() + GetParam().text.size());
        lines.emplace_back(line);
    }
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_TRUE(rest.empty());
}

// A feed ends a line rather than starting another, so "a\n" is one line and "\n" is one empty
// line. The text with a zero byte is given its length, 5, because a plain literal would stop after
// the "a".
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
    // Lengths run from 0 to 6 and every fifth line ends in "\r\n". As 7 and 5 share no factor,
    // each length meets both endings within 35 lines. The carriage return stays in the line on
    // both sides of the comparison.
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

struct MarkCase {
    const char* name;
    std::string text;
    std::string after;  // what is read after the mark is skipped
};

void PrintTo(const MarkCase& c, std::ostream* out) { *out << c.name; }

class ByteOrderMark : public testing::TestWithParam<MarkCase> {};

// Reads from the stream's buffer, blanks included, and pays no heed to the state flags: bytes left
// there are seen even if skipping the mark ended in a failed or finished state.
std::string rest(std::istream& in) { return std::string(std::istreambuf_iterator<char>(in), {}); }

TEST_P(ByteOrderMark, IsSkippedAndNothingElse) {
    std::istringstream in(GetParam().text);
    zol::skipByteOrderMark(in);
    EXPECT_EQ(rest(in), GetParam().after);
}

// The same cases through a file, whose buffer holds only part of a long text and may not allow
// stepping back as freely as a string in memory does.
TEST_P(ByteOrderMark, IsSkippedInAFile) {
    vxtest::TempDir dir;
    std::ifstream in(dir.write("t.txt", GetParam().text).string(), std::ios::binary);
    zol::skipByteOrderMark(in);
    EXPECT_EQ(rest(in), GetParam().after);
}

// Three bytes, so a text can begin with one or two of them and still carry no mark; those bytes
// must then be given back.
const std::string kMark = "\xEF\xBB\xBF";

// In "\xEF\xBBx" the escape ends at the x, which is no hex digit. A letter from a to f there would
// be read as part of the escape, so such a text must be joined from two literals.
INSTANTIATE_TEST_SUITE_P(
    Texts, ByteOrderMark,
    testing::Values(MarkCase{"mark_before_a_line", kMark + "a.c:1: x\n", "a.c:1: x\n"},
                    MarkCase{"mark_alone", kMark, ""},
                    MarkCase{"empty", "", ""},
                    MarkCase{"no_mark", "abc", "abc"},
                    MarkCase{"only_the_first_mark", kMark + kMark + "x", kMark + "x"},
                    MarkCase{"mark_after_a_blank_stays", " " + kMark + "x", " " + kMark + "x"},
                    MarkCase{"two_bytes_of_a_mark_stay", "\xEF\xBBx", "\xEF\xBBx"},
                    MarkCase{"first_byte_of_a_mark_stays", "\xEF", "\xEF"},
                    MarkCase{"latin1_text_that_starts_alike_stays", "\xEF\xBB\xBE", "\xEF\xBB\xBE"},
                    MarkCase{"longer_than_a_buffer", kMark + std::string(100000, 'y'), std::string(100000, 'y')},
                    MarkCase{"no_mark_longer_than_a_buffer", "\xEF\xBB" + std::string(100000, 'y'),
                             "\xEF\xBB" + std::string(100000, 'y')}),
    vxtest::PrintedName());

// The flag is set before the call, and the whole text, mark included, must still be there
// afterwards.
TEST(ByteOrderMark, AStreamThatFailedIsLeftAlone) {
    std::istringstream in(kMark + "x");
    in.setstate(std::ios::failbit);
    zol::skipByteOrderMark(in);
    in.clear();
    EXPECT_EQ(rest(in), kMark + "x");
}

}  // namespace

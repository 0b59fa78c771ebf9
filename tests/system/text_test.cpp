/*
 * Checks the text helpers with tables of raw bytes: repair to UTF-8, percent-escaping of URL
 * parts, and cuts counted in characters. Each row is a struct that gtest hands to a TEST_P body
 * through GetParam, and the PrintTo overload beside the struct labels that row in failure output.
 * Broken input is treated in two ways: the repair and the escaping turn a stray byte into a
 * two-byte character, while the cuts pass it through as it is.
 */
#include "system/text.h"

#include "support/test_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Utf8Case {
    const char* name;
    std::string input;
    std::string expected;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Utf8Case.
void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }

class Utf8Repair : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Repair, ToAndFromUtf8) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(zol::toUtf8(c.input), c.expected);
    // Both directions share one expected value, so fromUtf8 has to repair bad bytes just as toUtf8
    // does.
    EXPECT_EQ(zol::fromUtf8(c.input), c.expected);
    EXPECT_TRUE(zol::isValidUtf8(zol::toUtf8(c.input)));
}

// A byte that fits no well-formed sequence is read as Latin-1: E9 becomes C3 A9. A bad sequence is
// converted byte by byte, so the cut-off E2 82 gives two characters, C3 A2 and C2 82. The last row
// needs the length constructor, since a plain literal would already end at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8Repair,
    testing::Values(
        Utf8Case{"ascii", "plain text 123", "plain text 123"},
        Utf8Case{"latin1_byte", "caf\xE9", "caf\xC3\xA9"},
        Utf8Case{"already_utf8", "caf\xC3\xA9", "caf\xC3\xA9"},
        Utf8Case{"euro_sign", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        Utf8Case{"cjk", "\xE6\xB5\x8B\xE8\xAF\x95", "\xE6\xB5\x8B\xE8\xAF\x95"},
        Utf8Case{"emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        Utf8Case{"lone_continuation", "\xA0", "\xC2\xA0"},
        Utf8Case{"truncated_at_end", "ab\xE2\x82", "ab\xC3\xA2\xC2\x82"},
        Utf8Case{"overlong_slash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        Utf8Case{"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        Utf8Case{"past_unicode", "\xF5\x80\x80\x80", "\xC3\xB5\xC2\x80\xC2\x80\xC2\x80"},
        Utf8Case{"stops_at_zero", std::string("ab\0cd", 5), "ab"}),
    vxtest::PrintedName());

TEST(Utf8Repair, NullGivesEmptyText) {
    EXPECT_EQ(zol::toUtf8(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(zol::fromUtf8(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(zol::toUtf8("").c_str()[0], '\0');
}

struct EscapeCase {
    const char* text;
    const char* separators;
    const char* expected;
};

void PrintTo(const EscapeCase& c, std::ostream* out) {
    *out << "'" << vxtest::visible(c.text) << "' keeping ";
    // A null pointer must not be streamed as text, and the null and "" rows should read
    // differently in the output.
    if (c.separators)
        *out << "'" << c.separators << "'";
    else
        *out << "no separators";
}

class EscapeUrlPart : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeUrlPart, EscapesAllButSeparators) {
    const EscapeCase& c = GetParam();
    EXPECT_EQ(zol::escapeUrlPart(c.text, c.separators), c.expected);
}

// With '%' among the separators an escape already present survives: %20 does not become %2520,
// while the bare blank turns into %20. Null and an empty list both let the slash be escaped to
// %2F.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeUrlPart,
    testing::Values(EscapeCase{"/api/files", "/%", "/api/files"},
                    EscapeCase{"/a%20b/c d", "/%", "/a%20b/c%20d"},
                    EscapeCase{"a b/c", nullptr, "a%20b%2Fc"},
                    EscapeCase{"a b/c", "", "a%20b%2Fc"},
                    EscapeCase{"keep-._~", nullptr, "keep-._~"},
                    EscapeCase{"caf\xC3\xA9", nullptr, "caf%C3%A9"},
                    EscapeCase{"caf\xE9", nullptr, "caf%C3%A9"},
                    EscapeCase{"tail/", "/", "tail/"},
                    EscapeCase{"//", "/", "//"},
                    EscapeCase{"", "/", ""}));

// Cuts by characters: the head, the tail and the "..." rule of one count.
struct CutCase {
    const char* name;
    std::string text;
    std::size_t characters;
    std::string head;
    std::string tail;
    // The dots are added once the text reaches the count, even if nothing is cut: "abcd" at 4
    // gives "abcd...", while "abc" stays as it is. They come on top of the count.
    std::string withEllipsis;
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class Utf8Cut : public testing::TestWithParam<CutCase> {};

TEST_P(Utf8Cut, CountsCharactersAndNeverCutsInsideOne) {
    const CutCase& c = GetParam();
    EXPECT_EQ(zol::utf8Head(c.text, c.characters), c.head);
    EXPECT_EQ(zol::utf8Tail(c.text, c.characters), c.tail);
    EXPECT_EQ(zol::cutWithEllipsis(c.text, c.characters), c.withEllipsis);
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// A hundred of these take 300 bytes, so the row with a limit of 256 would be cut if bytes were
// counted instead of characters.
const std::string kEuro = "\xE2\x82\xAC";
const std::string kEmoji = "\xF0\x9F\x98\x80";

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8Cut,
    testing::Values(
        CutCase{"shorter ascii", "abc", 4, "abc", "abc", "abc"},
        CutCase{"exactly as long", "abcd", 4, "abcd", "abcd", "abcd..."},
        CutCase{"longer ascii", "abcdef", 4, "abcd", "cdef", "abcd..."},
        CutCase{"empty", "", 3, "", "", ""},
        CutCase{"hundred euro signs kept", repeated(kEuro, 100), 256, repeated(kEuro, 100), repeated(kEuro, 100),
                repeated(kEuro, 100)},
        CutCase{"three hundred euro signs", repeated(kEuro, 300), 256, repeated(kEuro, 256), repeated(kEuro, 256),
                repeated(kEuro, 256) + "..."},
        CutCase{"two byte character at the cut", "a\xC3\xA9" "b\xC3\xA9", 2, "a\xC3\xA9", "b\xC3\xA9",
                "a\xC3\xA9..."},
        CutCase{"four byte characters", kEmoji + "x" + kEmoji, 2, kEmoji + "x", "x" + kEmoji, kEmoji + "x..."},
        // Bytes that form no character count one each, so a cut still moves on.
        CutCase{"lone lead byte", "a\xC3" "bc", 2, "a\xC3", "bc", "a\xC3..."},
        CutCase{"lone continuation bytes", "\xA9\xA9\xA9\xA9\xA9", 2, "\xA9\xA9", "\xA9\xA9", "\xA9\xA9..."},
        CutCase{"latin1 text", "caf\xE9s", 4, "caf\xE9", "af\xE9s", "caf\xE9..."},
        CutCase{"truncated character at the end", "ab\xE2\x82", 3, "ab\xE2", "b\xE2\x82", "ab\xE2..."}),
    vxtest::PrintedName());

}  // namespace

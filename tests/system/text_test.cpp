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

void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }

class Utf8Repair : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Repair, ToAndFromUtf8) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(zol::toUtf8(c.input), c.expected);
    EXPECT_EQ(zol::fromUtf8(c.input), c.expected);
    EXPECT_TRUE(zol::isValidUtf8(zol::toUtf8(c.input)));
}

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

}  // namespace

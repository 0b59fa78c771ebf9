#include "system/error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ErrorBase, FormatsItsArguments) {
    zol::ErrorBase error("HTTP GET failed: [%d]", 404);
    EXPECT_STREQ(error.what(), "HTTP GET failed: [404]");
    EXPECT_EQ(error.message().code(), -1);
}

TEST(ErrorBase, CutsLongTextsAt511Characters) {
    const std::string long_text(600, 'x');
    zol::ErrorBase error("%s", long_text.c_str());
    EXPECT_EQ(std::string(error.what()), long_text.substr(0, 511));
}

// The cut counts characters: a text of many-byte characters keeps 511 of them, and a character
// across the 511th byte is kept whole rather than left as a lone lead byte.
TEST(ErrorBase, CutsByCharactersNeverInsideOne) {
    const std::string e_acute = "\xC3\xA9";
    const std::string euro = "\xE2\x82\xAC";
    std::string euros;
    for (int i = 0; i < 600; ++i) euros += euro;
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {std::string(510, 'x') + e_acute + "tail", std::string(510, 'x') + e_acute},
        {euros, euros.substr(0, 511 * euro.size())},
        {"Error: " + std::string(400, 'x') + euros, "Error: " + std::string(400, 'x') + euros.substr(0, 104 * euro.size())},
        {std::string(511, 'x') + e_acute, std::string(511, 'x')},
    };
    for (const auto& c : cases) {
        zol::ErrorBase error("%s", c.text.c_str());
        EXPECT_EQ(std::string(error.what()), c.expected) << c.text.size();
    }
}

// A password cut off before its '@' is no longer recognisable as one: the text is masked first.
TEST(ErrorBase, MasksAddressesBeforeTheCut) {
    std::string password;
    for (int i = 0; i < 100; ++i) password += "S3cret";
    const zol::ErrorBase error("Unable to fetch %s", ("https://bob:" + password + "@h/x.log").c_str());
    EXPECT_STREQ(error.what(), "Unable to fetch https://********@h/x.log");
}

TEST(ErrorBase, EmptyTextReadsAsUnknownMessage) {
    for (const zol::ErrorBase& error : {zol::ErrorBase(nullptr), zol::ErrorBase("%s", "")}) {
        EXPECT_STREQ(error.what(), "Unknown message (-1)!");
        EXPECT_STREQ(error.what(), "Unknown message (-1)!");
        EXPECT_EQ(error.message().text(), "Unknown message (-1)!");
    }
}

TEST(ErrorBase, PercentSignsInArgumentsSurvive) {
    zol::ErrorBase error("Unable to read '%s'", "/tmp/100%s_%n.xml");
    EXPECT_STREQ(error.what(), "Unable to read '/tmp/100%s_%n.xml'");
}

TEST(ErrorBase, IsCaughtAsStandardException) {
    try {
        throw zol::ErrorBase("code %s", "7");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "code 7");
    }
}

}  // namespace

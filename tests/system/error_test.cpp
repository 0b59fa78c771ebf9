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

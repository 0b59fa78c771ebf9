// A small GoogleTest program whose XML output is one of the sample reports.
#include <gtest/gtest.h>

#include <string>

TEST(Arithmetic, Adds) { EXPECT_EQ(2 + 2, 4); }
TEST(Arithmetic, Divides) { EXPECT_EQ(7 / 2, 3); }
TEST(Arithmetic, RoundsHalfUp) { EXPECT_EQ(static_cast<int>(2.5 + 0.5), 2) << "rounding is off"; }
TEST(Strings, Concatenates) { EXPECT_EQ(std::string("ab") + "c", "abc"); }
TEST(Strings, DISABLED_Unicode) { EXPECT_EQ(std::string("\xC3\xA9").size(), 1u); }
TEST(Strings, SkipsOnThisPlatform) { GTEST_SKIP() << "not relevant here"; }

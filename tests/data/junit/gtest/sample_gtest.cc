// A small GoogleTest program whose XML output is checked in beside it (see ../regenerate.sh).
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <thread>

TEST(Arithmetic, Adds) { EXPECT_EQ(2 + 2, 4); }

TEST(Arithmetic, Waits) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    SUCCEED();
}

TEST(Arithmetic, FailsTwice) {
    EXPECT_EQ(1 + 1, 3) << "first check";
    EXPECT_TRUE(false) << "second check";
}

TEST(Arithmetic, Skips) { GTEST_SKIP() << "not on this platform"; }

TEST(Arithmetic, DISABLED_Later) {}

TEST(Output, RecordsProperty) {
    RecordProperty("owner", "team-a");
    std::cout << "to standard output" << std::endl;
}

class Values : public testing::TestWithParam<int> {};
TEST_P(Values, IsSmall) { EXPECT_LT(GetParam(), 10); }
INSTANTIATE_TEST_SUITE_P(Small, Values, testing::Values(1, 7, 12));

template <typename T>
class Typed : public testing::Test {};
using Types = testing::Types<int, double>;
TYPED_TEST_SUITE(Typed, Types);
TYPED_TEST(Typed, DefaultIsZero) { EXPECT_EQ(TypeParam(), TypeParam(0)); }

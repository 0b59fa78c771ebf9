// The shared coverage frame: the figures' text, sums over children, counts and time stamps.
#include "convert/coverage/coverage.h"

#include "coverage_reading.h"
#include "report/suite.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using zol::CoverageMetrics;
using zol::reporter::Annotation;
using zol::reporter::Suite;

TEST(CoverageStats, PercentHasOneDecimal) {
    const struct {
        std::uint64_t covered, missed;
        const char* expected;
    } cases[] = {
        {1, 2, "<b>lines-rate:</b> 33.3% [1/3], "},
        {2, 1, "<b>lines-rate:</b> 66.7% [2/3], "},
        {3, 0, "<b>lines-rate:</b> 100.0% [3/3], "},
        {0, 4, "<b>lines-rate:</b> 0.0% [0/4], "},
        {1, 15, "<b>lines-rate:</b> 6.2% [1/16], "},  // 6.25 is exact: it rounds to even
        {3, 13, "<b>lines-rate:</b> 18.8% [3/16], "},
        {1, 7, "<b>lines-rate:</b> 12.5% [1/8], "},
        {2, 999998, "<b>lines-rate:</b> 0.0% [2/1000000], "},
        {999999, 1, "<b>lines-rate:</b> 100.0% [999999/1000000], "},
    };
    for (const auto& c : cases) {
        Annotation object("a");
        zol::writeCoverageStats(object, CoverageMetrics{{"lines", {c.covered, c.missed}}}, false);
        EXPECT_EQ(object.description, c.expected) << c.covered << "/" << c.missed;
        EXPECT_EQ(object.custom_data.at("cov_lines"), std::to_string(c.covered) + ", " + std::to_string(c.missed));
    }
}

TEST(CoverageStats, MetricsInKeyOrderAndZeroFiguresLeaveNothing) {
    Suite suite("Code Coverage");
    suite.description = "old";
    suite.custom_data["keep"] = "x";
    const CoverageMetrics metrics{
        {"methods", {2, 2}}, {"branches", {0, 0}}, {"complexity", {7}}, {"lines", {1, 0}}, {"none", {}}, {"zero", {0}}};
    zol::writeCoverageStats(suite, metrics, true);
    EXPECT_EQ(suite.description,
              "<b>complexity:</b> 7, <b>lines-rate:</b> 100.0% [1/1], <b>methods-rate:</b> 50.0% [2/4], ");
    EXPECT_EQ(vxtest::figuresOf(suite), "complexity=7 lines=1, 0 methods=2, 2 [cov_lines, cov_methods, ]");
    EXPECT_EQ(suite.custom_data.at("keep"), "x");

    // All zero: the description is emptied and the list is the empty text.
    Suite empty("Code Coverage");
    empty.description = "old";
    zol::writeCoverageStats(empty, zol::zeroMetrics({"lines"}, {"complexity"}), true);
    EXPECT_EQ(empty.description, "");
    EXPECT_EQ(empty.custom_data.at("metrics"), "");
    EXPECT_EQ(empty.custom_data.count("cov_lines"), 0u);
}

TEST(CoverageStats, ChildSumsExtendSlotsAndSkipChildrenWithoutFigures) {
    Suite parent("p");
    Annotation* context = parent.annotations.add("Context");
    parent.addIgnoredCase("a")->custom_data["cov_lines"] = "1, 2";
    parent.addIgnoredCase("b")->custom_data["cov_lines"] = "10, 20, 5";
    parent.addIgnoredCase("c")->custom_data["cov_complexity"] = "4";
    (void)context;
    CoverageMetrics sums{{"lines", {100}}};
    zol::sumChildCoverage(parent, {"lines", "complexity", "branches"}, sums);
    EXPECT_EQ(sums.at("lines"), (std::vector<std::uint64_t>{111, 22, 5}));
    EXPECT_EQ(sums.at("complexity"), (std::vector<std::uint64_t>{4}));
    EXPECT_TRUE(sums.at("branches").empty());
}

TEST(CoverageCounts, ReadWithoutThrowing) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    const struct {
        const char* text;
        std::uint64_t expected;
    } cases[] = {
        {"", 0},
        {"12", 12},
        {"  \t7", 7},
        {"+5", 5},
        {"-3", 0},  // a count is never negative
        {"3.9", 3},
        {"12abc", 12},
        {"abc", 0},
        {"18446744073709551615", kMax},
        {"18446744073709551616", kMax},  // too large: stays at the largest count
        {"99999999999999999999999999", kMax},
    };
    for (const auto& c : cases) EXPECT_EQ(zol::coverageCount(c.text), c.expected) << c.text;
    EXPECT_EQ(zol::missedCount(3, 5), 0u);  // covered above the total: nothing missed
    EXPECT_EQ(zol::missedCount(5, 3), 2u);
}

TEST(CoverageTimestamps, SecondsMillisecondsAndRange) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"0", "1970-01-01T00:00:00"},
        {"1477409499", "2016-10-25T15:31:39"},
        {"1477409499473", "2016-10-25T15:31:39"},  // the same instant in milliseconds
        {"4294967295", "2106-02-07T06:28:15"},     // the largest 32-bit value is seconds
        {"4294967296", "1970-02-19T17:02:47"},     // one more is milliseconds
        {"abc", "1970-01-01T00:00:00"},
        {"253402300799000", "9999-12-31T23:59:59"},
        {"253402300800000", ""},       // past the calendar of the date library
        {"18446744073709551615", ""},  // likewise
    };
    for (const auto& c : cases) EXPECT_EQ(zol::coverageTimestamp(c.text), c.expected) << c.text;

    std::string start = "2020-01-01T00:00:00";
    zol::applyCoverageTimestamp("99999999999999999", start);
    EXPECT_EQ(start, "2020-01-01T00:00:00");
}

TEST(CoveragePaths, JoinAndModuleNames) {
    EXPECT_EQ(zol::joinCoveragePath("", "a.c"), "a.c");
    EXPECT_EQ(zol::joinCoveragePath("src", "a.c"), "src/a.c");
    EXPECT_EQ(zol::joinCoveragePath("src/", "a.c"), "src/a.c");
    EXPECT_EQ(zol::joinCoveragePath("src", "/a.c"), "src/a.c");
    EXPECT_EQ(zol::moduleName("org/example/util"), "org.example.util");
}

}  // namespace

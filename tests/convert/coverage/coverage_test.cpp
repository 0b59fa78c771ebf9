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

// The rate is covered * 100 / (covered + missed), and the bracket shows covered and that total.
// Rounding can hide a remainder: 999999 of 1000000 reads 100.0% although one line is missed, and 2
// of 1000000 reads 0.0%.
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
    // The stored figure keeps covered and missed, not covered and total: the row {1, 2} reads
    // [1/3] in the description but "1, 2" under "cov_lines". Code that parses the custom data back
    // relies on that second form.
    for (const auto& c : cases) {
        Annotation object("a");
        zol::writeCoverageStats(object, CoverageMetrics{{"lines", {c.covered, c.missed}}}, false);
        EXPECT_EQ(object.description, c.expected) << c.covered << "/" << c.missed;
        EXPECT_EQ(object.custom_data.at("cov_lines"), std::to_string(c.covered) + ", " + std::to_string(c.missed));
    }
}

// The number of slots decides how a figure is shown: two slots give a rate, one gives a plain
// number. The "metrics" list takes up the two-slot figures only, so complexity is missing from it
// although it has its own "cov_" key.
TEST(CoverageStats, MetricsInKeyOrderAndZeroFiguresLeaveNothing) {
    Suite suite("Code Coverage");
    suite.description = "old";
    suite.custom_data["keep"] = "x";
    // Listed out of order on purpose, as the output must come sorted by key. "branches", "none"
    // and "zero" cover the three ways of having no figure: two zero slots, no slot and one zero
    // slot.
    const CoverageMetrics metrics{
        {"methods", {2, 2}}, {"branches", {0, 0}}, {"complexity", {7}}, {"lines", {1, 0}}, {"none", {}}, {"zero", {0}}};
    zol::writeCoverageStats(suite, metrics, true);
    // The earlier text "old" is gone because the description is replaced, not extended. The
    // closing ", " belongs to the format, also after the last figure.
    EXPECT_EQ(suite.description,
              "<b>complexity:</b> 7, <b>lines-rate:</b> 100.0% [1/1], <b>methods-rate:</b> 50.0% [2/4], ");
    EXPECT_EQ(vxtest::figuresOf(suite), "complexity=7 lines=1, 0 methods=2, 2 [cov_lines, cov_methods, ]");
    // figuresOf() prints "cov_" keys and "metrics" only, so the unrelated entry has to be looked
    // up by itself to show that it survives the writing.
    EXPECT_EQ(suite.custom_data.at("keep"), "x");

    // All zero: the description is emptied and the list is the empty text.
    Suite empty("Code Coverage");
    empty.description = "old";
    zol::writeCoverageStats(empty, zol::zeroMetrics({"lines"}, {"complexity"}), true);
    EXPECT_EQ(empty.description, "");
    // The key must exist even with nothing to list: at() would throw if it had been left out.
    EXPECT_EQ(empty.custom_data.at("metrics"), "");
    EXPECT_EQ(empty.custom_data.count("cov_lines"), 0u);
}

// The sums are read back from the "cov_" text of the children, slot by slot, and a longer child
// lengthens the sum. The context annotation has no such keys and adds nothing.
TEST(CoverageStats, ChildSumsExtendSlotsAndSkipChildrenWithoutFigures) {
    Suite parent("p");
    Annotation* context = parent.annotations.add("Context");
    parent.addIgnoredCase("a")->custom_data["cov_lines"] = "1, 2";
    parent.addIgnoredCase("b")->custom_data["cov_lines"] = "10, 20, 5";
    parent.addIgnoredCase("c")->custom_data["cov_complexity"] = "4";
    (void)context;
    // A start value other than zero shows that the children are added to what is there: lines
    // become 100 + 1 + 10 = 111, then 2 + 20 = 22, and the third slot 5 comes from "b" alone.
    CoverageMetrics sums{{"lines", {100}}};
    zol::sumChildCoverage(parent, {"lines", "complexity", "branches"}, sums);
    EXPECT_EQ(sums.at("lines"), (std::vector<std::uint64_t>{111, 22, 5}));
    EXPECT_EQ(sums.at("complexity"), (std::vector<std::uint64_t>{4}));
    // A requested key that no child has still gets an entry, with no slots; at() would throw
    // without it.
    EXPECT_TRUE(sums.at("branches").empty());
}

// Unsigned addition wraps, so 2^63 + 2^63 would give 0 and turn a huge count into none. The third
// sum, 2^63 + (2^63 - 1), is exactly the largest count and reaches it without overflow.
TEST(CoverageStats, SumsStopAtTheLargestCount) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    constexpr std::uint64_t kHalf = std::uint64_t(1) << 63;
    EXPECT_EQ(zol::saturatingAdd(kHalf, kHalf), kMax);
    EXPECT_EQ(zol::saturatingAdd(kMax, 1), kMax);
    EXPECT_EQ(zol::saturatingAdd(kHalf, kHalf - 1), kMax);
    EXPECT_EQ(zol::saturatingAdd(2, 3), 5u);

    // The sum starts with one slot and grows to two. After the first call it is {kMax, 1}, after
    // the second {kMax, 2}: a slot at the limit stays there while its neighbour goes on counting.
    std::vector<std::uint64_t> sum{kHalf};
    zol::addSlots(sum, {kHalf, 1});
    zol::addSlots(sum, {kHalf, 1});
    EXPECT_EQ(sum, (std::vector<std::uint64_t>{kMax, 2}));

    // Children: the case and suite sums, and the total of covered and missed.
    Suite parent("p");
    // Here the large counts pass through text, so parsing must keep all 64 bits before the sum is
    // capped.
    parent.addIgnoredCase("a")->custom_data["cov_lines"] = vxtest::kHalfCount + ", 1";
    parent.addIgnoredCase("b")->custom_data["cov_lines"] = vxtest::kHalfCount + ", 1";
    const CoverageMetrics sums = zol::childSums(parent, {"lines"});
    EXPECT_EQ(sums.at("lines"), (std::vector<std::uint64_t>{kMax, 2}));
    Annotation object("a");
    // Covered plus missed would be 2^64, so the total shown is the largest count, one less. The
    // rate still rounds to 50.0%.
    zol::writeCoverageStats(object, CoverageMetrics{{"lines", {kHalf, kHalf}}}, false);
    EXPECT_EQ(object.description, "<b>lines-rate:</b> 50.0% [" + vxtest::kHalfCount + "/" + vxtest::kLargestCount + "], ");
}

// Every reader's own sums (over a file's methods, of not and partly covered lines, of a
// complexity's parts) stop at the largest count: two halves of the range would wrap to 0.
TEST(CoverageSums, StopAtTheLargestCountInEveryReader) {
    const std::string h = vxtest::kHalfCount;
    const std::string h1 = vxtest::kHalfCountAndOne;
    const std::string max = vxtest::kLargestCount;
    // The LINE counter overflows only when two methods are added, the COMPLEXITY counter already
    // within one method, as its covered and missed parts form a single number. The opening method
    // tag is left to the table rows, which need different names.
    const std::string jacocoMethod = "<counter type='LINE' covered='" + h + "' missed='1'/><counter type='COMPLEXITY' covered='" +
                                     h + "' missed='" + h + "'/></method>";
    // The text starts inside the method's tag, after the name. The format gives totals, so missed
    // is (2^63 + 1) - 2^63 = 1, and two methods make 2.
    const std::string dotCoverMethod =
        "CoveredStatements='" + h + "' TotalStatements='" + h1 + "'><Statement FileIndex='1'/></Method>";
    // Visited and total branch points are equal, so the missed branches stay 0 while the visited
    // ones reach the limit.
    const std::string openCoverMethod = "<Method><Name>f</Name><FileRef uid='1'/><Summary visitedSequencePoints='" + h +
                                        "' numSequencePoints='" + h1 + "' visitedBranchPoints='" + h +
                                        "' numBranchPoints='" + h + "' visitedMethods='1' numMethods='1'/></Method>";
    // Partly covered lines count as missed: 2^63 + 2^63 reaches the limit within one element. The
    // module and its method carry the same numbers, so the case and the file must show the same
    // figures.
    const std::string vsLines = "<LinesCovered>1</LinesCovered><LinesNotCovered>" + h +
                                "</LinesNotCovered><LinesPartiallyCovered>" + h + "</LinesPartiallyCovered>";
    const std::string moduleLines = "lines_covered='1' lines_not_covered='" + h + "' lines_partially_covered='" + h + "'";
    const std::string cloverMethod = "<line num='1' type='method' name='f' count='1' complexity='" + h + "'/>";
    // In the dotCover and OpenCover rows the suite and case figures come from the small totals of
    // the assembly or module, so only the file line shows the capped sums.
    const struct {
        const char* reader;
        std::string xml;
        std::vector<std::string> lines;
    } cases[] = {
        {"JaCoCo file sums and complexity",
         "<report name='r'><package name='p'><class name='p/A' sourcefilename='A.java'><method name='a' line='1'>" +
             jacocoMethod + "<method name='b' line='2'>" + jacocoMethod + "</class></package></report>",
         {"Code Coverage: complexity=" + max + " lines=" + max + ", 2 methods=2, 0 [cov_lines, cov_methods, ]",
          "case p: complexity=" + max + " lines=" + max + ", 2 methods=2, 0",
          "  p/A.java: complexity=" + max + " lines=" + max + ", 2 methods=2, 0"}},
        {"dotCover file sums",
         "<Root DotCoverVersion='1'><FileIndices><File Index='1' Name='/s/a.cs'/></FileIndices>"
         "<Assembly Name='A' CoveredStatements='3' TotalStatements='4'><Type Name='T'><Method Name='f' " +
             dotCoverMethod + "<Method Name='g' " + dotCoverMethod + "</Type></Assembly></Root>",
         {"Code Coverage: methods=2, 0 statements=3, 1 [cov_methods, cov_statements, ]",
          "case A: methods=2, 0 statements=3, 1", "  /s/a.cs: methods=2, 0 statements=" + max + ", 2"}},
        {"OpenCover file sums",
         "<CoverageSession><Summary numSequencePoints='4' visitedSequencePoints='3'/><Modules><Module>"
         "<Summary numSequencePoints='4' visitedSequencePoints='3'/><ModuleName>m</ModuleName>"
         "<Files><File uid='1' fullPath='/s/a.cs'/></Files><Classes><Class><Methods>" +
             openCoverMethod + openCoverMethod + "</Methods></Class></Classes></Module></Modules></CoverageSession>",
         {"Code Coverage: sequences=3, 1 [cov_sequences, ]", "case m: sequences=3, 1",
          "  /s/a.cs: branches=" + max + ", 0 methods=2, 0 sequences=" + max + ", 2"}},
        {"Visual Studio not and partly covered lines",
         "<CoverageDSPriv><Module><ModuleName>m</ModuleName>" + vsLines + "<Method><MethodName>f</MethodName>" + vsLines +
             "<Lines><SourceFileID>/s/a.cs</SourceFileID></Lines></Method></Module></CoverageDSPriv>",
         {"Code Coverage: lines=1, " + max + " methods=1, 0 [cov_lines, cov_methods, ]",
          "case m: lines=1, " + max + " methods=1, 0", "  /s/a.cs: lines=1, " + max + " methods=1, 0"}},
        {"module coverage not and partly covered lines",
         "<results><modules><module name='m' " + moduleLines + "><source_files><source_file id='1' path='/s/a.cpp'/>"
             "</source_files><functions><function name='f' " + moduleLines +
             "><ranges><range source_id='1'/></ranges></function></functions></module></modules></results>",
         {"Code Coverage: lines=1, " + max + " methods=1, 0 [cov_lines, cov_methods, ]",
          "case m: lines=1, " + max + " methods=1, 0", "  /s/a.cpp: lines=1, " + max + " methods=1, 0"}},
        {"Clover method complexity",
         "<coverage clover='4'><project><file name='a.js'>" + cloverMethod + cloverMethod + "</file></project></coverage>",
         {"Code Coverage: complexity=" + max + " methods=2, 0 [cov_methods, ]", "case .: complexity=" + max + " methods=2, 0",
          "  a.js: complexity=" + max + " methods=2, 0"}},
    };
    // The converted root is a temporary that lives to the end of the statement; coverageLines()
    // returns strings of its own, so nothing refers to the root afterwards.
    for (const auto& c : cases) EXPECT_EQ(vxtest::coverageLines(*vxtest::convertCoverageText(c.xml)), c.lines) << c.reader;

    // Two methods of 2^63 covered lines each show as all covered, not as 0 of 2.
    const auto root = vxtest::convertCoverageText(cases[0].xml);
    const Annotation* file = root->suites.first("Code Coverage")->cases.first("p")->annotations.first("p/A.java");
    ASSERT_TRUE(file);
    // Covered is at the largest count and missed is 2, so the total is capped to the same number
    // and the rate is 100.0%. A wrapped sum of 0 covered would have given 0.0%.
    EXPECT_EQ(file->description, "<b>complexity:</b> " + max + ", <b>lines-rate:</b> 100.0% [" + max + "/" + max +
                                     "], <b>methods-rate:</b> 100.0% [2/2], ");
}

// Reading skips leading blanks, accepts a sign and stops at the first character that is no digit,
// so "3.9" is cut to 3 and not rounded. Text without a number counts as 0 instead of failing the
// conversion.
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
    // The total is the first argument, the covered count the second. A plain unsigned 3 - 5 would
    // wrap to a huge number of missed items.
    EXPECT_EQ(zol::missedCount(3, 5), 0u);  // covered above the total: nothing missed
    EXPECT_EQ(zol::missedCount(5, 3), 2u);
}

// The size of the number alone selects the unit: up to 4294967295 it is seconds, above that
// milliseconds, whose fraction is dropped. Empty text gives no time, whereas "abc" reads as 0 and
// gives the epoch.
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

    // A time stamp that cannot be shown must leave the start time already set, not clear it.
    std::string start = "2020-01-01T00:00:00";
    zol::applyCoverageTimestamp("99999999999999999", start);
    EXPECT_EQ(start, "2020-01-01T00:00:00");
}

// Joining puts exactly one slash between folder and file, whichever side brings it, and none
// before a file without a folder. Module names turn slashes into dots, which is why the package
// "org/x" is reported as the case "org.x".
TEST(CoveragePaths, JoinAndModuleNames) {
    EXPECT_EQ(zol::joinCoveragePath("", "a.c"), "a.c");
    EXPECT_EQ(zol::joinCoveragePath("src", "a.c"), "src/a.c");
    EXPECT_EQ(zol::joinCoveragePath("src/", "a.c"), "src/a.c");
    EXPECT_EQ(zol::joinCoveragePath("src", "/a.c"), "src/a.c");
    EXPECT_EQ(zol::moduleName("org/example/util"), "org.example.util");
}

}  // namespace

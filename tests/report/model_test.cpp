// Suites, cases and annotations: the word tables, case timing, suite types and time values.
#include "fake_clock.h"
#include "report/suite.h"
#include "report/time_value.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <clocale>
#include <locale>

using namespace zol::reporter;

namespace {

TEST(Words, StatusTextsAndWords)
{
    const struct {
        const char* text;
        CaseStatus status;
    } table[] = {
        {"unknown", CaseStatus::unknown},         {"Passed", CaseStatus::passed},
        {"FAILED", CaseStatus::failed},           {"in_progress", CaseStatus::in_progress},
        {"In Progress", CaseStatus::in_progress}, {"na", CaseStatus::not_applicable},
        {"NA", CaseStatus::not_applicable},       {"not applicable", CaseStatus::not_applicable},
        {"not_applicable", CaseStatus::not_applicable}, {"ignored", CaseStatus::ignored},
        {"errored", CaseStatus::errored},         {"BLOCKED", CaseStatus::errored},
        {"N/A", CaseStatus::unknown},             {"", CaseStatus::unknown},
        {"passed ", CaseStatus::unknown},         {"skipped", CaseStatus::unknown},
    };
    for (const auto& row : table)
        EXPECT_EQ(statusFromText(row.text), row.status) << '"' << row.text << '"';

    const char* words[] = {"unknown", "in_progress", "failed", "passed", "not_applicable", "ignored", "errored"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(statusWord(static_cast<CaseStatus>(i)), words[i]);
        EXPECT_EQ(statusFromText(words[i]), static_cast<CaseStatus>(i));
    }
    EXPECT_STREQ(statusWord(static_cast<CaseStatus>(7)), "unknown");
    EXPECT_STREQ(statusWord(static_cast<CaseStatus>(-1)), "unknown");
}

TEST(Words, SuiteTypeTextsAndWords)
{
    const char* words[] = {"", "folder", "auto", "manual", "code_coverage", "static_analysis", "code_change", "custom"};
    for (int i = 1; i < 8; ++i) {
        EXPECT_STREQ(suiteTypeWord(static_cast<SuiteType>(i)), words[i]);
        EXPECT_EQ(suiteTypeFromText(words[i]), static_cast<SuiteType>(i));
    }
    EXPECT_STREQ(suiteTypeWord(SuiteType::none), "");
    EXPECT_STREQ(suiteTypeWord(static_cast<SuiteType>(8)), "");
    EXPECT_EQ(suiteTypeFromText("FOLDER"), SuiteType::folder);
    EXPECT_EQ(suiteTypeFromText("Code_Coverage"), SuiteType::code_coverage);
    EXPECT_EQ(suiteTypeFromText("automatic"), SuiteType::none);
    EXPECT_EQ(suiteTypeFromText(""), SuiteType::none);

    Suite suite("s");
    suite.setTypeFromText("Manual");
    EXPECT_EQ(suite.type, SuiteType::manual);
    suite.setTypeFromText("bogus");
    EXPECT_EQ(suite.type, SuiteType::none);
}

TEST(Words, LevelTextsAndWords)
{
    const struct {
        const char* text;
        AnnotationLevel level;
    } table[] = {
        {"trace", AnnotationLevel::trace}, {"0", AnnotationLevel::trace},   {"Debug", AnnotationLevel::debug},
        {"1", AnnotationLevel::debug},     {"INFO", AnnotationLevel::info}, {"information", AnnotationLevel::info},
        {"2", AnnotationLevel::info},      {"warn", AnnotationLevel::warn}, {"WARNING", AnnotationLevel::warn},
        {"3", AnnotationLevel::warn},      {"err", AnnotationLevel::error}, {"Error", AnnotationLevel::error},
        {"4", AnnotationLevel::error},     {"fatal", AnnotationLevel::fatal}, {"5", AnnotationLevel::fatal},
        {"critical", AnnotationLevel::info}, {"", AnnotationLevel::info},  {"7", AnnotationLevel::info},
        {"03", AnnotationLevel::info},
    };
    for (const auto& row : table)
        EXPECT_EQ(levelFromText(row.text), row.level) << '"' << row.text << '"';

    const char* words[] = {"Trace", "Debug", "Info", "Warn", "Error", "Fatal"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(levelWord(static_cast<AnnotationLevel>(i)), words[i]);
    EXPECT_STREQ(levelWord(static_cast<AnnotationLevel>(7)), "Info");
    EXPECT_STREQ(levelWord(static_cast<AnnotationLevel>(-1)), "Info");
}

TEST(InitialState, ObjectsStartAsSpecified)
{
    FakeClock clock("2024-05-01 13:45:07.987654");
    Suite suite("s");
    EXPECT_EQ(suite.start_time, "2024-05-01T13:45:07");
    EXPECT_EQ(suite.type, SuiteType::none);
    EXPECT_EQ(suite.duration, 0);
    EXPECT_EQ(suite.cached, 0u);
    EXPECT_EQ(suite.parent, nullptr);
    EXPECT_EQ(suite.suites.owner, &suite);
    EXPECT_EQ(suite.cases.owner, &suite);
    EXPECT_EQ(suite.annotations.owner, &suite);

    Case* c = suite.cases.add("c");
    EXPECT_EQ(c->start_time, "2024-05-01T13:45:07");
    EXPECT_EQ(c->start_clock, clock.now());
    EXPECT_EQ(c->status, CaseStatus::unknown);
    EXPECT_FALSE(c->duration_fixed);
    EXPECT_EQ(c->suite(), &suite);
    EXPECT_EQ(c->annotations.owner, c);

    Annotation* a = c->annotations.add("a");
    EXPECT_EQ(a->level, AnnotationLevel::info);
    EXPECT_TRUE(a->file.empty() && a->file_name.empty() && a->mime_type.empty() && a->gzipContent().empty());
    EXPECT_FALSE(a->link_file);
    EXPECT_EQ(a->comments.owner, a);
}

// Case timing with the clock under test control.
class CaseTiming : public ::testing::Test {
protected:
    FakeClock clock;
    Suite suite{"s"};
    Case* fresh = suite.cases.add("c");
};

TEST_F(CaseTiming, FinalStatusMeasuresFromConstruction)
{
    clock.advanceMicroseconds(1500250);
    fresh->setStatus(CaseStatus::failed);
    EXPECT_EQ(fresh->status, CaseStatus::failed);
    EXPECT_DOUBLE_EQ(fresh->duration, 1500.25);
}

TEST_F(CaseTiming, FixedDurationIsKept)
{
    fresh->duration = 42;
    fresh->duration_fixed = true;
    clock.advanceMicroseconds(5000000);
    fresh->setStatus(CaseStatus::failed);
    EXPECT_EQ(fresh->duration, 42);
}

TEST_F(CaseTiming, IgnoredCaseEndsWithZeroWhateverIsFixed)
{
    fresh->setStatus(CaseStatus::ignored);
    fresh->duration = 42;
    fresh->duration_fixed = true;
    clock.advanceMicroseconds(1000);
    fresh->setStatus(CaseStatus::passed);
    EXPECT_EQ(fresh->duration, 0);
    EXPECT_EQ(fresh->status, CaseStatus::passed);
}

TEST_F(CaseTiming, StartingRestartsTheClock)
{
    clock.advanceMicroseconds(3000000);
    fresh->setStatus(CaseStatus::in_progress);
    EXPECT_EQ(fresh->start_time, "2024-05-01T13:45:10");
    EXPECT_EQ(fresh->start_clock, clock.now());
    EXPECT_EQ(fresh->duration, 0);
    clock.advanceMicroseconds(2000);
    fresh->setStatus(CaseStatus::passed);
    EXPECT_DOUBLE_EQ(fresh->duration, 2.0);
}

TEST_F(CaseTiming, StartingWithFixedDurationGivesZero)
{
    fresh->duration = 42;
    fresh->duration_fixed = true;
    fresh->setStatus(CaseStatus::in_progress);
    EXPECT_EQ(fresh->duration, 0);
}

TEST_F(CaseTiming, FailedCaseSetToInProgressKeepsItsStart)
{
    fresh->setStatus(CaseStatus::failed);
    const auto start = fresh->start_clock;
    const std::string startText = fresh->start_time;
    clock.advanceMicroseconds(4000000);
    fresh->setStatus(CaseStatus::in_progress);
    EXPECT_EQ(fresh->start_clock, start);
    EXPECT_EQ(fresh->start_time, startText);
    EXPECT_DOUBLE_EQ(fresh->duration, 4000.0);
}

TEST_F(CaseTiming, StatusFromText)
{
    fresh->setStatusFromText("Passed");
    EXPECT_EQ(fresh->status, CaseStatus::passed);
    fresh->setStatusFromText("BLOCKED");
    EXPECT_EQ(fresh->status, CaseStatus::errored);
    fresh->setStatusFromText("N/A");
    EXPECT_EQ(fresh->status, CaseStatus::unknown);
    fresh->setStatusFromText("not applicable");
    EXPECT_EQ(fresh->status, CaseStatus::not_applicable);
}

TEST(SuiteType, EffectiveTypeRules)
{
    Suite folder("Results");
    folder.annotations.add("note");
    EXPECT_EQ(folder.effectiveType(), SuiteType::folder);

    Suite coverage("Code Coverage");
    coverage.cases.add("c");
    coverage.custom_data["metrics"] = "cov_lines, ";
    EXPECT_EQ(coverage.effectiveType(), SuiteType::automatic);
    coverage.custom_data["metrics"] = "cov_lines, cov_methods, ";
    EXPECT_EQ(coverage.effectiveType(), SuiteType::code_coverage);

    Suite analysis("Static Analysis");
    analysis.cases.add("c");
    analysis.custom_data["metrics"] = "sa_issues";
    EXPECT_EQ(analysis.effectiveType(), SuiteType::static_analysis);
    analysis.custom_data["metrics"] = "sa_issues, ";
    EXPECT_EQ(analysis.effectiveType(), SuiteType::automatic);

    Suite change("Code Change");
    change.cases.add("custom_data");
    change.annotations.add("Custom_Data");
    change.custom_data["metrics"] = "cc_stats";
    EXPECT_EQ(change.effectiveType(), SuiteType::code_change);
    Suite custom("Code change");
    custom.cases.add("custom_data");
    custom.annotations.add("custom_data");
    custom.custom_data["metrics"] = "cc_stats";
    EXPECT_EQ(custom.effectiveType(), SuiteType::custom);
    custom.cases.add("other");
    EXPECT_EQ(custom.effectiveType(), SuiteType::automatic);

    custom.type = SuiteType::manual;
    EXPECT_EQ(custom.effectiveType(), SuiteType::manual);
}

TEST(SuiteRunner, LocalhostMeansNoRunner)
{
    Suite suite("s");
    suite.setRunner("build-07");
    EXPECT_EQ(suite.runner, "build-07");
    suite.setRunner("localhost");
    EXPECT_EQ(suite.runner, "");
    suite.setRunner("LOCALHOST");
    EXPECT_EQ(suite.runner, "LOCALHOST");
}

TEST(TimeValue, ThreeModes)
{
    using zol::TimeValueMode;
    const struct {
        const char* text;
        TimeValueMode mode;
        double expected;
    } table[] = {
        {"", TimeValueMode::number, 0},
        {"", TimeValueMode::hours_minutes_seconds, 0},
        {"1,234.5", TimeValueMode::number, 1234.5},
        {"12s", TimeValueMode::number, 12},
        {"abc", TimeValueMode::number, 0},
        {"-4.25", TimeValueMode::number, -4.25},
        {"2.5", TimeValueMode::seconds, 2500},
        {"abc", TimeValueMode::seconds, 0},
        {"0.001", TimeValueMode::seconds, 1},
        {"01:02:03.5", TimeValueMode::hours_minutes_seconds, 3723500},
        {"-0:00:01", TimeValueMode::hours_minutes_seconds, -1000},
        {"00:00:00.1234567", TimeValueMode::hours_minutes_seconds, 123.456},
        {"1:30", TimeValueMode::hours_minutes_seconds, 5400000},
        {"7", static_cast<TimeValueMode>(9), 7},
        // Read as a C++ stream reads a number: blanks and '+' before it, rest ignored.
        {" \t+3.5", TimeValueMode::number, 3.5},
        {"+-3", TimeValueMode::number, 0},
        {"1e3", TimeValueMode::number, 1000},
        {"1e", TimeValueMode::number, 0},
        {"2e+x", TimeValueMode::number, 0},
        {"1.5.3", TimeValueMode::number, 1.5},
        {".5", TimeValueMode::seconds, 500},
        {"0x10", TimeValueMode::number, 0},
        {"inf", TimeValueMode::number, 0},
        {"nan", TimeValueMode::number, 0},
        {"1e999", TimeValueMode::number, 0},
        {"1e305", TimeValueMode::seconds, 1e308},
        {"1e306", TimeValueMode::seconds, 0},  // infinite as milliseconds
        {"-", TimeValueMode::number, 0},
    };
    for (const auto& row : table)
        EXPECT_DOUBLE_EQ(zol::parseTimeValue(row.text, row.mode), row.expected)
            << '"' << row.text << "\" mode " << static_cast<int>(row.mode);
}

TEST(TimeValue, BadFieldInHoursMinutesSecondsThrows)
{
    EXPECT_THROW(zol::parseTimeValue("1:xx:03", zol::TimeValueMode::hours_minutes_seconds), std::exception);
}

struct DecimalComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(TimeValue, GlobalLocaleDoesNotChangeNumbers)
{
    // A global locale with a decimal comma must not change how numbers are read.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
    const double value = zol::parseTimeValue("1.5", zol::TimeValueMode::seconds);
    std::locale::global(previous);
    EXPECT_DOUBLE_EQ(value, 1500);
}

}  // namespace

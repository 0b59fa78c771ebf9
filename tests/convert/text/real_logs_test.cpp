// Logs written here by real tools (a make -w build, gcc, clang, clang-tidy, javac -Xlint,
// shellcheck -f gcc, pylint's parseable form, flake8): read as "lint" files, every finding the
// tool reports arrives once, in its folder case and file annotation, at its level and with its
// rule, and nothing else does.
#include "convert/text/input_file.h"
#include "support/build_logs.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

namespace {

class RealLog : public testing::TestWithParam<std::string> {};

TEST_P(RealLog, EveryFindingWhereTheToolPutIt) {
    const std::string path = vxtest::logPath(GetParam());
    zol::reporter::Suite temporary("report");
    temporary.type = zol::reporter::SuiteType::folder;
    zol::InputFile(path, "lint", "").read(temporary);
    EXPECT_EQ(temporary.custom_data["__VX_metadata"], "lint");
    ASSERT_EQ(temporary.suites.size(), 1u);
    temporary.summarizeIssues();
    const zol::reporter::Suite* analysis = temporary.suites.first("Static Analysis");
    ASSERT_TRUE(analysis);
    EXPECT_EQ(analysis->annotations.first("Context")->description, path);
    const vxtest::Findings expected = vxtest::expectedLogFindings(GetParam());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(vxtest::placedFindings(*analysis, vxtest::AnalysisFile{"", "", {}, false}), expected);
    EXPECT_EQ(analysis->custom_data.at("sa_issues"), vxtest::issueCounts(expected));
}

INSTANTIATE_TEST_SUITE_P(Tools, RealLog, testing::ValuesIn(vxtest::realLogs()), vxtest::PrintedName());

}  // namespace

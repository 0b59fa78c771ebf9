// Reports written here by real producers (cppcheck, shellcheck, checkstyle with the Sun, Google
// and a mixed configuration, eslint, phpcs): every finding the producer lists arrives once, in
// the case of its folder and the annotation of its file, at its level, and the issue counts are
// the producer's totals by severity.
#include "convert/xml_report.h"
#include "support/analysis_findings.h"
#include "support/test_names.h"
#include "xml/xml_context.h"

#include <gtest/gtest.h>

namespace {

using vxtest::AnalysisFile;

class RealAnalysisFile : public testing::TestWithParam<AnalysisFile> {
protected:
    // Reads the file with the base path and summarises its issues, as a push does.
    void convert(const std::string& base) {
        path = (vxtest::analysisDataDir() / GetParam().file).string();
        zol::XmlContext context(path, "", base);
        suite.type = zol::reporter::SuiteType::folder;
        zol::convertXmlReport(context, suite);
        suite.summarizeIssues();
        ASSERT_EQ(suite.suites.size(), 1u);
        analysis = suite.suites.first("Static Analysis");
        ASSERT_TRUE(analysis);
    }

    std::string path;
    zol::reporter::Suite suite{"report"};
    zol::reporter::Suite* analysis = nullptr;
};

TEST_P(RealAnalysisFile, EveryFindingIsPlacedOnceAtItsLevel) {
    const AnalysisFile& file = GetParam();
    const std::string base = file.producer_folder;
    ASSERT_NO_FATAL_FAILURE(convert(base));
    const vxtest::Findings expected = vxtest::expectedFindings(file, base);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(vxtest::placedFindings(*analysis, file), expected);
    EXPECT_EQ(analysis->custom_data["sa_issues"], vxtest::issueCounts(expected));
    EXPECT_EQ(analysis->custom_data["metrics"], "sa_issues");
    EXPECT_EQ(analysis->source_file, base);
    const zol::reporter::Annotation* context = analysis->annotations.first("Context");
    ASSERT_TRUE(context);
    EXPECT_EQ(context->description, path);
}

TEST_P(RealAnalysisFile, AbsolutePathsStayWholeWithoutABasePath) {
    const AnalysisFile& file = GetParam();
    ASSERT_NO_FATAL_FAILURE(convert(""));
    const vxtest::Findings expected = vxtest::expectedFindings(file, "");
    EXPECT_EQ(vxtest::placedFindings(*analysis, file), expected);
    EXPECT_EQ(analysis->custom_data["sa_issues"], vxtest::issueCounts(expected));
}

INSTANTIATE_TEST_SUITE_P(Producers, RealAnalysisFile, testing::ValuesIn(vxtest::analysisFiles()),
                         vxtest::PrintedName());

}  // namespace

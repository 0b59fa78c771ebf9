// Every real static-analysis report pushed by the built client to the fake results server: the
// uploaded report's "Static Analysis" suite holds every finding the producer listed, in its
// folder case and file annotation, at its level, with the producer's totals as its counts.
#include "report/suite.h"
#include "support/analysis_findings.h"
#include "support/client_sandbox.h"
#include "support/space_server.h"
#include "support/test_names.h"
#include "convert/reporter/reporter_reader.h"
#include "xml/xml_context.h"

#include <gtest/gtest.h>

namespace {

using vxtest::AnalysisFile;

class PushedAnalysisFile : public testing::TestWithParam<AnalysisFile>, protected vxtest::ClientSandbox {
protected:
    vxtest::SpaceServer fake;
};

TEST_P(PushedAnalysisFile, UploadedReportHoldsEveryFinding) {
    const AnalysisFile& file = GetParam();
    const std::string path = (vxtest::analysisDataDir() / file.file).string();
    const std::string url = fake.spaceUrl();
    const vxtest::ProgramResult result = runIn(VX_CLIENT_BINARY, {"push", path, url});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("Error: "), std::string::npos) << result.out;

    const std::vector<vxtest::RecordedRequest> requests = fake.requests();
    ASSERT_EQ(requests.size(), 3u);
    ASSERT_EQ(requests[1].method + " " + requests[1].path, "PUT /api/files");
    zol::XmlContext context("uploaded.xml", "", "");
    const zol::ElementScope scope(context, context.loadText(requests[1].body));
    zol::reporter::Suite root("report");
    zol::readReporterDocument(context, root);

    const zol::reporter::Suite* analysis = root.suites.first("Static Analysis");
    ASSERT_TRUE(analysis);
    // Without a base path the findings keep their paths as the producer wrote them.
    const vxtest::Findings expected = vxtest::expectedFindings(file, "");
    EXPECT_EQ(vxtest::placedFindings(*analysis, file), expected);
    EXPECT_EQ(analysis->custom_data.at("sa_issues"), vxtest::issueCounts(expected));
    EXPECT_EQ(analysis->custom_data.at("metrics"), "sa_issues");
}

INSTANTIATE_TEST_SUITE_P(AnalysisPush, PushedAnalysisFile, testing::ValuesIn(vxtest::analysisFiles()),
                         vxtest::PrintedName());

}  // namespace

// Every real TRX and NUnit file pushed once by the built client to the fake results server:
// the uploaded report holds the cases its producer wrote, counted by status, and a file that
// cannot be read is reported and stands as one errored case.
#include "support/client_sandbox.h"
#include "support/report_tree.h"
#include "support/results_corpus.h"
#include "support/space_server.h"
#include "support/test_names.h"
#include "support/uploaded_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vxtest::ResultFormat;

class PushedResultsFile : public testing::TestWithParam<vxtest::ResultsFile>, protected vxtest::ClientSandbox {
protected:
    vxtest::SpaceServer fake;
};

TEST_P(PushedResultsFile, UploadedReportHoldsTheCasesOfTheFile) {
    const vxtest::ResultsFile& file = GetParam();
    const std::string path = file.path().string();
    const std::string url = fake.spaceUrl();
    const vxtest::ProgramResult result = runIn(VX_CLIENT_BINARY, {"push", path, url});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");

    const std::vector<vxtest::RecordedRequest> requests = fake.requests();
    ASSERT_EQ(requests.size(), 3u);
    ASSERT_EQ(requests[1].method + " " + requests[1].path, "PUT /api/files");
    vxtest::UploadedReport report;
    ASSERT_NO_FATAL_FAILURE(vxtest::readUploaded(requests[1].body, report));
    EXPECT_EQ(vxtest::countCases(report.root), vxtest::expectedCounts(file)) << file.why;
    EXPECT_EQ(report.miscounted, std::vector<std::string>{});

    if (file.errorStart) {
        const std::string error = "Invalid result file \"" + path + "\" specified! " + file.errorStart;
        EXPECT_NE(result.out.find("\nError: " + error), std::string::npos) << result.out;
        ASSERT_EQ(report.errorComments.size(), 1u);
        EXPECT_EQ(report.errorComments[0].rfind(error, 0), 0u) << report.errorComments[0];
        EXPECT_EQ(vxtest::caseList(report.root), std::vector<std::string>{"~invalid~/" + path + " errored"});
    } else {
        EXPECT_EQ(result.out.find("Error: "), std::string::npos) << result.out;
        EXPECT_EQ(report.errorComments, std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(ResultsPush, PushedResultsFile,
                         testing::ValuesIn(vxtest::resultFiles({ResultFormat::trx, ResultFormat::nunit})),
                         vxtest::PrintedName());

// Every TRX and NUnit file of the data folders is in the table.
TEST(ResultsPushFiles, EveryFileIsPushed) { vxtest::expectEveryFileListed({ResultFormat::trx, ResultFormat::nunit}); }

}  // namespace

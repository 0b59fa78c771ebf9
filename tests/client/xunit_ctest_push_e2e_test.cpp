// Every real xUnit, CTest and Result/Module/TestCase file pushed once by the built client to the
// fake results server: the report it uploads holds the cases the producer wrote, by status.
#include "convert/reporter/reporter_reader.h"
#include "report/suite.h"
#include "support/client_sandbox.h"
#include "support/convert_file.h"
#include "support/report_tree.h"
#include "support/results_corpus.h"
#include "support/space_server.h"
#include "support/test_names.h"
#include "xml/xml_context.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

using vxtest::ResultFormat;
using vxtest::ResultsFile;

class PushedResultFile : public testing::TestWithParam<ResultsFile>, protected vxtest::ClientSandbox {
protected:
    vxtest::SpaceServer fake;
};

TEST_P(PushedResultFile, UploadedReportHoldsTheCasesOfTheFile) {
    const ResultsFile& file = GetParam();
    const std::string path = file.path().string();
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    const std::string url = fake.spaceUrl();
    const vxtest::ProgramResult result = runIn(VX_CLIENT_BINARY, {"push", path, url});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.find("Error: "), std::string::npos) << result.out;

    const std::vector<vxtest::RecordedRequest> requests = fake.requests();
    ASSERT_EQ(requests.size(), 3u);
    ASSERT_EQ(requests[1].method + " " + requests[1].path, "PUT /api/files");
    zol::XmlContext context("uploaded.xml", "", "");
    const zol::XmlElement& root = context.loadText(requests[1].body);
    ASSERT_EQ(root.name(), "reporter");
    zol::reporter::Suite uploaded("report");
    {
        zol::ElementScope scope(context, root);
        zol::readReporterDocument(context, uploaded);
    }
    EXPECT_EQ(vxtest::countCases(uploaded), vxtest::expectedCounts(file)) << file.file << ": " << file.why;
    // Names, folders and statuses as the file reads on its own: the push loses or renames nothing.
    EXPECT_EQ(vxtest::caseList(uploaded), vxtest::directCases(path));
}

INSTANTIATE_TEST_SUITE_P(XUnitCTestPush, PushedResultFile,
                         testing::ValuesIn(vxtest::resultFiles({ResultFormat::xunit, ResultFormat::ctest,
                                                                ResultFormat::moduleResult})),
                         vxtest::PrintedName());

TEST(XUnitCTestPushFiles, EveryRealFileIsPushed) {
    vxtest::expectEveryFileListed({ResultFormat::xunit, ResultFormat::ctest, ResultFormat::moduleResult});
}

}  // namespace

// Every real JUnit file pushed by the built client to the fake results server: the report it
// uploads holds the cases of the file, and the result set it creates points at that upload.
#include "report/suite.h"
#include "support/client_sandbox.h"
#include "support/convert_file.h"
#include "support/report_tree.h"
#include "support/results_corpus.h"
#include "support/space_server.h"
#include "support/test_names.h"
#include "support/uploaded_report.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vxtest::ResultsFile;

class PushedJUnitFile : public testing::TestWithParam<ResultsFile>, protected vxtest::ClientSandbox {
protected:
    vxtest::SpaceServer fake;

    vxtest::ProgramResult push(const std::string& file) const {
        const std::string url = fake.spaceUrl();
        return runIn(VX_CLIENT_BINARY, {"push", "--verbose", file, url});
    }
};

TEST_P(PushedJUnitFile, UploadedReportHoldsTheCasesOfTheFile) {
    const ResultsFile& file = GetParam();
    const std::string path = file.path().string();
    const vxtest::ProgramResult result = push(path);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");

    // The aggregation log names the file; the result set's address ends the output.
    EXPECT_NE(result.out.find("Aggregating content...\n " + path + "\n"), std::string::npos) << result.out;
    const std::string last = "\n  " + fake.url() + "/spaces/12/result_sets/99\n";
    EXPECT_EQ(result.out.rfind(last), result.out.size() - last.size()) << result.out;

    const std::vector<vxtest::RecordedRequest> requests = fake.requests();
    ASSERT_EQ(requests.size(), 3u);
    const vxtest::RecordedRequest& upload = requests[1];
    ASSERT_EQ(upload.method + " " + upload.path, "PUT /api/files");
    // The report goes as plain XML, not compressed.
    EXPECT_EQ(upload.header("Content-Type"), "text/xml");
    EXPECT_FALSE(upload.hasHeader("Content-Encoding"));
    EXPECT_EQ(upload.body.rfind("<?xml", 0), 0u);
    const vxtest::RecordedRequest& create = requests[2];
    ASSERT_EQ(create.method + " " + create.path, "POST /api/spaces/12/result_sets");
    EXPECT_EQ(boost::json::parse(create.body),
              boost::json::parse(R"({"name":"","data":{"path":"","file_id":4711},"complete":1})"));

    vxtest::UploadedReport report;
    ASSERT_NO_FATAL_FAILURE(vxtest::readUploaded(upload.body, report));
    EXPECT_EQ(vxtest::countCases(report.root), vxtest::expectedCounts(file)) << file.file << ": " << file.why;
    EXPECT_EQ(report.miscounted, std::vector<std::string>{});

    if (file.errorStart) {
        const std::string error = "Invalid result file \"" + path + "\" specified! " + file.errorStart;
        EXPECT_NE(result.out.find("\nError: " + error), std::string::npos) << result.out;
        ASSERT_EQ(report.errorComments.size(), 1u);
        EXPECT_EQ(report.errorComments[0].rfind(error, 0), 0u) << report.errorComments[0];
        EXPECT_EQ(vxtest::caseList(report.root), std::vector<std::string>{"~invalid~/" + path + " errored"});
        // The file itself travels with its case.
        const zol::reporter::Suite* invalid = report.root.suites.first("~invalid~");
        ASSERT_TRUE(invalid);
        const zol::reporter::Case* stand = invalid->cases.first(path);
        ASSERT_TRUE(stand);
        const zol::reporter::Annotation* content = stand->annotations.first("Content");
        ASSERT_TRUE(content);
        EXPECT_EQ(content->file, "file://" + path);
    } else {
        EXPECT_EQ(result.out.find("Error: "), std::string::npos) << result.out;
        EXPECT_EQ(report.errorComments, std::vector<std::string>{});
        // Names, folders and statuses as the file reads on its own: the push loses or renames nothing.
        EXPECT_EQ(vxtest::caseList(report.root), vxtest::directCases(path));
    }
}

INSTANTIATE_TEST_SUITE_P(JUnitPush, PushedJUnitFile, testing::ValuesIn(vxtest::resultFiles({vxtest::ResultFormat::junit})),
                         vxtest::PrintedName());

TEST(JUnitPushFiles, EveryFileOfBothFoldersIsPushed) { vxtest::expectEveryFileListed({vxtest::ResultFormat::junit}); }

}  // namespace

// Every real TRX and NUnit file pushed once by the built client to the fake results server:
// the uploaded report holds the cases its producer wrote, counted by status, and a file that
// cannot be read is reported and stands as one errored case.
#include "support/client_sandbox.h"
#include "support/space_server.h"
#include "support/report_tree.h"
#include "support/results_corpus.h"
#include "support/uploaded_report.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

std::vector<vxtest::ResultsFile> pushedFiles() {
    std::vector<vxtest::ResultsFile> files = vxtest::trxFiles();
    const std::vector<vxtest::ResultsFile>& nunit = vxtest::nunitFiles();
    files.insert(files.end(), nunit.begin(), nunit.end());
    return files;
}

std::string testName(const testing::TestParamInfo<vxtest::ResultsFile>& info) {
    std::string name = info.param.file;
    name = name.substr(0, name.rfind('.'));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class PushedResultsFile : public testing::TestWithParam<vxtest::ResultsFile>, protected vxtest::ClientSandbox {
protected:
    vxtest::SpaceServer fake;
};

TEST_P(PushedResultsFile, UploadedReportHoldsTheCasesOfTheFile) {
    const vxtest::ResultsFile& file = GetParam();
    const std::string path = (vxtest::testDataDir() / file.file).string();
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

INSTANTIATE_TEST_SUITE_P(ResultsPush, PushedResultsFile, testing::ValuesIn(pushedFiles()), testName);

// Every TRX and NUnit file of the data folders is in the tables above.
TEST(ResultsPushFiles, EveryFileIsPushed) {
    std::vector<std::string> listed, present;
    for (const vxtest::ResultsFile& file : pushedFiles()) listed.push_back(file.file);
    const fs::path data = vxtest::testDataDir();
    for (const char* folder : {"trx", "nunit", "corpus/tests/trx", "corpus/tests/nunit"})
        for (fs::recursive_directory_iterator it(data / folder), end; it != end; ++it) {
            const std::string extension = it->path().extension().string();
            if ((extension == ".trx" || extension == ".xml") && it->path().string().find("node_modules") == std::string::npos)
                present.push_back(it->path().lexically_relative(data).string());
        }
    std::sort(listed.begin(), listed.end());
    std::sort(present.begin(), present.end());
    EXPECT_EQ(listed, present);
}

}  // namespace

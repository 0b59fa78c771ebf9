// Every real xUnit, CTest and Result/Module/TestCase file pushed once by the built client to the
// fake results server: the report it uploads holds the cases the producer wrote, by status.
#include "convert/xml_report.h"
#include "report/suite.h"
#include "support/client_sandbox.h"
#include "support/space_server.h"
#include "support/junit_corpus.h"
#include "support/report_tree.h"
#include "convert/reporter/reporter_reader.h"
#include "xml/xml_context.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

using vxtest::CaseCounts;

// A real file, the cases its producer wrote (total, passed, not_applicable, failed, errored) and
// how they compare with the producer's own totals or the corpus's reading of the file.
struct RealFile {
    const char* label;
    fs::path path;
    CaseCounts counts;
    const char* why;
};

void PrintTo(const RealFile& file, std::ostream* out) { *out << file.label; }

fs::path ctestFile(const char* build) {
    for (const fs::directory_entry& tag : fs::directory_iterator(fs::path(VX_TEST_DATA_DIR) / "ctest" / build / "Testing"))
        if (fs::exists(tag.path() / "Test.xml")) return tag.path() / "Test.xml";
    return {};
}

std::vector<RealFile> realFiles() {
    const fs::path corpus = fs::path(VX_CORPUS_DIR) / "tests/xunit/mstest";
    const fs::path data = VX_TEST_DATA_DIR;
    const char* ctestWhy =
        "CTest's summary: 3 passed, 7 failed (3 of them could not run: errored here), 2 did not run "
        "(disabled, skipped by return code)";
    return {
        {"xunit_fixie", corpus / "fixie.xml", {7, 3, 1, 3, 0}, "the corpus's runs; its 5 tests group runs by method"},
        {"xunit_pickles", corpus / "pickles.xml", {4, 3, 0, 1, 0}, "the corpus's runs; its 3 tests group runs by method"},
        {"xunit_testcase1", corpus / "jenkinsci/testcase1.xml", {3, 1, 1, 1, 0}, "the corpus's tests and runs"},
        {"xunit_testcase2", corpus / "jenkinsci/testcase2.xml", {1, 1, 0, 0, 0},
         "the corpus's tests; its 3 runs are the assembly's totals, the file holds one test"},
        {"xunit_testcase3", corpus / "jenkinsci/testcase3.xml", {3, 1, 1, 1, 0}, "the corpus's tests and runs"},
        {"xunit_testcase4", corpus / "jenkinsci/testcase4.xml", {0, 0, 0, 0, 0}, "an assembly without tests"},
        {"xunit_testcase5", corpus / "jenkinsci/testcase5.xml", {5, 5, 0, 0, 0}, "the corpus's tests and runs"},
        {"xunit_testcase6", corpus / "jenkinsci/testcase6.xml", {1, 0, 0, 1, 0}, "the corpus's tests and runs"},
        {"xunit_mocha", data / "xunit/mocha/mocha.xml", {5, 3, 0, 2, 0}, "the assembly's totals"},
        {"xunit_jest", data / "xunit/jest/jest.xml", {6, 3, 2, 1, 0},
         "the assembly's totals count the skipped test but not the todo test, which is not_applicable here too"},
        {"ctest_compressed", ctestFile("compressed"), {12, 3, 2, 4, 3}, ctestWhy},
        {"ctest_plain", ctestFile("plain"), {12, 3, 2, 4, 3}, ctestWhy},
        {"module_result", data / "module_result/test_result.xml", {6, 2, 1, 1, 2},
         "two modules: a timed-out test and one that did not run to completion are errored"},
    };
}

std::string testName(const testing::TestParamInfo<RealFile>& info) { return info.param.label; }

// The cases of the file as the client reads it when nothing stands between.
std::vector<std::string> directCases(const fs::path& file) {
    zol::XmlContext context(file.string(), "", "");
    zol::reporter::Suite suite("report");
    suite.type = zol::reporter::SuiteType::folder;
    zol::convertXmlReport(context, suite);
    return vxtest::caseList(suite);
}

class PushedResultFile : public testing::TestWithParam<RealFile>, protected vxtest::ClientSandbox {
protected:
    vxtest::SpaceServer fake;
};

TEST_P(PushedResultFile, UploadedReportHoldsTheCasesOfTheFile) {
    const RealFile& file = GetParam();
    ASSERT_TRUE(fs::is_regular_file(file.path)) << file.path;
    const std::string url = fake.spaceUrl();
    const vxtest::ProgramResult result = runIn(VX_CLIENT_BINARY, {"push", file.path.string(), url});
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
    EXPECT_EQ(vxtest::countCases(uploaded), file.counts) << file.label << ": " << file.why;
    // Names, folders and statuses as the file reads on its own: the push loses or renames nothing.
    EXPECT_EQ(vxtest::caseList(uploaded), directCases(file.path));
}

INSTANTIATE_TEST_SUITE_P(XUnitCTestPush, PushedResultFile, testing::ValuesIn(realFiles()), testName);

TEST(XUnitCTestPushFiles, EveryRealFileIsPushed) {
    std::vector<std::string> listed, present;
    for (const RealFile& file : realFiles()) listed.push_back(fs::absolute(file.path).lexically_normal().string());
    const fs::path data = fs::absolute(fs::path(VX_TEST_DATA_DIR)).lexically_normal();
    const fs::path corpus = fs::absolute(fs::path(VX_CORPUS_DIR) / "tests/xunit").lexically_normal();
    for (const fs::path& folder : {data / "xunit", data / "ctest", data / "module_result", corpus})
        for (fs::recursive_directory_iterator it(folder), end; it != end; ++it)
            if (it->path().extension() == ".xml" && it->path().string().find("node_modules") == std::string::npos)
                present.push_back(it->path().string());
    std::sort(listed.begin(), listed.end());
    std::sort(present.begin(), present.end());
    EXPECT_EQ(listed, present);
}

}  // namespace

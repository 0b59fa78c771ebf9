// Every real JUnit file pushed by the built client to the fake results server: the report it
// uploads holds the cases of the file, and the result set it creates points at that upload.
#include "convert/xml_report.h"
#include "report/suite.h"
#include "support/client_sandbox.h"
#include "support/space_server.h"
#include "support/junit_corpus.h"
#include "support/report_tree.h"
#include "support/uploaded_report.h"
#include "xml/xml_context.h"

#include <boost/filesystem/operations.hpp>
#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

using vxtest::CaseCounts;

const fs::path kJUnitData = fs::absolute(fs::path(VX_TEST_DATA_DIR) / "junit").lexically_normal();

// The fixtures under tests/data/junit (see regenerate.sh there) with the cases that their
// producers report in the files' own totals.
struct DataFile {
    const char* file;
    CaseCounts counts;
    const char* why;
};

const DataFile kDataFiles[] = {
    {"ctest/ctest.xml", {6, 1, 3, 2, 0},
     "the root's totals: 6 tests, 2 failures, 2 skipped, 1 disabled; the disabled test never ran, so it is "
     "not_applicable like the skipped ones"},
    {"gtest/gtest.xml", {11, 7, 2, 2, 0},
     "the root's totals: 11 tests, 2 failures, 1 disabled, and the suite Arithmetic's 1 skipped"},
    {"mocha/mocha.xml", {3, 1, 0, 2, 0},
     "the root claims 4 tests, 1 skipped: the reporter counts the pending test but writes no testcase for it"},
    {"pytest/collection.xml", {2, 0, 1, 0, 1},
     "the root's totals: 2 tests, 1 error (a module that cannot be imported), 1 skipped (a module skipped "
     "while collected)"},
    {"pytest/pytest-xunit1.xml", {11, 5, 2, 3, 1},
     "the root's totals: 11 tests, 3 failures, 1 error, 2 skipped (one of them an expected failure)"},
    {"pytest/pytest.xml", {11, 5, 2, 3, 1}, "as pytest-xunit1.xml: the same tests in the other JUnit family"},
};

struct PushedFile {
    std::string label;  // the folder and the path below it
    fs::path path;
    const DataFile* data = nullptr;
    const vxtest::JUnitCorpusFile* corpus = nullptr;
    const vxtest::NotJUnitFile* notJUnit = nullptr;

    CaseCounts expected() const {
        if (data) return data->counts;
        if (corpus) return vxtest::expectedCounts(*corpus);
        return {1, 0, 0, 0, 1};  // the errored case that stands for the file
    }
    std::string why() const {
        const char* text = data ? data->why : corpus ? corpus->why : "not JUnit: one errored case under ~invalid~";
        return *text ? std::string(": ") + text : "";
    }
};

void PrintTo(const PushedFile& file, std::ostream* out) { *out << file.label; }

std::vector<PushedFile> pushedFiles() {
    std::vector<PushedFile> files;
    for (const DataFile& entry : kDataFiles)
        files.push_back({std::string("data/") + entry.file, kJUnitData / entry.file, &entry});
    const fs::path corpus = vxtest::junitCorpusDir();
    for (const vxtest::JUnitCorpusFile& entry : vxtest::junitCorpusFiles())
        files.push_back({std::string("corpus/") + entry.file, corpus / entry.file, nullptr, &entry});
    for (const vxtest::NotJUnitFile& entry : vxtest::notJUnitCorpusFiles())
        files.push_back({std::string("corpus/") + entry.file, corpus / entry.file, nullptr, nullptr, &entry});
    return files;
}

std::string testName(const testing::TestParamInfo<PushedFile>& info) {
    std::string name = info.param.label;
    name = name.substr(0, name.rfind('.'));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// The cases of the file as the client reads it when nothing stands between.
std::vector<std::string> directCases(const fs::path& file) {
    zol::XmlContext context(file.string(), "", "");
    zol::reporter::Suite suite("report");
    suite.type = zol::reporter::SuiteType::folder;
    zol::convertXmlReport(context, suite);
    return vxtest::caseList(suite);
}

class PushedJUnitFile : public testing::TestWithParam<PushedFile>, protected vxtest::ClientSandbox {
protected:
    vxtest::SpaceServer fake;

    vxtest::ProgramResult push(const fs::path& file) const {
        const std::string url = fake.spaceUrl();
        return runIn(VX_CLIENT_BINARY, {"push", "--verbose", file.string(), url});
    }
};

TEST_P(PushedJUnitFile, UploadedReportHoldsTheCasesOfTheFile) {
    const PushedFile& file = GetParam();
    const std::string path = file.path.string();
    const vxtest::ProgramResult result = push(file.path);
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
    EXPECT_EQ(vxtest::countCases(report.root), file.expected()) << file.label << file.why();
    EXPECT_EQ(report.miscounted, std::vector<std::string>{});

    if (file.notJUnit) {
        const std::string error = "Invalid result file \"" + path + "\" specified! " + file.notJUnit->messageStart;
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
        EXPECT_EQ(vxtest::caseList(report.root), directCases(file.path));
    }
}

INSTANTIATE_TEST_SUITE_P(JUnitPush, PushedJUnitFile, testing::ValuesIn(pushedFiles()), testName);

TEST(JUnitPushFiles, EveryFileOfBothFoldersIsPushed) {
    std::vector<std::string> listed, present;
    for (const PushedFile& file : pushedFiles()) listed.push_back(file.label);
    for (const std::string& file : vxtest::xmlFilesBelow(kJUnitData)) present.push_back("data/" + file);
    const std::vector<std::string> corpus = vxtest::xmlFilesBelow(vxtest::junitCorpusDir());
    ASSERT_FALSE(corpus.empty());
    for (const std::string& file : corpus) present.push_back("corpus/" + file);
    std::sort(listed.begin(), listed.end());
    std::sort(present.begin(), present.end());
    EXPECT_EQ(listed, present);
}

}  // namespace

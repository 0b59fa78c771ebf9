// The documents the client writes stay byte-for-byte what it wrote before: every real report
// file of the tests and a generated JUnit file, each pushed alone, against the documents kept
// under data/written_reports (see the README there).
#include "support/client_sandbox.h"
#include "support/test_names.h"

#include <boost/filesystem/operations.hpp>
#include <boost/regex.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

struct ReportFile {
    std::string input;     // absolute
    std::string expected;  // absolute
    std::string label;
};

void PrintTo(const ReportFile& file, std::ostream* os) { *os << file.label; }

std::vector<ReportFile> reportFiles() {
    const fs::path written = fs::path(VX_TEST_DATA_DIR) / "written_reports";
    std::vector<ReportFile> files;
    for (const auto& entry : fs::recursive_directory_iterator(VX_CORPUS_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (!fs::is_regular_file(entry.status()) || (extension != ".xml" && extension != ".trx")) continue;
        const fs::path relative = entry.path().lexically_relative(VX_CORPUS_DIR);
        files.push_back({entry.path().string(), (written / relative).string(), relative.generic_string()});
    }
    files.push_back({(fs::path(VX_TEST_DATA_DIR) / "generated" / "junit-1mb.xml").string(),
                     (written / "generated" / "junit-1mb.xml").string(), "generated/junit-1mb.xml"});
    return files;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The working folder and the clock's values are the same in every run once masked.
std::string masked(std::string document, const std::string& workFolder) {
    for (std::size_t at = document.find(workFolder); at != std::string::npos; at = document.find(workFolder, at))
        document.replace(at, workFolder.size(), "@DIR@");
    static const boost::regex clockValues(R"re((start_time|duration)="[^"]*")re");
    return boost::regex_replace(document, clockValues, "$1=\"*\"");
}

class WrittenReport : public testing::TestWithParam<ReportFile> {};

TEST_P(WrittenReport, IsTheDocumentWrittenBefore) {
    const ReportFile& file = GetParam();
    vxtest::ClientSandbox sandbox;
    fs::copy_file(file.input, sandbox.work / "input.xml");
    const std::string out = (sandbox.tmp / "out.xml").string();
    const vxtest::ProgramResult run = sandbox.runIn(VX_CLIENT_BINARY, {"push", "input.xml", "file:" + out});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string expected = readFile(file.expected);
    ASSERT_FALSE(expected.empty()) << file.expected;
    // Compared whole, so a difference shows where it starts.
    EXPECT_EQ(masked(readFile(out), sandbox.work.string()), expected);
}

// On a single core the client uses no helper threads at all; the document is the same.
TEST(WrittenReportOnOneCore, IsTheSameDocument) {
    if (!fs::exists("/usr/bin/taskset")) GTEST_SKIP() << "taskset is not installed";
    const ReportFile file = reportFiles().back();  // the generated JUnit file
    vxtest::ClientSandbox sandbox;
    fs::copy_file(file.input, sandbox.work / "input.xml");
    const std::string out = (sandbox.tmp / "out.xml").string();
    const vxtest::ProgramResult run =
        sandbox.runIn("/usr/bin/taskset", {"-c", "0", VX_CLIENT_BINARY, "push", "input.xml", "file:" + out});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(masked(readFile(out), sandbox.work.string()), readFile(file.expected));
}

INSTANTIATE_TEST_SUITE_P(RealAndGeneratedFiles, WrittenReport, testing::ValuesIn(reportFiles()),
                         vxtest::PrintedName());

}  // namespace

// Real build and lint logs pushed by the built client with "{lint}": the uploaded report's
// "Static Analysis" suite holds every finding the tool reported, where the tool put it; and
// text files and shortcuts pushed beside them arrive as raw reports.
#include "convert/reporter/reporter_reader.h"
#include "report/gzip.h"
#include "report/suite.h"
#include "support/build_logs.h"
#include "support/client_sandbox.h"
#include "support/space_server.h"
#include "support/test_names.h"
#include "xml/xml_context.h"

#include <gtest/gtest.h>

namespace {

class PushedText : public testing::Test, protected vxtest::ClientSandbox {
protected:
    vxtest::SpaceServer fake;

    // Pushes the entries and reads back the uploaded report; `body` gets the document as sent.
    void push(const std::vector<std::string>& entries, zol::reporter::Suite& root, std::string* body = nullptr) {
        std::vector<std::string> arguments = {"push"};
        arguments.insert(arguments.end(), entries.begin(), entries.end());
        arguments.push_back(fake.spaceUrl());
        const vxtest::ProgramResult result = runIn(VX_CLIENT_BINARY, arguments);
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(result.out.find("Error: "), std::string::npos) << result.out;
        const std::vector<vxtest::RecordedRequest> requests = fake.requests();
        ASSERT_EQ(requests.size(), 3u);
        ASSERT_EQ(requests[1].method + " " + requests[1].path, "PUT /api/files");
        if (body) *body = requests[1].body;
        zol::XmlContext context("uploaded.xml", "", "");
        const zol::ElementScope scope(context, context.loadText(requests[1].body));
        zol::readReporterDocument(context, root);
    }
};

class PushedLog : public PushedText, public testing::WithParamInterface<std::string> {};

TEST_P(PushedLog, UploadedReportHoldsEveryFinding) {
    zol::reporter::Suite root("report");
    ASSERT_NO_FATAL_FAILURE(push({"[logs] " + vxtest::logPath(GetParam()) + "{lint}"}, root));
    const zol::reporter::Suite* analysis = root.findOrCreatePath("logs")->suites.first("Static Analysis");
    ASSERT_TRUE(analysis);
    const vxtest::Findings expected = vxtest::expectedLogFindings(GetParam());
    EXPECT_EQ(vxtest::placedFindings(*analysis, vxtest::AnalysisFile{"", "", {}, false}), expected);
    EXPECT_EQ(analysis->custom_data.at("sa_issues"), vxtest::issueCounts(expected));
}

INSTANTIATE_TEST_SUITE_P(Tools, PushedLog, testing::ValuesIn(vxtest::realLogs()), vxtest::PrintedName());

TEST_F(PushedText, TextFilesAndShortcutsArriveAsRawReports) {
    const std::string log = dir.write("test.log", "all 12 tests passed\n").string();
    const std::string site = dir.write("site.url", "[InternetShortcut]\nURL=https://example.com/r#top\n").string();
    const std::string local = dir.write("local.url", "[InternetShortcut]\nURL=file:///etc/passwd\n").string();
    const std::string docs = dir.write("docs.desktop", "[Desktop Entry]\nType=Link\nName=Docs\n").string();
    zol::reporter::Suite root("report");
    ASSERT_NO_FATAL_FAILURE(push({log + "{1(30): nightly}", site, local, docs}, root));

    const zol::reporter::Suite* run = root.suites.first("test.log");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->description, "nightly<br/><b>exit code:</b> 1");
    ASSERT_TRUE(run->cases.first("custom_data"));
    EXPECT_EQ(run->cases.first("custom_data")->status, zol::reporter::CaseStatus::failed);
    EXPECT_EQ(run->cases.first("custom_data")->duration, 30000);
    EXPECT_EQ(zol::reporter::gzipDecompress(run->annotations.first("custom_data")->gzipContent()), "all 12 tests passed\n");

    const zol::reporter::Suite* linked = root.suites.first("site");
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->annotations.first("custom_data")->file, "https://example.com/r#top");
    // The shortcut to a local file is attached itself; the file it names never leaves the machine.
    const zol::reporter::Suite* kept = root.suites.first("local");
    ASSERT_TRUE(kept);
    EXPECT_EQ(zol::reporter::gzipDecompress(kept->annotations.first("custom_data")->gzipContent()),
              "[InternetShortcut]\nURL=file:///etc/passwd\n");
    // A link without an address keeps its name and attaches itself.
    const zol::reporter::Suite* named = root.suites.first("Docs");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->annotations.first("custom_data")->file, "file://" + docs);
}

// Each folder's report tells which file it came from and with what metadata; no other reserved
// key reaches the document.
TEST_F(PushedText, TheReportSaysWhereEachFolderCameFrom) {
    const std::string log = dir.write("test.log", "all 12 tests passed\n").string();
    const std::string site = dir.write("site.url", "[InternetShortcut]\nURL=https://example.com/\n").string();
    zol::reporter::Suite root("report");
    std::string body;
    ASSERT_NO_FATAL_FAILURE(push({"[run] " + log + "{0}", "[links] " + site}, root, &body));
    const auto data = [](const std::string& key, const std::string& value) {
        return "<custom_data name=\"" + key + "\"><![CDATA[" + value + "]]></custom_data>";
    };
    std::vector<std::string> reserved;
    for (std::size_t at = body.find("name=\"__VX_"); at != std::string::npos; at = body.find("name=\"__VX_", at + 1))
        reserved.push_back(body.substr(at + 6, body.find('"', at + 6) - at - 6));
    EXPECT_EQ(reserved, (std::vector<std::string>{"__VX_metadata", "__VX_origin", "__VX_origin"})) << body;
    // The folders in the order of their entries, each with its own file.
    const std::size_t run = body.find("<test_suite name=\"run\"");
    const std::size_t links = body.find("<test_suite name=\"links\"");
    ASSERT_LT(run, links);
    const std::string first = body.substr(run, links - run);
    EXPECT_NE(first.find(data("__VX_metadata", "0")), std::string::npos) << first;
    EXPECT_NE(first.find(data("__VX_origin", log)), std::string::npos) << first;
    EXPECT_NE(body.find(data("__VX_origin", site), links), std::string::npos) << body;
}

}  // namespace

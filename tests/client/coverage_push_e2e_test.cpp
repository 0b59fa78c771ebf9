// Coverage files of several producers pushed together by the built client: each lands as its own
// "Code Coverage" suite in the folder its entry names, with the figures it has on its own, and a
// broken file costs only itself.
#include "convert/reporter/reporter_reader.h"
#include "report/suite.h"
#include "support/client_sandbox.h"
#include "support/convert_file.h"
#include "support/space_server.h"
#include "xml/xml_context.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

const std::string kData = fs::absolute(fs::path(VX_TEST_DATA_DIR)).lexically_normal().string();

struct Entry {
    const char* folder;
    std::string file;
};

const Entry kEntries[] = {
    {"gcovr", kData + "/coverage/c/gcovr-cobertura.xml"},
    {"jacoco", kData + "/coverage/java/jacoco-group.xml"},
    {"c8", kData + "/coverage/js/c8-clover.xml"},
    {"opencover", kData + "/corpus/coverage/CSharp/Reports/OpenCover.xml"},
    {"dotcover", kData + "/corpus/coverage/FSharp/Reports/dotCover.xml"},
    {"vs", kData + "/corpus/coverage/CSharp/Reports/VisualStudio2010.coveragexml"},
    {"dynamic", kData + "/corpus/coverage/CSharp/Reports/DynamicCodeCoverage.xml"},
};

// Reading the reporter XML back drops the trailing blank of texts; the upload itself keeps it.
std::string withoutTrailingBlank(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The "cov_" figures of a suite and of its cases, one line each.
std::vector<std::string> figures(const zol::reporter::Suite& coverage) {
    std::vector<std::string> lines;
    auto add = [&](const zol::reporter::ReportObject& object) {
        std::string line = object.name + ":";
        for (const auto& [key, value] : object.custom_data)
            if (key.rfind("cov_", 0) == 0 || key == "metrics") line += " " + key + "=" + withoutTrailingBlank(value);
        lines.push_back(line + " | " + withoutTrailingBlank(object.description));
    };
    add(coverage);
    for (const zol::reporter::ReportObject* child : coverage.children)
        if (dynamic_cast<const zol::reporter::Case*>(child)) add(*child);
    return lines;
}

class CoveragePush : public testing::Test, protected vxtest::ClientSandbox {
protected:
    vxtest::SpaceServer fake;
};

TEST_F(CoveragePush, EachFileIsOneCoverageSuiteInItsFolder) {
    const fs::path broken = dir.write("broken.xml", "<report><package name='p'><class name=''/></package></report>");
    std::vector<std::string> arguments{"push"};
    for (const Entry& entry : kEntries) arguments.push_back(std::string("[") + entry.folder + "] " + entry.file);
    arguments.push_back("[broken] " + broken.string());
    arguments.push_back(fake.spaceUrl());
    const vxtest::ProgramResult result = runIn(VX_CLIENT_BINARY, arguments);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Error: Invalid result file \"" + broken.string() + "\" specified! Class element does "
                              "not have a name"),
              std::string::npos)
        << result.out;

    const std::vector<vxtest::RecordedRequest> requests = fake.requests();
    ASSERT_EQ(requests.size(), 3u);
    zol::XmlContext context("uploaded.xml", "", "");
    const zol::XmlElement& root = context.loadText(requests[1].body);
    zol::reporter::Suite uploaded("report");
    {
        zol::ElementScope scope(context, root);
        zol::readReporterDocument(context, uploaded);
    }
    // The coverage suites travel with their type and without any method comments.
    EXPECT_NE(requests[1].body.find("type=\"code_coverage\""), std::string::npos);
    EXPECT_EQ(requests[1].body.find("<comment name=\"1"), std::string::npos);
    EXPECT_NE(requests[1].body.find("<![CDATA[cov_methods, cov_statements, ]]>"), std::string::npos);
    EXPECT_NE(requests[1].body.find("statements-rate:&lt;/b&gt; 64.8% [35/54], \""), std::string::npos);

    for (const Entry& entry : kEntries) {
        const zol::reporter::Suite* folder = uploaded.suites.first(entry.folder);
        ASSERT_TRUE(folder) << entry.folder;
        const zol::reporter::Suite* coverage = folder->suites.first("Code Coverage");
        ASSERT_TRUE(coverage) << entry.folder;
        const auto alone = vxtest::convertFile(entry.file);
        EXPECT_EQ(figures(*coverage), figures(*alone->suites.first("Code Coverage"))) << entry.folder;
        EXPECT_EQ(coverage->effectiveType(), zol::reporter::SuiteType::code_coverage) << entry.folder;
    }
    EXPECT_FALSE(uploaded.suites.first("broken") && uploaded.suites.first("broken")->suites.first("Code Coverage"));
}

}  // namespace

// Deeply nested report files pushed by the built client beside a normal one: a file nested
// beyond the limit fails alone with a clear error, one at the limit is read whole.
#include "report/suite.h"
#include "support/client_sandbox.h"
#include "support/temp_dir.h"
#include "xml/xml_context.h"
#include "xml/xml_parser.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

const std::string kGoodReport =
    "<testsuite name='neighbour'>\n"
    "  <testcase name='first' time='0.1'/>\n"
    "  <testcase name='second' time='0.2'><failure message='boom'/></testcase>\n"
    "</testsuite>\n";

std::string repeated(const std::string& text, std::size_t times) {
    std::string result;
    result.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) result += text;
    return result;
}

// The test cases of a written report as "name status" in byte order, and for the case named `deepest` the
// number of suites around it.
struct WrittenCases {
    std::vector<std::string> cases;
    std::size_t deepestDepth = 0;
};

// Scans the text: the report of a document at the limit is deeper than the XML reader takes.
WrittenCases scanReport(const std::string& xml, const std::string& deepest = "") {
    WrittenCases found;
    std::size_t depth = 0;
    auto attribute = [&](std::size_t at, const std::string& name) {
        const std::size_t end = xml.find('>', at);
        const std::size_t start = xml.find(" " + name + "=\"", at);
        if (start == std::string::npos || start > end) return std::string();
        const std::size_t value = start + name.size() + 3;
        return xml.substr(value, xml.find('"', value) - value);
    };
    for (std::size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        if (xml.compare(at, 12, "</test_suite") == 0) {
            --depth;
        } else if (xml.compare(at, 11, "<test_suite") == 0) {
            if (xml[xml.find('>', at) - 1] != '/') ++depth;
        } else if (xml.compare(at, 10, "<test_case") == 0) {
            const std::string name = attribute(at, "name");
            found.cases.push_back(name + " " + attribute(at, "status"));
            if (name == deepest) found.deepestDepth = depth;
        }
    }
    std::sort(found.cases.begin(), found.cases.end());
    return found;
}

class NestedPush : public testing::Test, protected vxtest::ClientSandbox {
protected:
    fs::path target = dir.path() / "report.xml";

    vxtest::ProgramResult push(const std::vector<std::string>& entries) const {
        std::vector<std::string> arguments{"push"};
        arguments.insert(arguments.end(), entries.begin(), entries.end());
        arguments.push_back("file://" + target.string());
        return runIn(VX_CLIENT_BINARY, arguments);
    }
};

TEST_F(NestedPush, AFileNestedBeyondTheLimitFailsAloneWithItsPosition) {
    const std::size_t refusedAt = zol::kMaxXmlDepth + 1;
    const std::string limit = std::to_string(zol::kMaxXmlDepth);
    const struct {
        const char* name;
        std::string open, close;
        std::size_t depth;
    } cases[] = {
        {"suites.xml", "<testsuite>", "</testsuite>", 10000},  // the readers would recurse per level
        {"plain.xml", "<a>", "</a>", 100000},  // the XML library's bookkeeping would be quadratic
    };
    const fs::path good = dir.write("work/good.xml", kGoodReport);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path deep = dir.write(std::string("work/") + c.name,
                                        repeated(c.open, c.depth) + repeated(c.close, c.depth));
        const vxtest::ProgramResult result = push({deep.string(), good.string()});
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        const std::string error = "Error: Invalid result file \"" + deep.string() +
                                  "\" specified! XML error at line 1, column " +
                                  std::to_string(refusedAt * c.open.size() + 1) + ": elements are nested more than " +
                                  limit + " levels deep\n";
        EXPECT_NE(result.out.find(error), std::string::npos) << result.out;

        const std::string report = vxtest::readFile(target);
        EXPECT_EQ(scanReport(report).cases,
                  (std::vector<std::string>{deep.string() + " errored", "first passed", "second failed"}));
        // The written report itself stays within what the client reads.
        zol::XmlContext context(target.string(), "", "");
        EXPECT_NO_THROW(context.load());
    }
}

TEST_F(NestedPush, AFileAtTheLimitIsReadWholeBelowTheDeepestFolders) {
    // The deepest tree a push can build: an entry folder and source folders as deep as folders
    // go, and below them suites nested to the limit, the innermost holding a failed case.
    const std::string folders = repeated("f/", zol::reporter::kMaxFolderDepth);
    const std::string sourceFolders = repeated("d/", zol::reporter::kMaxFolderDepth);
    fs::create_directories(work / "src" / sourceFolders);
    const std::size_t suites = zol::kMaxXmlDepth - 2;  // the case and its failure are the last two levels
    std::string document = "<testsuite name='s1' file='src/" + sourceFolders + "deep.cpp'>\n";
    for (std::size_t level = 2; level <= suites; ++level)
        document += "<testsuite name='s" + std::to_string(level) + "'>\n";
    document += "<testcase name='deepest'><failure message='at the bottom'/></testcase>\n";
    document += repeated("</testsuite>\n", suites);
    const fs::path deep = dir.write("work/deep.xml", document);
    const fs::path good = dir.write("work/good.xml", kGoodReport);

    const vxtest::ProgramResult result =
        push({"[" + folders + "] " + deep.string() + " {src}", "[" + folders + "] " + good.string()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("Error"), std::string::npos) << result.out;
    const WrittenCases written = scanReport(vxtest::readFile(target), "deepest");
    EXPECT_EQ(written.cases, (std::vector<std::string>{"deepest failed", "first passed", "second failed"}));
    EXPECT_EQ(written.deepestDepth, 2 * zol::reporter::kMaxFolderDepth + suites);
}

TEST_F(NestedPush, AnEntryFolderDeeperThanFoldersGoIsRefusedAlone) {
    const fs::path good = dir.write("work/good.xml", kGoodReport);
    const std::string entry = "[" + repeated("f/", zol::reporter::kMaxFolderDepth + 1) + "] " + good.string();
    const vxtest::ProgramResult result = push({entry, good.string()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Error: invalid result entry \"" + entry + "\" specified!\n"), std::string::npos)
        << result.out;
    EXPECT_EQ(scanReport(vxtest::readFile(target)).cases,
              (std::vector<std::string>{"first passed", "second failed"}));
}

}  // namespace

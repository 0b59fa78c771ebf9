// Large reports of irregular shapes pushed by the built client: every case the generator wrote
// arrives, also when the client's own written report is pushed again.
//
// The reports are read while they are still being parsed, and the memory of what is read goes
// back on the way. The shapes here are the ones that a file repeating one pattern never shows:
// attributes and elements that appear only every few hundred suites, thousands of attribute
// names, values and texts larger than a block of the element tree, and uneven nesting.
#include "support/client_sandbox.h"
#include "support/junit_corpus.h"
#include "support/uploaded_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace fs = boost::filesystem;

namespace {

using vxtest::CaseCounts;

// A file written piece by piece with the counts of the cases put into it.
class GeneratedFile {
public:
    explicit GeneratedFile(const fs::path& path) : path_(path), out_(path.string(), std::ios::binary) {}

    GeneratedFile& operator<<(const std::string& text) {
        out_ << text;
        return *this;
    }
    void countCase(CaseCounts& counts, const char* status) { vxtest::countCase(counts, status); }
    const fs::path& close() {
        out_.close();
        EXPECT_TRUE(out_.good()) << path_;
        return path_;
    }

private:
    fs::path path_;
    std::ofstream out_;
};

std::string n(long value) { return std::to_string(value); }

// JUnit suites whose attributes and elements come and go: a failure (with its message and type)
// every 150 suites, file/line/assertions on some suites and cases only, a property list every 97
// suites, errors and skips now and then, and two attribute names of each suite's own.
CaseCounts writeIrregularJUnit(const fs::path& path) {
    CaseCounts counts;
    GeneratedFile file(path);
    file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"irregular\">\n";
    long caseNumber = 0;
    for (long s = 0; s < 800; ++s) {
        file << "  <testsuite name=\"com.example.irregular.Suite" + n(s) + "\" tests=\"20\" time=\"1.5\"";
        if (s % 211 == 0) file << " file=\"src/suite" + n(s) + ".cpp\" assertions=\"" + n(s * 3) + "\"";
        file << " x" + n(s) + "a=\"" + n(s) + "\" x" + n(s) + "b=\"b\">\n";
        if (s % 97 == 0) file << "    <properties><property name=\"seed\" value=\"" + n(s) + "\"/></properties>\n";
        for (long c = 0; c < 20; ++c, ++caseNumber) {
            file << "    <testcase classname=\"com.example.irregular.Suite" + n(s) + "\" name=\"test" + n(c) +
                        "\" time=\"0.01\"";
            if (caseNumber % 37 == 0) file << " file=\"src/case" + n(caseNumber % 5) + ".cpp\" line=\"" + n(c) + "\"";
            if (s % 150 == 0 && c == 0) {
                file << "><failure message=\"expected 1 but was " + n(s) + "\" type=\"AssertionError\">trace " +
                            n(s) + "</failure></testcase>\n";
                file.countCase(counts, "failed");
            } else if (caseNumber % 700 == 0) {
                file << "><error message=\"crashed\" type=\"SegmentationFault\"/></testcase>\n";
                file.countCase(counts, "errored");
            } else if (caseNumber % 500 == 0) {
                file << "><skipped/></testcase>\n";
                file.countCase(counts, "not_applicable");
            } else {
                file << "/>\n";
                file.countCase(counts, "passed");
            }
        }
        file << "  </testsuite>\n";
    }
    file << "</testsuites>\n";
    file.close();
    return counts;
}

// Suites nested one to five levels deep, with cases at every level, and every 50 suites a
// failure whose message is larger than a block of attribute values and whose output is larger
// than a block of text.
CaseCounts writeNestedJUnitWithLargeTexts(const fs::path& path) {
    CaseCounts counts;
    GeneratedFile file(path);
    file << "<testsuites name=\"nested\">\n";
    const std::string longMessage(6000, 'm');
    const std::string longOutput(70000, 'o');
    for (long s = 0; s < 300; ++s) {
        const long depth = 1 + (s * 7) % 5;
        for (long level = 0; level < depth; ++level) {
            file << "<testsuite name=\"nested" + n(s) + "_" + n(level) + "\">\n";
            file << "<testcase classname=\"nested" + n(s) + "\" name=\"level" + n(level) + "\"/>\n";
            file.countCase(counts, "passed");
        }
        if (s % 50 == 0) {
            file << "<testcase classname=\"nested" + n(s) + "\" name=\"large\"><failure message=\"" + longMessage +
                        n(s) + "\">" + longOutput + "</failure><system-out>" + longOutput + "</system-out></testcase>\n";
            file.countCase(counts, "failed");
        }
        for (long level = 0; level < depth; ++level) file << "</testsuite>\n";
    }
    file << "</testsuites>\n";
    file.close();
    return counts;
}

// Modules of tests, with a failure every 150 modules and an abi only on some.
CaseCounts writeModuleResult(const fs::path& path) {
    CaseCounts counts;
    GeneratedFile file(path);
    file << "<?xml version='1.0' encoding='UTF-8'?>\n"
            "<Result start=\"1494359009542\" end=\"1494359122542\" suite_name=\"CTS\" report_version=\"5.0\">\n";
    for (long m = 0; m < 600; ++m) {
        file << "  <Module name=\"CtsModule" + n(m) + "\"" + (m % 3 == 0 ? " abi=\"arm64-v8a\"" : "") +
                    " runtime=\"1000\" done=\"true\">\n";
        for (long t = 0; t < 2; ++t) {
            file << "    <TestCase name=\"android.example.cts.Case" + n(t) + "\">\n";
            for (long i = 0; i < 10; ++i) {
                if (m % 150 == 0 && t == 0 && i == 0) {
                    file << "      <Test result=\"fail\" name=\"test" + n(i) +
                                "\"><Failure message=\"junit.framework.AssertionFailedError: module " + n(m) +
                                "\"><StackTrace>at Case.test(Case.java:" + n(m) + ")</StackTrace></Failure></Test>\n";
                    file.countCase(counts, "failed");
                } else {
                    file << "      <Test result=\"pass\" name=\"test" + n(i) + "\"/>\n";
                    file.countCase(counts, "passed");
                }
            }
            file << "    </TestCase>\n";
        }
        file << "  </Module>\n";
    }
    file << "</Result>\n";
    file.close();
    return counts;
}

CaseCounts casesBelow(const zol::reporter::Suite& root, const std::string& folder) {
    const auto* found = root.suites.find(folder);
    if (found == nullptr || found->second.empty()) return {};
    CaseCounts counts;
    for (const zol::reporter::Suite* suite : found->second) counts += vxtest::countCases(*suite);
    return counts;
}

class LargeFilePush : public testing::Test, protected vxtest::ClientSandbox {
protected:
    // Pushes the entries to a file and reads the written report back.
    std::string push(const std::vector<std::string>& entries, const fs::path& target,
                     vxtest::UploadedReport& report) const {
        std::vector<std::string> arguments{"push"};
        arguments.insert(arguments.end(), entries.begin(), entries.end());
        arguments.push_back("file://" + target.string());
        const vxtest::ProgramResult result = runIn(VX_CLIENT_BINARY, arguments);
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        const std::string written = vxtest::readFile(target);
        vxtest::readUploaded(written, report);
        EXPECT_TRUE(report.miscounted.empty()) << report.miscounted.front();
        EXPECT_TRUE(report.errorComments.empty()) << report.errorComments.front();
        return written;
    }
};

TEST_F(LargeFilePush, IrregularReportsArriveWholeAndSoDoesTheirWrittenReport) {
    const CaseCounts irregular = writeIrregularJUnit(work / "irregular.xml");
    const CaseCounts nested = writeNestedJUnitWithLargeTexts(work / "nested.xml");
    const CaseCounts modules = writeModuleResult(work / "modules.xml");

    vxtest::UploadedReport first;
    push({"[irregular]irregular.xml", "[nested]nested.xml", "[modules]modules.xml"}, dir.path() / "first.xml", first);
    EXPECT_EQ(casesBelow(first.root, "irregular"), irregular);
    EXPECT_EQ(casesBelow(first.root, "nested"), nested);
    EXPECT_EQ(casesBelow(first.root, "modules"), modules);

    // The client's own report, read as it is parsed: every folder comes back with its cases.
    vxtest::UploadedReport again;
    push({"[again]" + (dir.path() / "first.xml").string()}, dir.path() / "again.xml", again);
    const auto* folder = again.root.suites.find("again");
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->second.size(), 1u);
    EXPECT_EQ(casesBelow(*folder->second.front(), "irregular"), irregular);
    EXPECT_EQ(casesBelow(*folder->second.front(), "nested"), nested);
    EXPECT_EQ(casesBelow(*folder->second.front(), "modules"), modules);
}

}  // namespace

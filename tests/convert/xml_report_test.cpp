#include "convert/xml_report.h"

#include "report/suite.h"
#include "support/scoped_cwd.h"
#include "support/temp_dir.h"
#include "support/test_names.h"
#include "system/error.h"
#include "convert/reporter/reporter_reader.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using zol::reporter::Suite;

struct RootCase {
    const char* name;
    const char* xml;
    const char* format;  // null: unknown root
};

void PrintTo(const RootCase& c, std::ostream* out) { *out << c.name; }

class RootRules : public testing::TestWithParam<RootCase> {};

TEST_P(RootRules, SelectTheReaderOfTheFormat) {
    const RootCase& c = GetParam();
    zol::XmlContext context("doc.xml", "", "");
    context.element_stack.push_back(&context.loadText(c.xml));
    const char* format = zol::xmlReportFormat(context);
    EXPECT_STREQ(format, c.format);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, RootRules,
    testing::Values(
        RootCase{"junit_testsuite", "<testsuite name='a'/>", "JUnit"},
        RootCase{"junit_testsuites", "<testsuites/>", "JUnit"},
        RootCase{"junit_case_differs", "<TestSuite/>", nullptr},
        RootCase{"trx", "<TestRun xmlns='http://microsoft.com/schemas/VisualStudio/TeamTest/2010'/>", "TRX"},
        RootCase{"nunit3", "<test-run/>", "NUnit"},
        RootCase{"nunit2", "<test-results/>", "NUnit"},
        RootCase{"xunit_assemblies", "<assemblies/>", "xUnit"},
        RootCase{"xunit_assembly", "<assembly/>", "xUnit"},
        RootCase{"result_module", "<Result suite_name='' report_version='5.0'/>", "Result/Module/TestCase"},
        RootCase{"result_without_version", "<Result suite_name='CTS'/>", nullptr},
        RootCase{"result_without_suite_name", "<Result report_version='5.0'/>", nullptr},
        RootCase{"ctest", "<Site><Testing/></Site>", "CTest"},
        RootCase{"ctest_child_case_ignored", "<Site><testing/></Site>", "CTest"},
        RootCase{"site_without_testing", "<Site><Build><Testing/></Build></Site>", nullptr},
        RootCase{"bullseye", "<BullseyeCoverage/>", "Bullseye"},
        RootCase{"clover", "<coverage clover='4.4.1'/>", "Clover"},
        RootCase{"clover_generated_before_cobertura", "<coverage generated='1' line-rate='0.5'/>", "Clover"},
        RootCase{"cobertura", "<coverage line-rate='0.5'/>", "Cobertura"},
        RootCase{"coverage_unknown", "<coverage profilerVersion='1'/>", nullptr},
        RootCase{"jacoco", "<report name='r'><sessioninfo/><package/></report>", "JaCoCo"},
        RootCase{"jacoco_grouped", "<report name='r'><sessioninfo/><group name='g'/></report>", "JaCoCo"},
        RootCase{"report_without_package", "<report/>", nullptr},
        RootCase{"dotcover", "<Root DotCoverVersion='2023.1'/>", "dotCover"},
        RootCase{"dotcover_percent", "<Root CoveragePercent='50'/>", "dotCover"},
        RootCase{"root_unknown", "<Root/>", nullptr},
        RootCase{"opencover", "<CoverageSession><Summary/></CoverageSession>", "OpenCover"},
        RootCase{"opencover_without_summary", "<CoverageSession/>", nullptr},
        RootCase{"vs_coverage", "<CoverageDSPriv/>", "Visual Studio coverage"},
        RootCase{"module_coverage_first", "<results><cppcheck/><modules/></results>", "module coverage"},
        RootCase{"cppcheck", "<results version='2'><cppcheck version='2.10'/><errors/></results>", "cppcheck"},
        RootCase{"results_unknown", "<results/>", nullptr},
        RootCase{"klocwork_namespace", "<errorList xmlns='http://www.klocwork.com/inForce/report/1.0'/>", "error list"},
        RootCase{"klocwork_capital_only", "<errorList xmlns='urn:Klocwork'/>", nullptr},
        RootCase{"error_list_problem", "<errorList><problem/></errorList>", "error list"},
        RootCase{"error_list_header", "<errorList><header/></errorList>", "error list"},
        RootCase{"checkstyle", "<checkstyle version='10'/>", "checkstyle"},
        RootCase{"pmd", "<pmd/>", "PMD"},
        RootCase{"fxcop", "<FxCopReport/>", "FxCop"},
        RootCase{"prefast", "<DEFECTS/>", "PREfast"},
        RootCase{"issues", "<issues/>", "issues"},
        RootCase{"reporter", "<reporter schema_version='1.0'/>", "reporter"},
        RootCase{"prefixed_tag", "<x:testsuite xmlns:x='urn:x'/>", nullptr},
        RootCase{"unknown", "<html/>", nullptr}),
    vxtest::PrintedName());

class ConvertXmlReport : public testing::Test {
protected:
    std::string convertError(const std::string& file, const std::string& metadata = "") {
        zol::XmlContext context(file, metadata, "");
        const zol::XmlElement* outside = nullptr;
        context.element_stack.push_back(outside);
        try {
            zol::convertXmlReport(context, suite_);
        } catch (const zol::ErrorBase& error) {
            EXPECT_EQ(context.element_stack.size(), 1u);
            return error.what();
        }
        return "no error";
    }
    vxtest::TempDir dir_;
    Suite suite_{"report"};
};

TEST_F(ConvertXmlReport, RootsWithoutAReaderAreUnknown) {
    const auto file = dir_.write("a.xml", "<html><body/></html>");
    EXPECT_EQ(convertError(file.string(), "meta"), "Unknown root element.");
    EXPECT_EQ(suite_.custom_data["__VX_origin"], file.string());
    EXPECT_EQ(suite_.custom_data["__VX_metadata"], "meta");
}

TEST_F(ConvertXmlReport, RecordsNoMetadataWhenThereIsNone) {
    const auto file = dir_.write("a.xml", "<unknown/>");
    convertError(file.string());
    EXPECT_EQ(suite_.custom_data.count("__VX_metadata"), 0u);
    EXPECT_EQ(suite_.custom_data.count("__VX_origin"), 1u);
}

// Both keys reach the written report: an address in them keeps no password.
TEST_F(ConvertXmlReport, RecordsNoCredentialsOfAnAddress) {
    const auto file = dir_.write("a.xml", "<checkstyle/>");
    convertError(file.string(), "see https://user:secret@ci.example.com/job/7 and ftp://u:p@host/x");
    EXPECT_EQ(suite_.custom_data["__VX_metadata"], "see https://********@ci.example.com/job/7 and ftp://********@host/x");
    EXPECT_EQ(suite_.custom_data["__VX_origin"], file.string());
}

TEST_F(ConvertXmlReport, UnreadableAndMalformedFilesFail) {
    EXPECT_EQ(convertError((dir_.path() / "missing.xml").string()), "Failed to load XML document.");
    const auto broken = dir_.write("broken.xml", "<testsuite>\n<testcase name='100%s'>\n</testsuite>");
    const std::string error = convertError(broken.string());
    EXPECT_EQ(error.rfind("XML error at line 3", 0), 0u) << error;
    EXPECT_EQ(suite_.custom_data.count("__VX_origin"), 0u);  // nothing is recorded for a broken file
}

// Roots whose readers read while the file is still being parsed fail as a whole read would:
// with the parser's error even where the reader met a problem of its own first.
TEST_F(ConvertXmlReport, FilesReadWhileParsedFailWithTheParsersError) {
    const struct {
        const char* name;
        const char* xml;
        const char* error;
    } cases[] = {
        {"junit_broken_at_the_end", "<testsuites>\n<testsuite name='a'><testcase name='x'/></testsuite>\n<testsuite>",
         "XML error at line 3"},
        {"reporter_wrong_version_and_broken", "<reporter schema_version='2.0'>\n<test_suite name='a'>\n</reporter>",
         "XML error at line 3"},
        {"reporter_wrong_version", "<reporter schema_version='2.0'><test_suite name='a'/></reporter>",
         "Incorrect schema version."},
        {"junit_nameless_suite_and_broken", "<testsuites><testsuite><testcase/></testsuite>\n\n<x></testsuites>",
         "XML error at line 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Suite suite("report");
        suite_.custom_data.clear();
        const auto file = dir_.write(std::string(c.name) + ".xml", c.xml);
        const std::string error = convertError(file.string(), "meta");
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        // Only a well-formed file records where it came from.
        EXPECT_EQ(suite_.custom_data.count("__VX_origin"), error.starts_with("XML error") ? 0u : 1u);
    }
}

TEST_F(ConvertXmlReport, CheckSourceRoot) {
    dir_.write("w/src/a.c", "");
    const vxtest::ScopedWorkingFolder cwd(dir_.path() / "w");
    const std::string w = boost::filesystem::current_path().string();
    const struct {
        const char* metadata;
        std::string source_root;
        bool invalid;
    } cases[] = {
        {"", "", false},
        {"src", w + "/src", false},
        {"src/", w + "/src", false},
        {"./src/../src/.", w + "/src", false},
        {".", w, false},
        {"src/a.c", "", true},
        {"missing", "", true},
    };
    for (const auto& c : cases) {
        Suite suite("report");
        zol::XmlContext context("a.xml", c.metadata, "");
        context.source_root = "stale";
        zol::checkSourceRoot(context, suite);
        EXPECT_EQ(context.source_root, c.source_root) << c.metadata;
        EXPECT_EQ(suite.custom_data.count("__VX_invalid"), c.invalid ? 1u : 0u) << c.metadata;
        if (c.invalid) {
            EXPECT_EQ(suite.custom_data["__VX_invalid"], c.metadata);
        }
    }
}

std::string readReporter(const std::string& xml, Suite& suite) {
    zol::XmlContext context("doc.xml", "", "");
    const zol::ElementScope root(context, context.loadText(xml));
    try {
        zol::readReporterDocument(context, suite);
    } catch (const std::exception& error) {
        EXPECT_EQ(context.element_stack.size(), 1u);
        return error.what();
    }
    return "no error";
}

TEST(ReporterRoot, AcceptsOnlySchemaVersionOne) {
    const struct {
        const char* xml;
        const char* expected;
    } cases[] = {
        {"<reporter schema_version='1.0' product_version='x'/>", "no error"},
        {"<reporter/>", "no error"},
        {"<reporter schema_version=''/>", "no error"},
        {"<reporter schema_version='1.0  '/>", "no error"},
        {"<reporter schema_version='1.1'/>", "Incorrect schema version."},
        {"<reporter schema_version='1'/>", "Incorrect schema version."},
    };
    for (const auto& c : cases) {
        Suite suite("report");
        EXPECT_EQ(readReporter(c.xml, suite), c.expected) << c.xml;
    }
}

TEST(ReporterRoot, ReadsSuitesAndAnnotationsInOrder) {
    Suite suite("report");
    EXPECT_EQ(readReporter("<reporter>"
                           "<test_suite name='empty'/>"
                           "<test_suite name='s'><test_case name='one' status='passed'/></test_suite>"
                           "<other name='skipped'/>"
                           "<Test_Suite name='case differs'><test_case name='x' status='passed'/></Test_Suite>"
                           "<test_suite name='S'><test_case name='two' status='passed'/></test_suite>"
                           "<annotation name='note' description='d'/>"
                           "<annotation name='note'/>"
                           "</reporter>",
                           suite),
              "no error");
    ASSERT_EQ(suite.suites.objectCount(), 2u);
    EXPECT_NE(suite.suites.first("s"), nullptr);
    ASSERT_NE(suite.suites.first("S (02)"), nullptr);
    EXPECT_NE(suite.suites.first("S (02)")->cases.first("two"), nullptr);
    EXPECT_EQ(suite.suites.first("empty"), nullptr);
    ASSERT_NE(suite.annotations.find("note"), nullptr);
    ASSERT_EQ(suite.annotations.find("note")->second.size(), 2u);
    EXPECT_EQ(suite.annotations.find("note")->second[0]->description, "d");
}

TEST(ReporterRoot, NamelessElementsFail) {
    Suite suite("report");
    EXPECT_EQ(readReporter("<reporter><test_suite name=' '/></reporter>", suite),
              "Suite element does not have a name");
    EXPECT_EQ(readReporter("<reporter><annotation/></reporter>", suite),
              "Annotation element does not have a name");
    EXPECT_EQ(readReporter("<reporter><test_suite name='a'><test_case name='c'/></test_suite></reporter>", suite),
              "Case element does not have a status");
}

}  // namespace

// The NUnit reader on the file jest-nunit-reporter writes and on the NUnit 2 and 3 files of the
// corpus, then on small documents for what no producer here writes (Pester, labels, properties).
#include "results_reading.h"

#include "convert/results/nunit.h"
#include "support/results_corpus.h"
#include "support/temp_dir.h"
#include "support/test_names.h"
#include "system/error.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using zol::reporter::AnnotationLevel;
using zol::reporter::Case;
using zol::reporter::CaseStatus;
using zol::reporter::Suite;
using zol::reporter::SuiteType;
using Cases = std::vector<std::string>;
using Names = std::vector<std::string>;
using vxtest::annotationOf;
using vxtest::caseAt;
using vxtest::suiteAt;

std::unique_ptr<Suite> readNUnit(const std::string& xml, const std::string& sourceRoot = "") {
    return vxtest::readText(zol::readNUnitRun, xml, "/reports/nunit.xml", sourceRoot);
}

// A test-run holding one fixture of that class name with the given content.
std::string fixture(const std::string& content, const std::string& attributes = "") {
    return "<test-run><test-suite type='Assembly' name='a.dll'><test-suite type='TestFixture' name='T' "
           "classname='A.B.T'" + attributes + ">" + content + "</test-suite></test-suite></test-run>";
}

// The reader's own scratch entries; the dispatch's record of the file stays.
bool hasScratchKeys(const Suite& report) {
    for (const char* key : {"__VX_location", "__VX_path", "__VX_namespace"})
        if (report.custom_data.count(key)) return true;
    return false;
}

TEST(NUnitRealFiles, JestNUnitReporter) {
    const auto report = vxtest::convertFile((vxtest::testDataDir() / "nunit/jest/jest-nunit.xml").string());
    // Each test file is a fixture named by its path; the reporter writes the todo test as a
    // failure and leaves the skipped one out.
    const std::string calc = "/tmp/tmp.YDOJw8ADTu/jest/calc.test.js";
    const std::string parser = "/tmp/tmp.YDOJw8ADTu/jest/parser.test.js";
    EXPECT_EQ(vxtest::caseList(*report),
              (Cases{calc + "/Calculator adds passed", calc + "/Calculator subtracts wrongly failed",
                     calc + "/Calculator multiplies failed", calc + "/Calculator/memory throws failed",
                     calc + "/ stands alone passed", parser + "/Parser reads numbers passed",
                     parser + "/Parser rejects words failed"}));
    EXPECT_EQ(report->start_time, "2026-12-16 17:20:01");
    const Suite& calcSuite = suiteAt(*report, {calc});
    EXPECT_EQ(calcSuite.type, SuiteType::automatic);
    EXPECT_DOUBLE_EQ(calcSuite.duration, 1095);
    EXPECT_TRUE(calcSuite.annotations.empty());
    const Case& wrong = caseAt(*report, {calc}, "Calculator subtracts wrongly");
    EXPECT_TRUE(wrong.duration_fixed);
    EXPECT_DOUBLE_EQ(wrong.duration, 0);
    const auto& failure = annotationOf(wrong, "failure");
    EXPECT_EQ(failure.level, AnnotationLevel::error);
    EXPECT_EQ(failure.description, "Error: expect(received).toBe(expected) // Object.is equality\n\nExpected: 1\nReceived: 2");
    EXPECT_EQ(vxtest::contentOf(failure).rfind("    at Object.toBe (/tmp/tmp.YDOJw8ADTu/jest/calc.test.js:8:19)", 0), 0u);
}

class NUnitCorpus : public testing::TestWithParam<vxtest::ResultsFile> {};

TEST_P(NUnitCorpus, CasesAsTheProducerWroteThem) {
    const vxtest::ResultsFile& file = GetParam();
    const std::string path = file.path().string();
    if (file.errorStart) {
        try {
            vxtest::convertFile(path);
            FAIL() << "read without an error: " << file.why;
        } catch (const zol::ErrorBase& error) {
            EXPECT_EQ(std::string(error.what()).rfind(file.errorStart, 0), 0u) << error.what();
        }
        return;
    }
    const auto report = vxtest::convertFile(path);
    EXPECT_EQ(vxtest::countCases(*report), vxtest::expectedCounts(file)) << file.why;
    EXPECT_FALSE(hasScratchKeys(*report));
}

INSTANTIATE_TEST_SUITE_P(Files, NUnitCorpus, testing::ValuesIn(vxtest::resultFiles({vxtest::ResultFormat::nunit})),
                         vxtest::PrintedName());

TEST(NUnitCorpus, NUnit2NamesAndFlags) {
    const auto report = vxtest::convertFile(
        (vxtest::testDataDir() / "corpus/tests/nunit/nunit3/jenkins/NUnit-failure.xml").string());
    // NUnit 2.2 names the fixture by its full name and each case by its full name too.
    EXPECT_EQ(vxtest::caseList(*report),
              (Cases{"UnitTests.MainClassTest/TestPropertyValue passed",
                     "UnitTests.MainClassTest/TestMethodUpdateValue passed",
                     "UnitTests.MainClassTest/TestFailure failed"}));
    EXPECT_EQ(report->start_time, "2007-07-27 11:18:43");
    const auto& failure = annotationOf(caseAt(*report, {"UnitTests.MainClassTest"}, "TestFailure"), "failure");
    EXPECT_EQ(failure.description, "Expected failure\n  Expected: 30\n  But was:  20");
    EXPECT_EQ(vxtest::contentOf(failure).rfind("  at UnitTests.MainClassTest.TestFailure () [0x00000]", 0), 0u);
    EXPECT_EQ(suiteAt(*report, {"UnitTests.MainClassTest"}).source_file, "/home/erik/coding/test/nunittests/Tests.dll");
}

TEST(NUnitReader, NUnit2Namespaces) {
    const auto report = readNUnit(R"(
<test-results date='2024-01-02' time='10:11:12'>
 <test-suite type='Assembly' name='/w/proj/bin/Debug/A.dll'><results>
  <test-suite type='Namespace' name='A'><results>
   <test-suite type='Namespace' name='B'><results>
    <test-suite type='TestFixture' name='T'><results>
     <test-case name='A.B.T.M' result='Success' time='0.010'/>
    </results></test-suite>
   </results></test-suite>
   <test-suite type='TestFixture' name='U'><results><test-case name='A.U.N' result='Failure'/></results></test-suite>
  </results></test-suite>
 </results></test-suite>
 <test-suite type='TestFixture' name='Outside'><results><test-case name='O' result='Error'/></results></test-suite>
</test-results>)");
    EXPECT_EQ(vxtest::caseList(*report), (Cases{"A.B.T/M passed", "A.U/N failed", "Outside/O errored"}));
    EXPECT_EQ(report->start_time, "2024-01-02 10:11:12");
    EXPECT_EQ(suiteAt(*report, {"A.B.T"}).source_file, "/w/proj/bin/Debug/A.dll");
    EXPECT_EQ(suiteAt(*report, {"Outside"}).source_file, "");
    EXPECT_FALSE(hasScratchKeys(*report));
}

// Namespaces nested deep under long names prefix the fixtures below them in full, and only those:
// a shallower sibling after a deep branch has the shorter prefix.
TEST(NUnitReader, DeepNamespacesWithLongNames) {
    const std::vector<std::string> names{std::string(300, 'a'), std::string(400, 'b'), std::string(500, 'c'),
                                         std::string(600, 'd')};
    std::string levels;
    for (const std::string& name : names) levels += "<test-suite type='Namespace' name='" + name + "'>";
    const auto report = readNUnit(
        "<test-run><test-suite type='Assembly' name='a.dll'>" + levels +
        "<test-suite type='TestFixture' name='Deep'><test-case name='m' result='Passed'/></test-suite>"
        "</test-suite></test-suite>"
        "<test-suite type='TestFixture' name='Middle'><test-case name='m' result='Passed'/></test-suite>"
        "</test-suite><test-suite type='Namespace' name='s'>"
        "<test-suite type='TestFixture' name='Shallow'><test-case name='m' result='Passed'/></test-suite>"
        "</test-suite></test-suite>"
        "<test-suite type='TestFixture' name='Top'><test-case name='m' result='Passed'/></test-suite>"
        "</test-suite></test-run>");
    const std::string deep = names[0] + "." + names[1] + "." + names[2] + "." + names[3] + ".Deep";
    EXPECT_EQ(vxtest::caseList(*report),
              (Cases{deep + "/m passed", names[0] + "." + names[1] + ".Middle/m passed",
                     names[0] + ".s.Shallow/m passed", "Top/m passed"}));
    EXPECT_FALSE(hasScratchKeys(*report));
}

// An assembly that ends inside namespaces takes their prefix from the fixtures after it, until
// those namespaces end; the namespaces around them count again after that.
TEST(NUnitReader, AnAssemblyInsideNamespacesEndsTheirPrefix) {
    const auto fixture = [](const std::string& name) {
        return "<test-suite type='TestFixture' name='" + name + "'><test-case name='m' result='Passed'/></test-suite>";
    };
    const auto space = [](const std::string& name, const std::string& content) {
        return "<test-suite type='Namespace' name='" + name + "'><results>" + content + "</results></test-suite>";
    };
    const auto report = readNUnit(
        "<test-results><results>" +
        space("Outer", space("Inner", "<test-suite type='Assembly' name='a.dll'><results>" +
                                          space("In", fixture("InAssembly")) + "</results></test-suite>" +
                                          fixture("AfterAssembly") + space("Later", fixture("InLater"))) +
                           fixture("AfterInner")) +
        fixture("Top") + "</results></test-results>");
    EXPECT_EQ(vxtest::caseList(*report),
              (Cases{"Outer.Inner.In.InAssembly/m passed", "AfterAssembly/m passed", "Later.InLater/m passed",
                     "Outer.AfterInner/m passed", "Top/m passed"}));
    EXPECT_FALSE(hasScratchKeys(*report));
}

TEST(NUnitReader, NUnit3FixturesAndCaseNames) {
    const auto report = readNUnit(R"(
<test-run start-time='2024-03-04 05:06:07Z'>
 <test-suite type='Assembly' name='a.dll' fullname='/w/a.dll'>
  <test-suite type='TestSuite' name='A'>
   <test-suite type='TestFixture' name='T' fullname='A.B.T' classname='A.B.T' description='about T'
               start-time='2024-03-04 05:06:08Z' duration='0.5'>
    <test-case name='M' result='Passed'/>
    <test-case name='A.B.T' result='Passed'/>
    <test-case name='A.B.T..X' result='Passed'/>
    <test-case name='A.B.Tail' result='Passed'/>
    <test-case name='' result='Passed'/>
    <test-suite type='ParameterizedMethod' name='P'>
     <test-case name='P(1)' result='Passed'/><test-case name='P(1)' result='Failed'/>
    </test-suite>
    <test-suite type='TestFixture' name='Inner' classname='ignored'><test-case name='I' result='Passed'/></test-suite>
   </test-suite>
   <test-suite type='TestFixture' name='F' fullname='Full.F'><test-case name='c' result='Passed'/></test-suite>
   <test-suite type='TestFixture' name='Empty' classname='E'><test-suite type='ParameterizedMethod' name='x'/></test-suite>
   <test-suite type='TestFixture' name='N' classname=''><test-case name='n' result='Passed'/></test-suite>
   <test-suite type='TestFixture' name='T' classname='A.B.T'><test-case name='again' result='Passed'/></test-suite>
  </test-suite>
 </test-suite>
</test-run>)");
    // A case named like its fixture becomes "~", dots after the fixture's name go (the prefix is
    // compared by characters, so "A.B.Tail" loses "A.B.T" too), other names stay whole; parameterised levels fold into the fixture; a fixture inside a fixture becomes its
    // sibling, named by its name; an empty fixture is dropped; a repeated fixture name is numbered.
    EXPECT_EQ(vxtest::caseList(*report),
              (Cases{"A.B.T/M passed", "A.B.T/~ passed", "A.B.T/X passed", "A.B.T/ail passed",
                     "A.B.T/~nameless~ passed", "A.B.T/P(1) passed", "A.B.T/P(1) (02) failed", "Inner/I passed",
                     "Full.F/c passed", "~nameless~/n passed", "A.B.T (02)/again passed"}));
    const Suite& t = suiteAt(*report, {"A.B.T"});
    EXPECT_EQ(t.description, "about T");
    EXPECT_EQ(t.start_time, "2024-03-04 05:06:08Z");
    EXPECT_DOUBLE_EQ(t.duration, 500);
    EXPECT_EQ(t.source_file, "/w/a.dll");
    EXPECT_EQ(report->start_time, "2024-03-04 05:06:07Z");
    EXPECT_EQ(report->suites.first("E"), nullptr);
}

TEST(NUnitReader, ResultsAndLabels) {
    struct Row {
        const char* attributes;
        CaseStatus status;
    };
    const Row rows[] = {
        {"result='Passed'", CaseStatus::passed},
        {"result='Success'", CaseStatus::passed},
        {"result='Passed' label='Error'", CaseStatus::passed},
        {"result='Failed' label='Error'", CaseStatus::errored},
        {"result='Failed' label='Invalid'", CaseStatus::failed},
        {"result='Failed'", CaseStatus::failed},
        {"result='Failure'", CaseStatus::failed},
        {"result='Error'", CaseStatus::errored},
        {"result='Skipped' label='Ignored'", CaseStatus::not_applicable},
        {"result='Inconclusive'", CaseStatus::not_applicable},
        {"result='Ignored'", CaseStatus::not_applicable},
        {"result='NotRunnable'", CaseStatus::not_applicable},
        {"result='passed'", CaseStatus::not_applicable},
        {"result=''", CaseStatus::not_applicable},
        {"result='' success='True'", CaseStatus::not_applicable},
        // NUnit 2.2 to 2.4 and IEUnit: no result, only whether the case ran and succeeded.
        {"executed='True' success='True'", CaseStatus::passed},
        {"executed='true' success='true'", CaseStatus::passed},
        {"executed='True' success='False'", CaseStatus::failed},
        {"executed='False'", CaseStatus::not_applicable},
        {"executed='False' success='True'", CaseStatus::not_applicable},
        {"executed='True'", CaseStatus::passed},
        {"executed='True' success='maybe'", CaseStatus::passed},
        {"", CaseStatus::not_applicable},
    };
    for (const Row& row : rows) {
        const auto report = readNUnit(fixture(std::string("<test-case name='c' ") + row.attributes + "/>"));
        EXPECT_EQ(caseAt(*report, {"A.B.T"}, "c").status, row.status) << row.attributes;
    }
    const auto ranWithFailure = readNUnit(fixture("<test-case name='c' executed='True'><failure/></test-case>"));
    EXPECT_EQ(caseAt(*ranWithFailure, {"A.B.T"}, "c").status, CaseStatus::failed);
}

TEST(NUnitReader, CaseTimesAndDescriptions) {
    const auto report = readNUnit(fixture(R"(
<test-case name='a' time='1.5' description='a' start-time='2024-01-01 00:00:01Z'/>
<test-case name='b' time='' duration='2'/>
<test-case name='c' duration='0.25' description='about c'/>
<test-case name='d' time='-3'/>
<test-case name='f' time='1e306'/>
<test-case name='e' description='first'><properties><property name='Description' value='second'/><property name='Other' value='x'/></properties></test-case>)"));
    const Case& a = caseAt(*report, {"A.B.T"}, "a");
    EXPECT_TRUE(a.duration_fixed);
    EXPECT_DOUBLE_EQ(a.duration, 1500);
    EXPECT_EQ(a.description, "");  // equal to the case's name
    EXPECT_EQ(a.start_time, "2024-01-01 00:00:01Z");
    // `time` present but empty: no duration, `duration` not looked at.
    EXPECT_FALSE(caseAt(*report, {"A.B.T"}, "b").duration_fixed);
    const Case& c = caseAt(*report, {"A.B.T"}, "c");
    EXPECT_DOUBLE_EQ(c.duration, 250);
    EXPECT_EQ(c.description, "about c");
    const Case& d = caseAt(*report, {"A.B.T"}, "d");
    EXPECT_TRUE(d.duration_fixed);
    EXPECT_DOUBLE_EQ(d.duration, 0);
    EXPECT_EQ(caseAt(*report, {"A.B.T"}, "e").description, "second");
    // Seconds beyond any finite number of milliseconds are no duration.
    const Case& f = caseAt(*report, {"A.B.T"}, "f");
    EXPECT_TRUE(f.duration_fixed);
    EXPECT_EQ(f.duration, 0);
    const auto endless = readNUnit(fixture("<test-case name='c'/>", " time='1e306'"));
    EXPECT_EQ(suiteAt(*endless, {"A.B.T"}).duration, 0);
}

TEST(NUnitReader, CaseAnnotations) {
    const auto report = readNUnit(fixture(R"(
<test-case name='c' result='Failed'>
 <failure><message><![CDATA[  Expected: 1 & < 2  ]]></message><stack-trace><![CDATA[  at T.c()
]]></stack-trace></failure>
 <failure><message>same</message><stack-trace>same</stack-trace></failure>
 <reason><message> not now </message><message>later</message></reason>
 <output><![CDATA[printed
]]></output>
 <output>   </output>
</test-case>)"));
    const Case& c = caseAt(*report, {"A.B.T"}, "c");
    EXPECT_EQ(vxtest::annotationNames(c), (Names{"failure", "failure", "reason", "output"}));
    const auto& failures = c.annotations.find("failure")->second;
    EXPECT_EQ(failures[0]->level, AnnotationLevel::error);
    EXPECT_EQ(failures[0]->description, "Expected: 1 &amp; &lt; 2");
    EXPECT_EQ(vxtest::contentOf(*failures[0]), "  at T.c()");
    EXPECT_EQ(failures[1]->gzipContent(), "");
    const auto& reason = annotationOf(c, "reason");
    EXPECT_EQ(reason.level, AnnotationLevel::info);
    EXPECT_EQ(reason.description, "not now");
    EXPECT_EQ(vxtest::contentOf(annotationOf(c, "output")), "printed");
}

TEST(NUnitReader, FixturePropertiesAndOutputGoToItsContext) {
    const std::string longValue(256, 'v');
    std::string accents;
    for (int i = 0; i < 300; ++i) accents += "\xC3\xA9";  // é
    const auto report = readNUnit(fixture("<properties><property name='Category' value='fast'/>"
                                          "<property name='_SKIPREASON' value='x'/>"
                                          "<property name='short' value='" + longValue.substr(1) + "'/>"
                                          "<property name='long' value='" + longValue + "'/>"
                                          "<property name='accents' value='" + accents + "'/>"
                                          "<property name='Description' value='described'/></properties>"
                                          "<output>fixture output\n</output><test-case name='c' result='Passed'/>"));
    const Suite& t = suiteAt(*report, {"A.B.T"});
    EXPECT_EQ(t.description, "described");
    const auto& context = *t.annotations.first("Context");
    EXPECT_EQ(context.comments.find("Category")->second.front()->description, "fast");
    EXPECT_EQ(context.comments.find("_SKIPREASON"), nullptr);
    EXPECT_EQ(context.comments.find("Description"), nullptr);
    EXPECT_EQ(context.comments.find("short")->second.front()->description, longValue.substr(1));
    EXPECT_EQ(context.comments.find("long")->second.front()->description, longValue + "...");
    // Cut after 256 characters, not bytes: no character is split.
    EXPECT_EQ(context.comments.find("accents")->second.front()->description, accents.substr(0, 512) + "...");
    EXPECT_EQ(vxtest::contentOf(context), "fixture output");
    EXPECT_EQ(context.mime_type, "text/plain");

    // A fixture with neither properties nor output keeps no Context.
    const auto plain = readNUnit(fixture("<properties><property name='_SKIPREASON' value='x'/></properties>"
                                         "<test-case name='c' result='Passed'/>"));
    EXPECT_TRUE(suiteAt(*plain, {"A.B.T"}).annotations.empty());
}

// Every Description property, in any properties element of the fixture, sets its description (the
// last one wins) and leaves its source file the assembly's location.
TEST(NUnitReader, RepeatedDescriptionPropertiesKeepTheFixturesSourceFile) {
    const std::string described = "<properties><property name='Description' value='first'/>"
                                  "<property name='Category' value='fast'/>"
                                  "<property name='Description' value='second'/></properties>"
                                  "<results><properties><property name='Description' value='third'/></properties>"
                                  "<test-case name='c' result='Passed'/></results>";
    const auto report = readNUnit("<test-run><test-suite type='Assembly' name='a.dll' fullname='/w/lib/a.dll'>"
                                  "<test-suite type='TestFixture' name='T' classname='A.B.T'>" + described +
                                  "</test-suite><test-suite type='TestFixture' name='U' classname='A.B.U'>"
                                  "<test-case name='c' result='Passed'/></test-suite></test-suite></test-run>",
                                  "/w");
    EXPECT_EQ(vxtest::caseList(*report), (Cases{"lib/A.B.T/c passed", "lib/A.B.U/c passed"}));
    const Suite& t = suiteAt(*report, {"lib", "A.B.T"});
    EXPECT_EQ(t.description, "third");
    EXPECT_EQ(t.source_file, "/w/lib/a.dll");
    EXPECT_EQ(suiteAt(*report, {"lib", "A.B.U"}).source_file, "/w/lib/a.dll");
    const auto& context = *t.annotations.first("Context");
    EXPECT_EQ(context.comments.find("Description"), nullptr);
    EXPECT_EQ(context.comments.find("Category")->second.front()->description, "fast");
}

TEST(NUnitReader, ARootWithoutDateAndTimeKeepsTheStartTime) {
    auto report = vxtest::newReport();
    report->start_time = "2020-01-01T00:00:00";
    zol::XmlContext context("/reports/n.xml", "", "");
    const zol::XmlElement& root = context.loadText("<test-results name='x'/>");
    zol::ElementScope scope(context, root);
    zol::readNUnitRun(context, *report);
    EXPECT_EQ(report->start_time, "2020-01-01T00:00:00");
    EXPECT_TRUE(report->suites.empty());
}

// Pester writes NUnit 2: a "Pester" fixture holding one fixture per script, holding one per
// Describe block, holding one per Context block.
TEST(NUnitReader, PesterScriptsActAsAssemblies) {
    vxtest::TempDir dir;
    const fs::path root = dir.path() / "repo";
    dir.write("repo/tests/Calc.cs", "namespace X { class Adds {} }\n");  // never searched for a script's fixtures
    const std::string script = (root / "tests/Calc.Tests.ps1").string();
    const std::string xml = R"(
<test-results date='2024-02-03' time='04:05:06'>
 <test-suite type='TestFixture' name='Pester' executed='True' result='Failure'><results>
  <test-suite type='TestFixture' name=')" + script + R"(' result='Failure'><results>
   <test-suite type='TestFixture' name='Adds' description='Adds' result='Failure' time='0.2'><results>
    <test-case name='Adds.two numbers' result='Success' time='0.1'/>
    <test-case name='Adds.negative numbers' result='Failure' time='0.1'>
     <failure><message>Expected 2, but got -2.</message><stack-trace>at line: 12 in Calc.Tests.ps1</stack-trace></failure>
    </test-case>
    <test-suite type='TestFixture' name='Adds.When empty' result='Success'><results>
     <test-case name='Adds.When empty.gives zero' result='Success'/>
    </results></test-suite>
   </results></test-suite>
  </results></test-suite>
 </results></test-suite>
</test-results>)";
    const auto placed = readNUnit(xml, root.string());
    EXPECT_EQ(vxtest::caseList(*placed),
              (Cases{"tests/Adds/two numbers passed", "tests/Adds/negative numbers failed",
                     "tests/Adds.When empty/gives zero passed"}));
    EXPECT_EQ(suiteAt(*placed, {"tests", "Adds"}).source_file, script);
    EXPECT_EQ(suiteAt(*placed, {"tests"}).start_time, "2024-02-03 04:05:06");
    EXPECT_FALSE(hasScratchKeys(*placed));

    const auto flat = readNUnit(xml);
    EXPECT_EQ(vxtest::caseList(*flat),
              (Cases{"Adds/two numbers passed", "Adds/negative numbers failed", "Adds.When empty/gives zero passed"}));
}

TEST(NUnitReader, FixturesSitInTheFoldersOfTheirSources) {
    vxtest::TempDir dir;
    const fs::path root = dir.path() / "src";
    dir.write("src/lib/tests/CalcTests.cs", "namespace Lib.Tests {\n  public class CalcTests {\n  }\n}\n");
    fs::create_directories(root / "proj/bin/Release");
    const std::string xml = R"(
<test-run><test-suite type='Assembly' name='proj.dll' fullname=')" + (root / "proj/bin/Release/proj.dll").string() + R"('>
 <test-suite type='TestFixture' name='CalcTests' classname='Lib.Tests.CalcTests'><test-case name='Adds' result='Passed'/></test-suite>
 <test-suite type='ParameterizedFixture' name='CalcTests(1)'>
  <test-suite type='TestFixture' name='CalcTests(1)' fullname='Lib.Tests.CalcTests(1)'><test-case name='Adds' result='Passed'/></test-suite>
 </test-suite>
 <test-suite type='TestFixture' name='Unknown' classname='Lib.Tests.Unknown'><test-case name='x' result='Passed'/></test-suite>
</test-suite>
<test-suite type='Assembly' name='other.dll' fullname=')" + (dir.path() / "other/other.dll").string() + R"('>
 <test-suite type='TestFixture' name='O' classname='O'><test-case name='o' result='Passed'/></test-suite>
</test-suite></test-run>)";
    const auto report = readNUnit(xml, root.string());
    // Found in a C# file (parameters dropped from the name): the file's folder; not found: the
    // project folder above "bin"; an assembly outside the root: right under the report.
    EXPECT_EQ(vxtest::caseList(*report),
              (Cases{"lib/tests/Lib.Tests.CalcTests/Adds passed", "lib/tests/Lib.Tests.CalcTests(1)/Adds passed",
                     "proj/Lib.Tests.Unknown/x passed", "O/o passed"}));
    EXPECT_EQ(suiteAt(*report, {"lib", "tests", "Lib.Tests.CalcTests"}).source_file,
              (root / "lib/tests/CalcTests.cs").string());
    EXPECT_EQ(suiteAt(*report, {"proj", "Lib.Tests.Unknown"}).source_file, (root / "proj/bin/Release/proj.dll").string());
    EXPECT_FALSE(hasScratchKeys(*report));
}

}  // namespace

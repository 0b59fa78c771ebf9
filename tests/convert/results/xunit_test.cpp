// The xUnit reader on real files (the xUnit files of the report corpus, and files made here by
// mocha-xunit-reporter and jest-xunit, see tests/data/xunit), then on small documents for what
// those producers do not write.
#include "convert/results/xunit.h"
#include "results_reading.h"

#include <boost/filesystem/operations.hpp>

#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using zol::reporter::AnnotationLevel;
using zol::reporter::Case;
using zol::reporter::CaseStatus;
using zol::reporter::Suite;
using Cases = std::vector<std::string>;

const std::string kCorpus = std::string(VX_CORPUS_DIR) + "/tests/xunit/mstest/";
const std::string kData = std::string(VX_TEST_DATA_DIR) + "/xunit/";

// Every case of every corpus file. The corpus's own reading (`.results.json`) counts the same
// runs, except where noted: it groups parameterised runs of one method into one "test".
struct CorpusFile {
    const char* file;
    Cases cases;
};

const CorpusFile kCorpusFiles[] = {
    {"fixie.xml",
     {R"([genericTestClass]/ShouldBeString<System.String>("A") passed)",
      R"([genericTestClass]/ShouldBeString<System.String>("B") passed)",
      "[genericTestClass]/ShouldBeString<System.Int32>(123) failed", "[testClass]/Fail failed",
      "[testClass]/FailByAssertion failed", "[testClass]/Pass passed", "[testClass]/Skip not_applicable"}},
    {"pickles.xml",
     {"Pickles.TestHarness.xUnit.AdditionFeature/AddTwoNumbers passed",
      R"(Pickles.TestHarness.xUnit.AdditionFeature/AddingSeveralNumbers(firstNumber: "40", secondNumber: "50", result: "90", exampleTags: System.String[]) passed)",
      R"(Pickles.TestHarness.xUnit.AdditionFeature/AddingSeveralNumbers(firstNumber: "60", secondNumber: "70", result: "130", exampleTags: System.String[]) passed)",
      "Pickles.TestHarness.xUnit.AdditionFeature/FailToAddTwoNumbers failed"}},
    // Collections named "Test collection for <type>": the tests go to the suite of their type
    // and keep their whole names, the emptied collection is dropped.
    {"jenkinsci/testcase1.xml",
     {"MyProject.Tests.SampleFact/MyProject.Tests.SampleFact.FailedTest failed",
      "MyProject.Tests.SampleFact/MyProject.Tests.SampleFact.SuccessfulTest passed",
      "MyProject.Tests.SampleFact/MyProject.Tests.SampleFact.SkippedTest not_applicable"}},
    // The corpus's reading counts 3 runs here from the assembly's totals; the file holds one test.
    {"jenkinsci/testcase2.xml", {"MyProject.Tests.SampleFact/SuccessfulTestWithTrait passed"}},
    {"jenkinsci/testcase3.xml",
     {"MyProject.Tests.SampleFact/MyProject.Tests.SampleFact.FailedTest failed",
      "MyProject.Tests.SampleFact/MyProject.Tests.SampleFact.SuccessfulTest passed",
      "MyProject.Tests.SampleFact/MyProject.Tests.SampleFact.SkippedTest not_applicable"}},
    {"jenkinsci/testcase4.xml", {}},
    {"jenkinsci/testcase5.xml",
     {"UnitTest.UnitTest/Uninstall application if it is installed. passed",
      "UnitTest.UnitTest/Install application. passed", "UnitTest.UnitTest/Check if all installed files are there. passed",
      "UnitTest.UnitTest/Check if the files were signed. passed", "UnitTest.UnitTest/Check if the app is running. passed"}},
    {"jenkinsci/testcase6.xml", {R"(collection1/\test.xml failed)"}},
};

TEST(XUnitCorpus, EveryFileGivesItsCases) {
    for (const CorpusFile& file : kCorpusFiles)
        EXPECT_EQ(vxtest::caseList(*vxtest::convertFile(kCorpus + file.file)), file.cases) << file.file;
}

TEST(XUnitCorpus, FailuresReasonsTraitsAndOutput) {
    const auto testcase1 = vxtest::convertFile(kCorpus + "jenkinsci/testcase1.xml");
    const Suite& fact = vxtest::suiteAt(*testcase1, {"MyProject.Tests.SampleFact"});
    const Case& failed = vxtest::caseAt(fact, {}, "MyProject.Tests.SampleFact.FailedTest");
    EXPECT_EQ(failed.duration, 14.0);
    EXPECT_TRUE(failed.duration_fixed);
    const auto& failure = vxtest::annotationOf(failed, "failure");
    EXPECT_EQ(failure.level, AnnotationLevel::error);
    EXPECT_EQ(failure.description, "Xunit.Sdk.TrueException: Assert.True() Failure");
    EXPECT_EQ(vxtest::contentOf(failure).rfind("   at MyProject.Tests.SampleFact.FailedTest() in c:\\Jenkins", 0), 0u);
    EXPECT_EQ(vxtest::annotationOf(vxtest::caseAt(fact, {}, "MyProject.Tests.SampleFact.SkippedTest"), "reason")
                  .description,
              "On Purpose");

    // A failure without an exception type.
    const auto testcase6 = vxtest::convertFile(kCorpus + "jenkinsci/testcase6.xml");
    const auto& asserted = vxtest::annotationOf(vxtest::caseAt(*testcase6, {"collection1"}, "\\test.xml"), "failure");
    EXPECT_EQ(asserted.description.rfind("Asserted: OK: TestProcess.Execution.ExitCode == 0\r\nFAIL: Output differs", 0),
              0u)
        << asserted.description;

    const auto testcase2 = vxtest::convertFile(kCorpus + "jenkinsci/testcase2.xml");
    EXPECT_EQ(vxtest::caseAt(*testcase2, {"MyProject.Tests.SampleFact"}, "SuccessfulTestWithTrait").description,
              "SomeDescription");

    const auto pickles = vxtest::convertFile(kCorpus + "pickles.xml");
    const Case& adds = vxtest::caseAt(*pickles, {"Pickles.TestHarness.xUnit.AdditionFeature"}, "AddTwoNumbers");
    EXPECT_EQ(adds.description, "Add two numbers");
    const std::string output = vxtest::contentOf(vxtest::annotationOf(adds, "output"));
    EXPECT_EQ(output.find("\n        Given I have entered 50 into the calculator\n"), 0u) << output;
    EXPECT_EQ(vxtest::suiteAt(*pickles, {"Pickles.TestHarness.xUnit.AdditionFeature"}).duration, 185.0);
    EXPECT_EQ(pickles->start_time, "2012-01-14 10:21:10");
}

TEST(XUnitCorpus, DecimalCommaDurationsAreSeconds) {
    // The same run as testcase1, written by a runner whose locale writes "0,014".
    const auto report = vxtest::convertFile(kCorpus + "jenkinsci/testcase3.xml");
    EXPECT_EQ(vxtest::caseAt(*report, {"MyProject.Tests.SampleFact"}, "MyProject.Tests.SampleFact.FailedTest").duration,
              14.0);
}

TEST(XUnitProducers, MochaXUnitReporter) {
    // The pending test is not written by the reporter; the empty root collection is dropped.
    const auto report = vxtest::convertFile(kData + "mocha/mocha.xml");
    EXPECT_EQ(vxtest::caseList(*report),
              (Cases{"Calculator/adds passed", "Calculator/subtracts wrongly failed",
                     "with memory/Calculator with memory recalls passed",
                     "with memory/Calculator with memory throws failed", "Printer/prints passed"}));
    const auto& failure =
        vxtest::annotationOf(vxtest::caseAt(*report, {"with memory"}, "Calculator with memory throws"), "failure");
    EXPECT_EQ(failure.description, "TypeError: memory is gone");
    EXPECT_EQ(vxtest::contentOf(failure).rfind("TypeError: memory is gone\n    at Context.<anonymous>", 0), 0u);
}

TEST(XUnitProducers, JestXUnit) {
    // Tests go to the suite of their describe block (their type); skipped and todo tests are
    // written with the result "undefined".
    const auto report = vxtest::convertFile(kData + "jest/jest.xml");
    const Cases cases = vxtest::caseList(*report);
    ASSERT_EQ(cases.size(), 6u);
    EXPECT_EQ(Cases(cases.begin(), cases.end() - 1),
              (Cases{"Calculator/adds passed", "Calculator/subtracts wrongly failed",
                     "Calculator/divides later not_applicable", "Calculator/multiplies not_applicable",
                     "Calculator with memory/recalls passed"}));
    EXPECT_TRUE(cases.back().ends_with("/jest/printer.test.js/prints passed")) << cases.back();
    const std::string output =
        vxtest::contentOf(vxtest::annotationOf(vxtest::caseAt(*report, {"Calculator"}, "subtracts wrongly"), "output"));
    EXPECT_NE(output.find("Expected 1\nReceived 2"), std::string::npos) << output;
}

// --- Small documents ---

TEST(XUnitDocuments, ClassesTraitsReasonsAndResultWords) {
    vxtest::TempDir dir;
    const auto report = vxtest::convertDocument(dir, R"(<assembly name="t.dll" run-date="2020-01-02" run-time="03:04:05">
  <class name="N.C" time="1.5" description="the class">
    <test name="N.C.M1" type="N.C" result="Pass" time="0.25"><traits><trait name="Owner" value="me"/>
      <trait name="Description" value="first"/></traits></test>
    <test name="N.C.M2" result="Skip"><reason><message>  not &amp; now  </message></reason></test>
    <test name="N.C.M3" result="pass"><reason>  why &lt;here&gt; </reason></test>
    <test name="N.C" result="Fail"><failure><message>m</message><stack-trace/></failure></test>
    <test name="" result="NotRun"><output>  line one
  line two  </output></test>
    <failure exception-type="Setup"><message>class setup</message></failure>
  </class>
</assembly>)");
    const Suite& suite = vxtest::suiteAt(*report, {"N.C"});
    EXPECT_EQ(vxtest::caseList(*report), (Cases{"N.C/M1 passed", "N.C/M2 not_applicable", "N.C/M3 not_applicable",
                                                "N.C/~ failed", "N.C/~nameless~ not_applicable"}));
    EXPECT_EQ(report->start_time, "2020-01-02 03:04:05");
    EXPECT_EQ(suite.description, "the class");
    EXPECT_EQ(suite.duration, 1500.0);
    EXPECT_EQ(suite.source_file, "t.dll");
    EXPECT_EQ(vxtest::annotationOf(suite, "failure").description, "Setup: class setup");
    const Case& m1 = vxtest::caseAt(suite, {}, "M1");
    EXPECT_EQ(m1.description, "first");
    EXPECT_EQ(m1.duration, 250.0);
    EXPECT_EQ(m1.start_time, suite.start_time);
    EXPECT_EQ(vxtest::annotationOf(vxtest::caseAt(suite, {}, "M2"), "reason").description, "not &amp; now");
    EXPECT_EQ(vxtest::annotationOf(vxtest::caseAt(suite, {}, "M3"), "reason").description, "why &lt;here>");
    const auto& asserted = vxtest::annotationOf(vxtest::caseAt(suite, {}, "~"), "failure");
    EXPECT_EQ(asserted.description, "Asserted: m");
    EXPECT_EQ(asserted.mime_type, "text/plain");  // an empty stack trace is still the content
    EXPECT_EQ(vxtest::contentOf(vxtest::annotationOf(vxtest::caseAt(suite, {}, "~nameless~"), "output")),
              "  line one\n  line two");
}

TEST(XUnitDocuments, SecondsBeyondFiniteMillisecondsAreNoDuration) {
    vxtest::TempDir dir;
    const auto report = vxtest::convertDocument(dir, R"(<assembly name="t.dll">
  <class name="N.C" time="1e306"><test name="N.C.M" result="Pass" time="1e306"/></class>
</assembly>)");
    EXPECT_EQ(vxtest::suiteAt(*report, {"N.C"}).duration, 0.0);
    const Case& m = vxtest::caseAt(*report, {"N.C"}, "M");
    EXPECT_EQ(m.duration, 0.0);
    EXPECT_TRUE(m.duration_fixed);
}

TEST(XUnitDocuments, AssemblyErrorsAndClassesWithoutName) {
    vxtest::TempDir dir;
    const auto report = vxtest::convertDocument(dir, R"(<assemblies><assembly name="a.dll"><errors>
  <error type="assembly-cleanup" name="Fixture"><failure exception-type="System.Exception"><message>boom</message>
    <stack-trace>at Cleanup()</stack-trace></failure><failure exception-type="Second"/></error>
  <error type="test-class-cleanup"><failure><message>again</message></failure></error>
</errors></assembly></assemblies>)");
    EXPECT_EQ(vxtest::caseList(*report), Cases{});
    const auto* errors = report->annotations.find("failure");
    ASSERT_NE(errors, nullptr);
    ASSERT_EQ(errors->second.size(), 2u);  // the first failure of each error
    EXPECT_EQ(errors->second[0]->description, "System.Exception: boom");
    EXPECT_EQ(errors->second[0]->level, AnnotationLevel::error);
    EXPECT_EQ(vxtest::contentOf(*errors->second[0]), "at Cleanup()");
    EXPECT_EQ(errors->second[1]->description, "Asserted: again");

    EXPECT_EQ(vxtest::conversionError(dir, R"(<assembly><collection name=""><test name="t"/></collection></assembly>)"),
              "Class element does not have a name");
}

TEST(XUnitDocuments, FoldersFromSourceFilesAndAssemblies) {
    vxtest::TempDir dir;
    const fs::path root = dir.path() / "src";
    dir.write("src/Calc/Tests/CalcTests.cs", "namespace N.Calc\n{\n    public class CalcTests\n    {\n    }\n}\n");
    const std::string assembly1 = (root / "Proj1/bin/Debug/net8.0/Proj1.Tests.dll").string();
    const std::string assembly2 = (root / "Proj2/out/results.xml").string();
    const auto report = vxtest::convertDocument(dir, R"x(<assemblies>
  <assembly name=")x" + assembly1 + R"x(" run-date="2020-01-02" run-time="03:04:05">
    <collection name="Test collection for N.Calc.CalcTests">
      <test name="N.Calc.CalcTests.Adds" type="N.Calc.CalcTests" result="Pass"/>
      <test name="N.Other.Gone" type="N.Other" result="Pass"/>
    </collection>
    <class name="N.Calc.CalcTests(42)"><test name="N.Calc.CalcTests(42).Runs" result="Pass"/></class>
  </assembly>
  <assembly name=")x" + assembly2 + R"x(" run-date="2021-02-03" run-time="04:05:06">
    <class name="N.Elsewhere"><test name="N.Elsewhere.T" result="Fail"/></class>
  </assembly>
  <assembly><class name="N.Top"><test name="T" result="Pass"/></class></assembly>
</assemblies>)x",
                                                "report.xml", root.string());
    EXPECT_EQ(vxtest::caseList(*report),
              (Cases{"Proj1/N.Other/N.Other.Gone passed", "Calc/Tests/N.Calc.CalcTests/N.Calc.CalcTests.Adds passed",
                     "Calc/Tests/N.Calc.CalcTests(42)/Runs passed", "Proj2/out/N.Elsewhere/T failed",
                     "N.Top/T passed"}));
    const Suite& calc = vxtest::suiteAt(*report, {"Calc", "Tests", "N.Calc.CalcTests"});
    EXPECT_EQ(calc.source_file, (root / "Calc/Tests/CalcTests.cs").string());
    EXPECT_EQ(calc.effectiveType(), zol::reporter::SuiteType::automatic);
    // The collection looked for its own folder first: that of its assembly, above "bin".
    // Folder suites start with the assembly that made them; the last assembly's run wins.
    EXPECT_EQ(vxtest::suiteAt(*report, {"Proj1"}).start_time, "2020-01-02 03:04:05");
    EXPECT_EQ(vxtest::suiteAt(*report, {"Proj2", "out"}).start_time, "2021-02-03 04:05:06");
    EXPECT_EQ(report->start_time, "2021-02-03 04:05:06");
    EXPECT_EQ(report->custom_data.count("__VX_path"), 0u);
}

// A class that no source file declares goes to its assembly's project: the folder above the
// deepest "bin" folder of a .dll or .exe, else the folder the assembly lies in.
TEST(XUnitDocuments, AssemblyProjectIsAboveItsDeepestBinFolder) {
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += "d/";
    const struct {
        std::string assembly;
        std::string folder;
    } rows[] = {
        {"Proj1/bin/Debug/net8.0/P.dll", "Proj1/"},
        {"A/bin/B/bin/Release/P.dll", "A/bin/B/"},
        {"A/bin/P.EXE", "A/"},
        {"A/bin/results.xml", "A/bin/"},
        {"A/binary/sbin/bin2/P.dll", "A/binary/sbin/bin2/"},
        {"A/./bin/./P.dll", "A/"},
        {"bin/P.dll", ""},
        {"P.dll", ""},
        {deep + "bin/" + deep + "P.dll", deep},
    };
    vxtest::TempDir dir;
    const fs::path root = dir.path() / "src";
    fs::create_directories(root);
    for (const auto& row : rows) {
        const auto report = vxtest::convertDocument(
            dir, "<assembly name='" + (root / row.assembly).string() + "'><class name='N.C'><test name='T' result='Pass'/></class></assembly>",
            "report.xml", root.string());
        EXPECT_EQ(vxtest::caseList(*report), Cases{row.folder + "N.C/T passed"}) << row.assembly;
    }
}

}  // namespace

// The TRX reader on files written by mocha and jest reporters and by Visual Studio (the
// corpus), then on small documents for what no producer here writes.
#include "results_reading.h"

#include "convert/results/trx.h"
#include "support/results_corpus.h"
#include "support/temp_dir.h"
#include "support/test_names.h"
#include "system/error.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>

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

// Kept without a trailing slash, so every use appends a path that begins with one.
const std::string kTrxData = (vxtest::testDataDir() / "trx").string();

// A TestRun around the given definitions and results; `id` names the test a result is of.
std::string unitTest(const std::string& id, const std::string& className, const std::string& codeBase = "t.dll",
                     const std::string& inner = "") {
    // The arguments are pasted into single-quoted attributes unescaped, so a value holding a
    // quote, an ampersand or "<" would break the document. The definition's own names are fixed as
    // 'x' and 'm'; neither turns up in an expected case name, which shows that case names come
    // from the results. `inner` is raw markup, used below for a Description.
    return "<UnitTest id='" + id + "' name='x'><TestMethod codeBase='" + codeBase + "' className='" + className +
           "' name='m'/>" + inner + "</UnitTest>";
}

// `extra` goes in front of the definitions as raw markup; the tests pass Times or TestSettings
// through it. `definitions` and `results` are raw markup too, so several elements can simply be
// joined together.
std::string run(const std::string& definitions, const std::string& results, const std::string& extra = "") {
    return "<TestRun xmlns='http://microsoft.com/schemas/VisualStudio/TeamTest/2010'>" + extra +
           "<TestDefinitions>" + definitions + "</TestDefinitions><Results>" + results + "</Results></TestRun>";
}

// The document is passed as text, so `path` need not exist. It still matters, because result files
// are looked up relative to it. An empty `sourceRoot` leaves every class directly under the
// report, without folder suites.
std::unique_ptr<Suite> readTrx(const std::string& xml, const std::string& path = "/reports/run.trx",
                               const std::string& sourceRoot = "") {
    return vxtest::readText(zol::readTrxRun, xml, path, sourceRoot);
}

TEST(TrxRealFiles, Mocha) {
    const auto report = vxtest::convertFile(kTrxData + "/mocha/mocha.trx");
    // mocha-trx-reporter names no class: every test lands in the class "none".
    EXPECT_EQ(vxtest::caseList(*report),
              (Cases{"none/Calculator adds passed", "none/Calculator subtracts wrongly failed",
                     "none/Calculator divides some day not_applicable", "none/Calculator memory throws failed",
                     "none/Calculator memory logs & recalls <values> passed", "none/Parser reads numbers passed"}));
    EXPECT_EQ(report->start_time, "2026-12-16T17:19:09.776Z");
    // The run and the class keep separate start times: the report says .776, while the suite has
    // .777.
    const Suite& none = suiteAt(*report, {"none"});
    EXPECT_EQ(none.type, SuiteType::automatic);
    EXPECT_EQ(none.source_file, "test/calc.spec.js");
    EXPECT_EQ(none.runner, "vm");
    EXPECT_EQ(none.start_time, "2026-12-16T17:19:09.777Z");

    const Case& wrong = caseAt(*report, {"none"}, "Calculator subtracts wrongly");
    EXPECT_TRUE(wrong.duration_fixed);
    // Durations are in milliseconds, so this is one millisecond and not one second.
    EXPECT_DOUBLE_EQ(wrong.duration, 1);
    EXPECT_EQ(wrong.start_time, "2026-12-16T17:19:09.778Z");
    // The empty StdOut adds nothing; the error's trace differs from its message, so it is kept.
    EXPECT_EQ(vxtest::annotationNames(wrong), Names{"ErrorInfo"});
    const auto& error = annotationOf(wrong, "ErrorInfo");
    EXPECT_EQ(error.level, AnnotationLevel::error);
    EXPECT_EQ(error.description, "Expected values to be strictly equal:\n\n2 !== 1");
    EXPECT_EQ(error.mime_type, "text/plain");
    // rfind with position 0 can only match at the very beginning, so this is a "starts with"
    // check. The trace is compared in pieces, since the frames below the quoted one are of no
    // interest here.
    EXPECT_EQ(vxtest::contentOf(error).rfind("AssertionError [ERR_ASSERTION]", 0), 0u);
    EXPECT_NE(vxtest::contentOf(error).find("at Context.<anonymous> (test/calc.spec.js:10:12)"), std::string::npos);
    // The deployment root is needed to locate result files, but must not remain in the custom data
    // of the finished report.
    EXPECT_TRUE(report->custom_data.find("__VX_runDeploymentRoot") == report->custom_data.end());
}

TEST(TrxRealFiles, Jest) {
    const auto report = vxtest::convertFile(kTrxData + "/jest/jest.trx");
    EXPECT_EQ(vxtest::caseList(*report),
              (Cases{"Calculator/Calculator / adds passed", "Calculator/Calculator / subtracts wrongly failed",
                     "Calculator/Calculator / divides some day not_applicable",
                     "Calculator/Calculator / multiplies not_applicable",
                     "Calculator/Calculator / memory / throws failed", "No suite/stands alone passed",
                     "Parser/Parser / reads numbers passed", "Parser/Parser / rejects words failed"}));
    const Case& throws = caseAt(*report, {"Calculator"}, "Calculator / memory / throws");
    // No StackTrace: the whole text is the message.
    const auto& error = annotationOf(throws, "ErrorInfo");
    // The description holds escaped text: "<" appears as "&lt;" while ">" stays as it is. An
    // expectation written with a plain "<" would fail here.
    EXPECT_EQ(error.description.rfind("TypeError: memory is empty\n    at Object.&lt;anonymous>", 0), 0u);
    // Empty content means that nothing was attached besides the description.
    EXPECT_EQ(error.gzipContent(), "");
    EXPECT_EQ(suiteAt(*report, {"Parser"}).source_file, "parser.test.js");
}

class TrxCorpus : public testing::TestWithParam<vxtest::ResultsFile> {};

// Runs once for each TRX file of the corpus and compares only the case counts with those expected
// for the file. Names, times and annotations are checked in the tests on single files, so a new
// corpus file needs no more than its expected counts.
TEST_P(TrxCorpus, CasesAsTheProducerWroteThem) {
    const vxtest::ResultsFile& file = GetParam();
    const auto report = vxtest::convertFile(file.path().string());
    EXPECT_EQ(vxtest::countCases(*report), vxtest::expectedCounts(file)) << file.why;
    // "__VX_origin" is the one key with this prefix that may be left in a converted report; any
    // other is working data that leaked out, and its name is printed on failure.
    for (const auto& [key, value] : report->custom_data) EXPECT_FALSE(key.starts_with("__VX_") && key != "__VX_origin") << key;
}

INSTANTIATE_TEST_SUITE_P(Files, TrxCorpus, testing::ValuesIn(vxtest::resultFiles({vxtest::ResultFormat::trx})),
                         vxtest::PrintedName());

// A plain TEST can share the name of the parameterised fixture, because GoogleTest registers the
// instantiated tests under "Files/TrxCorpus".
TEST(TrxCorpus, DataDrivenAndTimedResults) {
    const auto report = vxtest::convertFile(kTrxData + "/../corpus/tests/trx/xunit/dotnet-trx.trx");
    const Suite& tests = suiteAt(*report, {"DotnetTests.XUnitTests.CalculatorTests"});
    EXPECT_EQ(tests.source_file.find("DotnetTests.XUnitTests.dll") != std::string::npos, true) << tests.source_file;
    // Several cases can share a name, so the lookup gives a list; the first entry is the one
    // examined.
    const Case& timeout = tests.cases.first("DotnetTests.XUnitTests.CalculatorTests.Timeout_Test")[0];
    EXPECT_TRUE(timeout.duration_fixed);
    EXPECT_NEAR(timeout.duration, 108.425, 0.001);
    const Case& failing = tests.cases.first("DotnetTests.XUnitTests.CalculatorTests.Failing_Test")[0];
    // The message keeps its CR LF line ends; they are not reduced to a bare LF.
    EXPECT_EQ(annotationOf(failing, "ErrorInfo").description, "Assert.Equal() Failure\r\nExpected: 3\r\nActual:   2");
}

// The same elements are read once with the definitions first and once with the results first. A
// reader that resolved each testId as soon as it met a result would lose the class names in the
// second document.
TEST(TrxReader, ResultsFindTheirDefinitionsInEitherOrder) {
    const std::string definitions =
        unitTest("1", "Lib.Tests.MathTests, Lib.Tests, Version=1.0.0.0",
                 "c.dll", "<Description>  adds two numbers  </Description>") +
        unitTest("2", "Lib.Tests.MathTests") + "<OrderedTest id='3'/>";
    // Ids 1 and 2 belong to the same class, so their two "Adds" results collide although their
    // definitions differ. Id 9 has no definition, the fourth result has no testName, and NoResult
    // is not a result element, so it must leave no case.
    const std::string results =
        "<UnitTestResult testId='1' testName='Adds' outcome='Passed'/>"
        "<UnitTestResult testId='2' testName='Adds' outcome='Failed'/>"
        "<GenericTestResult testId='9' testName='Generic' outcome='Passed'/>"
        "<UnitTestResult testId='2' outcome='Passed'/>"
        "<NoResult testId='2' testName='Ignored'/>";
    const std::string after = run(definitions, results);
    // Built by hand because run() always puts the definitions first. It also leaves out the
    // namespace, so the reader has to accept elements with and without one.
    const std::string before = "<TestRun><Results>" + results + "</Results><TestDefinitions>" + definitions +
                               "</TestDefinitions></TestRun>";
    for (const std::string& xml : {after, before}) {
        const auto report = readTrx(xml);
        // Assembly-qualified class names lose their assembly; a second result of a name is numbered;
        // a result without a definition lands in "~nameless~".
        EXPECT_EQ(vxtest::caseList(*report),
                  (Cases{"Lib.Tests.MathTests/Adds passed", "Lib.Tests.MathTests/Adds (02) failed",
                         "Lib.Tests.MathTests/~nameless~ passed", "~nameless~/Generic passed"}));
        // The description comes from the definition and loses the blanks around it. "Adds" without
        // a number is the first of the two results, the one with id 1.
        EXPECT_EQ(caseAt(*report, {"Lib.Tests.MathTests"}, "Adds").description, "adds two numbers");
        EXPECT_EQ(caseAt(*report, {"~nameless~"}, "Generic").description, "");
    }
}

TEST(TrxReader, OutcomeWords) {
    struct Row {
        const char* outcome;
        CaseStatus status;
    };
    // Words are matched by exact case: "Passed" is a pass, but "passed" falls through to
    // not_applicable, as does the empty word. A run that stopped early counts as errored, not
    // failed, except for PassedButRunAborted, which remains a pass.
    const Row rows[] = {
        {"Passed", CaseStatus::passed},          {"PassedButRunAborted", CaseStatus::passed},
        {"Completed", CaseStatus::passed},       {"Failed", CaseStatus::failed},
        {"Error", CaseStatus::errored},          {"Aborted", CaseStatus::errored},
        {"InProgress", CaseStatus::errored},     {"Disconnected", CaseStatus::errored},
        {"Timeout", CaseStatus::errored},        {"NotExecuted", CaseStatus::not_applicable},
        {"Inconclusive", CaseStatus::not_applicable}, {"passed", CaseStatus::not_applicable},
        {"", CaseStatus::not_applicable},
    };
    for (const Row& row : rows) {
        const auto report =
            readTrx(run(unitTest("1", "C"), std::string("<UnitTestResult testId='1' testName='t' outcome='") +
                                                row.outcome + "'/>"));
        EXPECT_EQ(caseAt(*report, {"C"}, "t").status, row.status) << row.outcome;
    }
    // A missing attribute has to give the same status as an empty one.
    const auto missing = readTrx(run(unitTest("1", "C"), "<UnitTestResult testId='1' testName='t'/>"));
    EXPECT_EQ(caseAt(*missing, {"C"}, "t").status, CaseStatus::not_applicable);
}

TEST(TrxReader, Durations) {
    // The four results cover a short fraction, all fields filled, a negative value and no duration
    // at all.
    const auto report = readTrx(run(unitTest("1", "C"),
                                    "<UnitTestResult testId='1' testName='a' duration='00:00:01.5' outcome='Passed'/>"
                                    "<UnitTestResult testId='1' testName='b' duration='01:02:03.0040000' outcome='Passed'/>"
                                    "<UnitTestResult testId='1' testName='c' duration='-00:00:02' outcome='Failed'/>"
                                    "<UnitTestResult testId='1' testName='d' outcome='Passed'/>"));
    const Case& a = caseAt(*report, {"C"}, "a");
    EXPECT_TRUE(a.duration_fixed);
    EXPECT_DOUBLE_EQ(a.duration, 1500);
    // 1 h + 2 min + 3.004 s is 3600 + 120 + 3.004 = 3723.004 s, thus 3723004 ms.
    EXPECT_DOUBLE_EQ(caseAt(*report, {"C"}, "b").duration, 3723004);
    const Case& c = caseAt(*report, {"C"}, "c");
    // A negative duration is raised to 0 but still counts as given. That differs from "d", which
    // has no attribute and so leaves duration_fixed false.
    EXPECT_TRUE(c.duration_fixed);
    EXPECT_DOUBLE_EQ(c.duration, 0);
    EXPECT_FALSE(caseAt(*report, {"C"}, "d").duration_fixed);

    // An unreadable duration is not skipped like a missing one: it ends the whole read. FAIL()
    // reports the case in which nothing is thrown, and the message must quote both the text and
    // the result's name.
    try {
        readTrx(run(unitTest("1", "C"), "<UnitTestResult testId='1' testName='e' duration='1 minute'/>"));
        FAIL() << "a duration that is no h:m:s text was taken";
    } catch (const zol::ErrorBase& error) {
        EXPECT_STREQ(error.what(), "Invalid duration \"1 minute\" of the result \"e\".");
    }
}

TEST(TrxReader, OutputAnnotations) {
    // The blanks and line breaks inside this raw string are part of the test, since trimming
    // differs between the elements; do not reindent it.
    const auto report = readTrx(run(unitTest("1", "C"), R"(
<UnitTestResult testId='1' testName='t' outcome='Failed'><Output>
  <StdOut>  first line
second line  </StdOut>
  <StdErr>   </StdErr>
  <ErrorInfo><Message> a &lt; b &amp; c </Message><StackTrace>a &lt; b &amp; c</StackTrace></ErrorInfo>
  <ErrorInfo><Message> same text </Message><StackTrace>same text</StackTrace></ErrorInfo>
  <ErrorInfo><Message>m</Message><StackTrace>  at X()
</StackTrace></ErrorInfo>
  <Exception> System.Exception: boom </Exception>
  <TextMessages><Message> one </Message><Other/><Message>two</Message><Message>three</Message></TextMessages>
  <TextMessages><Message>again</Message></TextMessages>
  <DebugTrace>trace</DebugTrace>
  <Unknown>x</Unknown>
</Output></UnitTestResult>)"));
    const Case& t = caseAt(*report, {"C"}, "t");
    // StdErr holds only blanks and Unknown is no recognised element, so neither gives an
    // annotation. The numbering of text messages starts again with each TextMessages element,
    // which is why "01. TextMessages" occurs twice, and the Other element between two messages
    // uses up no number.
    EXPECT_EQ(vxtest::annotationNames(t),
              (Names{"StdOut", "ErrorInfo", "ErrorInfo", "ErrorInfo", "Exception", "01. TextMessages", "02. TextMessages",
                     "03. TextMessages", "01. TextMessages", "DebugTrace"}));
    // Output loses only its trailing blanks. The leading ones stay, because they may be
    // indentation that belongs to the text.
    EXPECT_EQ(vxtest::contentOf(annotationOf(t, "StdOut")), "  first line\nsecond line");
    const auto& errors = t.annotations.find("ErrorInfo")->second;
    // The message is escaped, the trace is not; a trace that only repeats the message is not kept twice.
    EXPECT_EQ(errors[0]->description, "a &lt; b &amp; c");
    // Message and trace say the same here, yet the trace is kept: the escaped message "a &lt; b
    // &amp; c" is not equal to the plain trace "a < b & c". The next pair has nothing to escape,
    // so there the trace equals the trimmed message and is dropped.
    EXPECT_EQ(vxtest::contentOf(*errors[0]), "a < b & c");
    EXPECT_EQ(errors[1]->description, "same text");
    EXPECT_EQ(errors[1]->gzipContent(), "");
    EXPECT_EQ(vxtest::contentOf(*errors[2]), "  at X()");
    EXPECT_EQ(annotationOf(t, "Exception").level, AnnotationLevel::fatal);
    EXPECT_EQ(annotationOf(t, "Exception").description, "System.Exception: boom");
    // Both annotations named "01. TextMessages" are stored under one key, in document order: "one"
    // from the first element, "again" from the second.
    const auto& messages = t.annotations.find("01. TextMessages")->second;
    EXPECT_EQ(messages[0]->description, "one");
    EXPECT_EQ(messages[0]->level, AnnotationLevel::info);
    EXPECT_EQ(messages[1]->description, "again");
    EXPECT_EQ(annotationOf(t, "03. TextMessages").description, "three");
}

TEST(TrxReader, ManyTextMessagesKeepTheirOrderInTheirNames) {
    std::string messages;
    for (int i = 1; i <= 100; ++i) messages += "<Message>m" + std::to_string(i) + "</Message>";
    const auto report = readTrx(run(unitTest("1", "C"), "<UnitTestResult testId='1' testName='t'><Output><TextMessages>" +
                                                           messages + "</TextMessages></Output></UnitTestResult>"));
    const Case& t = caseAt(*report, {"C"}, "t");
    // Numbers are padded to at least two digits, so 9 becomes "09", while 100 takes three digits
    // and is not cut.
    EXPECT_EQ(annotationOf(t, "09. TextMessages").description, "m9");
    EXPECT_EQ(annotationOf(t, "99. TextMessages").description, "m99");
    EXPECT_EQ(annotationOf(t, "100. TextMessages").description, "m100");
}

TEST(TrxReader, InnerResultsAreTheCasesOfADataDrivenTest) {
    // Only the outer result carries a testId; the inner ones take class and description from it.
    // The second inner result has no testName either and appears under the outer name "Rows", with
    // its own outcome. "Second" stays a case itself because its first InnerResults is empty and
    // the filled one after it is ignored.
    const auto report = readTrx(run(unitTest("1", "C", "t.dll", "<Description>rows</Description>"), R"(
<UnitTestResult testId='1' testName='Rows' outcome='Failed'><InnerResults>
  <UnitTestResult testName='Rows (1)' outcome='Passed' duration='00:00:00.25'/>
  <UnitTestResult outcome='Failed'><InnerResults><UnitTestResult testName='deeper' outcome='Passed'/></InnerResults></UnitTestResult>
  <Other testName='x'/>
</InnerResults></UnitTestResult>
<UnitTestResult testId='1' testName='Empty' outcome='Passed'><InnerResults><Other/></InnerResults></UnitTestResult>
<UnitTestResult testId='1' testName='Second' outcome='Passed'><InnerResults/><InnerResults><UnitTestResult testName='not read'/></InnerResults></UnitTestResult>)"));
    // Inner results need no id and are not searched further; an outer result without a
    // recognised inner result is a case itself; only the first InnerResults counts.
    EXPECT_EQ(vxtest::caseList(*report),
              (Cases{"C/Rows (1) passed", "C/Rows failed", "C/Empty passed", "C/Second passed"}));
    EXPECT_EQ(caseAt(*report, {"C"}, "Rows").description, "rows");
    // 0.25 s is 250 ms, read from the inner result's own attribute.
    EXPECT_DOUBLE_EQ(caseAt(*report, {"C"}, "Rows (1)").duration, 250);
}

TEST(TrxReader, AResultWithoutIdFailsTheFile) {
    // The loop covers an absent testId and an empty one. A valid result comes first in the
    // document, which shows that one bad result fails the whole read instead of being left out.
    // Contrast an id that is present but unknown, which is accepted and lands in "~nameless~".
    for (const std::string id : {"", " testId=''"}) {
        try {
            readTrx(run(unitTest("1", "C"), "<UnitTestResult testId='1' testName='a'/><UnitTestResult" + id +
                                                 " testName='b'/>"));
            FAIL() << "a result without id was read";
        } catch (const zol::ErrorBase& error) {
            EXPECT_STREQ(error.what(), "Case element does not have an id");
        }
    }
}

TEST(TrxReader, TimesAndClassSuites) {
    // Class A has two results that disagree on computer and time, B has neither a start time nor a
    // real machine name, and the third definition has an empty class name.
    const auto report = readTrx(run(unitTest("1", "A") + unitTest("2", "B") + unitTest("3", ""), R"(
<UnitTestResult testId='1' testName='a1' computerName='ci-7' startTime='2024-01-02T03:04:05Z'/>
<UnitTestResult testId='1' testName='a2' computerName='other' startTime='2024-01-02T03:09:00Z'/>
<UnitTestResult testId='2' testName='b1' computerName='localhost'/>
<UnitTestResult testId='3' testName='n1'/>)",
                                    "<Times start='2024-01-02T03:00:00Z'/>"));
    EXPECT_EQ(report->start_time, "2024-01-02T03:00:00Z");
    // The first result of a class sets its runner and start; later ones leave them.
    const Suite& a = suiteAt(*report, {"A"});
    EXPECT_EQ(a.runner, "ci-7");
    EXPECT_EQ(a.start_time, "2024-01-02T03:04:05Z");
    EXPECT_EQ(caseAt(*report, {"A"}, "a2").start_time, "2024-01-02T03:09:00Z");
    const Suite& b = suiteAt(*report, {"B"});
    // "localhost" says nothing about which machine ran the test, so it is treated as no runner.
    EXPECT_EQ(b.runner, "");
    EXPECT_EQ(b.start_time, "2024-01-02T03:00:00Z");  // from the report suite it sits in
    // A definition without a class name lands in "~nameless~".
    EXPECT_EQ(vxtest::caseList(*report), (Cases{"A/a1 not_applicable", "A/a2 not_applicable", "B/b1 not_applicable",
                                                "~nameless~/n1 not_applicable"}));
}

TEST(TrxReader, ARunWithoutResultsGivesNoSuites) {
    // Suites come from results, not from definitions: class "C" is defined here, but nothing ran
    // in it.
    const auto report = readTrx("<TestRun><TestDefinitions>" + unitTest("1", "C") + "</TestDefinitions></TestRun>");
    EXPECT_TRUE(report->suites.empty());
    EXPECT_TRUE(report->custom_data.empty());
}

// Result files lie below the deployment folder: <deployment>/In/<relativeResultsDirectory>/<path>.
TEST(TrxReader, ResultFilesAttachRegularFilesOnly) {
    vxtest::TempDir dir;
    // The document has no TestSettings, so the deployment folder is the report's path without its
    // extension: run.trx gives "run", and the files are expected in run/In/r1.
    const fs::path in = dir.path() / "run" / "In" / "r1";
    dir.write("run/In/r1/logs/app.log", "log text");
    fs::create_directories(in / "folder");
    // Opening a pipe for reading blocks until a writer appears, so the reader has to look at the
    // file type before it opens anything; otherwise this test would hang rather than fail.
    ASSERT_EQ(::mkfifo((in / "pipe").c_str(), 0600), 0);
    const auto report = readTrx(run(unitTest("1", "C"), R"(
<UnitTestResult testId='1' testName='t' relativeResultsDirectory='r1'><ResultFiles>
  <ResultFile path='logs/app.log'/><ResultFile path='missing.png'/><ResultFile path='folder'/><ResultFile path='pipe'/>
  <Other path='logs/app.log'/>
</ResultFiles></UnitTestResult>)"),
                                (dir.path() / "run.trx").string());
    const Case& t = caseAt(*report, {"C"}, "t");
    // An annotation is named after the last part of the path, so "logs/app.log" becomes "app.log".
    // Entries that cannot be attached still get an annotation, and the Other element gives none
    // even though its path exists.
    EXPECT_EQ(vxtest::annotationNames(t), (Names{"app.log", "missing.png", "folder", "pipe"}));
    const auto& log = annotationOf(t, "app.log");
    EXPECT_EQ(log.description, (in / "logs/app.log").string());
    EXPECT_EQ(log.file, "file://" + (in / "logs/app.log").string());
    EXPECT_EQ(vxtest::contentOf(log), "log text");
    EXPECT_EQ(log.level, AnnotationLevel::info);

    const auto& missing = annotationOf(t, "missing.png");
    EXPECT_EQ(missing.level, AnnotationLevel::warn);
    EXPECT_EQ(missing.file, "");
    // The full resolved path is quoted, so a reader of the report can see where the file was
    // looked for.
    EXPECT_EQ(missing.description, "The system cannot find the path specified: \"" + (in / "missing.png").string() + "\"");
    for (const char* name : {"folder", "pipe"}) {
        const auto& other = annotationOf(t, name);
        EXPECT_EQ(other.level, AnnotationLevel::warn) << name;
        EXPECT_EQ(other.file, "") << name;
        EXPECT_EQ(other.gzipContent(), "") << name;
        EXPECT_EQ(other.description, "The specified path is not a regular file: \"" + (in / name).string() + "\"");
    }
}

TEST(TrxReader, TheDeploymentFolderOfTheRunSettings) {
    vxtest::TempDir dir;
    // Neither result names a relativeResultsDirectory, so the files lie directly in "In". Each
    // file exists below only one of the two roots, which shows which root was used.
    dir.write("out/deploy/In/a.txt", "relative");
    dir.write("abs/In/b.txt", "absolute");
    const std::string results =
        "<UnitTestResult testId='1' testName='t'><ResultFiles><ResultFile path='a.txt'/><ResultFile path='b.txt'/>"
        "</ResultFiles></UnitTestResult>";
    // A relative root is resolved against the report's folder: "deploy" beside out/run.trx gives
    // out/deploy/In/a.txt. The first Deployment element decides, even when another element stands
    // before it.
    const auto relative = readTrx(run(unitTest("1", "C"), results,
                                      "<TestSettings><Other/><Deployment runDeploymentRoot='deploy'/>"
                                      "<Deployment runDeploymentRoot='ignored'/></TestSettings>"),
                                  (dir.path() / "out/run.trx").string());
    EXPECT_EQ(vxtest::contentOf(annotationOf(caseAt(*relative, {"C"}, "t"), "a.txt")), "relative");
    // An absolute root is taken as it is, whatever the report's folder. a.txt exists only below
    // the relative root, so here it becomes a warning.
    const auto absolute =
        readTrx(run(unitTest("1", "C"), results,
                    "<TestSettings><Deployment runDeploymentRoot='" + (dir.path() / "abs").string() + "'/></TestSettings>"),
                (dir.path() / "out/run.trx").string());
    EXPECT_EQ(vxtest::contentOf(annotationOf(caseAt(*absolute, {"C"}, "t"), "b.txt")), "absolute");
    EXPECT_EQ(annotationOf(caseAt(*absolute, {"C"}, "t"), "a.txt").level, AnnotationLevel::warn);
}

TEST(TrxReader, ClassesSitInTheFoldersOfTheirProjects) {
    vxtest::TempDir dir;
    const fs::path root = dir.path() / "src";
    // The class is declared in app/tests while its assembly lies under proj, so the two possible
    // folders differ and the result shows that the source file wins over the assembly.
    dir.write("src/app/tests/Found.cs", "namespace Lib.Tests {\n  public class FoundTests {\n  }\n}\n");
    fs::create_directories(root / "proj/bin/Debug/net8.0");
    const std::string assembly = (root / "proj/bin/Debug/net8.0/proj.dll").string();
    // Ids 2 and 3 define the same class in different assemblies, and both results must end up
    // under proj. The elsewhere and scripts folders are never created, so a folder can be worked
    // out from the path alone. The last assembly lies beside the source root, not below it, and
    // its class gets no folder.
    const std::string definitions = unitTest("1", "Lib.Tests.FoundTests", assembly) +
                                    unitTest("2", "Lib.Tests.Other", assembly) +
                                    unitTest("3", "Lib.Tests.Other", (root / "elsewhere/x.dll").string()) +
                                    unitTest("4", "Script", (root / "scripts/run.js").string()) +
                                    unitTest("5", "Outside", (dir.path() / "bin/o.dll").string());
    const std::string results =
        "<UnitTestResult testId='1' testName='f'/><UnitTestResult testId='2' testName='o'/>"
        "<UnitTestResult testId='3' testName='o2'/><UnitTestResult testId='4' testName='s'/>"
        "<UnitTestResult testId='5' testName='x'/>";
    const auto placed = readTrx(run(definitions, results, "<Times start='2024-05-06T07:08:09Z'/>"),
                                "/reports/run.trx", root.string());
    // Found in a C# file: the file's folder; not found: the project folder above "bin"; a class
    // defined twice keeps its first assembly; other files: their folder; never above the root.
    EXPECT_EQ(vxtest::caseList(*placed),
              (Cases{"app/tests/Lib.Tests.FoundTests/f not_applicable", "proj/Lib.Tests.Other/o not_applicable",
                     "proj/Lib.Tests.Other/o2 not_applicable", "scripts/Script/s not_applicable",
                     "Outside/x not_applicable"}));
    // Once the class is found in a C# file, that file replaces the assembly as the suite's source.
    EXPECT_EQ(suiteAt(*placed, {"app", "tests", "Lib.Tests.FoundTests"}).source_file,
              (root / "app/tests/Found.cs").string());
    // Folder suites have no result of their own to take a time from; they show the start of the
    // run.
    EXPECT_EQ(suiteAt(*placed, {"proj"}).start_time, "2024-05-06T07:08:09Z");
    EXPECT_EQ(suiteAt(*placed, {"proj"}).type, SuiteType::folder);

    // Without a source root every class sits right under the report.
    const auto flat = readTrx(run(definitions, results));
    EXPECT_EQ(vxtest::caseList(*flat),
              (Cases{"Lib.Tests.FoundTests/f not_applicable", "Lib.Tests.Other/o not_applicable",
                     "Lib.Tests.Other/o2 not_applicable", "Script/s not_applicable", "Outside/x not_applicable"}));
}

}  // namespace

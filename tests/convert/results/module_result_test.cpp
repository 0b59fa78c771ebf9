// The Result/Module/TestCase reader on a file in the form compatibility-suite runners write
// (tests/data/module_result) and on small documents for each rule.
#include "convert/results/module_result.h"
#include "results_reading.h"

#include "report/fake_clock.h"
#include "support/scoped_cwd.h"

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using zol::reporter::AnnotationLevel;
using zol::reporter::Case;
using zol::reporter::CaseStatus;
using zol::reporter::Suite;
using Cases = std::vector<std::string>;

const fs::path kData = fs::absolute(fs::path(VX_TEST_DATA_DIR) / "module_result").lexically_normal();
const std::string kArm64 = "CtsGestureTestCases (arm64-v8a)";
const std::string kArm32 = "CtsGestureTestCases (armeabi-v7a)";

TEST(ModuleResultFile, ModulesPerAbiRunOneAfterTheOther) {
    const vxtest::ScopedWorkingFolder cwd(kData);  // the file names its logs relative to this folder
    const auto report = vxtest::convertFile((kData / "test_result.xml").string());
    EXPECT_EQ(vxtest::caseList(*report),
              (Cases{kArm64 + "/android.gesture.cts.GestureTest/testGetBoundingBox passed",
                     kArm64 + "/android.gesture.cts.GestureTest/testGetLength failed",
                     kArm64 + "/android.gesture.cts.GestureTest/testSkipped not_applicable",
                     kArm64 + "/android.gesture.cts.GestureStorageTest/testLoad passed",
                     kArm32 + "/android.gesture.cts.GestureTest/testGetBoundingBox errored",
                     kArm32 + "/android.gesture.cts.GestureTest/testGetLength errored"}));
    const Suite& arm64 = vxtest::suiteAt(*report, {kArm64});
    EXPECT_EQ(arm64.effectiveType(), zol::reporter::SuiteType::folder);
    EXPECT_EQ(arm64.start_time, "2017-05-09T19:43:29");
    EXPECT_EQ(vxtest::suiteAt(*report, {kArm32}).start_time, "2017-05-09T19:44:30");  // 61 s later
    EXPECT_EQ(arm64.suites.count("android.gesture.cts.EmptyTest"), 0u);

    const Suite& gesture = vxtest::suiteAt(arm64, {"android.gesture.cts.GestureTest"});
    EXPECT_EQ(gesture.effectiveType(), zol::reporter::SuiteType::automatic);
    EXPECT_EQ(gesture.start_time, arm64.start_time);
    const Case& length = vxtest::caseAt(gesture, {}, "testGetLength");
    EXPECT_EQ(length.duration, 15250.0);  // 61 s shared by 4 tests
    EXPECT_TRUE(length.duration_fixed);
    EXPECT_EQ(length.start_time, arm64.start_time);
    EXPECT_EQ(vxtest::caseAt(*report, {kArm32, "android.gesture.cts.GestureTest"}, "testGetLength").duration, 26000.0);

    const auto& failure = vxtest::annotationOf(length, "Failure");
    EXPECT_EQ(failure.level, AnnotationLevel::error);
    EXPECT_EQ(failure.description, "junit.framework.AssertionFailedError: expected:<1> but was:<2>");
    EXPECT_EQ(vxtest::contentOf(failure),
              "junit.framework.AssertionFailedError: expected:<1> but was:<2>\n"
              "\tat android.gesture.cts.GestureTest.testGetLength(GestureTest.java:61)");
    const auto& logcat = vxtest::annotationOf(length, "Logcat");
    EXPECT_EQ(logcat.file, "file://" + (kData / "logs/testGetLength-logcat.txt").string());
    EXPECT_EQ(vxtest::contentOf(logcat), "I/TestRunner: started: testGetLength\nE/TestRunner: failed: testGetLength\n");
    const auto& screenshot = vxtest::annotationOf(length, "Screenshot");
    EXPECT_EQ(screenshot.file_name, "testGetLength.png");
    EXPECT_EQ(screenshot.mime_type, "image/png");

    const Case& load = vxtest::caseAt(arm64, {"android.gesture.cts.GestureStorageTest"}, "testLoad");
    EXPECT_EQ(vxtest::annotationOf(load, "load_time").description, "12, 14 ms [GestureStorageTest#testLoad:42]");
    EXPECT_EQ(vxtest::annotationOf(load, "load_time").level, AnnotationLevel::info);
}

std::string result(const std::string& modules, const std::string& start = "0") {
    return R"(<Result suite_name="S" report_version="5.0" start=")" + start + "\">" + modules + "</Result>";
}

TEST(ModuleResultDocuments, ModulesRepeatedAndTestsWithoutNames) {
    vxtest::TempDir dir;
    const auto report = vxtest::convertDocument(
        dir, result(R"(<Module name="M" abi="x" runtime="1000" total_tests="4"><TestCase name="T">
  <Test result="pass"/><Test result="fail"/></TestCase></Module>
<Module name="M" abi="x" runtime="5000" total_tests="0"><TestCase name="U"><Test name="u" result="pass"/></TestCase></Module>
<Module name="N" runtime="oops" total_tests="2"><TestCase name="V"><Test name="v"/></TestCase></Module>
<Other/>)",
                    "1494359009542"));
    // Tests without a name read into one case, whose status the last of them sets.
    EXPECT_EQ(vxtest::caseList(*report), (Cases{"M (x)/T/~nameless~ failed", "M (x)/U/u passed", "N ()/V/v not_applicable"}));
    const Suite& m = vxtest::suiteAt(*report, {"M (x)"});
    EXPECT_EQ(m.start_time, "2017-05-09T19:43:29");  // the first module's start stays
    EXPECT_EQ(vxtest::caseAt(m, {"T"}, "~nameless~").duration, 250.0);
    EXPECT_EQ(vxtest::caseAt(m, {"U"}, "u").duration, 0.0);  // no tests counted
    EXPECT_EQ(vxtest::suiteAt(*report, {"N ()"}).start_time, "2017-05-09T19:43:35");
}

TEST(ModuleResultDocuments, StartsPastTheCalendarKeepTheSuitesOwn) {
    const FakeClock clock;  // the start every new suite is given
    const std::string own = "2024-05-01T13:45:07";
    const struct {
        const char* start;
        std::string first, second;  // the second module starts 61 s after the first
    } rows[] = {
        {"1494359009542", "2017-05-09T19:43:29", "2017-05-09T19:44:30"},
        {"253402300738000", "9999-12-31T23:58:58", "9999-12-31T23:59:59"},
        {"253402300799000", "9999-12-31T23:59:59", own},
        {"253402300800000", own, own},
        {"12345678901234567", own, own},
        {"9223372036854775807", own, own},
        {"18446744073709551615", own, own},  // a later module does not wrap round to 1970
    };
    vxtest::TempDir dir;
    for (const auto& row : rows) {
        const auto report = vxtest::convertDocument(
            dir, result(R"(<Module name="A" runtime="61000" total_tests="1"><TestCase name="T"><Test name="t" result="pass"/></TestCase></Module>
<Module name="B"><TestCase name="T"><Test name="t" result="pass"/></TestCase></Module>)",
                        row.start));
        EXPECT_EQ(vxtest::suiteAt(*report, {"A ()"}).start_time, row.first) << row.start;
        EXPECT_EQ(vxtest::caseAt(*report, {"A ()", "T"}, "t").start_time, row.first) << row.start;
        EXPECT_EQ(vxtest::suiteAt(*report, {"B ()"}).start_time, row.second) << row.start;
    }
}

TEST(ModuleResultDocuments, FailuresThatStoppedTheRunAndMetrics) {
    vxtest::TempDir dir;
    const auto report = vxtest::convertDocument(
        dir, result(R"(<Module name="M" abi="a"><TestCase name="T">
  <Test name="crashed" result="fail"><Failure message="Test failed to run to completion. Reason: crash"/></Test>
  <Test name="passed" result="pass"><Failure message="Test failed to run to completion."/></Test>
  <Test name="failed" result="fail"><Failure message="same"><StackTrace>same</StackTrace></Failure></Test>
  <Test name="metric" result="pass"><Summary><Metric message="m"><Value> 1 </Value><Value>2</Value></Metric></Summary></Test>
</TestCase></Module>)"));
    const Suite& t = vxtest::suiteAt(*report, {"M (a)", "T"});
    EXPECT_EQ(vxtest::caseAt(t, {}, "crashed").status, CaseStatus::errored);
    EXPECT_EQ(vxtest::caseAt(t, {}, "passed").status, CaseStatus::passed);
    const auto& same = vxtest::annotationOf(vxtest::caseAt(t, {}, "failed"), "Failure");
    EXPECT_EQ(vxtest::caseAt(t, {}, "failed").status, CaseStatus::failed);
    EXPECT_EQ(same.gzipContent(), "");  // a stack trace that only repeats the message is not kept
    EXPECT_EQ(vxtest::annotationOf(vxtest::caseAt(t, {}, "metric"), "m").description, "1, 2  []");
}

// Log and screenshot files are read only when they are regular files, as TRX result files are:
// anything else there is a warning, never read.
TEST(ModuleResultDocuments, LogFilesAreRegularFilesAndAddressesAreOnlyLinked) {
    vxtest::TempDir dir;
    dir.write("logs/folder/x", "");
    dir.write("logs/app.log", "log text");
    const fs::path pipe = dir.path() / "logs/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string logs = (dir.path() / "logs").string();
    const auto report = vxtest::convertDocument(
        dir, result(R"(<Module name="M" abi="a"><TestCase name="T">
  <Test name="blank" result="fail"><Logcat>   </Logcat></Test>
  <Test name="regular" result="fail"><Logcat> )" + logs + R"(/app.log </Logcat></Test>
  <Test name="folder" result="fail"><Logcat>)" + logs + R"(/folder</Logcat></Test>
  <Test name="pipe" result="fail"><Screenshot>)" + pipe.string() + R"(</Screenshot></Test>
  <Test name="missing" result="fail"><Screenshot>)" + logs + R"(/gone.png</Screenshot></Test>
  <Test name="address" result="fail"><Screenshot>https://user:secret@results.invalid/shot.png</Screenshot></Test>
</TestCase></Module>)"));
    const Suite& t = vxtest::suiteAt(*report, {"M (a)", "T"});
    EXPECT_TRUE(vxtest::caseAt(t, {}, "blank").annotations.empty());  // an empty path names nothing

    const auto& regular = vxtest::annotationOf(vxtest::caseAt(t, {}, "regular"), "Logcat");
    EXPECT_EQ(regular.file, "file://" + logs + "/app.log");
    EXPECT_EQ(zol::reporter::gzipDecompress(regular.gzipContent()), "log text");
    EXPECT_EQ(regular.level, AnnotationLevel::info);

    const struct {
        const char* test;
        const char* annotation;
        std::string path;
    } irregular[] = {{"folder", "Logcat", logs + "/folder"}, {"pipe", "Screenshot", pipe.string()}};
    for (const auto& row : irregular) {
        const auto& other = vxtest::annotationOf(vxtest::caseAt(t, {}, row.test), row.annotation);
        EXPECT_EQ(other.level, AnnotationLevel::warn) << row.test;
        EXPECT_EQ(other.description, "The specified path is not a regular file: \"" + row.path + "\"");
        EXPECT_EQ(other.file, "") << row.test;
        EXPECT_FALSE(other.hasContent()) << row.test;
    }

    // A missing file keeps its address and shows why it has no content.
    const auto& missing = vxtest::annotationOf(vxtest::caseAt(t, {}, "missing"), "Screenshot");
    EXPECT_EQ(missing.file, "file://" + logs + "/gone.png");
    EXPECT_EQ(zol::reporter::gzipDecompress(missing.gzipContent()), "The system cannot find the file specified.");

    const auto& shot = vxtest::annotationOf(vxtest::caseAt(t, {}, "address"), "Screenshot");
    EXPECT_TRUE(shot.link_file);
    EXPECT_FALSE(shot.hasContent());
    EXPECT_EQ(shot.file, "https://results.invalid/shot.png");
}

TEST(ModuleResultDocuments, NamesTheDispatchAndTheReaderRequire) {
    vxtest::TempDir dir;
    EXPECT_EQ(vxtest::conversionError(dir, result(R"(<Module abi="a"/>)")), "Module element does not have a name");
    EXPECT_EQ(vxtest::conversionError(dir, result(R"(<Module name="M"><TestCase/></Module>)")),
              "TestCase element does not have a name");
    EXPECT_EQ(vxtest::conversionError(dir, R"(<Result suite_name="S"><Module name="M"/></Result>)"),
              "Unknown root element.");
}

}  // namespace

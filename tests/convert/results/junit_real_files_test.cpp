// The JUnit reader on files written by real producers: GoogleTest, CTest, pytest and mocha
// (tests/data/junit, made by regenerate.sh there).
#include "junit_reading.h"

#include "support/scoped_cwd.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zol::reporter::Annotation;
using zol::reporter::AnnotationLevel;
using zol::reporter::Case;
using zol::reporter::CaseStatus;
using zol::reporter::Suite;
using Cases = std::vector<std::string>;

const std::string kData = std::string(VX_TEST_DATA_DIR) + "/junit";

const Case& caseAt(const Suite& root, std::initializer_list<std::string> suites, const std::string& name) {
    const Suite* suite = vxtest::suiteAt(root, suites);
    if (!suite) throw std::runtime_error("no suite for case " + name);
    const Case* testCase = suite->cases.first(name);
    if (!testCase) throw std::runtime_error("no case " + name);
    return *testCase;
}

const Annotation& annotationOf(const Case& testCase, const std::string& name) {
    const Annotation* annotation = testCase.annotations.first(name);
    if (!annotation) throw std::runtime_error("no annotation " + name + " on " + testCase.name);
    return *annotation;
}

std::string commentText(const Annotation& annotation, const std::string& label) {
    const auto* entry = annotation.comments.find(label);
    return entry ? entry->second.front()->description : "(none)";
}

TEST(JUnitRealFiles, GoogleTest) {
    auto read = vxtest::readJUnitFile(kData + "/gtest/gtest.xml");
    const Suite& root = *read.suite;
    EXPECT_EQ(read.producer, "gtest");
    EXPECT_EQ(vxtest::caseList(root),
              (Cases{"Arithmetic/Adds passed", "Arithmetic/Waits passed", "Arithmetic/FailsTwice failed",
                     "Arithmetic/Skips not_applicable", "Arithmetic/DISABLED_Later not_applicable",
                     "Output/RecordsProperty passed", "Typed/0/DefaultIsZero passed", "Typed/1/DefaultIsZero passed",
                     "Small/Values/IsSmall/0 passed", "Small/Values/IsSmall/1 passed",
                     "Small/Values/IsSmall/2 failed"}));

    const Case& waits = caseAt(root, {"Arithmetic"}, "Waits");
    EXPECT_TRUE(waits.duration_fixed);
    EXPECT_GE(waits.duration, 60 * 0.9);
    EXPECT_LT(waits.duration, 10000);
    EXPECT_GE(vxtest::suiteAt(root, {"Arithmetic"})->duration, waits.duration);

    const Case& failsTwice = caseAt(root, {"Arithmetic"}, "FailsTwice");
    const Annotation& first = annotationOf(failsTwice, "01. failure");
    const Annotation& second = annotationOf(failsTwice, "02. failure");
    EXPECT_EQ(first.level, AnnotationLevel::error);
    EXPECT_EQ(first.description,
              "Assertion: Expected equality of these values:\n  1 + 1\n    Which is: 2\n  3");
    EXPECT_NE(vxtest::gunzip(first.gzipContent()).find("first check"), std::string::npos);
    EXPECT_EQ(first.mime_type, "text/plain");
    EXPECT_NE(vxtest::gunzip(second.gzipContent()).find("second check"), std::string::npos);

    EXPECT_EQ(caseAt(root, {"Arithmetic"}, "Skips").description, "gtest/sample_gtest.cc:20\nnot on this platform");
    EXPECT_EQ(caseAt(root, {"Output"}, "RecordsProperty").custom_data.at("owner"), "team-a");
    EXPECT_EQ(caseAt(root, {"Output"}, "RecordsProperty").custom_data.count("status"), 0u);

    // Parameters of typed and value-parameterised tests describe their suite once each.
    const Annotation* values = vxtest::suiteAt(root, {"Small/Values"})->annotations.first("Context");
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(commentText(*values, "value_param0"), "1");
    EXPECT_EQ(commentText(*values, "value_param2"), "12");
    EXPECT_EQ(commentText(*vxtest::suiteAt(root, {"Typed/1"})->annotations.first("Context"), "type_paramDefaultIsZero"),
              "double");
    EXPECT_EQ(vxtest::suiteAt(root, {"Arithmetic"})->annotations.count("Context"), 0u);
}

TEST(JUnitRealFiles, GoogleTestSuitesFindTheirSourceFile) {
    // The lookup name is the suite name before "/": "Typed/0" is declared by TYPED_TEST_SUITE(Typed, ...).
    auto read = vxtest::readJUnitFile(kData + "/gtest/gtest.xml", kData + "/gtest", kData);
    for (const char* name : {"Arithmetic", "Output", "Typed/0", "Small/Values"}) {
        const Suite* suite = vxtest::suiteAt(*read.suite, {name});
        ASSERT_NE(suite, nullptr) << name;
        EXPECT_EQ(suite->source_file, "gtest/sample_gtest.cc") << name;
    }
}

TEST(JUnitRealFiles, CTest) {
    auto read = vxtest::readJUnitFile(kData + "/ctest/ctest.xml");
    const Suite& root = *read.suite;
    EXPECT_EQ(read.producer, "");
    // CTest names each test's class after the test, so every test gets a class suite of its own.
    EXPECT_EQ(vxtest::caseList(root),
              (Cases{"passes/passes passed", "fails/fails failed", "skips/skips not_applicable",
                     "disabled/disabled not_applicable", "missing/missing not_applicable",
                     "times_out/times_out failed"}));
    EXPECT_EQ(caseAt(root, {"skips"}, "skips").description, "SKIP_RETURN_CODE=77");
    EXPECT_EQ(caseAt(root, {"missing"}, "missing").description, "Unable to find executable");
    EXPECT_EQ(vxtest::gunzip(annotationOf(caseAt(root, {"passes"}, "passes"), "system-out").gzipContent()), "all good");
    EXPECT_EQ(vxtest::gunzip(annotationOf(caseAt(root, {"fails"}, "fails"), "system-out").gzipContent()), "broken");
    EXPECT_EQ(annotationOf(caseAt(root, {"fails"}, "fails"), "01. failure").description, "Assertion: ");
    EXPECT_GE(caseAt(root, {"times_out"}, "times_out").duration, 900);
}

TEST(JUnitRealFiles, Pytest) {
    auto read = vxtest::readJUnitFile(kData + "/pytest/pytest.xml");
    const Suite& root = *read.suite;
    EXPECT_EQ(read.producer, "pytest");
    // The "pytest" suite keeps no case: every case goes to the class suite of its module or class.
    EXPECT_EQ(vxtest::caseList(root),
              (Cases{"tests.test_sample/test_passes passed", "tests.test_sample/test_fails failed",
                     "tests.test_sample/test_prints_and_fails failed",
                     "tests.test_sample/test_fixture_error errored",
                     "tests.test_sample/test_skipped not_applicable",
                     "tests.test_sample/test_expected_failure not_applicable",
                     "tests.test_sample/test_unexpected_pass passed",
                     "tests.test_sample/test_records_property passed",
                     "tests.test_sample.TestGroup/test_method passed",
                     "tests.test_sample.TestGroup/test_param[1] passed",
                     "tests.test_sample.TestGroup/test_param[2] failed"}));
    const Suite& module = *vxtest::suiteAt(root, {"tests.test_sample"});
    EXPECT_EQ(module.runner, "vm");

    struct Outcome {
        const char* name;
        const char* annotation;
        const char* description;
    };
    const Outcome outcomes[] = {
        {"test_fails", "01. failure", "Assertion: assert 3 == 4"},
        {"test_prints_and_fails", "01. failure", "ValueError: bad input"},
        {"test_fixture_error", "01. error", "Error: failed on setup with \"RuntimeError: fixture exploded\""},
    };
    for (const Outcome& outcome : outcomes) {
        const Annotation& annotation = annotationOf(*module.cases.first(outcome.name), outcome.annotation);
        EXPECT_EQ(annotation.description, outcome.description) << outcome.name;
        EXPECT_NE(vxtest::gunzip(annotation.gzipContent()).find("tests/test_sample.py:"), std::string::npos);
    }
    EXPECT_EQ(annotationOf(*module.cases.first("test_fixture_error"), "01. error").level, AnnotationLevel::fatal);
    EXPECT_EQ(module.cases.first("test_skipped")->description, "not today");
    EXPECT_EQ(module.cases.first("test_expected_failure")->description, "xfailed: known bug");
    const Case& slow = *module.cases.first("test_records_property");
    EXPECT_EQ(slow.custom_data.at("ticket"), "VX-7");
    EXPECT_GE(slow.duration, 60 * 0.9);
    EXPECT_EQ(annotationOf(*vxtest::suiteAt(root, {"tests.test_sample.TestGroup"})->cases.first("test_param[2]"),
                           "01. failure")
                  .description,
              "Assertion: assert 2 &lt; 2");
}

TEST(JUnitRealFiles, PytestModulesAreFoundBelowTheSourceRoot) {
    // The module path is tried in the working folder first, so work where nothing is.
    vxtest::TempDir elsewhere;
    vxtest::ScopedWorkingFolder cwd(elsewhere.path());
    auto read = vxtest::readJUnitFile(kData + "/pytest/pytest.xml", kData + "/pytest", kData + "/pytest");
    const Suite& root = *read.suite;
    EXPECT_EQ(vxtest::caseList(root).front(), "tests/test_sample/test_passes passed");
    for (const char* name : {"test_sample", "test_sample.TestGroup"}) {
        const Suite* suite = vxtest::suiteAt(root, {"tests", name});
        ASSERT_NE(suite, nullptr) << name;
        EXPECT_EQ(suite->source_file, "tests/test_sample.py") << name;
    }
    EXPECT_EQ(vxtest::suiteAt(root, {"tests", "test_sample.TestGroup"})->cases.objectCount(), 3u);
}

TEST(JUnitRealFiles, SourceRootFromTheEntryMetadata) {
    // Through the root-element dispatch, as a push reads the file with "{<folder>}" after it.
    vxtest::TempDir elsewhere;
    vxtest::ScopedWorkingFolder cwd(elsewhere.path());
    auto suite = vxtest::convertFile(kData + "/pytest/pytest.xml", kData + "/pytest");
    EXPECT_EQ(vxtest::caseList(*suite).front(), "tests/test_sample/test_passes passed");
    EXPECT_EQ(suite->custom_data.count("__VX_invalid"), 0u);
}

TEST(JUnitRealFiles, PytestOutputAndFileAttributes) {
    auto read = vxtest::readJUnitFile(kData + "/pytest/pytest-xunit1.xml");
    const Suite& module = *vxtest::suiteAt(*read.suite, {"tests.test_sample"});
    EXPECT_EQ(module.source_file, "tests/test_sample.py");
    const Case& printing = *module.cases.first("test_prints_and_fails");
    EXPECT_NE(vxtest::gunzip(annotationOf(printing, "system-out").gzipContent()).find("some output"), std::string::npos);
    EXPECT_NE(vxtest::gunzip(annotationOf(printing, "system-err").gzipContent()).find("to stderr"), std::string::npos);
    EXPECT_EQ(printing.custom_data.count("line"), 0u);
    EXPECT_EQ(printing.custom_data.count("file"), 0u);
}

TEST(JUnitRealFiles, PytestCollection) {
    auto read = vxtest::readJUnitFile(kData + "/pytest/collection.xml");
    const Suite& root = *read.suite;
    // A module that cannot be imported stays in the "pytest" suite as an errored case; a module
    // skipped while collected gets a class suite with the case "collection skipped".
    EXPECT_EQ(vxtest::caseList(root), (Cases{"pytest/tests.test_collect_error errored",
                                             "tests.test_module_skip/collection skipped not_applicable"}));
    const Annotation& error = annotationOf(caseAt(root, {"pytest"}, "tests.test_collect_error"), "01. error");
    EXPECT_EQ(error.description, "Error: collection failure");
    EXPECT_NE(vxtest::gunzip(error.gzipContent()).find("No module named 'no_such_module_anywhere'"), std::string::npos);
    EXPECT_NE(caseAt(root, {"tests.test_module_skip"}, "collection skipped").description.find("needs a GPU"),
              std::string::npos);
}

TEST(JUnitRealFiles, Mocha) {
    auto read = vxtest::readJUnitFile(kData + "/mocha/mocha.xml");
    const Suite& root = *read.suite;
    EXPECT_EQ(read.producer, "mocha");
    // The reporter writes the title path as the case name and the test title as the class: the
    // cases come back under their outermost describe block, nested blocks in the case name.
    EXPECT_EQ(vxtest::caseList(root), (Cases{"Calculator/adds passed", "Calculator/subtracts wrongly failed",
                                             "Calculator/memory throws failed"}));
    const Suite& calculator = *vxtest::suiteAt(root, {"Calculator"});
    EXPECT_TRUE(calculator.source_file.ends_with("/mocha/test/calc.spec.js"));
    EXPECT_EQ(annotationOf(*calculator.cases.first("memory throws"), "01. failure").description,
              "TypeError: memory is empty");
    EXPECT_EQ(annotationOf(*calculator.cases.first("subtracts wrongly"), "01. failure").description,
              "AssertionError: Expected values to be strictly equal:  2 !== 1");
    // The file handed from the dropped "memory" suite to later ones is scratch data.
    EXPECT_EQ(root.custom_data.count("__VX_file"), 0u);
    EXPECT_EQ(root.suites.count("Root Suite"), 0u);
}

}  // namespace

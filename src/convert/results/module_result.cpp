// Result/Module/TestCase files: modules run one after the other from the result's start, each
// module's run time shared evenly by its tests.
#include "convert/results/module_result.h"

#include "convert/reading.h"
#include "report/clock.h"
#include "report/file_info.h"
#include "report/attachment_fetch.h"
#include "system/error.h"
#include "system/saturating.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace zol {

using reporter::Annotation;
using reporter::AnnotationLevel;
using reporter::Case;
using reporter::CaseStatus;
using reporter::Suite;
using reporter::SuiteType;

namespace {

// A decimal attribute; a missing or unreadable one is 0.
std::uint64_t numberAttribute(const XmlContext& context, std::string_view name) {
    const std::string text = context.attributeValue(name);
    std::uint64_t value = 0;
    const char* begin = text.data();
    const auto [end, error] = std::from_chars(begin, begin + text.size(), value);
    return error == std::errc() ? value : 0;
}

CaseStatus statusOf(const std::string& result) {
    if (result == "pass") return CaseStatus::passed;
    if (result == "fail") return CaseStatus::failed;
    if (result == "timed_out") return CaseStatus::errored;
    return CaseStatus::not_applicable;
}

void readFailure(XmlContext& context, Case& testCase) {
    Annotation& failure = *testCase.annotations.add("Failure", false);
    failure.level = AnnotationLevel::error;
    failure.description = context.attributeValue("message");
    // The test did not fail an assertion: it never finished.
    if (testCase.status == CaseStatus::failed && failure.description.starts_with("Test failed to run to completion"))
        testCase.setStatus(CaseStatus::errored);
    forEachChild(context, [&](std::string_view) {
        const std::string trace = context.textContent();
        if (!trace.empty() && trace != failure.description) failure.setContent(trace, "text/plain");
    }, false, "StackTrace");
}

// A log or screenshot file named by the report. Only local regular files are read, as for the
// result files of other formats; an address is linked, never fetched.
void attachFile(XmlContext& context, Case& testCase, const std::string& name) {
    const std::string path = context.textContent(true);
    if (path.empty()) return;
    Annotation& annotation = *testCase.annotations.add(name, false);
    reporter::FileInfo info;
    info.file = path;
    info.link_file = reporter::isWebAddress(path);
    // A missing file still names its path; the annotation shows why it has no content.
    if (info.link_file || attachLocalFile(annotation, path) == LocalFile::missing) annotation.setFile(info);
}

void readMetric(XmlContext& context, Case& testCase) {
    std::string values;
    forEachChild(context, [&](std::string_view) {
        if (!values.empty()) values += ", ";
        values += context.textContent(true);
    }, false, "Value");
    Annotation& metric = *testCase.annotations.add(context.attributeValue("message"), false);
    metric.description =
        values + " " + context.attributeValue("score_unit") + " [" + context.attributeValue("source") + "]";
}

void readModule(XmlContext& context, Suite& report, std::uint64_t& start) {
    const std::string name = context.attributeValue("name");
    if (name.empty()) throw ErrorBase("Module element does not have a name");
    const std::uint64_t runtime = numberAttribute(context, "runtime");
    const std::uint64_t tests = numberAttribute(context, "total_tests");
    const double durationPerTest = tests == 0 ? 0.0 : static_cast<double>(runtime) / static_cast<double>(tests);

    Suite& module = *report.suites.add(name + " (" + context.attributeValue("abi") + ")", true);
    module.type = SuiteType::folder;
    if (module.children.empty()) {
        // To the second; a start past the calendar keeps the suite's own.
        if (std::string text = reporter::epochTimeText(start / 1000); !text.empty()) module.start_time = std::move(text);
    }
    forEachChild(context, [&](std::string_view) {
        const std::string caseName = context.attributeValue("name");
        if (caseName.empty()) throw ErrorBase("TestCase element does not have a name");
        Suite& suite = *module.suites.add(caseName, true);
        if (!module.start_time.empty()) suite.start_time = module.start_time;
        readModuleTestCase(context, suite, durationPerTest);
        if (suite.cases.empty()) module.suites.removeObject(&suite);
    }, false, "TestCase");
    // Modules past the end of every calendar stay there rather than wrapping round to 1970.
    start = saturatingAdd(start, runtime);
}

}  // namespace

void readModuleResult(XmlContext& context, Suite& report) {
    std::uint64_t start = numberAttribute(context, "start");
    forEachChild(context, [&](std::string_view) { readModule(context, report, start); }, true, "Module");
}

void readModuleTestCase(XmlContext& context, Suite& suite, double durationPerTest) {
    suite.type = SuiteType::automatic;
    forEachChild(context, [&](std::string_view) {
        const std::string name = context.attributeValue("name");
        Case& testCase = *suite.cases.add(name.empty() ? kNamelessName : name, true);
        testCase.fixDuration(durationPerTest);
        readModuleTest(context, testCase);
    }, false, "Test");
}

void readModuleTest(XmlContext& context, Case& testCase) {
    startWithSuite(testCase);
    testCase.setStatus(statusOf(context.attributeValue("result")));
    forEachChild(context, [&](std::string_view tag) {
        if (tag == "Failure") {
            readFailure(context, testCase);
        } else if (tag == "Logcat" || tag == "Screenshot") {
            attachFile(context, testCase, std::string(tag));
        } else if (tag == "Summary") {
            forEachChild(context, [&](std::string_view) { readMetric(context, testCase); }, false, "Metric");
        }
    });
}

}  // namespace zol

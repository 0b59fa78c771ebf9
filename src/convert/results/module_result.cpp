// Result/Module/TestCase files: modules run one after the other from the result's start, each
// module's run time shared evenly by its tests.
#include "convert/results/module_result.h"

#include "report/clock.h"
#include "report/file_info.h"
#include "report/attachment_fetch.h"
#include "system/error.h"

#include <boost/date_time/posix_time/conversion.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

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

// The start of a module, to the second, from milliseconds since 1970.
std::string startText(std::uint64_t milliseconds) {
    const auto seconds = static_cast<long>(milliseconds / 1000);
    return reporter::utcTimeText(boost::posix_time::from_time_t(0) + boost::posix_time::seconds(seconds));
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
    for (const XmlElement& child : context.current().children()) {
        if (child.name() != "StackTrace") continue;
        ElementScope scope(context, child);
        const std::string trace = context.textContent();
        if (!trace.empty() && trace != failure.description) failure.setContent(trace, "text/plain");
    }
}

// A log or screenshot file named by the report. Only local regular files are read; an address
// is linked, never fetched.
void attachFile(XmlContext& context, Case& testCase, const std::string& name) {
    const std::string path = context.textContent(true);
    if (path.empty()) return;
    reporter::FileInfo info;
    info.file = path;
    info.link_file = reporter::isWebAddress(path);
    testCase.annotations.add(name, false)->setFile(info);
}

void readMetric(XmlContext& context, Case& testCase) {
    std::string values;
    for (const XmlElement& child : context.current().children()) {
        if (child.name() != "Value") continue;
        ElementScope scope(context, child);
        if (!values.empty()) values += ", ";
        values += context.textContent(true);
    }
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
    if (module.children.empty()) module.start_time = startText(start);
    for (const XmlElement& child : context.current().children()) {
        if (child.name() != "TestCase") continue;
        ElementScope scope(context, child);
        const std::string caseName = context.attributeValue("name");
        if (caseName.empty()) throw ErrorBase("TestCase element does not have a name");
        Suite& suite = *module.suites.add(caseName, true);
        if (!module.start_time.empty()) suite.start_time = module.start_time;
        readModuleTestCase(context, suite, durationPerTest);
        if (suite.cases.empty()) module.suites.removeObject(&suite);
    }
    start += runtime;
}

}  // namespace

void readModuleResult(XmlContext& context, Suite& report) {
    std::uint64_t start = numberAttribute(context, "start");
    for (const XmlElement& child : context.current().children()) {
        if (child.name() != "Module") continue;
        ElementScope scope(context, child);
        readModule(context, report, start);
    }
}

void readModuleTestCase(XmlContext& context, Suite& suite, double durationPerTest) {
    suite.type = SuiteType::automatic;
    for (const XmlElement& child : context.current().children()) {
        if (child.name() != "Test") continue;
        ElementScope scope(context, child);
        std::string name = context.attributeValue("name");
        Case& testCase = *suite.cases.add(name.empty() ? "~nameless~" : name, true);
        testCase.fixDuration(durationPerTest);
        readModuleTest(context, testCase);
    }
}

void readModuleTest(XmlContext& context, Case& testCase) {
    if (const Suite* suite = testCase.suite(); suite && !suite->start_time.empty())
        testCase.start_time = suite->start_time;
    testCase.setStatus(statusOf(context.attributeValue("result")));
    for (const XmlElement& child : context.current().children()) {
        ElementScope scope(context, child);
        const std::string_view tag = child.name();
        if (tag == "Failure") {
            readFailure(context, testCase);
        } else if (tag == "Logcat" || tag == "Screenshot") {
            attachFile(context, testCase, std::string(tag));
        } else if (tag == "Summary") {
            for (const XmlElement& metric : child.children()) {
                if (metric.name() != "Metric") continue;
                ElementScope metricScope(context, metric);
                readMetric(context, testCase);
            }
        }
    }
}

}  // namespace zol

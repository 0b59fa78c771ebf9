// The NUnit reader: the tree of assemblies, namespaces and fixtures NUnit writes is walked, and
// only fixtures become suites; scratch entries on the report suite carry an assembly's
// location and folder down to the fixtures below, and the walk carries the namespace prefix.
#include "convert/results/nunit.h"

#include "convert/reading.h"
#include "convert/results/dotnet.h"
#include "convert/source_path.h"
#include "report/istring.h"
#include "report/time_value.h"
#include "system/paths.h"
#include "system/text.h"


#include <algorithm>
#include <optional>
#include <string_view>

namespace zol {

using reporter::Annotation;
using reporter::AnnotationLevel;
using reporter::Case;
using reporter::CaseStatus;
using reporter::Suite;
using reporter::SuiteType;

namespace {

constexpr const char* kLocation = "__VX_location";
constexpr const char* kPath = "__VX_path";
constexpr std::size_t kPropertyLength = 256;  // longer property values are cut to this many characters

// The container levels being read. The namespaces around the current level, each name followed
// by ".", are one text that grows and shrinks with the walk: namespaces nest deep under long
// names, and a copy of the prefix for each level would cost the depth times its length. An
// assembly that ends hides the namespaces around it from the fixtures after it, until those end.
struct NUnitWalk {
    XmlContext& context;
    Suite& report;
    std::string namespaces;
    std::size_t shownFrom = 0;  // where the prefix fixtures take begins in `namespaces`

    std::string_view namespacePrefix() const { return std::string_view(namespaces).substr(shownFrom); }
};

void readLevel(NUnitWalk& walk);

bool isPesterScript(const std::string& path) { return iequals(pathExtension(path), ".ps1"); }

std::string customValue(const Suite& suite, const char* key) {
    const auto found = suite.custom_data.find(key);
    return found == suite.custom_data.end() ? std::string() : found->second;
}

// True when one of the element's `results` children holds a test case directly.
bool holdsCases(const XmlElement& suite) {
    for (const XmlElement& child : suite.children()) {
        if (child.name() == "test-case") return true;
        if (child.name() != "results") continue;
        for (const XmlElement& inner : child.children())
            if (inner.name() == "test-case") return true;
    }
    return false;
}

// The level's type. NUnit 2.2 to 2.4 write no type: there a level that holds test cases is a
// fixture and one named after an assembly is an assembly, so their cases are not lost.
std::string suiteType(const XmlContext& context) {
    if (context.hasAttribute("type")) return context.attributeValue("type");
    if (holdsCases(context.current())) return "TestFixture";
    return isAssemblyFile(context.attributeValue("name")) ? "Assembly" : std::string();
}

bool isEmptySuite(const Suite& suite) { return suite.cases.empty() && suite.suites.empty(); }

// Reads a fixture element into a new suite of `holder`, dropping it again when it stayed empty.
void addFixture(XmlContext& context, Suite& holder, const std::string& name, const std::string& location) {
    Suite& fixture = *holder.suites.add(name, false);
    readNUnitSuite(context, fixture, location, false);
    if (isEmptySuite(fixture)) holder.suites.remove(fixture.name);
}

void readFixture(NUnitWalk& walk) {
    XmlContext& context = walk.context;
    Suite& report = walk.report;
    std::string name;
    if (context.hasAttribute("classname")) name = context.attributeValue("classname");
    else if (context.hasAttribute("fullname")) name = context.attributeValue("fullname");
    else name = std::string(walk.namespacePrefix()) + context.attributeValue("name");
    if (name.empty()) name = kNamelessName;

    std::string location = customValue(report, kLocation);
    std::string folder;
    bool found = false;
    if (!context.source_root.empty()) {
        if (!isPesterScript(location)) found = findClassSource(context, name.substr(0, name.find('(')), location, folder);
        if (!found) folder = customValue(report, kPath);
    }
    Suite* holder = report.findOrCreatePath(folder);
    if (holder != &report && !report.start_time.empty()) holder->start_time = report.start_time;
    addFixture(context, *holder, name, location);
}

void readAssembly(NUnitWalk& walk) {
    XmlContext& context = walk.context;
    Suite& report = walk.report;
    std::string location = context.attributeValue("fullname");
    if (location.empty()) location = context.attributeValue("name");
    report.custom_data[kLocation] = location;
    if (!context.source_root.empty())
        report.custom_data[kPath] = folderBelowSourceRoot(context, assemblyProjectFolder(location));
    readLevel(walk);
    walk.shownFrom = walk.namespaces.size();
    for (const char* key : {kPath, kLocation}) report.custom_data.erase(key);
}

void readNamespace(NUnitWalk& walk) {
    const std::size_t length = walk.namespaces.size();
    const std::size_t shownFrom = walk.shownFrom;
    walk.namespaces += walk.context.attributeValue("name");
    walk.namespaces += '.';
    readLevel(walk);
    walk.namespaces.resize(length);
    walk.shownFrom = shownFrom;
}

void readTestSuite(NUnitWalk& walk) {
    XmlContext& context = walk.context;
    std::string type = suiteType(context);
    const std::string name = context.attributeValue("name");
    if (type == "TestFixture" && name == "Pester") {
        readLevel(walk);  // the container Pester puts around its scripts
        return;
    }
    if (type == "TestFixture" && isPesterScript(name)) type = "Assembly";  // a Pester script
    if (type == "TestFixture") readFixture(walk);
    else if (type == "Assembly") readAssembly(walk);
    else if (type == "Namespace") readNamespace(walk);
    else readLevel(walk);
}

void readLevel(NUnitWalk& walk) {
    XmlContext& context = walk.context;
    Suite& report = walk.report;
    const std::string_view tag = context.current().name();
    if (tag == "test-run") {
        const std::string start = context.attributeValue("start-time");
        if (!start.empty()) report.start_time = start;
    } else if (tag == "test-results") {
        const std::string date = context.attributeValue("date");
        const std::string time = context.attributeValue("time");
        if (!date.empty() || !time.empty()) report.start_time = date + " " + time;
    }
    forEachChild(
        context, [&](std::string_view tag) {
            if (tag == "results") readLevel(walk);
            else if (tag == "test-suite") readTestSuite(walk);
        },
        true);
}

// The `time` attribute when present (also empty), else `duration`; seconds.
std::optional<double> durationOf(const XmlContext& context) {
    const std::string text = context.hasAttribute("time") ? context.attributeValue("time") : context.attributeValue("duration");
    if (text.empty()) return std::nullopt;
    return std::max(0.0, parseTimeValue(text, TimeValueMode::seconds));
}

void setSuiteHeader(XmlContext& context, Suite& fixture, const std::string& location) {
    fixture.type = SuiteType::automatic;
    const std::string description = context.attributeValue("description");
    if (description != fixture.name) fixture.description = description;
    fixture.source_file = normalizeSourcePath(context.base_path, location);
    const std::string start = context.attributeValue("start-time");
    if (!start.empty()) fixture.start_time = start;
    if (const auto duration = durationOf(context)) fixture.duration = *duration;
}

// A Description property gives the fixture its description; its source file, the location, came
// with its header.
void readSuiteProperties(XmlContext& context, Suite& fixture, Annotation& annotation) {
    for (const XmlElement& property : context.current().children()) {
        if (property.name() != "property") continue;
        ElementScope scope(context, property);
        const std::string name = context.attributeValue("name");
        const std::string value = context.attributeValue("value");
        if (name == "Description") {
            fixture.description = value;
        } else if (name != "_SKIPREASON") {
            annotation.comments.add(name, false)->description = cutWithEllipsis(value, kPropertyLength);
        }
    }
}

// The case's name without the fixture's name and the dots after it; "~" when nothing is left.
std::string caseName(const XmlContext& context, const Suite& fixture) {
    std::string name = context.attributeValue("name");
    if (name.empty()) return kNamelessName;
    if (!name.starts_with(fixture.name)) return name;
    name.erase(0, fixture.name.size());
    name.erase(0, name.find_first_not_of('.'));
    return name.empty() ? "~" : name;
}

struct ResultRow {
    std::string_view result;
    std::optional<std::string_view> label;  // any label when absent
    CaseStatus status;
};

constexpr ResultRow kResults[] = {
    {"Passed", std::nullopt, CaseStatus::passed},   {"Success", std::nullopt, CaseStatus::passed},
    {"Failed", "Error", CaseStatus::errored},       {"Failed", std::nullopt, CaseStatus::failed},
    {"Failure", std::nullopt, CaseStatus::failed},  {"Error", std::nullopt, CaseStatus::errored},
};

// NUnit 2.2 to 2.4 and tools writing their form (IEUnit) say only whether a case ran and
// whether it succeeded, in either letter case, and some leave out the success flag.
CaseStatus flaggedStatus(const XmlContext& context) {
    if (iequals(context.attributeValue("executed"), "False")) return CaseStatus::not_applicable;
    const std::string success = context.attributeValue("success");
    if (iequals(success, "True")) return CaseStatus::passed;
    if (iequals(success, "False") || context.hasChildElement("failure")) return CaseStatus::failed;
    return iequals(context.attributeValue("executed"), "True") ? CaseStatus::passed : CaseStatus::not_applicable;
}

CaseStatus caseStatus(const XmlContext& context) {
    if (!context.hasAttribute("result")) return flaggedStatus(context);
    const std::string result = context.attributeValue("result");
    const std::string label = context.attributeValue("label");
    for (const ResultRow& row : kResults)
        if (row.result == result && (!row.label || *row.label == label)) return row.status;
    return CaseStatus::not_applicable;
}

}  // namespace

void readNUnitRun(XmlContext& context, Suite& report) {
    NUnitWalk walk{context, report, {}};
    readLevel(walk);
}

void readNUnitSuite(XmlContext& context, Suite& fixture, const std::string& location, bool nested) {
    if (!nested) setSuiteHeader(context, fixture, location);
    Annotation& annotation = *fixture.annotations.add("Context", true);
    Suite* parent = dynamic_cast<Suite*>(fixture.parent);
    forEachChild(context, [&](std::string_view tag) {
        if (tag == "test-suite" && suiteType(context) == "TestFixture" && parent) {
            // A fixture inside a fixture (nested classes, Pester's Context blocks) is a sibling.
            addFixture(context, *parent, context.attributeValue("name"), location);
        } else if (tag == "test-suite" || tag == "results") {
            readNUnitSuite(context, fixture, location, true);
        } else if (tag == "properties") {
            readSuiteProperties(context, fixture, annotation);
        } else if (tag == "output") {
            annotation.setContent(context.textContent(), "text/plain");
        } else if (tag == "test-case") {
            readNUnitCase(context, *fixture.cases.add(caseName(context, fixture), false));
        }
    }, true);
    if (!nested && annotation.comments.empty() && !annotation.hasContent())
        fixture.annotations.remove("Context");
}

void readNUnitCase(XmlContext& context, Case& testCase) {
    const std::string description = context.attributeValue("description");
    if (description != testCase.name) testCase.description = description;
    const std::string start = context.attributeValue("start-time");
    if (!start.empty()) testCase.start_time = start;
    if (const auto duration = durationOf(context)) testCase.fixDuration(*duration);
    testCase.setStatus(caseStatus(context));

    for (const XmlElement& child : context.current().children()) {
        ElementScope scope(context, child);
        const std::string_view tag = child.name();
        if (tag == "properties") {
            for (const XmlElement& property : child.children()) {
                if (property.name() != "property") continue;
                ElementScope inner(context, property);
                if (context.attributeValue("name") == "Description") testCase.description = context.attributeValue("value");
            }
        } else if (tag == "failure") {
            Annotation& annotation = *testCase.annotations.add("failure", false);
            annotation.level = AnnotationLevel::error;
            readMessageAndTrace(context, annotation, "message", "stack-trace");
        } else if (tag == "reason") {
            Annotation& annotation = *testCase.annotations.add("reason", false);
            for (const XmlElement& message : child.children()) {
                if (message.name() != "message") continue;
                ElementScope inner(context, message);
                annotation.description = context.textContent(true, true);
                break;
            }
        } else if (tag == "output") {
            addOutputAnnotation(context, testCase.annotations, "output");
        }
    }
}

}  // namespace zol

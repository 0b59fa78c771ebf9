// xUnit.net results: a suite per class or collection (in folder suites that mirror the source
// tree when a source root is known), a suite per test type that differs from it, a case per test,
// and the assembly's errors on the temporary suite.
#include "convert/results/xunit.h"

#include "convert/reading.h"
#include "convert/results/source_finder.h"
#include "convert/source_path.h"
#include "report/time_value.h"
#include "system/error.h"
#include "system/text.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/filesystem/path.hpp>

#include <string>

namespace zol {

using reporter::Annotation;
using reporter::AnnotationLevel;
using reporter::Case;
using reporter::CaseStatus;
using reporter::Suite;
using reporter::SuiteType;

namespace {

namespace fs = boost::filesystem;

// The folder of the assembly being read, relative to the source root: where suites go whose
// source file is not found.
constexpr const char* kAssemblyFolderKey = "__VX_path";

// Removes the scratch entry however the assembly's reading ends.
class AssemblyFolderScope {
public:
    explicit AssemblyFolderScope(Suite& report) : report_(report) {}
    ~AssemblyFolderScope() { report_.custom_data.erase(kAssemblyFolderKey); }
    AssemblyFolderScope(const AssemblyFolderScope&) = delete;
    AssemblyFolderScope& operator=(const AssemblyFolderScope&) = delete;

private:
    Suite& report_;
};

// The temporary suite the reading started from: the top of the tree.
Suite& reportOf(Suite& suite) {
    Suite* top = &suite;
    while (auto* up = dynamic_cast<Suite*>(top->parent)) top = up;
    return *top;
}

std::string folderBelow(const std::string& sourceRoot, const std::string& folder) {
    const std::string relative = makeRelativePath(sourceRoot, folder);
    // A folder never climbs out of the source root.
    if (relative == ".." || relative.starts_with("../")) return {};
    return relative;
}

// The project folder of an assembly: the folder above its "bin" folder for a built .dll or
// .exe, else the folder it lies in.
std::string assemblyFolder(const std::string& assembly) {
    const fs::path path(assembly);
    const fs::path folder = path.parent_path();
    const std::string extension = boost::algorithm::to_lower_copy(path.extension().string());
    if (extension != ".dll" && extension != ".exe") return folder.string();
    // The deepest "bin" element, found by one pass back over the text: one copy of the path
    // per folder climbed would make a deep path cost its square.
    const std::string text = folder.string();
    for (std::size_t at = text.size(); at != 0 && (at = text.rfind("bin", at - 1)) != std::string::npos;) {
        const bool element = (at == 0 || text[at - 1] == '/') && (at + 3 == text.size() || text[at + 3] == '/');
        const bool networkName = at == 2 && text.starts_with("//");  // "//bin" names a host
        if (element && !networkName) return fs::path(text.substr(0, at + 3)).parent_path().string();
    }
    return text;
}

// Durations in seconds; some runners write them with the decimal comma of their locale
// ("0,014"), which would otherwise read as a thousands separator.
double seconds(std::string text) {
    if (text.find('.') == std::string::npos) {
        const auto comma = text.find(',');
        if (comma != std::string::npos && text.find(',', comma + 1) == std::string::npos) text[comma] = '.';
    }
    return parseTimeValue(text, TimeValueMode::seconds);
}

// Where the suite of a class goes: its folder and the file it stands for. Without a source root,
// or when no file declares the class, the assembly's folder and `location` stay.
Suite& placedFolder(XmlContext& context, Suite& report, const std::string& className, std::string& location) {
    std::string folder;
    if (!context.source_root.empty()) {
        std::string file;
        if (findSuiteSourceFile(file, className, context.source_root, ".cs")) {
            location = file;
            folder = folderBelowRoot(context.source_root, file);
        } else if (const auto known = report.custom_data.find(kAssemblyFolderKey); known != report.custom_data.end()) {
            folder = known->second;
        }
    }
    Suite& holder = *report.findOrCreatePath(folder);
    if (&holder != &report && !report.start_time.empty()) holder.start_time = report.start_time;
    return holder;
}

void readClassElement(XmlContext& context, Suite& report, const std::string& assembly) {
    const std::string name = context.attributeValue("name");
    if (name.empty()) throw ErrorBase("Class element does not have a name");
    std::string location = assembly;
    Suite& holder = placedFolder(context, report, name.substr(0, name.find('(')), location);
    Suite* suite = holder.suites.add(name, false);
    readXUnitClass(context, *suite, location);
    if (suite->cases.empty() && suite->suites.empty()) holder.suites.removeObject(suite);
}

void readAssemblyErrors(XmlContext& context, Suite& report) {
    forEachChild(context, [&](std::string_view) {
        // Only the first failure of an error is read.
        for (const XmlElement& failure : context.current().children()) {
            if (failure.name() != "failure") continue;
            ElementScope scope(context, failure);
            readXUnitFailure(context, *report.annotations.add("failure", false));
            break;
        }
    }, false, "error");
}

void readAssembly(XmlContext& context, Suite& report) {
    const std::string assembly = context.attributeValue("name");
    AssemblyFolderScope scratch(report);
    if (!context.source_root.empty())
        report.custom_data[kAssemblyFolderKey] = folderBelow(context.source_root, assemblyFolder(assembly));
    const std::string date = context.attributeValue("run-date");
    const std::string time = context.attributeValue("run-time");
    if (!date.empty() || !time.empty()) report.start_time = date + " " + time;

    // A large assembly is read once, front to back: read classes give back their text.
    forEachChild(context, [&](std::string_view tag) {
        if (tag == "errors")
            readAssemblyErrors(context, report);
        else if (tag == "collection" || tag == "class")
            readClassElement(context, report, assembly);
    }, true);
}

// A test whose type names another class than the one it is listed under goes to that class's suite.
void readTypedTest(XmlContext& context, Suite& suite, const std::string& location, const std::string& type,
                   const std::string& caseName) {
    Suite& report = reportOf(suite);
    std::string typeLocation = location;
    Suite& holder = placedFolder(context, report, type, typeLocation);
    Suite& typeSuite = *holder.suites.add(type, true);
    if (typeSuite.children.empty()) {
        typeSuite.type = SuiteType::automatic;
        typeSuite.description = context.attributeValue("description");
        typeSuite.source_file = normalizeSourcePath(context.base_path, typeLocation);
        if (!suite.start_time.empty()) typeSuite.start_time = suite.start_time;
    }
    readXUnitTest(context, *typeSuite.cases.add(caseName, false));
}

// The case name without the class name it repeats; "~" when nothing else is left. Runners
// that join the two with a blank ("Calculator adds") leave no blank in front of the name.
std::string caseNameIn(const Suite& suite, std::string name) {
    if (name.empty()) return kNamelessName;
    if (!name.starts_with(suite.name)) return name;
    name = withoutLeading(name.substr(suite.name.size()), ". ");
    return name.empty() ? "~" : name;
}

CaseStatus statusOf(const std::string& result) {
    if (result == "Pass") return CaseStatus::passed;
    if (result == "Fail") return CaseStatus::failed;
    return CaseStatus::not_applicable;
}

void readTraits(XmlContext& context, Case& testCase) {
    forEachChild(context, [&](std::string_view) {
        if (context.attributeValue("name") == "Description") testCase.description = context.attributeValue("value");
    }, false, "trait");
}

std::string reasonText(XmlContext& context) {
    std::string text = context.textContent(true, true);
    if (!text.empty()) return text;
    for (const XmlElement& message : context.current().children()) {
        if (message.name() != "message") continue;
        ElementScope scope(context, message);
        return context.textContent(true, true);  // the first message only
    }
    return text;
}

}  // namespace

void readXUnitAssemblies(XmlContext& context, Suite& report) {
    if (context.current().name() != "assemblies") {
        readAssembly(context, report);
        return;
    }
    forEachChild(context, [&](std::string_view) { readAssembly(context, report); }, false, "assembly");
}

void readXUnitClass(XmlContext& context, Suite& suite, const std::string& location) {
    suite.type = SuiteType::automatic;
    suite.description = context.attributeValue("description");
    suite.source_file = normalizeSourcePath(context.base_path, location);
    if (std::string start = context.attributeValue("start-time"); !start.empty()) suite.start_time = std::move(start);
    if (const std::string time = context.attributeValue("time"); !time.empty())
        suite.duration = std::max(0.0, seconds(time));

    forEachChild(context, [&](std::string_view tag) {
        if (tag == "failure") {
            readXUnitFailure(context, *suite.annotations.add("failure", false));
        } else if (tag == "test") {
            const std::string caseName = caseNameIn(suite, context.attributeValue("name"));
            const std::string type = context.attributeValue("type");
            if (type.empty() || type == suite.name)
                readXUnitTest(context, *suite.cases.add(caseName, false));
            else
                readTypedTest(context, suite, location, type, caseName);
        }
    });
}

void readXUnitTest(XmlContext& context, Case& testCase) {
    startWithSuite(testCase);
    if (const std::string time = context.attributeValue("time"); !time.empty()) testCase.fixDuration(seconds(time));
    testCase.setStatus(statusOf(context.attributeValue("result")));

    forEachChild(context, [&](std::string_view tag) {
        if (tag == "traits") {
            readTraits(context, testCase);
        } else if (tag == "failure") {
            readXUnitFailure(context, *testCase.annotations.add("failure", false));
        } else if (tag == "reason") {
            testCase.annotations.add("reason", false)->description = reasonText(context);
        } else if (tag == "output") {
            const std::string text = context.textContent();
            if (!text.empty()) testCase.annotations.add("output", false)->setContent(text, "text/plain");
        }
    });
}

void readXUnitFailure(XmlContext& context, Annotation& annotation) {
    annotation.level = AnnotationLevel::error;
    const std::string type = context.attributeValue("exception-type");
    annotation.description = type;
    forEachChild(context, [&](std::string_view tag) {
        if (tag == "message")
            annotation.description = (type.empty() ? "Asserted" : type) + ": " + context.textContent(true, true);
        else if (tag == "stack-trace")
            annotation.setContent(context.textContent(), "text/plain");
    });
}

}  // namespace zol

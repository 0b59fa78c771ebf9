// The TRX reader: test definitions give each result its class and description, results give
// the cases, in two passes so the order of the two sections does not matter.
#include "convert/results/trx.h"

#include "convert/reading.h"
#include "convert/results/dotnet.h"
#include "convert/source_path.h"
#include "report/time_value.h"
#include "system/error.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <array>
#include <map>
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

namespace fs = boost::filesystem;

// Key of a scratch entry in the report's `custom_data`. `readTrxRun` sets it, `readDeployment` may
// replace it, `readTrxResult` builds result file paths from it, and it is erased before
// `readTrxRun` returns or throws.
constexpr const char* kDeploymentRoot = "__VX_runDeploymentRoot";

// One `UnitTest` definition. `className` has its assembly part removed, and stays empty when the
// definition has no `TestMethod`.
struct TestEntry {
    std::string className, description;
};

// Where a class belongs. An empty `folder` means no folder was derived, as when there is no source
// root.
struct ClassEntry {
    std::string sourceFile, folder;
};

// What the definitions say, by test id and by class name.
struct TrxTables {
    // Keyed by the `id` of the definition, which a result repeats as its `testId`.
    std::map<std::string, TestEntry> tests;
    // Keyed by the trimmed class name, so it must be looked up with `TestEntry::className`, not
    // with the raw attribute.
    std::map<std::string, ClassEntry> classes;
};

// Outer results and the entries of `InnerResults` are both checked against this list; elements
// with other names are passed over.
constexpr std::array<std::string_view, 6> kResultTags{"UnitTestResult",   "GenericTestResult", "TestResult",
                                                      "ManualTestResult", "WebTestResult",     "LoadTestResult"};

bool isResult(std::string_view tag) { return std::find(kResultTags.begin(), kResultTags.end(), tag) != kResultTags.end(); }

struct OutcomeRow {
    std::string_view word;
    CaseStatus status;
};

// Outcome words as Visual Studio writes them, compared exactly; any other word did not run.
constexpr OutcomeRow kOutcomes[] = {
    {"Passed", CaseStatus::passed},         {"PassedButRunAborted", CaseStatus::passed},
    {"Completed", CaseStatus::passed},      {"Failed", CaseStatus::failed},
    {"Error", CaseStatus::errored},         {"Aborted", CaseStatus::errored},
    {"InProgress", CaseStatus::errored},    {"Disconnected", CaseStatus::errored},
    {"Timeout", CaseStatus::errored},
};

// The comparison is case-sensitive: "Passed" gives `passed`, while "passed", "NotExecuted" and an
// empty word match no row and give `not_applicable`.
CaseStatus outcomeStatus(std::string_view word) {
    for (const OutcomeRow& row : kOutcomes)
        if (row.word == word) return row.status;
    return CaseStatus::not_applicable;
}

std::string folderOfInput(const XmlContext& context) { return fs::path(context.path).parent_path().string(); }

// Runs with `TestSettings` as the current element. Only its first `Deployment` counts, and without
// a `runDeploymentRoot` the default set by `readTrxRun` stays.
void readDeployment(XmlContext& context, Suite& report) {
    for (const XmlElement& child : context.current().children()) {
        if (child.name() != "Deployment") continue;
        ElementScope scope(context, child);
        const std::string root = context.attributeValue("runDeploymentRoot");
        // A relative root is resolved against the folder of the input file, not the working
        // directory: "out" in "/r/run.trx" becomes "/r/out".
        if (!root.empty()) report.custom_data[kDeploymentRoot] = fs::absolute(root, folderOfInput(context)).string();
        return;
    }
}

// The first definition of a class decides its source file and folder.
ClassEntry placeClass(const XmlContext& context, const std::string& className, const std::string& codeBase) {
    // `codeBase` may name an assembly or a source file. It is the starting value that
    // `findClassSource` can replace, along with the folder.
    std::string file = codeBase;
    std::string folder;
    if (!context.source_root.empty()) {
        if (isAssemblyFile(file)) {
            // When no source is found for the class, the project folder of the assembly still
            // gives the suite a place in the tree.
            if (!findClassSource(context, className, file, folder))
                folder = folderBelowSourceRoot(context, assemblyProjectFolder(file));
        } else {
            folder = folderBelowSourceRoot(context, fs::path(file).parent_path().string());
        }
    }
    return {normalizeSourcePath(context.base_path, file), folder};
}

// Fills both tables and must finish before the first result is read, because `readResult` only
// looks entries up.
void readDefinitions(XmlContext& context, TrxTables& tables) {
    for (const XmlElement& unitTest : context.current().children()) {
        if (unitTest.name() != "UnitTest") continue;
        ElementScope scope(context, unitTest);
        // Creates the entry on first use; a repeated id shares it, and its later values overwrite
        // the earlier ones. The reference stays valid while `classes` is filled, as that is a
        // separate map.
        TestEntry& entry = tables.tests[context.attributeValue("id")];
        for (const XmlElement& child : unitTest.children()) {
            ElementScope inner(context, child);
            if (child.name() == "Description") {
                entry.description = context.textContent(true);
            } else if (child.name() == "TestMethod") {
                std::string className = context.attributeValue("className");
                // "Shop.CartTest, Shop.Tests" becomes "Shop.CartTest". Without a comma, `find`
                // returns `npos` and the whole name is kept.
                className = className.substr(0, className.find(','));  // drops the assembly of a qualified name
                entry.className = className;
                // Checked first because the arguments of `emplace` are evaluated even when the key
                // exists: without it, `placeClass` would look for the source again for each test
                // of the class.
                if (!tables.classes.count(className))
                    tables.classes.emplace(className, placeClass(context, className, context.attributeValue("codeBase")));
            }
        }
    }
}

// Gives each `Message` its own annotation. The counter rises only for `Message` elements, so the
// numbers have no gaps and start at 1.
void readTextMessages(XmlContext& context, Case& testCase) {
    int number = 0;
    for (const XmlElement& message : context.current().children()) {
        if (message.name() != "Message") continue;
        ElementScope scope(context, message);
        testCase.annotations.add(numberedName(++number, "TextMessages"), false)->description =
            context.textContent(true, true);
    }
}

void readOutput(XmlContext& context, Case& testCase) {
    for (const XmlElement& child : context.current().children()) {
        ElementScope scope(context, child);
        const std::string_view tag = child.name();
        if (tag == "ErrorInfo") {
            Annotation& annotation = *testCase.annotations.add("ErrorInfo", false);
            annotation.level = AnnotationLevel::error;
            readMessageAndTrace(context, annotation, "Message", "StackTrace");
        } else if (tag == "Exception") {
            Annotation& annotation = *testCase.annotations.add("Exception", false);
            annotation.level = AnnotationLevel::fatal;
            annotation.description = context.textContent(true, true);
        } else if (tag == "TextMessages") {
            readTextMessages(context, testCase);
        } else if (tag == "StdOut" || tag == "StdErr" || tag == "DebugTrace") {
            addOutputAnnotation(context, testCase.annotations, tag);
        }
    }
}

// Files named by the report are attached only when they are regular files: a path in a report
// must never make the client read a device, a FIFO or a folder.
void readResultFiles(XmlContext& context, Case& testCase, const fs::path& resultsFolder) {
    for (const XmlElement& resultFile : context.current().children()) {
        if (resultFile.name() != "ResultFile") continue;
        ElementScope scope(context, resultFile);
        const fs::path path = resultsFolder / context.attributeValue("path");
        const std::string full = path.string();
        // Added before the file is tried, so a file that can't be attached still leaves an
        // annotation with its name.
        Annotation& annotation = *testCase.annotations.add(path.filename().string(), false);
        switch (attachLocalFile(annotation, full)) {
        case LocalFile::attached:
            annotation.description = full;
            break;
        case LocalFile::missing:
            annotation.level = AnnotationLevel::warn;
            annotation.description = "The system cannot find the path specified: \"" + full + "\"";
            break;
        // The annotation keeps its name but gets no description or warning.
        case LocalFile::not_regular:
            break;
        }
    }
}

// Finds or creates the suite of a class. `entry` is null for a class the definitions don't place,
// and its suite then goes under the empty path.
Suite& classSuite(XmlContext& context, Suite& report, const std::string& className, const ClassEntry* entry) {
    Suite* folder = report.findOrCreatePath(entry ? entry->folder : std::string());
    // The report is excluded because the run's start time is already its own.
    if (folder != &report && !report.start_time.empty()) folder->start_time = report.start_time;
    Suite& suite = *folder->suites.add(className, true);
    // A suite without children is treated as new: the first result of a class decides its runner
    // and start time, and later ones leave them alone.
    if (suite.children.empty()) {
        suite.type = SuiteType::automatic;
        if (entry) suite.source_file = entry->sourceFile;
        suite.setRunner(context.attributeValue("computerName"));
        std::string start = context.attributeValue("startTime");
        // A result without a start time falls back to that of the suite above, which is the run's
        // when `Times` gave one.
        if (start.empty())
            if (const auto* parent = dynamic_cast<const Suite*>(suite.parent)) start = parent->start_time;
        if (!start.empty()) suite.start_time = start;
    }
    return suite;
}

// The name is set before `readTrxResult` runs, since its error message quotes it.
void addCase(XmlContext& context, Suite& classSuite, const std::string& name, const std::string& description,
             const Suite& report) {
    Case& testCase = *classSuite.cases.add(name, false);
    testCase.description = description;
    readTrxResult(context, testCase, report);
}

void readResult(XmlContext& context, Suite& report, const TrxTables& tables) {
    const std::string id = context.attributeValue("testId");
    if (id.empty()) throw ErrorBase("%s", "Case element does not have an id");
    std::string name = context.attributeValue("testName");
    if (name.empty()) name = kNamelessName;

    // An id without a definition is no error: the result goes under the nameless class with an
    // empty description.
    const auto test = tables.tests.find(id);
    std::string className = test != tables.tests.end() ? test->second.className : std::string();
    const std::string description = test != tables.tests.end() ? test->second.description : std::string();
    if (className.empty()) className = kNamelessName;
    const auto placed = tables.classes.find(className);
    // Done before the inner results are entered, so runner and start time come from the outer
    // element.
    Suite& suite = classSuite(context, report, className, placed != tables.classes.end() ? &placed->second : nullptr);

    // Data-driven tests: the inner results are the cases, the outer one only groups them.
    bool innerCases = false;
    for (const XmlElement& child : context.current().children()) {
        if (child.name() != "InnerResults") continue;
        for (const XmlElement& inner : child.children()) {
            if (!isResult(inner.name())) continue;
            // Makes the inner result current, so that its own name, outcome and duration are read
            // instead of the outer ones.
            ElementScope scope(context, inner);
            std::string innerName = context.attributeValue("testName");
            // An outer "Add" with inner "Add (1)" and "Add (2)" gives two cases and none for
            // "Add"; an unnamed inner result takes the outer name.
            addCase(context, suite, innerName.empty() ? name : innerName, description, report);
            innerCases = true;
        }
        break;
    }
    // Also reached when `InnerResults` holds no known result element, so the test isn't lost.
    if (!innerCases) addCase(context, suite, name, description, report);
}

}  // namespace

void readTrxRun(XmlContext& context, Suite& report) {
    fs::path deployment(context.path);
    // The default root is the input path without its extension: "/r/run.trx" gives "/r/run". It is
    // set first so that a `Deployment` element can replace it.
    report.custom_data[kDeploymentRoot] = deployment.replace_extension().string();
    try {
        TrxTables tables;
        // First pass: run settings, times and definitions, in whatever order they appear.
        // `Results` matches no branch here and waits for the second pass.
        for (const XmlElement& child : context.current().children()) {
            ElementScope scope(context, child);
            if (child.name() == "TestSettings") {
                readDeployment(context, report);
            } else if (child.name() == "Times") {
                const std::string start = context.attributeValue("start");
                if (!start.empty()) report.start_time = start;
            } else if (child.name() == "TestDefinitions") {
                readDefinitions(context, tables);
            }
        }
        // The definitions are kept in the tables: the text of each result can go once it is read.
        forEachChild(
            context,
            [&](std::string_view) {
                forEachChild(
                    context, [&](std::string_view tag) {
                        if (isResult(tag)) readResult(context, report, tables);
                    },
                    true);
            },
            false, "Results");
    } catch (...) {
        // The scratch entry must not stay in the report when reading fails; the same exception
        // then goes on to the caller.
        report.custom_data.erase(kDeploymentRoot);
        throw;
    }
    report.custom_data.erase(kDeploymentRoot);
}

void readTrxResult(XmlContext& context, Case& testCase, const Suite& report) {
    const std::string start = context.attributeValue("startTime");
    if (!start.empty()) testCase.start_time = start;
    const std::string duration = context.attributeValue("duration");
    if (!duration.empty()) {
        double milliseconds = 0;
        try {
            milliseconds = parseTimeValue(duration, TimeValueMode::hours_minutes_seconds);
        } catch (const std::exception&) {
            // Replaces the parser's error with one that names the value and the case.
            throw ErrorBase("Invalid duration \"%s\" of the result \"%s\".", duration.c_str(), testCase.name.c_str());
        }
        testCase.fixDuration(milliseconds);
    }
    testCase.setStatus(outcomeStatus(context.attributeValue("outcome")));

    fs::path resultsFolder;
    // Uses `find` because the report is const. Without the entry, the folder is the relative path
    // "In".
    if (const auto root = report.custom_data.find(kDeploymentRoot); root != report.custom_data.end())
        resultsFolder = root->second;
    // With root "/r/run" and a `relativeResultsDirectory` of "abc", files are looked for in
    // "/r/run/In/abc".
    resultsFolder /= "In";
    const std::string relative = context.attributeValue("relativeResultsDirectory");
    if (!relative.empty()) resultsFolder /= relative;

    for (const XmlElement& child : context.current().children()) {
        ElementScope scope(context, child);
        if (child.name() == "Output") readOutput(context, testCase);
        else if (child.name() == "ResultFiles") readResultFiles(context, testCase, resultsFolder);
    }
}

}  // namespace zol

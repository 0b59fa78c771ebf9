// The Clover reader. Projects, packages and files carry their totals in a "metrics" child; a
// file without one gets the sums over its methods, counted from its "line" elements.
#include "convert/coverage/clover.h"

#include "convert/coverage/coverage.h"
#include "convert/source_path.h"
#include "system/error.h"

namespace zol {

using reporter::Annotation;
using reporter::Case;
using reporter::ReportObject;
using reporter::Suite;

namespace {

constexpr std::initializer_list<const char*> kMetrics = {"branches", "complexity", "methods", "statements"};

CoverageMetrics emptyMetrics() { return zeroMetrics({"branches", "methods", "statements"}, {"complexity"}); }

// The totals of the element's first "metrics" child; false when it has none.
bool readTotals(const XmlElement& element, CoverageMetrics& metrics) {
    const XmlElement* totals = firstChild(element, "metrics");
    if (totals == nullptr) return false;
    metrics["methods"] = coveredOfTotal(*totals, "coveredmethods", "methods");
    metrics["statements"] = coveredOfTotal(*totals, "coveredstatements", "statements");
    metrics["branches"] = coveredOfTotal(*totals, "coveredconditionals", "conditionals");
    metrics["complexity"] = {attributeCount(*totals, "complexity")};
    return true;
}

// The element's own totals, else the sums of the object's children.
void writeTotals(const XmlElement& element, ReportObject& object, bool listMetrics) {
    CoverageMetrics metrics = emptyMetrics();
    if (!readTotals(element, metrics)) sumChildCoverage(object, kMetrics, metrics);
    writeCoverageStats(object, metrics, listMetrics);
}

// The sums over the methods of a file: each method line with the statement and condition lines
// up to the next method line. Lines before the first method count nowhere. Every method line
// needs a name, also when the file has totals of its own.
CoverageMetrics methodSums(const XmlElement& file) {
    CoverageMetrics sums = emptyMetrics();
    std::vector<std::uint64_t>& methods = sums["methods"];
    std::vector<std::uint64_t>& statements = sums["statements"];
    std::vector<std::uint64_t>& branches = sums["branches"];
    bool inMethod = false;
    for (const XmlElement& child : file.children()) {
        if (child.name() != "line") continue;
        const std::string_view type = attributeText(child, "type");
        if (type == "method") {
            if (attributeText(child, "signature").empty() && attributeText(child, "name").empty())
                throw ErrorBase("Method element does not have a name");
            inMethod = true;
            ++methods[attributeCount(child, "count") >= 1 ? 0 : 1];
            const std::string_view complexity = child.findAttribute("complexity") != nullptr
                                                     ? attributeText(child, "complexity")
                                                     : attributeText(child, "crap");
            sums["complexity"][0] = saturatingAdd(sums["complexity"][0], coverageCount(complexity));
        } else if (!inMethod) {
            continue;
        } else if (type == "stmt") {
            ++statements[attributeCount(child, "count") >= 1 ? 0 : 1];
        } else if (type == "cond") {
            ++branches[attributeCount(child, "falsecount") >= 1 ? 0 : 1];
            ++branches[attributeCount(child, "truecount") >= 1 ? 0 : 1];
        }
    }
    return sums;
}

// The child elements of a project or package. Istanbul's older releases nest the project's
// packages and files inside its "metrics" element, so those count as the project's too.
std::vector<const XmlElement*> members(const XmlElement& element, bool isProject) {
    std::vector<const XmlElement*> list;
    for (const XmlElement& child : element.children()) list.push_back(&child);
    if (const XmlElement* totals = isProject ? firstChild(element, "metrics") : nullptr)
        for (const XmlElement& child : totals->children()) list.push_back(&child);
    return list;
}

void readCloverFiles(XmlContext& context, Case& fileCase, const std::vector<const XmlElement*>& children) {
    for (const XmlElement* element : children) {
        const XmlElement& file = *element;
        if (file.name() != "file") continue;
        std::string_view path = attributeText(file, "path");
        if (path.empty()) path = attributeText(file, "name");
        if (path.empty()) throw ErrorBase("File element does not have a name");
        Annotation* annotation = fileCase.annotations.add(normalizeSourcePath(context.base_path, std::string(path)), false);
        CoverageMetrics sums = methodSums(file);
        CoverageMetrics metrics = emptyMetrics();
        writeCoverageStats(*annotation, readTotals(file, metrics) ? metrics : sums, false);
    }
    if (fileCase.name == ".") writeCoverageStats(fileCase, childSums(fileCase, kMetrics), false);
    else writeTotals(context.current(), fileCase, false);
}

void readCloverProject(XmlContext& context, Suite& coverage) {
    const XmlElement& project = context.current();
    const std::string_view timestamp = attributeText(project, "timestamp");
    if (!timestamp.empty()) applyCoverageTimestamp(timestamp, coverage.start_time);
    else inheritStartTime(coverage);

    const std::vector<const XmlElement*> children = members(project, true);
    Case* own = coverage.addIgnoredCase(".");
    readCloverFiles(context, *own, children);
    for (const XmlElement* element : children) {
        const XmlElement& package = *element;
        if (package.name() != "package") continue;
        const std::string_view name = attributeText(package, "name");
        if (name.empty()) throw ErrorBase("Package element does not have a name");
        Case* packageCase = coverage.addIgnoredCase(name);
        {
            const ElementScope scope(context, package);
            readCloverFiles(context, *packageCase, members(package, false));
        }
        context.releaseTextThrough(package);
    }
    if (own->annotations.empty() && coverage.cases.objectCount() > 1) coverage.cases.removeObject(own);
    writeTotals(project, coverage, true);
}

}  // namespace

void readCloverEntry(XmlContext& context, Suite& suite) {
    const XmlElement& root = context.current();
    applyCoverageTimestamp(attributeText(root, "generated"), suite.start_time);
    CoverageEntry entry(context, suite);
    if (const XmlElement* project = firstChild(root, "project")) {
        const ElementScope scope(context, *project);
        readCloverProject(context, entry.suite());
    }
    entry.finish();
}

}  // namespace zol

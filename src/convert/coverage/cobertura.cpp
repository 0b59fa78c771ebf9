// The Cobertura reader. Packages become cases, classes annotations named by their source file
// (resolved against the report's first usable source folder); case and suite figures are sums.
#include "convert/coverage/cobertura.h"

#include "convert/coverage/coverage.h"
#include "convert/reading.h"
#include "convert/source_path.h"
#include "report/istring.h"
#include "system/error.h"
#include "system/paths.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <charconv>

namespace zol {

using reporter::Annotation;
using reporter::Case;
using reporter::Suite;

namespace fs = boost::filesystem;

namespace {

constexpr std::initializer_list<const char*> kMetrics = {"branches", "complexity", "lines", "methods"};

// The folder relative class file names are resolved against: the first "source" whose text is
// not empty and is no option ("-..."), absolute; a bare drive ("C:") means its root.
fs::path sourceFolder(const XmlElement& root) {
    const XmlElement* sources = firstChild(root, "sources");
    if (sources == nullptr) return {};
    for (const XmlElement& source : sources->children()) {
        if (source.name() != "source") continue;
        std::string text = trimmedText(source);
        if (text.empty() || text.front() == '-') continue;
        if (text.size() == 2 && text[1] == ':') text += '\\';
        return absolutePath(text);
    }
    return {};
}

// A rate or hit count read as a floating-point number: true when above 0.
bool isHit(const XmlElement& method) {
    const XmlAttribute* rate = method.findAttribute("line-rate");
    std::string_view text = rate != nullptr ? rate->value() : attributeText(method, "hits");
    while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value > 0;
}

// "50% (1/2)": the covered and the missed branch outcomes.
void addConditionCoverage(std::string_view text, std::vector<std::uint64_t>& branches) {
    const std::size_t open = text.find("% (");
    if (open == std::string_view::npos) return;
    text.remove_prefix(open + 3);
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return;
    const std::uint64_t covered = coverageCount(text.substr(0, slash));
    branches[0] = saturatingAdd(branches[0], covered);
    text.remove_prefix(slash + 1);
    const std::size_t close = text.find(')');
    if (close == std::string_view::npos) return;
    branches[1] = saturatingAdd(branches[1], missedCount(coverageCount(text.substr(0, close)), covered));
}

// .NET producers write "True".
bool isBranchLine(const XmlElement& line) { return iequals(attributeText(line, "branch"), "true"); }

void countLines(const XmlElement& lines, CoverageMetrics& metrics) {
    std::vector<std::uint64_t>& counts = metrics["lines"];
    std::vector<std::uint64_t>& branches = metrics["branches"];
    for (const XmlElement& line : lines.children()) {
        if (line.name() != "line") continue;
        ++counts[attributeCount(line, "hits") >= 1 ? 0 : 1];
        if (isBranchLine(line)) addConditionCoverage(attributeText(line, "condition-coverage"), branches);
    }
}

// The figures of one class, from its "methods" and its (first) "lines" element. A class
// without a "lines" element (as Swift's producer writes it) counts the lines of its methods.
CoverageMetrics classMetrics(const XmlElement& element) {
    CoverageMetrics metrics = zeroMetrics({"branches", "lines", "methods"}, {"complexity"});
    std::vector<std::uint64_t>& methods = metrics["methods"];
    for (const XmlElement& child : element.children()) {
        if (child.name() == "methods") {
            for (const XmlElement& method : child.children())
                if (method.name() == "method") ++methods[isHit(method) ? 0 : 1];
        } else if (child.name() == "lines") {
            countLines(child, metrics);
            break;
        }
    }
    if (firstChild(element, "lines") == nullptr) {
        if (const XmlElement* methodList = firstChild(element, "methods"))
            for (const XmlElement& method : methodList->children())
                if (const XmlElement* lines = method.name() == "method" ? firstChild(method, "lines") : nullptr)
                    countLines(*lines, metrics);
    }
    metrics["complexity"][0] = attributeCount(element, "complexity");
    return metrics;
}

// Methods leave no object of their own; they are only checked for a name.
void checkMethods(const XmlElement& element) {
    const XmlElement* methods = firstChild(element, "methods");
    if (methods == nullptr) return;
    for (const XmlElement& method : methods->children())
        if (method.name() == "method" && attributeText(method, "name").empty())
            throw ErrorBase("Method element does not have a name");
}

void readCoberturaClasses(XmlContext& context, Case& packageCase, const fs::path& folder) {
    // Swift's producer writes the classes straight into the package.
    const XmlElement* classes = firstChild(context.current(), "classes");
    if (classes == nullptr) classes = &context.current();
    {
        for (const XmlElement& element : classes->children()) {
            if (element.name() != "class") continue;
            std::string_view file = attributeText(element, "filename");
            if (file.empty()) file = attributeText(element, "name");
            if (file.empty()) throw ErrorBase("Class element does not have a name");
            const fs::path path(file.begin(), file.end());
            const fs::path absolute =
                folder.empty() ? fs::path(absolutePath(path.string())) : fs::absolute(path, folder);
            // Normal, so "." as source folder names no "/./" into the path.
            Annotation* annotation = packageCase.annotations.add(
                normalizeSourcePath(context.base_path, absolute.lexically_normal().string()), false);
            checkMethods(element);
            writeCoverageStats(*annotation, classMetrics(element), false);
        }
    }
    writeCoverageStats(packageCase, childSums(packageCase, kMetrics), false);
}

}  // namespace

void readCoberturaEntry(XmlContext& context, Suite& suite) {
    const XmlElement& root = context.current();
    applyCoverageTimestamp(attributeText(root, "timestamp"), suite.start_time);
    const fs::path folder = sourceFolder(root);

    CoverageEntry entry(context, suite);
    Suite& coverage = entry.suite();
    if (const XmlElement* packages = firstChild(root, "packages")) {
        inheritStartTime(coverage);
        const ElementScope scope(context, *packages);
        forEachChild(
            context,
            [&](std::string_view) {
                Case* packageCase = coverage.addIgnoredCase(context.attributeValue("name"));
                readCoberturaClasses(context, *packageCase, folder);
            },
            true, "package");
        writeCoverageStats(coverage, childSums(coverage, kMetrics), true);
    }
    entry.finish();
}

}  // namespace zol

// The Bullseye reader. Every level carries its own function and condition/decision counts; the
// metadata text may list the folders (comma-separated) that become cases.
#include "convert/coverage/bullseye.h"

#include "convert/coverage/coverage.h"
#include "convert/source_path.h"
#include "report/istring.h"
#include "system/error.h"
#include "system/text.h"

#include <set>

namespace zol {

using reporter::Annotation;
using reporter::Case;
using reporter::ReportObject;
using reporter::Suite;

namespace {

constexpr std::initializer_list<const char*> kMetrics = {"cond-decisions", "functions"};

struct BullseyeWalk {
    XmlContext& context;
    Suite& coverage;
    std::set<istring, std::less<>> filter;  // folder paths that become cases; empty: folders holding files
    // The path of the folder being walked. Folders may nest deep under long names: one path grows
    // and shrinks with the walk, where a copy for each level would cost the depth times its length.
    std::string path;
};

// The counts an element carries for itself.
void writeOwnCounts(const XmlElement& element, ReportObject& object) {
    CoverageMetrics metrics;
    metrics["functions"] = coveredOfTotal(element, "fn_cov", "fn_total");
    metrics["cond-decisions"] = coveredOfTotal(element, "cd_cov", "cd_total");
    writeCoverageStats(object, metrics, false);
}

std::string_view folderName(const XmlElement& folder) {
    const std::string_view name = attributeText(folder, "name");
    if (name.empty()) throw ErrorBase("Folder element does not have a name");
    return name;
}

// Functions leave no object of their own; they are only checked for a name.
void checkFunctions(const XmlElement& src) {
    for (const XmlElement& fn : src.children())
        if (fn.name() == "fn" && attributeText(fn, "name").empty()) throw ErrorBase("Fn element does not have a name");
}

// The files of a case's folder, then those of its nested folders, depth first. `relative`, the
// folder's path below the case's, is given back as it came.
void readCaseFolder(const XmlElement& folder, Case& folderCase, std::string& relative) {
    for (const XmlElement& src : folder.children()) {
        if (src.name() != "src") continue;
        const std::string_view name = attributeText(src, "name");
        if (name.empty()) throw ErrorBase("Src element does not have a name");
        Annotation* annotation = folderCase.annotations.add(joinCoveragePath(relative, name), false);
        checkFunctions(src);
        writeOwnCounts(src, *annotation);
    }
    for (const XmlElement& child : folder.children()) {
        if (child.name() != "folder") continue;
        const std::size_t length = appendCoveragePath(relative, folderName(child));
        readCaseFolder(child, folderCase, relative);
        relative.resize(length);
    }
    // The outermost folder ends last: a case keeps its own folder's counts.
    writeOwnCounts(folder, folderCase);
}

void walkFolders(BullseyeWalk& walk, const XmlElement& folder) {
    const bool isCase = walk.filter.empty() ? walk.context.hasChildElement("src")
                                            : walk.filter.contains(istring_view(walk.path.data(), walk.path.size()));
    if (isCase) {
        Case* folderCase = walk.coverage.addIgnoredCase(walk.path);
        std::string relative;
        readCaseFolder(folder, *folderCase, relative);
        // The root folder holds everything: its case sums its files instead.
        if (folderCase->name == ".") writeCoverageStats(*folderCase, childSums(*folderCase, kMetrics), false);
        return;
    }
    for (const XmlElement& child : folder.children()) {
        if (child.name() != "folder") continue;
        const std::size_t length = appendCoveragePath(walk.path, folderName(child));
        const ElementScope scope(walk.context, child);
        walkFolders(walk, child);
        walk.path.resize(length);
    }
}

}  // namespace

void readBullseyeEntry(XmlContext& context, Suite& suite) {
    const XmlElement& root = context.current();
    const std::map<std::string, std::string> comments{
        {"buildId", std::string(attributeText(root, "buildId"))},
        {"raw", std::string(attributeText(root, "dir")) + std::string(attributeText(root, "name"))}};
    CoverageEntry entry(context, suite, comments);
    Suite& coverage = entry.suite();

    BullseyeWalk walk{context, coverage, {}, {}};
    std::string_view metadata = context.metadata;
    while (!metadata.empty()) {
        const std::size_t comma = metadata.find(',');
        const std::string_view piece = trimmed(metadata.substr(0, comma));
        if (!piece.empty()) walk.filter.insert(toIstring(normalizeSourcePath(context.base_path, std::string(piece))));
        if (comma == std::string_view::npos) break;
        metadata.remove_prefix(comma + 1);
    }
    if (!walk.filter.empty()) walk.path = normalizeSourcePath(context.base_path, "");
    walkFolders(walk, root);

    std::vector<Case*> empty;
    for (const auto& [name, cases] : coverage.cases)
        for (Case* folderCase : cases)
            if (folderCase->annotations.empty()) empty.push_back(folderCase);
    coverage.cases.removeObjects(empty);
    writeCoverageStats(coverage, childSums(coverage, kMetrics), true);
    entry.finish();
}

}  // namespace zol

// The Visual Studio coverage XML reader. Methods name their file by an id of the report's
// file name table; a file's figures are the sums over its methods, a module's lines and blocks
// its own counts.
#include "convert/coverage/visual_studio.h"

#include "convert/coverage/coverage.h"
#include "convert/source_path.h"
#include "system/error.h"

#include <algorithm>
#include <map>
#include <string>

namespace zol {

using reporter::Annotation;
using reporter::Case;
using reporter::Suite;

namespace {

using NameTable = std::map<std::string, std::string, std::less<>>;
using FileSums = std::map<Annotation*, CoverageMetrics>;

// Lines (partly covered ones count as missed) and blocks of a method or module element.
void readLinesAndBlocks(const XmlElement& element, std::vector<std::uint64_t>& lines,
                        std::vector<std::uint64_t>& blocks) {
    // Callers pass empty vectors, so both slots must exist before the loop writes to them by
    // index. A count that the element lacks stays 0.
    lines = {0, 0};
    blocks = {0, 0};
    for (const XmlElement& child : element.children()) {
        const std::string_view name = child.name();
        // Covered counts are assigned while missed lines are added up: 4 covered, 2 not covered
        // and 1 partly covered give {4, 3}, in whatever order the elements come.
        if (name == "LinesCovered") lines[0] = coverageCount(child.text());
        else if (name == "LinesNotCovered" || name == "LinesPartiallyCovered")
            lines[1] = saturatingAdd(lines[1], coverageCount(child.text()));
        else if (name == "BlocksCovered") blocks[0] = coverageCount(child.text());
        else if (name == "BlocksNotCovered") blocks[1] = coverageCount(child.text());
    }
}

// The method's name and source file; stops as soon as it has both.
void readMethodFacts(const XmlElement& method, const NameTable& names, std::string& name, std::string& file) {
    for (const XmlElement& child : method.children()) {
        if (child.name() == "MethodName") {
            name = trimmedText(child);
        } else if (child.name() == "Lines") {
            for (const XmlElement& fact : child.children()) {
                if (fact.name() != "SourceFileID") continue;
                const std::string id = trimmedText(fact);
                const auto known = names.find(id);
                // An id that the name table lacks stands in as the path itself, so the method is
                // still counted under a recognisable entry. The last id in the element wins.
                file = known != names.end() ? known->second : id;
            }
            // A "Lines" element that leaves the path empty is an error. A method with no "Lines"
            // at all comes back with an empty file instead, and readMembers passes over it.
            if (file.empty()) throw ErrorBase("File element does not have a path");
        }
        // When "Lines" comes before "MethodName" the loop goes on until the name is found as well.
        if (!name.empty() && !file.empty()) break;
    }
}

// Namespaces and classes get no entry of their own: the recursion passes the same case and sums
// down, so methods at any depth are gathered by source file for the whole module.
void readMembers(const XmlContext& context, const XmlElement& element, Case& moduleCase, const NameTable& names,
                 FileSums& sums) {
    for (const XmlElement& child : element.children()) {
        if (child.name() == "NamespaceTable" || child.name() == "Class") {
            readMembers(context, child, moduleCase, names, sums);
        } else if (child.name() == "Method") {
            std::string name, file;
            readMethodFacts(child, names, name, file);
            if (name.empty()) throw ErrorBase("Method element does not have a name");
            // A method without lines has no source file to show it in.
            if (file.empty()) continue;
            Annotation* annotation = moduleCase.annotations.add(normalizeSourcePath(context.base_path, file), true);
            std::vector<std::uint64_t> lines, blocks;
            readLinesAndBlocks(child, lines, blocks);
            // The entry is made at the first method, so each annotation in the sums has at least
            // one method behind it.
            addMethodLinesAndBlocks(sums[annotation], lines, blocks);
        }
    }
}

void readModule(XmlContext& context, const XmlElement& module, Case& moduleCase, const NameTable& names) {
    FileSums sums;
    // The whole tree is walked before anything is written, because methods of one file may be
    // spread over several classes. The file figures must then be written before childSums takes
    // the module's methods from them.
    readMembers(context, module, moduleCase, names, sums);
    for (auto& [annotation, metrics] : sums) writeCoverageStats(*annotation, metrics, false);
    CoverageMetrics metrics = childSums(moduleCase, {"methods"});
    readLinesAndBlocks(module, metrics["lines"], metrics["blocks"]);
    writeCoverageStats(moduleCase, metrics, false);
}

}  // namespace

void readVsCoverageEntry(XmlContext& context, Suite& suite) {
    const XmlElement& root = context.current();
    CoverageEntry entry(context, suite);
    Suite& coverage = entry.suite();
    inheritStartTime(coverage);

    // The table is completed in a pass of its own over the root, so modules can resolve their ids
    // even when a "SourceFileNames" element follows them.
    NameTable names;
    for (const XmlElement& table : root.children()) {
        if (table.name() != "SourceFileNames") continue;
        // Declared inside the loop so that an incomplete element cannot pair its id with the name
        // from the element before it.
        std::string id, name;
        for (const XmlElement& child : table.children()) {
            if (child.name() == "SourceFileID") id = trimmedText(child);
            else if (child.name() == "SourceFileName") name = trimmedText(child);
        }
        // Each element gives at most one pair, and half a pair is dropped. A repeated id takes the
        // later name.
        if (!id.empty() && !name.empty()) names[id] = name;
    }
    for (const XmlElement& module : root.children()) {
        if (module.name() != "Module") continue;
        const XmlElement* nameElement = firstChild(module, "ModuleName");
        const std::string name = nameElement ? trimmedText(*nameElement) : std::string();
        if (name.empty()) throw ErrorBase("Module element does not have a name");
        Case* moduleCase = coverage.addIgnoredCase(moduleName(name));
        const ElementScope scope(context, module);
        readModule(context, module, *moduleCase, names);
    }
    // Needs the figures of all modules, so it follows the loop.
    writeCoverageStats(coverage, childSums(coverage, {"blocks", "lines", "methods"}), true);
    // Sorting happens only when finish() returns true. The stable sort leaves children that
    // compare equal in report order.
    if (entry.finish())
        std::stable_sort(coverage.children.begin(), coverage.children.end(), reporter::compareNames);
}

}  // namespace zol

// The module coverage XML reader. Functions name their file through the first of their ranges;
// a file's figures are the sums over its functions, a module's lines and blocks its own counts.
#include "convert/coverage/module_coverage.h"

#include "convert/coverage/coverage.h"
#include "convert/source_path.h"
#include "system/error.h"

#include <map>
#include <string>

namespace zol {

using reporter::Annotation;
using reporter::Case;
using reporter::Suite;

namespace {

// Lines (partly covered ones count as missed) and blocks of a module or function element.
void readLinesAndBlocks(const XmlElement& element, std::vector<std::uint64_t>& lines,
                        std::vector<std::uint64_t>& blocks) {
    const std::uint64_t partly = attributeCount(element, "lines_partially_covered");
    const std::uint64_t notCovered = attributeCount(element, "lines_not_covered");
    // Slot 0 holds the covered count and slot 1 the missed one: 7 covered, 2 partly covered and 3
    // uncovered lines give {7, 5}. The addition saturates, so huge counts cannot wrap round to a
    // small figure.
    lines = {attributeCount(element, "lines_covered"), saturatingAdd(notCovered, partly)};
    blocks = {attributeCount(element, "blocks_covered"), attributeCount(element, "blocks_not_covered")};
}

// The file table is read completely before any function, because functions name their file only by
// an id of that table.
void readModule(XmlContext& context, const XmlElement& module, Case& moduleCase) {
    // By id: a later file of the same id takes the id over.
    std::map<std::string, Annotation*, std::less<>> files;
    // Keyed by annotation, so two ids that lead to the same annotation share one sum. An entry
    // appears only once a function refers to the file; files without one are listed but get no
    // figures written.
    std::map<Annotation*, CoverageMetrics> sums;
    if (const XmlElement* table = firstChild(module, "source_files")) {
        for (const XmlElement& file : table->children()) {
            if (file.name() != "source_file") continue;
            std::string_view path = attributeText(file, "path");
            if (path.empty()) path = attributeText(file, "id");
            Annotation* annotation = moduleCase.annotations.add(normalizeSourcePath(context.base_path, std::string(path)));
            files[std::string(attributeText(file, "id"))] = annotation;
        }
    }
    for (const XmlElement& functions : module.children()) {
        if (functions.name() != "functions") continue;
        for (const XmlElement& function : functions.children()) {
            if (function.name() != "function") continue;
            // The name is checked before the ranges, so a nameless function fails the conversion
            // even when it has no range and would have been passed over.
            if (attributeText(function, "name").empty()) throw ErrorBase("Function element does not have a name");
            const XmlElement* ranges = firstChild(function, "ranges");
            const XmlElement* range = ranges ? firstChild(*ranges, "range") : nullptr;
            if (range == nullptr) continue;
            const auto file = files.find(attributeText(*range, "source_id"));
            // A function whose first range has an unknown source id adds to no file, and so is
            // absent from the method count taken from the files below.
            if (file == files.end()) continue;
            std::vector<std::uint64_t> lines, blocks;
            readLinesAndBlocks(function, lines, blocks);
            addMethodLinesAndBlocks(sums[file->second], lines, blocks);
        }
    }
    // The files' figures have to be written before childSums gathers the module's methods from
    // them.
    for (auto& [annotation, metrics] : sums) writeCoverageStats(*annotation, metrics, false);
    CoverageMetrics metrics = childSums(moduleCase, {"methods"});
    // Lines and blocks come from the module's own attributes, so functions passed over above still
    // count in them.
    readLinesAndBlocks(module, metrics["lines"], metrics["blocks"]);
    writeCoverageStats(moduleCase, metrics, false);
}

}  // namespace

void readModuleCoverageEntry(XmlContext& context, Suite& suite) {
    CoverageEntry entry(context, suite);
    Suite& coverage = entry.suite();
    if (const XmlElement* modules = firstChild(context.current(), "modules")) {
        inheritStartTime(coverage);
        for (const XmlElement& module : modules->children()) {
            if (module.name() != "module") continue;
            const std::string_view name = attributeText(module, "name");
            if (name.empty()) throw ErrorBase("Module element does not have a name");
            Case* moduleCase = coverage.addIgnoredCase(moduleName(name));
            const ElementScope scope(context, module);
            readModule(context, module, *moduleCase);
        }
        writeCoverageStats(coverage, childSums(coverage, {"blocks", "lines", "methods"}), true);
    }
    // Runs for a report without a "modules" element too; in that case no figures have been written
    // to the suite.
    entry.finish();
}

}  // namespace zol

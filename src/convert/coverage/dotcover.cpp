// The dotCover reader. Methods name their file through the report's file index table; a file's
// figures are the sums over its methods, an assembly's statements its own counts.
#include "convert/coverage/dotcover.h"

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

using FileTable = std::map<std::string, std::string, std::less<>>;
using FileSums = std::map<Annotation*, CoverageMetrics>;

// Adds the figures of each method below a namespace, type or assembly to its file's sums.
void readMembers(const XmlContext& context, const XmlElement& element, Case& assemblyCase, const FileTable& files,
                 FileSums& sums) {
    // Walks the tree depth first. Namespaces and types only lead deeper and get no figures of
    // their own; elements with other names are skipped along with everything below them.
    for (const XmlElement& child : element.children()) {
        if (child.name() == "Namespace" || child.name() == "Type") {
            readMembers(context, child, assemblyCase, files, sums);
        } else if (child.name() == "Method") {
            const XmlElement* statement = firstChild(child, "Statement");
            const std::string_view index = statement ? attributeText(*statement, "FileIndex") : std::string_view();
            const auto known = files.find(index);
            // An index the table does not know serves as the path itself, so "7" becomes the file
            // "7". The table holds no empty index, so a method without a statement or file index
            // ends in the error below.
            const std::string file = known != files.end() ? known->second : std::string(index);
            if (file.empty()) throw ErrorBase("File element does not have a path");
            if (attributeText(child, "Name").empty()) throw ErrorBase("Method element does not have a name");

            Annotation* annotation = assemblyCase.annotations.add(file, true);
            auto [entry, added] = sums.try_emplace(annotation);
            // Zeroed only on the first method of an annotation, so later ones add to it. The two
            // slots must exist before a method is counted by index below.
            if (added) entry->second = zeroMetrics({"methods", "statements"});
            const std::vector<std::uint64_t> statements = coveredOfTotal(child, "CoveredStatements", "TotalStatements");
            addSlots(entry->second["statements"], statements);
            // A method with {3, 2} statements counts as covered, one with {0, 5} as missed, and so
            // does one without any statements.
            ++entry->second["methods"][statements[0] != 0 ? 0 : 1];
        }
    }
}

void readAssembly(XmlContext& context, const XmlElement& assembly, Case& assemblyCase, const FileTable& files) {
    FileSums sums;
    readMembers(context, assembly, assemblyCase, files, sums);
    // Written only after the whole assembly is walked, since methods of one file may lie in
    // different types. It must also precede childSums, which reads the methods back from the
    // annotations' custom data.
    for (auto& [annotation, metrics] : sums) writeCoverageStats(*annotation, metrics, false);
    CoverageMetrics metrics = childSums(assemblyCase, {"methods"});
    // Taken from the assembly's own attributes, so this figure can differ from the sum over its
    // files.
    metrics["statements"] = coveredOfTotal(assembly, "CoveredStatements", "TotalStatements");
    writeCoverageStats(assemblyCase, metrics, false);
}

}  // namespace

void readDotCoverReport(XmlContext& context, Suite& coverage) {
    const XmlElement& root = context.current();
    inheritStartTime(coverage);
    FileTable files;
    // The table is filled before any assembly is read, so the position of "FileIndices" among the
    // root's children does not matter. When an index occurs twice, the later name wins.
    if (const XmlElement* indices = firstChild(root, "FileIndices")) {
        for (const XmlElement& file : indices->children()) {
            if (file.name() != "File") continue;
            const std::string_view index = attributeText(file, "Index");
            const std::string_view name = attributeText(file, "Name");
            if (!index.empty() && !name.empty())
                files[std::string(index)] = normalizeSourcePath(context.base_path, std::string(name));
        }
    }
    for (const XmlElement& assembly : root.children()) {
        if (assembly.name() != "Assembly") continue;
        const std::string_view name = attributeText(assembly, "Name");
        if (name.empty()) throw ErrorBase("Assembly element does not have a name");
        Case* assemblyCase = coverage.addIgnoredCase(moduleName(name));
        const ElementScope scope(context, assembly);
        readAssembly(context, assembly, *assemblyCase, files);
    }
    // Needs every case's figures written first. Methods thus go back to the files' sums,
    // statements to the assemblies' own counts.
    writeCoverageStats(coverage, childSums(coverage, {"methods", "statements"}), true);
}

}  // namespace zol

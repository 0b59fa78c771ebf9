// The OpenCover reader. The session and each module carry a "Summary" of their own; a file's
// figures are the sums over the "Summary" of the methods that refer to it.
#include "convert/coverage/opencover.h"

#include "convert/coverage/coverage.h"
#include "convert/source_path.h"
#include "system/error.h"

#include <map>
#include <string>

namespace zol {

using reporter::Annotation;
using reporter::Case;
using reporter::ReportObject;
using reporter::Suite;

namespace {

// The figures of the element's first "Summary" child; all zero without one.
CoverageMetrics summaryOf(const XmlElement& element) {
    // All names are preset, so a caller finds each of them even when the element has no "Summary".
    CoverageMetrics metrics = zeroMetrics({"branches", "methods", "sequences"}, {"complexity"});
    const XmlElement* summary = firstChild(element, "Summary");
    if (summary == nullptr) return metrics;
    metrics["methods"] = coveredOfTotal(*summary, "visitedMethods", "numMethods");
    metrics["sequences"] = coveredOfTotal(*summary, "visitedSequencePoints", "numSequencePoints");
    metrics["branches"] = coveredOfTotal(*summary, "visitedBranchPoints", "numBranchPoints");
    // Complexity is a single value, not a pair of covered and missed, hence its one slot.
    metrics["complexity"] = {attributeCount(*summary, "maxCyclomaticComplexity")};
    return metrics;
}

// The figures of one method to the sums of its file (complexity is not summed for files).
void addMethod(const XmlElement& method, CoverageMetrics& sums) {
    const CoverageMetrics own = summaryOf(method);
    // at() cannot fail here, because summaryOf fills these three names whether or not the method
    // has a "Summary".
    for (const char* name : {"branches", "methods", "sequences"}) addSlots(sums[name], own.at(name));
}

void readMethod(const XmlElement& method, const std::map<std::string, Annotation*, std::less<>>& files,
                std::map<Annotation*, CoverageMetrics>& sums) {
    // Leaving before the name check means that a skipped method may be nameless. Only a non-empty
    // value skips a method, whereas for a module the mere presence of the attribute is enough:
    // skippedDueTo="" drops a module but not a method.
    if (!attributeText(method, "skippedDueTo").empty()) return;
    std::string name;
    Annotation* file = nullptr;
    for (const XmlElement& child : method.children()) {
        if (child.name() == "Name") {
            name = trimmedText(child);
        } else if (child.name() == "FileRef") {
            // With several references the last known uid wins; an unknown uid leaves an earlier
            // match in place.
            const auto found = files.find(attributeText(child, "uid"));
            if (found != files.end()) file = found->second;
        }
    }
    // Checked only after the loop, since the name may come after the file reference.
    if (name.empty()) throw ErrorBase("Method element does not have a name");
    // at() relies on readModule having made a sum for each annotation it put into the file table.
    // A method without a known file is left out of the file figures only.
    if (file != nullptr) addMethod(method, sums.at(file));
}

void readModule(XmlContext& context, const XmlElement& module, Case& moduleCase) {
    std::map<std::string, Annotation*, std::less<>> files;
    std::map<Annotation*, CoverageMetrics> sums;
    if (const XmlElement* table = firstChild(module, "Files")) {
        for (const XmlElement& file : table->children()) {
            if (file.name() != "File") continue;
            std::string_view path = attributeText(file, "fullPath");
            // A file without a path is listed under its uid, so that methods referring to it still
            // have a place for their figures.
            if (path.empty()) path = attributeText(file, "uid");
            Annotation* annotation = moduleCase.annotations.add(normalizeSourcePath(context.base_path, std::string(path)));
            files[std::string(attributeText(file, "uid"))] = annotation;
            // Starting each file at zero gives a file that no method refers to written figures of
            // zero rather than none. Resetting an annotation that is already there loses nothing,
            // as no method has been read yet.
            sums[annotation] = zeroMetrics({"branches", "methods", "sequences"});
        }
    }
    // Walks every "Classes", "Class" and "Methods" element rather than the first of each, after
    // the file table is complete, so the methods can resolve their uids wherever the table stands
    // in the module.
    for (const XmlElement& classes : module.children()) {
        if (classes.name() != "Classes") continue;
        for (const XmlElement& element : classes.children()) {
            if (element.name() != "Class") continue;
            for (const XmlElement& methods : element.children()) {
                if (methods.name() != "Methods") continue;
                for (const XmlElement& method : methods.children())
                    if (method.name() == "Method") readMethod(method, files, sums);
            }
        }
    }
    for (auto& [annotation, metrics] : sums) writeCoverageStats(*annotation, metrics, false);
    // Taken from the module's own "Summary" and not from its files, so methods without a known
    // file are not lost from the module's figures.
    writeCoverageStats(moduleCase, summaryOf(module), false);
}

}  // namespace

void readOpenCoverModules(XmlContext& context, Suite& coverage) {
    const XmlElement& root = context.current();
    inheritStartTime(coverage);
    for (const XmlElement& modules : root.children()) {
        if (modules.name() != "Modules") continue;
        for (const XmlElement& module : modules.children()) {
            if (module.name() != "Module" || module.findAttribute("skippedDueTo") != nullptr) continue;
            const XmlElement* nameElement = firstChild(module, "ModuleName");
            // A missing "ModuleName" and a blank one both end up as an empty name and fail the
            // conversion. Skipped modules have been passed over by then and need no name.
            const std::string name = nameElement ? trimmedText(*nameElement) : std::string();
            if (name.empty()) throw ErrorBase("Module element does not have a name");
            Case* moduleCase = coverage.addIgnoredCase(moduleName(name));
            const ElementScope scope(context, module);
            readModule(context, module, *moduleCase);
        }
    }
    // The session's own "Summary" is used as it stands, so leaving out skipped modules does not
    // change the totals. Without a "Summary" the suite gets zeros.
    writeCoverageStats(coverage, summaryOf(root), true);
}

}  // namespace zol

// PMD's XML report: a `file` element per source file, a `violation` element per finding,
// its level from the rule's priority (1 highest to 5 lowest).
#include "convert/analysis/pmd.h"

#include "convert/analysis/placement.h"

#include <optional>
#include <string>

namespace zol {
namespace {

using reporter::AnnotationLevel;

const LevelWord kPriorityLevels[] = {
    {"1", AnnotationLevel::error}, {"2", AnnotationLevel::error}, {"3", AnnotationLevel::warn},
    {"4", AnnotationLevel::info},  {"5", AnnotationLevel::info},
};

void readViolation(XmlContext& context, reporter::Annotation& file) {
    std::string priority = context.attributeValue("priority");
    if (priority.empty()) priority = "3";  // PMD's own default priority
    const std::optional<AnnotationLevel> level = levelOfWord(kPriorityLevels, priority);
    if (!level) return;
    std::string line = context.attributeValue("beginline");
    if (line.empty()) line = context.attributeValue("line");
    IssuePlacement::add(file, {*level, line, context.attributeValue("begincolumn"), "P" + priority,
                               context.attributeValue("rule"), context.textContent(true, true)});
}

}  // namespace

void readPmdReport(XmlContext& context, reporter::Suite& suite) {
    IssuePlacement placement(context, suite);
    forEachChildNamed(context, "file", [&] {
        // Filed before its violations are read: a file without findings still gets its place.
        reporter::Annotation& file = placement.fileAt(context.attributeValue("name"));
        forEachChildNamed(context, "violation", [&] { readViolation(context, file); });
    });
}

}  // namespace zol

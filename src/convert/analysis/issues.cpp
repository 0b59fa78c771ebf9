// Android Lint's issues: each `location` of an `issue` is one finding.
#include "convert/analysis/issues.h"

#include "convert/analysis/placement.h"

#include <optional>
#include <string>

namespace zol {
namespace {

using reporter::AnnotationLevel;

// Words must be upper case here, because the severity is converted before the exact lookup.
const LevelWord kSeverityLevels[] = {
    {"FATAL", AnnotationLevel::error},
    {"ERROR", AnnotationLevel::error},
    {"WARNING", AnnotationLevel::warn},
    {"INFORMATION", AnnotationLevel::info},
};

}  // namespace

void readIssuesReport(XmlContext& context, reporter::Suite& suite) {
    IssuePlacement placement(context, suite);
    // The issue's attributes are read once and shared by its locations; an issue without a
    // location yields no finding.
    forEachChildNamed(context, "issue", [&] {
        const std::string id = context.attributeValue("id");
        const std::string severity = upperCase(context.attributeValue("severity"));
        const std::string message = context.attributeValue("message", true);
        // Category "Correctness" and id "NewApi" give "Correctness.NewApi". Without an id the rule
        // stays empty, not a category with a trailing dot.
        const std::string rule = id.empty() ? "" : context.attributeValue("category") + "." + id;
        const std::optional<AnnotationLevel> level = levelOfWord(kSeverityLevels, severity);
        forEachChildNamed(context, "location", [&] {
            // A severity missing from the table drops every location of the issue.
            if (!level) return;
            placement.addAt(context.attributeValue("file"), {*level, context.attributeValue("line"),
                                                             context.attributeValue("column"), severity, rule, message});
        });
    });
}

}  // namespace zol

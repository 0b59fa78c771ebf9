// Cppcheck's XML report (version 2): `error` elements inside `errors`, each with its first
// `location`.
#include "convert/analysis/cppcheck.h"

#include "convert/analysis/placement.h"

#include <boost/algorithm/string/predicate.hpp>

#include <locale>
#include <optional>
#include <string>

namespace zol {
namespace {

using reporter::AnnotationLevel;

// Keys are in capitals because readError passes the severity through upperCase before the lookup,
// so "style" in the report finds "STYLE" here.
const LevelWord kSeverityLevels[] = {
    {"ERROR", AnnotationLevel::error},      {"WARNING", AnnotationLevel::warn},
    {"STYLE", AnnotationLevel::warn},       {"PERFORMANCE", AnnotationLevel::warn},
    {"PORTABILITY", AnnotationLevel::warn}, {"INFORMATION", AnnotationLevel::info},
};

void readError(XmlContext& context, IssuePlacement& placement) {
    // Both stay empty for an error without a location, which is still passed on to the placement.
    std::string file, line;
    for (const XmlElement& child : context.current().children()) {
        if (child.name() != "location") continue;
        // Makes the location the current element for this pass only; the attributes read after the
        // loop must come from the error element again.
        const ElementScope scope(context, child);
        file = context.attributeValue("file");
        line = context.attributeValue("line");
        break;  // the first location is where the finding is; the others lead to it
    }
    const std::string severity = upperCase(context.attributeValue("severity"));
    const std::optional<AnnotationLevel> level = levelOfWord(kSeverityLevels, severity);
    if (!level) return;
    std::string text = context.attributeValue("verbose", true);
    // The short text stands in only when the verbose one is missing or empty.
    if (text.empty()) text = context.attributeValue("msg", true);
    if (boost::algorithm::iequals(context.attributeValue("inconclusive"), "true", std::locale::classic()))
        text = "*inconclusive* " + text;
    // The empty string is the column, which is not read from the location.
    placement.addAt(file, {*level, line, "", severity, context.attributeValue("id"), text});
}

}  // namespace

void readCppcheckReport(XmlContext& context, reporter::Suite& suite) {
    // One placement serves all errors, since each names its own file.
    IssuePlacement placement(context, suite);
    forEachChildNamed(context, "errors", [&] { forEachChildNamed(context, "error", [&] { readError(context, placement); }); });
}

}  // namespace zol

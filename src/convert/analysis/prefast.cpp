// PREfast: one finding per `DEFECT`, always a warning; the place comes as folder and file name.
#include "convert/analysis/prefast.h"

#include "convert/analysis/placement.h"

#include <boost/algorithm/string/replace.hpp>

#include <string>

namespace zol {
namespace {

struct Defect {
    std::string folder, file_name, line, column, code, description;
    std::string category = "mspft";
};

// The element's text (trimmed), for each child of the current element of that tag; a later one wins.
void readChildText(XmlContext& context, std::string_view tag, std::string& field, bool escaped = false) {
    forEachChildNamed(context, tag, [&] { field = context.textContent(true, escaped); });
}

void readDefectChild(XmlContext& context, Defect& defect) {
    const std::string_view tag = context.current().name();
    if (tag == "SFA") {
        readChildText(context, "FILEPATH", defect.folder);
        readChildText(context, "FILENAME", defect.file_name);
        readChildText(context, "LINE", defect.line);
        readChildText(context, "COLUMN", defect.column);
    } else if (tag == "DEFECTCODE") {
        defect.code = context.textContent(true);
    } else if (tag == "DESCRIPTION") {
        defect.description = context.textContent(true, true);
        // The line breaks stay in the finding; its CSV row turns them into blanks.
        boost::algorithm::replace_all(defect.description, "PREFAST_NEWLINE", "\n");
    } else if (tag == "CATEGORY") {
        for (const XmlElement& child : context.current().children()) {
            if (child.name() != "RULECATEGORY") continue;
            const ElementScope scope(context, child);
            defect.category = context.textContent(true);
            break;
        }
    }
}

}  // namespace

void readPrefastReport(XmlContext& context, reporter::Suite& suite) {
    IssuePlacement placement(context, suite);
    forEachChildNamed(context, "DEFECT", [&] {
        Defect defect;
        for (const XmlElement& child : context.current().children()) {
            const ElementScope scope(context, child);
            readDefectChild(context, defect);
        }
        const std::string rule = defect.code.empty() ? "" : defect.category + "." + defect.code;
        placement.addIn(defect.folder, defect.file_name,
                        {reporter::AnnotationLevel::warn, defect.line, defect.column, "WARNING", rule,
                         defect.description});
    });
}

}  // namespace zol

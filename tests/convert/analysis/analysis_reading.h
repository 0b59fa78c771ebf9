// Reading a hand-written static-analysis document in tests, and its findings as text.
#pragma once

#include "convert/xml_report.h"
#include "report/suite.h"
#include "support/temp_dir.h"
#include "xml/xml_context.h"

#include <string>
#include <vector>

namespace vxtest {

// The converted document's temporary suite.
struct ReadAnalysis {
    zol::reporter::Suite suite{"report"};

    // Reads `xml` (written to a file) with the base path; the "Static Analysis" suite or null.
    zol::reporter::Suite* read(const std::string& xml, const std::string& base = "") {
        const TempDir dir;
        zol::XmlContext context(dir.write("report.xml", xml).string(), "", base);
        suite.type = zol::reporter::SuiteType::folder;
        zol::convertXmlReport(context, suite);
        return suite.suites.first("Static Analysis");
    }
};

// "folder | file | label | row" per issue comment, in container order, and
// "folder | file (Level)" per annotation before its comments.
inline std::vector<std::string> issueRows(const zol::reporter::Suite& analysis) {
    std::vector<std::string> rows;
    for (const auto& [name, cases] : analysis.cases)
        for (const zol::reporter::Case* folder : cases)
            for (const auto& [fileName, files] : folder->annotations)
                for (const zol::reporter::Annotation* file : files) {
                    rows.push_back(folder->name + " | " + file->name + " (" + levelWord(file->level) + ")");
                    for (const auto& [label, comments] : file->comments)
                        for (const zol::reporter::Comment* comment : comments)
                            rows.push_back(folder->name + " | " + file->name + " | " + comment->name + " | " +
                                           comment->description);
                }
    return rows;
}

}  // namespace vxtest

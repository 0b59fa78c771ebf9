// Converting one report file the way a push converts each of its files.
#include "support/convert_file.h"

#include "convert/xml_report.h"
#include "support/report_tree.h"
#include "xml/xml_context.h"

namespace vxtest {

std::unique_ptr<zol::reporter::Suite> convertFile(const std::string& path, const std::string& metadata,
                                                  const std::string& basePath) {
    zol::XmlContext context(path, metadata, basePath);
    auto suite = std::make_unique<zol::reporter::Suite>("report");
    suite->type = zol::reporter::SuiteType::folder;
    zol::convertXmlReport(context, *suite);
    return suite;
}

std::vector<std::string> directCases(const std::string& path) { return caseList(*convertFile(path)); }

}  // namespace vxtest

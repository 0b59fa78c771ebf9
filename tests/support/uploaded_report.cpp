// The uploaded reporter XML read back with the client's own reporter reader.
#include "support/uploaded_report.h"

#include "convert/reporter/reporter_reader.h"
#include "xml/xml_context.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vxtest {
namespace {

// Counts the cases below a `test_suite` or `reporter` element, and notes every suite whose own
// count attributes say otherwise.
CaseCounts checkSuiteCounts(const zol::XmlElement& element, const std::string& path,
                            std::vector<std::string>& miscounted) {
    CaseCounts counts;
    for (const zol::XmlElement& child : element.children()) {
        const zol::XmlAttribute* name = child.findAttribute("name");
        const std::string childPath = path + (name ? std::string(name->value()) : "?");
        if (child.name() == "test_case") {
            const zol::XmlAttribute* status = child.findAttribute("status");
            // A case without a status is counted under the empty text, and its path is noted when
            // countCase does not accept it.
            if (!countCase(counts, status ? std::string(status->value()) : ""))
                miscounted.push_back(childPath + ": case status");
        } else if (child.name() == "test_suite") {
            // Inner suites are checked before the suite that holds them, so their paths come first
            // in the list.
            const CaseCounts inner = checkSuiteCounts(child, childPath + "/", miscounted);
            auto attribute = [&](const char* key) {
                const zol::XmlAttribute* value = child.findAttribute(key);
                // A missing attribute reads as -1, which no count of cases can equal, so a suite
                // that leaves one out is noted too.
                return value ? std::atol(std::string(value->value()).c_str()) : -1;
            };
            // The first field is the total, made here from the four written counts: 3 passed and 1
            // failed give 4, 3, 0, 1, 0. Unknown and in-progress cases have no place in it, so
            // those two attributes must be 0.
            const CaseCounts written{attribute("passed") + attribute("not_applicable") + attribute("failed") +
                                         attribute("errored"),
                                     attribute("passed"), attribute("not_applicable"), attribute("failed"),
                                     attribute("errored")};
            if (written != inner || attribute("unknown") != 0 || attribute("in_progress") != 0)
                miscounted.push_back(childPath);
            // What was counted is passed up, not what was written, so one wrong attribute does not
            // make the suites around it look wrong as well.
            counts += inner;
        }
    }
    return counts;
}

}  // namespace

// The assertion on the root's name returns from this function only: the caller goes on with a
// report that was not filled.
void readUploaded(const std::string& body, UploadedReport& report) {
    zol::XmlContext context("uploaded.xml", "", "");
    const zol::XmlElement& root = context.loadText(body);
    ASSERT_EQ(root.name(), "reporter");
    // Only the suites below the root are compared with their attributes; the sum for the root
    // itself is dropped.
    checkSuiteCounts(root, "", report.miscounted);
    zol::ElementScope scope(context, root);
    // The tree must be read before the loop, which takes its annotations from it. There rfind from
    // position 0 tests for a prefix: only a name that begins with "Environment-" counts.
    zol::readReporterDocument(context, report.root);
    for (const auto& [name, annotations] : report.root.annotations)
        for (const zol::reporter::Annotation* annotation : annotations)
            if (annotation->name.rfind("Environment-", 0) == 0)
                if (const auto* errors = annotation->comments.find("ERROR"))
                    for (const zol::reporter::Comment* comment : errors->second)
                        report.errorComments.push_back(comment->description);
}

}  // namespace vxtest

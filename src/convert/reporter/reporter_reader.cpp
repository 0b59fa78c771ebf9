// The reporter XML reader: suites, cases, annotations, comments and custom data.
#include "convert/reporter/reporter_reader.h"

#include "convert/reading.h"
#include "report/istring.h"
#include "report/suite.h"
#include "report/time_value.h"
#include "system/error.h"
#include "xml/xml_context.h"
#include "xml/xml_text.h"

#include <xercesc/util/PlatformUtils.hpp>

#include <locale>
#include <memory>
#include <sstream>

namespace zol {

using reporter::Annotation;
using reporter::Case;
using reporter::ReportObject;
using reporter::Suite;

namespace {

// Durations are milliseconds; a negative one counts as none.
double readDuration(const std::string& text) {
    const double value = parseTimeValue(text, TimeValueMode::number);
    return value < 0 ? 0 : value;
}

std::uint64_t readCached(const std::string& text) {
    if (text.empty()) return 0;
    std::istringstream in(text);
    // The classic locale keeps the digit grouping of the global locale out of the parsing.
    in.imbue(std::locale::classic());
    std::uint64_t value = 0;
    // Only the leading number is read, so "12 files" gives 12. Text that does not begin with a
    // number and a number too large for 64 bits both give 0.
    if (!(in >> value)) return 0;
    return value;
}

void readCustomData(XmlContext& context, ReportObject& object) {
    const std::string key = context.attributeValue("name");
    if (key.empty()) throw ErrorBase("Data element does not have a name");
    setContentCustomData(object, key, context.textContent(true, false));
}

// Calls readReporterSuite, which calls back here for nested suites, so the depth of the recursion
// follows the nesting of the report.
void readChildSuite(XmlContext& context, Suite& parent) {
    const std::string name = context.attributeValue("name");
    if (name.empty()) throw ErrorBase("Suite element does not have a name");
    Suite* suite = parent.suites.add(name);
    readReporterSuite(context, *suite);
    // An element that yields nothing leaves nothing behind (custom data alone does not count).
    if (suite->children.empty()) parent.suites.removeObject(suite);
}

void readChildCase(XmlContext& context, Suite& parent) {
    std::string name = context.attributeValue("name");
    // A case is kept under a placeholder when it has no name, unlike suites, annotations, comments
    // and custom data, where a missing name or label fails the conversion.
    if (name.empty()) name = kNamelessName;
    const std::string status = context.attributeValue("status");
    // Checked before the case is added, so a failure here leaves no case without a status in the
    // parent.
    if (status.empty()) throw ErrorBase("Case element does not have a status");
    Case* testCase = parent.cases.add(name);
    testCase->setStatusFromText(status);
    readReporterCase(context, *testCase);
}

void readChildAnnotation(XmlContext& context, reporter::ReportObjects<Annotation, true>& annotations) {
    const std::string name = context.attributeValue("name");
    if (name.empty()) throw ErrorBase("Annotation element does not have a name");
    readReporterAnnotation(context, *annotations.add(name));
}

}  // namespace

void readReporterDocument(XmlContext& context, Suite& target) {
    // A missing version is accepted. A given one is compared as text, so "1" is refused although
    // it is the same number as "1.0".
    const std::string version = context.attributeValue("schema_version");
    if (!version.empty() && version != "1.0") throw ErrorBase("Incorrect schema version.");
    // The final true gives back each top-level element's memory once it is read, and lets a root
    // that is still loading be read piece by piece. The handlers must therefore keep no reference
    // into an element. Nested loops leave the flag off, as their elements go with the top-level
    // one. Other tags, custom data among them, are passed over at this level.
    forEachChild(context, [&](std::string_view tag) {
        if (tag == "test_suite") {
            readChildSuite(context, target);
        } else if (tag == "test_case") {
            // The writer puts the root's own cases here; reading them keeps every result.
            readChildCase(context, target);
        } else if (tag == "annotation") {
            readChildAnnotation(context, target.annotations);
        }
    }, true);
}

void readReporterSuite(XmlContext& context, Suite& suite) {
    suite.setTypeFromText(context.attributeValue("type"));
    suite.description = context.attributeValue("description");
    // Start time and duration change only when the attribute is there, so values set earlier
    // survive. The description and source file, by contrast, are overwritten with empty text when
    // theirs is missing.
    if (std::string start = context.attributeValue("start_time"); !start.empty()) suite.start_time = std::move(start);
    if (const std::string duration = context.attributeValue("duration"); !duration.empty()) {
        // A negative duration such as "-5" is stored as 0, which differs from a missing attribute:
        // that one leaves the duration untouched.
        suite.duration = readDuration(duration);
    }
    suite.cached = readCached(context.attributeValue("cached"));
    suite.source_file = context.attributeValue("source_file");
    suite.setRunner(context.attributeValue("runner"));

    // Children are taken in document order, and tags not named here are ignored without an error.
    forEachChild(context, [&](std::string_view tag) {
        if (tag == "test_suite") {
            readChildSuite(context, suite);
        } else if (tag == "test_case") {
            readChildCase(context, suite);
        } else if (tag == "annotation") {
            readChildAnnotation(context, suite.annotations);
        } else if (tag == "custom_data") {
            readCustomData(context, suite);
        }
    });
}

// The name and status are already set by readChildCase; this adds the remaining attributes and the
// children. As with suites, a missing start time or duration leaves the present value alone.
void readReporterCase(XmlContext& context, Case& testCase) {
    testCase.description = context.attributeValue("description");
    if (std::string start = context.attributeValue("start_time"); !start.empty()) {
        testCase.start_time = std::move(start);
    }
    if (const std::string duration = context.attributeValue("duration"); !duration.empty()) {
        testCase.fixDuration(readDuration(duration));
    }

    forEachChild(context, [&](std::string_view tag) {
        if (tag == "annotation") {
            readChildAnnotation(context, testCase.annotations);
        } else if (tag == "custom_data") {
            readCustomData(context, testCase);
        }
    });
}

void readReporterAnnotation(XmlContext& context, Annotation& annotation) {
    annotation.description = context.attributeValue("description");
    annotation.level = reporter::levelFromText(context.attributeValue("level"));

    // The facts are gathered in a local object and handed over in one setFile call, which needs
    // them all to complete what the report left out.
    reporter::FileInfo info;
    info.file = context.attributeValue("file");
    info.file_name = context.attributeValue("file_name");
    info.mime_type = context.attributeValue("mime_type");
    const std::string link = context.attributeValue("link_file");
    // "true" counts in any letter case, and so does "1"; any other value, such as "yes", means
    // that the file is not linked.
    info.link_file = iequals(link, "true") || link == "1";
    // Embedded content is looked for only when the file is not linked, and only in a CDATA
    // section: ordinary text inside the annotation is not taken as content.
    if (!info.link_file) {
        if (const auto content = context.current().firstCData()) {
            // Xerces-C++ requires its platform to be initialised before its other functions are
            // used, so this comes before the decoding.
            initializeXmlPlatform();
            info.content = decodeBase64(*content).value_or("");  // text that is not Base64 gives no content
        }
    }
    // Completes address, name and MIME type; an annotation without embedded content is filled
    // again from its file (regular local files and http(s) addresses only).
    annotation.setFile(info);

    forEachChild(context, [&](std::string_view tag) {
        if (tag == "comment") {
            const std::string label = context.attributeValue("label");
            // A comment without a label stops the whole conversion, not just this annotation,
            // since nothing here catches the error.
            if (label.empty()) throw ErrorBase("Comment element does not have a label");
            annotation.comments.add(label)->description = context.textContent(true, false);
        } else if (tag == "custom_data") {
            readCustomData(context, annotation);
        }
    });
}

}  // namespace zol

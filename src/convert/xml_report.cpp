// The root-element rules, tried in a fixed order, and the one translation of every failure
// while a file is converted into `zol::ErrorBase`.
#include "convert/xml_report.h"

#include "convert/analysis/checkstyle.h"
#include "convert/analysis/cppcheck.h"
#include "convert/analysis/error_list.h"
#include "convert/analysis/fxcop.h"
#include "convert/analysis/issues.h"
#include "convert/analysis/pmd.h"
#include "convert/analysis/prefast.h"
#include "convert/coverage/bullseye.h"
#include "convert/coverage/clover.h"
#include "convert/coverage/cobertura.h"
#include "convert/coverage/dotcover.h"
#include "convert/coverage/jacoco.h"
#include "convert/coverage/module_coverage.h"
#include "convert/coverage/opencover.h"
#include "convert/coverage/visual_studio.h"
#include "convert/reading.h"
#include "convert/reporter/reporter_reader.h"
#include "convert/results/ctest.h"
#include "convert/results/junit_reader.h"
#include "convert/results/module_result.h"
#include "convert/results/nunit.h"
#include "convert/results/trx.h"
#include "convert/results/xunit.h"
#include "report/suite.h"
#include "system/error.h"
#include "system/paths.h"
#include "xml/xml_text.h"

#include <boost/filesystem/operations.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

#include <exception>
#include <new>
#include <string>

namespace fs = boost::filesystem;

namespace zol {
namespace {

using reporter::Suite;
using Reader = void (*)(XmlContext&, Suite&);

// Where the reader's results go: the temporary suite itself, or a "Code Coverage" suite that
// the dispatch makes on it and drops again when the reader added no case to it.
enum class Target { temporary_suite, coverage_suite };

struct RootRule {
    const char* tag;                       // compared exactly
    bool (*holds)(const XmlContext&);      // further condition on the root, or null
    bool source_root;                      // test-result formats take the metadata as source root
    Target target;
    const char* format;
    Reader read;  // null while the reader of this format is not part of the client
    // The reader looks at the root's start tag only and walks its children once, front to
    // back, giving each back (forEachChild with releaseRead): it may read the file while the
    // rest is still being parsed.
    bool streamed = false;
};

bool hasResultAttributes(const XmlContext& c) {
    return c.hasAttribute("suite_name") && c.hasAttribute("report_version");
}
bool hasTestingChild(const XmlContext& c) { return c.hasChildElement("Testing"); }
bool isClover(const XmlContext& c) { return c.hasAttribute("clover") || c.hasAttribute("generated"); }
bool isCobertura(const XmlContext& c) { return c.hasAttribute("line-rate"); }
// JaCoCo reports that group their packages hold "group" elements at the top.
bool isJaCoCo(const XmlContext& c) { return c.hasChildElement("package") || c.hasChildElement("group"); }
bool isDotCover(const XmlContext& c) {
    return c.hasAttribute("DotCoverVersion") || c.hasAttribute("CoveragePercent");
}
bool hasSummaryChild(const XmlContext& c) { return c.hasChildElement("Summary"); }
bool hasModulesChild(const XmlContext& c) { return c.hasChildElement("modules"); }
bool isKlocwork(const XmlContext& c) {
    return c.attributeValue("xmlns").find("klocwork") != std::string::npos ||
           c.hasChildElement("problem") || c.hasChildElement("Header");
}
bool hasCppcheckChild(const XmlContext& c) { return c.hasChildElement("cppcheck"); }

constexpr Target kSelf = Target::temporary_suite;
constexpr Target kCoverage = Target::coverage_suite;

// The first rule that holds decides. A reader joins by naming its function in its row.
const RootRule kRootRules[] = {
    {"testsuite", nullptr, true, kSelf, "JUnit", readJUnitReport},
    {"testsuites", nullptr, true, kSelf, "JUnit", readJUnitReport, true},
    {"TestRun", nullptr, true, kSelf, "TRX", readTrxRun},
    {"test-run", nullptr, true, kSelf, "NUnit", readNUnitRun},
    {"test-results", nullptr, true, kSelf, "NUnit", readNUnitRun},
    {"assemblies", nullptr, true, kSelf, "xUnit", readXUnitAssemblies},
    {"assembly", nullptr, true, kSelf, "xUnit", readXUnitAssemblies},
    {"Result", hasResultAttributes, true, kSelf, "Result/Module/TestCase", readModuleResult, true},
    {"Site", hasTestingChild, true, kSelf, "CTest", readCTestSite},
    {"BullseyeCoverage", nullptr, false, kSelf, "Bullseye", readBullseyeEntry},
    {"coverage", isClover, false, kSelf, "Clover", readCloverEntry},
    {"coverage", isCobertura, false, kSelf, "Cobertura", readCoberturaEntry},
    {"report", isJaCoCo, false, kSelf, "JaCoCo", readJaCoCoEntry},
    {"Root", isDotCover, false, kCoverage, "dotCover", readDotCoverReport},
    {"CoverageSession", hasSummaryChild, false, kCoverage, "OpenCover", readOpenCoverModules},
    {"CoverageDSPriv", nullptr, false, kSelf, "Visual Studio coverage", readVsCoverageEntry},
    {"results", hasModulesChild, false, kSelf, "module coverage", readModuleCoverageEntry},
    {"errorList", isKlocwork, false, kSelf, "error list", readKlocworkReport},
    {"checkstyle", nullptr, false, kSelf, "checkstyle", readCheckstyleReport},
    {"results", hasCppcheckChild, false, kSelf, "cppcheck", readCppcheckReport},
    {"pmd", nullptr, false, kSelf, "PMD", readPmdReport},
    {"FxCopReport", nullptr, false, kSelf, "FxCop", readFxCopReport},
    {"DEFECTS", nullptr, false, kSelf, "PREfast", readPrefastReport},
    {"issues", nullptr, false, kSelf, "issues", readIssuesReport},
    {"reporter", nullptr, false, kSelf, "reporter", readReporterDocument, true},
};

const RootRule* findRule(const XmlContext& context) {
    const std::string_view tag = context.current().name();
    for (const RootRule& rule : kRootRules)
        if (tag == rule.tag && (rule.holds == nullptr || rule.holds(context))) return &rule;
    return nullptr;
}

void runReader(const RootRule& rule, XmlContext& context, Suite& suite) {
    if (rule.source_root) checkSourceRoot(context, suite);
    if (rule.target == Target::temporary_suite) {
        rule.read(context, suite);
        return;
    }
    Suite* coverage = suite.addCodeCoverageSuite(context.path, context.base_path, {});
    rule.read(context, *coverage);
    if (coverage->cases.empty()) suite.suites.remove(coverage->name);
}

// True when every rule for this root tag reads a file that is still being parsed, and its
// condition, if any, looks at the root's attributes only.
bool readsWhileLoading(std::string_view tag) {
    bool any = false;
    for (const RootRule& rule : kRootRules) {
        if (tag != rule.tag) continue;
        if (!rule.streamed) return false;
        any = true;
    }
    return any;
}

// Waits for the end of the parse; a file that turned out not to be well-formed records nothing.
void finishLoading(XmlContext& context, Suite& suite) {
    try {
        context.finishLoading();
    } catch (...) {
        suite.custom_data.erase("__VX_origin");
        suite.custom_data.erase("__VX_metadata");
        throw;
    }
}

void convert(XmlContext& context, Suite& suite) {
    // A large report is parsed on a thread of its own while its first parts are converted.
    const XmlElement& root = context.startLoading();
    const ElementScope scope(context, root);
    if (!readsWhileLoading(root.name())) context.finishLoading();
    recordOrigin(suite, context.path, context.metadata);
    const RootRule* rule = findRule(context);
    if (rule == nullptr || rule->read == nullptr) throw ErrorBase("Unknown root element.");
    try {
        runReader(*rule, context, suite);
    } catch (...) {
        // A file that is not well-formed fails with the parser's error, as if it had been read
        // whole before converting: whichever the reader met first.
        finishLoading(context, suite);
        throw;
    }
    finishLoading(context, suite);
}

}  // namespace

void convertXmlReport(XmlContext& context, Suite& suite) {
    try {
        convert(context, suite);
    } catch (const ErrorBase&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;  // says nothing of the file
    } catch (const xercesc::OutOfMemoryException&) {
        throw std::bad_alloc();
    } catch (const xercesc::XMLException& error) {
        throw ErrorBase("%s", xmlToUtf8(error.getMessage()).c_str());
    } catch (const xercesc::SAXException& error) {
        throw ErrorBase("%s", xmlToUtf8(error.getMessage()).c_str());
    } catch (const std::exception& error) {
        throw ErrorBase("%s", error.what());
    }
}

void checkSourceRoot(XmlContext& context, Suite& suite) {
    context.source_root.clear();
    if (context.metadata.empty()) return;
    const fs::path folder(context.metadata);
    if (!fs::is_directory(fs::status(folder))) {
        suite.custom_data["__VX_invalid"] = context.metadata;
        return;
    }
    fs::path root = fs::path(absolutePath(context.metadata)).lexically_normal();
    while (root.filename() == "." && root.has_relative_path()) root = root.parent_path();
    context.source_root = root.string();
}

const char* xmlReportFormat(const XmlContext& context) {
    const RootRule* rule = findRule(context);
    return rule ? rule->format : nullptr;
}

}  // namespace zol

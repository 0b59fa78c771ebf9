// Reads a JUnit file or text straight into a temporary suite, and shows the cases it holds.
#pragma once

#include "convert/results/junit_reader.h"
#include "report/gzip.h"
#include "report/suite.h"
#include "support/convert_file.h"
#include "support/report_tree.h"
#include "xml/xml_context.h"

#include <memory>
#include <string>
#include <vector>

namespace vxtest {

struct JUnitResult {
    std::unique_ptr<zol::reporter::Suite> suite;
    std::string producer;
};

// Reads the tree the context has loaded.
inline JUnitResult readJUnitLoaded(zol::XmlContext& context, const std::string& sourceRoot = "") {
    context.source_root = sourceRoot;
    JUnitResult result{std::make_unique<zol::reporter::Suite>("report"), ""};
    result.suite->type = zol::reporter::SuiteType::folder;
    zol::ElementScope scope(context, *context.root());
    zol::readJUnitSuite(context, *result.suite, result.producer);
    return result;
}

inline JUnitResult readJUnit(const std::string& path, const std::string& xml, const std::string& sourceRoot,
                             const std::string& basePath) {
    zol::XmlContext context(path, "", basePath);
    if (xml.empty()) context.load();
    else context.loadText(xml);
    return readJUnitLoaded(context, sourceRoot);
}

inline JUnitResult readJUnitFile(const std::string& path, const std::string& sourceRoot = "",
                                 const std::string& basePath = "") {
    return readJUnit(path, "", sourceRoot, basePath);
}

// `path` only names the report (producers are recognised by it); nothing is read from it.
inline JUnitResult readJUnitText(const std::string& xml, const std::string& sourceRoot = "",
                                 const std::string& path = "/reports/junit.xml") {
    return readJUnit(path, xml, sourceRoot, "");
}

// The suite reached from `root` by the names, or null.
inline const zol::reporter::Suite* suiteAt(const zol::reporter::Suite& root, std::initializer_list<std::string> names) {
    const zol::reporter::Suite* suite = &root;
    for (const std::string& name : names) {
        suite = suite->suites.first(name);
        if (!suite) return nullptr;
    }
    return suite;
}

inline std::string gunzip(const std::string& compressed) { return zol::reporter::gzipDecompress(compressed); }

}  // namespace vxtest

// Reads a test-result document (a file, or a text standing for a file of a given path) into a
// temporary suite as the client does, and finds what it holds.
#pragma once

#include "report/gzip.h"
#include "report/suite.h"
#include "support/convert_file.h"
#include "support/report_tree.h"
#include "support/temp_dir.h"
#include "xml/xml_context.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vxtest {

using Reader = void (*)(zol::XmlContext&, zol::reporter::Suite&);

inline std::unique_ptr<zol::reporter::Suite> newReport() {
    auto suite = std::make_unique<zol::reporter::Suite>("report");
    suite->type = zol::reporter::SuiteType::folder;
    return suite;
}

// The reader on the text's root, as if the text were the file at `path`.
inline std::unique_ptr<zol::reporter::Suite> readText(Reader read, const std::string& xml,
                                                      const std::string& path, const std::string& sourceRoot = "",
                                                      const std::string& basePath = "") {
    zol::XmlContext context(path, "", basePath);
    const zol::XmlElement& root = context.loadText(xml);
    context.source_root = sourceRoot;
    auto suite = newReport();
    zol::ElementScope scope(context, root);
    read(context, *suite);
    EXPECT_EQ(context.element_stack.size(), 1u);
    return suite;
}

// Writes the document as `name` into the folder and converts it.
inline std::unique_ptr<zol::reporter::Suite> convertDocument(const TempDir& dir, const std::string& xml,
                                                             const std::string& name = "report.xml",
                                                             const std::string& metadata = "") {
    return convertFile(dir.write(name, xml).string(), metadata);
}

// The text of the error the conversion of the document ends with, or "(none)".
inline std::string conversionError(const TempDir& dir, const std::string& xml) {
    try {
        convertDocument(dir, xml);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(none)";
}

inline const zol::reporter::Suite& suiteAt(const zol::reporter::Suite& root, std::initializer_list<std::string> names) {
    const zol::reporter::Suite* suite = &root;
    for (const std::string& name : names) {
        suite = suite->suites.first(name);
        if (!suite) throw std::runtime_error("no suite " + name);
    }
    return *suite;
}

inline const zol::reporter::Case& caseAt(const zol::reporter::Suite& root, std::initializer_list<std::string> suites,
                                         const std::string& name) {
    const zol::reporter::Case* testCase = suiteAt(root, suites).cases.first(name);
    if (!testCase) throw std::runtime_error("no case " + name);
    return *testCase;
}

// The annotation of a case or a suite.
template <class Holder>
const zol::reporter::Annotation& annotationOf(const Holder& holder, const std::string& name) {
    const zol::reporter::Annotation* annotation = holder.annotations.first(name);
    if (!annotation) throw std::runtime_error("no annotation " + name + " on " + holder.name);
    return *annotation;
}

// The names of the case's annotations in the order they were added.
inline std::vector<std::string> annotationNames(const zol::reporter::Case& testCase) {
    std::vector<std::string> names;
    for (const zol::reporter::ReportObject* child : testCase.children) names.push_back(child->name);
    return names;
}

inline std::string contentOf(const zol::reporter::Annotation& annotation) {
    return annotation.gzipContent().empty() ? std::string() : zol::reporter::gzipDecompress(annotation.gzipContent());
}

}  // namespace vxtest

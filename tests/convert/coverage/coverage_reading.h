// Converts coverage files (or texts) through the root-element dispatch, as the client does, and
// shows the figures of the "Code Coverage" suite one object per line.
#pragma once

#include "report/suite.h"
#include "support/convert_file.h"
#include "support/temp_dir.h"
#include "system/error.h"

#include <memory>
#include <string>
#include <vector>

namespace vxtest {

const std::string kCoverageData = std::string(VX_TEST_DATA_DIR) + "/coverage";
const std::string kCoverageCorpus = std::string(VX_CORPUS_DIR) + "/coverage";

// Two counts of 2 to the power 63 overflow 64 bits; their sum stays at the largest count.
const std::string kHalfCount = "9223372036854775808";
const std::string kHalfCountAndOne = "9223372036854775809";
const std::string kLargestCount = "18446744073709551615";

// The document is written to a file of a fresh temporary folder first.
inline std::unique_ptr<zol::reporter::Suite> convertCoverageText(const std::string& xml, const std::string& metadata = "",
                                                                 const std::string& basePath = "") {
    const TempDir dir;
    return convertFile(dir.write("report.xml", xml).string(), metadata, basePath);
}

// The error text a document fails with, or "" when it converts.
inline std::string coverageError(const std::string& xml) {
    try {
        convertCoverageText(xml);
    } catch (const zol::ErrorBase& error) {
        return error.what();
    }
    return "";
}

// The "cov_" keys (and "metrics") of an object: "lines=1, 2 methods=3, 0".
inline std::string figuresOf(const zol::reporter::ReportObject& object) {
    std::string text;
    for (const auto& [key, value] : object.custom_data) {
        if (key.rfind("cov_", 0) == 0) text += (text.empty() ? "" : " ") + key.substr(4) + "=" + value;
        if (key == "metrics") text += (text.empty() ? "[" : " [") + value + "]";
    }
    return text;
}

// One line per object of the coverage suite, in the order of adding: the suite ("Code Coverage:
// figures"), each case ("case NAME: figures") and each file ("  NAME: figures"); the "Context"
// annotation is left out. Empty when the file left no coverage suite.
inline std::vector<std::string> coverageLines(const zol::reporter::Suite& root) {
    std::vector<std::string> lines;
    const zol::reporter::Suite* coverage = root.suites.first("Code Coverage");
    if (coverage == nullptr) return lines;
    lines.push_back("Code Coverage: " + figuresOf(*coverage));
    for (const zol::reporter::ReportObject* child : coverage->children) {
        const auto* folderCase = dynamic_cast<const zol::reporter::Case*>(child);
        if (folderCase == nullptr) continue;
        lines.push_back("case " + folderCase->name + ": " + figuresOf(*folderCase));
        for (const zol::reporter::ReportObject* file : folderCase->children)
            lines.push_back("  " + file->name + ": " + figuresOf(*file));
    }
    return lines;
}

// The coverage suite's figures only.
inline std::string suiteFigures(const zol::reporter::Suite& root) {
    const zol::reporter::Suite* coverage = root.suites.first("Code Coverage");
    return coverage ? figuresOf(*coverage) : "(no coverage suite)";
}

}  // namespace vxtest

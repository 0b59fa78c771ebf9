// Real static-analysis reports and their findings, from the producer's list and from a tree.
#include "support/analysis_findings.h"

#include "report/gzip.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/split.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace fs = boost::filesystem;

namespace vxtest {
namespace {

using zol::reporter::AnnotationLevel;

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    boost::algorithm::split(parts, text, [&](char c) { return c == separator; });
    return parts;
}

// "com.puppycrawl.tools.checkstyle.checks.javadoc.JavadocStyleCheck" -> "JavadocStyle".
std::string shortRule(const std::string& rule) {
    std::string name = rule.substr(rule.rfind('.') + 1);
    if (boost::algorithm::ends_with(name, "Check")) name.resize(name.size() - 5);
    return name;
}

}  // namespace

fs::path analysisDataDir() { return fs::path(VX_TEST_DATA_DIR); }

const std::vector<AnalysisFile>& analysisFiles() {
    static const std::vector<AnalysisFile> files = {
        {"cppcheck/cppcheck.xml", "",
         {{"error", 'h'}, {"warning", 'm'}, {"style", 'm'}, {"performance", 'm'}, {"portability", 'm'},
          {"information", 'l'}}},
        // shellcheck's style findings are written as "info" in its checkstyle form.
        {"shellcheck/shellcheck.xml", "", {{"error", 'h'}, {"warning", 'm'}, {"info", 'l'}, {"style", 'l'}}},
        {"checkstyle/sun.xml", "/tmp/checkstyle-fixture", {{"ERROR", 'h'}, {"WARN", 'm'}, {"INFO", 'l'}}, true},
        {"checkstyle/google.xml", "/tmp/checkstyle-fixture", {{"ERROR", 'h'}, {"WARN", 'm'}, {"INFO", 'l'}}, true},
        {"checkstyle/mixed.xml", "/tmp/checkstyle-fixture", {{"ERROR", 'h'}, {"WARN", 'm'}, {"INFO", 'l'}}, true},
        {"eslint/eslint.xml", "/tmp/eslint-fixture", {{"error", 'h'}, {"warning", 'm'}}},
        {"phpcs/phpcs.xml", "", {{"error", 'h'}, {"warning", 'm'}}},
    };
    return files;
}

Findings expectedFindings(const AnalysisFile& file, const std::string& base) {
    std::string listed = (analysisDataDir() / file.file).string();
    listed.replace(listed.size() - 4, 4, ".expected");
    std::ifstream in(listed);
    EXPECT_TRUE(in) << listed;
    Findings findings;
    std::string row;
    while (std::getline(in, row)) {
        const std::vector<std::string> fields = split(row, '\t');
        EXPECT_EQ(fields.size(), 4u) << listed << ": " << row;
        if (fields.size() != 4) continue;
        std::string path = fields[0];
        if (!base.empty() && boost::algorithm::starts_with(path, base + "/")) path.erase(0, base.size() + 1);
        const std::size_t slash = path.rfind('/');
        std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (folder.empty()) folder = ".";
        // A finding without a file lands in the first unnamed annotation of the case ".".
        if (name.empty()) name = "Annotation_1";
        const auto letter = std::find_if(file.letters.begin(), file.letters.end(),
                                         [&](const auto& entry) { return entry.first == fields[2]; });
        if (letter == file.letters.end()) continue;
        findings.push_back(folder + " | " + name + " | " + letter->second + " | " + fields[1] + " | " + fields[3]);
    }
    std::sort(findings.begin(), findings.end());
    return findings;
}

Findings placedFindings(const zol::reporter::Suite& analysis, const AnalysisFile& file) {
    Findings findings;
    for (const auto& [caseName, cases] : analysis.cases) {
        for (const zol::reporter::Case* folder : cases) {
            for (const auto& [annotationName, annotations] : folder->annotations) {
                for (const zol::reporter::Annotation* annotation : annotations) {
                    EXPECT_EQ(annotation->mime_type, "text/csv") << annotation->name;
                    char highest = 'l';
                    std::string rows = zol::reporter::gzipDecompress(annotation->gzipContent());
                    if (!rows.empty() && rows.back() == '\n') rows.pop_back();
                    for (const std::string& row : split(rows, '\n')) {
                        const std::vector<std::string> fields = split(row, ',');
                        EXPECT_GE(fields.size(), 5u) << row;
                        if (fields.size() < 5) continue;
                        const char letter = fields[2].empty() ? '?' : fields[2][0];
                        if (letter == 'h' || (letter == 'm' && highest == 'l')) highest = letter;
                        const std::string rule = file.short_rules ? shortRule(fields[3]) : fields[3];
                        findings.push_back(folder->name + " | " + annotation->name + " | " + letter + " | " +
                                           fields[0] + " | " + rule);
                    }
                    const AnnotationLevel level = highest == 'h'   ? AnnotationLevel::error
                                                  : highest == 'm' ? AnnotationLevel::warn
                                                                   : AnnotationLevel::info;
                    EXPECT_EQ(annotation->level, level) << folder->name << " | " << annotation->name;
                }
            }
        }
    }
    std::sort(findings.begin(), findings.end());
    return findings;
}

std::string issueCounts(const Findings& findings) {
    std::size_t high = 0, medium = 0, low = 0;
    for (const std::string& finding : findings) {
        const char letter = split(finding, '|')[2][1];
        if (letter == 'h') ++high;
        else if (letter == 'm') ++medium;
        else ++low;
    }
    return std::to_string(high) + ", " + std::to_string(medium) + ", " + std::to_string(low);
}

}  // namespace vxtest

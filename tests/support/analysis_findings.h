// The real static-analysis reports under tests/data, each with the findings its producer lists in
// a second output form (NAME.expected), and the findings a converted report tree holds, so a
// test can check that every finding arrives once, in its folder case and file annotation, at
// its level.
#pragma once

#include "report/suite.h"

#include <boost/filesystem/path.hpp>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vxtest {

struct AnalysisFile {
    const char* file;  // below tests/data; the findings are in the file with ".expected" for ".xml"
    // The folder the producer ran in when it writes absolute paths (taken as base path), or "".
    const char* producer_folder;
    // The producer's severity words and the severity letter each must get; a word not listed
    // must be dropped.
    std::vector<std::pair<std::string, char>> letters;
    // The producer's second form names the rule by its short name (checkstyle's own checks).
    bool short_rules = false;
};

inline void PrintTo(const AnalysisFile& file, std::ostream* out) { *out << file.file; }

const std::vector<AnalysisFile>& analysisFiles();
boost::filesystem::path analysisDataDir();

// One finding: "folder | file | severity letter | line | rule".
using Findings = std::vector<std::string>;

// The findings the producer listed, placed as a reader must place them with the base path
// `base` ("" or the producer's folder), sorted.
Findings expectedFindings(const AnalysisFile& file, const std::string& base);

// The findings of the summarised "Static Analysis" suite, read back from the CSV content of its
// annotations, sorted. Also checks that every annotation's level is its highest finding's.
Findings placedFindings(const zol::reporter::Suite& analysis, const AnalysisFile& file);

// "h, m, l" counts of the findings, as "sa_issues" writes them.
std::string issueCounts(const Findings& findings);

}  // namespace vxtest

// The real build and lint logs under tests/data/logs, each with the findings its tool reports
// (LOG.expected, written by regenerate.sh there from the tool's own machine-readable form).
#pragma once

#include "support/analysis_findings.h"

#include <string>
#include <vector>

namespace vxtest {

// "make/build.log", "gcc/gcc.log", ... below tests/data/logs.
const std::vector<std::string>& realLogs();
std::string logPath(const std::string& log);

// The findings of the log's ".expected" file as "folder | file | severity letter | line | rule",
// sorted, the way the parser must file them with an empty base path.
Findings expectedLogFindings(const std::string& log);

}  // namespace vxtest

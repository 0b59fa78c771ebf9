// Real build and lint logs and the findings their tools report.
#include "support/build_logs.h"

#include <boost/algorithm/string/split.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace vxtest {

// Names the sample logs and turns the expected findings stored beside each into sorted text rows,
// ready to compare with rows built from a parsed log.
const std::vector<std::string>& realLogs() {
    static const std::vector<std::string> logs = {
        "make/build.log",   "gcc/gcc.log",     "clang/clang.log",   "clang-tidy/clang-tidy.log",
        "javac/javac.log",  "shellcheck/shellcheck.log", "pylint/pylint.log", "flake8/flake8.log",
    };
    return logs;
}

std::string logPath(const std::string& log) { return std::string(VX_TEST_DATA_DIR) + "/logs/" + log; }

Findings expectedLogFindings(const std::string& log) {
    std::string listed = logPath(log);
    // Replaces the last four characters, so "gcc/gcc.log" leads to "gcc/gcc.expected"; a log name
    // must end in ".log".
    listed.replace(listed.size() - 4, 4, ".expected");
    std::ifstream in(listed);
    EXPECT_TRUE(in) << listed;
    Findings findings;
    std::string row;
    while (std::getline(in, row)) {
        std::vector<std::string> fields;
        boost::algorithm::split(fields, row, [](char c) { return c == '\t'; });
        EXPECT_EQ(fields.size(), 5u) << listed << ": " << row;
        // EXPECT_EQ records the failure and carries on, so a malformed row has to be skipped
        // before fields[4] is read.
        if (fields.size() != 5) continue;
        // The report's issue rows are comma-separated; a comma inside a rule is written as ';'.
        std::replace(fields[4].begin(), fields[4].end(), ',', ';');
        // The third and fourth columns change places: tab-separated src, a.c, 12, h, x becomes
        // "src | a.c | h | 12 | x".
        findings.push_back((fields[0].empty() ? "." : fields[0]) + " | " + fields[1] + " | " + fields[3] + " | " +
                           fields[2] + " | " + fields[4]);
    }
    std::sort(findings.begin(), findings.end());
    return findings;
}

}  // namespace vxtest

// Running a version-control tool with its output captured, and reading that output.
#pragma once

#include "repo/repo_stats.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zol {

struct ToolOutput {
    int status = -1;
    std::string text;    // standard output: the answer, the only part ever read for a value
    std::string errors;  // standard error: warnings, traces and the reason of a failure
    bool ok() const { return status == 0; }
    // What to tell of a failure: the tool's own reason, else what it printed, else its status.
    std::string failureText() const;
};

// How a tool runs beyond its arguments; the defaults are the client's environment, no input and
// no time limit.
struct ToolRunOptions {
    std::vector<std::string> extraEnvironment;  // "NAME=value" texts added to the client's
    std::string input;                          // a short text given as standard input
    std::uint32_t timeLimitMilliseconds = 0xffffffff;
};

// Runs `program` (searched in PATH) with `arguments`; a tool that cannot start gives a
// non-zero status like any failing tool.
ToolOutput runTool(const std::string& program, const std::vector<std::string>& arguments,
                   const ToolRunOptions& options = {});

// The text split at line feeds; a final line feed ends the last line rather than starting one.
std::vector<std::string_view> outputLines(std::string_view text);

// The text without white space at both ends.
std::string trimmedText(std::string_view text);

// The leading decimal digits of a revision or change as a number; 0 without any.
std::int64_t leadingNumber(std::string_view text);

// True when the text is made only of hexadecimal digits, 1 to 64 of them: only such a commit id
// may reach a tool's command line.
bool isHexCommitId(std::string_view text);

// The header of a change log: "$ " and the command, then a line of 80 '='.
std::string changeLogHeader(const std::string& command);

// Ends a collector that could not go on: the reason (a failed step's own words, `failureText`)
// becomes the record's text, and what was known before it is what the collector gives.
Gathered failedGathering(RepoStats& stats, std::string reason, Gathered known);

inline constexpr const char* kNoCodeChanges = "No code changes since previous result set.";

}  // namespace zol

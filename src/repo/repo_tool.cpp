// Captured runs of git, svn and p4, and the small text rules their outputs share.
#include "repo/repo_tool.h"

#include "process/process.h"
#include "system/text.h"

#include <algorithm>
#include <climits>

#include <cctype>
#include <cstdint>
#include <sstream>

// Runs a version-control tool and gives the collectors the small helpers that read its output.
// runTool collects status, standard output and standard error in a ToolOutput. A collector checks
// ok() and then splits, trims or parses the text, or passes failureText() to failedGathering,
// which ends the gathering.
extern char** environ;

namespace zol {

ToolOutput runTool(const std::string& program, const std::vector<std::string>& arguments,
                   const ToolRunOptions& options) {
    std::vector<std::string> environment;
    // The child gets either no list or a complete one, so a single extra variable means copying
    // all the others too.
    if (!options.extraEnvironment.empty()) {
        for (char** entry = environ; entry && *entry; ++entry) {
            const std::string_view text(*entry);
            const bool replaced = std::any_of(options.extraEnvironment.begin(), options.extraEnvironment.end(),
                                              [&](const std::string& extra) {
                                                  // The name keeps its '=', so "P4PASSWD=x" replaces
                                                  // "P4PASSWD=old" but leaves "P4PASSWD_OLD=y" alone.
                                                  const auto name = extra.substr(0, extra.find('=') + 1);
                                                  return text.substr(0, name.size()) == name;
                                              });
            if (!replaced) environment.emplace_back(text);
        }
        environment.insert(environment.end(), options.extraEnvironment.begin(), options.extraEnvironment.end());
    }
    std::ostringstream captured, errors;
    ToolOutput result;
    result.status = spawnProcess(program, arguments, &captured, options.extraEnvironment.empty() ? nullptr : &environment,
                                 options.timeLimitMilliseconds, options.input.empty() ? nullptr : &options.input,
                                 nullptr, &errors);
    result.text = std::move(captured).str();
    result.errors = std::move(errors).str();
    return result;
}

std::string ToolOutput::failureText() const {
    if (!trimmedText(errors).empty()) return errors;
    if (!trimmedText(text).empty()) return text;
    return status < 0 ? "The tool was ended before it finished." : "The tool ended with status " + std::to_string(status) + ".";
}

Gathered failedGathering(RepoStats& stats, std::string reason, Gathered known) {
    // Commit, message and previous commit stay untouched, so a commit found earlier remains
    // usable.
    stats.text = std::move(reason);
    // Counts made before the failure are part of no figure.
    stats.commits = stats.files = stats.insertions = stats.deletions = 0;
    return known;
}

// The views point into the caller's text, which must outlive them; do not pass a temporary string
// and keep the result.
std::vector<std::string_view> outputLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::string_view line; takeLine(text, line);) lines.push_back(line);
    return lines;
}

std::string trimmedText(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const auto first = text.find_first_not_of(kSpace);
    // For blank text, substr at npos would throw.
    if (first == std::string_view::npos) return {};
    // For "  ab\n" first is 2 and the last kept position 3, which gives a length of 2.
    return std::string(text.substr(first, text.find_last_not_of(kSpace) - first + 1));
}

std::int64_t leadingNumber(std::string_view text) {
    std::int64_t number = 0;
    for (const char c : text) {
        // The cast matters because isdigit is undefined for negative char values.
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        // Revisions never come near the limit; a text of endless digits stops growing there.
        if (number > (INT64_MAX - 9) / 10) break;
        // The check above leaves room for this step: ten times the number plus 9 is still at most
        // INT64_MAX.
        number = number * 10 + (c - '0');
    }
    return number;
}

bool isHexCommitId(std::string_view text) {
    // Decimal revisions such as "118" pass too, while a leading '-' fails, so the text cannot be
    // read as an option.
    return !text.empty() && text.size() <= 64 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::string changeLogHeader(const std::string& command) { return "$ " + command + "\n" + std::string(80, '=') + "\n"; }

}  // namespace zol

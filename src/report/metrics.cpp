// Metric values read from metric CSV files into a suite's custom data.
#include "report/suite.h"

#include "files/trusted_file.h"
#include "system/text.h"

#include <boost/filesystem/operations.hpp>
#include <boost/regex.hpp>

#include <iostream>
#include <string>

namespace zol::reporter {
namespace {

// Far above any real list of metrics.
constexpr std::size_t kMaxMetricFileBytes = std::size_t{16} << 20;

bool isNumberText(std::string_view text)
{
    return text.find_first_not_of("0123456789+-.") == std::string_view::npos;
}

}  // namespace

bool isReservedCustomDataKey(std::string_view key)
{
    return key.starts_with("__VX_") || key.starts_with("cov_") || key == "sa_issues" || key == "cc_stats" ||
           key == "metrics" || key == "link_coverage";
}

std::vector<std::string> Suite::setMetrics(const std::vector<std::string>& lines)
{
    std::vector<std::string> dropped;
    std::string list;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const auto comma = line.find(',');
        std::string metric(trimmed(std::string_view(line).substr(0, comma)));
        std::string value;
        if (metric.empty() || isNumberText(metric)) {
            metric = "metric-" + std::to_string(i + 1);
            value = line;
        } else if (comma != std::string::npos) {
            value = line.substr(comma + 1);
        }
        // The client's own keys (issue counts, coverage figures, the list itself) must not be
        // replaced by a line of a user's file.
        if (isReservedCustomDataKey(metric)) {
            dropped.push_back(metric);
            continue;
        }
        custom_data[metric] = value;
        list += metric;
        list += ", ";
    }
    if (!list.empty())
        custom_data["metrics"] = list;
    return dropped;
}

void Suite::setMetricsFromCsv(std::string_view instruction)
{
    if (instruction.empty())
        return;
    static const boost::regex pattern(R"(^(.*\.csv)(\s*:\s*(.*))?)", boost::regex::perl);
    const std::string text(instruction);
    boost::smatch match;
    if (!boost::regex_match(text, match, pattern)) {
        description = text;
        return;
    }
    const std::string path = match[1].str();
    if (!boost::filesystem::is_regular_file(path)) {
        custom_data["__VX_invalid"] = path;
        description = text;
        return;
    }

    TrustedFileRules rules;
    rules.maxBytes = kMaxMetricFileBytes;
    TrustedFile file = readTrustedFile(path, rules);
    if (file.outcome == TrustedFile::Outcome::not_regular || file.outcome == TrustedFile::Outcome::too_large) {
        // Swapped for something else since the check, or far larger than any list of metrics.
        custom_data["__VX_invalid"] = path;
        description = text;
        return;
    }
    std::vector<std::string> lines;
    std::string_view rest = withoutByteOrderMark(file.content);  // empty when it cannot be read
    for (std::string_view line; takeLine(rest, line);) {
        const std::string_view kept = trimmed(line);
        if (!kept.empty())
            lines.emplace_back(kept);
    }
    for (const std::string& name : setMetrics(lines))
        std::cout << "Warning: the metric \"" << name << "\" in \"" << path
                  << "\" has a name the client reserves for itself; it is skipped." << std::endl;
    if (match[3].matched && match[3].length() > 0)
        description = match[3].str();
}

}  // namespace zol::reporter

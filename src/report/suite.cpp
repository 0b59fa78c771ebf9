// Suites: construction, their type and the type they are treated as.
#include "report/suite.h"

#include "report/clock.h"

namespace zol::reporter {

Suite::Suite(std::string name) : ReportObject(std::move(name)), start_time(currentUtcTimeText()) {}

Suite::~Suite()
{
    children.clear();  // every child is deleted with its container, unlinking nothing
    annotations.clear();
    cases.clear();
    suites.clear();
}

void Suite::setTypeFromText(std::string_view text)
{
    type = suiteTypeFromText(text);
}

SuiteType Suite::effectiveType() const
{
    if (type != SuiteType::none)
        return type;
    if (cases.empty())
        return SuiteType::folder;
    // Empty when the suite has no metric list.
    const auto metrics = custom_data.find("metrics");
    const std::string_view metricsText = metrics == custom_data.end() ? std::string_view() : metrics->second;
    if (name == "Code Coverage" && (metricsText.find("cov_functions") != std::string_view::npos ||
                                    metricsText.find("cov_methods") != std::string_view::npos))
        return SuiteType::code_coverage;
    if (name == "Static Analysis" && metricsText == "sa_issues")
        return SuiteType::static_analysis;
    if (cases.size() != 1 || !cases.count("custom_data") || !annotations.count("custom_data"))
        return SuiteType::automatic;
    if (name == "Code Change" && metricsText == "cc_stats")
        return SuiteType::code_change;
    return SuiteType::custom;
}

void Suite::setRunner(std::string_view runner_name)
{
    runner = runner_name == "localhost" ? std::string() : std::string(runner_name);
}

}  // namespace zol::reporter

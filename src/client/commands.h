// The commands that main dispatches to, one function each.
#pragma once

#include <boost/program_options/variables_map.hpp>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace zol {

class Config;

// The processor time used since `since`, in milliseconds, as the "Metric:" lines show it.
double processorMilliseconds(std::clock_t since);

// Opens the space connection for `urlText` (resolved against the configured default) and
// pushes the result entries. Raises on failure.
void pushCommand(Config& config, const std::string& urlText, const boost::program_options::variables_map& options,
                 const std::vector<std::string>& entries);

// Opens the space connection for `urlText`, runs the schema it names with the test runner and
// pushes the result to `pushTarget`. Raises on failure.
void runCommand(Config& config, const std::string& urlText, const boost::program_options::variables_map& options,
                const std::string& output, const std::string& pushTarget, std::uint32_t timeoutSeconds);

}  // namespace zol

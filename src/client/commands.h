// The commands that the dispatch hands on to, beyond the push.
#pragma once

#include <boost/program_options/variables_map.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace zol {

class Config;

// Opens the space connection for `urlText`, runs the schema it names with the test runner and
// pushes the result to `pushTarget`. Raises on failure.
void runCommand(Config& config, const std::string& urlText, const boost::program_options::variables_map& options,
                const std::string& output, const std::string& pushTarget, std::uint32_t timeoutSeconds);

}  // namespace zol

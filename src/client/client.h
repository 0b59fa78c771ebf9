// The client's command line from parsing to exit status, with the one failure handler.
#pragma once

#include <boost/program_options/variables_map.hpp>

#include <string>
#include <vector>

namespace zol {

// Everything `main` does after the start-up environment: returns the exit status.
int runClient(int argc, const char* const argv[]);

// The push command's rule for its last argument: true when it names the server URL rather
// than a result entry.
bool isPushUrlArgument(const std::string& argument);

// The run command's push target: "?full" by default, a bare mode (with its name) as a query.
std::string runPushTarget(const boost::program_options::variables_map& options);

}  // namespace zol

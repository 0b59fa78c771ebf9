// The client's command line from parsing to exit status, with the one failure handler.
#pragma once

#include "push/push.h"

#include <boost/program_options/variables_map.hpp>

#include <string>
#include <vector>

namespace zol {

// Everything `main` does after the start-up environment: returns the exit status. The secrets in
// the argument words are overwritten once they are parsed.
int runClient(int argc, char* argv[]);

// The push command's rule for its last argument: true when it names the server URL rather
// than a result entry.
bool isPushUrlArgument(const std::string& argument);

// A switch of the command line, declared as a plain option or as a bool value.
bool optionFlag(const boost::program_options::variables_map& options, const char* name);

// The push the options ask for, to `urlText` with the result entries.
PushRequest pushRequest(const boost::program_options::variables_map& options, const std::string& urlText,
                        const std::vector<std::string>& entries);

// The run command's push target: "?full" by default, a bare mode (with its name) as a query.
std::string runPushTarget(const boost::program_options::variables_map& options);

}  // namespace zol

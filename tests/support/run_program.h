// Runs a program (the built client, mostly) as a separate process with a given environment.
#pragma once

#include <string>
#include <vector>

namespace vxtest {

struct ProgramResult {
    int status = -1;  // the exit status, or 128 + the signal number for a killed process
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` and exactly the `environment` texts ("NAME=value"), in
// `workingFolder` when one is given, with /dev/null as input, and waits for it.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, const std::string& workingFolder = "");

}  // namespace vxtest

// Runs a benchmark's measured program in a child process of its own, so that the peak memory of
// one measurement is never counted for another.
#pragma once

#include <string>
#include <vector>

namespace vxbench {

struct ChildRun {
    bool ok = false;  // started and exited with status 0
    bool timedOut = false;  // killed when its time limit ran out
    double wallSeconds = 0;
    double cpuSeconds = 0;  // user and system time of the child
    long peakKilobytes = 0;
    std::string output;  // what the child wrote to its standard output
};

struct ChildLimits {
    double timeoutSeconds = 0;   // the child and its own children are killed after this long; 0: no limit
    bool captureErrors = false;  // its standard error goes to `output` too
};

// Runs the command (its first word is the program's path). Each "NAME=VALUE" of `environment` is
// set in the child; "NAME=" unsets NAME.
ChildRun runChild(const std::vector<std::string>& command, const std::vector<std::string>& environment = {},
                  const ChildLimits& limits = {});

// The path of another program built in the same folder as the running one (`self` is argv[0]).
std::string besideProgram(const char* self, const char* program);

}  // namespace vxbench

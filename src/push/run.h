// The run command: the test runner on a local schema file, its result file pushed unchanged.
#pragma once

#include "system/messages.h"

#include <cstdint>
#include <ostream>
#include <string>

namespace zol {

class Config;

// Everything a run is asked to do, as plain values.
struct RunRequest {
    // The schema's file: URL text, resolved against the configured default.
    std::string url;
    // Where to keep a copy of the result file; empty for none.
    std::string output;
    // The push target, "?full" by default; the mode "no" pushes nothing, an empty text neither.
    std::string pushTarget = "?full";
    std::uint32_t timeoutSeconds = 0;
    bool dry = false;
    bool verbose = false;
    bool metrics = false;
};

// The runner's program name, found through PATH.
inline constexpr const char* kRunnerProgram = "gavrel";

// Runs the schema with the runner and pushes what it wrote. Progress goes to `messages`, the
// line about a runner that could not run at all to `errors`; failures are exceptions.
void runCommand(Config& config, const RunRequest& request, Messages& messages, std::ostream& errors);

}  // namespace zol

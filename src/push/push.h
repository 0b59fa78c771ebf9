// The push: one report from the result entries, uploaded into a result set of a space or
// written to a file: URL.
#pragma once

#include "system/messages.h"

#include <optional>
#include <string>
#include <vector>

namespace zol {

class Config;
class SpaceSession;
namespace reporter {
class Suite;
}

// Everything a push is asked to do, as plain values.
struct PushRequest {
    // The URL text, resolved against the configured default; empty for the default itself.
    std::string url;
    std::vector<std::string> entries;
    bool dry = false;
    bool verbose = false;
    bool metrics = false;
    std::string repo;
    std::vector<std::string> links;
    std::string buildUrl;
    std::string buildStatus;
    // "start:end" as given; empty when the option was not given.
    std::optional<std::string> buildTimes;
    std::string message;
};

using PushMessages = Messages;

// Opens the space connection for the request's URL and runs the push. Failures that stop it
// are exceptions.
void runPush(Config& config, const PushRequest& request, PushMessages& messages);

// Runs a whole push over an open connection.
void runPush(SpaceSession& connection, const PushRequest& request, PushMessages& messages);

// Sets the suite's "link_coverage" from the links (the last valid one wins); an unknown link
// type is reported. True when there was any link.
bool addCoverageLinks(const std::vector<std::string>& links, reporter::Suite& suite, PushMessages& messages);

}  // namespace zol

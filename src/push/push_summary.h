// The push summary that describes a push on its Environment annotation, and the checks of the
// push options it shows.
#pragma once

#include "server/server_json.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zol {

class PushSummary {
public:
    // Entries are taken while the text is at most 99 characters long.
    void addEntry(const std::string& entry);
    // The whole summary: entries trimmed and cut to 100 characters, then mode, name and options.
    // It records the command line, so each word shows as it was given, masked as one whole
    // (`shownArgument`) before any cut, and link tokens hidden. Without entries "push " keeps its
    // blank.
    std::string finish(const std::string& mode, const std::string& name, const std::string& repo,
                       const std::vector<std::string>& links, const ResultSetFacts& facts) const;

private:
    std::string text_ = "push ";
    bool hasEntries_ = false;
};

// A coverage link "token@type" as "*****@type": everything before its first '@' hidden.
std::string maskLinkToken(const std::string& link);

// "start:end" in seconds; empty when the text is not two numbers, the start is 0 or after the
// end, or a time lies beyond what a result set can hold.
std::optional<std::pair<std::int64_t, std::int64_t>> parseBuildTimes(const std::string& text);

// "success", "failure" or "error".
bool isBuildStatus(const std::string& status);

// The "link_coverage" value of a link "[token@]type"; empty for an unknown type. The codecov
// range comes from .codecov.yml or codecov.yml in the given folder.
std::optional<std::string> coverageLinkValue(const std::string& link, const std::string& folder);

}  // namespace zol

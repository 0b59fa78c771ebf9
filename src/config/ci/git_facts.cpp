// git and jq run as child processes for the CI readers.
#include "config/ci/git_facts.h"

#include "process/process.h"
#include "system/text.h"

#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>
#include <cctype>

namespace zol::ci {

std::optional<std::string> toolOutput(const std::string& program, const std::vector<std::string>& arguments) {
    std::string output;
    if (!captureOutput(output, program, arguments)) return std::nullopt;
    const std::string_view value = trimmed(output);
    if (value.empty()) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> gitOutput(const std::vector<std::string>& arguments) {
    return toolOutput("git", arguments);
}

bool looksLikeCommitId(const std::string& text) {
    return text.size() >= 4 && text.size() <= 64 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::optional<std::string> branchHolding(const std::string& revision, const std::string& refs) {
    if (revision != "HEAD" && !looksLikeCommitId(revision)) return std::nullopt;
    // A symbolic "HEAD" ref would otherwise win over the branch it points to.
    std::vector<std::string> arguments{"name-rev", "--no-undefined", "--name-only", "--exclude=*/HEAD"};
    if (!refs.empty()) arguments.push_back("--refs=" + refs);
    arguments.insert(arguments.end(), {"--end-of-options", revision});
    std::optional<std::string> name = gitOutput(arguments);
    if (!name || name->find_first_of("~^ \t\n") != std::string::npos || *name == "HEAD" ||
        boost::algorithm::ends_with(*name, "/HEAD"))
        return std::nullopt;
    return name;
}

}  // namespace zol::ci

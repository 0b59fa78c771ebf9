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
    std::vector<std::string> all = gitFixedOutputSettings();
    all.insert(all.end(), arguments.begin(), arguments.end());
    return toolOutput("git", all);
}

const std::vector<std::string>& gitFixedOutputSettings() {
    static const std::vector<std::string> settings = [] {
        // A "-c" on the command line wins over every configuration file and the environment.
        const char* const pinned[] = {
            "color.ui=never",
            "log.showSignature=false",  // else signature checks come before a commit's text
            "i18n.logOutputEncoding=UTF-8",
            "core.quotePath=true",
            "log.showRoot=true",
            // What a diff counts: renames (no copies) and the plain algorithm over the whole
            // tree, whichever folder of the working copy the client runs in.
            "diff.renames=true",
            "diff.algorithm=myers",
            "diff.relative=false",
            // How much a diff counts: git's own context, rename limit, submodules, the size up to
            // which a file is compared as text, and no attributes of the user's own (the
            // repository's .gitattributes still apply: they belong to the project).
            "diff.context=3",
            "diff.renameLimit=1000",
            "diff.ignoreSubmodules=none",
            "core.bigFileThreshold=512m",
            "core.attributesFile=/dev/null",
        };
        std::vector<std::string> arguments;
        for (const char* setting : pinned) arguments.insert(arguments.end(), {"-c", setting});
        return arguments;
    }();
    return settings;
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

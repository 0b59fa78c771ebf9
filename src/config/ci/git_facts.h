// What the CI readers ask git and jq in the working folder: commits and the branches that hold them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zol::ci {

// The trimmed standard output of a tool that exits with status 0 and prints something.
std::optional<std::string> toolOutput(const std::string& program, const std::vector<std::string>& arguments);
// Runs git with `gitFixedOutputSettings` ahead of the arguments.
std::optional<std::string> gitOutput(const std::vector<std::string>& arguments);

// The "-c" settings, placed before the subcommand, that every git command whose output the client
// reads runs with: each sets to git's own default what the user's, the system's or the
// environment's configuration could change about what git prints or counts. A git that does not
// know a setting ignores it, so none of them makes an older git fail.
const std::vector<std::string>& gitFixedOutputSettings();

// A full or abbreviated commit id: 4 to 64 hexadecimal digits. Only such texts reach git.
bool looksLikeCommitId(const std::string& text);

// The remote branch whose tip holds `revision` (a commit id, or "HEAD"), as git name-rev names it,
// restricted to refs matching `refs` (all refs when empty). An answer that is no branch name
// ("origin/HEAD", "main~2", "tags/v1^0") is none.
std::optional<std::string> branchHolding(const std::string& revision, const std::string& refs);

}  // namespace zol::ci

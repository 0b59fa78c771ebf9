// The code changes a push belongs to: the built commit, its message, and what changed since the
// commit of the space's active result set, as the report's "Code Change" suite.
#pragma once

#include "system/messages.h"

#include <cstdint>
#include <string>

namespace zol {

class SpaceSession;
namespace reporter {
class Suite;
}

struct RepoStats {
    std::string commit;          // commit (git), revision (svn) or change (p4) that was built
    std::string message;         // its message and a line naming the author
    std::string previousCommit;  // the commit of the space's active result set, or derived
    std::int64_t commits = 0;
    std::int64_t files = 0;
    std::int64_t insertions = 0;
    std::int64_t deletions = 0;
    std::string text;            // the change log, or the error text of a failure
};

// How much of the record is known. Figures that are not known are never zeros: without them the
// report gets no "Code Change" suite, while a known commit still names the result set.
enum class Gathered {
    nothing,  // no commit: nothing was asked for, or a failure came before the commit was found
    commit,   // the commit and its message; the figures are not known and the text says why
    changes,  // the commit, its message, the figures and the change log
};

// Reads the repository text ("git[:path]", "svn[:path or URL]", "p4[:path]", or a commit id with
// an optional ":message"), fills the record and adds the "Code Change" suite to the report when
// the figures are known. A failing tool is reported (an "Error: " line and an error comment)
// whether or not the commit was found before it failed; the push goes on either way.
Gathered gatherRepoStats(SpaceSession& connection, const std::string& repository, RepoStats& stats,
                         reporter::Suite& report, Messages& messages);

// A repository type that is itself the commit: decimal digits, or 7 or 40 hexadecimal digits.
bool isCommitRepositoryType(const std::string& type);

}  // namespace zol

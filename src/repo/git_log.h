// The git collector of the repository statistics.
#pragma once

#include "repo/repo_stats.h"

#include <string>

namespace zol {

// Fills the record from the git repository at `path` ("--git-dir"; the working folder's
// repository when empty). A failure leaves its reason in the record's text, and gives the commit
// when it was found before (`Gathered`).
Gathered gitChangeLog(const std::string& path, RepoStats& stats);

}  // namespace zol

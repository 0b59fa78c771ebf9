// The git collector of the repository statistics.
#pragma once

#include "repo/repo_stats.h"

#include <string>

namespace zol {

// Fills the record from the git repository at `path` ("--git-dir"; the working folder's
// repository when empty). False with the error text in the record when git fails.
bool gitChangeLog(const std::string& path, RepoStats& stats);

}  // namespace zol

// The Subversion collector of the repository statistics.
#pragma once

#include "repo/repo_stats.h"

#include <string>

namespace zol {

// Fills the record from the working copy at `path`, or from the repository address
// (`svnRepositoryAddress`) "[http[s]://][user:password@]host/path[#revision]", or from the
// working copy the working folder is in.
// A failure leaves its reason in the record's text, and gives the revision when it was found
// before (`Gathered`).
Gathered svnChangeLog(const std::string& path, RepoStats& stats);

}  // namespace zol

// Whether the git repository a file lies in may track it.
#pragma once

#include <string>

namespace zol {

// False only when no git repository lies around the file, or git answers that the one there does
// not track it. Whatever else git says (it refuses a repository another user owns, it is missing,
// it ends by a signal) leaves that open, and counts as tracked. git reads none of the user's or
// the system's settings for the question, and its messages are not shown.
bool mayBeTrackedByGit(const std::string& file);

}  // namespace zol

// Source-file paths as the server shows them: relative to the root of the working copy.
#pragma once

#include <string>

namespace zol {

// `path` relative to the folder `base`, both completed against the working folder and
// normalised lexically first; "" when they are the same. When the two cannot be related
// (exactly one of them is empty), `path` is returned unchanged.
std::string makeRelativePath(const std::string& base, const std::string& path);

// `path` without trailing "." elements; with a non-empty `base`, a path that exists (or is
// absolute) is made relative to `base`, and the empty path stands for the working folder.
// A relative path that does not exist (or is too long for the file system) stays as it is.
// Other file-system errors pass to the caller.
std::string normalizeSourcePath(const std::string& base, const std::string& path);

}  // namespace zol

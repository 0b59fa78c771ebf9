// Path rules every layer shares: the last component, the extension, and whether something is there.
#pragma once

#include <string>

namespace zol {

// The text after the last '/' (all of it without one).
std::string lastPathComponent(const std::string& path);

// The extension of the last path component, from its last dot ("" without a dot).
std::string pathExtension(const std::string& path);

// True when something (file, folder or anything else) is at the path, relative paths being taken
// against the working folder; a path that cannot be inspected counts as missing.
bool pathExists(const std::string& path);
bool isFolder(const std::string& path);

}  // namespace zol

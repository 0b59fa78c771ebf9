// Path rules every layer shares: the last component, the extension, whether something is there,
// the working folder (which may be gone) and absolute paths against it.
#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace zol {

// The text after the last '/' (all of it without one).
std::string lastPathComponent(const std::string& path);

// The extension of the last path component, from its last dot ("" without a dot).
std::string pathExtension(const std::string& path);

// The working folder; empty when it cannot be told (it was deleted, say).
std::string workingFolder();

// The path made absolute against the working folder (not normalised); an absolute path comes
// back as it is, without asking for the working folder. A relative path while the working
// folder cannot be told (it was deleted, say) throws zol::ErrorBase naming the path.
std::string absolutePath(const std::string& path);

// True for a failure (an errno value) that tells only that the process or the system has no
// file descriptor left (EMFILE, ENFILE), and nothing about the file it was meant for.
bool outOfDescriptors(int error);

// True when something (file, folder or anything else) is at the path, relative paths being taken
// against the working folder; a path that cannot be inspected counts as missing.
bool pathExists(const std::string& path);
bool isFolder(const std::string& path);

// True when `path` lies strictly below `folder`, component by component (both absolute and
// lexically normal).
bool liesBelow(const boost::filesystem::path& path, const boost::filesystem::path& folder);

}  // namespace zol

// Small text and path rules the JUnit reader applies to suite, class and file names.
#pragma once

#include <string>

namespace zol {

std::string trimmedLeft(const std::string& text);
std::string trimmedRight(const std::string& text);
// The text without its leading characters of the set.
std::string withoutLeading(const std::string& text, const char* characters);

// The extension of the last path component, from its last dot ("" without a dot).
std::string pathExtension(const std::string& path);
// The last path component without its extension.
std::string pathStem(const std::string& path);

// The folder of `file` relative to the source root, for placing a suite in folder suites; empty
// when the file lies outside the root (a folder never climbs out of it).
std::string folderBelowRoot(const std::string& sourceRoot, const std::string& file);

// True when something (file, folder or anything else) is at the path, relative paths being taken
// against the working folder; a path that cannot be inspected counts as missing.
bool pathExists(const std::string& path);
bool isFolder(const std::string& path);

// The first `bytes` bytes of the text, less the start of a UTF-8 character cut in two.
std::string utf8Prefix(const std::string& text, std::size_t bytes);

}  // namespace zol

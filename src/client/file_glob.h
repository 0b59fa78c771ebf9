// Expansion of a result entry's path into files: a plain path or a pattern with *, ? and **.
#pragma once

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace zol {

// Appends every regular file the path names, absolute and lexically normal. A pattern's files
// come sorted in byte order, each once.
void expandFileEntry(const std::string& path, std::vector<std::string>& out);

// The pattern walk behind expandFileEntry: '*' is any text, '?' one character and a component
// that is exactly "**" any number of folders; every other character stands for itself.
void globFiles(const boost::filesystem::path& base, const boost::filesystem::path& pattern,
               std::vector<std::string>& out);

// The regular expression for one wildcard component of a pattern.
std::string wildcardExpression(const std::string& component);

}  // namespace zol

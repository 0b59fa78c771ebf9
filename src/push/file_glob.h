// Expansion of a result entry's path into files: a plain path or a pattern with *, ? and **.
#pragma once

#include <string>
#include <vector>

namespace zol {

// Appends every regular file the path names, absolute and lexically normal. A pattern's files
// come sorted in byte order, each once: '*' is any text, '?' one character and a component
// that is exactly "**" any number of folders, linked ones included, each real folder once and
// by its own path where the walk reaches it without a link; every other character stands for
// itself. A relative path without a working folder, and a folder that cannot be read for want
// of file descriptors, throw zol::ErrorBase.
void expandFileEntry(const std::string& path, std::vector<std::string>& out);

}  // namespace zol

// The INI text of ".url" and ".desktop" shortcut files.
#pragma once

#include <istream>
#include <map>
#include <string>

namespace zol {

// "section.key" -> value for every key line of the INI text, a later line of the same name
// winning. Lines beginning with "#" or ";" are comments; a "#" after the first "=" belongs to
// the value (addresses keep their fragments). A line that is no section header, comment or
// key line throws the command-line library's parse error.
std::map<std::string, std::string> readIniFile(std::istream& in);

}  // namespace zol

// Names the content type of a local file: a built-in table, the system's table, then libmagic.
#pragma once

#include <string>

namespace zol {

// Where the guess looks besides the built-in table; tests point it elsewhere.
struct MimeSources {
    std::string systemTable = "/etc/mime.types";
    bool useMagic = true;  // libmagic, when it can be loaded
};

// The MIME type of the file at path, never empty. The extension may be given with or without
// its '.'; when it is empty, the extension of the path's file name is used. Nothing here fails:
// every source that cannot answer hands over to the next, and the last is
// "application/octet-stream".
std::string guessMimeType(const std::string& extension, const std::string& path);
std::string guessMimeType(const std::string& extension, const std::string& path, const MimeSources& sources);

}  // namespace zol

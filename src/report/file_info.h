// The five facts of a file handed to an annotation.
#pragma once

#include <string>

namespace zol::reporter {

struct FileInfo {
    // A local path, or an address with a scheme ("file://", "http://", "https://" ...).
    std::string file;
    // The name to show; empty to take the last element of `file`.
    std::string file_name;
    // Empty to have it found.
    std::string mime_type;
    // Only the address is kept; no content is fetched.
    bool link_file = false;
    // Bytes already gzip-compressed; empty to have them fetched.
    std::string content;
};

}  // namespace zol::reporter

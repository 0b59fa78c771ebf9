// Process-wide names used by the push and its temporary files.
#include "client/process_identity.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace zol {

// A child forked after the first call would still see its parent's id here.
const std::string& processIdString() {
    static const std::string text = std::to_string(::getpid());
    return text;
}

const std::string& environmentId() {
    static const std::string id = [] {
        // Zeroed, and one byte larger than the size passed on, so the name is terminated even when
        // `gethostname` cuts it off.
        char host[256] = {};
        std::string text = processIdString();
        if (::gethostname(host, sizeof host - 1) == 0 && host[0]) text += std::string("@") + host;
        return text;
    }();
    return id;
}

std::string temporaryFolder() {
    // The error code keeps the checks from throwing: a folder that cannot be examined counts as
    // missing, and the next candidate is tried.
    boost::system::error_code error;
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && *tmpdir && fs::is_directory(tmpdir, error))
        return tmpdir;
    if (fs::is_directory("/tmp", error)) return "/tmp";
    const fs::path working = fs::current_path(error);
    return error ? std::string(".") : working.string();
}

}  // namespace zol

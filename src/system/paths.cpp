// Path rules every layer shares.
#include "system/paths.h"

#include "system/error.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>

namespace zol {

namespace fs = boost::filesystem;

std::string lastPathComponent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string pathExtension(const std::string& path) {
    const std::string name = lastPathComponent(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string workingFolder() {
    boost::system::error_code error;
    const fs::path working = fs::current_path(error);
    return error ? std::string() : working.string();
}

std::string absolutePath(const std::string& path) {
    if (fs::path(path).is_absolute()) return path;
    const std::string working = workingFolder();
    if (working.empty())
        throw ErrorBase(
            "Unable to resolve the relative path \"%s\": the working folder no longer exists or cannot be read.",
            path.c_str());
    return (fs::path(working) / path).string();
}

bool outOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

bool pathExists(const std::string& path) {
    boost::system::error_code error;
    const fs::file_status status = fs::status(path, error);
    return !error && fs::exists(status);
}

bool isFolder(const std::string& path) {
    boost::system::error_code error;
    return fs::is_directory(path, error) && !error;
}

bool liesBelow(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f) return false;
    return p != path.end();
}

}  // namespace zol

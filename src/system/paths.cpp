// Path rules every layer shares.
#include "system/paths.h"

#include <boost/filesystem/operations.hpp>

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

bool pathExists(const std::string& path) {
    boost::system::error_code error;
    const fs::file_status status = fs::status(path, error);
    return !error && fs::exists(status);
}

bool isFolder(const std::string& path) {
    boost::system::error_code error;
    return fs::is_directory(path, error) && !error;
}

}  // namespace zol

// Relative source paths, computed on the path texts (plus one look-up of the file).
#include "system/source_path.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <cerrno>

namespace fs = boost::filesystem;

namespace zol {
namespace {

fs::path completeAndNormalise(const fs::path& path) {
    if (path.empty()) return path;
    const fs::path complete = path.has_root_directory() ? path : fs::current_path() / path;
    return complete.lexically_normal();
}

// A path too long for the file system names nothing there; other errors pass on.
bool existsOrFails(const fs::path& path) {
    boost::system::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error && error.value() != ENOENT && error.value() != ENOTDIR && error.value() != ENAMETOOLONG)
        throw fs::filesystem_error("boost::filesystem::status", path, error);
    return fs::exists(status);
}

}  // namespace

std::string makeRelativePath(const std::string& base, const std::string& path) {
    const fs::path from = completeAndNormalise(base);
    const fs::path to = completeAndNormalise(path);
    if (!boost::iequals(from.root_path().string(), to.root_path().string())) return path;

    auto f = from.begin();
    auto t = to.begin();
    while (f != from.end() && t != to.end() && *f == *t) {
        ++f;
        ++t;
    }
    fs::path result;
    for (; f != from.end(); ++f)
        if (f->filename() != ".") result /= "..";
    for (; t != to.end(); ++t)
        if (t->filename() != ".") result /= *t;
    return result.string();
}

std::string normalizeSourcePath(const std::string& base, const std::string& path) {
    fs::path result(path);
    while (result.filename() == "." && !result.parent_path().empty()) result = result.parent_path();
    if (base.empty()) return result.string();

    if (!result.empty() && !result.has_root_directory() && existsOrFails(result))
        result = fs::current_path() / result;
    if (result.empty()) result = fs::current_path();
    if (result.has_root_directory()) return makeRelativePath(base, result.string());
    return result.string();
}

}  // namespace zol

// Relative source paths, computed on the path texts (plus one look-up of the file).
#include "convert/source_path.h"

#include "system/paths.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace fs = boost::filesystem;

namespace zol {
namespace {

fs::path completeAndNormalise(const fs::path& path) {
    if (path.empty()) return path;
    const fs::path complete = path.has_root_directory() ? path : fs::path(absolutePath(path.string()));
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

// The length of the root that no parent step goes above: a network name ("//host") and the
// separator after it, or the leading separator alone.
std::size_t rootLength(std::string_view path) {
    if (path.size() > 2 && path[0] == '/' && path[1] == '/' && path[2] != '/') {
        const std::size_t separator = path.find('/', 2);
        return separator == std::string_view::npos ? path.size() : separator + 1;
    }
    return path.starts_with('/') ? 1 : 0;
}

// `path` less its trailing "." elements (a trailing separator names one too), as long as a
// parent is left: what taking the parent path while the file name is "." gives, in one pass
// instead of one copy of the path per element.
std::string_view withoutTrailingDots(std::string_view path) {
    const std::size_t root = rootLength(path);
    while (path.find_first_not_of('/', root) != std::string_view::npos) {
        std::size_t cut;  // where the last element starts, less the separators before it
        if (path.back() == '/') {
            cut = path.find_last_not_of('/') + 1;
        } else {
            const std::size_t separator = path.rfind('/');
            if (separator == std::string_view::npos || path.substr(separator + 1) != ".") break;
            cut = separator;
        }
        const std::size_t kept = cut == 0 ? std::string_view::npos : path.find_last_not_of('/', cut - 1);
        const std::size_t end = std::max(root, kept == std::string_view::npos ? 0 : kept + 1);
        if (end == 0) break;
        path = path.substr(0, end);
    }
    return path;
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
    fs::path result(std::string(withoutTrailingDots(path)));
    if (base.empty()) return result.string();

    if (!result.empty() && !result.has_root_directory() && existsOrFails(result))
        result = absolutePath(result.string());
    if (result.empty()) result = absolutePath("");
    if (result.has_root_directory()) return makeRelativePath(base, result.string());
    return result.string();
}

}  // namespace zol

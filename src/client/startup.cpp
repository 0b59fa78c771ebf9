// Start-up environment of the client process.
#include "client/startup.h"

#include "system/error.h"
#include "system/paths.h"

#include <boost/filesystem/operations.hpp>

#include <clocale>
#include <cstdlib>

#include <unistd.h>

namespace fs = boost::filesystem;

namespace zol {

namespace {

// Absolute against the working folder and lexically normal, without a trailing "." element.
// Empty for a relative path when the working folder is gone: start-up never needs it.
fs::path absoluteNormal(const fs::path& path) {
    fs::path normal;
    try {
        normal = fs::path(absolutePath(path.string())).lexically_normal();
    } catch (const ErrorBase&) {
        return {};
    }
    if (normal.filename() == "." && normal.has_parent_path()) normal = normal.parent_path();
    return normal;
}

// What the system searches when no PATH is set at all.
std::string defaultSearchPath() {
    const std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
    if (size == 0) return "/usr/bin:/bin";
    std::string path(size, '\0');
    ::confstr(_CS_PATH, path.data(), size);
    path.resize(size - 1);
    return path;
}

}  // namespace

std::string executablePath() {
    char buffer[1024];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return std::string();
    return absoluteNormal(fs::path(std::string(buffer, static_cast<std::size_t>(length)))).string();
}

void setupEnvironment() {
    if (!std::setlocale(LC_ALL, "C.UTF-8") && !std::setlocale(LC_ALL, "en_US.UTF-8")) std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");  // numbers are always read and written the classic way

    const char* pathValue = std::getenv("PATH");
    std::string path = pathValue ? pathValue : defaultSearchPath();

    if (const char* gavrel = std::getenv("GAVREL_DIR")) {
        const fs::path folder = absoluteNormal(fs::path(gavrel));
        const std::string bin = (folder / "bin").string();
        if (!folder.empty() && path.find(bin) == std::string::npos) path = bin + ":" + path;
    } else if (const std::string executable = executablePath(); !executable.empty()) {
        const fs::path folder = fs::path(executable).parent_path();
        if (!folder.empty()) {
            path = folder.string() + ":" + path;
            ::setenv("GAVREL_DIR", folder.parent_path().string().c_str(), 1);
        }
    }
    ::setenv("PATH", path.c_str(), 1);

    const char* http = std::getenv("HTTP_PROXY");
    const char* https = std::getenv("HTTPS_PROXY");
    if (http && !https) ::setenv("HTTPS_PROXY", http, 1);
    if (https && !http) ::setenv("HTTP_PROXY", https, 1);
}

}  // namespace zol

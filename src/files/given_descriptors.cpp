// The descriptors open at the client's start.
#include "files/given_descriptors.h"

#include <boost/filesystem/path.hpp>

#include <charconv>
#include <cstdlib>
#include <set>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace zol {
namespace {

// Where /proc cannot be listed, the descriptors up to this one are asked one by one.
constexpr int kAskedWithoutProc = 1024;

// Tells "never noted" apart from "noted and found nothing open": while it is false,
// wasGivenDescriptor() accepts every number.
bool gNoted = false;
std::set<int> gGiven;

}  // namespace

void noteGivenDescriptors() {
    gGiven.clear();
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        // The listing's own descriptor shows up in the folder it lists. It is closed below, and
        // its number could then go to a file the client opens, so it must not be noted.
        const int own = ::dirfd(folder);
        while (const dirent* entry = ::readdir(folder)) {
            char* end = nullptr;
            const long number = std::strtol(entry->d_name, &end, 10);
            // "." and ".." hold no digits, so strtol leaves `end` at the start and they are passed
            // over.
            if (end == entry->d_name || *end != '\0' || number < 0 || number == own) continue;
            gGiven.insert(static_cast<int>(number));
        }
        ::closedir(folder);
    } else {
        for (int descriptor = 0; descriptor < kAskedWithoutProc; ++descriptor)
            if (::fcntl(descriptor, F_GETFD) >= 0) gGiven.insert(descriptor);
    }
    gNoted = true;
}

bool wasGivenDescriptor(int descriptor) { return !gNoted || gGiven.count(descriptor) != 0; }

int descriptorNamed(const std::string& path) {
    if (path.empty() || path.front() != '/') return -1;
    // Normalized as text, without following links: "/dev/./fd/3" and "/dev//fd/3" both become
    // "/dev/fd/3".
    const std::string name = boost::filesystem::path(path).lexically_normal().string();
    if (name == "/dev/stdin") return STDIN_FILENO;
    if (name == "/dev/stdout") return STDOUT_FILENO;
    if (name == "/dev/stderr") return STDERR_FILENO;
    for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (name.compare(0, folder.size(), folder) != 0) continue;
        const std::string_view digits = std::string_view(name).substr(folder.size());
        int descriptor = -1;
        // The digit check turns away "3x", which from_chars would read as 3, and "-1"; a number
        // too big for an int fails in from_chars.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos ||
            std::from_chars(digits.data(), digits.data() + digits.size(), descriptor).ec != std::errc())
            return -1;
        return descriptor;
    }
    return -1;
}

}  // namespace zol

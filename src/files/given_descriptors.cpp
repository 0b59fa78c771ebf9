// The descriptors open at the client's start.
#include "files/given_descriptors.h"

#include <cstdlib>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace zol {
namespace {

// Where /proc cannot be listed, the descriptors up to this one are asked one by one.
constexpr int kAskedWithoutProc = 1024;

bool gNoted = false;
std::set<int> gGiven;

}  // namespace

void noteGivenDescriptors() {
    gGiven.clear();
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(folder);
        while (const dirent* entry = ::readdir(folder)) {
            char* end = nullptr;
            const long number = std::strtol(entry->d_name, &end, 10);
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

}  // namespace zol

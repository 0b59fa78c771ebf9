// A tmpfs of a given size for one test.
#include "support/small_filesystem.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace vxtest {

SmallFilesystem::SmallFilesystem(const fs::path& folder, std::size_t bytes) : folder_(folder) {
    fs::create_directories(folder);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    // A failed mount is kept as text and not thrown, so that the caller can skip its test.
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        refusal_ = std::string("cannot mount a small file system here: ") + std::strerror(errno);
}

SmallFilesystem::~SmallFilesystem() {
    // Only a mount made here is undone. The lazy detach works even while a file on it is still
    // open.
    if (refusal_.empty()) ::umount2(folder_.c_str(), MNT_DETACH);
}

fs::path SmallFilesystem::fillAfter(const std::string& name, const std::string& content) const {
    // The named file must be written before the filler, which leaves no room for it.
    const fs::path first = folder_ / name;
    {
        std::ofstream out(first.string(), std::ios::binary);
        if (!(out << content).flush()) throw std::runtime_error("cannot write " + first.string());
    }
    const int fd = ::open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot make a filler in " + folder_.string());
    const std::vector<char> block(4096, 'x');
    // A write may be cut short when little room is left; the loop goes on until one fails.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // Saved before `close`, which may change `errno`.
    const int error = errno;
    ::close(fd);
    if (error != ENOSPC) throw std::runtime_error("filling " + folder_.string() + " ended with " + std::strerror(error));
    return first;
}

}  // namespace vxtest

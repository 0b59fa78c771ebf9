/*
 * Gives a test a folder with a random name and removes it when the object goes. The base folder is
 * chosen anew for each object: the one set through `placeTempDirsIn` if there is one, else the
 * system's temporary folder or /tmp. Placing a base therefore affects only objects made
 * afterwards. Failed writes and reads throw, while a failed removal is ignored.
 */
#include "support/temp_dir.h"

#include "support/unprivileged.h"

#include <boost/filesystem/operations.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace vxtest {

namespace {

fs::path& placedBase() {
    static fs::path folder;
    return folder;
}

fs::path baseFolder() {
    if (!placedBase().empty()) return placedBase();
    const fs::path temporary = fs::temp_directory_path();
    // Only root needs the check, since only root can run parts of a test as another user.
    return ::geteuid() != 0 || othersCanEnter(temporary) ? temporary : fs::path("/tmp");
}

}  // namespace

TempDir::TempDir() {
    path_ = baseFolder() / fs::unique_path("vxtest-%%%%-%%%%-%%%%");
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    // The overload with an error code keeps the destructor from throwing.
    boost::system::error_code ignored;
    fs::remove_all(path_, ignored);
}

fs::path TempDir::write(const std::string& relative, const std::string& content) const {
    const fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file.string(), std::ios::binary);
    out << content;
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
    return file;
}

void placeTempDirsIn(const fs::path& folder) { placedBase() = folder; }

bool othersCanEnter(const fs::path& folder) {
    // Entering a folder needs the execute bit on each level: for /a/b this looks at /a/b, /a and
    // /. A level that cannot be examined counts as closed.
    for (fs::path place = fs::absolute(folder); !place.empty(); place = place.parent_path()) {
        struct stat status {};
        if (::stat(place.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) return false;
        if (place == place.root_path()) break;
    }
    return true;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path.string(), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace vxtest

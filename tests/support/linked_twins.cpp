/*
 * Builds pairs of a folder and a link to it, then reads the parent back to learn whether the
 * listing order puts some link first. The answer depends on the file system, so callers must look
 * at the result before relying on that order.
 */
#include "support/linked_twins.h"

#include <boost/filesystem/operations.hpp>

#include <fstream>
#include <map>
#include <stdexcept>

namespace fs = boost::filesystem;

namespace vxtest {

bool makeLinkedTwins(const fs::path& parent, int count, const std::vector<std::string>& files,
                     const std::string& content) {
    fs::create_directories(parent);
    for (int i = 0; i < count; ++i) {
        const std::string real = "real" + std::to_string(i);
        const fs::path link = parent / ("link" + std::to_string(i));
        // The target is a bare name, resolved from the link's own folder, so link0 may dangle
        // until real0 is made below.
        if (i % 2 == 0) fs::create_directory_symlink(real, link);
        for (const std::string& file : files) {
            fs::create_directories((parent / real / file).parent_path());
            std::ofstream out((parent / real / file).string(), std::ios::binary);
            if (!(out << content).flush()) throw std::runtime_error("cannot write " + (parent / real / file).string());
        }
        if (i % 2 != 0) fs::create_directory_symlink(real, link);
    }
    std::map<std::string, int> listed;  // name -> place in the listing
    // The size is taken before the insertion, so places run 0, 1, 2.
    for (const fs::directory_entry& entry : fs::directory_iterator(parent))
        listed.emplace(entry.path().filename().string(), static_cast<int>(listed.size()));
    for (int i = 0; i < count; ++i)
        if (listed["link" + std::to_string(i)] < listed["real" + std::to_string(i)]) return true;
    return false;
}

}  // namespace vxtest

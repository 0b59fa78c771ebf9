// A fresh temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace vxtest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const boost::filesystem::path& path() const { return path_; }
    // Writes a file below the folder (making its parent folders) and returns its path.
    boost::filesystem::path write(const std::string& relative, const std::string& content) const;

private:
    boost::filesystem::path path_;
};

// The whole content of a file, or throws when it cannot be read.
std::string readFile(const boost::filesystem::path& path);

}  // namespace vxtest

// A fresh temporary folder for one test, removed with everything in it afterwards. It lies in
// the temporary folder (TMPDIR), unless the tests run as root and other users cannot enter that
// (a private TMPDIR): checks that run as another user must reach what a test makes, so /tmp
// serves then.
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

// Can users other than the folder's owner enter it, and every folder above it?
bool othersCanEnter(const boost::filesystem::path& folder);

// The whole content of a file, or throws when it cannot be read.
std::string readFile(const boost::filesystem::path& path);

}  // namespace vxtest

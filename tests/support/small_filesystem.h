// A file system of a few pages mounted for one test, to see what the client does when a disk
// fills up. Mounting needs root (or the right to mount); a test without it is skipped.
#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace vxtest {

class SmallFilesystem {
public:
    // Mounts a tmpfs of `bytes` at `folder` (made when missing).
    SmallFilesystem(const boost::filesystem::path& folder, std::size_t bytes);
    // Unmounts it with all it holds.
    ~SmallFilesystem();
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    // Empty when mounted, else why not (for GTEST_SKIP).
    const std::string& refusal() const { return refusal_; }
    // Writes the file `name` with `content` (what a run finds there), then the file "filler"
    // until the file system is full; returns the first file's path.
    boost::filesystem::path fillAfter(const std::string& name, const std::string& content) const;

private:
    boost::filesystem::path folder_;
    std::string refusal_;
};

}  // namespace vxtest

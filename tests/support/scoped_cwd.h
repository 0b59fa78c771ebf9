// Changes the working folder for one test and changes it back afterwards.
#pragma once

#include <boost/filesystem/path.hpp>

namespace vxtest {

class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const boost::filesystem::path& folder);
    ~ScopedWorkingFolder();
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    boost::filesystem::path previous_;
};

}  // namespace vxtest

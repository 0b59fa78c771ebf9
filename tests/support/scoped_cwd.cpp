/*
 * Moves the whole process into a folder and back again; a failed return is ignored, as a
 * destructor must not throw.
 */
#include "support/scoped_cwd.h"

#include <boost/filesystem/operations.hpp>

namespace vxtest {

ScopedWorkingFolder::ScopedWorkingFolder(const boost::filesystem::path& folder)
    : previous_(boost::filesystem::current_path()) {
    boost::filesystem::current_path(folder);
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
    boost::system::error_code ignored;
    boost::filesystem::current_path(previous_, ignored);
}

}  // namespace vxtest

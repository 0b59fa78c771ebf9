// Real git repositories in a temporary folder, made and read with git's own configuration
// isolated (no global or system settings, a home of their own), for tests that ask git.
#pragma once

#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace vxtest {

class GitSandbox {
public:
    // Also isolates this process: no CI variables, and git run by the code under test reads
    // no configuration but the repository's own.
    GitSandbox();

    // Runs git in `folder` and returns its trimmed standard output; fails the test when git does.
    std::string git(const boost::filesystem::path& folder, const std::vector<std::string>& arguments) const;
    // A repository "origin" with commits "one" and "two" on main, and a clone of it in "work".
    boost::filesystem::path makeOriginAndClone() const;
    // A folder holding only links to the named tools from /usr/bin, to stand for PATH.
    std::string pathWith(const std::vector<std::string>& tools) const;

    TempDir dir;
    ScopedEnv env;
    boost::filesystem::path home;
};

}  // namespace vxtest

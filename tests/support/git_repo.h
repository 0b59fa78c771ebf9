// Real git repositories made by tests, with git's own configuration kept out of the way.
#pragma once

#include "support/scoped_env.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace vxtest {

// What git needs to run the same on every machine: no global or system configuration, a home
// of its own, and a fixed author and committer.
std::vector<std::string> gitEnvironment(const boost::filesystem::path& home);

// The same for the client running inside the test process, restored when `env` ends.
void isolateGit(ScopedEnv& env, const boost::filesystem::path& home);

class GitRepo {
public:
    // "git init" in the folder (made when missing), with "main" as the first branch.
    GitRepo(const boost::filesystem::path& folder, const boost::filesystem::path& home);

    // Runs git in the repository; throws with git's output when it fails. Returns the output
    // without its trailing line break.
    std::string git(const std::vector<std::string>& arguments) const;

    // Writes the file (relative to the repository), adds it and commits; returns the commit id.
    std::string commit(const std::string& file, const std::string& content, const std::string& message);

    const boost::filesystem::path folder;

private:
    boost::filesystem::path home_;
};

}  // namespace vxtest

// Real git repositories made by tests, with git's own configuration kept out of the way.
#pragma once

#include "support/scoped_env.h"

#include <boost/filesystem/path.hpp>

#include <optional>
#include <string>
#include <vector>

namespace vxtest {

// What git needs to run the same on every machine: no global or system configuration, a home
// of its own, and a fixed author and committer.
std::vector<std::string> gitEnvironment(const boost::filesystem::path& home);

// The same for the client running inside the test process, restored when `env` ends.
void isolateGit(ScopedEnv& env, const boost::filesystem::path& home);

// Writes a global git configuration with the display and diff settings many developers have,
// each of which changes what git prints or counts unless a command pins it: colours always, the
// one-line format, signatures checked, decorations, abbreviated ids, relative dates, root commits
// without their diff, no path prefixes, copy detection, another diff algorithm, diffs relative to
// the working folder, an external diff tool, unquoted file names and a Latin-1 log encoding.
// Returns the file.
boost::filesystem::path writeCustomisedGitConfig(const boost::filesystem::path& file);

// Makes an SSH signing key in `folder` and returns the git settings that sign commits with it
// ("-c" pairs for git's command line); none where ssh-keygen is not installed.
std::optional<std::vector<std::string>> sshSigningSettings(const boost::filesystem::path& folder);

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

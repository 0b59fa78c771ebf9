// Isolated git repositories for tests.
#include "support/git_sandbox.h"

#include "support/run_program.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

namespace fs = boost::filesystem;

namespace vxtest {

// Members are initialised in the order of their declaration, so dir must stay ahead of home in the
// class: home is a path inside it.
GitSandbox::GitSandbox() : home(dir.path() / "home") {
    fs::create_directories(home);
    env.withoutCI()
        .set("HOME", home.string())
        .set("GIT_CONFIG_NOSYSTEM", "1")
        .set("GIT_CONFIG_GLOBAL", "/dev/null")
        .set("PATH", "/usr/bin:/bin");
}

// Name, mail address and both dates are fixed, so the same steps give the same commit ids on every
// run.
std::string GitSandbox::git(const fs::path& folder, const std::vector<std::string>& arguments) const {
    const std::vector<std::string> environment{
        "HOME=" + home.string(),         "PATH=/usr/bin:/bin",          "GIT_CONFIG_NOSYSTEM=1",
        "GIT_CONFIG_GLOBAL=/dev/null",   "GIT_AUTHOR_NAME=Test",        "GIT_AUTHOR_EMAIL=test@example.com",
        "GIT_COMMITTER_NAME=Test",       "GIT_COMMITTER_EMAIL=test@example.com",
        "GIT_AUTHOR_DATE=2024-01-01T00:00:00Z", "GIT_COMMITTER_DATE=2024-01-01T00:00:00Z"};
    const ProgramResult result = runProgram("/usr/bin/git", arguments, environment, folder.string());
    // EXPECT_EQ records the failure without stopping, so the caller still gets whatever a failed
    // git printed.
    EXPECT_EQ(result.status, 0) << "git failed: " << result.err;
    return boost::algorithm::trim_copy(result.out);
}

// Call it once per sandbox: git refuses to clone into a "work" that already has files.
fs::path GitSandbox::makeOriginAndClone() const {
    const fs::path origin = dir.path() / "origin";
    fs::create_directories(origin);
    git(origin, {"init", "-q", "-b", "main"});
    git(origin, {"commit", "-q", "--allow-empty", "-m", "one"});
    git(origin, {"commit", "-q", "--allow-empty", "-m", "two"});
    git(dir.path(), {"clone", "-q", origin.string(), "work"});
    return dir.path() / "work";
}

std::string GitSandbox::pathWith(const std::vector<std::string>& tools) const {
    // The tools "git" and "sed" give "bin-2git", none gives "bin-0". A list with the same length
    // and first tool lands in the same folder, where create_symlink throws on a link that exists.
    const fs::path folder = dir.path() / ("bin-" + std::to_string(tools.size()) + (tools.empty() ? "" : tools.front()));
    fs::create_directories(folder);
    for (const std::string& tool : tools) fs::create_symlink("/usr/bin/" + tool, folder / tool);
    return folder.string();
}

}  // namespace vxtest

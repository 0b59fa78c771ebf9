// Asking git whether a file is tracked, the same whatever the user's git settings.
#include "config/repository_tracking.h"

#include "process/process.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>

#include <sstream>
#include <vector>

#include <sys/stat.h>

extern char** environ;

namespace fs = boost::filesystem;

namespace zol {

namespace {

// git's answer "the path matches no tracked file" to `ls-files --error-unmatch`.
constexpr int kNotTracked = 1;

// A ".git" folder or file in the folder or one above it: where git finds a repository.
bool repositoryAround(const fs::path& folder) {
    boost::system::error_code error;
    for (fs::path at = fs::absolute(folder, error).lexically_normal(); !error && !at.empty(); at = at.parent_path()) {
        struct stat status {};
        if (::lstat((at / ".git").c_str(), &status) == 0) return true;
        if (at == at.root_path()) break;
    }
    return false;
}

// The client's environment without git's own variables (which may name another repository,
// index or work tree, or add settings), and with no global or system settings: a user's
// `safe.directory` must not open another user's repository to the question.
std::vector<std::string> gitEnvironment() {
    std::vector<std::string> environment;
    for (char** variable = environ; variable && *variable; ++variable)
        if (!boost::algorithm::starts_with(*variable, "GIT_")) environment.emplace_back(*variable);
    environment.insert(environment.end(), {"GIT_CONFIG_NOSYSTEM=1", "GIT_CONFIG_GLOBAL=/dev/null"});
    return environment;
}

}  // namespace

bool mayBeTrackedByGit(const std::string& file) {
    const fs::path path(file);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (!repositoryAround(folder)) return false;
    const std::vector<std::string> environment = gitEnvironment();
    std::ostringstream messages;  // git's own lines, never shown
    const int status = spawnProcess("git",
                                    {"--literal-pathspecs", "-C", folder.string(), "ls-files", "--error-unmatch", "--",
                                     path.filename().string()},
                                    &messages, &environment);
    return status != kNotTracked;
}

}  // namespace zol

// Asking git whether a file is tracked, the same whatever the user's git settings.
#include "config/repository_tracking.h"

#include "process/process.h"
#include "system/text.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

#include <sys/stat.h>

extern char** environ;

namespace fs = boost::filesystem;

namespace zol {

namespace {

// git's answer "the path matches no tracked file" to `ls-files --error-unmatch`.
constexpr int kNotTracked = 1;

// The folder, the given one or one above it, that holds a ".git" folder or file: where git finds a
// repository; empty when there is none. `folder` is a real path, so ".." and links on the way lead
// where they lead for git.
fs::path repositoryAround(const fs::path& folder) {
    for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
        struct stat status {};
        if (::lstat((at / ".git").c_str(), &status) == 0) return at;
        if (at == at.root_path()) break;
    }
    return {};
}

// The checkout or its .git belongs to another user, whose repository git does not open for this one.
bool ownedByAnotherUser(const fs::path& checkout) {
    for (const fs::path& path : {checkout, checkout / ".git"}) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0 && status.st_uid != ::geteuid()) return true;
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

// The first line git gives as its error, without its tag, bounded: the reason shown to the user.
std::string gitErrorLine(const std::string& output) {
    constexpr std::size_t kMaxReason = 300;
    std::string_view rest = output;
    for (std::string_view line; takeLine(rest, line);) {
        for (const std::string_view tag : {"fatal: ", "error: "}) {
            if (!boost::algorithm::starts_with(line, tag)) continue;
            std::string reason(trimmed(line.substr(tag.size())));
            if (reason.size() > kMaxReason) reason = reason.substr(0, kMaxReason) + "...";
            return reason;
        }
    }
    return {};
}

}  // namespace

GitTracking askGitTracking(const std::string& file) {
    const fs::path path(file);
    const fs::path written = path.has_parent_path() ? path.parent_path() : fs::path(".");
    GitTracking tracking;
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(written.c_str(), nullptr), &std::free);
    if (!real) {
        // No folder there, so no file and no repository either; a folder that cannot be searched
        // leaves the question open.
        if (errno != ENOENT && errno != ENOTDIR) tracking.answer = GitTracking::Answer::git_failed;
        return tracking;
    }
    const fs::path folder(real.get());
    const fs::path checkout = repositoryAround(folder);
    if (checkout.empty()) return tracking;
    const std::vector<std::string> environment = gitEnvironment();
    std::ostringstream answer;
    std::ostringstream errors;
    int execError = 0;
    const int status = spawnProcess("git",
                                    {"--literal-pathspecs", "-C", folder.string(), "ls-files", "--error-unmatch", "--",
                                     path.filename().string()},
                                    &answer, &environment, kNoTimeLimit, nullptr, &execError, &errors);
    if (status == 0) tracking.answer = GitTracking::Answer::tracked;
    else if (status == kNotTracked) tracking.answer = GitTracking::Answer::untracked;
    else if (status == 255 && execError != 0) tracking.answer = GitTracking::Answer::no_git;
    else {
        tracking.answer = ownedByAnotherUser(checkout) ? GitTracking::Answer::another_owner
                                                       : GitTracking::Answer::git_failed;
        tracking.gitReason = gitErrorLine(errors.str());
        tracking.checkout = checkout.string();
    }
    return tracking;
}

}  // namespace zol

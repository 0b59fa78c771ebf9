// Real git repositories for tests.
#include "support/git_repo.h"

#include "support/run_program.h"

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

#include <stdexcept>

namespace fs = boost::filesystem;

namespace vxtest {

namespace {

// Creates real git repositories whose commits do not depend on the user or machine running the
// tests. These settings fix the identity, the dates and the configuration sources, so equal
// content, message and history give equal commit ids. They reach git either as the environment of
// a child process or through the test's own environment. GitRepo sends every command through
// git(), which throws on failure, so a broken step stops the setup at once.
const std::vector<std::pair<std::string, std::string>> kFixedGit = {
    {"GIT_CONFIG_GLOBAL", "/dev/null"},      {"GIT_CONFIG_NOSYSTEM", "1"},
    {"GIT_AUTHOR_NAME", "Ada Tester"},       {"GIT_AUTHOR_EMAIL", "ada@example.test"},
    {"GIT_COMMITTER_NAME", "Ada Tester"},    {"GIT_COMMITTER_EMAIL", "ada@example.test"},
    {"GIT_AUTHOR_DATE", "2024-05-01T10:00:00Z"}, {"GIT_COMMITTER_DATE", "2024-05-01T10:00:00Z"},
};

}  // namespace

std::vector<std::string> gitEnvironment(const fs::path& home) {
    std::vector<std::string> env = {"HOME=" + home.string(), "PATH=/usr/bin:/bin"};
    for (const auto& [name, value] : kFixedGit) env.push_back(name + "=" + value);
    return env;
}

void isolateGit(ScopedEnv& env, const fs::path& home) {
    env.set("HOME", home.string());
    for (const auto& [name, value] : kFixedGit) env.set(name, value);
    // These variables would steer git to another repository; git sets some of them itself when it
    // runs a hook, for example.
    for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_OBJECT_DIRECTORY"}) env.unset(name);
}

// Fills a configuration with settings that change what git prints, such as colours, diff prefixes
// and date style. The file has no effect by itself: kFixedGit points GIT_CONFIG_GLOBAL at
// /dev/null, so the caller must direct git to the returned path.
fs::path writeCustomisedGitConfig(const fs::path& file) {
    fs::ofstream(file, std::ios::binary) << "[color]\n\tui = always\n"
                                            "[format]\n\tpretty = oneline\n"
                                            "[log]\n\tshowSignature = true\n\tdecorate = full\n"
                                            "\tabbrevCommit = true\n\tdate = relative\n\tshowRoot = false\n"
                                            "[diff]\n\tnoprefix = true\n\trenames = copies\n"
                                            "\talgorithm = histogram\n\trelative = true\n\texternal = /bin/echo\n"
                                            "[core]\n\tquotePath = false\n"
                                            "[i18n]\n\tlogOutputEncoding = ISO-8859-1\n";
    return file;
}

std::optional<std::vector<std::string>> sshSigningSettings(const fs::path& folder) {
    const std::string keygen = "/usr/bin/ssh-keygen";
    // A missing ssh-keygen gives no settings, so the caller can tell it from a failed run, which
    // throws.
    if (!fs::exists(keygen)) return std::nullopt;
    fs::create_directories(folder);
    const fs::path key = folder / "signing-key";
    const ProgramResult made =
        runProgram(keygen, {"-q", "-t", "ed25519", "-N", "", "-C", "test", "-f", key.string()}, {"PATH=/usr/bin:/bin"},
                   folder.string());
    if (made.status != 0) throw std::runtime_error("ssh-keygen failed: " + made.out + made.err);
    // These options belong before the git subcommand. They choose the format and key but do not
    // switch signing on.
    return std::vector<std::string>{"-c", "gpg.format=ssh", "-c", "user.signingKey=" + key.string()};
}

GitRepo::GitRepo(const fs::path& folder, const fs::path& home) : folder(folder), home_(home) {
    fs::create_directories(folder);
    // Naming the branch keeps it independent of git's default.
    git({"init", "-q", "-b", "main"});
}

std::string GitRepo::git(const std::vector<std::string>& arguments) const {
    const ProgramResult result = runProgram("/usr/bin/git", arguments, gitEnvironment(home_), folder.string());
    if (result.status != 0) throw std::runtime_error("git failed: " + result.out + result.err);
    // Without its final newline, the output of "rev-parse HEAD" is the bare commit id.
    std::string out = result.out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::string GitRepo::commit(const std::string& file, const std::string& content, const std::string& message) {
    const fs::path path = folder / file;
    fs::create_directories(path.parent_path());
    fs::ofstream(path, std::ios::binary) << content;
    git({"add", "--", file});
    // Commits everything staged, not just this file. If nothing has changed, git reports failure
    // and git() throws.
    git({"commit", "-q", "-m", message});
    return git({"rev-parse", "HEAD"});
}

}  // namespace vxtest

// Own folders and environment for runs of the built client.
#include "support/client_sandbox.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>

#include <unistd.h>

namespace fs = boost::filesystem;

namespace vxtest {

namespace {

constexpr fs::perms kOpenFolder = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exe |
                                  fs::perms::others_read | fs::perms::others_exe;

// May others read the file, and run it when its owner may?
bool openToOthers(const fs::path& file) {
    const fs::perms mode = fs::status(file).permissions();
    const bool program = (mode & fs::perms::owner_exe) != fs::perms::no_perms;
    return (mode & fs::perms::others_read) != fs::perms::no_perms &&
           (!program || (mode & fs::perms::others_exe) != fs::perms::no_perms);
}

// Lets others read a copy (and enter or run it where its owner may), whatever the umask made it.
void openUp(const fs::path& copy) {
    if (openToOthers(copy) && !fs::is_directory(copy)) return;  // a link shares its file's mode
    const fs::perms mode = fs::status(copy).permissions();
    const bool enter = fs::is_directory(copy) || (mode & fs::perms::owner_exe) != fs::perms::no_perms;
    fs::permissions(copy, fs::perms::add_perms | fs::perms::group_read | fs::perms::others_read |
                              (enter ? fs::perms::group_exe | fs::perms::others_exe : fs::perms::no_perms));
}

}  // namespace

ClientSandbox::ClientSandbox() : home(dir.path() / "home"), tmp(dir.path() / "tmp"), work(dir.path() / "work") {
    for (const fs::path& folder : {home, tmp, work}) fs::create_directories(folder);
}

std::vector<std::string> ClientSandbox::environment(const std::vector<std::string>& extra) const {
    std::vector<std::string> env = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + home.string(),
                                    "TMPDIR=" + tmp.string(), "PATH=/usr/bin:/bin"};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

ProgramResult ClientSandbox::runIn(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& extraEnv) const {
    return runProgram(program, arguments, environment(extraEnv), work.string());
}

StartedProgram ClientSandbox::startIn(const std::string& program, const std::vector<std::string>& arguments,
                                      const std::vector<std::string>& extraEnv, ProgramOutput output) const {
    return startProgram(program, arguments, environment(extraEnv), work.string(), output);
}

std::string ClientSandbox::reachable(const fs::path& path) const {
    const fs::path source = fs::absolute(path);
    if (::geteuid() != 0 || othersCanEnter(source.parent_path())) return source.string();
    if (const auto known = copies_.find(source); known != copies_.end()) return known->second.string();
    if (!shared_) shared_ = std::make_unique<TempDir>();
    // A folder of its own for each, so that copies of files of one name do not meet.
    const fs::path folder = shared_->path() / std::to_string(copies_.size());
    fs::create_directory(folder);
    const fs::path copy = folder / source.filename();
    if (fs::is_directory(source)) {
        fs::copy(source, copy, fs::copy_options::recursive);
    } else {
        // A link is cheap (the client is large), but it keeps a mode that may shut others out.
        boost::system::error_code failed;
        const bool open = openToOthers(source);
        if (open) fs::create_hard_link(source, copy, failed);
        if (!open || failed) fs::copy_file(source, copy);
    }
    for (const fs::path& made : {shared_->path(), folder}) fs::permissions(made, kOpenFolder);
    if (fs::is_directory(copy))
        for (fs::recursive_directory_iterator it(copy), end; it != end; ++it) openUp(it->path());
    openUp(copy);
    copies_.emplace(source, copy);
    return copy.string();
}

}  // namespace vxtest

// Folders of their own (home, temporary, working) for runs of the built client, and the
// environment that points it at them, so a run never reads or writes the user's files and
// never sees the runner's variables (CI, proxy, token): a test adds what it is about.
//
// A run as another user (runUnprivileged, withProcessLimit) cannot enter a checkout in a
// private folder (root's home, `mktemp -d`): it starts `reachable(VX_CLIENT_BINARY)` and
// reads its inputs from the sandbox, or from `reachable(file)`.
#pragma once

#include "support/run_program.h"
#include "support/temp_dir.h"

#include <boost/filesystem/path.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vxtest {

class ClientSandbox {
public:
    // Makes the folders "home", "tmp" and "work" in a fresh temporary folder.
    ClientSandbox();

    // HOME and XDG_CONFIG_HOME (the home folder), TMPDIR, a plain PATH and the sanitizer
    // options of this process, then `extra`.
    std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const;
    // Runs `program` in the working folder with that environment.
    ProgramResult runIn(const std::string& program, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& extraEnv = {}) const;
    // Starts it there, not waiting for its end.
    StartedProgram startIn(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& extraEnv = {},
                           ProgramOutput output = ProgramOutput::file) const;

    // `path` (a program, a file or a folder outside the sandbox) where every user may reach it:
    // itself when that is so or the tests do not run as root, else a copy (a link where the
    // file system allows) in a folder of the sandbox's own, made once. Call it while still
    // root, before `runUnprivileged` drops to the other user.
    std::string reachable(const boost::filesystem::path& path) const;

    TempDir dir;
    boost::filesystem::path home, tmp, work;

private:
    // Outside `dir`, which tests hand to other users whole: a linked copy must keep its owner.
    mutable std::unique_ptr<TempDir> shared_;
    mutable std::map<boost::filesystem::path, boost::filesystem::path> copies_;
};

}  // namespace vxtest

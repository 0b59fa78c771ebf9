// Folders of their own (home, temporary, working) for runs of the built client, and the
// environment that points it at them, so a run never reads or writes the user's files.
#pragma once

#include "support/run_program.h"
#include "support/temp_dir.h"

#include <boost/filesystem/path.hpp>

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

    TempDir dir;
    boost::filesystem::path home, tmp, work;
};

}  // namespace vxtest

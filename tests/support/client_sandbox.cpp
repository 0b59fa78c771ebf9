// Own folders and environment for runs of the built client.
#include "support/client_sandbox.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>

namespace fs = boost::filesystem;

namespace vxtest {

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

}  // namespace vxtest

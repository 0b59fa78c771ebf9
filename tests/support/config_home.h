// Folders of a test's own for the configuration store: HOME and TMPDIR point at them and
// XDG_CONFIG_HOME is unset, so a store built in the test reads and saves there alone.
#pragma once

#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>

#include <string>

namespace vxtest {

class ConfigHome {
protected:
    ConfigHome() {
        boost::filesystem::create_directories(home());
        boost::filesystem::create_directories(tmp());
        env_.set("HOME", home().string()).set("TMPDIR", tmp().string()).unset("XDG_CONFIG_HOME");
    }

    boost::filesystem::path home() const { return dir_.path() / "home"; }
    boost::filesystem::path tmp() const { return dir_.path() / "tmp"; }
    boost::filesystem::path userFile() const { return home() / ".config/vorlandix/config"; }
    boost::filesystem::path fallbackFile() const { return tmp() / "vorlandix.cfg"; }
    void writeUserFile(const std::string& content) const { dir_.write("home/.config/vorlandix/config", content); }

    TempDir dir_;
    ScopedEnv env_;
};

}  // namespace vxtest

// The built client saving its configuration into what the user made of the file: links, nodes
// that are no files, folders the user may not write, files of another user.
#include "support/client_sandbox.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace {

using vxtest::ProgramResult;

struct stat statusOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

class ConfigSave : public testing::Test, protected vxtest::ClientSandbox {
protected:
    // Where the client keeps its settings with this sandbox's XDG_CONFIG_HOME.
    fs::path configFile = home / "vorlandix" / "config";

    ConfigSave() { fs::create_directories(configFile.parent_path()); }

    ProgramResult run(const std::vector<std::string>& arguments) const {
        return runIn(reachable(VX_CLIENT_BINARY), arguments);
    }

    // Runs the client as the unprivileged user; the result is checked there.
    void runAsUser(const std::vector<std::string>& arguments, const std::function<void(const ProgramResult&)>& check) {
        // The copy others can reach is made while the test is still root.
        const std::string client = reachable(VX_CLIENT_BINARY);
        vxtest::runUnprivileged(dir.path(), [&] { check(runIn(client, arguments)); });
    }
};

// A FIFO or a device is never replaced by a file, whether the path names it or links to it: a
// device takes the settings as `cp` would give them, a FIFO that no process reads takes none,
// which is an error.
TEST_F(ConfigSave, FifosAndDevicesStayWhatTheyAre) {
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path device = dir.path() / "null";
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    struct {
        const char* name;
        fs::path node;
        bool link;
    } cases[] = {
        {"FIFO", fifo, false},
        {"link to a FIFO", fifo, true},
        {"link to a device", device, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.node == device && !haveDevice) {
            std::cout << "no device node can be made here; the link to one is left out\n";
            continue;
        }
        fs::remove(configFile);
        if (c.link) fs::create_symlink(c.node, configFile);
        else fs::rename(c.node, configFile);
        const fs::path node = c.link ? c.node : configFile;
        const auto type = statusOf(node).st_mode & S_IFMT;

        const ProgramResult result = run({"config", "space", "s"});
        if (c.node == fifo) {
            EXPECT_EQ(result.status, 2) << result.out << result.err;
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, "\nUnable to proceed. Unable to save the configuration file \"" + configFile.string() +
                                      "\" because it is a FIFO that no process reads.\n");
        } else {
            EXPECT_EQ(result.status, 0) << result.out << result.err;
            EXPECT_EQ(result.out, " space: s\n");
        }
        EXPECT_EQ(statusOf(node).st_mode & S_IFMT, type);
        EXPECT_EQ(fs::is_symlink(configFile), c.link);
        EXPECT_EQ(std::distance(fs::directory_iterator(configFile.parent_path()), fs::directory_iterator()), 1);
        if (!c.link) fs::rename(configFile, c.node);
    }
}

// A setting that cannot be kept is an error naming the file and why, never a quiet success: a
// file the client does not read (another user's, one every user may write), and a read-only file
// in a folder that takes no new file.
TEST_F(ConfigSave, ASaveThatCannotHappenIsAnError) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of another user";
    constexpr uid_t kOtherUser = 4321;
    const uid_t user = vxtest::unprivilegedUser();
    const gid_t group = vxtest::unprivilegedGroup();
    const struct {
        const char* name;
        uid_t owner;
        unsigned mode;
        unsigned folderMode;
        std::string why;
    } cases[] = {
        {"another user's file", kOtherUser, 0644, 0755, "it belongs to another user"},
        {"file every user may write", user, 0666, 0755, "every user may write to it"},
        {"read-only file in a read-only folder", user, 0400, 0555,
         "it may not be written: Permission denied; the file there is unchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("home/vorlandix/config", "remote.space=kept\n");
        ASSERT_EQ(::chown(configFile.parent_path().c_str(), user, group), 0);
        ASSERT_EQ(::chown(configFile.c_str(), c.owner, c.owner == user ? group : c.owner), 0);
        ASSERT_EQ(::chmod(configFile.c_str(), c.mode), 0);
        ASSERT_EQ(::chmod(configFile.parent_path().c_str(), c.folderMode), 0);
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"config", "project", "x"}, {"config", "url", "https://h.example/p/s"}}) {
            runAsUser(arguments, [&](const ProgramResult& result) {
                EXPECT_EQ(result.status, 2) << result.out << result.err;
                EXPECT_EQ(result.out.find(" project:"), std::string::npos) << result.out;
                EXPECT_EQ(result.err, "\nUnable to proceed. Unable to save the configuration file \"" +
                                          configFile.string() + "\" because " + c.why + ".\n");
            });
        }
        ::chmod(configFile.parent_path().c_str(), 0755);
        EXPECT_EQ(vxtest::readFile(configFile), "remote.space=kept\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(configFile.parent_path()), fs::directory_iterator()), 1);
        fs::remove(configFile);
    }
}

// Two CI steps, or two terminals, set the project and the space at once: after every pair both
// settings are there and the file is whole, a plain file or one a link leads to (which stays a
// link). The pairs run side by side, each on a file of its own.
TEST(ConfigSavesAtOnce, BothSettingsOfEveryPairAreKept) {
    constexpr int kPairs = 4;
    const std::string base = "# the team's server\nremote.domain=https://h.example\n";
    std::vector<std::unique_ptr<vxtest::ClientSandbox>> boxes;
    std::vector<fs::path> files;
    std::vector<vxtest::StartedProgram> runs;
    for (int pair = 0; pair < kPairs; ++pair) {
        auto box = std::make_unique<vxtest::ClientSandbox>();
        const bool linked = pair % 2 == 1;
        const fs::path named = box->home / "vorlandix" / "config";
        fs::create_directories(named.parent_path());
        if (linked) {
            files.push_back(box->dir.write("dotfiles/vorlandix.cfg", base));
            fs::create_symlink("../../dotfiles/vorlandix.cfg", named);
        } else {
            files.push_back(box->dir.write("home/vorlandix/config", base));
        }
        const std::string n = std::to_string(pair);
        runs.push_back(box->startIn(VX_CLIENT_BINARY, {"config", "project", "p" + n}));
        runs.push_back(box->startIn(VX_CLIENT_BINARY, {"config", "space", "s" + n}));
        boxes.push_back(std::move(box));
    }
    for (vxtest::StartedProgram& run : runs) {
        const ProgramResult result = run.wait();
        EXPECT_EQ(result.status, 0) << result.out << result.err;
    }
    for (int pair = 0; pair < kPairs; ++pair) {
        SCOPED_TRACE(pair % 2 == 1 ? "through a link" : "a plain file");
        const std::string n = std::to_string(pair);
        const std::string saved = vxtest::readFile(files[pair]);
        EXPECT_EQ(saved.rfind(base, 0), 0u) << saved;
        EXPECT_NE(saved.find("\nremote.project=p" + n + "\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("\nremote.space=s" + n + "\n"), std::string::npos) << saved;
        EXPECT_EQ(saved.size(), base.size() + std::string("remote.project=p0\nremote.space=s0\n").size()) << saved;
        EXPECT_EQ(fs::is_symlink(boxes[pair]->home / "vorlandix" / "config"), pair % 2 == 1);
        EXPECT_EQ(std::distance(fs::directory_iterator(files[pair].parent_path()), fs::directory_iterator()), 1);
    }
}

// A link made before its file (a dotfile collection not set up yet) gets the file it leads to.
TEST_F(ConfigSave, LinkToAFileNotThereYet) {
    fs::create_directories(dir.path() / "dotfiles");
    fs::create_symlink("../../dotfiles/vorlandix.cfg", configFile);
    ProgramResult result = run({"config", "space", "s"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const fs::path made = dir.path() / "dotfiles" / "vorlandix.cfg";
    EXPECT_EQ(vxtest::readFile(made), "remote.space=s\n");
    EXPECT_EQ(statusOf(made).st_mode & 07777, 0600u);
    EXPECT_TRUE(fs::is_symlink(configFile));
    result = run({"config"});
    EXPECT_EQ(result.out, " space: s\n");
}

// A folder that takes no new file from the user still holds a file the user may write: it is
// written in place.
TEST_F(ConfigSave, WritableFileInAFolderTheUserCannotWrite) {
    dir.write("home/vorlandix/config", "remote.space=old and longer\n");
    ASSERT_EQ(::chown(configFile.c_str(), vxtest::unprivilegedUser(), vxtest::unprivilegedGroup()), 0);
    ASSERT_EQ(::chmod(configFile.parent_path().c_str(), ::geteuid() == 0 ? 0755 : 0555), 0);
    const ino_t inode = statusOf(configFile).st_ino;
    runAsUser({"config", "space", "new"}, [](const ProgramResult& result) {
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(result.out, " space: new\n");
    });
    ::chmod(configFile.parent_path().c_str(), 0755);
    EXPECT_EQ(vxtest::readFile(configFile), "remote.space=new\n");
    EXPECT_EQ(statusOf(configFile).st_ino, inode);
}

// `sudo -E vorlandix config ...` saves the user's file; it stays the user's, for the user's next save.
TEST_F(ConfigSave, RootSaveKeepsTheUsersFileTheirs) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to save a file of another user";
    const uid_t user = vxtest::unprivilegedUser();
    const gid_t group = vxtest::unprivilegedGroup();
    dir.write("home/vorlandix/config", "remote.space=old\n");
    for (const fs::path& path : {configFile.parent_path(), configFile}) ASSERT_EQ(::chown(path.c_str(), user, group), 0);
    ASSERT_EQ(::chmod(configFile.c_str(), 0644), 0);

    const ProgramResult result = run({"config", "space", "by-root"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const struct stat status = statusOf(configFile);
    EXPECT_EQ(status.st_uid, user);
    EXPECT_EQ(status.st_gid, group);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    EXPECT_EQ(vxtest::readFile(configFile), "remote.space=by-root\n");

    runAsUser({"config", "space", "mine"}, [](const ProgramResult& result) {
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(result.out, " space: mine\n");
    });
    EXPECT_EQ(vxtest::readFile(configFile), "remote.space=mine\n");
}

}  // namespace

namespace {

// A password is saved only where its owner alone may read it: a configuration file others could
// read becomes the owner's alone, and the user is told; one that is already, or gets no password,
// keeps its mode.
TEST_F(ConfigSave, PasswordIsSavedWhereOnlyItsOwnerReadsIt) {
    const std::string note =
        "Note: The configuration file \"" + configFile.string() +
        "\" holds a password: it is now readable and writable by its owner only.\n";
    const struct {
        const char* name;
        unsigned mode;  // 0: no file yet
        const char* url;
        unsigned saved;
        bool noted;
    } cases[] = {
        {"password_into_a_readable_file", 0644, "https://admin:SecretA1@h.example/p/s", 0600, true},
        {"token_into_a_group_readable_file", 0640, "https://TOKEN42abc@h.example/p/s", 0600, true},
        {"password_into_a_private_file", 0600, "https://admin:SecretA1@h.example/p/s", 0600, false},
        {"password_into_a_new_file", 0, "https://admin:SecretA1@h.example/p/s", 0600, false},
        {"no_password", 0644, "https://h.example/p/s", 0644, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(configFile);
        if (c.mode != 0) {
            dir.write(fs::relative(configFile, dir.path()).string(), "remote.space=s\n");
            ASSERT_EQ(::chmod(configFile.c_str(), c.mode), 0);
        }
        const ProgramResult result = run({"config", "url", c.url});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out.find(note) != std::string::npos, c.noted) << result.out;
        EXPECT_EQ(statusOf(configFile).st_mode & 07777, c.saved);
        EXPECT_NE(vxtest::readFile(configFile).find("remote.domain="), std::string::npos);
    }
}

}  // namespace

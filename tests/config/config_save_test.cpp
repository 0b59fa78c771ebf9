// The store's save: from the file as it is at that moment, under a lock, changing only the lines
// of the keys its run set.
#include "config/config.h"

#include "files/file_lock.h"
#include "support/config_home.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = boost::filesystem;
using namespace std::chrono_literals;

namespace {

std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class ConfigSaveTest : public testing::Test, protected vxtest::ConfigHome {};

// Another run's save between this run's reading and saving stays: the save reads the file again.
TEST_F(ConfigSaveTest, ASaveKeepsWhatAnotherSavedMeanwhile) {
    const fs::path file = dir_.write("home/.config/vorlandix/config", "# mine\nremote.domain=https://h\n");
    zol::Config config(nullptr);
    dir_.write("home/.config/vorlandix/config", "# mine\nremote.domain=https://h\nremote.project=theirs\n");
    ASSERT_TRUE(config.set("space", "s"));
    ASSERT_EQ(config.save(), zol::SaveResult::saved);
    EXPECT_EQ(vxtest::readFile(file), "# mine\nremote.domain=https://h\nremote.project=theirs\nremote.space=s\n");
}

// Many runs save at once, each from the file as it read it before any of them saved: every
// setting reaches the file, a plain one or one a link leads to (which stays a link), and a run
// reading alongside always finds the file whole.
TEST_F(ConfigSaveTest, SavesAtOnceLoseNothingAndTearNothing) {
    constexpr int kSavers = 12;
    const std::string base = "# shared\nremote.domain=https://h.example\n";
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "through a link" : "a plain file");
        fs::remove_all(home());
        fs::remove_all(dir_.path() / "dotfiles");
        const fs::path file = linked ? dir_.write("dotfiles/vorlandix", base) : dir_.write("home/.config/vorlandix/config", base);
        if (linked) {
            fs::create_directories(userFile().parent_path());
            fs::create_symlink("../../../dotfiles/vorlandix", userFile());
        }
        int ready[2];
        int go[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> savers;
        for (int i = 0; i < kSavers; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(go[1]);
                zol::Config config(nullptr);
                (void)!::write(ready[1], "r", 1);
                char byte = 0;
                (void)!::read(go[0], &byte, 1);  // ends when the test lets all go at once
                config.set("k" + std::to_string(i), "v" + std::to_string(i));
                ::_exit(config.save() == zol::SaveResult::saved ? 0 : 1);
            }
            savers.push_back(pid);
        }
        const pid_t reader = ::fork();
        if (reader == 0) {
            for (const int end : {ready[0], ready[1], go[0], go[1]}) ::close(end);
            // Reads until the last setting is there; a torn or emptied file ends it with a failure.
            const auto until = std::chrono::steady_clock::now() + 20s;
            while (std::chrono::steady_clock::now() < until) {
                zol::ConfigValues values;
                if (!zol::readConfigFile(userFile().string(), values) || values.count("remote.domain") == 0)
                    ::_exit(1);
                if (values.size() == kSavers + 1) ::_exit(0);
            }
            ::_exit(2);
        }
        ::close(ready[1]);
        ::close(go[0]);
        char byte = 0;
        for (int i = 0; i < kSavers; ++i) ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(go[1]);
        for (const pid_t pid : savers) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        int status = 0;
        ASSERT_EQ(::waitpid(reader, &status, 0), reader);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader found a file not whole: " << status;

        const std::string saved = vxtest::readFile(file);
        EXPECT_EQ(saved.rfind(base, 0), 0u) << saved;
        for (int i = 0; i < kSavers; ++i)
            EXPECT_NE(saved.find("k" + std::to_string(i) + "=v" + std::to_string(i) + "\n"), std::string::npos) << saved;
        EXPECT_EQ(fs::is_symlink(userFile()), linked);
        EXPECT_EQ(entriesIn(file.parent_path()), 1u);
    }
}

// A save that waits for another's lock past its bound fails naming the lock and leaves the file
// as it was.
TEST_F(ConfigSaveTest, ASaveWaitsForAnotherOnlyWithinItsBound) {
    const fs::path file = dir_.write("home/.config/vorlandix/config", "remote.space=a\n");
    zol::Config config(nullptr);
    config.saveLockWait = 200ms;
    ASSERT_TRUE(config.set("space", "b"));
    zol::FileLock other;
    ASSERT_EQ(other.take(file.string(), 1s), zol::FileLock::Outcome::held);
    std::string reason;
    EXPECT_EQ(config.save(&reason), zol::SaveResult::failed);
    EXPECT_EQ(reason, "another process holds its lock \"" + file.string() +
                          ".lock\" and did not let it go within 0.2 seconds; the file there is unchanged");
    EXPECT_EQ(vxtest::readFile(file), "remote.space=a\n");
    other.release();
    ASSERT_EQ(config.save(&reason), zol::SaveResult::saved) << reason;
    EXPECT_EQ(vxtest::readFile(file), "remote.space=b\n");
}

// A password the reader cut short at a '#' is still in the file: a save makes the file its
// owner's alone, as for any password.
TEST_F(ConfigSaveTest, AFileHoldingACutPasswordBecomesItsOwnersAlone) {
    const fs::path file = dir_.write("home/.config/vorlandix/config", "remote.domain=https://u:pa#ss@h\n");
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    zol::Config config(nullptr);
    ASSERT_TRUE(config.set("space", "s"));
    ASSERT_EQ(config.save(), zol::SaveResult::saved);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(vxtest::readFile(file), "remote.domain=https://u:pa#ss@h\nremote.space=s\n");
    EXPECT_EQ(config.notes, std::vector<std::string>{"The configuration file \"" + file.string() +
                                                     "\" holds a password: it is now readable and writable by its "
                                                     "owner only."});
}

// Settings kept in the temporary folder may go with its next cleanup: a save there says so.
TEST_F(ConfigSaveTest, ASaveIntoTheFallbackFileSaysWhere) {
    dir_.write("home/.config", "a file where the folder should be");
    zol::Config config(nullptr);
    const std::string fallback = (tmp() / "vorlandix.cfg").string();
    ASSERT_EQ(config.filePath, fallback);
    ASSERT_TRUE(config.set("space", "s"));
    ASSERT_EQ(config.save(), zol::SaveResult::saved);
    EXPECT_EQ(config.notes, std::vector<std::string>{
                                "The settings are saved in \"" + fallback +
                                "\", in the temporary folder, whose cleanup may remove them, as the folder \"" +
                                (home() / ".config/vorlandix").string() + "\" cannot be made: \"" +
                                (home() / ".config").string() + "\" is no folder."});
}

// A configuration folder that is a link into a folder not there yet (a collection of dotfiles not
// cloned yet) is where the user keeps the settings: no fallback, and a save says why it fails.
TEST_F(ConfigSaveTest, AFolderLinkLeadingNowhereIsRefusedNamingIt) {
    fs::create_directories(home() / ".config");
    fs::create_symlink("../dotfiles/vorlandix", home() / ".config/vorlandix");
    zol::Config config(nullptr);
    EXPECT_EQ(config.filePath, userFile().string());
    ASSERT_TRUE(config.set("project", "P1"));
    std::string reason;
    EXPECT_EQ(config.save(&reason), zol::SaveResult::failed);
    EXPECT_EQ(reason, "its folder \"" + (home() / ".config/vorlandix").string() + "\" is a link to \"" +
                          (home() / ".config/../dotfiles/vorlandix").string() + "\", which does not exist");
    EXPECT_EQ(entriesIn(tmp()), 0u);
    EXPECT_FALSE(fs::exists(home() / "dotfiles"));
}

std::unique_ptr<zol::CIInfo> ciRecord(const fs::path& workspace, const std::string& buildUrl) {
    auto ci = std::make_unique<zol::CIInfo>("generic");
    ci->workspace = workspace.string();
    ci->buildUrl = buildUrl;
    return ci;
}

// A workspace reused across builds holds another build's file: it belongs to no build, so a save
// writes what this run set alone, and the next command of this build reads it.
TEST_F(ConfigSaveTest, AWorkspaceFileOfAnotherBuildTakesThisRunsSettingsAlone) {
    const fs::path file =
        dir_.write("ws/.vorlandix", "# build 1\nci.url=https://ci/b/1\nci.build=1\nremote.project=p\nremote.space=old\n");
    {
        zol::Config config(ciRecord(dir_.path() / "ws", "https://ci/b/2"));
        EXPECT_EQ(config.get("space"), "");
        ASSERT_TRUE(config.set("space", "nightly"));
        ASSERT_EQ(config.save(), zol::SaveResult::saved);
    }
    EXPECT_EQ(vxtest::readFile(file), "remote.space=nightly\n");
    const zol::Config later(ciRecord(dir_.path() / "ws", "https://ci/b/2"));
    EXPECT_EQ(later.get("space"), "nightly");

    // The file of this very build keeps what it holds.
    dir_.write("ws/.vorlandix", "# build 2\nci.url=https://ci/b/2\nremote.project=p\n");
    zol::Config same(ciRecord(dir_.path() / "ws", "https://ci/b/2"));
    ASSERT_TRUE(same.set("space", "s"));
    ASSERT_EQ(same.save(), zol::SaveResult::saved);
    EXPECT_EQ(vxtest::readFile(file), "# build 2\nci.url=https://ci/b/2\nremote.project=p\nremote.space=s\n");
}

}  // namespace

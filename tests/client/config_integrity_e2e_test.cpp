// The built client on real configuration files a user edited by hand, linked into a dotfile
// collection, or found in a CI workspace: after each command, the bytes of every file involved,
// the exit status and the message. Nothing the client could not read is saved over, the
// workspace file gets only what the command set, and a save that keeps nothing is an error.
#include "support/client_sandbox.h"
#include "support/git_repo.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace {

using vxtest::ProgramResult;

// What a case runs and what it leaves.
struct Expected {
    std::vector<std::string> arguments;
    std::vector<std::string> extraEnv;
    int status = 0;
    // Each must appear in what the client printed (standard output and error together).
    std::vector<std::string> messages;
    // Every file's bytes after the command; nothing: the path must not be there.
    std::vector<std::pair<fs::path, std::optional<std::string>>> files;
};

std::optional<std::string> contentOf(const fs::path& path) {
    boost::system::error_code error;
    if (!fs::exists(fs::status(path, error))) return std::nullopt;
    return vxtest::readFile(path);
}

std::string notRead(const fs::path& file, int line) {
    return "The configuration file \"" + file.string() + "\" is not read: its line " + std::to_string(line) +
           " is neither a \"key=value\" setting nor a \"[section]\" line";
}

const std::string kUsersFile =
    "# the team's server\nremote.domain=https://u:Pw0rd9@h.example\nremote.project=p\nremote.space=s\n";

// A CI job (a service that names its workspace) with the workspace at `workspace`.
std::vector<std::string> ciJob(const std::string& workspace) {
    return {"CI=true", "CI_BUILD_NUMBER=3", "CI_WORKSPACE=" + workspace};
}

// Makes what a case is about in a sandbox of its own and says what the client is to do there.
using Prepare = std::function<Expected(const vxtest::ClientSandbox&)>;

// Runs each case in a fresh sandbox and checks the exit status, the messages, that no password
// shows, and every file's bytes.
void runCases(const std::vector<std::pair<const char*, Prepare>>& cases) {
    for (const auto& [name, prepare] : cases) {
        SCOPED_TRACE(name);
        const vxtest::ClientSandbox box;
        const Expected expected = prepare(box);
        const ProgramResult result = box.runIn(VX_CLIENT_BINARY, expected.arguments, expected.extraEnv);
        EXPECT_EQ(result.status, expected.status) << result.out << result.err;
        for (const std::string& message : expected.messages)
            EXPECT_NE((result.out + result.err).find(message), std::string::npos)
                << "missing: " << message << "\nin: " << result.out << result.err;
        for (const char* secret : {"Pw0rd9", "Secret5"})
            EXPECT_EQ((result.out + result.err).find(secret), std::string::npos) << result.out << result.err;
        for (const auto& [path, bytes] : expected.files) EXPECT_EQ(contentOf(path), bytes) << path;
    }
}

TEST(ConfigIntegrity, NothingLostNothingMisplaced) {
    const auto configOf = [](const vxtest::ClientSandbox& box) { return box.home / "vorlandix" / "config"; };
    const std::vector<std::pair<const char*, Prepare>> cases = {
        {"a stray line: printing warns, naming the file and line",
         [&](const vxtest::ClientSandbox& box) {
             const std::string bytes = kUsersFile + "a stray line\n";
             box.dir.write("home/vorlandix/config", bytes);
             return Expected{{"config"}, {}, 0, {"Warning: " + notRead(configOf(box), 5) + ".\n"}, {{configOf(box), bytes}}};
         }},
        {"a stray line: a save fails and the file stays byte for byte",
         [&](const vxtest::ClientSandbox& box) {
             const std::string bytes = kUsersFile + "a stray line\n";
             box.dir.write("home/vorlandix/config", bytes);
             return Expected{{"config", "space", "new"},
                             {},
                             2,
                             {"Warning: " + notRead(configOf(box), 5) + ".\n",
                              "Unable to proceed. Unable to save the configuration file \"" + configOf(box).string() +
                                  "\" because it is not read: its line 5 is neither a \"key=value\" setting nor a "
                                  "\"[section]\" line; saving would lose what it holds, so the file there is unchanged.\n"},
                             {{configOf(box), bytes}}};
         }},
        {"keys too long once written out: a save fails and the file stays",
         [&](const vxtest::ClientSandbox& box) {
             std::string bytes = "[" + std::string(32 * 1024, 's') + "]\n";
             for (int i = 0; i < 1000; ++i) bytes += "k" + std::to_string(i) + "=v\n";
             box.dir.write("home/vorlandix/config", bytes);
             return Expected{{"config", "url", "https://h.example/p/s"},
                             {},
                             2,
                             {"because it is not read: its keys, written out whole, would take more than 16777216 "
                              "bytes; saving would lose what it holds"},
                             {{configOf(box), bytes}}};
         }},
        {"a workspace reached through a link into a repository that tracks its file",
         [&](const vxtest::ClientSandbox& box) {
             vxtest::GitRepo repo{box.dir.path() / "repo", box.home};
             const std::string tracked = "remote.domain=https://repo.example\nremote.project=proj\n";
             repo.commit(".vorlandix", tracked, "Settings");
             fs::create_directories(box.dir.path() / "ci");
             fs::create_symlink(repo.folder, box.dir.path() / "ci" / "ws");
             box.dir.write("home/vorlandix/config", kUsersFile);
             return Expected{{"config", "url", "https://ci-bot:Secret5@results.example/p/s"},
                             ciJob((box.dir.path() / "ci" / "ws").string()),
                             2,
                             {"The server and credentials are not saved into the workspace file \"" +
                              (box.dir.path() / "ci" / "ws" / ".vorlandix").string() +
                              "\": the checked-out repository tracks it"},
                             {{repo.folder / ".vorlandix", tracked}, {configOf(box), kUsersFile}}};
         }},
        {"a workspace named as link/.. of a link into a repository that tracks its file",
         [&](const vxtest::ClientSandbox& box) {
             vxtest::GitRepo repo{box.dir.path() / "repo", box.home};
             const std::string tracked = "remote.domain=https://repo.example\n";
             repo.commit(".vorlandix", tracked, "Settings");
             fs::create_directories(repo.folder / "sub");
             fs::create_symlink(repo.folder / "sub", box.dir.path() / "link");
             return Expected{{"config", "url", "https://ci-bot:Secret5@results.example/p/s"},
                             ciJob((box.dir.path() / "link" / "..").string()),
                             2,
                             {"the checked-out repository tracks it"},
                             {{repo.folder / ".vorlandix", tracked}, {box.dir.path() / ".vorlandix", std::nullopt}}};
         }},
        {"an untracked workspace gets the project alone, not the user's server and password",
         [&](const vxtest::ClientSandbox& box) {
             box.dir.write("home/vorlandix/config", kUsersFile);
             return Expected{{"config", "project", "x"},
                             ciJob(box.work.string()),
                             0,
                             {" project: x\n"},
                             {{box.work / ".vorlandix", "remote.project=x\n"}, {configOf(box), kUsersFile}}};
         }},
        {"a workspace file keeps what it held, and takes what the command set",
         [&](const vxtest::ClientSandbox& box) {
             box.dir.write("home/vorlandix/config", kUsersFile);
             box.dir.write("work/.vorlandix", "remote.space=team\n");
             return Expected{{"config", "project", "x"},
                             ciJob(box.work.string()),
                             0,
                             {" space: team\n"},
                             {{box.work / ".vorlandix", "remote.space=team\nremote.project=x\n"},
                              {configOf(box), kUsersFile}}};
         }},
        {"a link into a folder not there yet: the save is an error naming it",
         [&](const vxtest::ClientSandbox& box) {
             fs::create_directories(configOf(box).parent_path());
             fs::create_symlink("../../dotfiles/vorlandix.cfg", configOf(box));
             const fs::path target = configOf(box).parent_path() / "../../dotfiles/vorlandix.cfg";
             return Expected{{"config", "url", "https://u:Pw0rd9@h.example/p/s"},
                             {},
                             2,
                             {"Unable to save the configuration file \"" + configOf(box).string() +
                              "\" because it is a link to \"" + target.string() + "\", and the folder \"" +
                              target.parent_path().string() + "\" does not exist.\n"},
                             {{box.dir.path() / "dotfiles", std::nullopt}}};
         }},
        {"a link to a file not made yet in a folder every user may write",
         [&](const vxtest::ClientSandbox& box) {
             const fs::path shared = box.dir.path() / "shared";
             fs::create_directories(shared);
             ::chmod(shared.c_str(), 0777);
             fs::create_directories(configOf(box).parent_path());
             fs::create_symlink(shared / "vorlandix.cfg", configOf(box));
             return Expected{{"config", "url", "https://u:Pw0rd9@h.example/p/s"},
                             {},
                             2,
                             {"because every user may write to its folder \"" + shared.string() + "\".\n"},
                             {{shared / "vorlandix.cfg", std::nullopt}}};
         }},
        {"a link part way along the chain lies in a folder every user may write",
         [&](const vxtest::ClientSandbox& box) {
             const fs::path shared = box.dir.path() / "shared";
             fs::create_directories(shared);
             ::chmod(shared.c_str(), 0777);
             const fs::path dotfiles = box.dir.path() / "dotfiles";
             fs::create_directories(dotfiles);
             fs::create_symlink(dotfiles / "vorlandix.cfg", shared / "hop");
             fs::create_directories(configOf(box).parent_path());
             fs::create_symlink(shared / "hop", configOf(box));
             return Expected{{"config", "space", "s"},
                             {},
                             2,
                             {"because every user may write to its folder \"" + shared.string() + "\".\n"},
                             {{dotfiles / "vorlandix.cfg", std::nullopt}}};
         }},
    };
    runCases(cases);
}

// A save changes only the lines of the keys its command set, in the file wherever the user keeps
// it: a plain file, a file that is a link, a file in a folder that is a link (which all stay as
// they are). Comments, a server kept commented out, sections, CRLF line ends, a byte-order mark
// and a value cut at '#' stay byte for byte; the cut value is told about, never shown.
TEST(ConfigIntegrity, ASaveChangesOnlyTheLinesOfItsKeys) {
    enum Layout { plain_file, file_link, folder_link };
    const std::string bom = "\xEF\xBB\xBF";
    const std::string windows = bom + "# team settings\r\n# remote.domain=https://staging.example\r\n"
                                      "remote.domain=https://h.example\r\n\r\n[remote]\r\nproject = p1  # the app\r\n";
    const std::string cut = "remote.domain=https://u:pa#ss@h.example\n[remote]\nproject=p1\n# end\n";
    const std::string cutWarning =
        "Warning: The value of \"remote.domain\" on line 1 of the configuration file \"%s\" ends at a '#', which "
        "starts a comment: write the value in double quotes to keep the rest.\n";
    // The rest of the cut value may be a password: the file becomes its owner's alone.
    const std::string madePrivate =
        "Note: The configuration file \"%s\" holds a password: it is now readable and writable by its owner only.\n";
    const struct {
        const char* name;
        Layout layout;
        std::string before;
        std::vector<std::string> arguments;
        std::string after;
        std::string shown;  // standard output, "%s" standing for the file's path as the client names it
    } cases[] = {
        {"a new key joins the section of its prefix, in CRLF lines after a byte-order mark", plain_file, windows,
         {"config", "space", "nightly"},
         bom + "# team settings\r\n# remote.domain=https://staging.example\r\nremote.domain=https://h.example\r\n"
               "\r\n[remote]\r\nproject = p1  # the app\r\nspace=nightly\r\n",
         " domain: https://h.example\n project: p1\n space: nightly\n"},
        {"a key of a section replaced in its section, through a file link", file_link, windows,
         {"config", "project", "p2"},
         bom + "# team settings\r\n# remote.domain=https://staging.example\r\nremote.domain=https://h.example\r\n"
               "\r\n[remote]\r\nproject = p2\r\n",
         " domain: https://h.example\n project: p2\n"},
        {"a cut value stays as written, told about and not shown, in a folder link", folder_link, cut,
         {"config", "space", "s"},
         "remote.domain=https://u:pa#ss@h.example\n[remote]\nproject=p1\nspace=s\n# end\n",
         cutWarning + madePrivate + " domain: https://********\n project: p1\n space: s\n"},
        {"the cut value replaced whole by the command's server", plain_file, cut,
         {"config", "url", "https://u:Pw0rd9@h.example/p2/s2"},
         "remote.domain=https://u:Pw0rd9@h.example\n[remote]\nproject=p2\nspace=s2\n# end\n",
         cutWarning + madePrivate + " domain: https://********@h.example\n project: p2\n space: s2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const vxtest::ClientSandbox box;
        const fs::path named = box.home / "vorlandix" / "config";
        fs::path file = named;
        if (c.layout == plain_file) {
            box.dir.write("home/vorlandix/config", c.before);
        } else if (c.layout == file_link) {
            file = box.dir.write("dotfiles/vorlandix.cfg", c.before);
            fs::create_directories(named.parent_path());
            fs::create_symlink("../../dotfiles/vorlandix.cfg", named);
        } else {
            file = box.dir.write("dotfiles/vorlandix/config", c.before);
            fs::create_symlink("../dotfiles/vorlandix", named.parent_path());
        }
        const ProgramResult result = box.runIn(VX_CLIENT_BINARY, c.arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        std::string shown = c.shown;
        for (auto at = shown.find("%s"); at != std::string::npos; at = shown.find("%s", at))
            shown.replace(at, 2, named.string());
        EXPECT_EQ(result.out, shown);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(contentOf(file), c.after);
        EXPECT_EQ(fs::is_symlink(named), c.layout == file_link);
        EXPECT_EQ(fs::is_symlink(named.parent_path()), c.layout == folder_link);
        EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
    }
}

// Where the settings cannot go where the user keeps them, the user is told: a folder link into a
// folder not there yet fails naming the link and where it leads, with nothing kept elsewhere; a
// file in the temporary folder, used because the configuration folder cannot be made, is named.
// A workspace file left by another build takes this build's setting alone, so that the next
// command of this build reads it.
TEST(ConfigIntegrity, WhereASaveGoesIsTold) {
    const std::vector<std::pair<const char*, Prepare>> cases = {
        {"a folder link leading nowhere",
         [](const vxtest::ClientSandbox& box) {
             fs::create_symlink("../dotfiles/vorlandix", box.home / "vorlandix");
             return Expected{{"config", "project", "P1"},
                             {},
                             2,
                             {"\nUnable to proceed. Unable to save the configuration file \"" +
                              (box.home / "vorlandix" / "config").string() + "\" because its folder \"" +
                              (box.home / "vorlandix").string() + "\" is a link to \"" +
                              (box.home / "../dotfiles/vorlandix").string() + "\", which does not exist.\n"},
                             {{box.tmp / "vorlandix.cfg", std::nullopt}, {box.dir.path() / "dotfiles", std::nullopt}}};
         }},
        {"the fallback file in the temporary folder",
         [](const vxtest::ClientSandbox& box) {
             box.dir.write("home/vorlandix", "a file where the folder should be");
             return Expected{{"config", "project", "P1"},
                             {},
                             0,
                             {"Note: The settings are saved in \"" + (box.tmp / "vorlandix.cfg").string() +
                              "\", in the temporary folder, whose cleanup may remove them, as the folder \"" +
                              (box.home / "vorlandix").string() + "\" cannot be made: \"" +
                              (box.home / "vorlandix").string() + "\" is no folder.\n project: P1\n"},
                             {{box.tmp / "vorlandix.cfg", "remote.project=P1\n"}}};
         }},
        {"a workspace file of another build",
         [](const vxtest::ClientSandbox& box) {
             box.dir.write("work/.vorlandix", "ci.url=https://ci.example/b/1\nci.build=1\nremote.space=old\n");
             std::vector<std::string> env = ciJob(box.work.string());
             env.push_back("CI_BUILD_URL=https://ci.example/b/2");
             return Expected{{"config", "space", "nightly"}, env, 0, {" space: nightly\n"},
                             {{box.work / ".vorlandix", "remote.space=nightly\n"}}};
         }},
    };
    runCases(cases);
}

// A relative XDG_CONFIG_HOME is ignored: a vorlandix/config checked out in the working folder is
// not the user's configuration.
TEST(ConfigIntegrity, RelativeConfigHomeIsIgnored) {
    const vxtest::ClientSandbox box;
    box.dir.write("work/vorlandix/config", "remote.domain=https://checked-out.example\n");
    box.dir.write("home/.config/vorlandix/config", "remote.domain=https://mine.example\n");
    std::vector<std::string> env = box.environment();
    for (std::string& variable : env)
        if (variable.rfind("XDG_CONFIG_HOME=", 0) == 0) variable = "XDG_CONFIG_HOME=.";
    const ProgramResult result = vxtest::runProgram(VX_CLIENT_BINARY, {"config"}, env, box.work.string());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, " domain: https://mine.example\n");
}

}  // namespace

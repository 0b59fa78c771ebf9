#include "config/config.h"

#include "support/access_lists.h"
#include "support/config_home.h"
#include "support/heap_peak.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "support/user_groups.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace zol {

void PrintTo(SaveResult result, std::ostream* out) {
    static const char* const kNames[] = {"saved", "left_alone", "failed"};
    *out << kNames[static_cast<int>(result)];
}

}  // namespace zol

namespace {

unsigned modeOf(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

std::string display(const zol::Config& config) {
    std::ostringstream out;
    config.print(out, false);
    return out.str();
}

// Every test gets its own home, configuration and temporary folders.
class ConfigTest : public testing::Test, protected vxtest::ConfigHome {};

TEST_F(ConfigTest, FreshUserGetsAnEmptyPrivateFile) {
    const mode_t oldMask = ::umask(0);  // the mode may not depend on the umask
    const zol::Config config(nullptr);
    ::umask(oldMask);
    EXPECT_EQ(config.filePath, userFile().string());
    ASSERT_TRUE(fs::is_regular_file(userFile()));
    EXPECT_EQ(fs::file_size(userFile()), 0u);
    EXPECT_EQ(modeOf(userFile()), 0600u);
    EXPECT_TRUE(config.values.empty());
}

TEST_F(ConfigTest, XdgConfigHomeIsUsedOnlyWhenItIsAFolder) {
    fs::create_directories(dir_.path() / "xdg");
    env_.set("XDG_CONFIG_HOME", (dir_.path() / "xdg").string());
    EXPECT_EQ(zol::Config(nullptr).filePath, (dir_.path() / "xdg/vorlandix/config").string());

    env_.set("XDG_CONFIG_HOME", (dir_.path() / "missing").string());
    EXPECT_EQ(zol::Config(nullptr).filePath, userFile().string());
    EXPECT_FALSE(fs::exists(dir_.path() / "missing"));
}

TEST_F(ConfigTest, ExistingFileIsLeftUnchanged) {
    writeUserFile("remote.domain=https://h\n");
    ::chmod(userFile().c_str(), 0640);
    const zol::Config config(nullptr);
    EXPECT_EQ(config.get("domain"), "https://h");
    EXPECT_EQ(modeOf(userFile()), 0640u);
}

TEST_F(ConfigTest, FallsBackToTheTemporaryFolderWhenTheFileCannotBeMade) {
    dir_.write("home/.config", "a file where the folder should be");
    {
        zol::Config config(nullptr);
        EXPECT_EQ(config.filePath, fallbackFile().string());
        EXPECT_EQ(modeOf(fallbackFile()), 0600u);
        ASSERT_TRUE(config.set("space", "s1"));
        ASSERT_EQ(config.save(), zol::SaveResult::saved);
    }
    ::chmod(fallbackFile().c_str(), 0644);
    const zol::Config again(nullptr);
    EXPECT_EQ(again.get("space"), "s1");  // an existing fallback keeps its content
    EXPECT_EQ(modeOf(fallbackFile()), 0600u);
}

TEST_F(ConfigTest, FallbackThatIsALinkIsNotUsed) {
    dir_.write("home/.config", "blocked");
    const auto target = dir_.write("elsewhere", "remote.space=planted\n");
    fs::create_symlink(target, fallbackFile());
    zol::Config config(nullptr);
    EXPECT_TRUE(config.values.empty());
    config.set("space", "mine");
    EXPECT_EQ(config.save(), zol::SaveResult::left_alone);
    EXPECT_EQ(vxtest::readFile(target), "remote.space=planted\n");
}

TEST_F(ConfigTest, FallbackOfAnotherUserIsNotUsed) {
    dir_.write("home/.config", "blocked");
    dir_.write("tmp/vorlandix.cfg", "remote.space=planted\n");
    if (::geteuid() != 0 || ::chown(fallbackFile().c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "needs root to make a file of another user";
    const zol::Config config(nullptr);
    EXPECT_TRUE(config.values.empty());
    EXPECT_EQ(config.save(), zol::SaveResult::left_alone);
}

TEST_F(ConfigTest, WithoutAnyWritableFolderNothingIsReadOrSaved) {
    env_.set("HOME", "/proc").set("XDG_CONFIG_HOME", "/proc").set("TMPDIR", "/proc");
    zol::Config config(nullptr);
    EXPECT_EQ(config.filePath, "");
    EXPECT_TRUE(config.values.empty());
    ASSERT_TRUE(config.set("project", "x"));
    EXPECT_EQ(config.save(), zol::SaveResult::left_alone);
    EXPECT_EQ(config.get("project"), "x");  // kept for the rest of the run
}

TEST_F(ConfigTest, ReadsSectionsCommentsAndBlanks) {
    writeUserFile("# settings\n"
                  "  remote.space = a/b  # note\n"
                  "[remote]\n"
                  "domain=https://u:p@h:8080\n"
                  "project = x=y\n"
                  "[ci.]\n"
                  "build=7\r\n"
                  "\n"
                  "build = 8\n");
    const zol::Config config(nullptr);
    const zol::ConfigValues expected{{"remote.space", "a/b"},
                                     {"remote.domain", "https://u:p@h:8080"},
                                     {"remote.project", "x=y"},
                                     {"ci.build", "8"}};
    EXPECT_EQ(config.values, expected);
}

TEST_F(ConfigTest, EmptyKeyIsReadAsAKeyAndKeepsTheOtherSettings) {
    writeUserFile("=v\nremote.project=q\n[remote]\n = w\n");
    const zol::Config config(nullptr);
    const zol::ConfigValues expected{{"", "v"}, {"remote.project", "q"}, {"remote.", "w"}};
    EXPECT_EQ(config.values, expected);
    EXPECT_EQ(config.get("project"), "q");
}

// Every key read from a file must come back unchanged from a save, whether it is written into a
// file of its own or into its own line of the file as it is.
TEST_F(ConfigTest, SectionNamesGiveKeysThatSurviveASaveAndARead) {
    const struct {
        const char* file;
        zol::ConfigValues expected;
    } cases[] = {
        {"[ remote ]\ndomain=h\n", {{"remote.domain", "h"}}},
        {"[\tci.\t]\nbuild=7\n", {{"ci.build", "7"}}},
        {"[a=b]\n", {{"[a", "b]"}}},
        {"[x=y]\nk=v\n", {{"[x", "y]"}, {"k", "v"}}},
        // A byte-order mark from a Windows editor is no part of the first line.
        {"\xEF\xBB\xBF[remote]\r\ndomain=h\r\n", {{"remote.domain", "h"}}},
        // A key given again keeps its last value, also where two sections spell it, and a
        // section may be started again.
        {"[a]\nb.c=1\n[a.b]\nc=2\n", {{"a.b.c", "2"}}},
        {"[a.b]\nc=2\n[a]\nb.c=1\n", {{"a.b.c", "1"}}},
        {"[s]\nk=1\n[t]\nk=2\n[s]\nk=3\n[]\ns.k=4\n[t]\nk=5\n", {{"s.k", "4"}, {"t.k", "5"}}},
        {"k=1\n[s]\nk=2\n[]\nk=3\n", {{"k", "3"}, {"s.k", "2"}}},
    };
    for (const auto& c : cases) {
        for (const bool afresh : {false, true}) {
            writeUserFile(c.file);
            zol::ConfigValues read;
            ASSERT_TRUE(zol::readConfigFile(userFile().string(), read)) << c.file;
            EXPECT_EQ(read, c.expected) << c.file;
            zol::ConfigChanges changes;
            for (const auto& [key, value] : read) changes.emplace(key, value + "!");
            zol::ConfigFileSave save(userFile().string(), false);
            ASSERT_EQ(save.write(changes, afresh, false), zol::SaveResult::saved);
            zol::ConfigValues again;
            ASSERT_TRUE(zol::readConfigFile(userFile().string(), again)) << c.file;
            for (auto& [key, value] : read) value += "!";
            EXPECT_EQ(again, read) << c.file << (afresh ? " written afresh" : " edited");
        }
    }
}

// A long section name over many lines, and a long value, are held about as often as the file.
TEST_F(ConfigTest, ReadingHoldsTheFileAFewTimesAtMost) {
    if (!vxtest::HeapPeak::available()) GTEST_SKIP() << "heap counting needs a sanitizer build";
    std::string section = "[" + std::string(32 * 1024, 's') + "]\n";
    for (int i = 0; i < 4000; ++i) section += "k=v\n";
    const std::string value(8u << 20, 'v');
    for (const std::string& file : {section, "k=" + value + "\n", "k=\"" + value + "\"\n"}) {
        writeUserFile(file);
        zol::ConfigValues read;
        std::size_t peak = 0;
        {
            const vxtest::HeapPeak heap;
            ASSERT_TRUE(zol::readConfigFile(userFile().string(), read));
            peak = heap.bytes();
        }
        EXPECT_EQ(read.size(), 1u);
        EXPECT_LE(peak, 3 * file.size()) << file.substr(0, 20);
    }
}

// Many different keys under one long section name would each hold that name again once written
// out whole: past a bound far above real use, the file is refused with a warning instead.
TEST_F(ConfigTest, ALongSectionOverManyKeysIsNotReadPastItsBound) {
    std::string file = "[" + std::string(32 * 1024, 's') + "]\n";
    for (int i = 0; i < 1000; ++i) file += "k" + std::to_string(i) + "=v\n";
    writeUserFile(file);
    zol::ConfigValues read;
    std::vector<std::string> warnings;
    std::size_t peak = 0;
    {
        const vxtest::HeapPeak heap;
        EXPECT_FALSE(zol::readConfigFile(userFile().string(), read, false, &warnings));
        peak = heap.bytes();
    }
    EXPECT_TRUE(read.empty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "The configuration file \"" + userFile().string() +
                               "\" is not read: its keys, written out whole, would take more than 16777216 bytes.");
    if (vxtest::HeapPeak::available()) {
        EXPECT_LE(peak, 8 * file.size());  // written out whole, the keys would take 800 times the file
    }

    // The same section over a few keys is read as ever.
    writeUserFile("[" + std::string(32 * 1024, 's') + "]\nk1=v\nk2=w\n");
    EXPECT_TRUE(zol::readConfigFile(userFile().string(), read, false, &warnings));
    EXPECT_EQ(read.size(), 2u);
}

TEST_F(ConfigTest, MalformedFileIsIgnoredAsAWhole) {
    const std::string file = "remote.domain=https://h\n\nthis line has no equals sign\nremote.project=p\n";
    writeUserFile(file);
    zol::Config config(nullptr);
    EXPECT_TRUE(config.values.empty());
    EXPECT_EQ(config.filePath, userFile().string());
    EXPECT_EQ(config.warnings, std::vector<std::string>{"The configuration file \"" + userFile().string() +
                                                        "\" is not read: its line 3 is neither a \"key=value\" "
                                                        "setting nor a \"[section]\" line."});
    // What the client did not take in is not saved over.
    config.set("space", "s");
    std::string reason;
    EXPECT_EQ(config.save(&reason), zol::SaveResult::failed);
    EXPECT_EQ(reason, "it is not read: its line 3 is neither a \"key=value\" setting nor a \"[section]\" line; "
                      "saving would lose what it holds, so the file there is unchanged");
    EXPECT_EQ(vxtest::readFile(userFile()), file);
}

TEST_F(ConfigTest, EveryValueSurvivesASaveAndARead) {
    const std::string values[] = {"plain", "with # hash", "#start", "two\nlines", "cr\r\nlf", "\"quoted\"",
                                  "back\\slash\\n", "  blanks  ", "tab\t", "", "x=y=z", "\"", "a\\\"b#"};
    {
        zol::Config config(nullptr);
        for (std::size_t i = 0; i < std::size(values); ++i) config.set("k." + std::to_string(i), values[i]);
        ASSERT_EQ(config.save(), zol::SaveResult::saved);
    }
    const zol::Config again(nullptr);
    for (std::size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(again.get("k." + std::to_string(i)), values[i]);
    EXPECT_EQ(again.values.size(), std::size(values));
    EXPECT_EQ(modeOf(userFile()), 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(userFile().parent_path()), fs::directory_iterator()), 1);
}

TEST_F(ConfigTest, FileFormIsOneKeyValueLinePerKey) {
    zol::Config config(nullptr);
    config.set("url", "https://u:p@h/proj/sp/sub");
    config.set("ci.build", "");
    std::ostringstream out;
    config.print(out, true);
    EXPECT_EQ(out.str(), "ci.build=\nremote.domain=https://u:p@h\nremote.project=proj\nremote.space=sp/sub\n");
}

TEST_F(ConfigTest, SaveReplacesTheTargetOfALinkedUserFile) {
    const auto target = dir_.write("dotfiles/vorlandix", "remote.space=old\n");
    fs::create_directories(userFile().parent_path());
    fs::create_symlink(target, userFile());
    zol::Config config(nullptr);
    EXPECT_EQ(config.get("space"), "old");
    config.set("space", "new");
    ASSERT_EQ(config.save(), zol::SaveResult::saved);
    EXPECT_TRUE(fs::is_symlink(userFile()));
    EXPECT_EQ(vxtest::readFile(target), "remote.space=new\n");
}

TEST_F(ConfigTest, DisplayFormMasksCredentials) {
    struct {
        const char* domain;
        const char* shown;
    } cases[] = {
        {"https://u:p@h", " domain: https://********@h\n"},
        {"https://a-long-user-name:a-much-longer-password@h:81", " domain: https://********@h:81\n"},
        {"https://user:@h", " domain: https://********@h\n"},
        {"u:p@h", " domain: ********@h\n"},
        {"https://h", " domain: https://h\n"},
        // No '@' ends what may be a user and password whose host is lost: none of it shows.
        {"https://u:pa", " domain: https://********\n"},
        {"https://u:pa/p", " domain: https://********/p\n"},
        {"u:pa", " domain: ********\n"},
        {"https://h.example:8443", " domain: https://h.example:8443\n"},
        {"https://[::1]:8443", " domain: https://[::1]:8443\n"},
    };
    for (const auto& c : cases) {
        zol::Config config(nullptr);
        config.values = {{"remote.domain", c.domain}};
        EXPECT_EQ(display(config), c.shown) << c.domain;
    }
    zol::Config config(nullptr);
    config.set("url", "https://secret-user:secret-pass@h/p/s");
    config.set("ci.api", "https://ci/api?apiKey=secret");
    const std::string shown = display(config);
    EXPECT_EQ(shown, " domain: https://********@h\n project: p\n space: s\n");
    EXPECT_EQ(shown.find("secret"), std::string::npos);
}

// A value that an unquoted '#' cuts short is read as far as the '#', with a warning on every
// command that reads it, which names the line and key and shows nothing of the value. The display
// shows none of a server cut so, which may end inside its password; a value set anew is whole.
TEST_F(ConfigTest, AValueCutAtAHashIsToldAboutAndNotShown) {
    writeUserFile("# remote.domain=https://staging#1\n"
                  "remote.domain=https://TOKEN#42@h.example\n"
                  "[remote]\n"
                  "space = a#b\n"
                  "project = p  # a comment, not a cut\n");
    zol::Config config(nullptr);
    const std::string file = userFile().string();
    EXPECT_EQ(config.warnings,
              (std::vector<std::string>{
                  "The value of \"remote.domain\" on line 2 of the configuration file \"" + file +
                      "\" ends at a '#', which starts a comment: write the value in double quotes to keep the rest.",
                  "The value of \"remote.space\" on line 4 of the configuration file \"" + file +
                      "\" ends at a '#', which starts a comment: write the value in double quotes to keep the rest."}));
    EXPECT_EQ(config.get("domain"), "https://TOKEN");
    EXPECT_EQ(display(config), " domain: https://********\n project: p\n space: a\n");
    ASSERT_TRUE(config.set("url", "https://h.example/p/s"));
    EXPECT_EQ(display(config), " domain: https://h.example\n project: p\n space: s\n");
}

TEST_F(ConfigTest, SetUrlChecksAndSplitsTheUrl) {
    zol::Config config(nullptr);
    for (const char* refused : {"https://h/p?add", "https://h/p#n", "file:///tmp/x", "https:///p", "http://localhost/p",
                                "ftp://h/p", "https://h/p?a/b"}) {
        config.values = {{"remote.domain", "https://before"}};
        EXPECT_FALSE(config.set("url", refused)) << refused;
        EXPECT_EQ(config.get("url"), "https://before") << refused;
    }

    ASSERT_TRUE(config.set("url", "https://h"));
    EXPECT_EQ(config.values, (zol::ConfigValues{{"remote.domain", "https://h"}, {"remote.project", ""},
                                                {"remote.space", ""}}));
    EXPECT_EQ(config.get("url"), "https://h/");

    ASSERT_TRUE(config.set("url", "http://localhost:8080/p/s/sub"));
    EXPECT_EQ(config.get("domain"), "http://localhost:8080");
    EXPECT_EQ(config.get("project"), "p");
    EXPECT_EQ(config.get("space"), "s/sub");
    EXPECT_EQ(config.get("url"), "http://localhost:8080/p/s/sub");

    ASSERT_TRUE(config.set("url", ""));
    EXPECT_EQ(config.get("domain"), "");
    EXPECT_TRUE(config.has("url"));
}

TEST_F(ConfigTest, GetUrlAssemblesDomainProjectAndSpace) {
    zol::Config config(nullptr);
    config.values = {{"remote.domain", "https://h"}};
    EXPECT_EQ(config.get("url"), "https://h");
    config.values["remote.space"] = "s";
    EXPECT_EQ(config.get("url"), "https://h");  // no project: no space either
    config.values["remote.project"] = "p";
    EXPECT_EQ(config.get("url"), "https://h/p/s");
    config.values["remote.space"] = "";
    EXPECT_EQ(config.get("url"), "https://h/p");
    EXPECT_FALSE(config.has("other"));
    EXPECT_EQ(config.get("other"), "");
}

TEST_F(ConfigTest, ProjectAndSpaceRules) {
    zol::Config config(nullptr);
    for (const char* refused : {"a/b", "a#b", "a&b", "a?b"}) EXPECT_FALSE(config.set("project", refused)) << refused;
    EXPECT_FALSE(config.has("project"));
    EXPECT_TRUE(config.set("project", ""));
    EXPECT_TRUE(config.has("project"));
    EXPECT_TRUE(config.set("space", "a/b"));
    EXPECT_EQ(config.get("space"), "a/b");
    EXPECT_TRUE(config.set("custom.key", "v"));
    EXPECT_EQ(config.values.at("custom.key"), "v");
}

TEST_F(ConfigTest, SetUrlForgetsTheBuildKeys) {
    writeUserFile("ci.build=1\nci.url=u\nci.api=a\nci.commit=c\nci.dir=d\nremote.space=s\n");
    zol::Config config(nullptr);
    EXPECT_EQ(config.values.size(), 6u);  // outside CI a job's keys stay in force
    ASSERT_FALSE(config.set("url", "nonsense?x#y"));
    EXPECT_EQ(config.values, (zol::ConfigValues{{"remote.space", "s"}}));
}

std::unique_ptr<zol::CIInfo> ciRecord(const fs::path& workspace, const std::string& buildUrl) {
    auto ci = std::make_unique<zol::CIInfo>("generic");
    ci->workspace = workspace.string();
    ci->buildUrl = buildUrl;
    ci->apiUrl = "https://ci/api/7";
    ci->commit = "abc123";
    ci->buildDir = "/src";
    return ci;
}

TEST_F(ConfigTest, WorkspaceFileOfTheSameBuildOverridesKeyByKey) {
    writeUserFile("remote.domain=https://h\nremote.project=p\nci.build=old\n");
    dir_.write("ws/.vorlandix", "ci.url=https://ci/b/7\nci.build=7\nremote.space=ws\n");
    const zol::Config config(ciRecord(dir_.path() / "ws", "https://ci/b/7"));
    EXPECT_EQ(config.values, (zol::ConfigValues{{"ci.build", "7"},
                                                {"ci.url", "https://ci/b/7"},
                                                {"remote.domain", "https://h"},
                                                {"remote.project", "p"},
                                                {"remote.space", "ws"}}));
    EXPECT_EQ(config.filePath, (dir_.path() / "ws/.vorlandix").string());
}

TEST_F(ConfigTest, WorkspaceFileOfAnotherBuildIsReplacedOnSave) {
    writeUserFile("remote.domain=https://h\nci.build=old\n");
    const fs::path workspaceFile = dir_.write("ws/.vorlandix", "ci.url=https://ci/b/6\nci.build=6\nremote.space=ws\n");
    ASSERT_EQ(::chmod(workspaceFile.c_str(), 0640), 0);
    zol::Config config(ciRecord(dir_.path() / "ws", "https://ci/b/7"));
    EXPECT_EQ(config.values, (zol::ConfigValues{{"remote.domain", "https://h"}}));
    ASSERT_TRUE(config.set("url", "https://h2"));
    EXPECT_EQ(config.get("ci.url"), "https://ci/b/7");  // build facts taken from the CI record
    EXPECT_EQ(config.get("ci.api"), "https://ci/api/7");
    EXPECT_EQ(config.get("ci.commit"), "abc123");
    EXPECT_EQ(config.get("ci.dir"), "/src");
    ASSERT_EQ(config.save(), zol::SaveResult::saved);
    EXPECT_EQ(modeOf(workspaceFile), 0640u);  // the mode its user gave it
    zol::ConfigValues saved;
    ASSERT_TRUE(zol::readConfigFile(workspaceFile.string(), saved));
    EXPECT_EQ(saved, config.values);
    EXPECT_EQ(vxtest::readFile(userFile()), "remote.domain=https://h\nci.build=old\n");
}

TEST_F(ConfigTest, WorkspaceFileThatIsALinkIsNotRead) {
    const auto target = dir_.write("planted", "remote.domain=https://attacker\n");
    fs::create_directories(dir_.path() / "ws");
    fs::create_symlink(target, dir_.path() / "ws/.vorlandix");
    zol::Config config(ciRecord(dir_.path() / "ws", "https://ci/b/7"));
    EXPECT_FALSE(config.has("domain"));
    config.set("space", "s");
    ASSERT_EQ(config.save(), zol::SaveResult::saved);
    EXPECT_FALSE(fs::is_symlink(dir_.path() / "ws/.vorlandix"));
    EXPECT_EQ(modeOf(dir_.path() / "ws/.vorlandix"), 0600u);
    EXPECT_EQ(vxtest::readFile(target), "remote.domain=https://attacker\n");
}

TEST_F(ConfigTest, MissingWorkspaceLeavesTheUserFileInCharge) {
    writeUserFile("ci.build=5\n");
    const zol::Config config(ciRecord(dir_.path() / "no-such-ws", "https://ci/b/7"));
    EXPECT_EQ(config.filePath, userFile().string());
    EXPECT_EQ(config.get("ci.build"), "5");
}

// A file another user may have written, or could have put in its place, must not point the push,
// and its credentials, at their host: a file every user may write is never read, nor, unless we
// are root, a file of another user than root, nor a file its group may write unless that group
// is its owner's alone, nor a file in a folder others (or such a group) may write that has no
// sticky bit; as root, another user's file in a folder others may write at all is not read. The
// fallback and workspace files lie in folders others may write to: only our own file is read
// there. Each refused file is named in a warning, the run goes on without it, and nothing is
// saved into it.
TEST_F(ConfigTest, FilesOthersMayWriteAreNotRead) {
    enum Which { user_file, fallback, workspace };
    enum Owner { self, root, other };
    // The group of the file or its folder: the one it gets as it is made (the runner's for the
    // file), one that is its owner's alone, or one other users belong to.
    enum Group { as_made, own_group, shared_group };
    enum Refusal {
        none,
        everyone_writes,
        another_user,
        group_writes,
        folder_everyone_writes,
        folder_group_writes,
        another_user_in_open_folder,
    };
    const struct {
        Which which;
        Owner owner;
        unsigned mode;
        Group group;
        unsigned folderMode;  // 0: the folder as it is made
        Group folderGroup;
        bool asRoot;  // else as an ordinary user
        Refusal refusal;
    } cases[] = {
        {user_file, self, 0600, as_made, 0, as_made, false, none},
        {user_file, self, 0644, as_made, 0, as_made, false, none},
        {user_file, self, 0620, shared_group, 0, as_made, false, group_writes},
        {user_file, self, 0664, own_group, 0, as_made, true, none},
        {user_file, self, 0664, shared_group, 0, as_made, true, group_writes},
        {user_file, self, 0666, as_made, 0, as_made, false, everyone_writes},
        {user_file, root, 0644, as_made, 0, as_made, false, none},
        {user_file, root, 0666, as_made, 0, as_made, false, everyone_writes},
        {user_file, other, 0644, as_made, 0, as_made, false, another_user},
        {user_file, other, 0600, as_made, 0, as_made, false, another_user},  // unreadable to us, and named all the same
        {user_file, other, 0620, as_made, 0, as_made, false, another_user},
        {user_file, other, 0666, as_made, 0, as_made, false, everyone_writes},
        {user_file, other, 0644, as_made, 0, as_made, true, none},
        {user_file, other, 0666, as_made, 0, as_made, true, everyone_writes},
        {user_file, self, 0666, as_made, 0, as_made, true, everyone_writes},
        {user_file, self, 0644, as_made, 0777, as_made, false, folder_everyone_writes},
        {user_file, self, 0644, as_made, 01777, as_made, false, none},
        {user_file, self, 0644, as_made, 0777, as_made, true, folder_everyone_writes},
        {user_file, self, 0644, as_made, 0775, shared_group, false, folder_group_writes},
        {user_file, self, 0644, as_made, 0775, own_group, true, none},
        {user_file, other, 0644, as_made, 01777, as_made, true, another_user_in_open_folder},
        {user_file, other, 0644, as_made, 0775, shared_group, true, another_user_in_open_folder},
        {fallback, self, 0644, as_made, 0, as_made, false, none},
        {fallback, self, 0620, shared_group, 0, as_made, false, group_writes},
        {fallback, self, 0666, as_made, 0, as_made, false, everyone_writes},
        {fallback, root, 0644, as_made, 0, as_made, false, another_user},
        {fallback, other, 0644, as_made, 0, as_made, false, another_user},
        {fallback, other, 0600, as_made, 0, as_made, false, another_user},
        {fallback, other, 0644, as_made, 0, as_made, true, another_user},
        {fallback, self, 0666, as_made, 0, as_made, true, everyone_writes},
        {fallback, self, 0644, as_made, 01777, as_made, false, none},
        {fallback, self, 0644, as_made, 0777, as_made, false, folder_everyone_writes},
        {workspace, self, 0600, as_made, 0, as_made, false, none},
        {workspace, self, 0620, shared_group, 0, as_made, false, group_writes},
        {workspace, self, 0660, own_group, 0, as_made, true, none},
        {workspace, self, 0666, as_made, 0, as_made, false, everyone_writes},
        {workspace, root, 0644, as_made, 0, as_made, false, another_user},
        {workspace, other, 0644, as_made, 0, as_made, false, another_user},
        {workspace, other, 0666, as_made, 0, as_made, false, everyone_writes},
        {workspace, other, 0644, as_made, 0, as_made, true, another_user},
        {workspace, self, 0666, as_made, 0, as_made, true, everyone_writes},
        {workspace, self, 0644, as_made, 0777, as_made, false, folder_everyone_writes},
        {workspace, self, 0644, as_made, 01777, as_made, false, none},
    };
    constexpr uid_t kOtherUser = 4321;
    const bool testsRunAsRoot = ::geteuid() == 0;
    std::vector<std::string> skipped;
    for (const auto& c : cases) {
        const fs::path file = c.which == user_file ? userFile() : c.which == fallback ? fallbackFile()
                                                                                     : dir_.path() / "ws/.vorlandix";
        const fs::path folder = file.parent_path();
        static const char* const kOwners[] = {"our own", "root's", "another user's"};
        static const char* const kGroups[] = {"", " of its owner's own group", " of a group shared with others"};
        std::ostringstream trace;
        trace << kOwners[c.owner] << ' ' << file << " of mode " << std::oct << c.mode << kGroups[c.group];
        if (c.folderMode != 0) trace << " in a folder of mode " << c.folderMode << kGroups[c.folderGroup];
        trace << (c.asRoot ? " as root" : "");
        SCOPED_TRACE(trace.str());
        // Only root makes files of other users, and runs as root and as another user.
        if (!testsRunAsRoot && (c.owner != self || c.asRoot)) {
            skipped.push_back(trace.str() + ": needs root to make files of other users and to run as root");
            continue;
        }
        const uid_t runner = c.asRoot ? 0 : vxtest::unprivilegedUser();
        const gid_t runnerGroup = c.asRoot ? 0 : vxtest::unprivilegedGroup();
        const uid_t owner = c.owner == self ? runner : c.owner == root ? 0 : kOtherUser;
        const uid_t folderOwner = c.which == user_file ? ::geteuid() : runner;
        const auto groupFor = [](Group group, uid_t user, gid_t made) -> std::optional<gid_t> {
            if (group == own_group) return vxtest::groupOfItsOwn(user);
            if (group == shared_group) return vxtest::groupSharedWithOthers(user);
            return made;
        };
        const std::optional<gid_t> fileGroup = groupFor(c.group, owner, c.owner == self ? runnerGroup : owner);
        const std::optional<gid_t> folderGroup = groupFor(c.folderGroup, folderOwner, folderOwner == 0 ? 0 : runnerGroup);
        if (!fileGroup || !folderGroup) {
            skipped.push_back(trace.str() + ": the user database has no such group");
            continue;
        }
        fs::remove_all(home());
        fs::remove_all(tmp());
        fs::remove_all(dir_.path() / "ws");
        fs::create_directories(tmp());
        fs::create_directories(dir_.path() / "ws");
        if (c.which == fallback) dir_.write("home/.config", "a file where the folder should be");
        else writeUserFile("");
        dir_.write(fs::relative(file, dir_.path()).string(), "remote.space=planted\n");
        ASSERT_EQ(::chown(file.c_str(), owner, *fileGroup), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        // Our folders must not be what keeps a file out, unless the case says so.
        for (const fs::path& made : {tmp(), dir_.path() / "ws"}) ASSERT_EQ(::chown(made.c_str(), runner, runnerGroup), 0);
        if (c.folderMode != 0) {
            ASSERT_EQ(::chown(folder.c_str(), folderOwner, *folderGroup), 0);
            ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        }

        const std::map<Refusal, std::string> reasons = {
            {everyone_writes, "every user may write to it"},
            {another_user, "it belongs to another user"},
            {group_writes, "other members of its group may write to it"},
            {folder_everyone_writes, "every user may write to its folder \"" + folder.string() + "\""},
            {folder_group_writes, "other members of the group of its folder \"" + folder.string() + "\" may write to that folder"},
            {another_user_in_open_folder, "it belongs to another user and lies in a folder others may write to"},
        };
        const std::vector<std::string> warnings =
            c.refusal == none ? std::vector<std::string>{}
                              : std::vector<std::string>{"The configuration file \"" + file.string() +
                                                         "\" is not read: " + reasons.at(c.refusal) + "."};
        const auto check = [&] {
            zol::Config config(c.which == workspace ? ciRecord(dir_.path() / "ws", "https://ci/b/7") : nullptr);
            EXPECT_EQ(config.get("space"), c.refusal == none ? "planted" : "");
            EXPECT_EQ(config.warnings, warnings);
            // Nor is anything saved into it: what is saved there (a password, say) others may read.
            ASSERT_TRUE(config.set("url", "https://u:S3cret@h.example/p/s"));
            if (c.refusal != none && config.filePath == file.string()) {
                std::string reason;
                EXPECT_EQ(config.save(&reason), zol::SaveResult::failed);
                EXPECT_EQ(reason, reasons.at(c.refusal));
            }
        };
        if (c.asRoot) check();
        else vxtest::runUnprivileged(dir_.path(), check);
        if (c.refusal != none) {
            EXPECT_EQ(vxtest::readFile(file), "remote.space=planted\n");
        }
        ::chmod(folder.c_str(), 0755);
    }
    if (!skipped.empty()) {
        std::string reasons;
        for (const std::string& reason : skipped) reasons += "\n  " + reason;
        GTEST_SKIP() << skipped.size() << " cases skipped:" << reasons;
    }
}

// Who may write a file is more than its mode bits: an access control list may let another user or
// a group write it, and whoever may write a folder above it, up to the home folder (or the root for
// a file outside it), or owns that folder, may put another file in its place. Such a file is not
// read and not saved into. The ordinary cases stay read: a home folder 0755 with ~/.config 0700, a
// list that lets others only read, a sticky folder every user may write to (as /tmp is), a
// checkout of our own.
TEST_F(ConfigTest, FilesOthersMayChangeThroughListsOrFoldersAboveAreNotRead) {
    static constexpr uid_t kOtherUser = 4321;
    const fs::path config = home() / ".config";
    const fs::path shared = dir_.path() / "shared";  // root's, every user's to write in
    const fs::path checkout = shared / "ws";
    // Changes the tree of the case; false when the file system keeps no access control lists.
    using Change = std::function<bool(uid_t runner)>;
    const auto mode = [](const fs::path& path, unsigned bits) {
        return Change([=](uid_t) { return ::chmod(path.c_str(), bits) == 0; });
    };
    const auto owner = [](const fs::path& path, uid_t user) {
        return Change([=](uid_t) {
            return ::chown(path.c_str(), user, static_cast<gid_t>(-1)) == 0 && ::chmod(path.c_str(), 0755) == 0;
        });
    };
    const auto list = [](const fs::path& path, std::function<std::vector<vxtest::AccessEntry>(uid_t)> entries) {
        return Change([=](uid_t runner) { return vxtest::setAccessList(path, entries(runner)); });
    };
    const auto sharedGroup = [](uid_t runner) {
        return static_cast<std::uint32_t>(vxtest::groupSharedWithOthers(runner).value_or(kOtherUser));
    };
    const struct {
        const char* name;
        bool workspace;  // the file is the workspace file in `checkout`, else the user's file
        Change change;
        std::string refusal;  // empty: read
        bool needsList;
        bool othersOwn = false;  // gives a folder to another user, which only root may
    } cases[] = {
        {"ordinary_home", false, nullptr, "", false},
        {"list_lets_a_user_write", false,
         list(userFile(), [](uid_t) { return vxtest::listWithUser(kOtherUser, 6); }),
         "its access control list lets another user write to it", true},
        {"list_lets_a_group_write", false,
         list(userFile(), [&](uid_t runner) { return vxtest::listWithGroup(sharedGroup(runner), 6); }),
         "its access control list lets a group of other users write to it", true},
        {"list_lets_a_user_read", false, list(userFile(), [](uid_t) { return vxtest::listWithUser(kOtherUser, 4); }),
         "", true},
        {"list_mask_keeps_a_user_from_writing", false,
         list(userFile(), [](uid_t) { return vxtest::listWithUser(kOtherUser, 6, 4); }), "", true},
        {"config_folder_every_user_writes", false, mode(config, 0777),
         "every user may write to its folder \"" + config.string() + "\"", false},
        {"home_every_user_writes", false, mode(home(), 0777),
         "every user may write to its folder \"" + home().string() + "\"", false},
        {"config_folder_of_another_user", false, owner(config, kOtherUser),
         "its folder \"" + config.string() + "\" belongs to another user", false, true},
        {"config_folder_list_lets_a_user_write", false,
         list(config, [](uid_t) { return vxtest::listWithUser(kOtherUser, 7, 7, 7); }),
         "the access control list of its folder \"" + config.string() + "\" lets another user write to that folder",
         true},
        // A link to a folder others may write is judged, and named, where it leads.
        {"config_folder_links_to_a_folder_every_user_writes", false,
         Change([=](uid_t) {
             const fs::path team = shared / "team";
             fs::create_directories(shared);
             fs::rename(config / "vorlandix", team);
             fs::create_symlink(team, config / "vorlandix");
             return ::chmod(team.c_str(), 0777) == 0;
         }),
         "every user may write to its folder \"" + (shared / "team").string() + "\"", false},
        {"checkout_in_sticky_folder", true, nullptr, "", false},
        {"checkout_in_open_folder", true, mode(shared, 0777),
         "every user may write to its folder \"" + shared.string() + "\"", false},
        {"checkout_of_another_user", true, owner(checkout, kOtherUser),
         "its folder \"" + checkout.string() + "\" belongs to another user", false, true},
    };
    const bool testsRunAsRoot = ::geteuid() == 0;
    std::vector<std::string> skipped;
    for (const auto& c : cases) {
        for (const bool asRoot : {false, true}) {
            const std::string trace = std::string(c.name) + (asRoot ? " as root" : " as an ordinary user");
            SCOPED_TRACE(trace);
            if (!testsRunAsRoot && (asRoot || c.othersOwn)) {
                skipped.push_back(trace + ": needs root to run as root and to give folders to other users");
                continue;
            }
            const uid_t runner = asRoot ? 0 : vxtest::unprivilegedUser();
            const gid_t runnerGroup = asRoot ? 0 : vxtest::unprivilegedGroup();
            fs::remove_all(home());
            fs::remove_all(shared);
            writeUserFile(c.workspace ? "" : "remote.space=planted\n");
            fs::create_directories(checkout);
            const fs::path file = c.workspace ? dir_.write("shared/ws/.vorlandix", "remote.space=planted\n") : userFile();
            for (const fs::path& path : {home(), config, config / "vorlandix", userFile(), checkout, file})
                ASSERT_EQ(::chown(path.c_str(), runner, runnerGroup), 0) << path;
            for (const auto& [path, bits] : {std::pair{home(), 0755u}, {config, 0700u}, {config / "vorlandix", 0700u},
                                             {userFile(), 0600u}, {shared, 01777u}, {checkout, 0755u}, {file, 0600u}})
                ASSERT_EQ(::chmod(path.c_str(), bits), 0) << path;
            if (c.change && !c.change(runner)) {
                ASSERT_TRUE(c.needsList) << std::strerror(errno);
                skipped.push_back(trace + ": this file system keeps no access control lists (" +
                                  std::strerror(errno) + ")");
                continue;
            }
            const std::vector<std::string> warnings =
                c.refusal.empty() ? std::vector<std::string>{}
                                  : std::vector<std::string>{"The configuration file \"" + file.string() +
                                                             "\" is not read: " + c.refusal + "."};
            const auto check = [&] {
                zol::Config config(c.workspace ? ciRecord(checkout, "https://ci/b/7") : nullptr);
                ASSERT_EQ(config.filePath, file.string());
                EXPECT_EQ(config.get("space"), c.refusal.empty() ? "planted" : "");
                EXPECT_EQ(config.warnings, warnings);
                ASSERT_TRUE(config.set("url", "https://u:S3cret@h.example/p/s"));
                std::string reason;
                EXPECT_EQ(config.save(&reason),
                          c.refusal.empty() ? zol::SaveResult::saved : zol::SaveResult::failed);
                EXPECT_EQ(reason, c.refusal);
            };
            if (asRoot) check();
            else vxtest::runUnprivileged(dir_.path(), check);
            if (!c.refusal.empty()) {
                EXPECT_EQ(vxtest::readFile(file), "remote.space=planted\n");
            }
        }
    }
    if (!skipped.empty()) {
        std::string reasons;
        for (const std::string& reason : skipped) reasons += "\n  " + reason;
        GTEST_SKIP() << skipped.size() << " cases skipped:" << reasons;
    }
}

// The save replaces the file by a rename, which the folder allows whatever the file's mode; a
// file its user made read-only must stay as it is all the same, and the save says why it failed.
TEST_F(ConfigTest, FileTheUserMayNotWriteIsLeftAlone) {
    const struct {
        const char* name;
        const char* file;  // below the test folder
        unsigned mode;
        zol::SaveResult result;
    } cases[] = {
        {"read_only_user_file", "home/.config/vorlandix/config", 0400, zol::SaveResult::failed},
        {"writable_user_file", "home/.config/vorlandix/config", 0600, zol::SaveResult::saved},
        {"read_only_workspace_file", "ws/.vorlandix", 0400, zol::SaveResult::failed},
    };
    const uid_t user = vxtest::unprivilegedUser();
    const gid_t group = vxtest::unprivilegedGroup();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home());
        fs::remove_all(dir_.path() / "ws");
        const fs::path file = dir_.write(c.file, "remote.space=kept\n");
        fs::create_directories(userFile().parent_path());
        fs::create_directories(dir_.path() / "ws");
        for (const fs::path& path : {home(), home() / ".config", userFile().parent_path(), dir_.path() / "ws", file})
            ASSERT_EQ(::chown(path.c_str(), user, group), 0) << path;
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        const bool workspace = fs::path(c.file).filename() == ".vorlandix";
        vxtest::runUnprivileged(dir_.path(), [&] {
            zol::Config config(workspace ? ciRecord(dir_.path() / "ws", "https://ci/b/7") : nullptr);
            ASSERT_EQ(config.filePath, file.string());
            EXPECT_EQ(config.get("space"), "kept");
            ASSERT_TRUE(config.set("space", "new"));
            std::string reason;
            EXPECT_EQ(config.save(&reason), c.result);
            EXPECT_EQ(reason, c.result == zol::SaveResult::saved
                                  ? ""
                                  : "it may not be written: Permission denied; the file there is unchanged");
        });
        const bool saved = c.result == zol::SaveResult::saved;
        EXPECT_EQ(vxtest::readFile(file), saved ? "remote.space=new\n" : "remote.space=kept\n");
        EXPECT_EQ(modeOf(file), saved ? 0600u : c.mode);
        EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
    }
}

}  // namespace

namespace {

TEST_F(ConfigTest, UrlWithoutProjectInsideCITakesNamesAndBuildFromTheRecord) {
    auto ci = ciRecord(dir_.path() / "ws", "https://ci/b/7");
    ci->buildNumber = "7";
    ci->repoName = "acme/tool";
    ci->branch = "main";
    fs::create_directories(dir_.path() / "ws");
    zol::Config config(std::move(ci));
    ASSERT_TRUE(config.set("url", "https://h"));
    EXPECT_EQ(config.values, (zol::ConfigValues{{"ci.api", "https://ci/api/7"},
                                                {"ci.build", "7"},
                                                {"ci.commit", "abc123"},
                                                {"ci.dir", "/src"},
                                                {"ci.url", "https://ci/b/7"},
                                                {"remote.domain", "https://h"},
                                                {"remote.project", "github:acme%2Ftool"},
                                                {"remote.space", "main"}}));

    // A stored build is kept: a second `config url` of the same job changes no names.
    config.values["ci.build"] = "7";
    config.values["remote.space"] = "kept";
    config.applyCIDefaults();
    EXPECT_EQ(config.get("space"), "kept");
}

// The workspace file lies in the job's folder and may be kept as a build artifact.
TEST_F(ConfigTest, CodefreshApiKeyIsSavedAsAReferenceToItsVariable) {
    env_.set("CF_API_KEY", "secret-key");
    const std::string api = "https://g.codefresh.io/api/builds/5f1?noAccount=acme;apiKey=secret-key";
    {
        auto ci = ciRecord(dir_.path() / "ws", "https://g.codefresh.io/build/5f1");
        ci->apiUrl = api;
        fs::create_directories(dir_.path() / "ws");
        zol::Config config(std::move(ci));
        ASSERT_TRUE(config.set("url", "https://h/p/s"));
        config.applyCIDefaults();
        EXPECT_EQ(config.get("ci.api"), api);
        ASSERT_EQ(config.save(), zol::SaveResult::saved);
    }
    const std::string saved = vxtest::readFile(dir_.path() / "ws/.vorlandix");
    EXPECT_EQ(saved.find("secret-key"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ci.api=https://g.codefresh.io/api/builds/5f1?noAccount=acme;apiKey=${CF_API_KEY}"),
              std::string::npos)
        << saved;

    // A later push of the same job reads the key back from its environment.
    const zol::Config later(ciRecord(dir_.path() / "ws", "https://g.codefresh.io/build/5f1"));
    EXPECT_EQ(later.get("ci.api"), api);
    env_.unset("CF_API_KEY");
    EXPECT_EQ(later.get("ci.api"), "https://g.codefresh.io/api/builds/5f1?noAccount=acme;apiKey=${CF_API_KEY}");
}

}  // namespace

#include "push/file_glob.h"
#include "push/result_entry.h"

#include "support/linked_twins.h"
#include "support/temp_dir.h"
#include "system/error.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace {

struct EntryCase {
    const char* text;
    bool valid;
    const char* folder;
    bool attach;
    const char* path;
    const char* metadata;
};

TEST(ResultEntrySyntax, PartsOfAnEntry) {
    const EntryCase cases[] = {
        {"out/r.xml", true, "", false, "out/r.xml", ""},
        {"  [unit]  +out/log.txt {build log} ", true, "unit", true, "out/log.txt", "build log"},
        {"[ a/b ].{m.csv}", true, "a/b", false, ".", "m.csv"},
        {"[]r.xml{ src }", true, "", false, "r.xml", "src"},
        {"+ spaced name.txt", true, "", true, "spaced name.txt", ""},
        {"r.xml{}", true, "", false, "r.xml", ""},
        {"r.xml{a}{b}", false, "", false, "", ""},
        {"r.xml{open", false, "", false, "", ""},
        // Without a path the brackets are read as the path itself.
        {"[only-folder]", true, "", false, "[only-folder]", ""},
        {"{meta}", false, "", false, "", ""},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto entry = zol::parseResultEntry(c.text);
        ASSERT_EQ(entry.has_value(), c.valid);
        if (!entry) continue;
        EXPECT_EQ(entry->folder, c.folder);
        EXPECT_EQ(entry->attach, c.attach);
        EXPECT_EQ(entry->path, c.path);
        EXPECT_EQ(entry->metadata, c.metadata);
    }
    EXPECT_TRUE(zol::parseResultEntry("[a/b].{m.csv}")->isMetricInstruction());
}

// Long runs of blanks (a list file may hold any line) are answered, never raised as a regular
// expression too complex to match.
TEST(ResultEntrySyntax, LongRunsOfBlanksAreAnswered) {
    const std::string blanks(20000, '\f');
    EXPECT_FALSE(zol::parseResultEntry(blanks + "x{a}{b}"));
    EXPECT_FALSE(zol::parseResultEntry(blanks + "\x01{" + blanks + "{"));
    EXPECT_EQ(zol::parseResultEntry("[" + blanks + "]" + blanks + "{m}")->path, "[" + blanks + "]");
    const auto entry = zol::parseResultEntry(blanks + "[f]" + blanks + "+" + blanks + "r.xml" + blanks + "{m}" + blanks);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->folder, "f");
    EXPECT_TRUE(entry->attach);
    EXPECT_EQ(entry->path, "r.xml");
    EXPECT_EQ(entry->metadata, "m");
}

class EnvironmentReferences : public testing::Test {
protected:
    void SetUp() override {
        setenv("VX_ROOT", "/data", 1);
        setenv("VX_DOTTED.NAME", "dot", 1);
        setenv("VX_INDIRECT", "$VX_ROOT/sub", 1);
        setenv("VX_LOOP", "<$VX_LOOP>", 1);
        unsetenv("VX_UNSET");
    }
    void TearDown() override {
        for (const char* name : {"VX_ROOT", "VX_DOTTED.NAME", "VX_INDIRECT", "VX_LOOP"}) unsetenv(name);
    }
    static std::string expand(std::string text) {
        zol::expandVariables(text);
        return text;
    }
};

TEST_F(EnvironmentReferences, AllFourFormsGiveTheSameText) {
    for (const char* text : {"%VX_ROOT%/r.xml", "$VX_ROOT/r.xml", "$(VX_ROOT)/r.xml", "${VX_ROOT}/r.xml"})
        EXPECT_EQ(expand(text), "/data/r.xml") << text;
}

TEST_F(EnvironmentReferences, DotsOnlyInTheEnclosedForms) {
    EXPECT_EQ(expand("${VX_DOTTED.NAME}"), "dot");
    EXPECT_EQ(expand("%VX_DOTTED.NAME%"), "dot");
    // The bare form stops at the dot: VX_DOTTED is unset and ".NAME" stays.
    EXPECT_EQ(expand("$VX_DOTTED.NAME"), ".NAME");
}

TEST_F(EnvironmentReferences, UnsetVanishesAndValuesExpandInLaterPasses) {
    EXPECT_EQ(expand("a${VX_UNSET}b"), "ab");
    EXPECT_EQ(expand("$VX_INDIRECT/r.xml"), "/data/sub/r.xml");
    // A value that refers to itself stops after three passes.
    EXPECT_EQ(expand("$VX_LOOP"), "<<<$VX_LOOP>>>");
    EXPECT_EQ(expand("100% sure, $ 5"), "100% sure, $ 5");
}

// A long name that never closes is text: the line is answered as it is, never refused.
TEST_F(EnvironmentReferences, UnclosedLongNamesStayText) {
    const std::string name(100000, 'a');
    for (const std::string& text : {"%" + name, "$(" + name + ".b", "${" + name, "%" + name + "$(x"})
        EXPECT_EQ(expand(text), text) << text.substr(0, 3);
    EXPECT_EQ(expand("%" + name + "%/r.xml"), "/r.xml");
}

// The expanded text may reach the limit, never pass it.
TEST_F(EnvironmentReferences, ExpansionStopsAtItsLimit) {
    const std::size_t limit = zol::kMaxListedEntryLength;
    const std::string half(limit / 2, 'h');
    struct Case {
        std::string value;
        std::string text;
        std::optional<std::string> expanded;
    } cases[] = {
        {std::string(limit - 4, 'v'), "a/$VX_LONG/b", "a/" + std::string(limit - 4, 'v') + "/b"},
        {std::string(limit - 3, 'v'), "a/$VX_LONG/b", std::nullopt},
        {std::string(limit + 1, 'v'), "$VX_LONG", std::nullopt},
        {half, "$VX_LONG$VX_LONG", half + half},
        {half, "$VX_LONG$VX_LONG$VX_LONG", std::nullopt},
        {"", std::string(limit, 't'), std::string(limit, 't')},
        {"", std::string(limit + 1, 't'), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value.size()) + " " + c.text.substr(0, 30));
        setenv("VX_LONG", c.value.c_str(), 1);
        std::string text = c.text;
        EXPECT_EQ(zol::expandVariables(text, limit), c.expanded.has_value());
        if (c.expanded) {
            EXPECT_TRUE(text == *c.expanded);
        }
    }
    unsetenv("VX_LONG");
}

// A value that names itself many times grows with each pass: its growth ends at the limit
// instead of at hundreds of megabytes.
TEST_F(EnvironmentReferences, ASelfMultiplyingValueIsNoEntry) {
    std::string many;
    for (int i = 0; i < 400; ++i) many += "$VX_MANY";
    setenv("VX_MANY", many.c_str(), 1);
    EXPECT_EQ(zol::listFileEntry("$VX_MANY"), std::nullopt);
    setenv("VX_MANY", "$VX_ROOT$VX_ROOT", 1);
    EXPECT_EQ(zol::listFileEntry("$VX_MANY"), "/data/data");
    unsetenv("VX_MANY");
}

TEST_F(EnvironmentReferences, ListFileLines) {
    EXPECT_EQ(zol::listFileEntry("   "), "");
    EXPECT_EQ(zol::listFileEntry("  # $VX_ROOT"), "");
    EXPECT_EQ(zol::listFileEntry("\""), "");
    EXPECT_EQ(zol::listFileEntry(" \"[u] $VX_ROOT/a b.xml\" "), "[u] /data/a b.xml");
    EXPECT_EQ(zol::listFileEntry("\"half.xml"), "\"half.xml");
}

class Wildcards : public testing::Test {
protected:
    vxtest::TempDir dir;

    void SetUp() override {
        for (const char* file : {"out/b.xml", "out/a.xml", "out/notes.txt", "out/.hidden.xml",
                                 "out/sub/c.xml", "out/sub/deep/d.xml", "out/c++unit.xml",
                                 "out/cXXunit.xml", "out/r(1).xml", "out/x.xml.bak", "out/ab.xml",
                                 "out/other/report.xml", "out/sub/report.xml"})
            dir.write(file, "<x/>");
    }

    std::vector<std::string> expand(const std::string& relative) const {
        std::vector<std::string> found;
        zol::expandFileEntry((dir.path() / relative).string(), found);
        std::vector<std::string> names;
        for (const std::string& file : found) names.push_back(fs::path(file).lexically_relative(dir.path()).string());
        return names;
    }
    using Names = std::vector<std::string>;
};

TEST_F(Wildcards, StarQuestionAndDoubleStar) {
    EXPECT_EQ(expand("out/*.xml"), (Names{"out/.hidden.xml", "out/a.xml", "out/ab.xml", "out/b.xml",
                                          "out/c++unit.xml", "out/cXXunit.xml", "out/r(1).xml"}));
    EXPECT_EQ(expand("out/?.xml"), (Names{"out/a.xml", "out/b.xml"}));
    EXPECT_EQ(expand("out/**/d.xml"), (Names{"out/sub/deep/d.xml"}));
    EXPECT_EQ(expand("out/**/c.xml"), (Names{"out/sub/c.xml"}));
    EXPECT_EQ(expand("out/**/report.xml"), (Names{"out/other/report.xml", "out/sub/report.xml"}));
    // Only a component that is exactly "**" crosses folders.
    EXPECT_EQ(expand("out/**.xml").size(), 7u);
}

TEST_F(Wildcards, OtherCharactersStandForThemselves) {
    EXPECT_EQ(expand("out/c++*.xml"), (Names{"out/c++unit.xml"}));
    EXPECT_EQ(expand("out/r(1)*"), (Names{"out/r(1).xml"}));
    EXPECT_EQ(expand("out/*.XML"), Names{});
    EXPECT_EQ(expand("out/[ab].xml*"), Names{});
}

// Many stars in one component are answered like one; they never make the walk give up.
TEST_F(Wildcards, ManyStarsInAComponent) {
    dir.write("out/" + std::string(200, 'a') + ".xml", "<x/>");
    const std::string stars(40, '*');
    EXPECT_EQ(expand("out/" + stars + "t.xml"), (Names{"out/c++unit.xml", "out/cXXunit.xml"}));
    EXPECT_EQ(expand("out/" + stars + "a*a*a*a*a*a*a*a*a*a*a*a*b.xml"), (Names{}));
    EXPECT_EQ(expand("out/*a*a*a*a*a*a*a*a*a*a*a*a*" + stars + ".xml").size(), 1u);
    EXPECT_EQ(expand("out/b" + stars), (Names{"out/b.xml"}));
}

TEST_F(Wildcards, WildcardFolderContinuesIntoEachMatch) {
    EXPECT_EQ(expand("out/*/report.xml"), (Names{"out/other/report.xml", "out/sub/report.xml"}));
    EXPECT_EQ(expand("o?t/s*/c.xml"), (Names{"out/sub/c.xml"}));
}

TEST_F(Wildcards, PlainPathsAndRelativePatterns) {
    EXPECT_EQ(expand("out/sub/../a.xml"), (Names{"out/a.xml"}));
    EXPECT_EQ(expand("out/missing.xml"), Names{});
    EXPECT_EQ(expand("out/sub"), Names{});
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path());
    std::vector<std::string> found;
    zol::expandFileEntry("out/sub/*.xml", found);
    fs::current_path(cwd);
    EXPECT_EQ(found, (std::vector<std::string>{(dir.path() / "out/sub/c.xml").string(),
                                               (dir.path() / "out/sub/report.xml").string()}));
}

// "**" enters a linked folder as a plain path does; each real folder is entered once, by its
// own path where the walk reaches it without a link, else by the first link in name order.
TEST_F(Wildcards, DoubleStarFollowsLinkedFolders) {
    dir.write("real/r.xml", "<x/>");
    dir.write("real/deeper/s.xml", "<x/>");
    using Links = std::vector<std::pair<std::string, std::string>>;  // link, its target
    struct {
        const char* name;
        Links links;
        std::string pattern;
        Names expected;
    } cases[] = {
        {"a link out of the tree", {{"out/latest", "../real"}}, "out/**/r.xml", {"out/latest/r.xml"}},
        {"below a linked folder", {{"out/latest", "../real"}}, "out/**/s.xml", {"out/latest/deeper/s.xml"}},
        {"the linked folder named", {{"out/latest", "../real"}}, "out/latest/*.xml", {"out/latest/r.xml"}},
        {"a link under a link", {{"out/latest", "../real"}, {"real/deeper/up", "../../out/sub"}}, "out/**/c.xml",
         {"out/sub/c.xml"}},
        {"a link into the tree", {{"out/alias", "sub"}}, "out/**/c.xml", {"out/sub/c.xml"}},
        {"two links to one folder", {{"out/l2", "../real"}, {"out/l1", "../real"}}, "out/**/r.xml", {"out/l1/r.xml"}},
        {"links to each other", {{"out/latest", "../real"}, {"real/back", "../out"}}, "out/**/r.xml",
         {"out/latest/r.xml"}},
        {"a link to its own folder", {{"out/sub/self", "."}}, "out/**/**/c.xml", {"out/sub/c.xml"}},
        {"a dangling link", {{"out/gone", "../nowhere"}}, "out/**/c.xml", {"out/sub/c.xml"}},
    };
    for (const auto& c : cases) {
        for (const auto& [link, target] : c.links) fs::create_symlink(target, dir.path() / link);
        EXPECT_EQ(expand(c.pattern), c.expected) << c.name;
        for (const auto& [link, target] : c.links) fs::remove(dir.path() / link);
    }
}

TEST_F(Wildcards, LinkLoopEndsAndFilesComeOnce) {
    fs::create_directory_symlink(dir.path() / "out", dir.path() / "out/sub/loop");
    EXPECT_EQ(expand("out/**/d.xml"), (Names{"out/sub/deep/d.xml"}));
    EXPECT_EQ(expand("out/**/**/d.xml"), (Names{"out/sub/deep/d.xml"}));
}

// A folder reached both by its own path and through a link beside it is named by its own path,
// whichever of the two its parent lists first, also where a wildcard or a plain component leads
// into the link; a wildcard without "**" names both paths.
TEST_F(Wildcards, AFolderBesideItsLinkKeepsItsOwnPath) {
    ASSERT_TRUE(vxtest::makeLinkedTwins(dir.path() / "g", 24, {"f.xml", "x/y.xml"}, "<x/>"))
        << "no link is listed before its folder, so nothing would be tested";
    Names own, ownBelow, both;
    for (int i = 0; i < 24; ++i) {
        const std::string n = std::to_string(i);
        own.push_back("g/real" + n + "/f.xml");
        ownBelow.push_back("g/real" + n + "/x/y.xml");
        both.insert(both.end(), {"g/link" + n + "/f.xml", "g/real" + n + "/f.xml"});
    }
    for (Names* names : {&own, &ownBelow, &both}) std::sort(names->begin(), names->end());
    EXPECT_EQ(expand("g/*/**/f.xml"), own);
    EXPECT_EQ(expand("g/*/x/**/y.xml"), ownBelow);
    EXPECT_EQ(expand("g/**/f.xml"), own);
    EXPECT_EQ(expand("g/*/**/**/f.xml"), own);
    EXPECT_EQ(expand("g/*/f.xml"), both);
}

// Runs `body` in a child process in which every file opening fails as in a process out of
// descriptors (EMFILE), and returns what the body wrote. Taking the descriptors for real would
// also take the pipe through which the sanitizer checks a type it has not met before.
std::string withOpeningRefused(const std::function<void(std::ostream&)>& body) {
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EMFILE),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            ::_exit(3);
        std::ostringstream out;
        body(out);
        const std::string text = out.str();
        const bool sent = ::write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(sent ? 0 : 4);
    }
    ::close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with status " << status;
    return text;
}

// The message of what `read` throws, or "none".
std::string failureOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const zol::ErrorBase& error) {
        return error.message().text();
    }
    return "none";
}

// Out of descriptors, a list file or a folder says so: it is never taken for a missing file or
// an empty folder.
TEST(OutOfDescriptors, AListOrAFolderSaysSo) {
    vxtest::TempDir dir;
    const std::string list = dir.write("found.lst", "deep/a/f.xml\n").string();
    dir.write("deep/a/f.xml", "<x/>");
    const std::string pattern = (dir.path() / "deep/**/f.xml").string();
    const std::string told = withOpeningRefused([&](std::ostream& out) {
        out << failureOf([&] { zol::readListFile(list); }) << "\n";
        std::vector<std::string> found;
        out << failureOf([&] { zol::expandFileEntry(pattern, found); }) << "\n" << found.size();
    });
    EXPECT_EQ(told, "Unable to open the list file \"" + list + "\": Too many open files\n" +
                        "Unable to read the folder \"" + (dir.path() / "deep").string() +
                        "\": Too many open files\n0");
    // With descriptors to spare, the same reads find what is there.
    EXPECT_EQ(zol::readListFile(list).text(), "deep/a/f.xml\n");
    std::vector<std::string> found;
    zol::expandFileEntry(pattern, found);
    EXPECT_EQ(found.size(), 1u);
}

// A list file is read as `cat` reads it: a FIFO waits for a writer that comes later; anything
// else that is no regular file or stream is no list, and the reason names what it is.
TEST(ListFiles, OnlyARegularFileOrAStreamIsRead) {
    vxtest::TempDir dir;
    const boost::filesystem::path fifo = dir.path() / "results.lst";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int out = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        (void)!::write(out, "a.xml\n", 6);
        ::close(out);
    });
    const zol::ListFile fromFifo = zol::readListFile(fifo.string());
    writer.join();
    EXPECT_EQ(fromFifo.outcome, zol::ListFile::Outcome::read);
    EXPECT_EQ(fromFifo.text(), "a.xml\n");
    const std::pair<std::string, std::string> others[] = {{"/dev/zero", "it is a character device"},
                                                          {dir.path().string(), "it is a folder"}};
    for (const auto& [path, reason] : others) {
        const zol::ListFile list = zol::readListFile(path);
        EXPECT_EQ(list.outcome, zol::ListFile::Outcome::unreadable) << path;
        EXPECT_FALSE(list.missing) << path;
        EXPECT_EQ(list.reason, reason) << path;
    }
    const zol::ListFile missing = zol::readListFile((dir.path() / "none.lst").string());
    EXPECT_EQ(missing.outcome, zol::ListFile::Outcome::unreadable);
    EXPECT_TRUE(missing.missing);
}

}  // namespace

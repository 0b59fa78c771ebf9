#include "files/file_replacement.h"

#include "support/scoped_umask.h"
#include "support/small_filesystem.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace zol {

void PrintTo(FileReplacement::Outcome outcome, std::ostream* out) {
    static const char* const kNames[] = {"replaced", "not_regular", "not_writable", "no_folder", "folder_locked", "failed"};
    *out << kNames[static_cast<int>(outcome)];
}

}  // namespace zol

namespace {

using Outcome = zol::FileReplacement::Outcome;

struct stat statusOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

unsigned modeOf(const fs::path& path) { return statusOf(path).st_mode & 07777; }

// Temporary files of a replacement left in a folder.
std::vector<std::string> leftovers(const fs::path& folder) {
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (const std::string name = entry.path().filename().string();
            name.front() == '.' && boost::algorithm::ends_with(name, ".vorlandix"))
            found.push_back(name);
    return found;
}

zol::ReplaceOptions privateNewFile() {
    zol::ReplaceOptions options;
    options.privateWhenNew = true;
    return options;
}

zol::ReplaceOptions linksReplaced() {
    zol::ReplaceOptions options;
    options.followLinks = false;
    return options;
}

TEST(FileReplacement, WhatIsAtThePath) {
    const vxtest::ScopedUmask mask(022);
    vxtest::TempDir dir;
    const fs::path d = dir.path();
    const fs::path old = d / "old.xml";
    const fs::path fifo = d / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(d / "sub");
    struct Case {
        const char* name;
        std::function<fs::path()> make;  // the path to replace
        zol::ReplaceOptions options;
        Outcome outcome;
        fs::path holder;  // the file that must hold the new content; empty when none may
        unsigned mode;    // of the holder
        bool earlierKept;
    } cases[] = {
        {"new file, mode from the umask", [&] { return d / "new.xml"; }, {}, Outcome::replaced, d / "new.xml", 0644, false},
        {"new private file", [&] { return d / "private"; }, privateNewFile(), Outcome::replaced, d / "private", 0600, false},
        {"replaced file keeps its mode",
         [&] {
             dir.write("old.xml", "old content, longer than the new");
             ::chmod(old.c_str(), 0640);
             return old;
         },
         privateNewFile(), Outcome::replaced, old, 0640, false},
        {"link to a file",
         [&] {
             dir.write("real/target.xml", "old");
             ::chmod((d / "real/target.xml").c_str(), 0604);
             fs::create_symlink("real/target.xml", d / "link.xml");
             return d / "link.xml";
         },
         {}, Outcome::replaced, d / "real/target.xml", 0604, false},
        {"chain of links to a file not there yet",
         [&] {
             fs::create_symlink(d / "sub/first", d / "chain");
             fs::create_symlink("../sub/made.xml", d / "sub/first");
             return d / "chain";
         },
         {}, Outcome::replaced, d / "sub/made.xml", 0644, false},
        {"link not followed is replaced",
         [&] {
             dir.write("kept.xml", "old");
             fs::create_symlink(d / "kept.xml", d / "replaced-link");
             return d / "replaced-link";
         },
         linksReplaced(), Outcome::replaced, d / "replaced-link", 0644, false},
        {"FIFO", [&] { return fifo; }, {}, Outcome::not_regular, {}, 0, false},
        {"link to a FIFO",
         [&] {
             fs::create_symlink(fifo, d / "to-fifo");
             return d / "to-fifo";
         },
         {}, Outcome::not_regular, {}, 0, false},
        {"folder", [&] { return d / "real"; }, {}, Outcome::not_regular, {}, 0, false},
        {"missing folder", [&] { return d / "missing/x.xml"; }, {}, Outcome::no_folder, {}, 0, false},
        {"file for a folder", [&] { return d / "old.xml/x.xml"; }, {}, Outcome::no_folder, {}, 0, false},
        {"folder that takes no file", [&] { return fs::path("/proc/new.xml"); }, {}, Outcome::folder_locked, {}, 0, false},
        {"loop of links",
         [&] {
             fs::create_symlink(d / "loop-b", d / "loop-a");
             fs::create_symlink(d / "loop-a", d / "loop-b");
             return d / "loop-a";
         },
         {}, Outcome::not_writable, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = c.make();
        const zol::FileReplacement result = zol::replaceFileContent(path.string(), "new", c.options);
        EXPECT_EQ(result.outcome, c.outcome) << result.reason;
        EXPECT_EQ(result.reason.empty(), c.outcome == Outcome::replaced) << result.reason;
        EXPECT_EQ(result.earlierKept, c.earlierKept);
        if (!c.holder.empty()) {
            EXPECT_EQ(vxtest::readFile(c.holder), "new");
            EXPECT_EQ(modeOf(c.holder), c.mode);
        }
        EXPECT_TRUE(leftovers(d).empty());
        EXPECT_TRUE(leftovers(d / "sub").empty());
    }
    EXPECT_TRUE(fs::is_symlink(d / "link.xml"));
    EXPECT_TRUE(fs::is_symlink(d / "chain"));
    EXPECT_EQ(vxtest::readFile(d / "kept.xml"), "old");
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::fifo_file);
    EXPECT_TRUE(fs::is_directory(d / "real"));
    EXPECT_FALSE(fs::exists(d / "missing"));
}

TEST(FileReplacement, NewFilesFollowTheUmaskReplacedOnesKeepTheirMode) {
    for (const mode_t mask : {022, 077, 002}) {
        SCOPED_TRACE(mask);
        const vxtest::ScopedUmask scoped(mask);
        vxtest::TempDir dir;
        const fs::path kept = dir.write("kept.xml", "old");
        ::chmod(kept.c_str(), 0644);
        for (const fs::path& path : {dir.path() / "new.xml", kept}) {
            ASSERT_TRUE(zol::replaceFileContent(path.string(), "new", {}).done());
            ASSERT_TRUE(zol::copyIntoFile(path.string(), (path.string() + ".copy")).done());
        }
        EXPECT_EQ(modeOf(dir.path() / "new.xml"), 0666 & ~mask);
        EXPECT_EQ(modeOf(dir.path() / "new.xml.copy"), 0666 & ~mask);
        EXPECT_EQ(modeOf(kept), 0644u);
        EXPECT_TRUE(zol::replaceFileContent((dir.path() / "private").string(), "new", privateNewFile()).done());
        EXPECT_EQ(modeOf(dir.path() / "private"), 0600u);
    }
}

TEST(FileReplacement, RootGivesAReplacedFileBackToItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
    vxtest::TempDir dir;
    const fs::path file = dir.write("theirs.xml", "old");
    ASSERT_EQ(::chown(file.c_str(), vxtest::unprivilegedUser(), vxtest::unprivilegedGroup()), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    ASSERT_TRUE(zol::replaceFileContent(file.string(), "new", privateNewFile()).done());
    const struct stat status = statusOf(file);
    EXPECT_EQ(status.st_uid, vxtest::unprivilegedUser());
    EXPECT_EQ(status.st_gid, vxtest::unprivilegedGroup());
    EXPECT_EQ(status.st_mode & 07777, 0664u);
    EXPECT_EQ(vxtest::readFile(file), "new");
}

// Root may write anything, so these run as an ordinary user: a file in a folder that takes no
// new file, and a file the user made read-only, which the rename could replace all the same.
TEST(FileReplacement, FilesTheUserMayNotReplace) {
    vxtest::TempDir dir;
    const fs::path folder = dir.path() / "locked";
    const fs::path writable = dir.write("locked/writable", "old and longer");
    const fs::path readOnly = dir.write("locked/read-only", "old");
    const fs::path missing = folder / "missing";
    const fs::path copied = dir.write("locked/copied", "old and longer");
    const fs::path source = dir.write("source", "copy");
    for (const fs::path& file : {writable, readOnly, copied, source})
        ASSERT_EQ(::chown(file.c_str(), vxtest::unprivilegedUser(), vxtest::unprivilegedGroup()), 0);
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    // The folder stays the test's own and takes nothing new from the user.
    ASSERT_EQ(::chmod(folder.c_str(), ::geteuid() == 0 ? 0755 : 0555), 0);
    const ino_t inode = statusOf(writable).st_ino;
    zol::ReplaceOptions inPlace;
    inPlace.inPlaceWhenFolderLocked = true;
    vxtest::runUnprivileged(dir.path(), [&] {
        zol::FileReplacement result = zol::replaceFileContent(writable.string(), "new", {});
        EXPECT_EQ(result.outcome, Outcome::folder_locked);
        EXPECT_EQ(result.reason, "the folder \"" + folder.string() + "\" takes no new file: Permission denied");
        EXPECT_TRUE(result.earlierKept);
        EXPECT_EQ(vxtest::readFile(writable), "old and longer");

        for (const auto& options : {zol::ReplaceOptions(), inPlace}) {
            result = zol::replaceFileContent(readOnly.string(), "new", options);
            EXPECT_EQ(result.outcome, Outcome::not_writable);
            EXPECT_TRUE(result.earlierKept);
            result = zol::replaceFileContent(missing.string(), "new", options);
            EXPECT_EQ(result.outcome, Outcome::folder_locked);
            EXPECT_FALSE(result.earlierKept);
        }

        result = zol::replaceFileContent(writable.string(), "new", inPlace);
        EXPECT_TRUE(result.done()) << result.reason;
        // A copy keeps its source, so it may always be written in place.
        result = zol::copyIntoFile(source.string(), copied.string());
        EXPECT_TRUE(result.done()) << result.reason;
        EXPECT_EQ(zol::copyIntoFile(source.string(), missing.string()).outcome, Outcome::folder_locked);
    });
    EXPECT_EQ(vxtest::readFile(copied), "copy");
    EXPECT_EQ(vxtest::readFile(writable), "new");
    EXPECT_EQ(statusOf(writable).st_ino, inode);
    EXPECT_EQ(vxtest::readFile(readOnly), "old");
    EXPECT_FALSE(fs::exists(missing));
    ::chmod(folder.c_str(), 0755);
}

// A file that is to hold a password ends up its owner's alone, however it is written: new,
// replaced through a rename, or written in place in a folder that takes no new file.
TEST(FileReplacement, OwnerOnlyFileIsMode0600OnEveryPath) {
    vxtest::TempDir dir;
    const fs::path folder = dir.path() / "locked";
    const fs::path made = dir.path() / "made";
    const fs::path replaced = dir.write("replaced", "old");
    const fs::path inPlace = dir.write("locked/in-place", "old and longer");
    for (const fs::path& file : {replaced, inPlace}) {
        ASSERT_EQ(::chown(file.c_str(), vxtest::unprivilegedUser(), vxtest::unprivilegedGroup()), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    }
    ASSERT_EQ(::chown(made.parent_path().c_str(), vxtest::unprivilegedUser(), vxtest::unprivilegedGroup()), 0);
    ASSERT_EQ(::chmod(folder.c_str(), ::geteuid() == 0 ? 0755 : 0555), 0);
    zol::ReplaceOptions options;
    options.ownerOnly = true;
    options.inPlaceWhenFolderLocked = true;
    const vxtest::ScopedUmask scoped(0);
    vxtest::runUnprivileged(dir.path(), [&] {
        for (const fs::path& file : {made, replaced, inPlace}) {
            const zol::FileReplacement result = zol::replaceFileContent(file.string(), "new", options);
            EXPECT_TRUE(result.done()) << file << ": " << result.reason;
        }
    });
    for (const fs::path& file : {made, replaced, inPlace}) {
        EXPECT_EQ(modeOf(file), 0600u) << file;
        EXPECT_EQ(vxtest::readFile(file), "new") << file;
    }
    EXPECT_EQ(statusOf(replaced).st_uid, vxtest::unprivilegedUser());
    ::chmod(folder.c_str(), 0755);
}

TEST(FileReplacement, FullDiskKeepsTheEarlierFile) {
    vxtest::TempDir dir;
    const fs::path folder = dir.path() / "small";
    const vxtest::SmallFilesystem disk(folder, 64 * 1024);
    if (!disk.refusal().empty()) GTEST_SKIP() << disk.refusal();
    const fs::path earlier = disk.fillAfter("report.xml", "earlier");
    vxtest::TempDir sources;
    const fs::path source = sources.write("source.xml", std::string(20000, 's'));
    for (const fs::path& target : {earlier, folder / "new.xml"}) {
        SCOPED_TRACE(target);
        const bool wasThere = fs::exists(target);
        for (const zol::FileReplacement& result :
             {zol::copyIntoFile(source.string(), target.string()),
              zol::replaceFileContent(target.string(), std::string(20000, 'n'), {})}) {
            EXPECT_EQ(result.outcome, Outcome::failed);
            EXPECT_EQ(result.reason, "writing it failed: No space left on device");
            EXPECT_EQ(result.earlierKept, wasThere);
        }
        EXPECT_TRUE(leftovers(folder).empty());
    }
    EXPECT_EQ(vxtest::readFile(earlier), "earlier");
    EXPECT_FALSE(fs::exists(folder / "new.xml"));
    EXPECT_EQ(vxtest::readFile(source), std::string(20000, 's'));
}

TEST(FileReplacement, CopyTakesEveryByteOfTheSource) {
    vxtest::TempDir dir;
    std::string content;
    for (int i = 0; content.size() < 700 * 1024; ++i) content += std::to_string(i) + "\n";
    const fs::path source = dir.write("source.xml", content);
    const fs::path target = dir.write("target.xml", "earlier");
    EXPECT_TRUE(zol::copyIntoFile(source.string(), target.string()).done());
    EXPECT_EQ(vxtest::readFile(target), content);

    const fs::path missing = dir.path() / "missing.xml";
    const zol::FileReplacement result = zol::copyIntoFile(missing.string(), target.string());
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_EQ(result.reason, "reading \"" + missing.string() + "\" failed: No such file or directory");
    EXPECT_TRUE(result.earlierKept);
    EXPECT_EQ(vxtest::readFile(target), content);
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

}  // namespace

/*
 * Runs zol::replaceFileContent and zol::copyIntoFile on real files, links, pipes and descriptors,
 * and checks the result they return against what is then on disk. Small helpers read a path's
 * status without following links and look for temporary files left behind. Where it matters
 * whether a file was renamed over or written in place, a test notes the inode number before the
 * write and compares it afterwards. The table tests share one folder among their cases, so the
 * order of the cases and the cleanup between them matter. Some tests skip themselves without root
 * or when no small filesystem can be had.
 */
#include "files/file_replacement.h"

#include "support/scoped_umask.h"
#include "support/small_filesystem.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace zol {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of the
// type it prints; elsewhere a failed check would not show the outcome by name.
void PrintTo(FileReplacement::Outcome outcome, std::ostream* out) {
    // Indexed by the numeric value of the outcome: the names must stay in the order of the
    // enumerators, and a new enumerator needs a name here or the lookup runs past the end.
    static const char* const kNames[] = {"replaced", "not_regular", "not_writable", "no_folder", "folder_locked", "failed"};
    *out << kNames[static_cast<int>(outcome)];
}

}  // namespace zol

namespace {

using Outcome = zol::FileReplacement::Outcome;

// Uses lstat, so a link is described itself and not the file it leads to. A failed call is
// reported as a test failure and gives back an all-zero status, because ASSERT cannot be used in a
// function that returns a value.
struct stat statusOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

// The mask drops the file type and keeps the permission bits with set-user-ID, set-group-ID and
// sticky: a regular file with st_mode 0100640 gives 0640.
unsigned modeOf(const fs::path& path) { return statusOf(path).st_mode & 07777; }

// Temporary files of a replacement left in a folder.
std::vector<std::string> leftovers(const fs::path& folder) {
    std::vector<std::string> found;
    // Looks at this folder alone, not at those below it, and throws if the folder does not exist.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (const std::string name = entry.path().filename().string();
            name.front() == '.' && boost::algorithm::ends_with(name, ".vorlandix"))
            found.push_back(name);
    return found;
}

// The option counts only for a file that is not there yet: a new one gets 0600 whatever the umask
// leaves, while one that exists keeps the mode it has.
zol::ReplaceOptions privateNewFile() {
    zol::ReplaceOptions options;
    options.privateWhenNew = true;
    return options;
}

// With links not followed, a link at the path is itself replaced by a regular file, and the file
// it led to is left alone.
zol::ReplaceOptions linksReplaced() {
    zol::ReplaceOptions options;
    options.followLinks = false;
    return options;
}

// The cases run in order in one folder, and later ones build on earlier ones: "folder" needs the
// real/ made for "link to a file", and "file for a folder" needs old.xml to be a regular file
// already.
TEST(FileReplacement, WhatIsAtThePath) {
    // Fixes the mode of new files whatever the caller's umask is: 0666 & ~022 = 0644, the value
    // expected in the table.
    const vxtest::ScopedUmask mask(022);
    vxtest::TempDir dir;
    const fs::path d = dir.path();
    const fs::path old = d / "old.xml";
    const fs::path fifo = d / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Must exist before the first case, since leftovers() reads it after each one and would throw
    // on a missing folder.
    fs::create_directories(d / "sub");
    struct Case {
        const char* name;
        // A function and not a ready path, so that the files of a case are made only when its turn
        // comes.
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
             // The old content is longer than "new", so a write that did not cut the file would
             // leave a visible tail.
             dir.write("old.xml", "old content, longer than the new");
             ::chmod(old.c_str(), 0640);
             return old;
         },
         privateNewFile(), Outcome::replaced, old, 0640, false},
        {"link to a file",
         [&] {
             dir.write("real/target.xml", "old");
             ::chmod((d / "real/target.xml").c_str(), 0604);
             // The link text is relative and counts from the folder of the link, so it leads to
             // real/target.xml under d.
             fs::create_symlink("real/target.xml", d / "link.xml");
             return d / "link.xml";
         },
         {}, Outcome::replaced, d / "real/target.xml", 0604, false},
        {"chain of links to a file not there yet",
         [&] {
             // Two steps, one absolute and one relative: chain leads to sub/first, and that to
             // ../sub/made.xml, which counted from sub is sub/made.xml. Nothing is there yet, so
             // the file is made at the end of the chain with the umask's 0644.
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
             // Each link leads to the other, so following them never reaches a file.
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
        // A reason is given exactly when the content was not replaced.
        EXPECT_EQ(result.reason.empty(), c.outcome == Outcome::replaced) << result.reason;
        EXPECT_EQ(result.earlierKept, c.earlierKept);
        if (!c.holder.empty()) {
            EXPECT_EQ(vxtest::readFile(c.holder), "new");
            EXPECT_EQ(modeOf(c.holder), c.mode);
        }
        // Checked after each case, failed or not, in both folders, because a temporary file may be
        // left beside the link or beside the file it leads to.
        EXPECT_TRUE(leftovers(d).empty());
        EXPECT_TRUE(leftovers(d / "sub").empty());
    }
    // Followed links must still be links: a rename onto the path given, rather than onto the file
    // at the end, would have turned them into regular files.
    EXPECT_TRUE(fs::is_symlink(d / "link.xml"));
    EXPECT_TRUE(fs::is_symlink(d / "chain"));
    EXPECT_EQ(vxtest::readFile(d / "kept.xml"), "old");
    // symlink_status neither opens the FIFO nor follows a link, so this cannot block and sees what
    // is really at the path.
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::fifo_file);
    EXPECT_TRUE(fs::is_directory(d / "real"));
    EXPECT_FALSE(fs::exists(d / "missing"));
}

// New files get 0666 less the umask: 0644 for 022, 0600 for 077 and 0664 for 002. The existing
// file stays 0644 under all three.
TEST(FileReplacement, NewFilesFollowTheUmaskReplacedOnesKeepTheirMode) {
    for (const mode_t mask : {022, 077, 002}) {
        // The trace shows the mask in decimal: 18 for 022, 63 for 077, 2 for 002.
        SCOPED_TRACE(mask);
        const vxtest::ScopedUmask scoped(mask);
        vxtest::TempDir dir;
        const fs::path kept = dir.write("kept.xml", "old");
        ::chmod(kept.c_str(), 0644);
        // Each path is written first and then serves as the source of its copy, so new.xml exists
        // by the time it is copied.
        for (const fs::path& path : {dir.path() / "new.xml", kept}) {
            ASSERT_TRUE(zol::replaceFileContent(path.string(), "new", {}).done());
            ASSERT_TRUE(zol::copyIntoFile(path.string(), (path.string() + ".copy")).done());
        }
        EXPECT_EQ(modeOf(dir.path() / "new.xml"), 0666 & ~mask);
        EXPECT_EQ(modeOf(dir.path() / "new.xml.copy"), 0666 & ~mask);
        EXPECT_EQ(modeOf(kept), 0644u);
        // The mask 002 tells most here: without the option the file would be 0664. Under 077 both
        // ways give 0600.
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
    // The option would make a new file 0600; the 0664 expected below shows that it does not touch
    // the mode of a file already there.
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
    // Noted while the file is still as it was. The same number after the write proves that the
    // file was written in place, as a rename would bring in another inode.
    const ino_t inode = statusOf(writable).st_ino;
    // The outcomes are checked inside, under the ordinary user's rights; the files themselves are
    // looked at afterwards.
    vxtest::runUnprivileged(dir.path(), [&] {
        zol::FileReplacement result = zol::replaceFileContent(readOnly.string(), "new", {});
        EXPECT_EQ(result.outcome, Outcome::not_writable);
        EXPECT_TRUE(result.earlierKept);
        // The text starts with a semicolon so that it can be put straight after a reason.
        EXPECT_EQ(result.aftermath(), "; the file there is unchanged");
        result = zol::replaceFileContent(missing.string(), "new", {});
        // With no file to write in place, a new entry in the folder is the only way, and the
        // folder refuses it. There was no earlier file either, so earlierKept is false.
        EXPECT_EQ(result.outcome, Outcome::folder_locked);
        EXPECT_EQ(result.reason, "the folder \"" + folder.string() + "\" takes no new file: Permission denied");
        EXPECT_FALSE(result.earlierKept);
        EXPECT_EQ(zol::copyIntoFile(source.string(), missing.string()).outcome, Outcome::folder_locked);

        // A file that is there is written in place, as `cp` would.
        result = zol::replaceFileContent(writable.string(), "new", {});
        EXPECT_TRUE(result.done()) << result.reason;
        result = zol::copyIntoFile(source.string(), copied.string());
        EXPECT_TRUE(result.done()) << result.reason;
    });
    // The source is shorter than the 14 bytes that were there: without cutting the file, "copy"
    // over "old and longer" would read "copyand longer".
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
    // Both existing files start as 0664, so the 0600 at the end has to come from ownerOnly and
    // cannot be a mode that was kept.
    for (const fs::path& file : {replaced, inPlace}) {
        ASSERT_EQ(::chown(file.c_str(), vxtest::unprivilegedUser(), vxtest::unprivilegedGroup()), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    }
    // Lets the user make and rename files in the outer folder, which "made" and "replaced" need,
    // while the locked folder below it stays with the test's user.
    ASSERT_EQ(::chown(made.parent_path().c_str(), vxtest::unprivilegedUser(), vxtest::unprivilegedGroup()), 0);
    // Under root the folder belongs to root, and 0755 already keeps the ordinary user from adding
    // files. Without root the user owns the folder, so its own write bit has to go.
    ASSERT_EQ(::chmod(folder.c_str(), ::geteuid() == 0 ? 0755 : 0555), 0);
    zol::ReplaceOptions options;
    options.ownerOnly = true;
    // With an empty umask nothing is taken from a new file's mode by chance, so the 0600 can only
    // be the work of the option.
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
    // A non-empty refusal tells why the small filesystem could not be had, and becomes the skip
    // message.
    if (!disk.refusal().empty()) GTEST_SKIP() << disk.refusal();
    const fs::path earlier = disk.fillAfter("report.xml", "earlier");
    // The source lies on another filesystem, as the full one has no room for its 20000 bytes.
    vxtest::TempDir sources;
    const fs::path source = sources.write("source.xml", std::string(20000, 's'));
    for (const fs::path& target : {earlier, folder / "new.xml"}) {
        SCOPED_TRACE(target);
        // Read before either write, as it decides what earlierKept must say: true for report.xml,
        // false for new.xml.
        const bool wasThere = fs::exists(target);
        // Both calls in the braces run, in this order, before the first check. The second
        // therefore starts from whatever the first failure left, and must still find the earlier
        // file whole.
        for (const zol::FileReplacement& result :
             {zol::copyIntoFile(source.string(), target.string()),
              zol::replaceFileContent(target.string(), std::string(20000, 'n'), {})}) {
            EXPECT_EQ(result.outcome, Outcome::failed);
            EXPECT_EQ(result.reason, "writing it failed: No space left on device");
            EXPECT_EQ(result.earlierKept, wasThere);
            // False for both targets: report.xml still has its content, and new.xml had none to
            // lose.
            EXPECT_FALSE(result.earlierLost);
        }
        EXPECT_TRUE(leftovers(folder).empty());
    }
    EXPECT_EQ(vxtest::readFile(earlier), "earlier");
    EXPECT_FALSE(fs::exists(folder / "new.xml"));
    EXPECT_EQ(vxtest::readFile(source), std::string(20000, 's'));
}

// A file written in place (here one with a second name) is emptied first: a write that fails
// part way cannot keep what it held, and says so.
TEST(FileReplacement, FullDiskLosesAFileWrittenInPlaceAndSaysSo) {
    vxtest::TempDir dir;
    const fs::path folder = dir.path() / "small";
    const vxtest::SmallFilesystem disk(folder, 64 * 1024);
    if (!disk.refusal().empty()) GTEST_SKIP() << disk.refusal();
    const fs::path earlier = disk.fillAfter("report.xml", "earlier");
    // A rename would move only one of the two names to the new content and leave the other on the
    // old, so a file with a second name is written in place.
    fs::create_hard_link(earlier, folder / "second-name.xml");
    // 200000 bytes exceed the whole filesystem of 65536, so the write fails even after emptying
    // the file has freed its space.
    const zol::FileReplacement result = zol::replaceFileContent(earlier.string(), std::string(200000, 'n'), {});
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_EQ(result.reason, "writing it failed: No space left on device");
    EXPECT_FALSE(result.earlierKept);
    EXPECT_TRUE(result.earlierLost);
    EXPECT_EQ(result.aftermath(), "; the earlier content of that file is lost");
    // Both names still lead to the one file, which shows that no rename took place.
    EXPECT_EQ(statusOf(earlier).st_nlink, 2u);
    EXPECT_TRUE(leftovers(folder).empty());
}

TEST(FileReplacement, CopyTakesEveryByteOfTheSource) {
    vxtest::TempDir dir;
    std::string content;
    // Runs until the content has at least 716800 bytes. Each line holds its own number, so a block
    // lost, repeated or out of order would change the text, which a run of one letter would hide.
    for (int i = 0; content.size() < 700 * 1024; ++i) content += std::to_string(i) + "\n";
    const fs::path source = dir.write("source.xml", content);
    const fs::path target = dir.write("target.xml", "earlier");
    EXPECT_TRUE(zol::copyIntoFile(source.string(), target.string()).done());
    EXPECT_EQ(vxtest::readFile(target), content);

    const fs::path missing = dir.path() / "missing.xml";
    // The source cannot be opened, so the target must come through with the content of the copy
    // before.
    const zol::FileReplacement result = zol::copyIntoFile(missing.string(), target.string());
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_EQ(result.reason, "reading \"" + missing.string() + "\" failed: No such file or directory");
    EXPECT_TRUE(result.earlierKept);
    EXPECT_EQ(vxtest::readFile(target), content);
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

// A rename keeps a file as it was only when it is a plain file of one name that the user can
// give its owner, group and mode; any other file is written in place, and keeps its inode, its
// names and its owner. Either way the file ends with its mode, or 0600 where asked for.
TEST(FileReplacement, RenamesOnlyWhereTheFileStaysAsItWas) {
    const vxtest::ScopedUmask mask(022);
    vxtest::TempDir dir;
    const fs::path d = dir.path();
    const std::string longName = std::string(246, 'n') + ".xml";  // 250 bytes, the folder's limit less 5
    struct Case {
        const char* name;
        std::function<fs::path()> make;  // the path to write
        fs::path holder;                 // the file that holds the content
        // Also tells what the inode check expects: true means the same inode after the write,
        // false another one.
        bool inPlace;
        unsigned mode;
        fs::path otherName;  // a second name of the holder, or empty
    } cases[] = {
        {"plain file",
         [&] {
             const fs::path file = dir.write("plain.xml", "old content, longer than the new");
             ::chmod(file.c_str(), 0640);
             return file;
         },
         d / "plain.xml", false, 0640, {}},
        {"file with a second name",
         [&] {
             const fs::path file = dir.write("twin.xml", "old content, longer than the new");
             ::chmod(file.c_str(), 0604);
             // A hard link, so both names must show the new content afterwards.
             fs::create_hard_link(file, d / "twin-name.xml");
             return file;
         },
         d / "twin.xml", true, 0604, d / "twin-name.xml"},
        {"link to a file",
         [&] {
             // This file has a single name, yet it is expected to be written in place because the
             // path given is a link to it.
             dir.write("real/target.xml", "old content, longer than the new");
             fs::create_symlink("real/target.xml", d / "link.xml");
             return d / "link.xml";
         },
         d / "real/target.xml", true, 0644, {}},
        {"name of 250 bytes",
         [&] {
             // A temporary name made of a dot, the whole name and ".vorlandix" would take 1 + 250
             // + 10 = 261 bytes, over the usual limit of 255. The file must still be replaced by a
             // rename.
             dir.write(longName, "old");
             return d / longName;
         },
         d / longName, false, 0644, {}},
    };
    // Each case is made and written twice, so whatever it makes has to be removed at the end of
    // its turn.
    for (const bool ownerOnly : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (ownerOnly ? ", owner only" : ""));
            const fs::path path = c.make();
            // Taken after make() has set up the file and before the write, the only moment when
            // the old inode can be read.
            const ino_t inode = statusOf(c.holder).st_ino;
            zol::ReplaceOptions options;
            options.ownerOnly = ownerOnly;
            const zol::FileReplacement result = zol::replaceFileContent(path.string(), "new", options);
            ASSERT_TRUE(result.done()) << result.reason;
            EXPECT_EQ(vxtest::readFile(c.holder), "new");
            // For a rename the new file exists beside the old one until it takes its name, so the
            // two cannot share an inode number.
            EXPECT_EQ(statusOf(c.holder).st_ino == inode, c.inPlace);
            // ownerOnly also narrows a file written in place: the twin's 0604 becomes 0600.
            EXPECT_EQ(modeOf(c.holder), ownerOnly ? 0600u : c.mode);
            // The path differs from the holder only in the case that goes through a link, and
            // there the link must have survived.
            EXPECT_EQ(fs::is_symlink(path), path != c.holder);
            if (!c.otherName.empty()) {
                EXPECT_EQ(vxtest::readFile(c.otherName), "new");
            }
            EXPECT_TRUE(leftovers(d).empty());
            // Without this the second round would fail, since making a hard link or a symbolic
            // link throws when the name is taken.
            fs::remove_all(c.holder);
            if (!c.otherName.empty()) fs::remove(c.otherName);
            if (path != c.holder) fs::remove(path);
        }
    }
    zol::ReplaceOptions ownerOnly;
    ownerOnly.ownerOnly = true;
    ASSERT_TRUE(zol::replaceFileContent((d / "made.xml").string(), "new", ownerOnly).done());
    EXPECT_EQ(modeOf(d / "made.xml"), 0600u);
}

// Another user's file that every user may write, in a shared folder whose sticky bit keeps
// files their owners': neither can the rename give it its owner nor would the folder allow the
// rename. It is written in place and stays its owner's.
TEST(FileReplacement, AnotherUsersFileInAStickyFolderIsWrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
    vxtest::TempDir dir;
    const fs::path shared = dir.path() / "shared";
    const fs::path file = dir.write("shared/theirs.xml", "old content, longer than the new");
    // Chown takes any number, so no account with this id is needed; it only has to differ from the
    // user that writes.
    constexpr uid_t kOtherUser = 4321;
    ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const ino_t inode = statusOf(file).st_ino;
    vxtest::runUnprivileged(dir.path(), [&] {
        const zol::FileReplacement result = zol::replaceFileContent(file.string(), "new", {});
        EXPECT_TRUE(result.done()) << result.reason;
    });
    const struct stat status = statusOf(file);
    EXPECT_EQ(status.st_ino, inode);
    EXPECT_EQ(status.st_uid, kOtherUser);
    EXPECT_EQ(status.st_mode & 07777, 0666u);
    EXPECT_EQ(vxtest::readFile(file), "new");
    EXPECT_TRUE(leftovers(shared).empty());
}

// A FIFO is written like any file when a process reads it; with none, the write is refused at
// once instead of waiting for one.
TEST(FileReplacement, FifoWithAReaderGetsTheContent) {
    vxtest::TempDir dir;
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string content(300 * 1024, 'c');  // more than the pipe holds
    std::string received;
    // Opening a FIFO for reading blocks until a writer opens it, so the reader needs a thread of
    // its own.
    std::thread reader([&] {
        const int descriptor = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) return;
        char buffer[4096];
        // Read gives 0 once the writer has closed its end, which ends the loop.
        for (ssize_t got; (got = ::read(descriptor, buffer, sizeof buffer)) > 0;) received.append(buffer, got);
        ::close(descriptor);
    });
    zol::FileReplacement result;
    // The reader may not have opened it yet.
    for (int tries = 0; tries < 1000; ++tries) {
        result = zol::replaceFileContent(fifo.string(), content, {});
        // not_regular means that no reader was there yet, so it is tried again, up to 1000 times
        // with 2 ms between, about 2 seconds. Any other outcome, success or failure, ends the
        // tries.
        if (result.outcome != Outcome::not_regular) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Received belongs to the reader until the join; only then may this thread look at it.
    reader.join();
    EXPECT_TRUE(result.done()) << result.reason;
    EXPECT_EQ(received.size(), content.size());
    EXPECT_EQ(received, content);
    // The reader has closed its end by now, so the same path is refused with the reason expected
    // below.
    result = zol::replaceFileContent(fifo.string(), "new", {});
    EXPECT_EQ(result.outcome, Outcome::not_regular);
    EXPECT_EQ(result.reason, "it is a FIFO that no process reads");
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::fifo_file);
}

// The names of the process's own descriptors write through the descriptor, from where it
// stands: a redirected file keeps what was written before and after, and a pipe gets it all.
TEST(FileReplacement, OwnDescriptorsAreWrittenWhereTheyStand) {
    vxtest::TempDir dir;
    const fs::path log = dir.path() / "ci.log";
    const int file = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, "one\n", 4), 4);
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK), 0);
    const std::string n = std::to_string(file);
    // Three spellings of one descriptor; the doubled slash and the "." must not hide that it is
    // the process's own.
    for (const std::string& path : {"/dev/fd/" + n, "/proc/self/fd/" + n, "/dev//fd/./" + n}) {
        const zol::FileReplacement result = zol::replaceFileContent(path, "report\n", {});
        EXPECT_TRUE(result.done()) << path << ": " << result.reason;
    }
    ASSERT_EQ(::write(file, "two\n", 4), 4);
    // The writes share one file position: 4 bytes of "one", then three times the 7 bytes of
    // "report", so "two" starts at byte 25. Opening the path afresh would have started at 0 and
    // overwritten the beginning.
    EXPECT_EQ(vxtest::readFile(log), "one\nreport\nreport\nreport\ntwo\n");

    // A non-blocking pipe, whose reader drains it meanwhile.
    const std::string content(200 * 1024, 'p');
    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        for (;;) {
            // The read end does not block, so poll waits for data or for the end of the pipe;
            // otherwise the loop would spin.
            pollfd ready{pipeEnds[0], POLLIN, 0};
            ::poll(&ready, 1, -1);
            const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
            // Zero means that the write end is closed. A negative result, such as nothing to read
            // yet, just goes round again.
            if (got == 0) break;
            if (got > 0) received.append(buffer, got);
        }
    });
    const zol::FileReplacement piped = zol::replaceFileContent("/dev/fd/" + std::to_string(pipeEnds[1]), content, {});
    ::close(pipeEnds[1]);
    // The reader stops only when the write end is closed, so closing it has to come before this
    // join or the join would never return.
    reader.join();
    ::close(pipeEnds[0]);
    EXPECT_TRUE(piped.done()) << piped.reason;
    EXPECT_EQ(received, content);

    ::close(file);
    const zol::FileReplacement closed = zol::replaceFileContent("/proc/self/fd/" + n, "report", {});
    EXPECT_EQ(closed.outcome, Outcome::failed);
    EXPECT_EQ(closed.reason, "this process has no open descriptor " + n);
    // Another process's descriptors are files like any other.
    const zol::FileReplacement other = zol::replaceFileContent("/proc/1/fd/12345", "report", {});
    // Only the failure is checked, not its reason, which depends on what the user running the test
    // may see of process 1.
    EXPECT_FALSE(other.done());
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

// A link another user planted in a shared folder, leading to a file of ours: the system decides
// whether it is followed (fs.protected_symlinks), never the client's own reading of the link.
TEST(FileReplacement, ALinkOthersPlantedFollowsTheSystemsRules) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant a link as another user";
    vxtest::TempDir dir;
    const fs::path shared = dir.path() / "shared";
    fs::create_directories(shared);
    // The kernel's rule for links applies in folders that are sticky and writable by all, so the
    // mode has to be exactly of this kind.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const fs::path ours = dir.write("settings.conf", "ours");
    const fs::path planted = shared / "report.xml";
    fs::create_symlink(ours, planted);
    // lchown changes the link and not settings.conf. The link now belongs neither to the user who
    // follows it nor to the owner of the folder, the case in which a guarded system refuses to
    // follow.
    ASSERT_EQ(::lchown(planted.c_str(), 4321, 4321), 0);
    const ino_t inode = statusOf(ours).st_ino;
    // The setting differs between machines, so it is read here and the expected result chosen by
    // it; a first character of 0 means that such links are followed.
    const bool guarded = vxtest::readFile("/proc/sys/fs/protected_symlinks").front() != '0';

    const zol::FileReplacement result = zol::replaceFileContent(planted.string(), "new", {});
    if (guarded) {
        EXPECT_EQ(result.outcome, Outcome::not_writable);
        EXPECT_EQ(result.reason, "it may not be written: Permission denied");
        EXPECT_EQ(vxtest::readFile(ours), "ours");
    } else {
        EXPECT_TRUE(result.done()) << result.reason;
        EXPECT_EQ(vxtest::readFile(ours), "new");
    }
    // Holds either way: refused, the file is untouched; followed, it is written in place.
    EXPECT_EQ(statusOf(ours).st_ino, inode);
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_TRUE(leftovers(shared).empty());
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

}  // namespace

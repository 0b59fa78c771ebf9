/*
 * Checks that an output file is either written whole and private or reported as an error and not
 * left half done. The tests go through create, write and close on real files in a temporary
 * folder, then read content, mode and file type back from the disk. Failures are brought about
 * with links, folders, a full device and a file size limit, and must arrive as ErrorBase. Data may
 * wait in a buffer until close, so a test that expects a write error closes the file within the
 * same try block.
 */
#include "system/output_file.h"

#include "support/temp_dir.h"
#include "system/error.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace {

// lstat looks at the path itself, so a symbolic link would not be taken for the file it points to.
mode_t permissionsOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(0, ::lstat(path.c_str(), &status));
    return status.st_mode & 07777;
}

TEST(OutputFile, CreatesAPrivateFileWithEverythingWritten) {
    vxtest::TempDir dir;
    const fs::path path = dir.path() / "report.xml";
    std::string expected;
    {
        zol::OutputFile out = zol::OutputFile::create(path.string());
        // More than one buffer's worth, in small and large pieces.
        for (int i = 0; i < 100000; ++i) {
            // Each round adds 8 to 12 bytes, 1,188,890 in all, through both forms of write, so a
            // piece lost or put out of order where a buffer fills would show.
            const std::string line = "line " + std::to_string(i) + "\n";
            out.write(line);
            out.write('.');
            expected += line + ".";
        }
        out.close();
    }
    EXPECT_EQ(expected, vxtest::readFile(path));
    // With the umask 022 that the test program sets, a file made with the usual 0666 would come
    // out as 0644.
    EXPECT_EQ(0600u, permissionsOf(path));
}

TEST(OutputFile, ReplacesALeftoverFileOfOurs) {
    vxtest::TempDir dir;
    // The old text is longer than the new one, so its tail would remain if the file were not
    // emptied; the wider mode set next would remain as well if it were only reopened.
    const fs::path path = dir.write("report.xml", "an older and much longer report");
    ::chmod(path.c_str(), 0644);
    zol::OutputFile out = zol::OutputFile::create(path.string());
    out.write("new");
    out.close();
    EXPECT_EQ("new", vxtest::readFile(path));
    EXPECT_EQ(0600u, permissionsOf(path));
}

TEST(OutputFile, RefusesToWriteThroughASymbolicLink) {
    vxtest::TempDir dir;
    const fs::path target = dir.write("precious.txt", "keep me");
    const fs::path link = dir.path() / "report.xml";
    fs::create_symlink(target, link);
    try {
        zol::OutputFile::create(link.string());
        FAIL() << "a symbolic link was followed";
    } catch (const zol::ErrorBase& error) {
        EXPECT_NE(std::string::npos, std::string(error.what()).find(link.string())) << error.what();
    }
    EXPECT_EQ("keep me", vxtest::readFile(target));
    // The link must still be a link: replacing it with a regular file would also have spared the
    // target.
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST(OutputFile, RefusesADanglingSymbolicLinkAndAFolder) {
    vxtest::TempDir dir;
    const fs::path dangling = dir.path() / "dangling.xml";
    fs::create_symlink(dir.path() / "nowhere.txt", dangling);
    EXPECT_THROW(zol::OutputFile::create(dangling.string()), zol::ErrorBase);
    // Opening a dangling link for creation would make the file it points to, so the absence of
    // that file is checked besides the error.
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere.txt"));

    fs::create_directory(dir.path() / "folder.xml");
    EXPECT_THROW(zol::OutputFile::create((dir.path() / "folder.xml").string()), zol::ErrorBase);
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder.xml"));
}

TEST(OutputFile, AMissingFolderIsAnErrorNamingThePath) {
    vxtest::TempDir dir;
    const std::string path = (dir.path() / "no" / "such" / "report.xml").string();
    try {
        zol::OutputFile::create(path);
        FAIL();
    } catch (const zol::ErrorBase& error) {
        EXPECT_NE(std::string::npos, std::string(error.what()).find(path)) << error.what();
    }
}

TEST(OutputFile, AFullDiskIsAnError) {
    // Every write to this device fails for want of space, which gives a full disk without filling
    // one.
    const int descriptor = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    zol::OutputFile out(descriptor, "/dev/full");
    try {
        // Small writes are only buffered; the failure shows by the time the file is closed.
        out.write("<reporter/>");
        out.close();
        FAIL() << "a write to a full disk passed as success";
    } catch (const zol::ErrorBase& error) {
        EXPECT_NE(std::string::npos, std::string(error.what()).find("/dev/full")) << error.what();
    }
}

// A file that was never finished is not left behind to be taken for a whole one.
TEST(OutputFile, AnUnfinishedFileIsRemoved) {
    // Each case ends the use of the file in its own way; the loop below then looks at what the
    // destructor leaves.
    struct {
        const char* name;
        std::function<void(zol::OutputFile&)> end;
    } cases[] = {
        {"never closed", [](zol::OutputFile& out) { out.write("<reporter>"); }},
        {"a write fails", [](zol::OutputFile& out) {
             // A file size limit makes the flush fail part way, as a full disk does.
             rlimit saved {};
             ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
             // By default this signal ends the process; ignored, it lets the write past the limit
             // return an error instead.
             const auto handler = std::signal(SIGXFSZ, SIG_IGN);
             rlimit small = saved;
             // Only the soft limit is lowered, since a process without root's rights could not
             // raise the hard one again. The write of 1 MiB goes far beyond these 4096 bytes.
             small.rlim_cur = 4096;
             ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
             bool failed = false;
             try {
                 out.write(std::string(1024 * 1024, 'x'));
                 out.close();
             } catch (const zol::ErrorBase&) {
                 failed = true;
             }
             ::setrlimit(RLIMIT_FSIZE, &saved);
             // Limit and handler belong to the whole process, so both are put back before the
             // result is checked and later tests write files.
             std::signal(SIGXFSZ, handler);
             EXPECT_TRUE(failed);
         }},
    };
    for (const auto& c : cases) {
        vxtest::TempDir dir;
        const fs::path path = dir.path() / "report.xml";
        {
            zol::OutputFile out = zol::OutputFile::create(path.string());
            zol::OutputFile moved(std::move(out));  // only the last owner decides
            c.end(moved);
            // The file is still there after the failed write too; it goes only when the owner is
            // destroyed at the end of this block.
            EXPECT_TRUE(fs::exists(path)) << c.name;
        }
        EXPECT_FALSE(fs::exists(path)) << c.name;
    }
}

}  // namespace

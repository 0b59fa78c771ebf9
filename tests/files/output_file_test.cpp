#include "files/output_file.h"

#include "support/heap_peak.h"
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
        // More than one buffer's worth, in small and large pieces; a piece larger than the
        // buffer lands between those around it.
        for (int i = 0; i < 100000; ++i) {
            const std::string line = i % 40000 == 1 ? std::string(300000, 'a' + i % 26) : "line " + std::to_string(i) + "\n";
            out.write(line);
            out.write('.');
            expected += line + ".";
        }
        out.close();
    }
    EXPECT_EQ(expected, vxtest::readFile(path));
    EXPECT_EQ(0600u, permissionsOf(path));
}

// A piece larger than the buffer goes to the file as it is, without a copy in the buffer.
TEST(OutputFile, ALargePieceTakesNoBuffer) {
    if (!vxtest::HeapPeak::available()) GTEST_SKIP() << "heap counting needs a sanitizer build";
    vxtest::TempDir dir;
    const std::string piece(8u << 20, 'x');
    std::size_t peak = 0;
    {
        zol::OutputFile out = zol::OutputFile::create((dir.path() / "report.xml").string());
        const vxtest::HeapPeak heap;
        out.write("<");
        out.write(piece);
        out.write(">");
        out.close();
        peak = heap.bytes();
    }
    EXPECT_TRUE(vxtest::readFile(dir.path() / "report.xml") == "<" + piece + ">");
    EXPECT_LE(peak, 1u << 20);
}

// Whatever has the name already stays as it is, ours or not: it may be the live report of
// another client with our process id in a shared folder. The new file gets the same name with a
// random part before the extension, and says so.
TEST(OutputFile, ANameTakenByAnythingGivesAUniqueNameAndTouchesNothing) {
    const std::string kTaken = "vorlandix.result-1.xml";
    struct {
        const char* name;
        std::function<void(const vxtest::TempDir& dir)> plant;
    } cases[] = {
        {"a file of ours", [&](const vxtest::TempDir& dir) { dir.write(kTaken, "keep me"); }},
        {"a link to a file",
         [&](const vxtest::TempDir& dir) { fs::create_symlink(dir.write("precious.txt", "keep me"), dir.path() / kTaken); }},
        {"a dangling link",
         [&](const vxtest::TempDir& dir) { fs::create_symlink(dir.path() / "nowhere", dir.path() / kTaken); }},
        {"a folder", [&](const vxtest::TempDir& dir) { fs::create_directory(dir.path() / kTaken); }},
    };
    for (const auto& c : cases) {
        vxtest::TempDir dir;
        const fs::path taken = dir.path() / kTaken;
        c.plant(dir);
        const fs::file_status before = fs::symlink_status(taken);
        const std::string content = fs::is_regular_file(before) ? vxtest::readFile(taken) : "";
        std::string made;
        {
            zol::OutputFile out = zol::OutputFile::create(taken.string());
            made = out.name();
            out.write("new");
            out.close();
            EXPECT_EQ("new", vxtest::readFile(made)) << c.name;
            EXPECT_EQ(0600u, permissionsOf(made)) << c.name;
        }
        const std::string name = fs::path(made).filename().string();
        EXPECT_EQ(fs::path(made).parent_path(), dir.path()) << c.name;
        EXPECT_EQ(name.size(), std::string("vorlandix.result-1.XXXXXX.xml").size()) << made;
        EXPECT_EQ(name.rfind("vorlandix.result-1.", 0), 0u) << made;
        EXPECT_EQ(fs::path(made).extension(), ".xml") << made;
        EXPECT_EQ(fs::symlink_status(taken).type(), before.type()) << c.name;
        if (fs::is_regular_file(before)) {
            EXPECT_EQ(content, vxtest::readFile(taken)) << c.name;
        }
        if (fs::exists(dir.path() / "precious.txt")) {
            EXPECT_EQ("keep me", vxtest::readFile(dir.path() / "precious.txt"));
        }
        EXPECT_FALSE(fs::exists(dir.path() / "nowhere")) << c.name;
    }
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
    struct {
        const char* name;
        std::function<void(zol::OutputFile&)> end;
    } cases[] = {
        {"never closed", [](zol::OutputFile& out) { out.write("<reporter>"); }},
        {"a write fails", [](zol::OutputFile& out) {
             // A file size limit makes the flush fail part way, as a full disk does.
             rlimit saved {};
             ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
             const auto handler = std::signal(SIGXFSZ, SIG_IGN);
             rlimit small = saved;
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
            EXPECT_TRUE(fs::exists(path)) << c.name;
        }
        EXPECT_FALSE(fs::exists(path)) << c.name;
    }
}

}  // namespace

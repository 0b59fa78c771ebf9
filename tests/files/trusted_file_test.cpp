#include "files/trusted_file.h"

#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace {

using Outcome = zol::TrustedFile::Outcome;

struct Found {
    Outcome outcome;
    std::string content;
};

Found readWith(const std::string& path, std::size_t maxBytes, bool followLinks = true) {
    zol::TrustedFileRules rules;
    rules.maxBytes = maxBytes;
    rules.followLinks = followLinks;
    zol::TrustedFile file = zol::readTrustedFile(path, rules);
    return {file.outcome, std::move(file.content)};
}

// Nothing but a regular file within the bound is read, and nothing there ever stalls the read:
// a FIFO without a writer, a device that never ends, a file whose size the system does not tell.
TEST(TrustedFile, ReadsOnlyARegularFileWithinItsBound) {
    vxtest::TempDir dir;
    const fs::path plain = dir.write("plain", "a=1\n");
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(plain, dir.path() / "link");
    struct Case {
        const char* name;
        std::string path;
        std::size_t maxBytes;
        bool followLinks;
        Outcome outcome;
        std::string content;
    };
    const Case cases[] = {
        {"plain", plain.string(), 4, true, Outcome::read, "a=1\n"},
        {"over_the_bound", plain.string(), 3, true, Outcome::too_large, ""},
        {"missing", (dir.path() / "none").string(), 4, true, Outcome::missing, ""},
        {"under_a_file", (plain / "x").string(), 4, true, Outcome::missing, ""},
        {"folder", dir.path().string(), 4, true, Outcome::not_regular, ""},
        {"fifo_without_writer", fifo.string(), 4, true, Outcome::not_regular, ""},
        {"endless_device", "/dev/zero", 4, true, Outcome::not_regular, ""},
        {"link_followed", (dir.path() / "link").string(), 4, true, Outcome::read, "a=1\n"},
        {"link_not_followed", (dir.path() / "link").string(), 4, false, Outcome::not_regular, ""},
        // A size of 0 on a file that holds more: the bound holds while reading.
        {"size_not_told", "/proc/self/maps", 16, true, Outcome::too_large, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Found found = readWith(c.path, c.maxBytes, c.followLinks);
        EXPECT_EQ(found.outcome, c.outcome);
        EXPECT_EQ(found.content, c.content);
    }
}

// The rules judge the file before a byte of it is read, also one that could not be read anyway.
TEST(TrustedFile, DistrustRefusesBeforeReading) {
    vxtest::TempDir dir;
    const fs::path file = dir.write("config", "remote.domain=http://elsewhere.example\n");
    zol::TrustedFileRules rules;
    rules.maxBytes = 1;  // reading it would fail: the refusal comes first
    rules.distrust = [](const struct stat& status) -> std::optional<std::string> {
        if (status.st_mode & S_IWGRP) return "others may write to it";
        return std::nullopt;
    };
    ASSERT_EQ(::chmod(file.c_str(), 0620), 0);
    zol::TrustedFile refused = zol::readTrustedFile(file.string(), rules);
    EXPECT_EQ(refused.outcome, Outcome::refused);
    EXPECT_EQ(refused.reason(rules.maxBytes), "others may write to it");
    EXPECT_TRUE(refused.content.empty());

    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    EXPECT_EQ(zol::readTrustedFile(file.string(), rules).reason(rules.maxBytes), "it is larger than 1 bytes");
}

// A reader that asks for pipes reads one to the end its writers give it, however slowly they
// write, within the same bound; a FIFO that no process writes reads as empty at once. Readers
// that do not ask still refuse them.
TEST(TrustedFile, ReadsAPipeToItsEndOnlyWhenAsked) {
    vxtest::TempDir dir;
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto readPipe = [](const std::string& path, std::size_t maxBytes) {
        zol::TrustedFileRules rules;
        rules.maxBytes = maxBytes;
        rules.acceptPipes = true;
        return zol::readTrustedFile(path, rules);
    };
    EXPECT_EQ(readWith(fifo.string(), 100).outcome, Outcome::not_regular);
    const zol::TrustedFile unwritten = readPipe(fifo.string(), 100);
    EXPECT_EQ(unwritten.outcome, Outcome::read);
    EXPECT_EQ(unwritten.content, "");

    struct Case {
        const char* name;
        std::size_t maxBytes;
        Outcome outcome;
        std::string content;
    };
    const std::string lines = "a.xml\nb.xml\nc.xml\n";
    const Case cases[] = {
        {"within_the_bound", lines.size(), Outcome::read, lines},
        {"over_the_bound", lines.size() - 1, Outcome::too_large, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        // In pieces, so that the reader also meets an empty pipe whose writer is still there.
        std::thread writer([&lines, in = ends[1]] {
            for (std::size_t at = 0; at < lines.size(); at += 6) {
                (void)!::write(in, lines.data() + at, 6);
                std::this_thread::yield();
            }
            ::close(in);
        });
        const zol::TrustedFile read = readPipe("/proc/self/fd/" + std::to_string(ends[0]), c.maxBytes);
        writer.join();
        ::close(ends[0]);
        EXPECT_EQ(read.outcome, c.outcome);
        EXPECT_EQ(read.content, c.content);
    }
}

}  // namespace

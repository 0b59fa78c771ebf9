#include "files/trusted_file.h"

#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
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

zol::TrustedFile readStream(const std::string& path, std::size_t maxBytes) {
    zol::TrustedFileRules rules;
    rules.maxBytes = maxBytes;
    rules.acceptStreams = true;
    return zol::readTrustedFile(path, rules);
}

// A reader that asks for streams reads them as `cat` does: a FIFO waits for a writer that comes
// later and is read to the end it gives; readers that do not ask still refuse it at once.
TEST(TrustedFile, AFifoIsReadFromItsLateWriterOnlyWhenAsked) {
    vxtest::TempDir dir;
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(readWith(fifo.string(), 100).outcome, Outcome::not_regular);
    const std::string lines = "a.xml\nb.xml\n";
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int out = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        (void)!::write(out, lines.data(), lines.size());
        ::close(out);
    });
    const zol::TrustedFile read = readStream(fifo.string(), 100);
    writer.join();
    EXPECT_EQ(read.outcome, Outcome::read);
    EXPECT_EQ(read.content, lines);

    // A writer that comes, writes and goes between the opening and the reading is not missed.
    zol::TrustedFileRules rules;
    rules.maxBytes = 100;
    rules.acceptStreams = true;
    rules.distrust = [&](const struct stat&) -> std::optional<std::string> {
        const int out = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        (void)!::write(out, lines.data(), lines.size());
        ::close(out);
        return std::nullopt;
    };
    const zol::TrustedFile quick = zol::readTrustedFile(fifo.string(), rules);
    EXPECT_EQ(quick.outcome, Outcome::read);
    EXPECT_EQ(quick.content, lines);
    // Other kinds are still no file to read, also for such a reader, and are named.
    for (const std::string& path : {dir.path().string(), std::string("/dev/zero")}) {
        const zol::TrustedFile other = readStream(path, 100);
        EXPECT_EQ(other.outcome, Outcome::not_regular) << path;
        EXPECT_EQ(zol::fileKind(other.status), path == "/dev/zero" ? "a character device" : "a folder");
    }
}

// A pipe or socket named by a descriptor of the process (/dev/stdin, /proc/self/fd/N) is read
// from that descriptor to its end, however slowly it is written and also when another holder
// made it non-blocking, within the same bound.
TEST(TrustedFile, ReadsAStreamNamedByADescriptorToItsEnd) {
    struct Case {
        const char* name;
        bool socket;
        bool nonBlocking;
        std::size_t maxBytes;
        Outcome outcome;
    };
    const std::string lines = "a.xml\nb.xml\nc.xml\n";
    const Case cases[] = {
        {"pipe", false, false, lines.size(), Outcome::read},
        {"pipe_over_the_bound", false, false, lines.size() - 1, Outcome::too_large},
        {"socket", true, false, lines.size(), Outcome::read},
        {"non_blocking_socket", true, true, lines.size(), Outcome::read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int ends[2];
        ASSERT_EQ(c.socket ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) : ::pipe2(ends, O_CLOEXEC), 0);
        if (c.nonBlocking) ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
        // In pieces, so that the reader also meets an empty stream whose writer is still there.
        std::thread writer([&lines, in = ends[1]] {
            for (std::size_t at = 0; at < lines.size(); at += 6) {
                (void)!::write(in, lines.data() + at, 6);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ::close(in);
        });
        const zol::TrustedFile read = readStream("/proc/self/fd/" + std::to_string(ends[0]), c.maxBytes);
        writer.join();
        ::close(ends[0]);
        EXPECT_EQ(read.outcome, c.outcome);
        EXPECT_EQ(read.content, c.outcome == Outcome::read ? lines : "");
    }
}

}  // namespace

#include "files/file_lock.h"

#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = boost::filesystem;
using namespace std::chrono_literals;

namespace {

using Outcome = zol::FileLock::Outcome;

std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A child process that takes the lock, says so on a pipe and then holds it: until it ends by
// itself after `holdFor`, or is killed.
class Holder {
public:
    Holder(const std::string& path, std::chrono::milliseconds holdFor) {
        int ends[2];
        if (::pipe(ends) != 0) throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ends[0]);
            zol::FileLock lock;
            const bool held = lock.take(path, 5s) == Outcome::held;
            (void)!::write(ends[1], held ? "y" : "n", 1);
            ::usleep(static_cast<useconds_t>(holdFor.count() * 1000));
            lock.release();
            ::_exit(0);
        }
        ::close(ends[1]);
        char said = 0;
        held_ = ::read(ends[0], &said, 1) == 1 && said == 'y';
        ::close(ends[0]);
    }
    ~Holder() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        wait();
    }

    bool held() const { return held_; }
    void kill() const { ::kill(pid_, SIGKILL); }
    int wait() {
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

// While one process holds the lock another waits up to its bound, measured, and then fails naming
// the lock; once it is let go, the waiter takes it; the lock file goes with the last holder.
TEST(FileLock, ASecondProcessWaitsForTheFirstWithinItsBound) {
    const vxtest::TempDir dir;
    const std::string file = dir.write("config", "k=v\n").string();
    {
        Holder holder(file, 10s);
        ASSERT_TRUE(holder.held());
        zol::FileLock lock;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(lock.take(file, 300ms), Outcome::timed_out);
        EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
        EXPECT_EQ(lock.reason(), "another process holds its lock \"" + file +
                                     ".lock\" and did not let it go within 0.3 seconds");
        EXPECT_FALSE(lock.held());
        EXPECT_TRUE(fs::exists(file + ".lock"));  // the holder's, not the waiter's to remove
    }
    {
        Holder holder(file, 200ms);
        ASSERT_TRUE(holder.held());
        zol::FileLock lock;
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(lock.take(file, 5s), Outcome::held) << lock.reason();
        EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
        EXPECT_EQ(lock.lockPath(), file + ".lock");
        EXPECT_EQ(holder.wait(), 0);
        lock.release();
    }
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

// A process killed while it holds the lock, by a kill no process can catch, leaves its lock file
// behind: the next process takes it at once, and removes it when done.
TEST(FileLock, AKilledHolderBlocksNothing) {
    const vxtest::TempDir dir;
    const std::string file = dir.write("config", "k=v\n").string();
    Holder holder(file, 10s);
    ASSERT_TRUE(holder.held());
    holder.kill();
    EXPECT_TRUE(WIFSIGNALED(holder.wait()));
    ASSERT_TRUE(fs::exists(file + ".lock"));

    zol::FileLock lock;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(lock.take(file, 5s), Outcome::held) << lock.reason();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    lock.release();
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(FileLock, AMissingFolderIsToldApart) {
    const vxtest::TempDir dir;
    zol::FileLock lock;
    EXPECT_EQ(lock.take((dir.path() / "missing" / "config").string(), 1s), Outcome::no_folder);
    EXPECT_EQ(lock.reason(), "the folder \"" + (dir.path() / "missing").string() + "\" does not exist");
    dir.write("file", "");
    EXPECT_EQ(lock.take((dir.path() / "file" / "config").string(), 1s), Outcome::no_folder);
    EXPECT_EQ(lock.reason(), "\"" + (dir.path() / "file").string() + "\" is not a folder");
}

// A file in a folder that takes no new file can only be written in place: it is its own lock.
TEST(FileLock, AFolderThatTakesNoNewFileHasTheFileItselfLocked) {
    const vxtest::TempDir dir;
    const fs::path folder = dir.path() / "locked";
    const fs::path file = dir.write("locked/config", "k=v\n");
    ASSERT_EQ(::chown(file.c_str(), vxtest::unprivilegedUser(), vxtest::unprivilegedGroup()), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    vxtest::runUnprivileged(dir.path(), [&] {
        zol::FileLock lock;
        ASSERT_EQ(lock.take(file.string(), 1s), Outcome::held) << lock.reason();
        EXPECT_EQ(lock.lockPath(), file.string());
        zol::FileLock second;
        EXPECT_EQ(second.take(file.string(), 100ms), Outcome::timed_out);
        lock.release();
        EXPECT_EQ(lock.take((folder / "new").string(), 1s), Outcome::folder_locked);
    });
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(entriesIn(folder), 1u);
}

}  // namespace

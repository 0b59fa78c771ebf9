/*
 * Checks an event, a thread base class built around one, and a timer thread that kills a process
 * once its limit passes. A subclass supplies run(), which can wait on the thread's own event;
 * stop() ends that wait, and cancels a thread that does not finish in the time given. What run()
 * returns is then read through result().
 */
#include "process/proc_slayer.h"
#include "process/thread.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The first flag selects manual reset, the second the initial state. The automatic event starts
// signalled, and the first successful wait uses that up.
TEST(Event, ManualResetStaysSignalledAutoResetClears) {
    zol::Event manual(true, false);
    EXPECT_FALSE(manual.wait(0));
    manual.set();
    EXPECT_TRUE(manual.wait(0));
    EXPECT_TRUE(manual.wait(10));
    manual.reset();
    EXPECT_FALSE(manual.wait(10));

    zol::Event automatic(false, true);
    EXPECT_TRUE(automatic.wait(0));
    EXPECT_FALSE(automatic.wait(0));
}

// Returns what it was given once its event is set.
class WaitingThread : public zol::Thread {
public:
    explicit WaitingThread(std::int64_t value) : value_(value) {}
    // Stopping has to happen here: by the time the base destructor runs, value_ is gone, though
    // run() may still need it.
    ~WaitingThread() override { stop(zol::kWaitForever); }
    std::int64_t run() override { return event().wait(zol::kWaitForever) ? value_ : -2; }

private:
    std::int64_t value_;
};

TEST(Thread, RunsUntilStoppedAndKeepsItsResult) {
    WaitingThread thread(42);
    EXPECT_FALSE(thread.wait(0));  // no thread yet
    ASSERT_TRUE(thread.start());
    EXPECT_FALSE(thread.start());  // already running
    // For a thread, true means it is still running when the time is up; for an event, true means
    // it was signalled.
    EXPECT_TRUE(thread.wait(0));
    EXPECT_EQ(thread.result(), zol::Thread::kRunning);
    thread.stop(zol::kWaitForever);
    EXPECT_FALSE(thread.wait(0));
    EXPECT_EQ(thread.result(), 42);
    ASSERT_TRUE(thread.start());  // a new run once the last has ended
    thread.stop(1000);
    EXPECT_EQ(thread.result(), 42);
}

// Ignores its event: only cancellation ends it.
class StubbornThread : public zol::Thread {
public:
    ~StubbornThread() override { stop(100); }
    std::int64_t run() override {
        // pause() is a cancellation point, so a cancelled thread ends inside it.
        for (;;) pause();
    }
};

TEST(Thread, StopCancelsAThreadThatOutlivesTheWait) {
    StubbornThread thread;
    ASSERT_TRUE(thread.start());
    thread.stop(100);
    EXPECT_FALSE(thread.wait(0));
    EXPECT_EQ(thread.result(), zol::Thread::kRunning);  // cancelled, never returned
}

TEST(ProcSlayer, KillsOnlyWhenTheLimitPasses) {
    const pid_t child = fork();
    if (child == 0) {
        pause();
        _exit(0);
    }
    ASSERT_GT(child, 0);
    {
        zol::_ProcSlayer patient(child, 60000);
        EXPECT_TRUE(patient.wait(0));
    }  // stopped before its limit: no kill
    // With WNOHANG, 0 means the child exists and has not ended, so the later blocks can still use
    // it.
    EXPECT_EQ(waitpid(child, nullptr, WNOHANG), 0);
    {
        zol::_ProcSlayer noLimit(child, 0xffffffff);
        EXPECT_FALSE(noLimit.wait(0));  // no thread at all
    }
    {
        zol::_ProcSlayer quick(child, 50);
        // Waits for the timer thread to finish; leaving the block at once would stop it before its
        // limit, as with the patient one.
        quick.wait(zol::kWaitForever);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

}  // namespace

// Annotation contents compressed by the worker pool are the very bytes compressed at once,
// whatever the order the texts finish in, and nothing is lost when the pool goes.
#include "report/annotation.h"
#include "report/content_compression.h"
#include "report/gzip.h"
#include "support/seam_observer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using zol::reporter::Annotation;
using zol::reporter::compressLater;
using zol::reporter::ContentCompressionPool;
using zol::reporter::gzipCompress;
using zol::reporter::PendingContent;
using zol::seam::Point;

namespace {

// Texts of very different sizes, so they finish out of order: some too short to be worth
// handing over, one beyond what the queue takes at once.
std::vector<std::string> texts() {
    std::vector<std::string> all;
    for (int i = 0; i < 400; ++i) {
        std::string text = "line " + std::to_string(i) + "\n";
        for (int j = 0; j < (i * 37) % 300; ++j) text += "at frame " + std::to_string(j) + "\n";
        all.push_back(text);
    }
    all.emplace_back(40 << 20, 'x');
    all.emplace_back("");
    return all;
}

TEST(ContentCompression, PoolGivesTheSameBytesAsCompressingAtOnce) {
    const std::vector<std::string> all = texts();
    std::vector<std::unique_ptr<Annotation>> annotations;
    {
        ContentCompressionPool pool(3);
        for (const std::string& text : all) {
            annotations.push_back(std::make_unique<Annotation>("a"));
            annotations.back()->setContent(text, "text/plain");
            EXPECT_EQ(annotations.back()->hasContent(), !text.empty());
        }
        // Half are read while the pool runs, in reverse order; the rest after it is gone.
        for (std::size_t i = all.size() / 2; i-- > 0;)
            EXPECT_EQ(annotations[i]->gzipContent(), gzipCompress(all[i])) << i;
    }
    for (std::size_t i = all.size() / 2; i < all.size(); ++i)
        EXPECT_EQ(annotations[i]->gzipContent(), gzipCompress(all[i])) << i;
}

TEST(ContentCompression, ALaterSettingReplacesAContentStillBeingCompressed) {
    ContentCompressionPool pool(2);
    const std::string first(100000, 'a');
    Annotation annotation("a");
    annotation.setContent(first, "text/plain");
    annotation.setContent("second text, long enough to be handed to the pool at all", "text/csv");
    EXPECT_EQ(annotation.gzipContent(), gzipCompress("second text, long enough to be handed to the pool at all"));

    annotation.setContent(first, "text/plain");
    zol::reporter::FileInfo info;
    info.file = "https://example.invalid/log.txt";
    info.link_file = true;
    annotation.setFile(info);
    EXPECT_FALSE(annotation.hasContent());
    EXPECT_EQ(annotation.fileInfo().content, "");

    annotation.setContent(first, "text/plain");
    Annotation copy("b");
    copy.setFile(annotation.fileInfo());  // a merge copies the finished bytes
    EXPECT_EQ(copy.gzipContent(), gzipCompress(first));
}

TEST(ContentCompression, WithoutAPoolEverythingIsCompressedAtOnce) {
    EXPECT_EQ(zol::reporter::compressLater(std::string(100000, 'a')), nullptr);
    ContentCompressionPool none(0);
    EXPECT_EQ(zol::reporter::compressLater(std::string(100000, 'a')), nullptr);
    Annotation annotation("a");
    annotation.setContent("text", "text/plain");
    EXPECT_EQ(annotation.gzipContent(), gzipCompress("text"));
}

// A system that refuses the pool some or all of its threads loses nothing: the threads it gave
// do the work, and without any the callers compress their texts themselves.
TEST(ContentCompression, RefusedThreadsLeaveTheWorkToTheOthersOrToTheCallers) {
    std::vector<std::string> all;
    for (int i = 0; i < 300; ++i) all.push_back(std::string(3000 + i * 10, 'a' + i % 26));
    for (const std::size_t allowed : {0u, 1u}) {
        SCOPED_TRACE(allowed);
        vxtest::RefusedThreads refused(allowed);
        std::vector<std::unique_ptr<Annotation>> annotations;
        {
            ContentCompressionPool pool(3);
            EXPECT_EQ(refused.refused(), 1u);  // no thread is asked for after a refusal
            EXPECT_EQ(compressLater(all.front()) == nullptr, allowed == 0);
            for (const std::string& text : all) {
                annotations.push_back(std::make_unique<Annotation>("a"));
                annotations.back()->setContent(text, "text/plain");
            }
        }
        for (std::size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(annotations[i]->gzipContent(), gzipCompress(all[i])) << i;
    }
}

// A pool made while another runs starts nothing, and its end leaves the running one be.
TEST(ContentCompression, ASecondPoolLeavesTheRunningOneBe) {
    const std::string text(100000, 'a');
    ContentCompressionPool running(2);
    {
        ContentCompressionPool second(2);
        EXPECT_NE(zol::reporter::compressLater(text), nullptr);
    }
    auto pending = zol::reporter::compressLater(text);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->take(), gzipCompress(text));
}

// Texts waited for on several threads at once, while the pool goes: each gets its bytes.
TEST(ContentCompression, TextsAreTakenOnOtherThreadsWhileThePoolEnds) {
    std::vector<std::string> all;
    for (int i = 0; i < 64; ++i) all.push_back(std::string(5000 + i * 100, 'a' + i % 26));
    std::vector<std::unique_ptr<Annotation>> annotations;
    std::vector<std::thread> readers;
    std::vector<int> wrong(all.size(), 0);
    {
        ContentCompressionPool pool(3);
        for (const std::string& text : all) {
            annotations.push_back(std::make_unique<Annotation>("a"));
            annotations.back()->setContent(text, "text/plain");
        }
        for (std::size_t t = 0; t < 4; ++t)
            readers.emplace_back([&, t] {
                for (std::size_t i = t; i < all.size(); i += 4)
                    wrong[i] = annotations[i]->gzipContent() != gzipCompress(all[i]);
            });
    }
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong, std::vector<int>(all.size(), 0));
}

// Stops the first thread that reaches the point there until released, so that a test can end
// the pool exactly then.
class MomentGate : public zol::seam::Observer {
public:
    explicit MomentGate(Point moment) : moment_(moment) {}

    bool reached(Point point) override {
        if (point == moment_ && !stopped_.exchange(true)) {
            reached_.set_value();
            released_.get_future().wait();
        }
        return false;
    }
    void waitUntilReached() { reached_.get_future().wait(); }
    void release() { released_.set_value(); }

private:
    const Point moment_;
    std::atomic<bool> stopped_{false};
    std::promise<void> reached_;
    std::promise<void> released_;
    vxtest::SeamScope scope_{*this};
};

// A reader that found its text unfinished and is held just before it waits: the pool finishes
// the text and ends meanwhile, and the reader still gets its bytes.
TEST(ContentCompression, AReaderHeldBeforeItsWaitOutlivesThePool) {
    const std::string text(5000, 'a');  // one small text: a lone worker waits for more
    auto pool = std::make_unique<ContentCompressionPool>(1);
    const std::shared_ptr<PendingContent> pending = compressLater(text);
    ASSERT_NE(pending, nullptr);
    std::string taken;
    {
        MomentGate gate(Point::compression_text_unfinished);
        std::thread reader([&] { taken = pending->take(); });
        gate.waitUntilReached();
        pool.reset();
        gate.release();
        reader.join();
    }
    EXPECT_EQ(taken, gzipCompress(text));
}

// A text handed over on another thread just as the pool ends is left to its caller.
TEST(ContentCompression, ATextHandedOverWhileThePoolEndsIsLeftToItsCaller) {
    const std::string text(5000, 'a');
    auto pool = std::make_unique<ContentCompressionPool>(1);
    std::shared_ptr<PendingContent> pending;
    {
        MomentGate gate(Point::compression_pool_found);
        std::thread writer([&] { pending = compressLater(text); });
        gate.waitUntilReached();
        pool.reset();
        gate.release();
        writer.join();
    }
    EXPECT_EQ(pending, nullptr);
    EXPECT_EQ(compressLater(text), nullptr);
}

}  // namespace

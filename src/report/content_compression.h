// Compressing annotation contents on worker threads while the reports are still being read.
//
// Every annotation content is one independent gzip stream, and the writer needs them only in
// document order at the end, so a push hands the texts to a small pool and goes on reading.
// Each stream is the same bytes whichever thread makes it. Without a running pool (tests,
// other commands, a single core) texts are compressed at once on the caller's thread.
#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace zol::reporter {

class PendingContent;
std::shared_ptr<PendingContent> compressLater(std::string_view text);

struct CompressionWorkers;

// One text on its way to gzip bytes.
class PendingContent {
public:
    // Waits until the bytes are ready and hands them over (once); rethrows a failure of the
    // compression. May be called on any thread.
    std::string take();

private:
    friend struct CompressionWorkers;
    friend std::shared_ptr<PendingContent> compressLater(std::string_view text);
    // The pool it was queued on: every text shares it, so a reader may still wait on the pool
    // while its owner ends it.
    std::shared_ptr<CompressionWorkers> pool_;
    std::string text_;
    std::string gzip_;
    std::exception_ptr failure_;
    std::atomic<bool> done_{false};
};

// The pool while it lives: made for one push, its destructor finishes every queued text. One
// pool runs at a time: a pool made while another runs starts nothing and leaves that one be.
// Texts still waiting to be taken keep what they need of it after it ends.
class ContentCompressionPool {
public:
    // Uses at most `workers` threads, fewer when the system refuses some; none gives no pool
    // (everything stays on the caller).
    explicit ContentCompressionPool(unsigned workers);
    ~ContentCompressionPool();
    ContentCompressionPool(const ContentCompressionPool&) = delete;
    ContentCompressionPool& operator=(const ContentCompressionPool&) = delete;

private:
    void stop();

    std::shared_ptr<CompressionWorkers> workers_;  // the running pool, when this one started it
};

// Queues the text for compression on the running pool and returns its handle; returns null
// when there is no pool, or when so much text is already waiting that the caller had better
// compress this one itself (which also bounds the memory the queue takes), or when the pool
// is ending. May be called on any thread.
std::shared_ptr<PendingContent> compressLater(std::string_view text);

}  // namespace zol::reporter

// The worker pool behind compressLater.
#include "report/content_compression.h"

#include "report/gzip.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace zol::reporter {
namespace {

// Text waiting beyond this is compressed by the caller: the queue never holds more raw text.
constexpr std::size_t kMaxQueuedBytes = 4 << 20;
// Texts this short cost less to compress at once than to hand over.
constexpr std::size_t kMinQueuedText = 64;
// Texts are handed over in batches: waking a thread for each small text cost more than the
// compression it saved.
constexpr std::size_t kBatchTexts = 256;
constexpr std::size_t kBatchBytes = 2 << 20;

struct Pool {
    std::mutex mutex;
    std::condition_variable work;  // a batch is ready, someone waits for a text, or closing
    std::condition_variable done;  // texts were finished while someone waited for one
    std::deque<std::shared_ptr<PendingContent>> queue;
    std::size_t queuedBytes = 0;
    std::size_t idleWorkers = 0;
    std::size_t waiting = 0;  // callers of take() waiting for a text
    bool draining = false;    // someone needs a result: work on whatever is queued
    bool closing = false;
    std::vector<std::thread> threads;

    bool batchReady() const {
        return !queue.empty() && (queue.size() >= kBatchTexts || queuedBytes >= kBatchBytes || draining || closing);
    }
};

// The running pool; guarded by the pool's own mutex once made.
Pool* gPool = nullptr;

}  // namespace

std::string PendingContent::take()
{
    Pool* pool = gPool;
    if (pool != nullptr) {
        std::unique_lock lock(pool->mutex);
        if (!done_) {
            // From now on results are wanted: the workers no longer wait for full batches.
            pool->draining = true;
            pool->work.notify_all();
            ++pool->waiting;
            pool->done.wait(lock, [this] { return done_; });
            --pool->waiting;
        }
    }
    if (failure_)
        std::rethrow_exception(failure_);
    return std::move(gzip_);
}

ContentCompressionPool::ContentCompressionPool(unsigned workers)
{
    if (workers == 0 || gPool != nullptr)
        return;
    auto* pool = new Pool;
    for (unsigned i = 0; i < workers; ++i) {
        pool->threads.emplace_back([pool] {
            std::vector<std::shared_ptr<PendingContent>> batch;
            std::unique_lock lock(pool->mutex);
            for (;;) {
                ++pool->idleWorkers;
                pool->work.wait(lock, [pool] { return pool->closing || pool->batchReady(); });
                --pool->idleWorkers;
                if (pool->queue.empty())
                    return;  // closing, and nothing left (batchReady holds only with texts queued)
                while (!pool->queue.empty() && batch.size() < kBatchTexts) {
                    pool->queuedBytes -= pool->queue.front()->text_.size();
                    batch.push_back(std::move(pool->queue.front()));
                    pool->queue.pop_front();
                }
                lock.unlock();
                for (const std::shared_ptr<PendingContent>& job : batch) {
                    try {
                        job->gzip_ = gzipCompress(job->text_);
                    } catch (...) {
                        job->failure_ = std::current_exception();
                    }
                    std::string().swap(job->text_);
                }
                lock.lock();
                for (const std::shared_ptr<PendingContent>& job : batch)
                    job->done_ = true;
                batch.clear();
                if (pool->waiting > 0)
                    pool->done.notify_all();
            }
        });
    }
    gPool = pool;
}

ContentCompressionPool::~ContentCompressionPool()
{
    Pool* pool = gPool;
    if (pool == nullptr)
        return;
    {
        std::lock_guard lock(pool->mutex);
        pool->closing = true;
    }
    pool->work.notify_all();
    for (std::thread& thread : pool->threads)
        thread.join();
    // Every handle was finished by the workers before they stopped, so take() no longer waits.
    gPool = nullptr;
    delete pool;
}

std::shared_ptr<PendingContent> compressLater(std::string_view text)
{
    Pool* pool = gPool;
    if (pool == nullptr || text.size() < kMinQueuedText)
        return nullptr;
    {
        std::lock_guard lock(pool->mutex);
        if (pool->queuedBytes + text.size() > kMaxQueuedBytes)
            return nullptr;
        pool->queuedBytes += text.size();  // counted now, so the copy below needs no lock
    }
    std::shared_ptr<PendingContent> job;
    try {
        job = std::make_shared<PendingContent>();
        job->text_.assign(text);
    } catch (...) {
        std::lock_guard lock(pool->mutex);
        pool->queuedBytes -= text.size();
        throw;
    }
    bool wake = false;
    {
        std::lock_guard lock(pool->mutex);
        pool->queue.push_back(job);
        wake = pool->idleWorkers > 0 && pool->batchReady();
    }
    if (wake)
        pool->work.notify_one();
    return job;
}

}  // namespace zol::reporter

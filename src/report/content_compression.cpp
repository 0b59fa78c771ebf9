// The worker pool behind compressLater.
#include "report/content_compression.h"

#include "process/helper_thread.h"
#include "process/seam.h"
#include "report/gzip.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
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

}  // namespace

struct CompressionWorkers {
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
    void runWorker();
};

namespace {

// The running pool, if any: set by the pool that started it, cleared when that one ends.
std::mutex gRunningMutex;
std::shared_ptr<CompressionWorkers> gRunning;

std::shared_ptr<CompressionWorkers> runningPool()
{
    std::lock_guard lock(gRunningMutex);
    return gRunning;
}

}  // namespace

std::string PendingContent::take()
{
    if (!done_.load(std::memory_order_acquire)) {
        seam::reached(seam::Point::compression_text_unfinished);
        // The pool may end meanwhile; this text holds it, and it finishes every text it took.
        CompressionWorkers& pool = *pool_;
        std::unique_lock lock(pool.mutex);
        // From now on results are wanted: the workers no longer wait for full batches.
        pool.draining = true;
        pool.work.notify_all();
        ++pool.waiting;
        pool.done.wait(lock, [this] { return done_.load(std::memory_order_relaxed); });
        --pool.waiting;
    }
    if (failure_)
        std::rethrow_exception(failure_);
    return std::move(gzip_);
}

void CompressionWorkers::runWorker()
{
    std::vector<std::shared_ptr<PendingContent>> batch;
    std::unique_lock lock(mutex);
    for (;;) {
        ++idleWorkers;
        work.wait(lock, [this] { return closing || batchReady(); });
        --idleWorkers;
        if (queue.empty())
            return;  // closing, and nothing left (batchReady holds only with texts queued)
        while (!queue.empty() && batch.size() < kBatchTexts) {
            queuedBytes -= queue.front()->text_.size();
            batch.push_back(std::move(queue.front()));
            queue.pop_front();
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
            job->done_.store(true, std::memory_order_release);
        batch.clear();
        if (waiting > 0)
            done.notify_all();
    }
}

ContentCompressionPool::ContentCompressionPool(unsigned workers)
{
    if (workers == 0)
        return;
    auto pool = std::make_shared<CompressionWorkers>();
    {
        std::lock_guard lock(gRunningMutex);
        if (gRunning)
            return;  // another pool runs: this one owns nothing
        gRunning = pool;
    }
    workers_ = pool;
    try {
        pool->threads.reserve(workers);
        for (unsigned i = 0; i < workers; ++i) {
            std::optional<std::thread> thread = startHelperThread([raw = pool.get()] { raw->runWorker(); });
            if (!thread)
                break;  // the threads the system gave do the work; with none, the callers do
            pool->threads.push_back(std::move(*thread));
        }
    } catch (...) {
        stop();
        throw;
    }
    if (pool->threads.empty())
        stop();  // no pool after all: texts stay with their callers
}

ContentCompressionPool::~ContentCompressionPool()
{
    if (workers_)
        stop();
}

void ContentCompressionPool::stop()
{
    {
        std::lock_guard lock(gRunningMutex);
        gRunning.reset();  // texts from now on are compressed by their callers
    }
    {
        std::lock_guard lock(workers_->mutex);
        workers_->closing = true;
    }
    workers_->work.notify_all();
    // The workers leave once every queued text is finished; readers still waiting hold the pool.
    for (std::thread& thread : workers_->threads)
        thread.join();
    // A pool the system gave no thread finishes here what was queued before it ended.
    if (workers_->threads.empty())
        workers_->runWorker();
    workers_.reset();
}

std::shared_ptr<PendingContent> compressLater(std::string_view text)
{
    if (text.size() < kMinQueuedText)
        return nullptr;
    std::shared_ptr<CompressionWorkers> pool = runningPool();
    if (!pool)
        return nullptr;
    seam::reached(seam::Point::compression_pool_found);
    {
        std::lock_guard lock(pool->mutex);
        if (pool->closing || pool->queuedBytes + text.size() > kMaxQueuedBytes)
            return nullptr;
        pool->queuedBytes += text.size();  // counted now, so the copy below needs no lock
    }
    std::shared_ptr<PendingContent> job;
    try {
        job = std::make_shared<PendingContent>();
        job->text_.assign(text);
        job->pool_ = pool;
    } catch (...) {
        std::lock_guard lock(pool->mutex);
        pool->queuedBytes -= text.size();
        throw;
    }
    bool wake = false;
    {
        std::lock_guard lock(pool->mutex);
        // Ended while the text was copied: its workers may be gone already.
        if (pool->closing) {
            pool->queuedBytes -= text.size();
            return nullptr;
        }
        pool->queue.push_back(job);
        wake = pool->idleWorkers > 0 && pool->batchReady();
    }
    if (wake)
        pool->work.notify_one();
    return job;
}

}  // namespace zol::reporter

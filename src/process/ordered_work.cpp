// The threads behind makeInOrder.
#include "process/ordered_work.h"

#include "process/helper_thread.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zol {
namespace {

constexpr unsigned kMaxHelpers = 4;

// Shared by the workers and the calling thread, which touch it only under `mutex` once the workers
// run. Both sides wait on the one condition, for different things, so each change wakes all of
// them.
struct Pieces {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<std::string>> made;
    std::vector<std::exception_ptr> failures;
    std::size_t next = 0;  // the next piece to start
    std::size_t used = 0;  // pieces handed to `use`
    bool stopping = false;
};

}  // namespace

unsigned helperThreadsForThisMachine() {
    cpu_set_t usable;
    CPU_ZERO(&usable);
    // A failed call counts as no cores to spare.
    if (::sched_getaffinity(0, sizeof usable, &usable) != 0) return 0;
    const int cores = CPU_COUNT(&usable);
    // Two cores stay free of helpers: 2 cores give 0, 5 give 3, and 8 give 4, the cap.
    return cores <= 2 ? 0 : std::min<unsigned>(kMaxHelpers, static_cast<unsigned>(cores - 2));
}

void makeInOrder(std::size_t count, unsigned workers, std::size_t ahead,
                 const std::function<std::string(std::size_t)>& make,
                 const std::function<void(std::string&&)>& use) {
    // No piece may be made before its turn would leave every thread waiting for the others.
    if (ahead == 0) throw std::invalid_argument("makeInOrder: at least one piece must be made ahead");
    const auto makeHere = [&] {
        for (std::size_t i = 0; i < count; ++i) use(make(i));
    };
    if (workers == 0 || count < 2) return makeHere();
    Pieces pieces;
    pieces.made.resize(count);
    pieces.failures.resize(count);
    auto work = [&] {
        std::unique_lock lock(pieces.mutex);
        for (;;) {
            pieces.changed.wait(lock, [&] {
                // The window bounds how many finished pieces pile up: with `ahead` 3 and none
                // used, pieces 0 to 2 may start, and piece 3 waits until `used` is 1.
                return pieces.stopping || pieces.next >= count || pieces.next < pieces.used + ahead;
            });
            if (pieces.stopping || pieces.next >= count) return;
            const std::size_t i = pieces.next++;
            lock.unlock();
            std::string piece;
            std::exception_ptr failure;
            try {
                piece = make(i);
            } catch (...) {
                // An exception leaving a thread's body would end the process, so it is kept for
                // the calling thread.
                failure = std::current_exception();
            }
            lock.lock();
            // Set after a failure too, with an empty string: the calling thread waits for this
            // alone.
            pieces.made[i] = std::move(piece);
            pieces.failures[i] = failure;
            pieces.changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    // Stops and joins the threads however the loop below ends.
    struct Join {
        // Declared after `pieces` and `threads`, so it is destroyed before them, while the workers
        // still refer to both. A `make` already running is waited for, not cut short.
        Pieces& pieces;
        std::vector<std::thread>& threads;
        ~Join() {
            {
                std::lock_guard lock(pieces.mutex);
                pieces.stopping = true;
            }
            pieces.changed.notify_all();
            for (std::thread& thread : threads) thread.join();
        }
    } join{pieces, threads};
    // Reserved first, so that no push_back allocates, and perhaps throws, while holding a thread
    // not yet joined.
    threads.reserve(workers);
    for (unsigned w = 0; w < workers; ++w) {
        std::optional<std::thread> thread = startHelperThread(work);
        if (!thread) break;  // the threads the system gave make every piece
        threads.push_back(std::move(*thread));
    }
    if (threads.empty()) return makeHere();
    for (std::size_t i = 0; i < count; ++i) {
        std::string piece;
        {
            std::unique_lock lock(pieces.mutex);
            pieces.changed.wait(lock, [&] { return pieces.made[i].has_value(); });
            // Failures surface in order: if piece 5 fails, 0 to 4 have gone to `use` before the
            // throw.
            if (pieces.failures[i]) std::rethrow_exception(pieces.failures[i]);
            piece = std::move(*pieces.made[i]);
            pieces.made[i].reset();
            ++pieces.used;
        }
        pieces.changed.notify_all();
        // Called without the lock, so the workers go on meanwhile.
        use(std::move(piece));
    }
}

}  // namespace zol

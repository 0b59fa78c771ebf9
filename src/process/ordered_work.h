// Work cut into pieces that are made on several threads and used in their order.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace zol {

// The helper threads worth starting beside the main thread on the cores this process may use:
// none on one or two cores, else a few, leaving a core to the main thread and one to reading.
unsigned helperThreadsForThisMachine();

// Makes pieces 0 to count-1 with `make` on up to `workers` threads and hands each to `use` on
// the calling thread, in order, with at most `ahead` pieces made before their turn (so memory
// stays bounded; `ahead` 0 is refused with std::invalid_argument). With no workers (none asked
// for, or the system refused every thread) everything runs on the calling thread. A failure of
// `make` or `use` stops the work and is raised from the call.
void makeInOrder(std::size_t count, unsigned workers, std::size_t ahead,
                 const std::function<std::string(std::size_t)>& make,
                 const std::function<void(std::string&&)>& use);

}  // namespace zol

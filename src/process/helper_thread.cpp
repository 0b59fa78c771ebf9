// Helper threads that may be refused.
#include "process/helper_thread.h"

#include "process/seam.h"

#include <system_error>

namespace zol {

std::optional<std::thread> startHelperThread(std::function<void()> body) {
    if (seam::reached(seam::Point::thread_start)) return std::nullopt;
    try {
        return std::thread(std::move(body));
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

}  // namespace zol

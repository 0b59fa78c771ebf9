// Starting the client's own helper threads, which a system at its process limit refuses.
#pragma once

#include <functional>
#include <optional>
#include <thread>

namespace zol {

// Starts `body` on a new thread. Empty when the system refuses one (EAGAIN near a process or
// thread limit): the helpers only make the client faster, so the caller then does the work
// itself.
std::optional<std::thread> startHelperThread(std::function<void()> body);

}  // namespace zol

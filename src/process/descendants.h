// The processes a process started, and what they started in turn, found through the parent
// links of /proc: a command that stays in the client's process group has no group of its own
// that a signal could reach at once.
#pragma once

#include <cstddef>

#include <sys/types.h>

namespace zol {

// The most processes one look finds.
inline constexpr std::size_t kMaxDescendants = 1024;

// Fills `found` with the ids of the living (not yet reaped zombie excluded) descendants of
// `ancestor`, at most `capacity`, and returns their count. `zombies`, when given, gets those of
// them that have ended and wait to be reaped by their parent (`zombieCount` their count), which
// `found` leaves out. Async-signal-safe: only system calls, no allocation.
std::size_t findDescendants(pid_t ancestor, pid_t* found, std::size_t capacity, pid_t* zombies = nullptr,
                            std::size_t* zombieCount = nullptr);

}  // namespace zol

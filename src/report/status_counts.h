// The per-status case counts and total duration of a suite's subtree.
#pragma once

#include <cstdint>

namespace zol::reporter {

// Ignored cases are counted nowhere (their durations still add to `total`).
struct StatusCounts {
    std::uint64_t unknown = 0;  // status 0 and every value outside 0..6
    std::uint64_t in_progress = 0;
    std::uint64_t failed = 0;
    std::uint64_t passed = 0;
    std::uint64_t not_applicable = 0;
    std::uint64_t errored = 0;
    double total = 0;  // milliseconds

    bool operator==(const StatusCounts&) const = default;
};

}  // namespace zol::reporter

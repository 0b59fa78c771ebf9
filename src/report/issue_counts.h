// The counts of static-analysis issues by severity, as summed over annotations, cases and suites.
#pragma once

#include <cstdint>

namespace zol::reporter {

struct IssueCounts {
    std::uint64_t high = 0;
    std::uint64_t medium = 0;
    std::uint64_t low = 0;

    IssueCounts& operator+=(const IssueCounts& other)
    {
        high += other.high;
        medium += other.medium;
        low += other.low;
        return *this;
    }
    bool operator==(const IssueCounts&) const = default;
};

}  // namespace zol::reporter

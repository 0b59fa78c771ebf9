// Counts and sums that stop at the largest value instead of wrapping round to a small one.
#pragma once

#include <cstdint>
#include <limits>

namespace zol {

inline std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    return a > kMax - b ? kMax : a + b;
}

}  // namespace zol

// Counts and sums that stop at the largest value instead of wrapping round to a small one.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace zol {

inline std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    return a > kMax - b ? kMax : a + b;
}

// Finite values never add up to an infinity: the sum stops at the largest finite value of its
// sign (a total of durations is written as a number, and "inf" is none).
template <std::floating_point T>
T saturatingAdd(T a, T b) {
    const T sum = a + b;
    if (std::isinf(sum) && std::isfinite(a) && std::isfinite(b))
        return std::copysign(std::numeric_limits<T>::max(), sum);
    return sum;
}

}  // namespace zol

// The most heap memory a piece of code holds at once, for tests that hold a large input to a
// few copies. Counted from the sanitizers' allocation hooks, so only the sanitizer builds (the
// test and ThreadSanitizer builds) can tell; elsewhere a test skips itself.
#pragma once

#include <cstddef>

namespace vxtest {

class HeapPeak {
public:
    // True when this build counts allocations.
    static bool available();

    // Counts from now on; one meter at a time.
    HeapPeak();
    ~HeapPeak();
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;

    // The most bytes held at once since the start, beyond what was held then. Memory mapped
    // outside the heap (the XML element tree's text) is not counted.
    std::size_t bytes() const;
};

}  // namespace vxtest

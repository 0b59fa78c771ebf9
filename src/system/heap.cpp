// Start-up tuning of the C library's heap.
#include "system/heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace zol {
namespace {

constexpr int kReserve = 1 << 30;
// The C library's default padding of each growth of the heap.
constexpr int kDefaultTopPad = 128 << 10;
constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Requests below this come from the heap, so they share its huge pages (the C library's
// largest allowed value).
constexpr int kMmapThreshold = 32 << 20;
// A large block taken from the heap to make it grow; above the default mapping threshold.
constexpr std::size_t kProbe = std::size_t(1) << 20;

// Reserving address space counts against a limit on it or on data; under a tight one the
// reserve could make a later large allocation fail, so it is only made under generous limits.
bool limitsAllowReserve()
{
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        struct rlimit limit {};
        if (::getrlimit(resource, &limit) != 0)
            return false;
        if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < 8 * static_cast<rlim_t>(kReserve))
            return false;
    }
    return true;
}

}  // namespace

void reserveHugePageHeap()
{
    if (!limitsAllowReserve())
        return;
    // Keep the top of the heap when objects are freed, or the reserve goes at the first free.
    if (!::mallopt(M_TRIM_THRESHOLD, INT_MAX) || !::mallopt(M_MMAP_THRESHOLD, kMmapThreshold))
        return;
    ::mallopt(M_TOP_PAD, kReserve);
    void* before = ::sbrk(0);
    void* probe = std::malloc(kProbe);
    void* after = ::sbrk(0);
    ::mallopt(M_TOP_PAD, kDefaultTopPad);
    std::free(probe);
    if (probe == nullptr || before == reinterpret_cast<void*>(-1) || after <= before)
        return;
    const auto first = (reinterpret_cast<std::uintptr_t>(before) + kHugePage - 1) / kHugePage * kHugePage;
    const auto last = reinterpret_cast<std::uintptr_t>(after) / kHugePage * kHugePage;
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // advice only
}

}  // namespace zol

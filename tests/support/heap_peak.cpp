// Heap counting through the allocation hooks of AddressSanitizer and ThreadSanitizer.
#include "support/heap_peak.h"

#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VX_HEAP_HOOKS 1
// The sanitizers' runtimes have these; GCC ships no header that declares them.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}
#endif

namespace vxtest {
namespace {

std::atomic<bool> gCounting{false};
std::atomic<std::int64_t> gHeld{0};  // since the start; frees of older blocks take it below 0
std::atomic<std::int64_t> gPeak{0};

#ifdef VX_HEAP_HOOKS
void allocated(const volatile void*, std::size_t size) {
    if (!gCounting.load(std::memory_order_relaxed)) return;
    const std::int64_t held = gHeld.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
    std::int64_t peak = gPeak.load();
    while (held > peak && !gPeak.compare_exchange_weak(peak, held)) {
    }
}

// Called before the block is freed, so its size can still be asked for.
void freed(const volatile void* pointer) {
    if (!gCounting.load(std::memory_order_relaxed) || pointer == nullptr) return;
    gHeld.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(pointer)));
}

bool installHooks() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(allocated, freed) != 0;
    return installed;
}
#endif

}  // namespace

bool HeapPeak::available() {
#ifdef VX_HEAP_HOOKS
    return installHooks();
#else
    return false;
#endif
}

HeapPeak::HeapPeak() {
    gHeld = 0;
    gPeak = 0;
    gCounting = available();
}

HeapPeak::~HeapPeak() { gCounting = false; }

std::size_t HeapPeak::bytes() const { return static_cast<std::size_t>(gPeak.load()); }

}  // namespace vxtest

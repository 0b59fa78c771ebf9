// Anonymous mappings aligned to the huge-page size and advised to use huge pages.
#include "xml/xml_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace zol {

MappedRegion::MappedRegion(std::size_t size, bool huge_pages) {
    if (!huge_pages) {
        void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        data_ = static_cast<char*>(mapped);
        size_ = size;
        return;
    }
    size = (size + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
    // Map one huge page more, then cut the ends so the region starts on a huge-page boundary.
    void* mapped = ::mmap(nullptr, size + kHugePageSize, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    char* start = static_cast<char*>(mapped);
    char* aligned = reinterpret_cast<char*>(
        (reinterpret_cast<std::uintptr_t>(start) + kHugePageSize - 1) / kHugePageSize * kHugePageSize);
    if (aligned > start) ::munmap(start, static_cast<std::size_t>(aligned - start));
    char* end = start + size + kHugePageSize;
    if (end > aligned + size) ::munmap(aligned + size, static_cast<std::size_t>(end - (aligned + size)));
    ::madvise(aligned, size, MADV_HUGEPAGE);  // only advice: ordinary pages work as well
    data_ = aligned;
    size_ = size;
}

MappedRegion::~MappedRegion() {
    if (data_ != nullptr) ::munmap(data_, size_);
}

void MappedRegion::decommit() {
    if (data_ == nullptr) return;
    ::madvise(data_, size_, MADV_DONTNEED);
    // Should the system refuse, the pages read as zeros: still no other data at these addresses.
    ::mprotect(data_, size_, PROT_NONE);
}

}  // namespace zol

// Large zero-filled memory regions for the element tree, backed by huge pages where the
// system allows: a big report touches a few hundred megabytes once, and with ordinary pages
// the page faults would cost more than the parsing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace zol {

// The size of a transparent huge page on the systems the client runs on.
inline constexpr std::size_t kHugePageSize = std::size_t(2) << 20;

class MappedRegion {
public:
    MappedRegion() = default;
    // At least `size` bytes, zero until written; only touched pages take memory. With
    // `huge_pages`, the region is aligned for and advised to use huge pages.
    MappedRegion(std::size_t size, bool huge_pages);
    ~MappedRegion();
    MappedRegion(MappedRegion&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    MappedRegion& operator=(MappedRegion&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }

    char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Runs of T handed out from regions of a few megabytes; nothing moves once handed out.
// The runs come zero-filled, which is the empty state of every T stored this way.
template <typename T>
class BlockArena {
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);

public:
    T* allocate(std::size_t count) {
        if (blocks_.empty() || used_ + count > capacity_) {
            // Small documents stay small; large ones get blocks of huge pages.
            const std::size_t doublings = std::min<std::size_t>(blocks_.size(), kDoublings);
            const std::size_t bytes = kFirstBlockBytes << doublings;
            blocks_.emplace_back(std::max(bytes, count * sizeof(T)), bytes >= kMaxBlockBytes);
            capacity_ = blocks_.back().size() / sizeof(T);
            used_ = 0;
        }
        T* run = reinterpret_cast<T*>(blocks_.back().data()) + used_;
        used_ += count;
        for (std::size_t i = 0; i < count; ++i) new (run + i) T;
        return run;
    }
    // Gives back the unused tail of the last run (for runs sized by an upper bound).
    void shrinkLast(std::size_t unused) { used_ -= unused; }

private:
    static constexpr std::size_t kFirstBlockBytes = 64 << 10;
    static constexpr std::size_t kMaxBlockBytes = 4 << 20;
    static constexpr std::size_t kDoublings = 6;  // 64 KiB doubled six times is 4 MiB
    static_assert((kFirstBlockBytes << kDoublings) == kMaxBlockBytes);
    std::vector<MappedRegion> blocks_;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace zol

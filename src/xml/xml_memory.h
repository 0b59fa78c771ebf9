// Large zero-filled memory regions for the element tree, backed by huge pages where the
// system allows: a big report touches a few hundred megabytes once, and with ordinary pages
// the page faults would cost more than the parsing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <mutex>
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
//
// Runs are handed out for numbered parts of a document (the root's children, in order), so a
// reader that is done with the parts up to some number can give their blocks back while the
// tree is still being built on another thread. The blocks holding anything of part 0 (the
// root's own element and attributes) and the block being filled are always kept.
template <typename T>
class BlockArena {
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);

public:
    T* allocate(std::size_t count) {
        if (blocks_.empty() || used_ + count > capacity_) openBlock(count);
        T* run = reinterpret_cast<T*>(blocks_.back().region.data()) + used_;
        used_ += count;
        last_part_ = part_;
        for (std::size_t i = 0; i < count; ++i) new (run + i) T;
        return run;
    }
    // Gives back the unused tail of the last run (for runs sized by an upper bound).
    void shrinkLast(std::size_t unused) { used_ -= unused; }

    // The part every run handed out from now on belongs to.
    void setPart(std::size_t part) { part_ = part; }
    // True when the run lies in the block being filled: only such a run may be used again by
    // a later part, as its block then stays until that part is released.
    bool inCurrentBlock(const T* run) const {
        if (blocks_.empty()) return false;
        const T* first = reinterpret_cast<const T*>(blocks_.back().region.data());
        return run >= first && run < first + capacity_;
    }
    // Notes that the current part uses a run of the block being filled.
    void touchCurrentBlock() { last_part_ = part_; }

    // Gives back the finished blocks that hold nothing of part 0 nor of a part after `part`.
    // May be called from another thread than the one handing out runs.
    void releaseThrough(std::size_t part) {
        std::lock_guard lock(mutex_);
        while (released_ + 1 < blocks_.size() && blocks_[released_].last_part <= part) {
            // Parts only grow, so the blocks with part 0 in them come first.
            if (blocks_[released_].first_part > 0) blocks_[released_].region = MappedRegion();
            ++released_;
        }
    }

private:
    struct Block {
        MappedRegion region;
        std::size_t first_part = 0;  // the part of the first run
        std::size_t last_part = 0;   // the last part with runs in it; set once the block is full
    };

    void openBlock(std::size_t count) {
        // Small documents stay small; large ones get blocks of huge pages.
        const std::size_t doublings = std::min<std::size_t>(blocks_.size(), kDoublings);
        const std::size_t bytes = kFirstBlockBytes << doublings;
        MappedRegion region(std::max(bytes, count * sizeof(T)), bytes >= kMaxBlockBytes);
        std::lock_guard lock(mutex_);
        if (!blocks_.empty()) blocks_.back().last_part = last_part_;
        blocks_.push_back(Block{std::move(region), part_, 0});
        capacity_ = blocks_.back().region.size() / sizeof(T);
        used_ = 0;
    }

    static constexpr std::size_t kFirstBlockBytes = 64 << 10;
    static constexpr std::size_t kMaxBlockBytes = 4 << 20;
    static constexpr std::size_t kDoublings = 6;  // 64 KiB doubled six times is 4 MiB
    static_assert((kFirstBlockBytes << kDoublings) == kMaxBlockBytes);
    std::mutex mutex_;  // guards blocks_ between the building thread and a releasing reader
    std::vector<Block> blocks_;
    std::size_t released_ = 0;  // blocks before this one are given back or kept for good
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    std::size_t part_ = 0;
    std::size_t last_part_ = 0;
};

}  // namespace zol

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

    // Gives the region's memory back to the system but keeps its addresses reserved, without
    // access, until the region is destroyed: no later mapping can be placed there, so a stale
    // pointer into the region faults instead of reading whatever came to live at its address.
    void decommit();

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

// The sizes of an arena's blocks: the first block, doubled with each further block up to the
// largest. Blocks of the largest size are backed by huge pages when that is a huge page or more.
struct BlockSizes {
    std::size_t first_bytes;
    std::size_t max_bytes;
};

// Small documents stay small; large ones get blocks of huge pages. Test and fuzz builds
// (VX_SMALL_XML_BLOCKS) use blocks of one page, so that small inputs cross many blocks and
// the release of blocks below is exercised by every document of a few kilobytes.
#ifdef VX_SMALL_XML_BLOCKS
inline constexpr BlockSizes kElementTreeBlocks{4 << 10, 4 << 10};
#else
inline constexpr BlockSizes kElementTreeBlocks{64 << 10, 4 << 20};
#endif

// Identifies one block of an arena for as long as the arena lives; never used again for
// another block, whatever addresses the system hands out.
using BlockId = std::size_t;

// Runs of T handed out from blocks of a few megabytes; nothing moves once handed out.
// The runs come zero-filled, which is the empty state of every T stored this way.
//
// Runs are handed out for numbered parts of a document (the root's children, in order), so a
// reader that is done with the parts up to some number can give their blocks back while the
// tree is still being built on another thread.
//
// The rule that makes giving back safe: a block is given back only when every run in it
// belongs to a part the reader is done with, and nothing outside such a part keeps a pointer
// into it. That holds because
//   - the blocks holding anything of part 0 (the root's own element and attributes) and the
//     block being filled are never given back;
//   - a run is reused by a later part (a repeated attribute value) only while it lies in the
//     block being filled, which `currentBlock()` tells by identity, never by address, and
//     `touchCurrentBlock()` then counts the block as used by that later part too;
//   - the tree's only link from one part into another is a child's link to its next sibling,
//     and the root's link to its first child, which the document moves past what is given
//     back (XmlDocument::releaseRootChildrenThrough);
//   - the reader gives back a part only once the part after it is complete (XmlContext).
// A block given back keeps its addresses reserved without access until the arena is gone
// (MappedRegion::decommit), so a pointer that broke this rule would fault at once rather than
// read another block's data.
template <typename T>
class BlockArena {
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);

public:
    explicit BlockArena(BlockSizes sizes = kElementTreeBlocks) : sizes_(sizes) {}
    BlockArena(const BlockArena&) = delete;
    BlockArena& operator=(const BlockArena&) = delete;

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
    // The block runs are handed out from now; it stays until the arena is gone or a part
    // after the current one is given back.
    BlockId currentBlock() const { return blocks_.size() - 1; }
    // Notes that the current part uses a run of the block being filled.
    void touchCurrentBlock() { last_part_ = part_; }

    // Gives back the finished blocks that hold nothing of part 0 nor of a part after `part`.
    // May be called from another thread than the one handing out runs.
    void releaseThrough(std::size_t part) {
        std::lock_guard lock(mutex_);
        while (released_ + 1 < blocks_.size() && blocks_[released_].last_part <= part) {
            // Parts only grow, so the blocks with part 0 in them come first.
            if (blocks_[released_].first_part > 0) blocks_[released_].region.decommit();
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
        std::size_t bytes = sizes_.first_bytes;
        for (std::size_t i = 0; i < blocks_.size() && bytes < sizes_.max_bytes; ++i) bytes *= 2;
        bytes = std::min(bytes, sizes_.max_bytes);
        const bool huge_pages = bytes == sizes_.max_bytes && bytes >= kHugePageSize;
        MappedRegion region(std::max(bytes, count * sizeof(T)), huge_pages);
        std::lock_guard lock(mutex_);
        if (!blocks_.empty()) blocks_.back().last_part = last_part_;
        blocks_.push_back(Block{std::move(region), part_, 0});
        capacity_ = blocks_.back().region.size() / sizeof(T);
        used_ = 0;
    }

    const BlockSizes sizes_;
    std::mutex mutex_;  // guards blocks_ between the building thread and a releasing reader
    std::vector<Block> blocks_;
    std::size_t released_ = 0;  // blocks before this one are given back or kept for good
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    std::size_t part_ = 0;
    std::size_t last_part_ = 0;
};

}  // namespace zol

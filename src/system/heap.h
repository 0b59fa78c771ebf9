// Start-up tuning of the C library's heap for reports of hundreds of megabytes.
#pragma once

namespace zol {

// Grows the heap once by a large, untouched reserve advised to use transparent huge pages, and
// keeps the C library from handing it back. A large report is read into millions of small
// objects; on hosts that give huge pages on request this saves a page fault per 4 KiB of them.
// Only address space is reserved: memory is taken as it is used. Does nothing where the heap
// cannot grow (another allocator, strict overcommit).
void reserveHugePageHeap();

}  // namespace zol

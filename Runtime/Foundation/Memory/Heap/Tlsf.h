#pragma once
// A two-level segregated-fit heap inside one memory region: constant-time
// allocate and free with 8-byte granularity, 32 second-level lists per
// first-level class, sizes up to 2^32. The control structure sits at the
// region's start, the pool behind it, ending in a zero-size sentinel block.
//
// Threading: none; the owner locks.
// Ownership: the region belongs to the caller; nothing here allocates.
#include <cstddef>

namespace tlsf
{
struct Control;

constexpr size_t kControlSize = 6536;  // sentinel, bitmaps and list heads
constexpr size_t kPoolOverhead = 16;   // the first header word and the end sentinel
constexpr size_t kBlockSizeMin = 24;
constexpr size_t kBlockOverhead = 8;   // bytes of a used block before its data

// Builds the control structure and one pool in the region; null (after a
// printed message) when the region is too small or too large.
Control* CreateWithPool(void* region, size_t bytes);
// The pool's first byte (for address-range tests of the owner).
void* GetPool(Control* control);

void* Memalign(Control* control, size_t alignment, size_t size);
// Keeps the block in place when it can; otherwise moves it. Null when no
// room is left (the old block is then untouched).
void* ReallocAligned(Control* control, void* pointer, size_t alignment, size_t size);
void Free(Control* control, void* pointer);
// The usable size of a block (0 for null).
size_t BlockSize(const void* pointer);

// 0 when consistent, else minus the number of problems found.
int Check(Control* control);

typedef void (*Walker)(void* pointer, size_t size, bool used, void* user);
// Visits every block of the pool; without a walker each block is printed.
void WalkPool(void* pool, Walker walker, void* user);
} // namespace tlsf

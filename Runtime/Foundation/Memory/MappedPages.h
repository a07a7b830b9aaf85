#pragma once
// Memory straight from the kernel for the heaps' own use: zero-filled
// anonymous pages, runs starting on a power-of-two boundary, and the
// lazily made tables the heaps look addresses up in.
// Threading: any thread; TableAt makes a table once, whichever thread comes
// first.
// Ownership: the caller unmaps what it maps, with the length it asked for
// (Unmap); tables are never unmapped.
#include <atomic>
#include <cstddef>
#include <new>

namespace mappedpages
{
// Zero-filled pages of at least `bytes`; null when the kernel has no room.
void* Map(size_t bytes);
// As Map, starting on a multiple of `alignment` (a power of two, whole
// 4 KB pages): one alignment more is mapped and both ends are trimmed.
void* MapAligned(size_t bytes, size_t alignment);
void Unmap(void* pages, size_t bytes);

// The table `slot` points to, mapped and zero-filled on first use; null
// when it cannot be mapped.
template <class Table>
Table* TableAt(std::atomic<Table*>& slot)
{
  Table* table = slot.load(std::memory_order_acquire);
  if (table != nullptr)
    return table;
  void* pages = Map(sizeof(Table));
  if (pages == nullptr)
    return nullptr;
  Table* fresh = new (pages) Table();
  if (slot.compare_exchange_strong(table, fresh, std::memory_order_acq_rel))
    return fresh;
  Unmap(pages, sizeof(Table)); // another thread made it first
  return table;
}
} // namespace mappedpages

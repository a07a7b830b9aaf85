#pragma once
// A few recently freed large system blocks kept for the next request of
// about the same size. A table that is freed and made again within a short
// time (a hash map that shrinks after mass deletions and regrows through
// its doublings, a buffer rebuilt on every load) then reuses pages that are
// still mapped, instead of the system heap trimming them on free and the
// kernel faulting them back in one zeroed page at a time.
//
// Bounds: blocks of kSmallestBytes..kLargestBytes, at most kSlots of them
// and kMaxBytes together; when full, the oldest kept block goes back to the
// system. A block serves a request only when the request needs at least
// seven eighths of it, so big blocks are not spent on small requests.
// Release gives everything back (allocator clean-up, destruction).
//
// A block is described by its raw start and the bytes known to be usable
// from there (the owner's header, padding and size). While kept, a block
// belongs to no one: its owner has already forgotten it (statistics,
// ownership map), so a kept block counts as freed.
// Threading: any thread; one lock, taken only for large blocks (whose own
// cost dwarfs it). LLAlloc frees the blocks that are let go.
#include <cstddef>

#include "Runtime/Foundation/Threads/Mutex.h"

template <class LLAlloc>
class LargeBlockCache
{
public:
  static constexpr size_t kSmallestBytes = size_t(64) << 10; // 64 KB
  static constexpr size_t kLargestBytes = size_t(8) << 20;   // 8 MB
  static constexpr size_t kMaxBytes = size_t(8) << 20;       // 8 MB
  static constexpr int kSlots = 8;

  LargeBlockCache() = default;
  ~LargeBlockCache() { Release(); }
  LargeBlockCache(const LargeBlockCache&) = delete;
  LargeBlockCache& operator=(const LargeBlockCache&) = delete;

  static bool IsLarge(size_t bytes) { return bytes >= kSmallestBytes && bytes <= kLargestBytes; }

  // The best-fitting kept block for which fits(raw, usable) holds and whose
  // usable bytes are at most 8/7 of `needed`, or null; the caller owns it.
  template <class Fits>
  void* Take(size_t needed, Fits fits)
  {
    if (!IsLarge(needed))
      return nullptr;
    Mutex::AutoLock lock(m_Mutex);
    int best = -1;
    for (int i = 0; i < m_Count; ++i)
    {
      const Block& block = m_Blocks[i];
      if (block.usable - block.usable / 8 <= needed && fits(block.raw, block.usable) &&
          (best < 0 || block.usable < m_Blocks[best].usable))
        best = i;
    }
    if (best < 0)
      return nullptr;
    void* raw = m_Blocks[best].raw;
    RemoveAt(best);
    return raw;
  }

  // Keeps a freed block of `usable` bytes, or frees it when it is not large;
  // the oldest kept blocks make room.
  void Give(void* raw, size_t usable)
  {
    if (!IsLarge(usable))
    {
      LLAlloc::Free(raw);
      return;
    }
    Mutex::AutoLock lock(m_Mutex);
    while (m_Count == kSlots || m_Bytes + usable > kMaxBytes)
    {
      LLAlloc::Free(m_Blocks[0].raw);
      RemoveAt(0);
    }
    m_Blocks[m_Count++] = Block{raw, usable};
    m_Bytes += usable;
  }

  void Release()
  {
    Mutex::AutoLock lock(m_Mutex);
    while (m_Count > 0)
    {
      LLAlloc::Free(m_Blocks[0].raw);
      RemoveAt(0);
    }
  }

  int GetCount()
  {
    Mutex::AutoLock lock(m_Mutex);
    return m_Count;
  }

private:
  struct Block
  {
    void* raw;
    size_t usable;
  };

  // Keeps the remaining blocks oldest first.
  void RemoveAt(int index)
  {
    m_Bytes -= m_Blocks[index].usable;
    for (int i = index + 1; i < m_Count; ++i)
      m_Blocks[i - 1] = m_Blocks[i];
    --m_Count;
  }

  Mutex m_Mutex;
  Block m_Blocks[kSlots] = {};
  int m_Count = 0;
  size_t m_Bytes = 0;
};

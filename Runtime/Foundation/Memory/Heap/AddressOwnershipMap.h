#pragma once
// Which 16-byte granules begin a live block of one allocator: the exact,
// safe ownership test behind Contains for allocators that take their blocks
// straight from the system heap (glibc cannot tell its own blocks from
// foreign pointers, and heap addresses span many 4 GB windows).
//
// A radix tree over 48-bit addresses: tables by bits 40-47 (256 entries),
// 32-39 (256), 25-31 (128), 18-24 (128), 15-17 (8), then leaves of 64
// 32-bit words by bits 9-14 whose bits (address bits 4-8) mark block starts.
// Every table comes zero-filled from the system heap on first need, so an
// unused map costs nothing and a map of one heap region about 6 KB. Tables
// stay until the map is destroyed; a leaf whose marks are all cleared is
// released once a batch of such leaves has gathered (or at
// ReleaseEmptyLeaves), after every thread that might still be reading it has
// left the map.
//
// Each thread remembers the leaves it used lately (16, by map and address),
// so blocks from the heap regions in use skip the walk down the tree.
//
// Threading: lock-free; any thread may mark, clear and test at once.
// Releasing leaves waits for threads inside a map operation (a few stores
// per operation; the waiting side uses the kernel's process-wide memory
// barrier, and keeps its leaves where that barrier is missing).
#include <atomic>
#include <cstddef>
#include <cstdint>

class AddressOwnershipMap
{
public:
  AddressOwnershipMap() = default;
  ~AddressOwnershipMap();
  AddressOwnershipMap(const AddressOwnershipMap&) = delete;
  AddressOwnershipMap& operator=(const AddressOwnershipMap&) = delete;

  // False only when a table could not be allocated, or the address lies
  // beyond 48 bits or off a 16-byte granule (never marked).
  bool Mark(const void* pointer);
  void Clear(const void* pointer);
  // Clears the mark; answers whether it was set.
  bool TestAndClear(const void* pointer);
  bool IsMarked(const void* pointer) const;
  // Frees the leaves that have emptied since the last release.
  void ReleaseEmptyLeaves();
  // Whether a release would find queued leaves (the once-a-frame test).
  bool HasEmptyLeaves() const { return m_EmptyLeaves.load(std::memory_order_relaxed) != nullptr; }
  // Bytes of tables and leaves in use.
  size_t GetBookKeepingBytes() const { return m_TableBytes.load(std::memory_order_relaxed); }

  struct Leaf;

private:
  Leaf* LookupLeaf(uintptr_t address) const;
  Leaf* CreateLeaf(uintptr_t address);
  void* GetOrCreate(std::atomic<void*>& slot, size_t bytes, bool leaf);
  // Queues an emptied leaf for release; answers whether a batch is due.
  bool AddEmptyLeaf(Leaf* leaf);

  std::atomic<void*> m_Directory{nullptr};
  std::atomic<size_t> m_TableBytes{0};
  std::atomic<Leaf*> m_EmptyLeaves{nullptr}; // linked through Leaf::nextEmpty
  std::atomic<uint32_t> m_EmptyLeafCount{0};
  std::atomic<bool> m_Releasing{false};
};

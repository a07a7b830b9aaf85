#pragma once
// Which 16-byte granules begin a live block of one allocator: the exact,
// safe ownership test behind Contains for allocators that take their blocks
// straight from the system heap (glibc cannot tell its own blocks from
// foreign pointers, and heap addresses span many 4 GB windows).
//
// A radix tree over 48-bit addresses: a directory by bits 32-47, then tables
// by bits 25-31 (128), 18-24 (128), 13-17 (32), and leaves of sixteen 32-bit
// words by bits 9-12 whose bits (address bits 4-8) mark block starts.
// Tables come zero-filled from the system heap on first need and stay until
// the map is destroyed.
//
// Threading: lock-free; any thread may mark, clear and test at once.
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

  // False only when a table could not be allocated or the address lies
  // beyond 48 bits.
  bool Mark(const void* pointer);
  void Clear(const void* pointer);
  // Clears the mark; answers whether it was set.
  bool TestAndClear(const void* pointer);
  bool IsMarked(const void* pointer) const;
  // Bytes of tables in use.
  size_t GetBookKeepingBytes() const { return m_TableBytes.load(std::memory_order_relaxed); }

private:
  // The leaf word holding the pointer's bit; null when its tables do not
  // exist (lookup) or cannot be made (create).
  std::atomic<uint32_t>* LookupLeafWord(const void* pointer) const;
  std::atomic<uint32_t>* CreateLeafWord(const void* pointer);
  static std::atomic<uint32_t>* LeafWordIn(void* leaf, uintptr_t address);
  void* GetOrCreate(std::atomic<void*>& slot, size_t bytes);

  std::atomic<void*> m_Directory{nullptr};
  std::atomic<size_t> m_TableBytes{0};
};

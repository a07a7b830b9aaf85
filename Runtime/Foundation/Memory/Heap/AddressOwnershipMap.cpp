#include "Runtime/Foundation/Memory/Heap/AddressOwnershipMap.h"

#include "Runtime/Foundation/Memory/LowLevelAllocator.h"

namespace
{
constexpr int kDirectoryBits = 16; // address bits 32-47
constexpr int kRootBits = 7;       // 25-31
constexpr int kSecondBits = 7;     // 18-24
constexpr int kThirdBits = 5;      // 13-17
constexpr int kLeafWords = 16;     // 9-12, 32 granules per word (bits 4-8)

// Levels from the top: {shift, bits} of the index at that level.
struct Level
{
  int shift;
  int bits;
};
constexpr Level kLevels[] = {{32, kDirectoryBits}, {25, kRootBits}, {18, kSecondBits}, {13, kThirdBits}};
constexpr int kLevelCount = 4;

size_t IndexAt(uintptr_t address, const Level& level)
{
  return (address >> level.shift) & ((uintptr_t(1) << level.bits) - 1);
}

bool InRange(uintptr_t address)
{
  return (address >> 48) == 0;
}

size_t TableBytes(int level)
{
  return (level + 1 < kLevelCount ? (size_t(1) << kLevels[level + 1].bits) * sizeof(std::atomic<void*>)
                                  : kLeafWords * sizeof(std::atomic<uint32_t>));
}

void FreeTable(void* table, int level)
{
  if (table == nullptr)
    return;
  if (level + 1 < kLevelCount)
  {
    std::atomic<void*>* children = static_cast<std::atomic<void*>*>(table);
    size_t count = size_t(1) << kLevels[level + 1].bits;
    for (size_t i = 0; i < count; ++i)
      FreeTable(children[i].load(std::memory_order_relaxed), level + 1);
  }
  LowLevelAllocator::Free(table);
}
} // namespace

AddressOwnershipMap::~AddressOwnershipMap()
{
  void* directory = m_Directory.load(std::memory_order_relaxed);
  if (directory == nullptr)
    return;
  std::atomic<void*>* roots = static_cast<std::atomic<void*>*>(directory);
  for (size_t i = 0; i < (size_t(1) << kDirectoryBits); ++i)
    FreeTable(roots[i].load(std::memory_order_relaxed), 0);
  LowLevelAllocator::Free(directory);
}

void* AddressOwnershipMap::GetOrCreate(std::atomic<void*>& slot, size_t bytes)
{
  void* table = slot.load(std::memory_order_acquire);
  if (table != nullptr)
    return table;
  void* fresh = LowLevelAllocator::Calloc(1, bytes);
  if (fresh == nullptr)
    return nullptr;
  if (slot.compare_exchange_strong(table, fresh, std::memory_order_acq_rel))
  {
    m_TableBytes.fetch_add(bytes, std::memory_order_relaxed);
    return fresh;
  }
  LowLevelAllocator::Free(fresh); // another thread made it first
  return table;
}

std::atomic<uint32_t>* AddressOwnershipMap::LeafWordIn(void* leaf, uintptr_t address)
{
  return static_cast<std::atomic<uint32_t>*>(leaf) + ((address >> 9) & (kLeafWords - 1));
}

std::atomic<uint32_t>* AddressOwnershipMap::LookupLeafWord(const void* pointer) const
{
  // The hot path of every test: a fixed chain of loads, unrolled.
  const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
  if (!InRange(address))
    return nullptr;
  void* table = m_Directory.load(std::memory_order_acquire);
  for (const Level& level : kLevels)
  {
    if (table == nullptr)
      return nullptr;
    table = static_cast<std::atomic<void*>*>(table)[IndexAt(address, level)].load(std::memory_order_acquire);
  }
  return table != nullptr ? LeafWordIn(table, address) : nullptr;
}

std::atomic<uint32_t>* AddressOwnershipMap::CreateLeafWord(const void* pointer)
{
  const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
  if (!InRange(address))
    return nullptr;
  void* table = GetOrCreate(m_Directory, (size_t(1) << kDirectoryBits) * sizeof(std::atomic<void*>));
  for (int level = 0; level < kLevelCount && table != nullptr; ++level)
    table = GetOrCreate(static_cast<std::atomic<void*>*>(table)[IndexAt(address, kLevels[level])], TableBytes(level));
  return table != nullptr ? LeafWordIn(table, address) : nullptr;
}

bool AddressOwnershipMap::Mark(const void* pointer)
{
  // Tables are created once and then only read: walk without creating first.
  std::atomic<uint32_t>* word = LookupLeafWord(pointer);
  if (word == nullptr)
    word = CreateLeafWord(pointer);
  if (word == nullptr)
    return false;
  word->fetch_or(uint32_t(1) << ((reinterpret_cast<uintptr_t>(pointer) >> 4) & 31), std::memory_order_release);
  return true;
}

void AddressOwnershipMap::Clear(const void* pointer)
{
  TestAndClear(pointer);
}

bool AddressOwnershipMap::TestAndClear(const void* pointer)
{
  std::atomic<uint32_t>* word = LookupLeafWord(pointer);
  if (word == nullptr)
    return false;
  const uint32_t bit = uint32_t(1) << ((reinterpret_cast<uintptr_t>(pointer) >> 4) & 31);
  return (word->fetch_and(~bit, std::memory_order_acq_rel) & bit) != 0;
}

bool AddressOwnershipMap::IsMarked(const void* pointer) const
{
  const std::atomic<uint32_t>* word = LookupLeafWord(pointer);
  return word != nullptr &&
         (word->load(std::memory_order_acquire) >> ((reinterpret_cast<uintptr_t>(pointer) >> 4) & 31)) & 1;
}

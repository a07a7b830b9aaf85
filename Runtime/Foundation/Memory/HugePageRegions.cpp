#include "Runtime/Foundation/Memory/HugePageRegions.h"

#include <atomic>
#include <cstdint>
#include <sys/mman.h>

#include "Runtime/Foundation/Memory/MappedPages.h"

namespace
{
constexpr int kGranuleShift = 21; // 2 MB
constexpr int kTableShift = 32;   // one table covers 4 GB of addresses
constexpr size_t kTableEntries = size_t(1) << (kTableShift - kGranuleShift);

// The mapped length of each region, at the granule it starts on (0: none).
struct RegionTable
{
  std::atomic<size_t> lengths[kTableEntries];
};
// By address bits 32-47.
std::atomic<RegionTable*> sRegionTables[size_t(1) << 16];

extern "C" void __lsan_register_root_region(const void* begin, size_t size) __attribute__((weak));
extern "C" void __lsan_unregister_root_region(const void* begin, size_t size) __attribute__((weak));

// The length slot of the granule `address` starts; null when the address
// is outside the directory or (unless `create`) its table was never made.
std::atomic<size_t>* LengthSlot(uintptr_t address, bool create)
{
  if ((address >> 48) != 0)
    return nullptr;
  std::atomic<RegionTable*>& slot = sRegionTables[address >> kTableShift];
  RegionTable* table = create ? mappedpages::TableAt(slot) : slot.load(std::memory_order_acquire);
  if (table == nullptr)
    return nullptr;
  return &table->lengths[(address >> kGranuleShift) & (kTableEntries - 1)];
}
} // namespace

void* HugePageRegions::Map(size_t bytes)
{
  if (bytes == 0 || bytes > (size_t(1) << 46))
    return nullptr;
  const size_t length = (bytes + kPageSize - 1) & ~(kPageSize - 1);
  char* start = static_cast<char*>(mappedpages::MapAligned(length, kAlignment));
  if (start == nullptr)
    return nullptr;
  std::atomic<size_t>* slot = LengthSlot(reinterpret_cast<uintptr_t>(start), true);
  if (slot == nullptr)
  {
    mappedpages::Unmap(start, length);
    return nullptr;
  }
  // Fails only on kernels without huge pages: the region is still good.
  madvise(start, length, MADV_HUGEPAGE);
  if (__lsan_register_root_region != nullptr)
    __lsan_register_root_region(start, length);
  slot->store(length, std::memory_order_release);
  return start;
}

bool HugePageRegions::Release(void* start)
{
  const uintptr_t address = reinterpret_cast<uintptr_t>(start);
  if ((address & (kAlignment - 1)) != 0)
    return false;
  std::atomic<size_t>* slot = LengthSlot(address, false);
  if (slot == nullptr)
    return false;
  const size_t length = slot->exchange(0, std::memory_order_acq_rel);
  if (length == 0)
    return false;
  if (__lsan_unregister_root_region != nullptr)
    __lsan_unregister_root_region(start, length);
  mappedpages::Unmap(start, length);
  return true;
}

size_t HugePageRegions::SizeOf(const void* start)
{
  const uintptr_t address = reinterpret_cast<uintptr_t>(start);
  if ((address & (kAlignment - 1)) != 0)
    return 0;
  std::atomic<size_t>* slot = LengthSlot(address, false);
  return slot != nullptr ? slot->load(std::memory_order_acquire) : 0;
}

void HugePageRegions::KeepFrontInSmallPages(void* start, size_t bytes)
{
  const size_t front = bytes & ~(kAlignment - 1);
  if (front != 0 && SizeOf(start) >= front)
    madvise(start, front, MADV_NOHUGEPAGE);
}

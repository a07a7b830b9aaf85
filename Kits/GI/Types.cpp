/*
 * Routes kit allocations through one atomic pointer, or to posix_memalign when it is null.
 */
#include "Kits/GI/Types.h"

#include <atomic>
#include <cstdlib>

namespace kgi
{
namespace
{
CHeapAllocator gCHeap;
std::atomic<IAllocator*> gInstalled{nullptr};
} // namespace

void* CHeapAllocator::Allocate(size_t size, size_t alignment, const char*)
{
  // posix_memalign rejects alignments smaller than a pointer: 4 becomes 8 on a 64-bit platform.
  if (alignment < alignof(void*))
    alignment = alignof(void*);
  void* block = nullptr;
  // A zero size asks for one byte, so null means failure.
  if (posix_memalign(&block, alignment, size == 0 ? 1 : size) != 0)
    return nullptr;
  return block;
}

void CHeapAllocator::Free(void* block) { std::free(block); }

void InstallAllocator(IAllocator* allocator) { gInstalled.store(allocator, std::memory_order_release); }

IAllocator& GetAllocator()
{
  IAllocator* installed = gInstalled.load(std::memory_order_acquire);
  return installed ? *installed : gCHeap;
}
} // namespace kgi

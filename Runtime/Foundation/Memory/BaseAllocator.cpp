#include "Runtime/Foundation/Memory/BaseAllocator.h"

#include <atomic>

namespace
{
std::atomic<uint32_t> gNextAllocatorIdentifier{1};
}

BaseAllocator::BaseAllocator(const char* name) : m_Name(name), m_Identifier(gNextAllocatorIdentifier++)
{
}

bool BaseAllocator::TryDeallocate(void* pointer)
{
  if (!Contains(pointer))
    return false;
  Deallocate(pointer);
  return true;
}

void BaseAllocator::RegisterAllocation(size_t size, size_t overhead)
{
  m_UsedBytes += size;
  m_BookKeepingBytes += overhead;
  if (m_UsedBytes > m_PeakUsedBytes)
    m_PeakUsedBytes = m_UsedBytes;
  ++m_NumAllocations;
}

void BaseAllocator::RegisterDeallocation(size_t size, size_t overhead)
{
  m_UsedBytes -= size;
  m_BookKeepingBytes -= overhead;
  --m_NumAllocations;
}

/*
 * Gives each allocator an identifier from an atomic counter and implements TryDeallocate as
 * Contains followed by Deallocate.
 */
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

/*
 * Serves blocks from malloc or, for stricter alignments, posix_memalign, and marks each start in
 * m_Owned before handing it out. TryDeallocate and GetPtrSize go through Contains, which reads
 * that mark, to turn away foreign pointers. Deallocate and Reallocate drop the mark before the
 * system heap can reuse the address.
 */
#include "Runtime/Foundation/Memory/Heap/IphoneNewLabelAllocator.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

bool IphoneNewLabelAllocator::NeedsAlignedSystemBlock(size_t alignment)
{
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's malloc promises only 8-byte alignment.
  return alignment > 8;
#else
  return alignment > alignof(std::max_align_t);
#endif
}

void* IphoneNewLabelAllocator::SystemAllocate(size_t size, size_t alignment)
{
  void* block = nullptr;
  if (NeedsAlignedSystemBlock(alignment))
  {
    if (posix_memalign(&block, alignment, size) != 0)
      return nullptr;
  }
  else
  {
    block = std::malloc(size);
  }
  if (block != nullptr && !m_Owned.Mark(block))
  {
    std::free(block);
    return nullptr;
  }
  return block;
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment)
{
  return SystemAllocate(size, alignment);
}

void* IphoneNewLabelAllocator::Reallocate(void* pointer, size_t size, size_t alignment)
{
  // realloc keeps only malloc's alignment, so a stricter request moves to a new block; growing 104
  // usable bytes to 256 copies 104.
  if (size != 0 && NeedsAlignedSystemBlock(alignment))
  {
    void* block = SystemAllocate(size, alignment);
    if (block == nullptr)
      return nullptr;
    if (pointer != nullptr && Contains(pointer))
    {
      size_t oldSize = malloc_usable_size(pointer);
      std::memcpy(block, pointer, oldSize < size ? oldSize : size);
      Deallocate(pointer);
    }
    return block;
  }
  // Cleared first: once realloc frees the old address, another thread may receive and mark it, and
  // a later Clear would erase that mark.
  if (pointer != nullptr)
    m_Owned.Clear(pointer);
  void* block = std::realloc(pointer, size);
  if (block == nullptr)
  {
    // With size 0, null can mean the block was freed, so its mark stays off.
    if (pointer != nullptr && size != 0)
      m_Owned.Mark(pointer); // realloc failed: the old block stays
    return nullptr;
  }
  if (!m_Owned.Mark(block))
  {
    std::free(block);
    return nullptr;
  }
  return block;
}

void IphoneNewLabelAllocator::Deallocate(void* pointer)
{
  if (pointer == nullptr)
    return;
  m_Owned.Clear(pointer);
  std::free(pointer);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* pointer)
{
  if (!Contains(pointer))
    return false;
  Deallocate(pointer);
  return true;
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* pointer)
{
  return Contains(pointer) ? malloc_usable_size(const_cast<void*>(pointer)) : 0;
}

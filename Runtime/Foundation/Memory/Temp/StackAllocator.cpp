#include "Runtime/Foundation/Memory/Temp/StackAllocator.h"

#include <cstring>

#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
size_t AlignUp(size_t value, size_t alignment)
{
  return (value + alignment - 1) & ~(alignment - 1);
}

size_t RoundTo16(size_t alignment)
{
  return ((alignment - 1) | 15) + 1;
}
} // namespace

StackAllocator::StackAllocator(size_t blockSize, const char* name) : BaseAllocator(name)
{
  m_Block = static_cast<char*>(LowLevelAllocator::Malloc(blockSize));
  m_BlockSize = m_Block != nullptr ? blockSize : 0;
  m_ReservedBytes = m_BlockSize;
  m_FreePosition = m_Block;
}

StackAllocator::~StackAllocator()
{
  LowLevelAllocator::Free(m_Block);
}

BaseAllocator* StackAllocator::GetOverflowAllocator() const
{
  return GetMemoryManager().GetAllocator(kMemTempJobAlloc);
}

void* StackAllocator::AllocateOverflow(size_t size, size_t alignment)
{
  BaseAllocator* overflow = GetOverflowAllocator();
  void* pointer = overflow->Allocate(size, RoundTo16(alignment));
  if (pointer == nullptr)
    return nullptr;
  m_OverflowBytes += overflow->GetPtrSize(pointer);
  if (m_OverflowBytes > m_OverflowPeak)
    m_OverflowPeak = m_OverflowBytes;
  return pointer;
}

void* StackAllocator::Allocate(size_t size, size_t alignment)
{
  if (void* pointer = AllocateInBlock(size, alignment))
    return pointer;
  return AllocateOverflow(size, alignment);
}

bool StackAllocator::TryDeallocate(void* pointer)
{
  if (pointer == nullptr)
    return true;
  if (DeallocateInBlock(pointer))
    return true;
  // Only overflow blocks go back to the job allocator; anything else was
  // never handed out by this stack.
  BaseAllocator* overflow = GetOverflowAllocator();
  if (!overflow->Contains(pointer))
    return false;
  m_OverflowBytes -= overflow->GetPtrSize(pointer);
  overflow->Deallocate(pointer);
  return true;
}

void* StackAllocator::Reallocate(void* pointer, size_t size, size_t alignment)
{
  if (pointer == nullptr)
    return Allocate(size, alignment);
  if (!InBlock(pointer))
  {
    BaseAllocator* overflow = GetOverflowAllocator();
    if (!overflow->Contains(pointer))
      return nullptr;
    size_t oldSize = overflow->GetPtrSize(pointer);
    void* resized = overflow->Reallocate(pointer, size, RoundTo16(alignment));
    if (resized != nullptr)
      m_OverflowBytes = m_OverflowBytes - oldSize + overflow->GetPtrSize(resized);
    return resized;
  }
  const size_t oldSize = RecordedSize(pointer);
  const bool aligned = (reinterpret_cast<size_t>(pointer) & (alignment - 1)) == 0;
  const char* freePosition = reinterpret_cast<char*>(AlignUp(reinterpret_cast<size_t>(FreePosition()), alignment));
  const ptrdiff_t space = (m_Block + m_BlockSize) - freePosition;
  if ((size <= oldSize || pointer == m_Top) && aligned && size <= kMaxSize &&
      static_cast<ptrdiff_t>(oldSize) + space > static_cast<ptrdiff_t>(size))
  {
    RecordWord(pointer) = static_cast<uint32_t>(size << 1);
    if (pointer == m_Top)
      SetTop(m_Top);
    m_UsedBytes = m_UsedBytes - oldSize + size;
    if (m_UsedBytes > m_PeakUsedBytes)
      m_PeakUsedBytes = m_UsedBytes;
    return pointer;
  }
  void* moved = Allocate(size, alignment);
  if (moved == nullptr)
    return nullptr;
  std::memcpy(moved, pointer, oldSize < size ? oldSize : size);
  TryDeallocate(pointer);
  return moved;
}

bool StackAllocator::Contains(const void* pointer)
{
  if (pointer != nullptr && pointer == m_Top)
    return true;
  if (m_Top != nullptr && InBlock(pointer))
    return true;
  return GetOverflowAllocator()->Contains(pointer);
}

size_t StackAllocator::GetPtrSize(const void* pointer)
{
  return InBlock(pointer) ? RecordedSize(pointer) : GetOverflowAllocator()->GetPtrSize(pointer);
}

size_t StackAllocator::GrownBlockSize(size_t blockSize, size_t overflowPeak)
{
  const size_t target = overflowPeak + blockSize;
  size_t size = 1;
  while (size < target)
    size = size <= kGrowthStep ? size * 2 : size + kGrowthStep;
  return size;
}

void StackAllocator::FrameMaintenance(bool cleanup)
{
  if (m_Top != nullptr || m_OverflowBytes != 0 || m_OverflowPeak == 0)
    return;
  SetBlockSize(GrownBlockSize(m_BlockSize, m_OverflowPeak));
  m_OverflowBytes = 0;
  m_OverflowPeak = 0;
}

void StackAllocator::SetBlockSize(size_t size)
{
  char* block = static_cast<char*>(LowLevelAllocator::Realloc(m_Block, size));
  if (block == nullptr)
    return; // keep the old block
  m_Block = block;
  m_BlockSize = size;
  m_ReservedBytes = size;
  SetTop(m_Top);
}

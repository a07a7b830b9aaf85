#include "Runtime/Foundation/Memory/Temp/StackAllocator.h"

#include <cstring>

#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
size_t RoundTo16(size_t alignment)
{
  return ((alignment - 1) | 15) + 1;
}
} // namespace

StackAllocator::StackAllocator(size_t blockSize, const char* name) : BaseAllocator(name)
{
  if (blockSize <= kMaxBlockSize)
    m_Block = static_cast<char*>(LowLevelAllocator::Malloc(blockSize));
  m_BlockSize = m_Block != nullptr ? blockSize : 0;
  m_End = m_Block + m_BlockSize;
  m_ReservedBytes = m_BlockSize;
  Reset();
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

bool StackAllocator::DeallocateBelowTop(void* pointer)
{
  if (!InBlock(pointer))
    return false;
  Record& record = RecordOf(pointer);
  RemoveFromLive(record.charge);
  record.previousTop |= kFreedBit; // reclaimed when the allocations above it go
  return true;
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
  // In place: the top up to the block's end, any other block as it shrinks.
  const bool top = pointer == m_Top;
  const size_t room = top ? static_cast<size_t>(m_End - static_cast<char*>(pointer)) : oldSize;
  if (aligned && size <= kMaxSize && size <= room)
  {
    Record& record = RecordOf(pointer);
    RemoveFromLive(record.charge);
    record.charge = ChargeOf(size);
    m_Live += record.charge;
    if (top)
      m_Next = NextAfter(static_cast<char*>(pointer) + size);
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
  if (!IsEmpty() && InBlock(pointer))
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
  if (!IsEmpty() || m_OverflowBytes != 0 || m_OverflowPeak == 0)
    return;
  SetBlockSize(GrownBlockSize(m_BlockSize, m_OverflowPeak));
  m_OverflowBytes = 0;
  m_OverflowPeak = 0;
}

void StackAllocator::SetBlockSize(size_t size)
{
  if (!IsEmpty() || size > kMaxBlockSize)
    return; // the live records would be left behind, or the live total could carry
  char* block = static_cast<char*>(LowLevelAllocator::Realloc(m_Block, size));
  if (block == nullptr)
    return; // keep the old block
  m_Block = block;
  m_BlockSize = size;
  m_End = block + size;
  m_ReservedBytes = size;
  Reset();
}

#include "Runtime/Foundation/Memory/Temp/ThreadsafeLinearAllocator.h"

#include <cstring>
#include <new>

#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
constexpr uint32_t kOverflowBit = 1;

uint64_t& RecordSize(const void* user)
{
  return *reinterpret_cast<uint64_t*>(const_cast<char*>(static_cast<const char*>(user)) - 16);
}
uint32_t& RecordWord(const void* user)
{
  return *reinterpret_cast<uint32_t*>(const_cast<char*>(static_cast<const char*>(user)) - 8);
}
uint32_t& RecordGuard(const void* user)
{
  return *reinterpret_cast<uint32_t*>(const_cast<char*>(static_cast<const char*>(user)) - 4);
}
} // namespace

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(uint32_t blockSize, uint32_t maxBlocks, const char* name)
    : BaseAllocator(name), m_BlockSize(blockSize), m_MaxBlocks(maxBlocks)
{
  m_Blocks = static_cast<BlockRecord*>(LowLevelAllocator::Calloc(maxBlocks, sizeof(BlockRecord)));
  for (uint32_t i = 0; m_Blocks != nullptr && i < maxBlocks; ++i)
    new (&m_Blocks[i]) BlockRecord{nullptr, {0}, {0}};
  Mutex::AutoLock lock(m_Mutex);
  AcquireBlock(-1);
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
  Mutex::AutoLock lock(m_Mutex);
  for (int32_t i = 0; i < m_BlockCount.load(); ++i)
    LowLevelAllocator::Free(m_Blocks[i].memory);
  LowLevelAllocator::Free(m_Blocks);
}

// Under the mutex: makes an idle block (or a new one) current.
bool ThreadsafeLinearAllocator::AcquireBlock(int32_t fullBlock)
{
  if (m_Blocks == nullptr)
    return false;
  const int32_t count = m_BlockCount.load();
  int32_t chosen = -1;
  for (int32_t i = 0; i < count && chosen < 0; ++i)
  {
    if (i != m_CurrentBlock.load() && m_Blocks[i].users.load() == 0)
    {
      m_Blocks[i].usedOffset.store(0);
      chosen = i;
    }
  }
  if (chosen < 0)
  {
    if (static_cast<uint32_t>(count) >= m_MaxBlocks)
      return false;
    char* memory = static_cast<char*>(LowLevelAllocator::Malloc(m_BlockSize));
    if (memory == nullptr)
      return false;
    m_Blocks[count].memory = memory;
    m_Blocks[count].usedOffset.store(0);
    m_Blocks[count].users.store(0);
    m_BlockCount.fetch_add(1);
    chosen = count;
  }
  int32_t expected = fullBlock;
  m_CurrentBlock.compare_exchange_strong(expected, chosen);
  return true;
}

void* ThreadsafeLinearAllocator::WriteRecord(char* reservation, size_t size, size_t alignment, uint32_t owner)
{
  char* user = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(reservation) + alignment + 15) &
                                       ~(uintptr_t(alignment) - 1));
  RecordSize(user) = size;
  RecordWord(user) = (static_cast<uint32_t>(user - reservation) << 9) | owner;
  RecordGuard(user) = kGuard;
  return user;
}

void* ThreadsafeLinearAllocator::AllocateOverflow(size_t reserve, size_t size, size_t alignment)
{
  m_OverflowCount.fetch_add(1);
  char* reservation = static_cast<char*>(AllocateMemory(reserve, 16, kMemTempOverflow, 0, __FILE__, 133));
  if (reservation == nullptr)
  {
    m_OverflowCount.fetch_sub(1);
    return nullptr;
  }
  void* user = WriteRecord(reservation, size, alignment, kOverflowBit);
  m_OverflowBlocks.Mark(user);
  return user;
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t alignment)
{
  const size_t reserve = size + alignment + 15;
  if (reserve >= m_BlockSize)
    return AllocateOverflow(reserve, size, alignment);
  for (;;)
  {
    const int32_t index = m_CurrentBlock.load();
    if (index < 0)
      return AllocateOverflow(reserve, size, alignment);
    BlockRecord& block = m_Blocks[index];
    block.users.fetch_add(1);
    const int32_t end = block.usedOffset.fetch_add(static_cast<int32_t>(reserve)) + static_cast<int32_t>(reserve);
    if (end <= static_cast<int32_t>(m_BlockSize))
      return WriteRecord(block.memory + end - reserve, size, alignment, static_cast<uint32_t>(index) << 1);

    // The block is full: the reservation is abandoned until the block is reset.
    block.users.fetch_sub(1);
    Mutex::AutoLock lock(m_Mutex);
    if (m_CurrentBlock.load() == index && !AcquireBlock(index))
    {
      int32_t expected = index;
      m_CurrentBlock.compare_exchange_strong(expected, -1);
      return AllocateOverflow(reserve, size, alignment);
    }
  }
}

void ThreadsafeLinearAllocator::Deallocate(void* pointer)
{
  if (pointer == nullptr)
    return;
  RecordGuard(pointer) = kFreedGuard;
  const uint32_t word = RecordWord(pointer);
  if (word & kOverflowBit)
  {
    m_OverflowBlocks.Clear(pointer);
    FreeMemory(static_cast<char*>(pointer) - (word >> 9), kMemTempOverflow);
    m_OverflowCount.fetch_sub(1);
    return;
  }
  const int32_t index = static_cast<int32_t>((word >> 1) & 0xFF);
  if (m_Blocks[index].users.fetch_sub(1) - 1 == 0 && m_CurrentBlock.load() < 0)
  {
    // Every block was busy; this one is idle again and becomes current.
    Mutex::AutoLock lock(m_Mutex);
    if (m_CurrentBlock.load() < 0)
    {
      m_Blocks[index].usedOffset.store(0);
      int32_t expected = -1;
      m_CurrentBlock.compare_exchange_strong(expected, index);
    }
  }
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* pointer)
{
  if (!Contains(pointer))
    return false;
  Deallocate(pointer);
  return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* pointer, size_t size, size_t alignment)
{
  if (pointer == nullptr)
    return Allocate(size, alignment);
  const size_t oldSize = RecordSize(pointer);
  if (oldSize >= size && (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1)) == 0)
    return pointer;
  void* moved = Allocate(size, alignment);
  if (moved == nullptr)
    return nullptr;
  std::memcpy(moved, pointer, oldSize < size ? oldSize : size);
  Deallocate(pointer);
  return moved;
}

int32_t ThreadsafeLinearAllocator::FindBlock(const void* pointer) const
{
  const char* address = static_cast<const char*>(pointer);
  const int32_t count = m_BlockCount.load();
  for (int32_t i = 0; i < count; ++i)
    if (address >= m_Blocks[i].memory && address < m_Blocks[i].memory + m_BlockSize)
      return i;
  return -1;
}

bool ThreadsafeLinearAllocator::Contains(const void* pointer)
{
  if (pointer == nullptr)
    return false;
  if (FindBlock(pointer) >= 0)
    return true;
  return m_OverflowCount.load() > 0 && m_OverflowBlocks.IsMarked(pointer);
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* pointer)
{
  return static_cast<size_t>(RecordSize(pointer));
}

size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize()
{
  size_t used = 0;
  const int32_t count = m_BlockCount.load();
  for (int32_t i = 0; i < count; ++i)
    if (m_Blocks[i].users.load() > 0)
      used += static_cast<size_t>(m_Blocks[i].usedOffset.load());
  return used;
}

size_t ThreadsafeLinearAllocator::GetReservedMemorySize()
{
  return static_cast<size_t>(m_BlockSize) * static_cast<size_t>(m_BlockCount.load());
}

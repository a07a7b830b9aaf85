#include "Runtime/Foundation/Memory/MemoryPool.h"

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Logging/Log.h"

MemoryPool::MemoryPool(bool threadCheck, const char* name, uint32_t blockSize, uint32_t bubbleSize,
                       MemLabelIdentifier label, uint32_t alignment)
    : m_BlockSize(blockSize < kMinBlockSize ? kMinBlockSize : blockSize),
      m_BubbleSize((bubbleSize + kBubbleGranularity - 1) / kBubbleGranularity * kBubbleGranularity),
      m_BlocksPerBubble(m_BubbleSize / m_BlockSize), m_Bubbles(label), m_Alignment(alignment), m_Label(label)
{
}

MemoryPool::~MemoryPool()
{
  for (void* bubble : m_Bubbles)
    FreeMemory(bubble, m_Label);
  m_Bubbles.clear();
  m_Bubbles.shrink_to_fit();
  m_FreeHead = nullptr;
}

void MemoryPool::AllocateBubble()
{
  if (!m_Grow || m_BlocksPerBubble == 0)
    return;
  char* bubble = static_cast<char*>(AllocateMemory(m_BubbleSize, m_Alignment, m_Label, 0, "", 100));
  if (bubble == nullptr)
  {
    ErrorString("out of memory!");
    return;
  }
  m_Bubbles.push_back(bubble);
  // Link the blocks in address order; the last one continues the old list.
  FreeBlock* next = m_FreeHead;
  for (uint32_t i = m_BlocksPerBubble; i-- > 0;)
  {
    FreeBlock* block = reinterpret_cast<FreeBlock*>(bubble + static_cast<size_t>(i) * m_BlockSize);
    block->next = next;
    next = block;
  }
  m_FreeHead = next;
}

void* MemoryPool::Allocate(uint32_t size)
{
  if (size > m_BlockSize)
  {
    ErrorString(FormatString("requested larger amount than block size! requested: %d, blocksize: %d",
                             static_cast<int>(size), static_cast<int>(m_BlockSize)));
    return nullptr;
  }
  if (m_FreeHead == nullptr)
    AllocateBubble();
  if (m_FreeHead == nullptr)
    return nullptr;
  FreeBlock* block = m_FreeHead;
  m_FreeHead = block->next;
  return block;
}

void MemoryPool::Deallocate(void* block)
{
  if (block == nullptr)
    return;
  FreeBlock* freed = static_cast<FreeBlock*>(block);
  freed->next = m_FreeHead;
  m_FreeHead = freed;
}

namespace
{
dynamic_array<MemoryPool*>* gRegisteredPools = nullptr;

void CreatePoolRegistry(void*)
{
  if (gRegisteredPools == nullptr)
    gRegisteredPools = KYVEX_NEW(dynamic_array<MemoryPool*>, kMemPoolAlloc)(kMemPoolAlloc);
}

void DestroyRegisteredPools(void*)
{
  if (gRegisteredPools == nullptr)
    return;
  for (MemoryPool* pool : *gRegisteredPools)
    KYVEX_DELETE(pool, kMemPoolAlloc);
  KYVEX_DELETE(gRegisteredPools, kMemPoolAlloc);
  gRegisteredPools = nullptr;
}

int gPoolRegistryRegistered = RegisterInitAndCleanupStatic(0, &CreatePoolRegistry, &DestroyRegisteredPools, 0,
                                                           nullptr);
} // namespace

void RegisterMemoryPool(MemoryPool* pool)
{
  CreatePoolRegistry(nullptr);
  gRegisteredPools->push_back(pool);
}

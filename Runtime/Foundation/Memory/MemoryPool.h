#pragma once
// Many small objects of one size: a free list threaded through fixed-size
// blocks carved out of large allocations ("bubbles"). Allocation and free
// are a pointer pop and push; memory returns to the system only when the
// pool is destroyed (blocks still handed out become invalid then).
//
// Threading: no lock; one thread uses a pool at a time.
// Ownership: the pool owns its bubbles. Pools given to RegisterMemoryPool
// must be allocated under kMemPoolAlloc; the registry destroys them at
// clean-up.
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

class MemoryPool
{
public:
  static constexpr uint32_t kMinBlockSize = 8;     // a free block holds the next pointer
  static constexpr uint32_t kBubbleGranularity = 4096;

  // threadCheck and name are accepted for callers' documentation; not kept.
  MemoryPool(bool threadCheck, const char* name, uint32_t blockSize, uint32_t bubbleSize,
             MemLabelIdentifier label = kMemPoolAlloc, uint32_t alignment = 16);
  ~MemoryPool();
  MemoryPool(const MemoryPool&) = delete;
  MemoryPool& operator=(const MemoryPool&) = delete;

  void* Allocate() { return Allocate(m_BlockSize); }
  // Null (after a logged error) when size exceeds the block size or memory ran out.
  void* Allocate(uint32_t size);
  void Deallocate(void* block);

  uint32_t GetBlockSize() const { return m_BlockSize; }
  uint32_t GetBubbleSize() const { return m_BubbleSize; }
  uint32_t GetBlocksPerBubble() const { return m_BlocksPerBubble; }
  size_t GetBubbleCount() const { return m_Bubbles.size(); }
  void SetGrow(bool grow) { m_Grow = grow; }

private:
  struct FreeBlock
  {
    FreeBlock* next;
  };
  void AllocateBubble();

  uint32_t m_BlockSize;       // bytes, >= 8
  uint32_t m_BubbleSize;      // bytes, a multiple of 4,096
  uint32_t m_BlocksPerBubble;
  dynamic_array<void*> m_Bubbles;
  FreeBlock* m_FreeHead = nullptr;
  bool m_Grow = true;
  uint32_t m_Alignment;
  MemLabelIdentifier m_Label;
};

// Records a process-lifetime pool; the registry's clean-up destroys it.
void RegisterMemoryPool(MemoryPool* pool);

#pragma once
// The common interface of every allocator the memory manager routes labels
// to. An allocator serves Allocate/Reallocate/Deallocate, answers whether it
// owns a pointer (Contains) and keeps statistics for the memory overview.
//
// Threading: each allocator documents its own rule; the statistics here are
// plain fields that the allocator updates under its own protection.
// Ownership: allocators are created and destroyed by the memory manager.
#include <cstddef>
#include <cstdint>

class StackAllocator;

class BaseAllocator
{
public:
  explicit BaseAllocator(const char* name);
  virtual ~BaseAllocator() = default;
  BaseAllocator(const BaseAllocator&) = delete;
  BaseAllocator& operator=(const BaseAllocator&) = delete;

  virtual void* Allocate(size_t size, size_t alignment) = 0;
  virtual void* Reallocate(void* pointer, size_t size, size_t alignment) = 0;
  virtual void Deallocate(void* pointer) = 0;
  // Frees the block when this allocator owns it; answers whether it did.
  virtual bool TryDeallocate(void* pointer);
  virtual bool Contains(const void* pointer) = 0;
  virtual size_t GetPtrSize(const void* pointer) = 0;

  virtual bool IsActive() { return true; }
  virtual bool CheckIntegrity() { return true; }

  virtual size_t GetAllocatedMemorySize() { return m_UsedBytes; }
  virtual size_t GetReservedMemorySize() { return m_ReservedBytes; }
  virtual size_t GetPeakAllocatedMemorySize() { return m_PeakUsedBytes; }
  virtual size_t GetBookKeepingMemorySize() { return m_BookKeepingBytes; }
  virtual uint32_t GetNumberOfAllocations() { return m_NumAllocations; }

  // Per-thread and per-frame hooks the memory manager forwards.
  virtual void ThreadInitialize(StackAllocator* stack) {}
  virtual void ThreadCleanup() {}
  virtual void FrameMaintenance(bool cleanup) {}

  const char* GetName() const { return m_Name; }
  uint32_t GetIdentifier() const { return m_Identifier; }

protected:
  // Statistics helpers for allocators that count a block of `size` user bytes
  // plus `overhead` bookkeeping bytes.
  void RegisterAllocation(size_t size, size_t overhead)
  {
    m_UsedBytes += size;
    m_BookKeepingBytes += overhead;
    if (m_UsedBytes > m_PeakUsedBytes)
      m_PeakUsedBytes = m_UsedBytes;
    ++m_NumAllocations;
  }
  void RegisterDeallocation(size_t size, size_t overhead)
  {
    m_UsedBytes -= size;
    m_BookKeepingBytes -= overhead;
    --m_NumAllocations;
  }

  const char* m_Name;     // not owned; static text
  uint32_t m_Identifier;  // process-wide counter, first allocator gets 1
  uint32_t m_NumAllocations = 0;
  size_t m_UsedBytes = 0;
  size_t m_ReservedBytes = 0;
  size_t m_PeakUsedBytes = 0;
  size_t m_BookKeepingBytes = 0;
};

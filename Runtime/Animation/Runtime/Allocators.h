#pragma once
// The allocators of the animation runtime's blobs besides the labelled one
// (TorvaneAllocator, with the interface in Serialize/Transfer/BlobAllocator.h,
// where the audio mixer's blobs take it too):
//   ChainedAllocator  serves a chain of large blocks and frees only all at
//                     once; the owner of a constant blob (avatar, clip,
//                     controller) embeds one, reserves the blob's byte size
//                     before reading it so the constant lies in one block;
//   InPlaceAllocator  serves one block the caller supplies (a blob copy).
// None takes a lock: an allocator and what is built from it belong to one
// owner, which serialises their use.
#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/Foundation/Memory/MemoryLabels.h"
#include "Runtime/Serialize/Transfer/BlobAllocator.h"

namespace torvane::memory
{
// A default-constructed record from the allocator, at the record's
// alignment; null when the allocator gives nothing.
template<class Record>
Record* NewRecord(Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(Record), alignof(Record));
    return memory ? new (memory) Record() : nullptr;
}

// `count` copies of `value` from the allocator, at the element's alignment
// or a larger one asked for; null for a count of 0 or when the allocator
// gives nothing.
template<class T>
T* NewFilledArray(uint64_t count, const T& value, Allocator& allocator, uint64_t alignment = alignof(T))
{
    if (count == 0)
        return nullptr;
    const uint64_t alignTo = alignment > alignof(T) ? alignment : alignof(T);
    T* elements = static_cast<T*>(allocator.Allocate(count * sizeof(T), alignTo));
    if (elements != nullptr)
        for (uint64_t i = 0; i < count; ++i)
            new (elements + i) T(value);
    return elements;
}

class ChainedAllocator : public Allocator
{
public:
    static constexpr uint64_t kDefaultBlockSize = 4096;

    explicit ChainedAllocator(uint64_t blockSize = kDefaultBlockSize) : m_BlockSize(blockSize) {}
    ~ChainedAllocator() { Reset(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // From the tail block; a request that does not fit in what the tail has
    // left opens a block of max(block size, size + alignment - 1) (a request
    // never spans two blocks). Null, with the chain unchanged, when the
    // memory manager has no block to give.
    void* Allocate(uint64_t size, uint64_t alignment) override;
    // Records are freed with the whole chain.
    void Deallocate(void*) override {}
    // The next allocations come from a fresh block able to hold n bytes
    // (nothing for 0); false when the memory manager has no such block.
    bool Reserve(uint64_t n);
    // Frees every block.
    void Reset();

    size_t GetBlockCount() const;
    // Usable bytes of block `index` of the chain (0 = the head).
    uint64_t GetBlockCapacity(size_t index) const;

private:
    struct Block;
    // A block of `capacity` usable bytes linked after the tail; null when
    // the memory manager has none.
    Block* AppendBlock(uint64_t capacity);

    Block* m_Head = nullptr;
    Block* m_Tail = nullptr;
    uintptr_t m_Current = 0;  // the first free byte of the tail block
    uint64_t m_BlockSize;
};

class InPlaceAllocator : public Allocator
{
public:
    InPlaceAllocator(void* blockStart, uint64_t blockSize)
        : m_Current(reinterpret_cast<uintptr_t>(blockStart)), m_Start(reinterpret_cast<uintptr_t>(blockStart)),
          m_Size(blockSize)
    {
    }
    // Null, with the position unchanged, when the request does not fit.
    void* Allocate(uint64_t size, uint64_t alignment) override;
    void Deallocate(void*) override {}
    uint64_t GetUsedBytes() const { return m_Current - m_Start; }

private:
    uintptr_t m_Current;
    uintptr_t m_Start;
    uint64_t m_Size;
};
} // namespace torvane::memory

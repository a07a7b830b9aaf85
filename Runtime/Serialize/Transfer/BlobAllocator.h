#pragma once
// The allocator interface of relocatable blobs (Transfer/OffsetPtr.h). Every
// routine that builds or frees a blob record takes the allocator to use and
// records never remember it; every transfer carries one
// (TransferBase::SetBlobAllocator), set by the owner of a blob before it
// transfers the blob, and whatever the transfer has to create comes from it.
// The implementations (labelled heap, chained blocks, one caller's block)
// belong to the animation runtime; only the interface lives this low, where
// the transfers are, together with the labelled-heap one that the animation
// runtime and the audio mixer both use (TorvaneAllocator).
//
// Threading: an allocator and the blobs built from it belong to one owner,
// which serialises their use; no implementation takes a lock.
#include <cstdint>

#include "Runtime/Foundation/Memory/MemoryLabels.h"

namespace torvane::memory
{
class Allocator
{
public:
    // `size` bytes aligned to `alignment` (a power of two), or null.
    virtual void* Allocate(uint64_t size, uint64_t alignment) = 0;
    // Gives a block back (some implementations free only as a whole).
    virtual void Deallocate(void* pointer) = 0;

protected:
    // Owners destroy their allocators as what they are; never through the interface.
    ~Allocator() = default;
};

// Forwards to the labelled memory manager; records are freed one by one by
// their owners' destroy operations.
class TorvaneAllocator : public Allocator
{
public:
    explicit TorvaneAllocator(MemLabelIdentifier label) : m_Label(label) {}
    // An allocation failure is reported by the memory manager (out of memory).
    void* Allocate(uint64_t size, uint64_t alignment) override;
    void Deallocate(void* pointer) override;  // null is ignored
    MemLabelIdentifier GetLabel() const { return m_Label; }

private:
    MemLabelIdentifier m_Label;
};
} // namespace torvane::memory

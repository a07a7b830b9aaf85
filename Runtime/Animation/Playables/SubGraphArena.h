#pragma once
// The memory of one controller's playable sub-graph (its layer mixer,
// mixers, clip and pose playables, each with its node beside it): records
// cut from a short chain of blocks, so that the playables the update and
// the evaluation read every frame lie together on a few lines instead of
// across the heap. A record given back waits on the free list of its size
// and alignment and is handed out again for the next request of both
// (state changes destroy and make state playables all the time), so the
// chain grows only with the largest sub-graph the controller held at once.
// Every block is freed with the arena; records still out then are lost
// with it, so the owner destroys its sub-graph first.
//
// Threading: none of its own; the controller playable that owns it
// serialises its use (the state machine update runs in its graph's
// prepare job or on the main thread, never both at once).
#include <cstdint>
#include <vector>

#include "Runtime/Animation/Runtime/Allocators.h"

class SubGraphArena : public torvane::memory::Allocator
{
public:
    static constexpr uint64_t kBlockSize = 4096;  // bytes; the usual two-layer sub-graph takes about half

    SubGraphArena() = default;
    SubGraphArena(const SubGraphArena&) = delete;
    SubGraphArena& operator=(const SubGraphArena&) = delete;

    // Null when the memory manager has no block to give.
    void* Allocate(uint64_t size, uint64_t alignment) override;
    // Null is ignored; anything else must have come from this arena.
    void Deallocate(void* pointer) override;

    size_t GetBlockCount() const { return m_Blocks.GetBlockCount(); }

private:
    // Just before every record: what it was made for, so that a record
    // given back finds its free list.
    struct RecordHeader
    {
        uint64_t size;       // bytes asked for
        uint64_t alignment;  // as asked for
    };
    // Free records of one size and alignment, linked through their first bytes.
    struct FreeList
    {
        uint64_t size;
        uint64_t alignment;
        void* head;
    };

    FreeList& FreeListFor(uint64_t size, uint64_t alignment);

    torvane::memory::ChainedAllocator m_Blocks{kBlockSize};
    std::vector<FreeList> m_FreeLists;  // a handful: one per playable type
};

#pragma once
// VersionedHandleAllocator: hands out 32-bit handles whose low 24 bits are an
// index and whose top 8 bits are a version, so a stale handle (its slot freed
// and handed out again) is detected by IsValid. Entry 0 is reserved and never
// handed out. A live entry holds its own handle; a free entry's index bits are
// the next free position (its version bits stay, to be bumped on reuse).
//
// Threading: none; one thread at a time. The entries live under the memory
// label given at construction.

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

class VersionedHandleAllocator
{
public:
    static constexpr uint32_t kIndexMask = 0x00FFFFFFu;
    static constexpr uint32_t kVersionShift = 24;

    explicit VersionedHandleAllocator(MemLabelIdentifier label);

    uint32_t Allocate();
    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }

    // Returns the handle's slot to the free list. A handle that is not live
    // (stale, already freed, reserved or out of range) is refused with an
    // error and false: freeing it would make the free list a cycle and give
    // one index to two owners.
    bool Free(uint32_t handle);
    // As Free, for the live entry at `index`.
    bool FreeIndex(uint32_t index);

    bool IsValid(uint32_t handle) const;
    // The number of indices handed out so far, live or freed (the highest
    // index ever handed out); entry 0 does not count.
    uint32_t GetHandedOutCount() const { return uint32_t(m_Entries.size()) - 1; }

    // Frees every live entry in ascending order (the highest becomes the free head).
    void FreeAll();
    // Releases the storage; construct again before further use.
    void Clear();

    static uint32_t IndexOf(uint32_t handle) { return handle & kIndexMask; }
    static uint32_t VersionOf(uint32_t handle) { return handle >> kVersionShift; }

private:
    bool IsLiveIndex(uint32_t index) const;
    void ReleaseIndex(uint32_t index);

    dynamic_array<uint32_t> m_Entries;
    uint32_t m_FreeHead;
};

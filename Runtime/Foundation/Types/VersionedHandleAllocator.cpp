/*
 * Threads a free list through the entry array itself: the head names the next slot to hand out,
 * and a head equal to the array size means that no freed slot is left. Allocate takes the head and
 * bumps its version, and ReleaseIndex pushes a slot back. Both public free calls check that the
 * entry is live first, because ReleaseIndex does not.
 */
#include "Runtime/Foundation/Types/VersionedHandleAllocator.h"

#include "Runtime/Foundation/Logging/Log.h"

VersionedHandleAllocator::VersionedHandleAllocator(MemLabelIdentifier label)
    : m_Entries(label), m_FreeHead(1)
{
    m_Entries.push_back(kIndexMask); // the reserved entry 0
}

uint32_t VersionedHandleAllocator::Allocate()
{
    uint32_t i = m_FreeHead;
    // Growing appends a free entry of version 0 that points one past itself, so the list still
    // ends at the array size.
    if (i == m_Entries.size())
        m_Entries.push_back(i + 1);
    uint32_t entry = m_Entries[i];
    m_FreeHead = entry & kIndexMask;
    // The first handle is 0x01000001; freed and allocated again, index 1 comes back as 0x02000001
    // and the old handle no longer matches. The version wraps from 255 to 0.
    uint32_t version = ((entry >> kVersionShift) + 1) & 0xFF;
    uint32_t handle = i | (version << kVersionShift);
    m_Entries[i] = handle;
    return handle;
}

bool VersionedHandleAllocator::IsLiveIndex(uint32_t index) const
{
    return index != 0 && index < m_Entries.size() && (m_Entries[index] & kIndexMask) == index;
}

bool VersionedHandleAllocator::IsValid(uint32_t handle) const
{
    uint32_t index = IndexOf(handle);
    return index != 0 && index < m_Entries.size() && m_Entries[index] == handle;
}

void VersionedHandleAllocator::ReleaseIndex(uint32_t index)
{
    m_Entries[index] = (m_Entries[index] & ~kIndexMask) | m_FreeHead;
    m_FreeHead = index;
}

bool VersionedHandleAllocator::Free(uint32_t handle)
{
    if (!IsValid(handle))
    {
        ErrorString(FormatString("VersionedHandleAllocator: refusing to free handle 0x%08x that is not live", handle));
        return false;
    }
    ReleaseIndex(IndexOf(handle));
    return true;
}

bool VersionedHandleAllocator::FreeIndex(uint32_t index)
{
    if (!IsLiveIndex(index))
    {
        ErrorString(FormatString("VersionedHandleAllocator: refusing to free index %u that is not live", index));
        return false;
    }
    ReleaseIndex(index);
    return true;
}

void VersionedHandleAllocator::FreeAll()
{
    // With 1, 2 and 3 live, later allocations return 3, 2, 1. Versions stay in the entries, so the
    // old handles do not become valid again on reuse.
    for (uint32_t index = 1; index < m_Entries.size(); ++index)
        if (IsLiveIndex(index))
            ReleaseIndex(index);
}

void VersionedHandleAllocator::Clear()
{
    // The swap also drops reserved entry 0, so the constructor's starting state is gone.
    dynamic_array<uint32_t> released(m_Entries.get_memory_label());
    m_Entries.swap(released);
    m_FreeHead = 0;
}

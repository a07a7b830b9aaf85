#include "Runtime/Objects/InstanceIDMap.h"

#include <algorithm>
#include <cstring>

InstanceIDMap* gInstanceIDMap = nullptr;
std::atomic<uint32_t> gInstanceIDMapRemovals{0};

// Sized for the initial bucket count at the hash part's half-full growth
// limit (shrinking after deletions, down to 32 buckets, is its default).
InstanceIDMap::InstanceIDMap()
    : m_Hash(kInstanceIDMapInitialBuckets / 2 - 1)
{
    m_Hash.set_empty_key(kInstanceIDMapEmptyKey);
    m_Hash.set_deleted_key(kInstanceIDMapDeletedKey);
}

InstanceIDMap::~InstanceIDMap()
{
    for (int r = 0; r < m_RangeCount; ++r)
        FreeMemory(m_Ranges[r].slots, kMemBaseObject);
}

bool InstanceIDMap::Insert(int32_t instanceID, Object* object)
{
    if (Range* range = RangeOf(instanceID))
        return range->Fill(instanceID, object);
    return InsertInHash(instanceID, object);
}

bool InstanceIDMap::InsertInHash(int32_t instanceID, Object* object)
{
    if (!m_Hash.insert(HashPart::value_type(instanceID, object)).second)
        return false;
    if (instanceID > 0)
    {
        m_HashPositiveLow = m_HashPositiveIDs == 0 ? instanceID : std::min(m_HashPositiveLow, instanceID);
        m_HashPositiveHigh = m_HashPositiveIDs == 0 ? instanceID : std::max(m_HashPositiveHigh, instanceID);
        ++m_HashPositiveIDs;
    }
    return true;
}

bool InstanceIDMap::Erase(int32_t instanceID)
{
    if (Range* range = RangeOf(instanceID))
    {
        Object*& slot = range->SlotOf(instanceID);
        if (!slot)
            return false;
        slot = nullptr;
        if (--range->entries == 0)
            RemoveRange(*range);
        return true;
    }
    if (m_Hash.erase(instanceID) == 0)
        return false;
    if (instanceID > 0)
        --m_HashPositiveIDs;
    return true;
}

bool InstanceIDMap::EraseUnlessHeldByOther(int32_t instanceID, const Object* object)
{
    if (Range* range = RangeOf(instanceID))
    {
        const Object* held = ObjectOfSlot(range->SlotOf(instanceID));
        return (!held || held == object) && Erase(instanceID);
    }
    HashPart::iterator found = m_Hash.find(instanceID);
    if (found == m_Hash.end() || (found->second && found->second != object))
        return false;
    m_Hash.erase(found);
    if (instanceID > 0)
        --m_HashPositiveIDs;
    return true;
}

bool InstanceIDMap::ClearObject(int32_t instanceID)
{
    if (Range* range = RangeOf(instanceID))
    {
        Object*& slot = range->SlotOf(instanceID);
        if (!slot)
            return false;
        slot = reinterpret_cast<Object*>(kClearedSlot);
        return true;
    }
    HashPart::iterator found = m_Hash.find(instanceID);
    if (found == m_Hash.end())
        return false;
    found->second = nullptr;
    return true;
}

InstanceIDMap::Range* InstanceIDMap::StartRange(size_t count, int32_t first, int32_t last)
{
    // Loaded objects have positive IDs; runtime IDs never come in batches.
    if (count < kMinRangeEntries || first <= 0 || last < first || (last - first) % 2 != 0)
        return nullptr;
    const uint32_t width = uint32_t(last - first) + 1;
    const uint32_t slotCount = width / 2 + 1;
    if (count * 2 < slotCount)
        return nullptr;
    MoveSparseRangesToHash(first, last);
    if (m_RangeCount == kMaxRanges || HashMayHoldIDsIn(first, last))
        return nullptr;
    for (int r = 0; r < m_RangeCount; ++r)
    {
        if (m_Ranges[r].Overlaps(first, last))
            return nullptr;
    }
    auto** slots = static_cast<Object**>(
        AllocateMemory(slotCount * sizeof(Object*), alignof(Object*), kMemBaseObject, 0, __FILE__, __LINE__));
    std::memset(slots, 0, slotCount * sizeof(Object*));
    Range& range = m_Ranges[m_RangeCount];
    range = Range{first, width, slotCount, 0, slots};
    return &range;
}

void InstanceIDMap::PublishRange(Range& range)
{
    if (range.entries == 0)
    {
        FreeMemory(range.slots, kMemBaseObject);
        range = Range{};
        return;
    }
    ++m_RangeCount;
    UpdateRangeBounds();
}

void InstanceIDMap::RemoveRange(Range& range)
{
    Object** slots = range.slots;
    range = m_Ranges[m_RangeCount - 1];
    m_Ranges[--m_RangeCount] = Range{};
    UpdateRangeBounds();
    FreeMemory(slots, kMemBaseObject);
}

void InstanceIDMap::MoveSparseRangesToHash(int32_t first, int32_t last)
{
    for (int r = m_RangeCount - 1; r >= 0; --r)
    {
        Range& range = m_Ranges[r];
        if (range.Overlaps(first, last) || range.entries * kSparseRangeDivisor >= range.slotCount)
            continue;
        // Into the hash part first, so that every entry stays findable.
        for (uint32_t i = 0; i < range.slotCount; ++i)
        {
            if (range.slots[i])
                InsertInHash(int32_t(uint32_t(range.first) + 2 * i), ObjectOfSlot(range.slots[i]));
        }
        RemoveRange(range);
    }
}

void InstanceIDMap::UpdateRangeBounds()
{
    if (m_RangeCount == 0)
    {
        m_RangesFirst = 0;
        m_RangesWidth = 0;
        return;
    }
    uint32_t low = uint32_t(m_Ranges[0].first);
    uint32_t high = low + m_Ranges[0].width - 1;
    for (int r = 1; r < m_RangeCount; ++r)
    {
        low = std::min(low, uint32_t(m_Ranges[r].first));
        high = std::max(high, uint32_t(m_Ranges[r].first) + m_Ranges[r].width - 1);
    }
    m_RangesFirst = low;
    m_RangesWidth = high - low + 1;
}

bool InstanceIDMap::HashMayHoldIDsIn(int32_t first, int32_t last) const
{
    return m_HashPositiveIDs != 0 && first <= m_HashPositiveHigh && m_HashPositiveLow <= last;
}

void InitializeInstanceIDMap()
{
    if (gInstanceIDMap)
        return;
    gInstanceIDMap = KYVEX_NEW(InstanceIDMap, kMemBaseObject)();
    CountInstanceIDMapRemoval();
}

void CleanupInstanceIDMap()
{
    KYVEX_DELETE(gInstanceIDMap, kMemBaseObject);
    gInstanceIDMap = nullptr;
    CountInstanceIDMapRemoval();
}

#include "Runtime/Objects/InstanceIDMap.h"

#include <algorithm>
#include <cstring>

InstanceIDMap* gInstanceIDMap = nullptr;
std::atomic<uint32_t> gInstanceIDMapRemovals{0};

namespace
{
// The entry count a hash part is made for: room for `entries` under its
// half-full growth limit, never fewer buckets than the initial count.
size_t HashPartCapacityFor(size_t entries)
{
    return std::max<size_t>(entries, kInstanceIDMapInitialBuckets / 2 - 1);
}

// The marker keys, and the table's own shrinking (down to 32 buckets on the
// first insert after deletions) switched off: PrepareHashFor keeps the initial
// bucket count as a floor instead.
void SetUpHashPart(InstanceIDMap::HashPart& hash)
{
    hash.set_empty_key(kInstanceIDMapEmptyKey);
    hash.set_deleted_key(kInstanceIDMapDeletedKey);
    hash.min_load_factor(0.0f);
}
}

InstanceIDMap::InstanceIDMap()
    : m_Hash(HashPartCapacityFor(0))
{
    SetUpHashPart(m_Hash);
}

InstanceIDMap::~InstanceIDMap()
{
    for (int r = 0; r < m_RangeCount; ++r)
        FreeMemory(m_Ranges[r].slots, kMemBaseObject);
}

// The hash part's insert and erase are inlined into the map's own: every
// object's creation and deletion goes through them once.
__attribute__((always_inline)) inline bool InstanceIDMap::InsertInHash(int32_t instanceID, Object* object)
{
    // Nothing to check until something was erased since the last rebuild.
    if (m_HashErasedSinceRebuild != 0)
        PrepareHashFor(1);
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

__attribute__((always_inline)) inline void InstanceIDMap::EraseFromHash(HashPart::iterator found)
{
    if (found->first > 0)
        --m_HashPositiveIDs;
    m_Hash.erase(found);
    ++m_HashErasedSinceRebuild;
}

bool InstanceIDMap::Insert(int32_t instanceID, Object* object)
{
    if (Range* range = RangeOf(instanceID))
        return range->Fill(instanceID, object);
    return InsertInHash(instanceID, object);
}

void InstanceIDMap::PrepareHashFor(size_t more)
{
    if (m_HashErasedSinceRebuild == 0)
        return;
    const size_t entries = m_Hash.size();
    const size_t buckets = m_Hash.bucket_count();
    const bool sparse = buckets > kInstanceIDMapInitialBuckets && entries * kInstanceIDMapShrinkDivisor < buckets;
    // Erased buckets lengthen the probes of absent IDs (objects made together
    // leave one long run of them when destroyed together), and the table
    // counts them towards its half-full limit, which with its own shrinking
    // off would double it to clear them. So once they are many and outnumber
    // the entries (a mass destroy, likely refilled soon), or would reach that
    // limit, a rebuild at the size the entries need clears them; its cost is
    // spread over at least an eighth of the buckets' erases.
    const size_t erased = m_HashErasedSinceRebuild;
    const bool clogged = (erased >= entries && erased >= buckets / 8) || entries + erased + more > buckets / 2;
    if (!sparse && !clogged)
        return;
    // Moves the table, as a growth does (see the threading rule).
    HashPart rebuilt(HashPartCapacityFor(entries + more));
    SetUpHashPart(rebuilt);
    // Entry by entry: the table's range insert walks the old buckets twice
    // (once only to count them), and an empty table needs no walk at all.
    // The new table was made for them all, so no insert here grows it.
    if (entries != 0)
    {
        for (const HashPart::value_type& entry : m_Hash)
            rebuilt.insert(entry);
    }
    m_Hash.swap(rebuilt);
    m_HashErasedSinceRebuild = 0;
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
    HashPart::iterator found = m_Hash.find(instanceID);
    if (found == m_Hash.end())
        return false;
    EraseFromHash(found);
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
    EraseFromHash(found);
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

#pragma once
// The global map from instance ID to live object. An entry is an ID with an
// object, or an ID kept with a null object (ClearIDsInMemoryNoLock); size and
// iteration see both kinds, lookups give null for both and for absent IDs.
//
// Two parts hold the entries, and every ID lives in exactly one of them:
// - the hash part, an open-addressing dense hash map keyed by the signed
//   32-bit ID (see InstanceIDHash); -1 and -2 are its empty and deleted keys
//   and are never valid instance IDs (valid IDs are even);
// - range parts: a batch of loaded objects whose IDs mostly fill one run
//   first, first + 2, ... (a whole file's objects carry first + 2 x local
//   identifier) is entered as a plain array indexed by (ID - first) / 2.
//   Every ID of such a run (same parity as first, inside its bounds) belongs
//   to the range while it exists, also when inserted later on its own. A
//   range is published only once it is filled and freed when its last entry
//   leaves. Objects kept past their file's unload would pin a mostly empty
//   range: a range less than a quarter full moves its entries to the hash
//   part when the next batch comes (unless that batch's run overlaps it).
// Both parts' storage is charged to the "BaseObject" label.
//
// Footprint: the hash part starts at kInstanceIDMapInitialBuckets buckets
// (16 bytes each, 2 MB) and never shrinks below that. It doubles when half
// full; after deletions, the next insert (or Reserve) shrinks a grown table
// once fewer than a fifth of its buckets hold entries, to the smallest power
// of two (not below the initial count) that keeps it under half full, and
// rebuilds it at that size once erased buckets are many (at least an eighth
// of the buckets and no fewer than the entries). So a scene that makes and
// destroys a few ten thousand objects each frame does not shrink and regrow
// the table through every size, and a table grown by a large burst gives
// its memory back after it.
//
// Threading: writers hold the recursive instance-ID map lock
// (Object::LockInstanceIDMap); plain lookups from the main thread read
// without it, which holds while no other thread writes meanwhile: an insert
// may move the hash part's table, an erase may free an emptied range and a
// batch may move sparse ranges to the hash part. A batch's range is
// published only once filled, and a moved range's entries enter the hash
// part before the range goes, so a lookup never finds an entry missing
// halfway. The map owns no objects.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <google/dense_hash_map>

#include "Runtime/Foundation/Memory/STLAllocator.h"
#include "Runtime/Objects/Object.h"


// Instance IDs are handed out in steps of two, so half the ID is a perfect
// hash: objects made together sit in neighbouring buckets and a lookup
// touches one cache line instead of a scattered one. The hash decides only
// the map's internal order; nothing stored or shown depends on it.
struct InstanceIDHash
{
    size_t operator()(int32_t instanceID) const { return uint32_t(instanceID) >> 1; }
};

enum : int32_t
{
    kInstanceIDMapEmptyKey = -1,
    kInstanceIDMapDeletedKey = -2,
    kInstanceIDMapInitialBuckets = 131072,
    // A grown hash part shrinks when fewer than 1 / this of its buckets
    // hold entries.
    kInstanceIDMapShrinkDivisor = 5,
};

// Whether an ID may be used as a key (not the empty or deleted marker).
inline bool IsInstanceIDMapKey(int32_t instanceID)
{
    return instanceID != kInstanceIDMapEmptyKey && instanceID != kInstanceIDMapDeletedKey;
}

class InstanceIDMap
{
public:
    typedef google::dense_hash_map<int32_t, Object*, InstanceIDHash, std::equal_to<int32_t>,
                                   stl_allocator<std::pair<const int32_t, Object*>, kMemBaseObject>>
        HashPart;

    enum
    {
        kMaxRanges = 16,
        // Smaller batches are cheap enough in the hash part and would only
        // lengthen the lookups' walk over the ranges.
        kMinRangeEntries = 512,
        // A range whose entries fill less than 1 / kSparseRangeDivisor of
        // its slots costs more per entry than the hash part.
        kSparseRangeDivisor = 4,
    };

    InstanceIDMap();
    ~InstanceIDMap();
    InstanceIDMap(const InstanceIDMap&) = delete;
    InstanceIDMap& operator=(const InstanceIDMap&) = delete;

    // The ID's object; null when the ID is absent or kept with a null object.
    // Keys must pass IsInstanceIDMapKey.
    // Inlined into every lookup. Ranges hold positive IDs only, and an ID a
    // range holds is never in the hash part: a positive ID asks the ranges
    // first (a loaded object's look-up then reads no hash bucket), while a
    // runtime object's (negative) ID pays one sign test before its hash
    // probe (a test of the ranges' bounds there instead slowed random
    // look-ups by 8%).
    __attribute__((always_inline)) Object* Find(int32_t instanceID) const
    {
        if (instanceID > 0)
        {
            if (const Range* range = RangeOf(instanceID))
                return ObjectOfSlot(range->SlotOf(instanceID));
        }
        HashPart::const_iterator found = m_Hash.find(instanceID);
        return found != m_Hash.end() ? found->second : nullptr;
    }

    // Adds the entry; an ID already present keeps its entry (false).
    bool Insert(int32_t instanceID, Object* object);
    // Removes the entry; false when the ID was absent.
    bool Erase(int32_t instanceID);
    // Removes the entry unless it holds another object than `object` (a
    // null-object entry goes too); one look-up. False when nothing left.
    bool EraseUnlessHeldByOther(int32_t instanceID, const Object* object);
    // Keeps the ID with a null object; false when the ID was absent.
    bool ClearObject(int32_t instanceID);
    // Entries of both parts, null objects included.
    size_t Size() const
    {
        size_t size = m_Hash.size();
        for (int r = 0; r < m_RangeCount; ++r)
            size += m_Ranges[r].entries;
        return size;
    }
    // Room for count more entries in the hash part without growing.
    void Reserve(size_t count)
    {
        PrepareHashFor(count);
        m_Hash.resize(m_Hash.size() + count);
    }

    // Calls visit(instanceID, object) for every entry (null objects
    // included): the hash part in its order, then each range by ascending
    // ID. The visit must not change the map.
    template<class Visit>
    void ForEach(Visit visit) const
    {
        for (const auto& [instanceID, object] : m_Hash)
            visit(instanceID, object);
        for (int r = 0; r < m_RangeCount; ++r)
        {
            const Range& range = m_Ranges[r];
            for (uint32_t i = 0; i < range.slotCount; ++i)
            {
                if (range.slots[i])
                    visit(int32_t(uint32_t(range.first) + 2 * i), ObjectOfSlot(range.slots[i]));
            }
        }
    }

    // Enters a batch of count entries: BeginBatch, then InsertInBatch for each
    // entry, then EndBatch; -1 and -2 are skipped and an ID already present
    // keeps its entry, as with Insert. first and last bound the run most of
    // the IDs are expected in (steps of two): when the batch fills at least
    // half of it, no other entry lies in it and a range is free, the run
    // becomes a range filled in one pass (IDs outside it go to the usual
    // insert); otherwise every entry goes to the hash part, room for all of
    // them reserved first. Before that, sparse ranges away from the run move
    // to the hash part. One batch at a time; nothing else may change the map
    // until EndBatch.
    void BeginBatch(size_t count, int32_t first, int32_t last)
    {
        m_Filling = StartRange(count, first, last);
        if (!m_Filling)
            Reserve(count);
    }
    void InsertInBatch(int32_t instanceID, Object* object)
    {
        if (m_Filling && m_Filling->Holds(instanceID))
            m_Filling->Fill(instanceID, object);
        else if (IsInstanceIDMapKey(instanceID))
            Insert(instanceID, object);
    }
    void EndBatch()
    {
        if (m_Filling)
            PublishRange(*m_Filling);
        m_Filling = nullptr;
    }

    // The hash part, for its keys and bucket count; the published ranges.
    const HashPart& GetHashPart() const { return m_Hash; }
    int GetRangeCount() const { return m_RangeCount; }

private:
    // A range slot holds null for an absent ID, kClearedSlot for an ID kept
    // with a null object, else the object (objects are aligned, so bit 0 of
    // a pointer is free).
    static constexpr uintptr_t kClearedSlot = 1;
    static Object* ObjectOfSlot(Object* slot) { return reinterpret_cast<Object*>(uintptr_t(slot) & ~kClearedSlot); }

    struct Range
    {
        int32_t first;
        uint32_t width;      // last - first + 1 (IDs)
        uint32_t slotCount;  // (width + 1) / 2
        uint32_t entries;    // slots in use
        Object** slots;

        bool Holds(int32_t instanceID) const
        {
            const uint32_t offset = uint32_t(instanceID) - uint32_t(first);
            return offset < width && (offset & 1) == 0;
        }
        bool Overlaps(int32_t runFirst, int32_t runLast) const
        {
            return uint32_t(runFirst) <= uint32_t(first) + width - 1 && uint32_t(first) <= uint32_t(runLast);
        }
        uint32_t IndexOf(int32_t instanceID) const { return (uint32_t(instanceID) - uint32_t(first)) >> 1; }
        Object*& SlotOf(int32_t instanceID) const { return slots[IndexOf(instanceID)]; }
        // False when the ID has an entry already (it keeps it).
        bool Fill(int32_t instanceID, Object* object)
        {
            Object*& slot = SlotOf(instanceID);
            if (slot)
                return false;
            slot = object ? object : reinterpret_cast<Object*>(kClearedSlot);
            ++entries;
            return true;
        }
    };

    // The published range that holds the ID, or null; one test of the
    // ranges' bounds keeps other IDs off the walk.
    const Range* RangeOf(int32_t instanceID) const
    {
        if (uint32_t(instanceID) - m_RangesFirst >= m_RangesWidth)
            return nullptr;
        for (int r = 0; r < m_RangeCount; ++r)
        {
            if (m_Ranges[r].Holds(instanceID))
                return &m_Ranges[r];
        }
        return nullptr;
    }
    Range* RangeOf(int32_t instanceID)
    {
        return const_cast<Range*>(static_cast<const InstanceIDMap*>(this)->RangeOf(instanceID));
    }

    Range* StartRange(size_t count, int32_t first, int32_t last);
    void PublishRange(Range& range);
    void RemoveRange(Range& range);
    void MoveSparseRangesToHash(int32_t first, int32_t last);
    bool InsertInHash(int32_t instanceID, Object* object);
    void EraseFromHash(HashPart::iterator found);
    // Before `more` entries enter the hash part: rebuilds it at the size its
    // entries need when it is sparse (above the floor) or its erased
    // buckets are many (see the .cpp).
    void PrepareHashFor(size_t more);
    void UpdateRangeBounds();
    bool HashMayHoldIDsIn(int32_t first, int32_t last) const;

    // All ranges lie in [m_RangesFirst, m_RangesFirst + m_RangesWidth) (as
    // unsigned offsets): one test keeps other lookups off the ranges.
    uint32_t m_RangesFirst = 0;
    uint32_t m_RangesWidth = 0;
    HashPart m_Hash;
    int m_RangeCount = 0;
    // Published ranges first; the one a batch fills sits after them.
    Range m_Ranges[kMaxRanges] = {};
    Range* m_Filling = nullptr;  // the open batch's range, not published yet
    // Bounds of the positive IDs the hash part has held since it last held
    // none: a new range must not cover any of its IDs.
    size_t m_HashPositiveIDs = 0;
    int32_t m_HashPositiveLow = 0;
    int32_t m_HashPositiveHigh = 0;
    // Erases from the hash part since its table was last rebuilt: a bound on
    // its erased buckets (an insert may reuse one). An erase never moves
    // the table; the next insert or Reserve checks the rebuild rule.
    size_t m_HashErasedSinceRebuild = 0;
};

// The global map; null before InitializeInstanceIDMap and after its clean-up.
// Inline: every instance-ID lookup starts here.
extern InstanceIDMap* gInstanceIDMap;
inline InstanceIDMap* GetInstanceIDMap()
{
    return gInstanceIDMap;
}
void InitializeInstanceIDMap();
void CleanupInstanceIDMap();

// The map's object for the ID: null when the ID is absent, kept without an
// object, 0, or one of the two IDs that are never keys. Inline for the loops
// that look up many IDs (FindLoadedObject is the same for everyone else).
__attribute__((always_inline)) inline Object* FindInInstanceIDMap(int instanceID)
{
    InstanceIDMap* map = GetInstanceIDMap();
    if (!map || instanceID == 0 || !IsInstanceIDMapKey(instanceID))
        return nullptr;
    return map->Find(instanceID);
}

// Grows whenever an entry leaves the map or loses its object (and when the
// map is made or cleaned up): a pointer found for an ID stays the ID's
// object while this count is unchanged, so a hot caller may keep it.
// Written under the map lock.
extern std::atomic<uint32_t> gInstanceIDMapRemovals;
inline uint32_t GetInstanceIDMapRemovals()
{
    return gInstanceIDMapRemovals.load(std::memory_order_acquire);
}
inline void CountInstanceIDMapRemoval()
{
    // Every writer holds the map lock, so a plain increment cannot lose a
    // count; a locked read-modify-write would cost every object's deletion.
    gInstanceIDMapRemovals.store(gInstanceIDMapRemovals.load(std::memory_order_relaxed) + 1,
                                 std::memory_order_release);
}

inline void Object::RegisterLoadedObjectNoLock(Object* object, int instanceID)
{
    // An object gets a non-zero ID only together with its cached class ID,
    // so a loaded object's cache is already right: the object is not read
    // (after a large load it is seldom in the cache).
    if (InstanceIDMap* map = GetInstanceIDMap())
        map->InsertInBatch(instanceID, object);
}

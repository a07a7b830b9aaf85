#pragma once
// PendingObjectTable: the persistent manager's objects that have been created
// (and usually read) but not yet integrated, keyed by instance ID.
//
// Two parts. The hashed part is open addressing with linear probing in one
// array of 16-byte entries, kept in Robin Hood order (along a run, entries
// sit in the order of their home slots). The hash is half the instance ID, as
// in the instance-ID map: IDs are handed out in steps of two, so the objects
// of one file land in neighbouring slots, mostly at home, and a load walks
// the array in order. An erase moves the displaced entries behind it back by
// one, so there are no erased markers, lookups do not lengthen as objects
// come and go, and erasing an entry that has no displaced followers touches
// one slot. The hashed part grows when three quarters full and gives its
// storage back when it becomes empty (its smallest capacity).
//
// The range part holds the entries of one contiguous run of IDs (first,
// first + 2, ...) in an array by position, taken over whole from a
// whole-file load: adopting it moves nothing, finding or erasing one of its
// entries is an index, and extracting its IDs in ascending order is a walk
// whose erases are done once at the end. It is freed when its last entry is
// erased. An ID of the range is always kept in the range part.
//
// -1 marks an empty slot in both parts; it is never the ID of a stored
// object (those are positive).
//
// Threading: none of its own; the persistent manager guards it with its
// integration lock. Ownership: the table owns its arrays (memory label
// "Serialization"), not the objects.
#include <cstddef>
#include <vector>

#include "Runtime/Foundation/Memory/STLAllocator.h"
#include "Runtime/Serialize/SerializeTypes.h"

class Object;

struct PendingObject
{
    Object* object = nullptr;    // created with its instance ID, not in the instance-ID map
    SInt32 instanceID = -1;      // the key; -1 in an empty slot
    bool readRequested = false;  // false while only a placeholder for a reference
    bool readCompleted = false;  // data read and AwakeAfterLoadThreaded run
    UInt16 classID = 0;          // the object's cached class ID, known without touching it
};

typedef std::vector<PendingObject, stl_allocator<PendingObject, kMemSerialization>> PendingObjectStorage;

// The entry for instanceID of an array whose entry i stands for the ID
// first + 2i; null for an ID outside the array's range.
inline PendingObject* EntryOfRangeID(PendingObjectStorage& entries, SInt32 first, SInt32 instanceID)
{
    const UInt32 offset = UInt32(instanceID) - UInt32(first);
    return (offset & 1) == 0 && offset / 2 < entries.size() ? &entries[offset / 2] : nullptr;
}

class PendingObjectTable
{
public:
    typedef PendingObjectStorage Storage;

    static constexpr SInt32 kEmptyInstanceID = -1;
    static constexpr size_t kSmallestCapacity = 32;  // slots of the hashed part, allocated by its first insert

    size_t Size() const { return m_Size + m_RangeSize; }
    bool Empty() const { return Size() == 0; }

    // The entry of the ID, or null. Valid until the next insert, erase or adoption.
    PendingObject* Find(SInt32 instanceID)
    {
        if (PendingObject* slot = RangeSlot(instanceID))
            return slot->instanceID == instanceID ? slot : nullptr;
        if (m_Size == 0 || instanceID == kEmptyInstanceID)
            return nullptr;
        // Past an entry closer to its home than the ID would be, the ID cannot sit.
        for (size_t slot = Home(instanceID), distance = 0;; slot = (slot + 1) & m_Mask, ++distance)
        {
            PendingObject& entry = m_Slots[slot];
            if (entry.instanceID == instanceID)
                return &entry;
            if (entry.instanceID == kEmptyInstanceID || Displacement(entry, slot) < distance)
                return nullptr;
        }
    }
    // Adds an entry whose ID is not in the table (and is not -1). Taken by
    // value (two registers): the caller has usually just built it, and a load
    // of the whole entry from memory could not be forwarded from those
    // field-sized stores, so it would wait for every older store to reach
    // the cache, those of the freshly constructed object included.
    void Insert(PendingObject entry);
    // Removes an entry found with Find.
    void Erase(PendingObject& entry);
    // Removes the entries of the listed IDs, calling take(PendingObject&)
    // for each just before it goes, in list order; an ID that is not pending
    // (or no longer: listed again after its entry went) is skipped. For the
    // pending entry of the ID `distance` places further on, ahead(const
    // PendingObject&) is called first, only so that what take will read of it
    // can be fetched early. Neither may change the table.
    template<class Ahead, class Take>
    void ExtractListed(const SInt32* ids, size_t count, size_t distance, Ahead ahead, Take take)
    {
        auto lookAhead = [&](size_t i) {
            if (i + distance < count)
            {
                if (const PendingObject* next = Find(ids[i + distance]))
                    ahead(*next);
            }
        };
        for (size_t i = 0; i < count;)
        {
            // A run of ascending IDs of the range (a whole-file load lists
            // them so) holds no ID twice: its entries are taken where they
            // lie and cleared together when the run ends.
            const size_t runBegin = i;
            size_t taken = 0;
            for (SInt32 previous = kEmptyInstanceID; i < count && ids[i] > previous; previous = ids[i++])
            {
                PendingObject* slot = RangeSlot(ids[i]);
                if (!slot)
                    break;
                lookAhead(i);
                if (slot->instanceID == ids[i])
                {
                    take(*slot);
                    ++taken;
                }
            }
            if (i > runBegin)
            {
                EraseRangeRun(ids + runBegin, i - runBegin, taken);
                continue;
            }
            lookAhead(i);
            if (PendingObject* entry = Find(ids[i]))
            {
                take(*entry);
                Erase(*entry);
            }
            ++i;
        }
    }
    // Room for count more entries in the hashed part without growing.
    void ReserveMore(size_t count);
    // Takes over the entries of the IDs first, first + 2, ...: entry i has
    // the ID first + 2i or is empty, and count of them are not empty. No
    // entry of the table may have an ID of the range. A range part held
    // before moves into the hashed part.
    void AdoptRange(SInt32 first, Storage&& entries, size_t count);
    // Empties the table and gives its storage back.
    void Clear();

    // Calls visit(PendingObject&) for every entry, the hashed part in slot
    // order and then the range part by ID; the table must not change meanwhile.
    template<class Visit>
    void ForEach(Visit visit)
    {
        for (Storage* part : {&m_Slots, &m_Range})
        {
            for (PendingObject& entry : *part)
            {
                if (entry.instanceID != kEmptyInstanceID)
                    visit(entry);
            }
        }
    }

private:
    PendingObject* RangeSlot(SInt32 instanceID) { return EntryOfRangeID(m_Range, m_RangeFirst, instanceID); }
    size_t Home(SInt32 instanceID) const { return (UInt32(instanceID) >> 1) & m_Mask; }
    // How far the entry in the slot sits after its home slot.
    size_t Displacement(const PendingObject& entry, size_t slot) const { return (slot - Home(entry.instanceID)) & m_Mask; }
    void Rehash(size_t capacity);
    void InsertNoGrow(PendingObject entry);
    void ClearHashed();
    void ClearRange();
    // Clears the range entries of a run of ascending range IDs, `taken` of
    // which were pending; the whole range goes without a write when that was
    // every entry left.
    void EraseRangeRun(const SInt32* ids, size_t count, size_t taken);

    Storage m_Slots;  // the hashed part: a power-of-two count
    size_t m_Mask = 0;  // slot count - 1
    size_t m_Size = 0;  // entries of the hashed part
    Storage m_Range;  // the range part: entry i has the ID m_RangeFirst + 2i or is empty
    SInt32 m_RangeFirst = 0;
    size_t m_RangeSize = 0;  // entries of the range part
};

#include "Runtime/Loading/PendingObjectTable.h"

#include <utility>

namespace
{
const size_t kPrefetchSlots = 8;  // two 64-byte lines of 16-byte entries
// The power-of-two slot count that holds count entries at most three quarters full.
size_t CapacityFor(size_t count)
{
    size_t capacity = PendingObjectTable::kSmallestCapacity;
    while (count * 4 > capacity * 3)
        capacity *= 2;
    return capacity;
}

// Field by field: a whole-entry copy goes through the stack with overlapping
// 8-byte moves, and the load of the second waits for every older store to
// reach the cache.
void Store(PendingObject& slot, const PendingObject& entry)
{
    slot.object = entry.object;
    slot.instanceID = entry.instanceID;
    slot.readRequested = entry.readRequested;
    slot.readCompleted = entry.readCompleted;
    slot.classID = entry.classID;
}
}

void PendingObjectTable::Insert(PendingObject entry)
{
    if (PendingObject* slot = RangeSlot(entry.instanceID))
    {
        Store(*slot, entry);
        ++m_RangeSize;
        return;
    }
    if ((m_Size + 1) * 4 > m_Slots.size() * 3)
        Rehash(CapacityFor(m_Size + 1));
    // A load inserts in (nearly) ascending ID order, so the slots ahead are
    // the next ones written; between two inserts the reader touches so much
    // memory that they have left the cache. The line two ahead is fetched now.
    __builtin_prefetch(&m_Slots[(Home(entry.instanceID) + kPrefetchSlots) & m_Mask], 1);
    InsertNoGrow(entry);
    ++m_Size;
}

void PendingObjectTable::InsertNoGrow(PendingObject carried)
{
    // An entry nearer its home than the one being placed gives up its slot
    // and is placed further on.
    for (size_t slot = Home(carried.instanceID), distance = 0;; slot = (slot + 1) & m_Mask, ++distance)
    {
        PendingObject& here = m_Slots[slot];
        if (here.instanceID == kEmptyInstanceID)
        {
            Store(here, carried);
            return;
        }
        const size_t hereDistance = Displacement(here, slot);
        if (hereDistance < distance)
        {
            std::swap(here, carried);
            distance = hereDistance;
        }
    }
}

void PendingObjectTable::Erase(PendingObject& entry)
{
    if (!m_Range.empty() && &entry >= m_Range.data() && &entry < m_Range.data() + m_Range.size())
    {
        entry = PendingObject();
        if (--m_RangeSize == 0)
            ClearRange();
        return;
    }
    if (--m_Size == 0)
    {
        ClearHashed();
        return;
    }
    // Backward shift: the displaced entries that follow move one slot closer
    // to home; the run ends at an empty slot or an entry at home.
    size_t gap = size_t(&entry - m_Slots.data());
    for (size_t next = (gap + 1) & m_Mask;
         m_Slots[next].instanceID != kEmptyInstanceID && Displacement(m_Slots[next], next) != 0;
         next = (next + 1) & m_Mask)
    {
        m_Slots[gap] = m_Slots[next];
        gap = next;
    }
    m_Slots[gap] = PendingObject();
}

void PendingObjectTable::EraseRangeRun(const SInt32* ids, size_t count, size_t taken)
{
    if (taken == m_RangeSize)
    {
        ClearRange();
        return;
    }
    for (size_t i = 0; i < count; ++i)
    {
        PendingObject* slot = RangeSlot(ids[i]);
        if (slot->instanceID == ids[i])
            *slot = PendingObject();
    }
    m_RangeSize -= taken;
}

void PendingObjectTable::ReserveMore(size_t count)
{
    if ((m_Size + count) * 4 > m_Slots.size() * 3)
        Rehash(CapacityFor(m_Size + count));
}

void PendingObjectTable::AdoptRange(SInt32 first, Storage&& entries, size_t count)
{
    Storage previous;
    previous.swap(m_Range);
    ClearRange();
    for (const PendingObject& entry : previous)
    {
        if (entry.instanceID != kEmptyInstanceID)
            Insert(entry);
    }
    if (count == 0)
        return;
    m_Range = std::move(entries);
    m_RangeFirst = first;
    m_RangeSize = count;
}

void PendingObjectTable::Clear()
{
    ClearHashed();
    ClearRange();
}

void PendingObjectTable::ClearHashed()
{
    Storage().swap(m_Slots);
    m_Mask = 0;
    m_Size = 0;
}

void PendingObjectTable::ClearRange()
{
    Storage().swap(m_Range);
    m_RangeFirst = 0;
    m_RangeSize = 0;
}

void PendingObjectTable::Rehash(size_t capacity)
{
    Storage old(capacity);
    old.swap(m_Slots);
    m_Mask = capacity - 1;
    for (const PendingObject& entry : old)
    {
        if (entry.instanceID != kEmptyInstanceID)
            InsertNoGrow(entry);
    }
}

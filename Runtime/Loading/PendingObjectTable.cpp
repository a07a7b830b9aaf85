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
}

void PendingObjectTable::Insert(PendingObject entry)
{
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
            // Field by field: a whole-entry copy goes through the stack with
            // overlapping 8-byte moves, and the load of the second waits for
            // every older store to reach the cache.
            here.object = carried.object;
            here.instanceID = carried.instanceID;
            here.readRequested = carried.readRequested;
            here.readCompleted = carried.readCompleted;
            here.classID = carried.classID;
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
    if (--m_Size == 0)
    {
        Clear();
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

void PendingObjectTable::Reserve(size_t count)
{
    if (count * 4 > m_Slots.size() * 3)
        Rehash(CapacityFor(count));
}

void PendingObjectTable::Clear()
{
    decltype(m_Slots)().swap(m_Slots);
    m_Mask = 0;
    m_Size = 0;
}

void PendingObjectTable::Rehash(size_t capacity)
{
    decltype(m_Slots) old(capacity);
    old.swap(m_Slots);
    m_Mask = capacity - 1;
    for (const PendingObject& entry : old)
    {
        if (entry.instanceID != kEmptyInstanceID)
            InsertNoGrow(entry);
    }
}

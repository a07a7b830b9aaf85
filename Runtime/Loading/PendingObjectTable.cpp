#include "Runtime/Loading/PendingObjectTable.h"

#include <utility>

namespace
{
// The power-of-two slot count that holds count entries at most three quarters full.
size_t CapacityFor(size_t count)
{
    size_t capacity = PendingObjectTable::kSmallestCapacity;
    while (count * 4 > capacity * 3)
        capacity *= 2;
    return capacity;
}
}

void PendingObjectTable::Insert(const PendingObject& entry)
{
    if ((m_Size + 1) * 4 > m_Slots.size() * 3)
        Rehash(CapacityFor(m_Size + 1));
    InsertNoGrow(entry);
    ++m_Size;
}

void PendingObjectTable::InsertNoGrow(const PendingObject& entry)
{
    // An entry nearer its home than the one being placed gives up its slot
    // and is placed further on.
    PendingObject carried = entry;
    for (size_t slot = Home(carried.instanceID), distance = 0;; slot = (slot + 1) & m_Mask, ++distance)
    {
        PendingObject& here = m_Slots[slot];
        if (here.instanceID == kEmptyInstanceID)
        {
            here = carried;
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

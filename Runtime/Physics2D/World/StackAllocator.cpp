/*
 * Serves scratch requests from the embedded buffer or, when one does not fit, from the C heap, and
 * records each in an entry so that Free can undo just what Allocate did. m_index counts buffer
 * bytes only, while m_allocation counts bytes from both sources.
 */
#include "Runtime/Physics2D/World/StackAllocator.h"

#include "Runtime/Physics2D/World/Settings.h"

b2StackAllocator::b2StackAllocator() : m_index(0), m_allocation(0), m_maxAllocation(0), m_entryCount(0) {}

b2StackAllocator::~b2StackAllocator()
{
    b2Assert(m_index == 0);
    b2Assert(m_entryCount == 0);
}

void* b2StackAllocator::Allocate(int size)
{
    b2Assert(m_entryCount < b2_maxStackEntries);
    b2StackEntry* entry = m_entries + m_entryCount;
    entry->size = size;
    // A heap request leaves m_index alone, and an exact fit (100000 used, 2400 asked) still stays
    // in the buffer.
    if (m_index + size > b2_stackSize)
    {
        entry->data = static_cast<char*>(b2Alloc(size));
        entry->usedMalloc = true;
    }
    else
    {
        entry->data = m_data + m_index;
        entry->usedMalloc = false;
        m_index += size;
    }
    m_allocation += size;
    if (m_allocation > m_maxAllocation)
        m_maxAllocation = m_allocation;
    ++m_entryCount;
    return entry->data;
}

void b2StackAllocator::Free(void* p)
{
    b2Assert(m_entryCount > 0);
    b2StackEntry* entry = m_entries + m_entryCount - 1;
    b2Assert(p == entry->data);
    if (entry->usedMalloc)
        b2Free(p);
    else
        m_index -= entry->size;
    m_allocation -= entry->size;
    --m_entryCount;
}

// A pointer that matches no outstanding entry gives false.
bool b2StackAllocator::IsFromHeap(const void* p) const
{
    for (int i = 0; i < m_entryCount; ++i)
        if (m_entries[i].data == p)
            return m_entries[i].usedMalloc;
    return false;
}

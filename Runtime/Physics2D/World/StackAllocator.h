#pragma once
// Scratch memory of one world step: a 100 KiB buffer handed out in strict
// last-in, first-out order. A request that does not fit in what is left of
// the buffer comes from the C heap (and later, smaller requests still use
// the buffer). At most 32 allocations may be outstanding; freeing out of
// order or taking a 33rd is a caller's error, caught by an assertion in
// debug builds.
//
// Embeds its buffer, so an owner of one is large; used from one thread.

constexpr int b2_stackSize = 100 * 1024;
constexpr int b2_maxStackEntries = 32;

struct b2StackEntry
{
    char* data;
    int size;
    bool usedMalloc; // taken from the C heap
};

class b2StackAllocator
{
public:
    b2StackAllocator();
    ~b2StackAllocator();
    b2StackAllocator(const b2StackAllocator&) = delete;
    b2StackAllocator& operator=(const b2StackAllocator&) = delete;

    void* Allocate(int size);
    // p must be the most recent outstanding allocation.
    void Free(void* p);

    // Bytes outstanding now, and the most ever outstanding.
    int GetAllocation() const { return m_allocation; }
    int GetMaxAllocation() const { return m_maxAllocation; }
    // Whether the allocation at p (outstanding) came from the C heap.
    bool IsFromHeap(const void* p) const;

private:
    char m_data[b2_stackSize];
    int m_index;
    int m_allocation;
    int m_maxAllocation;
    b2StackEntry m_entries[b2_maxStackEntries];
    int m_entryCount;
};

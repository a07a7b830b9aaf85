/*
 * Allocates object memory from the labelled heap and frees each block through the function
 * registered for its source.
 */
#include "Runtime/Objects/ObjectMemory.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
std::atomic<ObjectMemoryFree> gObjectMemorySources[kObjectMemorySourceCount];
}

void RegisterObjectMemorySource(unsigned source, ObjectMemoryFree free)
{
    ObjectMemoryFree none = nullptr;
    // A failed exchange loads the slot's current function into none, so repeating a registration
    // passes; source 0, sources from 4 up or a second, different function abort.
    if (source == kObjectMemoryHeap || source >= kObjectMemorySourceCount ||
        (!gObjectMemorySources[source].compare_exchange_strong(none, free) && none != free))
    {
        std::fprintf(stderr, "RegisterObjectMemorySource: source %u is not free\n", source);
        std::abort();
    }
}

void* AllocateObjectMemory(size_t size, MemLabelIdentifier label)
{
    return AllocateMemoryAligned(size, label, 16, __FILE__, __LINE__);
}

void FreeObjectMemory(void* memory, MemLabelIdentifier label, unsigned source)
{
    // Any other source must already be registered, as its slot is called unchecked.
    if (source == kObjectMemoryHeap)
        FreeMemory(memory, label);
    else
        gObjectMemorySources[source].load(std::memory_order_acquire)(memory);
}

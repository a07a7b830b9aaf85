/*
 * Passes the kit's memory requests on to the engine's memory manager.
 */
#include "Runtime/Physics/NovodexAllocator.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"

void* NovodexAllocator::allocate(size_t size, const char*, const char* file, int line)
{
    return AllocateMemory(size, 16, kMemPhysics, 0, file, line);
}

void NovodexAllocator::deallocate(void* pointer)
{
    // The label must match the one used in allocate.
    FreeMemory(pointer, kMemPhysics);
}

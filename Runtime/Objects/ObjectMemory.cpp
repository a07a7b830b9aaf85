#include "Runtime/Objects/ObjectMemory.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"

void* AllocateObjectMemory(size_t size, MemLabelIdentifier label)
{
    return AllocateMemoryAligned(size, label, 16, __FILE__, __LINE__);
}

void FreeObjectMemory(void* memory, MemLabelIdentifier label)
{
    FreeMemory(memory, label);
}

#pragma once
// Memory for objects: every object is allocated 16-byte aligned under the
// memory label its creator names, and freed under the same label. The label
// is what the object keeps in bits 0-11 of its flag word.
// Threading: any thread.

#include <cstddef>

#include "Runtime/Foundation/Memory/MemoryLabels.h"

void* AllocateObjectMemory(size_t size, MemLabelIdentifier label);
void FreeObjectMemory(void* memory, MemLabelIdentifier label);

// Allocates and constructs a T under `label` (T's constructor takes the label
// and the creation mode first); the registry factories use this.
template<class T, class... Args>
T* NewObject(MemLabelIdentifier label, Args&&... args)
{
    void* memory = AllocateObjectMemory(sizeof(T), label);
    return new (memory) T(label, static_cast<Args&&>(args)...);
}

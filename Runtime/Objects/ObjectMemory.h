#pragma once
// Memory for objects: every object is allocated 16-byte aligned under the
// memory label its creator names, and freed under the same label. The label
// is what the object keeps in bits 0-11 of its flag word.
//
// A class may instead place its objects in memory of its own, laid out for
// how they are used: it names a type T::ObjectMemory with
//   static void* Allocate(size_t size);  // 16-byte aligned
//   static constexpr unsigned kSource;   // 1 .. kObjectMemorySourceCount - 1
// and registers how that memory is freed under kSource
// (RegisterObjectMemorySource) before its first object is made. NewObject
// takes such a class's memory from it and marks the object with its source
// (Object::GetMemorySource), so the destroy code gives the memory back where
// it came from; source 0 is the labelled heap.
// Threading: any thread.

#include <cstddef>

#include "Runtime/Foundation/Memory/MemoryLabels.h"

constexpr unsigned kObjectMemoryHeap = 0;
constexpr unsigned kObjectMemorySourceCount = 4;

typedef void (*ObjectMemoryFree)(void* memory);
// Idempotent; the same source may not be given two functions.
void RegisterObjectMemorySource(unsigned source, ObjectMemoryFree free);

void* AllocateObjectMemory(size_t size, MemLabelIdentifier label);
void FreeObjectMemory(void* memory, MemLabelIdentifier label, unsigned source = kObjectMemoryHeap);

// Allocates and constructs a T under `label` (T's constructor takes the label
// and the creation mode first); the registry factories use this.
template<class T, class... Args>
T* NewObject(MemLabelIdentifier label, Args&&... args)
{
    if constexpr (requires { T::ObjectMemory::kSource; })
    {
        void* memory = T::ObjectMemory::Allocate(sizeof(T));
        T* object = new (memory) T(label, static_cast<Args&&>(args)...);
        object->SetMemorySource(T::ObjectMemory::kSource);
        return object;
    }
    else
    {
        void* memory = AllocateObjectMemory(sizeof(T), label);
        return new (memory) T(label, static_cast<Args&&>(args)...);
    }
}

#pragma once
// The physics kit's allocator: every kit and Bullet allocation is engine
// memory under the "Physics" label, 16-byte aligned.
// Threading: any thread (the memory manager is thread-safe).
#include "Kits/Physics3D/Physics3DCallbacks.h"

class NovodexAllocator : public physics3d::AllocatorCallback
{
public:
    void* allocate(size_t size, const char* typeName, const char* file, int line) override;
    void deallocate(void* pointer) override;
};

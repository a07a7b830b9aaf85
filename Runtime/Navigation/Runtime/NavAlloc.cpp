/*
 * Routes each allocation call through its installed hook, or to the C allocator when that hook is
 * null.
 */
#include "Runtime/Navigation/Runtime/NavAlloc.h"

#include <cstdlib>

namespace
{
struct AllocHooks
{
    dtAllocFunction alloc = nullptr;
    dtFreeFunction free = nullptr;
    dtAllocFunction allocTemp = nullptr;
    dtFreeFunction freeTemp = nullptr;
    dtReallocFunction realloc = nullptr;
};

// The function-local static is built on first use, so an allocation made during another unit's
// static initialisation still finds valid hooks.
AllocHooks& Hooks()
{
    static AllocHooks hooks;
    return hooks;
}
}  // namespace

void dtSetAllocHooks(dtAllocFunction alloc, dtFreeFunction free, dtAllocFunction allocTemp, dtFreeFunction freeTemp,
                     dtReallocFunction realloc)
{
    // Each slot falls back on its own, so a null free beside a custom alloc would hand custom
    // memory to std::free.
    Hooks() = AllocHooks{alloc, free, allocTemp, freeTemp, realloc};
}

void* dtAlloc(size_t size) { return Hooks().alloc ? Hooks().alloc(size) : std::malloc(size); }
void dtFree(void* ptr)
{
    if (Hooks().free)
        Hooks().free(ptr);
    else
        std::free(ptr);
}
void* dtAllocTemp(size_t size) { return Hooks().allocTemp ? Hooks().allocTemp(size) : std::malloc(size); }
void dtFreeTemp(void* ptr)
{
    if (Hooks().freeTemp)
        Hooks().freeTemp(ptr);
    else
        std::free(ptr);
}
void* dtRealloc(void* ptr, size_t size) { return Hooks().realloc ? Hooks().realloc(ptr, size) : std::realloc(ptr, size); }

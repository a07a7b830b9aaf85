#pragma once
// The five allocation hooks of the navigation runtime. Every allocation of
// the mesh, its queries, node pools, corridors and the crowd goes through
// them; the temporary pair serves short-lived buffers inside one job. The
// owner of the runtime installs them before creating anything and clears
// them (null) after destroying everything; with no hooks installed the
// calls fall back to the C allocator, so tests may run without installing
// any. Memory handed out by one pair is released by the same pair.
//
// Threading: the hooks are read on every call from any thread; install
// them only while no runtime object exists.
#include <cstddef>

typedef void* (*dtAllocFunction)(size_t size);
typedef void (*dtFreeFunction)(void* ptr);
typedef void* (*dtReallocFunction)(void* ptr, size_t size);

void dtSetAllocHooks(dtAllocFunction alloc, dtFreeFunction free, dtAllocFunction allocTemp, dtFreeFunction freeTemp,
                     dtReallocFunction realloc);

void* dtAlloc(size_t size);
void dtFree(void* ptr);
void* dtAllocTemp(size_t size);
void dtFreeTemp(void* ptr);
void* dtRealloc(void* ptr, size_t size);

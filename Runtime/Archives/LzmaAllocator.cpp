/*
 * Routes liblzma's allocation callbacks to the engine's memory manager, holding back one block of
 * a fixed size for reuse. A request of precisely that size claims the block if it is free; other
 * requests go to the heap. Freeing tells the two apart by address alone.
 */
#include "Runtime/Archives/LzmaAllocator.h"

#include <lzma.h>

#include <mutex>

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
    std::mutex g_SharedLock;
    void* g_SharedBlock = nullptr;
    bool g_SharedInUse = false;

    void* AllocateCallback(void*, size_t count, size_t size)
    {
        return LzmaAllocate(count * size);
    }

    void FreeCallback(void*, void* pointer)
    {
        LzmaFree(pointer);
    }

    const lzma_allocator g_Allocator = {AllocateCallback, FreeCallback, nullptr};

    void CleanupLzmaAllocator(void*)
    {
        ReleaseLzmaSharedBlock();
    }

    int g_Registered = RegisterInitAndCleanupStatic(0, nullptr, CleanupLzmaAllocator, 0, nullptr);
}

const lzma_allocator* GetLzmaAllocator()
{
    return &g_Allocator;
}

void* LzmaAllocate(size_t size)
{
    if (size == kLzmaSharedBlockSize)
    {
        std::lock_guard lock(g_SharedLock);
        if (!g_SharedInUse)
        {
            if (!g_SharedBlock)
                g_SharedBlock = KYVEX_MALLOC(kMemFile, kLzmaSharedBlockSize);
            // If the allocation failed, the flag stays clear: this request falls through to the
            // ordinary path below, and a later one tries again to make the block.
            g_SharedInUse = g_SharedBlock != nullptr;
            if (g_SharedInUse)
                return g_SharedBlock;
        }
    }
    return KYVEX_MALLOC(kMemFile, size);
}

void LzmaFree(void* pointer)
{
    // Before the block exists g_SharedBlock is null as well, so a null pointer would match it
    // below.
    if (!pointer)
        return;
    {
        std::lock_guard lock(g_SharedLock);
        if (pointer == g_SharedBlock)
        {
            g_SharedInUse = false;
            return;
        }
    }
    KYVEX_FREE(kMemFile, pointer);
}

void ReleaseLzmaSharedBlock()
{
    std::lock_guard lock(g_SharedLock);
    if (g_SharedBlock && !g_SharedInUse)
    {
        KYVEX_FREE(kMemFile, g_SharedBlock);
        g_SharedBlock = nullptr;
    }
}

/*
 * Keeps a small last-in, first-out stock of chunk buffers so that later chunks can reuse memory.
 * Buffers in use are not tracked: whoever took one must give it back once, and clean-up frees only
 * those in the pool.
 */
#include "Runtime/Archives/ChunkBufferPool.h"

#include <mutex>
#include <vector>

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
    std::mutex g_PoolLock;
    std::vector<uint8_t*>* g_Pool = nullptr; // made on first use, freed at clean-up

    void CleanupChunkBufferPool(void*)
    {
        FreePooledChunkBuffers();
    }

    int g_Registered = RegisterInitAndCleanupStatic(0, nullptr, CleanupChunkBufferPool, 0, nullptr);
}

uint8_t* TakeChunkBuffer()
{
    {
        std::lock_guard lock(g_PoolLock);
        if (g_Pool && !g_Pool->empty())
        {
            uint8_t* buffer = g_Pool->back();
            g_Pool->pop_back();
            return buffer;
        }
    }
    // The lock is released before allocating, so other threads do not wait for it.
    return static_cast<uint8_t*>(KYVEX_MALLOC(kMemFile, kArchiveChunkSize));
}

void GiveBackChunkBuffer(uint8_t* buffer)
{
    {
        std::lock_guard lock(g_PoolLock);
        if (!g_Pool)
            g_Pool = new std::vector<uint8_t*>();
        if (g_Pool->size() < kChunkBufferPoolMaximum)
        {
            g_Pool->push_back(buffer);
            return;
        }
    }
    KYVEX_FREE(kMemFile, buffer);
}

size_t GetPooledChunkBufferCount()
{
    std::lock_guard lock(g_PoolLock);
    return g_Pool ? g_Pool->size() : 0;
}

void FreePooledChunkBuffers()
{
    std::lock_guard lock(g_PoolLock);
    if (!g_Pool)
        return;
    for (uint8_t* buffer : *g_Pool)
        KYVEX_FREE(kMemFile, buffer);
    delete g_Pool;
    // Null lets a later give-back start a new pool instead of touching the deleted one.
    g_Pool = nullptr;
}

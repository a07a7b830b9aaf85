/*
 * Moves render texture pointers between a free list and a taken list, and keeps the engine's
 * single pool.
 */
#include "Runtime/Textures/TempRenderTexturePool.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/Log.h"

namespace
{
TempRenderTexturePool* gPool = nullptr;
}

void TempRenderTexturePool::AddFreeBuffer(RenderTexture* texture)
{
    m_Free.push_back(texture);
}

RenderTexture* TempRenderTexturePool::GetTempBuffer()
{
    if (m_Free.empty())
        return nullptr;
    // The buffer given back last is handed out first.
    RenderTexture* texture = m_Free.back();
    m_Free.pop_back();
    m_Taken.push_back(texture);
    return texture;
}

void TempRenderTexturePool::ReleaseTempBuffer(RenderTexture* texture)
{
    // Only the taken list is searched, so giving the same buffer back twice reports the second
    // time instead of listing it as free twice.
    RenderTexture** taken = std::find(m_Taken.begin(), m_Taken.end(), texture);
    if (taken == m_Taken.end())
    {
        ErrorString("Attempting to release RenderTexture that were not gotten as a temp buffer");
        return;
    }
    m_Taken.erase(taken);
    m_Free.push_back(texture);
}

void CreateRenderTexturePool()
{
    // A repeated call keeps the existing pool and its lists.
    if (gPool == nullptr)
        gPool = KYVEX_NEW(TempRenderTexturePool, kMemTexture)();
}

void DestroyRenderTexturePool()
{
    KYVEX_DELETE(gPool, kMemTexture);
    gPool = nullptr;
}

TempRenderTexturePool* GetRenderTexturePool()
{
    return gPool;
}

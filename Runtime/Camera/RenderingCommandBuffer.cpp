#include "Runtime/Camera/RenderingCommandBuffer.h"

#include <cstring>

#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

RenderingCommandBuffer::~RenderingCommandBuffer()
{
    if (m_CommandStream != nullptr)
        FreeMemory(m_CommandStream, kMemUtility);
}

void RenderingCommandBuffer::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void RenderingCommandBuffer::AppendCommandBytes(const void* bytes, size_t length)
{
    if (length == 0)
        return;
    m_CommandStream = static_cast<uint8_t*>(
        ReallocateMemory(m_CommandStream, m_CommandStreamSize + length, 16, kMemUtility, 0, __FILE__, __LINE__));
    std::memcpy(m_CommandStream + m_CommandStreamSize, bytes, length);
    m_CommandStreamSize += length;
}

RenderTexture* RenderingCommandBuffer::GetTemporaryTexture(int32_t nameID, const TemporaryTextureRequest& request)
{
    TempRenderTexturePool* pool = GetRenderTexturePool();
    RenderTexture* texture = pool ? pool->GetTempBuffer(request.width, request.height, request.depthFormat,
                                                        request.colorFormat, 0, request.readWrite,
                                                        request.antiAliasing)
                                  : nullptr;
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(request.filterMode);
    m_TakenTextures.push_back({nameID, texture});
    return texture;
}

void RenderingCommandBuffer::ReleaseTemporaryTexture(int32_t nameID)
{
    for (TakenTemporaryTexture& taken : m_TakenTextures)
    {
        if (taken.nameID != nameID)
            continue;
        if (TempRenderTexturePool* pool = GetRenderTexturePool())
            pool->ReleaseTempBuffer(taken.texture);
        taken = m_TakenTextures.back();
        m_TakenTextures.pop_back();
        return;
    }
}

void RenderingCommandBuffer::ReleaseTemporaries()
{
    if (m_TakenTextures.empty())
        return;
    if (TempRenderTexturePool* pool = GetRenderTexturePool())
    {
        const size_t count = m_TakenTextures.size();
        for (size_t i = 0; i < count; ++i)
            pool->ReleaseTempBuffer(m_TakenTextures[i].texture);
    }
    dynamic_array<TakenTemporaryTexture>().swap(m_TakenTextures);
}

#pragma once
// The pool of temporary render textures: render textures made by the texture
// subsystem are handed to the pool, taken with GetTempBuffer for the length
// of a render step and given back with ReleaseTempBuffer. The pool holds
// pointers only; it never creates or destroys a render texture.
//
// Created at engine initialisation and destroyed at engine clean-up.
// Threading: main thread only.
#include "Runtime/Foundation/Containers/dynamic_array.h"

class RenderTexture;

class TempRenderTexturePool
{
public:
    // Adds a render texture as a free temporary buffer.
    void AddFreeBuffer(RenderTexture* texture);
    // A free buffer, now taken; null when none is free.
    RenderTexture* GetTempBuffer();
    // Gives a taken buffer back. One that was not taken from the pool is
    // reported and left alone.
    void ReleaseTempBuffer(RenderTexture* texture);

    size_t GetFreeCount() const { return m_Free.size(); }
    size_t GetTakenCount() const { return m_Taken.size(); }

private:
    dynamic_array<RenderTexture*> m_Free;
    dynamic_array<RenderTexture*> m_Taken;
};

void CreateRenderTexturePool();
void DestroyRenderTexturePool();
// The engine's pool; null before CreateRenderTexturePool and after DestroyRenderTexturePool.
TempRenderTexturePool* GetRenderTexturePool();

/*
 * Appends values to the last chunk, opens a larger one when it is full, and joins the chunks on
 * request.
 */
#include "Runtime/Shaders/Textures/Strips/StripArray.h"

#include <algorithm>

namespace
{
constexpr size_t kFirstChunkBytes = 4096;
}

void StripArray::Add(int32_t value)
{
    if (m_Chunks.empty() || m_Chunks.back().used == m_Chunks.back().capacity)
    {
        // The chunks hold 1024, 2048, 4096 and so on values.
        const size_t bytes = m_Chunks.empty() ? kFirstChunkBytes : 2 * m_Chunks.back().capacity * sizeof(int32_t);
        Chunk chunk;
        chunk.capacity = bytes / sizeof(int32_t);
        chunk.values = std::make_unique<int32_t[]>(chunk.capacity);
        m_Chunks.push_back(std::move(chunk));
    }
    Chunk& chunk = m_Chunks.back();
    chunk.values[chunk.used++] = value;
    ++m_Count;
}

const int32_t* StripArray::Collapse()
{
    // The old buffer goes even when the array is empty, so earlier pointers end here. The chunks
    // stay, so adding can continue and a later call returns everything.
    m_Collapsed.reset();
    if (m_Count == 0)
        return nullptr;
    m_Collapsed = std::make_unique<int32_t[]>(m_Count);
    int32_t* out = m_Collapsed.get();
    for (const Chunk& chunk : m_Chunks)
        out = std::copy(chunk.values.get(), chunk.values.get() + chunk.used, out);
    return m_Collapsed.get();
}

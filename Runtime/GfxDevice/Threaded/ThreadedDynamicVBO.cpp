/*
 * GetChunk hands out plain memory and a record handle, ReleaseChunk writes the filled part into
 * the command stream and frees the memory, and DrawChunk then refers to the chunk by its handle
 * alone. A chunk is therefore got, released and then drawn, one at a time, since there is a single
 * pair of stagings. Stride and topology are kept from GetChunk because the release call does not
 * carry them. The counts and handle of the last release are kept to complete or drop later draws.
 */
#include "Runtime/GfxDevice/Threaded/ThreadedDynamicVBO.h"

#include "Runtime/GfxDevice/Threaded/GfxCommands.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

DynamicVBO& ThreadedDynamicVBO::RealVBO() { return m_Client.GetRealDevice()->GetDynamicVBO(); }

void ThreadedDynamicVBO::FreeStagings()
{
  // Swapping with an empty temporary gives the memory back, where clear() would keep the capacity.
  // It also leaves the index staging empty, which ReleaseChunk reads as "no indices".
  std::vector<uint8_t>().swap(m_VertexStaging);
  std::vector<uint16_t>().swap(m_IndexStaging);
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int topology,
                                  DynamicVBOChunk& chunk)
{
  if (!m_Client.IsSerializing())
    return RealVBO().GetChunk(stride, maxVertices, maxIndices, topology, chunk);
  m_Stride = stride;
  m_RenderMode = static_cast<uint32_t>(topology);
  chunk.vertices = chunk.indices = nullptr;
  if (maxVertices != 0)
  {
    // Widened before multiplying, so a large request does not wrap at 32 bits.
    m_VertexStaging.resize(static_cast<size_t>(stride) * maxVertices);
    chunk.vertices = m_VertexStaging.data();
  }
  if (maxIndices != 0)
  {
    m_IndexStaging.resize(maxIndices);
    chunk.indices = m_IndexStaging.data();
  }
  chunk.record = AllocateDynamicVBOChunkRecord();
  m_Acquired = chunk.record != 0 && (maxVertices == 0 || chunk.vertices != nullptr) &&
               (maxIndices == 0 || chunk.indices != nullptr);
  return m_Acquired;
}

void ThreadedDynamicVBO::ReleaseChunk(DynamicVBOChunk& chunk, uint32_t vertices, uint32_t indices)
{
  if (!m_Client.IsSerializing())
    return RealVBO().ReleaseChunk(chunk, vertices, indices);
  m_ReleasedVertices = vertices;
  m_ReleasedIndices = indices;
  m_ReleasedRecord = chunk.record;
  m_Acquired = false;
  // What GetChunk was asked for decides this, not the count released: 4 vertices and 0 indices are
  // drawable in a chunk without index memory, but draw nothing in an indexed one.
  const bool indexed = !m_IndexStaging.empty();
  m_Drawable = vertices != 0 && (!indexed || indices != 0);
  if (!m_Drawable)
    return FreeStagings();
  // Without index memory a stray count has no bytes behind it, so it is zeroed before the command
  // carries it.
  if (!indexed)
    m_ReleasedIndices = indices = 0;
  CrossThreadStreamBuffer& stream = m_Client.GetCurrentStream();
  BeginGfxCommand<kGfxCmd_DynamicVBOReleaseChunk>(
      stream, GfxCmdDynamicVBOReleaseChunk{m_Stride, vertices, indices, m_RenderMode, chunk.record});
  // The payload follows its command as vertices, then indices, and the reader must take them in
  // that order. For 4 vertices of 20 bytes and 6 indices that is 80 bytes, then 12.
  stream.WriteStreamingData(m_VertexStaging.data(), vertices * m_Stride, 4, kGfxStreamChunkSize);
  if (indices != 0)
    stream.WriteStreamingData(m_IndexStaging.data(), indices * 2, 4, kGfxStreamChunkSize);
  EndGfxCommand<kGfxCmd_DynamicVBOReleaseChunk>(stream);
  FreeStagings();
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunk& chunk, const VertexChannelBindings& assigns,
                                   VertexDeclaration* declaration, uint32_t stride, uint32_t firstVertex,
                                   uint32_t vertexCount, uint32_t firstIndex, uint32_t indexCount)
{
  auto* record = static_cast<ThreadedVertexDeclaration*>(declaration);
  if (!m_Client.IsSerializing())
    return RealVBO().DrawChunk(chunk, assigns, record->real, stride, firstVertex, vertexCount, firstIndex,
                               indexCount);
  const bool released = chunk.record == m_ReleasedRecord;
  // An empty release sent no command, so its draw is dropped before BeforeDrawCall runs.
  if (released && !m_Drawable)
    return;
  if (released)
  {
    vertexCount = vertexCount != 0 ? vertexCount : m_ReleasedVertices;
    indexCount = indexCount != 0 ? indexCount : m_ReleasedIndices;
  }
  m_Client.BeforeDrawCall();
  CrossThreadStreamBuffer& stream = m_Client.GetCurrentStream();
  // Only the record handle names the chunk on the worker.
  const DynamicVBOChunk named{nullptr, nullptr, chunk.record};
  WriteGfxCommand<kGfxCmd_DynamicVBODrawChunk>(
      stream, GfxCmdDynamicVBODrawChunk{assigns, record, named, stride, firstVertex, vertexCount, firstIndex,
                                        indexCount});
}

#pragma once
// ThreadedDynamicVBO: the dynamic vertex buffer of a GfxDeviceClient. While
// the client records, a chunk's memory is plain memory of this thread; the
// release sends the written bytes through the command stream, where the
// worker copies them into a chunk of the real device's dynamic buffer, and
// each draw sends a draw of that chunk. While the client forwards, every
// operation goes to the real device's dynamic buffer at once.
//
// Threading: the client's thread; the stagings are never shared (the bytes
// are copied into the stream at release). The chunk's record handle comes
// from the process-wide record pool, which has its own lock.
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"

class GfxDeviceClient;

class ThreadedDynamicVBO : public DynamicVBO
{
public:
  explicit ThreadedDynamicVBO(GfxDeviceClient& client) : m_Client(client) {}

  bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int topology,
                DynamicVBOChunk& chunk) override;
  void ReleaseChunk(DynamicVBOChunk& chunk, uint32_t vertices, uint32_t indices) override;
  // Zero vertex or index counts mean the released ones. A chunk this
  // buffer did not release (one geometry jobs filled on the worker) is
  // drawn as the worker's chunk record says.
  void DrawChunk(const DynamicVBOChunk& chunk, const VertexChannelBindings& assigns, VertexDeclaration* declaration,
                 uint32_t stride, uint32_t firstVertex, uint32_t vertexCount, uint32_t firstIndex,
                 uint32_t indexCount) override;

  // Whether the last released chunk has something to draw.
  bool IsDrawable() const { return m_Drawable; }

private:
  DynamicVBO& RealVBO();
  void FreeStagings();

  GfxDeviceClient& m_Client;
  std::vector<uint8_t> m_VertexStaging;
  std::vector<uint16_t> m_IndexStaging;
  uint32_t m_ReleasedVertices = 0;
  uint32_t m_ReleasedIndices = 0;
  uint64_t m_ReleasedRecord = 0; // the record handle of the last released chunk
  uint32_t m_Stride = 0;     // bytes per vertex of the last GetChunk
  uint32_t m_RenderMode = 0; // topology of the last GetChunk
  bool m_Acquired = false;
  bool m_Drawable = false;
};

#pragma once
// Immediate mode for every device: geometry given one vertex at a time
// (begin, vertex, end) is streamed into a vertex buffer in batches of 768
// vertices and drawn with ordinary DrawBuffers calls. Triangle strips
// continue across a full batch; quads are drawn as indexed triangles.
//
// Threading: owned by one device and used on its thread.
#include <cstdint>
#include <memory>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/MeshVertexFormat.h"

class GfxDevice;

// One immediate-mode vertex, all floats.
struct ImmediateVertexData
{
  float position[3];
  float normal[3];
  float color[4];
  float texCoords[4][3];
};
static_assert(sizeof(ImmediateVertexData) == 88);

class ImmediateModeRecorder
{
public:
  static constexpr uint32_t kBatchVertices = 768;
  static constexpr uint32_t kStride = sizeof(ImmediateVertexData);
  static constexpr uint32_t kQuadIndexCount = 1152; // 192 quads

  // The capability record decides the attribute slots and whether vertices
  // go into the device's dynamic vertex buffer.
  explicit ImmediateModeRecorder(GfxDevice& device);
  ~ImmediateModeRecorder();

  void Begin(int primitiveType, const VertexChannelBindings* bindings);
  void Vertex(float x, float y, float z);
  void Normal(float x, float y, float z);
  void Color(float r, float g, float b, float a);
  void TexCoordAll(float x, float y, float z);
  void TexCoord(int unit, float x, float y, float z);
  void End();
  // Shape 0 a cube, shape 1 a sphere (a dodecahedron); others log an error.
  void Shape(float x, float y, float z, float size, int shape);

  // Back to the values Begin starts from; an open batch is untouched.
  void ResetCurrentVertex();
  // Deletes the buffers through the device.
  void ReleaseResources();

  const VertexChannelBindings& GetDefaultBindings() const { return m_DefaultBindings; }

private:
  bool OpenBatch();
  void Flush();
  void DrawOwnBuffer(VertexDeclaration* declaration);
  IndexBuffer* QuadIndexBuffer();

  GfxDevice& m_Device;
  VertexChannelBindings m_Bindings;
  VertexChannelBindings m_DefaultBindings;
  MeshVertexFormat m_Format;
  VertexBuffer* m_VertexBuffer = nullptr;
  IndexBuffer* m_QuadIndexBuffer = nullptr;
  ImmediateVertexData* m_Write = nullptr; // null outside an open batch
  DynamicVBOChunk m_Chunk;
  ImmediateVertexData m_Current;
  ImmediateVertexData m_StripContinuation;
  int m_Type = kPrimitiveTriangles;
  uint32_t m_Count = 0;
  bool m_UseDynamicVBO;
};

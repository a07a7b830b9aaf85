/*
 * Turns single vertices into batched draws. The attribute setters only change a current vertex;
 * Vertex copies that whole record into the open batch, and a full batch is flushed and a new one
 * opened on the spot, so one Begin can lead to several draws. A batch lives in a chunk of the
 * device's dynamic buffer or in a buffer owned here, as chosen at construction. The methods share
 * the write pointer: while it is null, Vertex and End do nothing. Attributes must be set after
 * Begin, since opening a batch resets them.
 */
#include "Runtime/GfxDevice/ImmediateModeRecorder.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuCaps.h"

namespace
{

// The 88-byte float layout: position, normal, colour, four texture coordinates.
MeshVertexFormat MakeImmediateFormat()
{
  ChannelInfo channels[kVertexChannelCount];
  // The offsets must follow ImmediateVertexData: colour starts at 24 and has four floats, so the
  // first texture coordinate is at 40, and the last one ends at 76 + 12 = 88.
  const uint8_t offsets[7] = {0, 12, 24, 40, 52, 64, 76};
  const uint8_t dimensions[7] = {3, 3, 4, 3, 3, 3, 3};
  for (int i = 0; i < 7; ++i)
  {
    channels[i].offset = offsets[i];
    channels[i].dimension = dimensions[i];
  }
  return MeshVertexFormat(channels);
}

VertexChannelBindings MakeDefaultBindings(bool fixedSlots)
{
  VertexChannelBindings bindings;
  const int position = fixedSlots ? 12 : 0;
  const int color = fixedSlots ? 14 : 1;
  const int normal = fixedSlots ? 13 : 2;
  const int firstTexCoord = fixedSlots ? 15 : 4;
  // The first argument is the channel's index in MakeImmediateFormat, the second its attribute
  // slot. Texture unit 2 is channel 5 and goes to slot 6, or to 17 with fixed slots.
  bindings.Add(0, position);
  bindings.Add(1, normal);
  bindings.Add(2, color);
  for (int unit = 0; unit < 4; ++unit)
    bindings.Add(3 + unit, firstTexCoord + unit);
  return bindings;
}

void Set3(float (&out)[3], float x, float y, float z)
{
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

} // namespace

ImmediateModeRecorder::ImmediateModeRecorder(GfxDevice& device)
    : m_Device(device), m_DefaultBindings(MakeDefaultBindings(GetGpuCaps().usesFixedAttributeSlots)),
      m_Format(MakeImmediateFormat()), m_UseDynamicVBO(GetGpuCaps().useDynamicVBOForImmediateMode)
{
  ResetCurrentVertex();
  m_StripContinuation = m_Current;
}

// Deletes no buffers; ReleaseResources has to be called for that while the device still exists.
ImmediateModeRecorder::~ImmediateModeRecorder() = default;

void ImmediateModeRecorder::ResetCurrentVertex()
{
  m_Current = ImmediateVertexData{};
  for (float& channel : m_Current.color)
    channel = 1.0f;
}

void ImmediateModeRecorder::ReleaseResources()
{
  m_Device.DeleteVertexBuffer(m_VertexBuffer);
  m_Device.DeleteIndexBuffer(m_QuadIndexBuffer);
  m_VertexBuffer = nullptr;
  m_QuadIndexBuffer = nullptr;
  m_Write = nullptr;
  m_Count = 0;
}

// Returns false with a null write pointer when the device gives no memory; vertices are then
// ignored until a later Begin succeeds.
bool ImmediateModeRecorder::OpenBatch()
{
  m_Count = 0;
  if (m_UseDynamicVBO)
  {
    m_Chunk = DynamicVBOChunk();
    const bool granted = m_Device.GetDynamicVBO().GetChunk(kStride, kBatchVertices, 0, m_Type, m_Chunk);
    m_Write = granted ? static_cast<ImmediateVertexData*>(m_Chunk.vertices) : nullptr;
  }
  else
  {
    m_Write = static_cast<ImmediateVertexData*>(m_Device.BeginVertexBufferWrite(m_VertexBuffer, 0, 0));
  }
  return m_Write != nullptr;
}

void ImmediateModeRecorder::Begin(int primitiveType, const VertexChannelBindings* bindings)
{
  // A Begin inside an open batch is ignored, so the first one's type, bindings and current vertex
  // stay in force.
  if (m_Write != nullptr)
    return;
  if (!m_UseDynamicVBO && m_VertexBuffer == nullptr)
  {
    m_VertexBuffer = m_Device.CreateVertexBuffer();
    if (m_VertexBuffer == nullptr)
      return;
    // Room for one full batch, 768 x 88 = 67584 bytes; later batches write into the same buffer
    // again.
    m_Device.UpdateVertexBuffer(m_VertexBuffer, 1, 1, kBatchVertices * kStride, nullptr, 0);
  }
  m_Bindings = bindings != nullptr ? *bindings : m_DefaultBindings;
  m_Type = primitiveType;
  OpenBatch();
  ResetCurrentVertex();
}

void ImmediateModeRecorder::Vertex(float x, float y, float z)
{
  if (m_Write == nullptr)
    return;
  Set3(m_Current.position, x, y, z);
  m_Write[m_Count++] = m_Current;
  // The next-to-last vertex of a full strip batch (index 766) must be saved now, because m_Current
  // holds only the last one (767) when the batch is flushed.
  if (m_Count == kBatchVertices - 1 && m_Type == kPrimitiveTriangleStrip)
    m_StripContinuation = m_Current;
  // 768 divides by 2, 3 and 4, so separate lines, triangles and quads do not straddle two batches.
  if (m_Count < kBatchVertices)
    return;
  Flush();
  if (!OpenBatch() || m_Type != kPrimitiveTriangleStrip)
    return;
  // The strip's next triangle needs the last two vertices again. As 768 is even, vertex 766 moves
  // to another even place, 0, and the strip's alternating winding is kept.
  m_Write[0] = m_StripContinuation;
  m_Write[1] = m_Current;
  m_Count = 2;
}

void ImmediateModeRecorder::Normal(float x, float y, float z) { Set3(m_Current.normal, x, y, z); }

void ImmediateModeRecorder::Color(float r, float g, float b, float a)
{
  m_Current.color[0] = r;
  m_Current.color[1] = g;
  m_Current.color[2] = b;
  m_Current.color[3] = a;
}

void ImmediateModeRecorder::TexCoordAll(float x, float y, float z)
{
  for (float(&coordinate)[3] : m_Current.texCoords)
    Set3(coordinate, x, y, z);
}

void ImmediateModeRecorder::TexCoord(int unit, float x, float y, float z)
{
  if (unit >= 0 && unit < 4)
    Set3(m_Current.texCoords[unit], x, y, z);
}

void ImmediateModeRecorder::End()
{
  if (m_Write != nullptr)
    Flush();
}

IndexBuffer* ImmediateModeRecorder::QuadIndexBuffer()
{
  if (m_QuadIndexBuffer != nullptr)
    return m_QuadIndexBuffer;
  m_QuadIndexBuffer = m_Device.CreateIndexBuffer();
  if (m_QuadIndexBuffer == nullptr)
    return nullptr;
  uint16_t indices[kQuadIndexCount];
  for (uint32_t q = 0; q < kQuadIndexCount / 6; ++q)
  {
    // Quad 1 has v = 4 and gives 5, 6, 4 and 6, 7, 4, which keeps the quad's winding. The 192
    // quads cover a full batch, whose highest index, 767, fits in 16 bits.
    const uint16_t v = static_cast<uint16_t>(4 * q);
    const uint16_t quad[6] = {static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2), v,
                              static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3), v};
    std::copy(quad, quad + 6, indices + 6 * q);
  }
  m_Device.UpdateIndexBuffer(m_QuadIndexBuffer, 0, 1, sizeof(indices), indices, 0);
  return m_QuadIndexBuffer;
}

void ImmediateModeRecorder::DrawOwnBuffer(VertexDeclaration* declaration)
{
  VertexStreamSource stream;
  stream.buffer = m_VertexBuffer;
  stream.stride = kStride;
  DrawBuffersRange range;
  range.vertexCount = m_Count;
  IndexBuffer* indices = nullptr;
  if (m_Type == kPrimitiveQuads && !GetGpuCaps().hasNativeQuads)
  {
    indices = QuadIndexBuffer();
    if (indices == nullptr)
      return;
    range.topology = kPrimitiveTriangles;
    // Whole quads only: 10 vertices give 10 / 4 = 2 quads and 12 indices, and the last two
    // vertices are not drawn.
    range.indexCount = m_Count / 4 * 6;
  }
  else
  {
    range.topology = m_Type;
  }
  m_Device.DrawBuffers(indices, &stream, 1, &range, 1, declaration, m_Bindings);
}

// On both paths the write ends before the draw. It also ends when there are too few vertices for a
// primitive, so an empty Begin and End pair still closes what OpenBatch opened.
void ImmediateModeRecorder::Flush()
{
  const uint32_t primitiveCount = GetPrimitiveCount(m_Count, m_Type);
  VertexDeclaration* declaration = m_Format.GetVertexDeclaration(m_Device, m_Bindings.sourceMask);
  if (m_UseDynamicVBO)
  {
    DynamicVBO& vbo = m_Device.GetDynamicVBO();
    vbo.ReleaseChunk(m_Chunk, m_Count, 0);
    if (primitiveCount > 0)
      vbo.DrawChunk(m_Chunk, m_Bindings, declaration, 0, 0, 0, 0, 0);
    m_Chunk = DynamicVBOChunk();
  }
  else
  {
    m_Device.EndVertexBufferWrite(m_VertexBuffer, m_Count * kStride);
    if (primitiveCount > 0)
      DrawOwnBuffer(declaration);
  }
  m_Write = nullptr;
  m_Count = 0;
}

namespace
{

struct Direction
{
  float x, y, z;
};

float Dot(const Direction& a, const Direction& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The 20 unit corner directions of a regular dodecahedron and, per face, its
// five corners in order around the outward face normal.
struct Dodecahedron
{
  Direction corners[20];
  int faces[12][5];

  Dodecahedron()
  {
    const float phi = (1.0f + std::sqrt(5.0f)) / 2.0f;
    const float inverse = 1.0f / phi;
    // One factor serves all 20 corners because they start out equally long: 1 + 1 + 1 = 3 for the
    // cube's corners, and phi squared plus inverse squared, 2.618 + 0.382 = 3, for the others.
    const float scale = 1.0f / std::sqrt(3.0f);
    int n = 0;
    for (int sx : {-1, 1})
      for (int sy : {-1, 1})
        for (int sz : {-1, 1})
          corners[n++] = {float(sx), float(sy), float(sz)};
    for (int a : {-1, 1})
      for (int b : {-1, 1})
      {
        corners[n++] = {0, a * inverse, b * phi};
        corners[n++] = {a * inverse, b * phi, 0};
        corners[n++] = {a * phi, 0, b * inverse};
      }
    for (Direction& corner : corners)
      corner = {corner.x * scale, corner.y * scale, corner.z * scale};

    int f = 0;
    for (int a : {-1, 1})
      for (int b : {-1, 1})
        for (const Direction& normal : {Direction{0, float(a), b * phi}, Direction{float(a), b * phi, 0},
                                        Direction{a * phi, 0, float(b)}})
          OrderFace(normal, faces[f++]);
  }

  void OrderFace(const Direction& normal, int (&face)[5])
  {
    int count = 0;
    float best = -2.0f;
    for (const Direction& corner : corners)
      best = std::max(best, Dot(corner, normal));
    for (int i = 0; i < 20 && count < 5; ++i)
      if (Dot(corners[i], normal) > best - 1e-3f)
        face[count++] = i;
    // An in-plane basis: u towards the first corner, v = normal x u.
    const Direction& first = corners[face[0]];
    const float k = Dot(first, normal) / Dot(normal, normal);
    const Direction u = {first.x - k * normal.x, first.y - k * normal.y, first.z - k * normal.z};
    const Direction v = {normal.y * u.z - normal.z * u.y, normal.z * u.x - normal.x * u.z,
                         normal.x * u.y - normal.y * u.x};
    auto angle = [&](int i) { return std::atan2(Dot(corners[i], v), Dot(corners[i], u)); };
    std::sort(face, face + 5, [&](int a, int b) { return angle(a) < angle(b); });
  }
};

} // namespace

// Call it with no batch open: inside one, its Begin would be ignored and its End would close the
// caller's batch. Either shape fits in one batch, with 108 or 24 vertices.
void ImmediateModeRecorder::Shape(float x, float y, float z, float size, int shape)
{
  if (shape == 1)
  {
    static const Dodecahedron kSphere;
    const float radius = size * 1.258408f;
    Begin(kPrimitiveTriangles, nullptr);
    Normal(0, 0, 0);
    for (const auto& face : kSphere.faces)
      for (int triangle = 0; triangle < 3; ++triangle)
        for (int corner : {face[0], face[triangle + 1], face[triangle + 2]})
        {
          const Direction& d = kSphere.corners[corner];
          Vertex(x + d.x * radius, y + d.y * radius, z + d.z * radius);
        }
    End();
    return;
  }
  if (shape != 0)
  {
    ErrorString("Unknown ImmediateShape");
    return;
  }
  // The six faces of the cube, four corners each, as signs of the offsets.
  static const int8_t kFaces[6][4][3] = {
      {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
      {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},     {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
      {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
  };
  Begin(kPrimitiveQuads, nullptr);
  Normal(0, 0, 0);
  // size is the distance from the centre to a face, so an edge is twice as long: size 0.5 at the
  // origin puts corners at -0.5 and 0.5. In right-handed axes the corners run counter-clockwise
  // seen from outside.
  for (const auto& face : kFaces)
    for (const auto& corner : face)
      Vertex(x + corner[0] * size, y + corner[1] * size, z + corner[2] * size);
  End();
}

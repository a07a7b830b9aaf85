/*
 * Gathers the geometry of several appends in one chunk of the dynamic vertex buffer and draws it
 * with one call. Begin resets the process-wide state and asks for a chunk; an append checks stride
 * and room before its first write, then moves the write pointers and counters on; End releases the
 * chunk with the counts really written, draws it and resets the state. Indices are rebased by the
 * vertices already in the batch, so an append writes them before it raises that count.
 */
#include "Runtime/GfxDevice/DynamicBatching.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexTransform.h"
#include "Runtime/Platform/PlatformTime.h"

namespace
{

// A default-constructed value means that no batch is open; the state is reset by assigning one, so
// a new field needs a default that suits an idle batch.
struct DynamicBatchState
{
  bool active = false;
  GfxDevice* device = nullptr;
  uint64_t startTime = 0; // host absolute time
  VertexChannelBindings assigns;
  uint32_t channelMask = 0;
  uint32_t stride = 0;        // bytes per vertex
  uint32_t maxVertices = 0;
  uint32_t indexCapacity = 0; // quads: their triangle indices
  VertexDeclaration* declaration = nullptr;
  int topology = kPrimitiveTriangles;
  uint32_t vertices = 0, indices = 0, objects = 0;
  DynamicVBOChunk chunk;
  uint8_t* vertexWrite = nullptr;
  uint16_t* indexWrite = nullptr;
};

DynamicBatchState g_Batch;

bool HasChannel(const GfxVertexDataLayout& layout, int channel) { return layout.channels[channel].dimension != 0; }

// Refuses (with an error) an append that would pass the batch's maxima.
bool Fits(const char* operation, size_t vertices, size_t indices)
{
  if (g_Batch.vertices + vertices <= g_Batch.maxVertices && g_Batch.indices + indices <= g_Batch.indexCapacity)
    return true;
  ErrorString(FormatString("%s: %zu vertices and %zu indices do not fit the batch (%u of %u vertices and %u of %u "
                           "indices used); not appended",
                           operation, vertices, indices, g_Batch.vertices, g_Batch.maxVertices, g_Batch.indices,
                           g_Batch.indexCapacity));
  return false;
}

bool StrideMatches(const char* operation, uint32_t written)
{
  // Advance moves the write pointer by the batch's stride, so vertices of another size would put
  // all later ones in the wrong place.
  if (written == g_Batch.stride)
    return true;
  ErrorString(FormatString("%s: the vertices take %u bytes, the batch's stride is %u; not appended", operation,
                           written, g_Batch.stride));
  return false;
}

// Indices a mesh append writes for `count` source indices.
size_t WrittenIndexCount(size_t count)
{
  // Whole quads only: 10 source indices hold two quads and give 12, and the last 2 are dropped.
  if (g_Batch.topology == kPrimitiveQuads)
    return count / 4 * 6;
  // A strip of 5 after earlier geometry takes 5, 2 to join and 1 repeated, so 8. This must agree
  // with what WriteMeshIndices writes, since the room check rests on it.
  if (g_Batch.topology == kPrimitiveTriangleStrip)
    return count + (g_Batch.indices > 0 && count > 0 ? 2 : 0) + (count % 2);
  return count;
}

// Writes the source indices shifted by `offset`, which is negative when the mesh's range starts
// beyond the batch's vertex count: in an empty batch with first vertex 40 it is -40, and index 40
// becomes 0.
void WriteMeshIndices(const uint16_t* source, size_t count, int offset)
{
  uint16_t* out = g_Batch.indexWrite;
  auto moved = [offset](uint16_t index) { return static_cast<uint16_t>(index + offset); };
  if (g_Batch.topology == kPrimitiveQuads)
  {
    for (size_t q = 0; q + 4 <= count; q += 4)
    {
      const uint16_t* c = source + q;
      for (uint16_t index : {c[0], c[1], c[2], c[0], c[2], c[3]})
        *out++ = moved(index);
    }
  }
  else
  {
    // A strip after earlier geometry is joined by two degenerate indices.
    if (g_Batch.topology == kPrimitiveTriangleStrip && g_Batch.indices > 0 && count > 0)
    {
      // Read back from the chunk, which holds an earlier index because the condition asks for a
      // non-empty batch. After an index 7, a strip 8 9 10 is written as 7 8 8 9 10 and so on.
      const uint16_t last = out[-1];
      *out++ = last;
      *out++ = moved(source[0]);
    }
    for (size_t i = 0; i < count; ++i)
      *out++ = moved(source[i]);
    // An odd strip repeats its last index so every strip starts with the same winding.
    if (g_Batch.topology == kPrimitiveTriangleStrip && count % 2 == 1)
    {
      *out = out[-1];
      // With the repeat each strip append adds an even number of indices, as the two joining ones
      // do not change that.
      ++out;
    }
  }
  // Counted from the old write pointer, so this has to come before the pointer is moved.
  g_Batch.indices += static_cast<uint32_t>(out - g_Batch.indexWrite);
  g_Batch.indexWrite = out;
}

// Comes last in an append, because index rebasing needs the vertex count from before it. The index
// count is kept by the code that writes the indices.
void Advance(size_t vertices, size_t objects)
{
  g_Batch.vertexWrite += vertices * g_Batch.stride;
  g_Batch.vertices += static_cast<uint32_t>(vertices);
  g_Batch.objects += static_cast<uint32_t>(objects);
}

// Where a channel of the first appended vertex lies, and its stream's stride.
const uint8_t* ChannelSource(const GfxVertexDataLayout& layout, int channel, size_t firstVertex, uint32_t& stride)
{
  const ChannelInfo& info = layout.channels[channel];
  const GfxVertexStreamInfo& stream = layout.streams[info.stream & 3];
  stride = stream.stride;
  // With stream offset 0, stride 32, first vertex 10 and channel offset 12 this is byte 332 of the
  // vertex data.
  return layout.data + stream.offset + firstVertex * stream.stride + info.offset;
}

} // namespace

bool IsDynamicBatchActive() { return g_Batch.active; }

void AbandonDynamicBatch(const GfxDevice& device)
{
  // A batch open on another device stays as it is. The chunk is neither released nor drawn here.
  if (g_Batch.device == &device)
    g_Batch = DynamicBatchState();
}

void GfxDevice::BeginDynamicBatching(const VertexChannelBindings& bindings, uint32_t channelMask, uint32_t stride,
                                     VertexDeclaration* declaration, size_t vertexCount, size_t indexCount,
                                     int topology)
{
  if (g_Batch.active)
  {
    ErrorString("BeginDynamicBatching: the previous batch was never ended; it is dropped");
    // Released through the device that opened it, which need not be this one. Zero counts mean
    // that nothing of it is kept.
    g_Batch.device->GetDynamicVBO().ReleaseChunk(g_Batch.chunk, 0, 0);
  }
  g_Batch = DynamicBatchState();
  g_Batch.device = this;
  g_Batch.startTime = GetHostAbsoluteTime();
  g_Batch.assigns = bindings;
  g_Batch.channelMask = channelMask;
  g_Batch.stride = stride;
  // Clamped and not cut to 32 bits: a cut could turn a huge request into a tiny batch.
  g_Batch.maxVertices = static_cast<uint32_t>(std::min<size_t>(vertexCount, 0xFFFFFFFFu));
  const size_t capacity = topology == kPrimitiveQuads ? indexCount / 4 * 6 : indexCount;
  g_Batch.indexCapacity = static_cast<uint32_t>(std::min<size_t>(capacity, 0xFFFFFFFFu));
  g_Batch.declaration = declaration;
  g_Batch.topology = topology;
  // The appends turn mesh quads into triangles themselves. Asking for quads would make DynamicVBO
  // collect the indices aside and convert them a second time on release.
  const int chunkTopology = topology == kPrimitiveQuads ? kPrimitiveTriangles : topology;
  // When the chunk is refused the batch stays inactive, and the appends and EndDynamicBatching
  // return without doing anything.
  g_Batch.active =
      GetDynamicVBO().GetChunk(stride, g_Batch.maxVertices, g_Batch.indexCapacity, chunkTopology, g_Batch.chunk);
  g_Batch.vertexWrite = static_cast<uint8_t*>(g_Batch.chunk.vertices);
  g_Batch.indexWrite = static_cast<uint16_t*>(g_Batch.chunk.indices);
}

// Returns the number of vertices appended, 0 when the mesh is refused. All checks come before the
// first write, so a refused mesh leaves the batch as it was and the caller can draw it another
// way.
size_t GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const GfxVertexDataLayout& layout, size_t firstVertex,
                                   size_t vertexCount, const uint16_t* indices, size_t indexCount,
                                   uint32_t transformFlags)
{
  if (!g_Batch.active || !HasChannel(layout, kShaderChannelVertex))
    return 0;
  // Compared by subtraction, as firstVertex + vertexCount could wrap; the first test keeps the
  // subtraction from going below zero.
  if (firstVertex > layout.vertexCount || vertexCount > layout.vertexCount - firstVertex)
  {
    ErrorString(FormatString("DynamicBatchMesh: vertices %zu to %zu lie outside the mesh's %u; not appended",
                             firstVertex, firstVertex + vertexCount, layout.vertexCount));
    return 0;
  }
  if (!Fits("DynamicBatchMesh", vertexCount, WrittenIndexCount(indexCount)))
    return 0;

  // Position, then normal and tangent when the batch asks for them, then
  // the colour and texture coordinates as one block of the source stream.
  uint32_t stride = 0;
  const uint8_t* positions = ChannelSource(layout, kShaderChannelVertex, firstVertex, stride);
  const ChannelInfo& position = layout.channels[kShaderChannelVertex];
  auto offsetOf = [&](int channel) {
    const ChannelInfo& info = layout.channels[channel];
    // Offsets are relative to the position, and -1 stands for absent. A normal or tangent in
    // another stream counts as absent too, because the transform gets one stride for all three;
    // the stride check below then sees the smaller size.
    const bool wanted = (g_Batch.channelMask & (1u << channel)) && HasChannel(layout, channel) &&
                        info.stream == position.stream;
    return wanted ? int(info.offset) - int(position.offset) : -1;
  };
  const int normalOffset = offsetOf(kShaderChannelNormal);
  const int tangentOffset = offsetOf(kShaderChannelTangent);
  // The transform reads positions and normals as 3 floats, tangents as 4.
  auto isFloats = [&](int channel, int dimension) {
    const ChannelInfo& info = layout.channels[channel];
    return info.format == kChannelFormatFloat && info.dimension == dimension;
  };
  if (!isFloats(kShaderChannelVertex, 3) || (normalOffset >= 0 && !isFloats(kShaderChannelNormal, 3)) ||
      (tangentOffset >= 0 && !isFloats(kShaderChannelTangent, 4)))
  {
    ErrorString("DynamicBatchMesh: positions and normals must be 3 floats and tangents 4; not appended");
    return 0;
  }
  int firstExtra = -1, lastExtra = -1;
  for (int channel = kShaderChannelColor; channel <= kShaderChannelTexCoord3; ++channel)
    if ((g_Batch.channelMask & (1u << channel)) && HasChannel(layout, channel))
    {
      firstExtra = firstExtra < 0 ? channel : firstExtra;
      lastExtra = channel;
    }
  const uint8_t* extra = nullptr;
  uint32_t extraStride = 0, extraBytes = 0;
  if (firstExtra >= 0)
  {
    // One block of one stream; anything else cannot match the batch's layout.
    const ChannelInfo& first = layout.channels[firstExtra];
    const ChannelInfo& last = layout.channels[lastExtra];
    if (last.stream != first.stream || last.offset < first.offset)
    {
      ErrorString("DynamicBatchMesh: the colour and texture coordinates do not lie in one stream in channel order; "
                  "not appended");
      return 0;
    }
    extra = ChannelSource(layout, firstExtra, firstVertex, extraStride);
    // From the start of the first channel to the end of the last: a colour at 24 and a coordinate
    // set of 8 bytes at 28 give 28 + 8 - 24 = 12. Whatever lies between them is copied and counted
    // as well.
    extraBytes = last.offset + GetChannelSize(last) - first.offset;
  }
  if (!StrideMatches("DynamicBatchMesh", TransformVerticesOutputSize(normalOffset >= 0, tangentOffset >= 0, extraBytes)))
    return 0;

  // Done while the batch's count still is the number of this mesh's first vertex. With 100
  // vertices in the batch and first vertex 40, source index 45 becomes 105.
  WriteMeshIndices(indices, indexCount, int(g_Batch.vertices) - int(firstVertex));
  TransformVertices(g_Batch.vertexWrite, matrix, vertexCount, positions, normalOffset, tangentOffset, stride, extra,
                    extraStride, extraBytes, transformFlags & kTransformVerticesInverseTransposeNormals);
  Advance(vertexCount, 1);
  return vertexCount;
}

void GfxDevice::DynamicBatchBillboards(const GfxBillboardImage* images, int imageCount, const uint32_t* instanceData,
                                       int wordCount, size_t vertexCount, size_t indexCount)
{
  if (!g_Batch.active || wordCount <= 0)
    return;
  // Words left over after the last whole instance are ignored: 20 words make 2 instances.
  const size_t instances = static_cast<size_t>(wordCount) / kBillboardInstanceWords;
  // An instance names its image in the top byte of its fourth word; one
  // outside the table is skipped.
  auto imageOf = [&](size_t instance) -> const GfxBillboardImage* {
    const uint32_t index = instanceData[kBillboardInstanceWords * instance + 3] >> 24;
    // A word of 0x03000010 names image 3. A negative count is taken as an empty table, so the cast
    // to unsigned cannot make it look huge.
    return index < static_cast<uint32_t>(std::max(imageCount, 0)) ? &images[index] : nullptr;
  };
  // This pass only counts. The room check needs the totals, and the passes below skip the same
  // instances, so they write exactly these numbers.
  size_t writtenVertices = 0, writtenIndices = 0, skipped = 0;
  for (size_t i = 0; i < instances; ++i)
    if (const GfxBillboardImage* image = imageOf(i))
    {
      writtenVertices += image->vertexCount;
      writtenIndices += image->indexCount;
    }
    else
    {
      ++skipped;
    }
  if (skipped != 0)
    ErrorString(FormatString("DynamicBatchBillboards: %zu instances name an image outside the table of %d; skipped",
                             skipped, imageCount));
  if (writtenVertices != vertexCount || writtenIndices != indexCount)
    ErrorString(FormatString("DynamicBatchBillboards: given %zu vertices and %zu indices, the instances make %zu and "
                             "%zu; the batch counts what was written",
                             vertexCount, indexCount, writtenVertices, writtenIndices));
  if (!StrideMatches("DynamicBatchBillboards", kBillboardVertexSize) ||
      !Fits("DynamicBatchBillboards", writtenVertices, writtenIndices))
    return;

  // First vertex of the current image within the batch. It grows in instance order, the order in
  // which the vertices are written below.
  uint32_t offset = g_Batch.vertices;
  for (size_t i = 0; i < instances; ++i)
    if (const GfxBillboardImage* image = imageOf(i))
    {
      for (uint32_t k = 0; k < image->indexCount; ++k)
        *g_Batch.indexWrite++ = static_cast<uint16_t>(image->indices[k] + offset);
      offset += image->vertexCount;
    }
  uint8_t* out = g_Batch.vertexWrite;
  for (size_t i = 0; i < instances; ++i)
    if (const GfxBillboardImage* image = imageOf(i))
    {
      const uint32_t* instance = instanceData + kBillboardInstanceWords * i;
      for (uint32_t v = 0; v < image->vertexCount; ++v)
      {
        // The instance's words are repeated for each vertex of its image, so an image of 4
        // vertices takes 160 bytes.
        std::memcpy(out, instance, 16);
        std::memcpy(out + 16, image->vertices + 2 * v, 8);
        std::memcpy(out + 24, instance + 4, 16);
        out += kBillboardVertexSize;
      }
    }
  g_Batch.indices += static_cast<uint32_t>(writtenIndices);
  // The loop worked on a copy of the vertex pointer; moving the real one by stride ends at the
  // same place, since the stride was checked to be the billboard size.
  Advance(writtenVertices, instances - skipped);
}

void GfxDevice::DynamicBatchSprite(const Matrix4x4f* matrix, const void* vertices, size_t vertexCount,
                                   const uint16_t* indices, size_t indexCount, uint32_t color)
{
  if (!g_Batch.active)
    return;
  const bool normal = (g_Batch.channelMask & (1u << kShaderChannelNormal)) != 0;
  // Tangents are written only together with normals; a mask with the tangent alone gives neither.
  const bool tangent = normal && (g_Batch.channelMask & (1u << kShaderChannelTangent)) != 0;
  if (!StrideMatches("DynamicBatchSprite", TransformVerticesOutputSize(normal, tangent, 12)) ||
      !Fits("DynamicBatchSprite", vertexCount, indexCount))
    return;
  const Matrix4x4f identity;
  TransformSpriteVertices(g_Batch.vertexWrite, matrix != nullptr ? *matrix : identity, vertexCount * 20,
                          static_cast<const uint8_t*>(vertices), color, normal, tangent);
  // Copied without the quad or strip handling of WriteMeshIndices, so the indices must already
  // suit the topology the chunk is drawn with.
  for (size_t i = 0; i < indexCount; ++i)
    *g_Batch.indexWrite++ = static_cast<uint16_t>(indices[i] + g_Batch.vertices);
  g_Batch.indices += static_cast<uint32_t>(indexCount);
  Advance(vertexCount, 1);
}

void GfxDevice::EndDynamicBatching(int transformType)
{
  if (!g_Batch.active)
    return;
  DynamicVBO& vbo = g_Batch.device->GetDynamicVBO();
  vbo.ReleaseChunk(g_Batch.chunk, g_Batch.vertices, g_Batch.indices);
  // The vertices are in world space already.
  SetWorldMatrixAndType(Matrix4x4f(), transformType);
  // The zeros stand for the whole chunk: DrawChunk takes the counts that ReleaseChunk has just
  // stored in the record, so the release must come first. An empty batch draws nothing.
  vbo.DrawChunk(g_Batch.chunk, g_Batch.assigns, g_Batch.declaration, g_Batch.stride, 0, 0, 0, 0);
  // Quads were stored as triangles and are counted as such: two quads are 12 indices and 4
  // primitives.
  const int topology = g_Batch.topology == kPrimitiveQuads ? kPrimitiveTriangles : g_Batch.topology;
  m_Stats.AddDynamicBatch(static_cast<int>(GetPrimitiveCount(g_Batch.indices, topology)),
                          static_cast<int>(g_Batch.vertices), static_cast<int>(g_Batch.objects));
  m_Stats.AddDynamicBatchingTime(GetHostAbsoluteTime() - g_Batch.startTime);
  g_Batch = DynamicBatchState();
}

#pragma once
// Small meshes for the batching tests: interleaved float vertices
// (position, normal, uv0: 32 bytes) in one stream, 16-bit indices, and the
// vertex layout the meshes library would hand the device.
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/DynamicBatching.h"

struct FakeMeshData
{
  static constexpr uint32_t kStride = 32;
  static constexpr uint32_t kChannels = 0x1 | 0x2 | 0x8; // position, normal, uv0

  std::vector<float> vertices; // 8 floats per vertex
  std::vector<uint16_t> indices;

  // `count` vertices at (base + i, 2 base, 0.5 i) with normal (0, 0, 1) and
  // uv (i, base), indices 0..indexCount-1 modulo the vertex count.
  static FakeMeshData Make(uint32_t count, uint32_t indexCount, float base = 1.0f)
  {
    FakeMeshData mesh;
    for (uint32_t i = 0; i < count; ++i)
    {
      const float vertex[8] = {base + float(i), 2.0f * base, 0.5f * float(i), 0.0f, 0.0f, 1.0f, float(i), base};
      mesh.vertices.insert(mesh.vertices.end(), vertex, vertex + 8);
    }
    for (uint32_t i = 0; i < indexCount; ++i)
      mesh.indices.push_back(static_cast<uint16_t>(count ? i % count : 0));
    return mesh;
  }

  uint32_t VertexCount() const { return static_cast<uint32_t>(vertices.size() / 8); }

  GfxVertexDataLayout Layout() const
  {
    GfxVertexDataLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelTexCoord0] = {0, 24, kChannelFormatFloat, 2};
    layout.streams[0] = {kChannels, 0, kStride};
    layout.data = reinterpret_cast<const uint8_t*>(vertices.data());
    layout.vertexCount = VertexCount();
    return layout;
  }
};

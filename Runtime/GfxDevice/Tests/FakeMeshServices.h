/*
 * Lets batching code run on meshes held in ordinary memory. The addresses of the fake structs
 * travel through the opaque renderer and mesh pointers and are cast back when a query arrives, so
 * a fake must stay alive and in place while its pointer is in use. Construction installs the
 * object with SetBatchedMeshServices and destruction clears it again, so the object has to outlive
 * the code that queries it. AddMesh creates data and device buffers together; the getters then
 * only read them.
 */
#pragma once
// Fake meshes and renderers behind the BatchedMeshServices interface, as the
// meshes library fills it: each mesh has one vertex stream of FakeMeshData,
// sub-mesh records and an index buffer (shared by the meshes of one static
// batch); renderers name their mesh and static-batch ID.
#include <deque>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/BatchedMeshRendering.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MeshVertexFormat.h"
#include "Runtime/GfxDevice/Tests/FakeMeshes.h"

struct FakeMesh
{
  FakeMeshData data;
  std::vector<DrawBuffersRange> subMeshes;
  IndexBuffer* indexBuffer = nullptr;
  VertexBuffer* vertexBuffer = nullptr;
};

struct FakeRenderer
{
  FakeMesh* mesh = nullptr;
  int staticBatchID = 0;
  FakeMesh* additional = nullptr;
};

class FakeMeshServices : public BatchedMeshServices
{
public:
  FakeMeshServices() { SetBatchedMeshServices(this); }
  ~FakeMeshServices() override { SetBatchedMeshServices(nullptr); }

  // The renderer's address is the handle itself: nothing is copied or registered, so later changes
  // to the renderer's fields show up in the next query.
  static const BaseRenderer* Of(const FakeRenderer& renderer) { return reinterpret_cast<const BaseRenderer*>(&renderer); }

  // A mesh of `vertices` vertices with one sub-mesh over all of `indices`
  // indices; its buffers are made on `device` (the index buffer given when
  // meshes share one).
  FakeMesh& AddMesh(GfxDevice& device, uint32_t vertices, uint32_t indices, int topology = kPrimitiveTriangles,
                    IndexBuffer* sharedIndexBuffer = nullptr, uint32_t firstIndex = 0)
  {
    // Each mesh is allocated on its own so that its address, which doubles as the Mesh pointer,
    // survives growth of the vector.
    auto& mesh = *m_Meshes.emplace_back(std::make_unique<FakeMesh>());
    // Indices are made from 0 up to the end of the sub-mesh, so firstIndex is valid in this mesh's
    // own copy too. With 4 vertices, firstIndex 6 and 3 indices, nine are made and the sub-mesh
    // covers entries 6 to 8, with values 2, 3, 0.
    mesh.data = FakeMeshData::Make(vertices, firstIndex + indices);
    DrawBuffersRange sub;
    sub.topology = topology;
    sub.firstIndexByte = 2 * firstIndex;
    sub.indexCount = indices;
    sub.vertexCount = vertices;
    mesh.subMeshes.push_back(sub);
    mesh.vertexBuffer = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(mesh.vertexBuffer, 0, 0, 4 * mesh.data.vertices.size(), mesh.data.vertices.data(), 0);
    // A shared buffer is taken as it is and nothing is uploaded to it; its contents are up to the
    // caller.
    mesh.indexBuffer = sharedIndexBuffer;
    if (mesh.indexBuffer == nullptr)
    {
      mesh.indexBuffer = device.CreateIndexBuffer();
      device.UpdateIndexBuffer(mesh.indexBuffer, 0, 0, 2 * mesh.data.indices.size(), mesh.data.indices.data(), 0);
    }
    return mesh;
  }

  const Mesh* GetRendererMesh(const BaseRenderer* renderer) const override
  {
    return reinterpret_cast<const Mesh*>(Fake(renderer).mesh);
  }
  int GetStaticBatchID(const BaseRenderer* renderer) const override { return Fake(renderer).staticBatchID; }
  const Mesh* GetAdditionalVertexStreams(const BaseRenderer* renderer) const override
  {
    return reinterpret_cast<const Mesh*>(Fake(renderer).additional);
  }
  const ShaderPropertyBlock* GetPropertyBlock(const BaseRenderer*) const override { return nullptr; }
  bool GetMeshBuffers(GfxDevice&, const Mesh* mesh, MeshBuffers& buffers, uint32_t, const Mesh*) const override
  {
    const FakeMesh& fake = Fake(mesh);
    buffers = MeshBuffers();
    buffers.indexBuffer = fake.indexBuffer;
    buffers.streams[0] = {fake.vertexBuffer, FakeMeshData::kStride, 0};
    buffers.streamCount = 1;
    // The mesh's own address stands in as the declaration, which gives each mesh a different one.
    // It may be compared but never dereferenced.
    buffers.declaration = reinterpret_cast<VertexDeclaration*>(const_cast<FakeMesh*>(&fake));
    return true;
  }
  int GetSubMeshCount(const Mesh* mesh) const override { return int(Fake(mesh).subMeshes.size()); }
  DrawBuffersRange GetSubMeshRecord(const Mesh* mesh, int subMesh) const override
  {
    return Fake(mesh).subMeshes[subMesh];
  }
  DrawBuffersRange GetSubMeshDrawRange(const Mesh* mesh, int subMesh, bool) const override
  {
    return Fake(mesh).subMeshes[subMesh];
  }
  const uint16_t* GetSubMeshIndices16(const Mesh* mesh, int subMesh) const override
  {
    const FakeMesh& fake = Fake(mesh);
    // The byte offset is halved back to a 16-bit index position. This reads the mesh's own array
    // even when the device buffer is shared.
    return fake.data.indices.data() + fake.subMeshes[subMesh].firstIndexByte / 2;
  }
  void GetVertexDataLayout(const Mesh* mesh, GfxVertexDataLayout& layout) const override
  {
    layout = Fake(mesh).data.Layout();
  }
  GfxThreadSharedObject* AcquireSharedMeshData(const Mesh*) const override
  {
    ++sharedDataAcquired;
    return nullptr;
  }
  uint32_t BuildSingleStreamChannelLayout(uint32_t channelMask, const ChannelInfo* source,
                                          ChannelInfo* layout) const override
  {
    uint32_t offset = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
      layout[channel] = ChannelInfo();
      if (!(channelMask & (1u << channel)) || source[channel].dimension == 0)
        continue;
      // Kept channels are packed without gaps in channel order. Position and uv0 from
      // FakeMeshData's layout land at offsets 0 and 12, and the returned stride is 20.
      layout[channel] = {0, uint8_t(offset), source[channel].format, source[channel].dimension};
      offset += GetChannelSize(source[channel]);
    }
    return offset;
  }
  const MeshVertexFormat* GetVertexFormat(const ChannelInfo* layout) const override
  {
    ChannelInfo channels[kVertexChannelCount];
    std::copy(layout, layout + kVertexChannelCount, channels);
    // A deque keeps earlier elements in place when it grows, so pointers already returned stay
    // valid. Equal layouts still get a new format and a new pointer on each call.
    return &m_Formats.emplace_back(channels);
  }

  mutable int sharedDataAcquired = 0;

private:
  static const FakeRenderer& Fake(const BaseRenderer* renderer) { return *reinterpret_cast<const FakeRenderer*>(renderer); }
  static const FakeMesh& Fake(const Mesh* mesh) { return *reinterpret_cast<const FakeMesh*>(mesh); }

  std::vector<std::unique_ptr<FakeMesh>> m_Meshes;
  mutable std::deque<MeshVertexFormat> m_Formats;
};

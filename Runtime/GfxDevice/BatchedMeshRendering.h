#pragma once
// Batched mesh rendering: the render loop hands a run of mesh renderers
// that share one material pass (already applied) to RenderMultipleMeshes,
// which draws each stretch of renderers of one statically combined mesh as
// one static batch (one DrawBuffers with a range per renderer), stretches of
// small meshes as one dynamic batch (DynamicBatching.h), and the rest one by
// one.
//
// The meshes and renderers live in higher libraries: the meshes library
// installs a BatchedMeshServices object at registration, through which this
// code reaches them (tests install small fakes).
//
// Threading: the device's thread. Ownership: the services object belongs to
// whoever installs it and must outlive its installation.
#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/MeshVertexFormat.h"

class GfxDevice;
class Mesh;
class BaseRenderer;
class ShaderPropertyBlock;
class VertexDeclaration;
struct GfxVertexDataLayout;
struct GfxThreadSharedObject;

// One node of a run, as the render loop forms it.
struct MeshRenderItem
{
  Matrix4x4f worldMatrix;
  const BaseRenderer* renderer = nullptr;
  int32_t subMeshIndex = 0;
  int32_t transformType = 0; // kTransformNonUniformScale, kTransformOddNegativeScale
};
constexpr int32_t kTransformNonUniformScale = 1 << 1;
constexpr int32_t kTransformOddNegativeScale = 1 << 2;


class BatchedMeshServices
{
public:
  virtual ~BatchedMeshServices() = default;

  // Renderers: the mesh drawn (null: none), the static-batch ID (0: not
  // statically batched), the additional-streams mesh, the property block.
  virtual const Mesh* GetRendererMesh(const BaseRenderer* renderer) const = 0;
  virtual int GetStaticBatchID(const BaseRenderer* renderer) const = 0;
  virtual const Mesh* GetAdditionalVertexStreams(const BaseRenderer* renderer) const = 0;
  virtual const ShaderPropertyBlock* GetPropertyBlock(const BaseRenderer* renderer) const = 0;

  // Meshes. GetMeshBuffers brings the device buffers up to date and answers
  // whether the result has an index buffer or a stream.
  virtual bool GetMeshBuffers(GfxDevice& device, const Mesh* mesh, MeshBuffers& buffers, uint32_t channelMask,
                              const Mesh* additionalStreams) const = 0;
  virtual int GetSubMeshCount(const Mesh* mesh) const = 0;
  // The sub-mesh record's first seven fields, as stored.
  virtual DrawBuffersRange GetSubMeshRecord(const Mesh* mesh, int subMesh) const = 0;
  // The range to draw: quads (without tessellation) and strips (with it) as
  // triangles over the sub-mesh's triangulated indices.
  virtual DrawBuffersRange GetSubMeshDrawRange(const Mesh* mesh, int subMesh, bool tessellation) const = 0;
  // Null when the mesh has no index data.
  virtual const uint16_t* GetSubMeshIndices16(const Mesh* mesh, int subMesh) const = 0;
  virtual void GetVertexDataLayout(const Mesh* mesh, GfxVertexDataLayout& layout) const = 0;
  // One more reference to the mesh's shared data, for ReleaseSharedMeshData.
  virtual GfxThreadSharedObject* AcquireSharedMeshData(const Mesh* mesh) const = 0;

  // Vertex layouts: the masked channels laid out in channel order in one
  // stream with the formats of `source`; returns the stride. And the shared
  // vertex format of a layout.
  virtual uint32_t BuildSingleStreamChannelLayout(uint32_t channelMask, const ChannelInfo* source,
                                                  ChannelInfo* layout) const = 0;
  virtual const MeshVertexFormat* GetVertexFormat(const ChannelInfo* layout) const = 0;
};

void SetBatchedMeshServices(BatchedMeshServices* services);
BatchedMeshServices* GetBatchedMeshServices();

// Limits of the two batch kinds.
constexpr uint32_t kStaticBatchMaxIndices = 0xC000;
constexpr uint32_t kDynamicBatchMaxMeshVertices = 300;
constexpr uint32_t kDynamicBatchMaxMeshChannelValues = 900;
constexpr uint32_t kDynamicBatchMaxVertices = 0xFFFF;
constexpr uint32_t kDynamicBatchMaxIndices = 32000;
constexpr uint32_t kDynamicBatchMaxFirstMeshIndices = 31999;
// Static batches keep their draw ranges on the stack up to this many renderers.
constexpr int kStaticBatchStackRanges = 70;

// Draws every node of the run with the pass's channel assigns.
void RenderMultipleMeshes(GfxDevice& device, const MeshRenderItem* nodes, int count, bool dynamicBatching,
                          const VertexChannelBindings& passAssigns);

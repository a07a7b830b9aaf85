/*
 * Draws a run of mesh items for one pass and joins neighbours into fewer draw calls where it can.
 * RenderMultipleMeshes builds a RunRenderer, whose Run walks the items from first to last: it
 * takes a drawable item, extends a stretch over the compatible items after it, and draws that
 * stretch as a static batch, as a dynamic batch or one by one. What the services say about an item
 * is cached in a Node on first use, so the extending, testing and drawing steps work from the same
 * data. Items are never reordered. The services must be installed before anything can be drawn.
 */
#include "Runtime/GfxDevice/BatchedMeshRendering.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/STLAllocator.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MeshVertexFormat.h"
#include "Runtime/GfxDevice/VertexTransform.h"

namespace
{

BatchedMeshServices* g_Services = nullptr;

// In binary 1111100, that is channel bits 2 to 6.
constexpr uint32_t kExtraChannelBits = 0x7C; // colour and texture coordinates 0-3

// What the walk needs of one node, asked of the services once per run.
struct Node
{
  enum State : uint8_t
  {
    // Not asked about yet. The two other states are final for the run, so an item without a mesh
    // is not asked about twice.
    kUnknown,
    kDrawable, // has a mesh and a sub-mesh
    kSkipped,
  };
  State state = kUnknown;
  const Mesh* mesh = nullptr;
  int staticBatchID = 0;
  const Mesh* additional = nullptr;
  int subMesh = 0;              // clamped to the mesh's last
  DrawBuffersRange record;      // the sub-mesh as stored
  MeshBuffers buffers;
  bool hasBuffers = false;
  uint32_t availableChannels = 0;
  GfxVertexDataLayout layout;
};

// Lives for a single run. It holds references to the device, the services and the channel bindings
// and a bare pointer to the items, so all of them must outlive it.
class RunRenderer
{
public:
  RunRenderer(GfxDevice& device, const BatchedMeshServices& services, const MeshRenderItem* nodes, int count,
              const VertexChannelBindings& assigns)
      : m_Device(device), m_Services(services), m_Items(nodes), m_Count(count), m_Nodes(count), m_Assigns(assigns),
        m_PassMask(assigns.sourceMask), m_BatchMask(ContiguousExtraChannels(assigns.sourceMask)),
        m_Tessellation(device.IsShaderActive(kShaderStageHull) || device.IsShaderActive(kShaderStageDomain))
  {
    // The first item's property block stands for the whole run. Later items are not compared with
    // it, so the caller must pass items that share one.
    if (count > 0)
      m_PropertyBlock = services.GetPropertyBlock(nodes[0].renderer);
  }

  void Run(bool dynamicBatching);

private:
  // The colour and texture-coordinate bits made contiguous: the batcher
  // copies those channels as one block.
  static uint32_t ContiguousExtraChannels(uint32_t mask)
  {
    const uint32_t extra = mask & kExtraChannelBits;
    // Without this return, high would be -1 for an empty set and the shift below would be
    // undefined.
    if (extra == 0)
      return mask;
    // With bits 2 and 5 set, low is 2 and high is 5. The range mask is then 63 without its lowest
    // two bits, which is 60, so bits 3 and 4 are added.
    const int low = std::countr_zero(extra), high = 31 - std::countl_zero(extra);
    return mask | (((2u << high) - 1) & ~((1u << low) - 1));
  }

  // The node at `index`, described on first use; null when it has no mesh
  // or sub-mesh to draw.
  const Node* At(int index) const;
  bool Describe(int index, Node& node) const;
  int ExtendStatic(int start, const Node& first) const;
  int ExtendDynamic(int start, const Node& first) const;
  bool CanStartDynamic(const Node& node, int index) const;
  bool PassesSizeTest(const Node& node) const;
  // Whether the stretch has any vertices and indices to batch.
  bool HasGeometry(int begin, int end) const;
  void DrawOneByOne(int begin, int end);
  void DrawStaticBatch(int begin, int end, const Node& first);
  void DrawDynamicBatch(int begin, int end, const Node& first);

  // What a mesh adds to a batch's index budget. Triangle strips need extra indices to be joined
  // into one: a strip of 10 counts as 11 when it comes first and as 13 after another mesh. Other
  // topologies count just their own indices.
  static uint32_t IndexCost(const Node& node, bool first)
  {
    const bool strip = node.record.topology == kPrimitiveTriangleStrip;
    return node.record.indexCount + (strip ? (first ? 1 : 3) : 0);
  }

  GfxDevice& m_Device;
  const BatchedMeshServices& m_Services;
  const MeshRenderItem* m_Items;
  int m_Count;
  // Mutable so that the const lookups can fill it. It gets its full size in the constructor and
  // does not grow, so node pointers and references stay valid for the whole run.
  mutable std::vector<Node, stl_allocator<Node, kMemTempAlloc>> m_Nodes;
  const VertexChannelBindings& m_Assigns;
  uint32_t m_PassMask;
  uint32_t m_BatchMask;
  bool m_Tessellation;
  const ShaderPropertyBlock* m_PropertyBlock = nullptr;
};

// The index must lie inside the run. Null means no mesh or sub-mesh, but a node whose buffers
// could not be had is still returned, so callers must check hasBuffers as well.
const Node* RunRenderer::At(int index) const
{
  Node& node = m_Nodes[index];
  if (node.state == Node::kUnknown)
    node.state = Describe(index, node) ? Node::kDrawable : Node::kSkipped;
  return node.state == Node::kDrawable ? &node : nullptr;
}

bool RunRenderer::Describe(int index, Node& node) const
{
  const BaseRenderer* renderer = m_Items[index].renderer;
  node.mesh = m_Services.GetRendererMesh(renderer);
  if (node.mesh == nullptr)
    return false;
  const int subMeshes = m_Services.GetSubMeshCount(node.mesh);
  if (subMeshes <= 0)
    return false;
  node.staticBatchID = m_Services.GetStaticBatchID(renderer);
  node.additional = m_Services.GetAdditionalVertexStreams(renderer);
  // With 3 sub-meshes, index 5 becomes 2 and -1 becomes 0. The check above keeps the upper bound
  // from falling below 0.
  node.subMesh = std::clamp(m_Items[index].subMeshIndex, 0, subMeshes - 1);
  node.record = m_Services.GetSubMeshRecord(node.mesh, node.subMesh);
  // A failure here does not make the node undrawable in the cache; Run passes over it and the
  // extending steps stop at it.
  node.hasBuffers = m_Services.GetMeshBuffers(m_Device, node.mesh, node.buffers, m_PassMask, node.additional);
  m_Services.GetVertexDataLayout(node.mesh, node.layout);
  node.availableChannels = 0;
  for (int channel = 0; channel < kVertexChannelCount; ++channel)
    if (node.layout.channels[channel].dimension != 0)
      node.availableChannels |= 1u << channel;
  return true;
}

void RunRenderer::Run(bool dynamicBatching)
{
  // The batch paths do not set the block themselves, so this call serves them. DrawOneByOne sets
  // it again for each item.
  if (m_PropertyBlock != nullptr)
    m_Device.SetShaderPropertyBlock(*m_PropertyBlock);
  int start = 0;
  while (start < m_Count)
  {
    const Node* found = At(start);
    if (found == nullptr || !found->hasBuffers)
    {
      ++start;
      continue;
    }
    const Node& first = *found;
    int end = start + 1;
    // A static batch ID goes before dynamic batching and counts even when dynamic batching is off.
    // Without an index buffer there is nothing to batch from, so the stretch is drawn item by
    // item.
    if (first.staticBatchID != 0)
    {
      end = ExtendStatic(start, first);
      if (first.buffers.indexBuffer != nullptr)
        DrawStaticBatch(start, end, first);
      else
        DrawOneByOne(start, end);
    }
    else if (dynamicBatching && CanStartDynamic(first, start))
    {
      end = ExtendDynamic(start, first);
      // A single mesh gains nothing from being copied into a batch, and a stretch without vertices
      // or indices has nothing to copy.
      if (end - start >= 2 && HasGeometry(start, end))
        DrawDynamicBatch(start, end, first);
      else
        DrawOneByOne(start, end);
    }
    else
    {
      DrawOneByOne(start, end);
    }
    // The end is at least start + 1 on each path, so the loop always moves forward.
    start = end;
  }
}

// Returns the index after the last item that fits. The batch is one draw call with the first
// item's buffers, so the index buffer, topology and pass channels must agree. A node that is null
// or has no buffers ends the stretch, which lets DrawStaticBatch dereference every node in it.
int RunRenderer::ExtendStatic(int start, const Node& first) const
{
  uint32_t indices = IndexCost(first, true);
  int end = start + 1;
  for (; end < m_Count; ++end)
  {
    const Node* node = At(end);
    if (node == nullptr || node->staticBatchID != first.staticBatchID ||
        node->record.topology != first.record.topology || !node->hasBuffers ||
        node->buffers.indexBuffer != first.buffers.indexBuffer ||
        (node->availableChannels & m_PassMask) != (first.availableChannels & m_PassMask) ||
        indices + IndexCost(*node, false) > kStaticBatchMaxIndices)
      break;
    indices += IndexCost(*node, false);
  }
  return end;
}

// The second limit counts vertices times batch channels: 100 vertices with 3 channels weigh 300.
// Vertex data must also be readable in memory, since dynamic batching takes its vertices from
// there.
bool RunRenderer::PassesSizeTest(const Node& node) const
{
  const uint32_t vertices = node.record.vertexCount;
  return vertices <= kDynamicBatchMaxMeshVertices &&
         vertices * std::popcount(m_BatchMask) <= kDynamicBatchMaxMeshChannelValues && node.layout.data != nullptr &&
         node.layout.vertexCount != 0;
}

// An odd number of negative scale axes mirrors a mesh and flips its winding, which cannot be mixed
// with unmirrored meshes in one draw. Line strips are kept out because joining two would draw a
// line between them. The index limit here concerns the first mesh only; later ones are held to the
// batch total in ExtendDynamic.
bool RunRenderer::CanStartDynamic(const Node& node, int index) const
{
  return node.buffers.indexBuffer != nullptr && PassesSizeTest(node) && node.additional == nullptr &&
         node.record.topology != kPrimitiveLineStrip && node.record.indexCount <= kDynamicBatchMaxFirstMeshIndices &&
         !(m_Items[index].transformType & kTransformOddNegativeScale);
}

int RunRenderer::ExtendDynamic(int start, const Node& first) const
{
  uint32_t vertices = first.record.vertexCount;
  uint32_t indices = IndexCost(first, true);
  auto sameExtraFormats = [&](const Node& node) {
    for (int channel = kShaderChannelColor; channel <= kShaderChannelTexCoord3; ++channel)
    {
      const ChannelInfo& a = node.layout.channels[channel];
      const ChannelInfo& b = first.layout.channels[channel];
      // Formats matter only for channels in the batch mask. These channels are copied as one
      // block, so each must have the first mesh's format and dimension.
      if ((m_BatchMask & (1u << channel)) && (a.format != b.format || a.dimension != b.dimension))
        return false;
    }
    return true;
  };
  int end = start + 1;
  for (; end < m_Count; ++end)
  {
    const Node* node = At(end);
    if ((m_Items[end].transformType & kTransformOddNegativeScale) || node == nullptr ||
        node->staticBatchID != 0 || node->additional != nullptr || node->record.topology != first.record.topology ||
        !PassesSizeTest(*node) || vertices + node->record.vertexCount > kDynamicBatchMaxVertices ||
        indices + IndexCost(*node, false) > kDynamicBatchMaxIndices || !node->hasBuffers ||
        node->buffers.declaration == nullptr || !sameExtraFormats(*node) ||
        (node->availableChannels & m_BatchMask) != (first.availableChannels & m_BatchMask))
      break;
    // The totals grow only after an item has passed every test, so they cover exactly the stretch
    // returned.
    vertices += node->record.vertexCount;
    indices += IndexCost(*node, false);
  }
  return end;
}

// Looks at sums, not at single items: one mesh with vertices but no indices beside one with
// indices but no vertices still passes. DrawDynamicBatch therefore checks each item again.
bool RunRenderer::HasGeometry(int begin, int end) const
{
  uint32_t vertices = 0, indices = 0;
  for (int i = begin; i < end; ++i)
  {
    const Node* node = At(i);
    if (node != nullptr)
    {
      vertices += node->record.vertexCount;
      indices += node->record.indexCount;
    }
  }
  return vertices != 0 && indices != 0;
}

void RunRenderer::DrawOneByOne(int begin, int end)
{
  for (int i = begin; i < end; ++i)
  {
    const Node* node = At(i);
    if (node == nullptr || !node->hasBuffers)
      continue;
    if (m_PropertyBlock != nullptr)
      m_Device.SetShaderPropertyBlock(*m_PropertyBlock);
    m_Device.SetWorldMatrixAndType(m_Items[i].worldMatrix, m_Items[i].transformType);
    const DrawBuffersRange range = m_Services.GetSubMeshDrawRange(node->mesh, node->subMesh, m_Tessellation);
    // An indexed mesh is empty when it has no indices; without an index buffer the vertex count
    // decides.
    const bool empty = node->buffers.indexBuffer != nullptr ? range.indexCount == 0 : range.vertexCount == 0;
    if (!empty)
      m_Device.DrawBuffers(node->buffers.indexBuffer, node->buffers.streams, node->buffers.streamCount, &range, 1,
                           node->buffers.declaration, m_Assigns);
  }
}

// Primitives of a static batch's range.
uint32_t StaticBatchPrimitives(const DrawBuffersRange& range)
{
  const uint32_t n = range.indexCount;
  switch (range.topology)
  {
    case kPrimitiveTriangles: return n / 3;
    // A strip of 5 indices holds 3 triangles. The check keeps the unsigned subtraction from
    // wrapping round for 0 or 1 index.
    case kPrimitiveTriangleStrip: return n >= 2 ? n - 2 : 0;
    case kPrimitiveQuads: return n / 4;
    case kPrimitiveLines: return n / 2;
    case kPrimitiveLineStrip: return n >= 1 ? n - 1 : 0;
    default: return n;
  }
}

void RunRenderer::DrawStaticBatch(int begin, int end, const Node& first)
{
  const int count = end - begin;
  std::array<DrawBuffersRange, kStaticBatchStackRanges> stackRanges;
  DrawBuffersRange* ranges = stackRanges.data();
  // A batch longer than the stack array takes its ranges from temporary memory. The pointer
  // comparison at the end tells which of the two was used, so only the allocated block is freed.
  if (count > kStaticBatchStackRanges)
    ranges = static_cast<DrawBuffersRange*>(KYVEX_MALLOC(kMemTempAlloc, sizeof(DrawBuffersRange) * count));
  // One matrix, the first item's, serves the whole batch, so the vertices of all its items must
  // share that space.
  m_Device.SetWorldMatrixAndType(m_Items[begin].worldMatrix, 0);
  uint32_t primitives = 0, vertices = 0;
  for (int i = 0; i < count; ++i)
  {
    const Node& node = *At(begin + i);
    ranges[i] = m_Services.GetSubMeshDrawRange(node.mesh, node.subMesh, m_Tessellation);
    primitives += StaticBatchPrimitives(ranges[i]);
    vertices += ranges[i].vertexCount;
  }
  m_Device.DrawBuffers(first.buffers.indexBuffer, first.buffers.streams, first.buffers.streamCount, ranges, count,
                       first.buffers.declaration, m_Assigns);
  m_Device.AddBatchStats(static_cast<int>(primitives), static_cast<int>(vertices), count);
  if (ranges != stackRanges.data())
    KYVEX_FREE(kMemTempAlloc, ranges);
}

void RunRenderer::DrawDynamicBatch(int begin, int end, const Node& first)
{
  // The first node can speak for all, because ExtendDynamic admits only nodes with the same
  // available channels within the batch mask.
  const uint32_t batchMask = m_BatchMask & first.availableChannels;
  ChannelInfo layout[kVertexChannelCount];
  const uint32_t stride = m_Services.BuildSingleStreamChannelLayout(batchMask, first.layout.channels, layout);
  const MeshVertexFormat* format = m_Services.GetVertexFormat(layout);
  VertexDeclaration* declaration = format != nullptr ? format->GetVertexDeclaration(m_Device, m_PassMask) : nullptr;

  // The device needs the totals when the batch begins, before any mesh is added. Items skipped in
  // the second loop are counted too, so the totals are an upper bound.
  uint32_t totalVertices = 0, totalIndices = 0;
  for (int i = begin; i < end; ++i)
  {
    const Node& node = *At(i);
    totalVertices += node.record.vertexCount;
    totalIndices += IndexCost(node, i == begin);
  }
  const bool normals = (m_PassMask & (1u << kShaderChannelNormal)) != 0;
  bool begun = false;
  for (int i = begin; i < end; ++i)
  {
    const Node& node = *At(i);
    const uint16_t* indices = m_Services.GetSubMeshIndices16(node.mesh, node.subMesh);
    if (indices == nullptr || node.record.vertexCount == 0 || node.record.indexCount == 0)
      continue;
    // The batch opens at the first item that has something to add. If every item is skipped, none
    // is opened, and the flag keeps the closing call from running alone.
    if (!begun)
    {
      m_Device.BeginDynamicBatching(m_Assigns, batchMask, stride, declaration, totalVertices, totalIndices,
                                    first.record.topology);
      begun = true;
    }
    // Under non-uniform scale the plain world matrix would tilt normals off their surface, and the
    // inverse transpose keeps them perpendicular. It is asked for only when the pass reads
    // normals.
    const uint32_t flags = (m_Items[i].transformType & kTransformNonUniformScale) && normals
                               ? kTransformVerticesInverseTransposeNormals
                               : 0;
    m_Device.DynamicBatchMesh(m_Items[i].worldMatrix, node.layout, node.record.firstVertex, node.record.vertexCount,
                              indices, node.record.indexCount, flags);
    // A device that consumes the vertices later keeps the mesh data alive until then.
    m_Device.ReleaseSharedMeshData(m_Services.AcquireSharedMeshData(node.mesh));
  }
  if (begun)
    m_Device.EndDynamicBatching(0);
}

} // namespace

// Keeps the bare pointer without taking ownership, so the services must stay alive while meshes
// are drawn. Null uninstalls them.
void SetBatchedMeshServices(BatchedMeshServices* services) { g_Services = services; }
BatchedMeshServices* GetBatchedMeshServices() { return g_Services; }

void RenderMultipleMeshes(GfxDevice& device, const MeshRenderItem* nodes, int count, bool dynamicBatching,
                          const VertexChannelBindings& passAssigns)
{
  if (g_Services == nullptr)
  {
    ErrorString("RenderMultipleMeshes: no mesh services are installed; nothing drawn");
    return;
  }
  // The renderer is a temporary that ends with this statement, so the references it holds cannot
  // outlast the arguments. With a count of 0 it reads no item and draws nothing.
  RunRenderer(device, *g_Services, nodes, count, passAssigns).Run(dynamicBatching);
}

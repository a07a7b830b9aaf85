/*
 * Feeds runs of fake renderers to RenderMultipleMeshes on a recording device and checks the draw
 * calls, index ranges and batch statistics that come out. A test adds meshes through
 * FakeMeshServices, points a FakeRenderer at each, wraps that in a MeshRenderItem and reads the
 * device's counters after the call. The items refer to the renderers, so these must stay in place
 * until the run has been drawn. A table of cases covers the size limits and the breaks between
 * batches; the single tests cover switched-off dynamic batching, normals and large static batches.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BatchedMeshRendering.h"
#include "Runtime/GfxDevice/Tests/FakeMeshServices.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"

namespace batched_mesh_rendering_tests
{

// Position, normal and one texture coordinate.
VertexChannelBindings PassAssigns()
{
  // The 900 values named in the cases below are 300 vertices times these three channels, so
  // another channel here would change what that case tests.
  VertexChannelBindings assigns;
  assigns.Add(0, 0);
  assigns.Add(1, 2);
  assigns.Add(3, 3);
  return assigns;
}

// One node of a run to build.
struct NodePlan
{
  uint32_t vertices = 4;
  uint32_t indices = 6;
  int topology = kPrimitiveTriangles;
  // 0 means no static batch; such a node gets an index buffer of its own.
  int staticBatchID = 0;
  int32_t transformType = 0;
};

// The two kinds of batch count differently: a small mesh left alone counts as no dynamic batch,
// while a static renderer drawn alone still counts as a static batch of one.
struct Expected
{
  uint32_t drawCalls;             // DrawBuffers calls
  std::vector<int> rangesPerCall; // ranges of each call
  uint32_t dynamicBatches;
  uint32_t dynamicObjects;
  uint32_t staticBatches;
  uint32_t staticObjects;
};

struct RunCase
{
  std::string name;
  std::vector<NodePlan> nodes;
  Expected expected;
};

NodePlan Small() { return {}; }
NodePlan OddNegative() { return {4, 6, kPrimitiveTriangles, 0, kTransformOddNegativeScale}; }
NodePlan Static(int id) { return {4, 6, kPrimitiveTriangles, id, 0}; }
NodePlan Strip(uint32_t indices, int id = 0) { return {4, indices, kPrimitiveTriangleStrip, id, 0}; }

// The strip cases sit exactly on the limits. Joining two strips costs 1 extra index for the first
// and 3 for the second, so 16000 + 1 + 15996 + 3 = 32000 still fits, and 15997 gives 32001, which
// splits the pair into two draws. The static pair adds up the same way: 30000 + 1 + 19148 + 3 =
// 49152.
std::vector<RunCase> Cases()
{
  return {
      {"two meshes of 301 vertices are never batched", {{301, 6}, {301, 6}}, {2, {1, 1}, 0, 0, 0, 0}},
      {"two meshes of 300 vertices with 3 channels (900 values) are", {{300, 6}, {300, 6}}, {1, {1}, 1, 2, 0, 0}},
      {"an odd negative scale ends the stretch and draws alone",
       {Small(), Small(), OddNegative(), Small(), Small()},
       {3, {1, 1, 1}, 2, 4, 0, 0}},
      {"a single small mesh draws by itself", {Small()}, {1, {1}, 0, 0, 0, 0}},
      {"renderers of one static batch: one call, one range each",
       {Static(1), Static(1), Static(1)},
       {1, {3}, 0, 0, 1, 3}},
      {"alternating static batches: each renderer a batch of one",
       {Static(1), Static(2), Static(1), Static(2)},
       {4, {1, 1, 1, 1}, 0, 0, 4, 4}},
      {"dynamic strips within 32000: first + 1, further + 3", {Strip(16000), Strip(15996)}, {1, {1}, 1, 2, 0, 0}},
      {"dynamic strips one index over", {Strip(16000), Strip(15997)}, {2, {1, 1}, 0, 0, 0, 0}},
      {"static strips within 49152", {Strip(30000, 7), Strip(19148, 7)}, {1, {2}, 0, 0, 1, 2}},
      {"static strips one index over", {Strip(30000, 7), Strip(19149, 7)}, {2, {1, 1}, 0, 0, 2, 2}},
  };
}

TEST(BatchedMeshRendering, RunsBecomeDrawCallsAndStatistics)
{
  for (const RunCase& c : Cases())
  {
    SCOPED_TRACE(c.name);
    TestGfxDevice device;
    FakeMeshServices services;
    // Sized up front, because the items refer to the renderers by address and growth would move
    // them.
    std::vector<FakeRenderer> renderers(c.nodes.size());
    std::vector<MeshRenderItem> run(c.nodes.size());
    // Meshes of one static batch share one index buffer (one combined mesh).
    std::vector<std::pair<int, IndexBuffer*>> shared;
    for (size_t i = 0; i < c.nodes.size(); ++i)
    {
      const NodePlan& plan = c.nodes[i];
      IndexBuffer* indexBuffer = nullptr;
      // Finds the buffer made for an earlier node of the same batch; ID 0 is never entered in the
      // list, so it never matches.
      for (const auto& [id, buffer] : shared)
        if (id == plan.staticBatchID)
          indexBuffer = buffer;
      FakeMesh& mesh = services.AddMesh(device, plan.vertices, plan.indices, plan.topology, indexBuffer);
      if (plan.staticBatchID != 0 && indexBuffer == nullptr)
        shared.push_back({plan.staticBatchID, mesh.indexBuffer});
      renderers[i] = {&mesh, plan.staticBatchID, nullptr};
      run[i].renderer = FakeMeshServices::Of(renderers[i]);
      run[i].transformType = plan.transformType;
      // Each node gets a different matrix, which shows that nodes merge without sharing one.
      run[i].worldMatrix.SetTranslate(Vector3f(float(i), 0.0f, 0.0f));
    }
    RenderMultipleMeshes(device, run.data(), int(run.size()), true, PassAssigns());

    const GfxDeviceStats& stats = device.GetFrameStats();
    EXPECT_EQ(stats.GetDrawBuffersCalls(), c.expected.drawCalls);
    // Each range counts as one draw call, while GetDrawBuffersCalls counts the submissions: a
    // static batch of three gives 3 and 1.
    EXPECT_EQ(stats.GetDrawCalls(), device.drawnRanges.size());
    EXPECT_EQ(stats.GetDynamicBatches(), c.expected.dynamicBatches);
    EXPECT_EQ(stats.GetDynamicBatchedObjects(), c.expected.dynamicObjects);
    EXPECT_EQ(stats.GetStaticBatches(), c.expected.staticBatches);
    EXPECT_EQ(stats.GetStaticBatchedObjects(), c.expected.staticObjects);
    // The device collects the ranges of all calls in one list, so the expected counts are summed:
    // {1, 1, 1} gives 3.
    int ranges = 0;
    for (int perCall : c.expected.rangesPerCall)
      ranges += perCall;
    EXPECT_EQ(device.drawnRanges.size(), size_t(ranges));
    // Mesh data is acquired once for each dynamically batched object; nodes drawn alone or in a
    // static batch acquire none.
    EXPECT_EQ(services.sharedDataAcquired, int(c.expected.dynamicObjects));
  }
}

// With dynamic batching off, small meshes draw one by one, each with its own
// matrix and transform type.
TEST(BatchedMeshRendering, WithoutDynamicBatchingEachNodeDrawsAlone)
{
  TestGfxDevice device;
  FakeMeshServices services;
  FakeRenderer renderers[3];
  MeshRenderItem run[3];
  for (int i = 0; i < 3; ++i)
  {
    renderers[i].mesh = &services.AddMesh(device, 4, 6);
    run[i].renderer = FakeMeshServices::Of(renderers[i]);
    // The x translations are 1, 2 and 3, so the matrix left on the device tells which node was
    // drawn last.
    run[i].worldMatrix.SetTranslate(Vector3f(float(i + 1), 0.0f, 0.0f));
  }
  run[2].transformType = kTransformOddNegativeScale;
  FakeRenderer meshless;
  MeshRenderItem withoutMesh;
  withoutMesh.renderer = FakeMeshServices::Of(meshless);
  // The node without a mesh sits between drawable ones: it must be passed over without ending the
  // run, so four nodes give three calls.
  std::vector<MeshRenderItem> nodes = {run[0], withoutMesh, run[1], run[2]};
  RenderMultipleMeshes(device, nodes.data(), int(nodes.size()), false, PassAssigns());
  EXPECT_EQ(device.GetFrameStats().GetDrawBuffersCalls(), 3u);
  EXPECT_EQ(device.GetWorldMatrix().m_Data[12], 3.0f) << "the last node's matrix";
  EXPECT_TRUE(device.oddNegativeScale);
}

// Dynamic batching off stops only the merging of small meshes: renderers of
// one static batch still draw in one call.
TEST(BatchedMeshRendering, StaticBatchesStillMergeWithoutDynamicBatching)
{
  TestGfxDevice device;
  FakeMeshServices services;
  FakeRenderer renderers[5];
  MeshRenderItem run[5];
  IndexBuffer* shared = nullptr;
  for (int i = 0; i < 5; ++i)
  {
    const bool inBatch = i < 3;
    // The last argument is the mesh's first index within the shared buffer, counted in indices,
    // not bytes.
    FakeMesh& mesh = services.AddMesh(device, 4, 6, kPrimitiveTriangles, inBatch ? shared : nullptr, inBatch ? 6 * i : 0);
    if (inBatch)
      shared = mesh.indexBuffer;
    renderers[i] = {&mesh, inBatch ? 2 : 0, nullptr};
    run[i].renderer = FakeMeshServices::Of(renderers[i]);
  }
  RenderMultipleMeshes(device, run, 5, false, PassAssigns());
  const GfxDeviceStats& stats = device.GetFrameStats();
  // One call for the static batch of three and one for each of the two loose meshes.
  EXPECT_EQ(stats.GetDrawBuffersCalls(), 3u);
  EXPECT_EQ(stats.GetStaticBatches(), 1u);
  EXPECT_EQ(stats.GetStaticBatchedObjects(), 3u);
  EXPECT_EQ(stats.GetDynamicBatches(), 0u);
}

// A non-uniformly scaled node's normals go through the inverse transpose
// when the pass uses normals: the normal (0, 0, 1) under a z scale of 2
// becomes (0, 0, 0.5), not (0, 0, 2).
TEST(BatchedMeshRendering, NonUniformScaleTransformsBatchedNormalsByTheInverseTranspose)
{
  TestGfxDevice device;
  FakeMeshServices services;
  FakeRenderer renderers[2];
  MeshRenderItem run[2];
  for (int i = 0; i < 2; ++i)
  {
    renderers[i].mesh = &services.AddMesh(device, 3, 3);
    run[i].renderer = FakeMeshServices::Of(renderers[i]);
    run[i].worldMatrix.SetScale(Vector3f(1.0f, 1.0f, 2.0f));
  }
  // Both nodes have the same z scale of 2, but only this one is flagged, so a single batch shows
  // both paths: the unflagged normal is multiplied to 2 and the flagged one comes out as 0.5.
  run[1].transformType = kTransformNonUniformScale;
  RenderMultipleMeshes(device, run, 2, true, PassAssigns());
  ASSERT_EQ(device.GetFrameStats().GetDynamicBatches(), 1u);
  const auto& written = static_cast<TestVertexBuffer*>(device.drawnStreams.at(0).buffer)->contents;
  float plain, inverse;
  // The position takes bytes 0 to 11 and the normal 12 to 23, so its z is at 20. The second mesh
  // follows the three vertices of the first.
  std::memcpy(&plain, written.data() + 20, 4);                            // vertex 0, normal z
  std::memcpy(&inverse, written.data() + 3 * FakeMeshData::kStride + 20, 4); // vertex 3, normal z
  EXPECT_EQ(plain, 2.0f);
  EXPECT_EQ(inverse, 0.5f);
}

// A static batch of more than 70 renderers takes its ranges from temporary
// memory and still draws once.
TEST(BatchedMeshRendering, LargeStaticBatchIsOneCall)
{
  TestGfxDevice device;
  FakeMeshServices services;
  // Derived from the constant so that the run stays past the limit if that changes.
  const int count = kStaticBatchStackRanges + 5;
  std::vector<FakeRenderer> renderers(count);
  std::vector<MeshRenderItem> run(count);
  IndexBuffer* shared = nullptr;
  for (int i = 0; i < count; ++i)
  {
    FakeMesh& mesh = services.AddMesh(device, 4, 6, kPrimitiveTriangles, shared, 6 * i);
    shared = mesh.indexBuffer;
    renderers[i] = {&mesh, 3, nullptr};
    run[i].renderer = FakeMeshServices::Of(renderers[i]);
  }
  RenderMultipleMeshes(device, run.data(), count, true, PassAssigns());
  EXPECT_EQ(device.GetFrameStats().GetDrawBuffersCalls(), 1u);
  ASSERT_EQ(device.drawnRanges.size(), size_t(count));
  // Six 16-bit indices a mesh make 12 bytes, so the last range starts 12 * (count - 1) bytes in.
  EXPECT_EQ(device.drawnRanges[count - 1].firstIndexByte, 12u * (count - 1));
  EXPECT_EQ(device.GetFrameStats().GetStaticBatchedPrimitives(), 2u * count);
}

} // namespace batched_mesh_rendering_tests

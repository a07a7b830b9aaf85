/*
 * Drives a dynamic batch from begin through appends to end, then reads the index and vertex bytes
 * that the test device recorded for the draw. Appends move mesh, sprite or billboard data into one
 * shared vertex and index range, and the end call issues a single draw for it. The refusal tests
 * check that an append which does not fit or match adds nothing, and that a batch which failed to
 * open ignores later calls. Whether a batch is open is asked through a free function, not through
 * the device.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/Tests/FakeMeshes.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"

namespace dynamic_batching_tests
{

// Each batch here opens with these same pairs, whatever channel mask and stride the test picks.
VertexChannelBindings PassAssigns()
{
  VertexChannelBindings assigns;
  assigns.Add(0, 0);
  assigns.Add(1, 2);
  assigns.Add(3, 3);
  return assigns;
}

class DynamicBatchingTest : public ::testing::Test
{
protected:
  // The vertex and index arguments are upper limits for the whole batch, not counts that must be
  // reached.
  void Begin(int topology, size_t vertices, size_t indices, uint32_t mask = FakeMeshData::kChannels,
             uint32_t stride = FakeMeshData::kStride)
  {
    device.BeginDynamicBatching(PassAssigns(), mask, stride, nullptr, vertices, indices, topology);
  }
  // Appends the whole mesh from vertex 0 and returns the number of vertices added, which is 0 when
  // the append is refused.
  size_t Append(const FakeMeshData& mesh, const Matrix4x4f& matrix = Matrix4x4f())
  {
    return device.DynamicBatchMesh(matrix, mesh.Layout(), 0, mesh.VertexCount(), mesh.indices.data(),
                                   mesh.indices.size(), 0);
  }
  // Reads the first draw. The range start is in bytes, so it is added before the cast to 16-bit
  // indices, and at(0) throws when nothing was drawn.
  std::vector<uint16_t> DrawnIndices()
  {
    const DrawBuffersRange& range = device.drawnRanges.at(0);
    const auto* buffer = static_cast<TestIndexBuffer*>(device.drawnIndexBuffers.at(0));
    const auto* first = reinterpret_cast<const uint16_t*>(buffer->contents.data() + range.firstIndexByte);
    return std::vector<uint16_t>(first, first + range.indexCount);
  }
  // Returns the whole buffer and applies no range offset, so callers rely on the batch starting at
  // byte 0. The buffer may be longer than what was written.
  const std::vector<uint8_t>& DrawnVertices()
  {
    return static_cast<TestVertexBuffer*>(device.drawnStreams.at(0).buffer)->contents;
  }

  TestGfxDevice device;
};

// Appends -> the indices one draw reads.
TEST_F(DynamicBatchingTest, AppendsBecomeOneIndexList)
{
  // In the strip row the join repeats the last index 3 and the next first index 5, the second mesh
  // moves up by the 5 vertices before it, and a repeated 9 makes the count even: 4 + 2 + 5 + 1 =
  // 12. A quad a b c d becomes a b c, a c d, so 8 corners give 12 indices.
  struct Row
  {
    const char* name;
    int topology;
    std::vector<std::vector<uint16_t>> meshes; // index lists, over 5 vertices each
    std::vector<uint16_t> expected;
  } rows[] = {
      {"strips of 4 and 5: joined by two degenerates, the odd one padded",
       kPrimitiveTriangleStrip,
       {{0, 1, 2, 3}, {0, 1, 2, 3, 4}},
       {0, 1, 2, 3, 3, 5, 5, 6, 7, 8, 9, 9}},
      {"a quad mesh of 8 indices", kPrimitiveQuads, {{0, 1, 2, 3, 1, 2, 3, 4}}, {0, 1, 2, 0, 2, 3, 1, 2, 3, 1, 3, 4}},
      {"triangles move by the vertices before them", kPrimitiveTriangles, {{0, 1, 2}, {2, 3, 4}}, {0, 1, 2, 7, 8, 9}},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    // A new device for each row keeps the recorded draws at index 0.
    TestGfxDevice fresh;
    size_t indexTotal = 0;
    // Three extra indices per mesh cover a strip's two joining indices and one padding index: the
    // strip row asks for 7 + 8 = 15 and uses 12. The quad row asks for 11 and still draws 12, so
    // its limit counts quad corners before conversion.
    for (const auto& indices : row.meshes)
      indexTotal += indices.size() + 3;
    fresh.BeginDynamicBatching(PassAssigns(), FakeMeshData::kChannels, FakeMeshData::kStride, nullptr, 10, indexTotal,
                               row.topology);
    for (const auto& indices : row.meshes)
    {
      FakeMeshData mesh = FakeMeshData::Make(5, 0);
      mesh.indices = indices;
      EXPECT_EQ(fresh.DynamicBatchMesh(Matrix4x4f(), mesh.Layout(), 0, 5, mesh.indices.data(), mesh.indices.size(), 0),
                5u);
    }
    fresh.EndDynamicBatching(0);
    ASSERT_EQ(fresh.drawnRanges.size(), 1u);
    const auto* buffer = static_cast<TestIndexBuffer*>(fresh.drawnIndexBuffers[0]);
    const auto* first = reinterpret_cast<const uint16_t*>(buffer->contents.data() + fresh.drawnRanges[0].firstIndexByte);
    EXPECT_EQ(std::vector<uint16_t>(first, first + fresh.drawnRanges[0].indexCount), row.expected);
    // Quads are turned into a triangle list, so the draw must not report the topology the batch
    // was opened with.
    EXPECT_EQ(fresh.drawnRanges[0].topology,
              row.topology == kPrimitiveQuads ? kPrimitiveTriangles : row.topology);
  }
}

// A sub-range of a mesh: its first vertex lands at the batch's running count.
TEST_F(DynamicBatchingTest, VerticesAreWrittenInWorldSpace)
{
  const FakeMeshData mesh = FakeMeshData::Make(6, 0);
  const uint16_t indices[3] = {2, 3, 4};
  Matrix4x4f moved;
  moved.SetTranslate(Vector3f(10.0f, 0.0f, -1.0f));
  Begin(kPrimitiveTriangles, 3, 3);
  // The indices count from the mesh's own vertex 0, while the copied range starts at vertex 2.
  // Each index therefore drops by 2 and gains the vertices already in the batch, here none: 2, 3,
  // 4 become 0, 1, 2.
  EXPECT_EQ(device.DynamicBatchMesh(moved, mesh.Layout(), 2, 3, indices, 3, 0), 3u);
  device.EndDynamicBatching(0);
  EXPECT_EQ(DrawnIndices(), (std::vector<uint16_t>{0, 1, 2}));
  const std::vector<uint8_t>& written = DrawnVertices();
  ASSERT_GE(written.size(), 3u * FakeMeshData::kStride);
  for (int v = 0; v < 3; ++v)
  {
    float out[8];
    std::memcpy(out, written.data() + v * FakeMeshData::kStride, sizeof(out));
    // A vertex is eight floats: three of position, three of normal, two of uv. The 20 bytes
    // compared below are the five floats after the position.
    const float* in = mesh.vertices.data() + 8 * (2 + v);
    EXPECT_EQ(out[0], in[0] + 10.0f);
    EXPECT_EQ(out[2], in[2] - 1.0f);
    EXPECT_EQ(0, std::memcmp(out + 3, in + 3, 20)) << "normal unchanged, uv copied";
  }
}

TEST_F(DynamicBatchingTest, EndDrawsOnceWithIdentityAndCountsTheBatch)
{
  Matrix4x4f elsewhere;
  elsewhere.SetTranslate(Vector3f(5.0f, 5.0f, 5.0f));
  // The vertices are already in world space when drawn, so a world matrix left on the device would
  // move them a second time. The end call has to replace this one with identity.
  device.SetWorldMatrix(elsewhere);
  Begin(kPrimitiveTriangles, 12, 12);
  Append(FakeMeshData::Make(4, 6));
  Append(FakeMeshData::Make(4, 6), elsewhere);
  device.EndDynamicBatching(1 << 2 /* odd negative scale */);

  EXPECT_EQ(device.drawnRanges.size(), 1u);
  EXPECT_EQ(0, std::memcmp(device.GetWorldMatrix().m_Data, Matrix4x4f().m_Data, 64));
  EXPECT_TRUE(device.oddNegativeScale);
  const GfxPresentFrameStats stats = device.GetFrameStats().GetPresentFrameStats();
  EXPECT_EQ(stats.dynamicBatches, 1u);
  EXPECT_EQ(stats.dynamicBatchedObjects, 2u);
  // Two meshes of 4 vertices make 8, and their 12 indices make 4 triangles.
  EXPECT_EQ(stats.dynamicBatchedVertices, 8u);
  EXPECT_EQ(stats.dynamicBatchedPrimitives, 4u);
  EXPECT_GT(stats.dynamicBatchingTime, 0u);
  EXPECT_FALSE(IsDynamicBatchActive());

  // Closed: further appends and ends do nothing.
  EXPECT_EQ(Append(FakeMeshData::Make(4, 6)), 0u);
  device.EndDynamicBatching(0);
  EXPECT_EQ(device.drawnRanges.size(), 1u);
}

// Appends past the maxima are refused whole, with an error; the batch keeps
// what fitted.
TEST_F(DynamicBatchingTest, AppendsBeyondTheMaximaAreRefused)
{
  ConsoleCapture capture;
  Begin(kPrimitiveTriangles, 5, 6);
  EXPECT_EQ(Append(FakeMeshData::Make(3, 3)), 3u);
  EXPECT_EQ(Append(FakeMeshData::Make(3, 3)), 0u) << "6 vertices > 5";
  // Here the vertices would fit exactly, 3 + 2 = 5, so the index limit alone causes the refusal.
  // It also shows that the refused append before it added nothing.
  EXPECT_EQ(Append(FakeMeshData::Make(2, 6)), 0u) << "9 indices > 6";
  device.EndDynamicBatching(0);
  EXPECT_NE(capture.Text().find("do not fit the batch"), std::string::npos);
  ASSERT_EQ(device.drawnRanges.size(), 1u);
  // Only the first mesh is drawn, so the refused appends left no vertices or indices in the range.
  EXPECT_EQ(device.drawnRanges[0].indexCount, 3u);
  EXPECT_EQ(device.drawnRanges[0].vertexCount, 3u);
}

// A mesh whose channels make records of another size than the batch's stride
// is refused rather than written past its slot.
TEST_F(DynamicBatchingTest, LayoutThatDoesNotMatchTheStrideIsRefused)
{
  ConsoleCapture capture;
  // The mesh's channels make records of eight floats, 32 bytes, against the 24 asked for here.
  Begin(kPrimitiveTriangles, 6, 6, FakeMeshData::kChannels, 24);
  EXPECT_EQ(Append(FakeMeshData::Make(3, 3)), 0u);
  device.EndDynamicBatching(0);
  EXPECT_NE(capture.Text().find("the batch's stride is 24"), std::string::npos);
}

// Positions the transform cannot read as 3 floats are refused, not misread.
TEST_F(DynamicBatchingTest, HalfPositionsAreRefused)
{
  ConsoleCapture capture;
  FakeMeshData mesh = FakeMeshData::Make(3, 3);
  GfxVertexDataLayout layout = mesh.Layout();
  // Changes the declared format in a copy of the layout, so the refusal must come from the layout
  // and not from the vertex data.
  layout.channels[kShaderChannelVertex].format = kChannelFormatFloat16;
  Begin(kPrimitiveTriangles, 6, 6);
  EXPECT_EQ(device.DynamicBatchMesh(Matrix4x4f(), layout, 0, 3, mesh.indices.data(), 3, 0), 0u);
  device.EndDynamicBatching(0);
  EXPECT_NE(capture.Text().find("must be 3 floats"), std::string::npos);
}

// Makes chunk allocation fail by handing out no vertex buffer, while the rest behaves like the
// test device.
class RefusingDevice : public TestGfxDevice
{
public:
  VertexBuffer* CreateVertexBuffer() override { return nullptr; }
};

TEST_F(DynamicBatchingTest, RefusedChunkLeavesTheBatchClosed)
{
  RefusingDevice refusing;
  refusing.BeginDynamicBatching(PassAssigns(), FakeMeshData::kChannels, FakeMeshData::kStride, nullptr, 6, 6,
                                kPrimitiveTriangles);
  // The query takes no device, so a batch wrongly left open here would be seen by whatever runs
  // next.
  EXPECT_FALSE(IsDynamicBatchActive());
  const FakeMeshData mesh = FakeMeshData::Make(3, 3);
  EXPECT_EQ(refusing.DynamicBatchMesh(Matrix4x4f(), mesh.Layout(), 0, 3, mesh.indices.data(), 3, 0), 0u);
  refusing.EndDynamicBatching(0);
  EXPECT_TRUE(refusing.drawnRanges.empty());
  EXPECT_EQ(refusing.GetFrameStats().GetDynamicBatches(), 0u);
}

TEST_F(DynamicBatchingTest, SpritesCarryTheirColour)
{
  // A sprite vertex is three floats of position and two of uv, with no colour. The batch inserts
  // the colour after the position, which gives 12 + 4 + 8 = 24 bytes.
  const float sprite[4][5] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 1, 0, 1, 1}, {0, 1, 0, 0, 1}};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  Begin(kPrimitiveTriangles, 8, 12, 0x1 | 0x4 | 0x8, 24);
  // Without a matrix the positions are written as they are.
  device.DynamicBatchSprite(nullptr, sprite, 4, indices, 6, 0x11223344u);
  Matrix4x4f moved;
  moved.SetTranslate(Vector3f(2.0f, 0.0f, 0.0f));
  device.DynamicBatchSprite(&moved, sprite, 4, indices, 6, 0xAABBCCDDu);
  device.EndDynamicBatching(0);
  // The second sprite's indices are raised by the 4 vertices of the first.
  EXPECT_EQ(DrawnIndices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
  const std::vector<uint8_t>& written = DrawnVertices();
  for (int v = 0; v < 8; ++v)
  {
    uint32_t color;
    float x;
    std::memcpy(&x, written.data() + 24 * v, 4);
    // The colour sits at byte 12, right after the position. Copying the bytes out avoids reading a
    // byte buffer through another type.
    std::memcpy(&color, written.data() + 24 * v + 12, 4);
    EXPECT_EQ(color, v < 4 ? 0x11223344u : 0xAABBCCDDu);
    EXPECT_EQ(x, sprite[v % 4][0] + (v < 4 ? 0.0f : 2.0f));
  }
  EXPECT_EQ(device.GetFrameStats().GetDynamicBatchedObjects(), 2u);
}

// Billboards: instances of eight words pick their image by the top byte of
// the fourth word; an image outside the table is skipped, and counts that
// differ from what was written are reported, never trusted.
TEST_F(DynamicBatchingTest, BillboardsAreCheckedAgainstTheImageTable)
{
  const uint32_t quad[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
  const uint32_t triangle[6] = {9, 10, 11, 12, 13, 14};
  const uint16_t triangleIndices[3] = {0, 2, 1};
  // Image vertices are two words each, so the quad's 8 words make 4 vertices and the triangle's 6
  // make 3.
  const GfxBillboardImage images[2] = {{quad, 4, quadIndices, 6}, {triangle, 3, triangleIndices, 3}};
  const uint32_t instances[3][8] = {
      {100, 101, 102, 0x01000000u, 104, 105, 106, 107},
      {200, 201, 202, 0x07000000u, 204, 205, 206, 207}, // image 7: not in the table
      {300, 301, 302, 0x00000000u, 304, 305, 306, 307},
  };
  ConsoleCapture capture;
  Begin(kPrimitiveTriangles, 16, 16, 0x1, kBillboardVertexSize);
  // Passes 24 words, which is 3 instances of 8, and claims 11 vertices and 12 indices. The two
  // valid instances make 3 + 4 = 7 vertices and 3 + 6 = 9 indices, and the draw must use those.
  device.DynamicBatchBillboards(images, 2, &instances[0][0], 24, 11, 12);
  device.EndDynamicBatching(0);

  EXPECT_NE(capture.Text().find("outside the table of 2"), std::string::npos);
  EXPECT_NE(capture.Text().find("the instances make 7 and 9"), std::string::npos);
  // The first instance has top byte 1 and picks the triangle. The quad follows with its indices
  // raised by 3, since the skipped instance takes up no vertices.
  EXPECT_EQ(DrawnIndices(), (std::vector<uint16_t>{0, 2, 1, 3, 4, 5, 3, 5, 6}));
  ASSERT_EQ(device.drawnRanges[0].vertexCount, 7u);
  const std::vector<uint8_t>& written = DrawnVertices();
  uint32_t first[10], fifth[10];
  std::memcpy(first, written.data(), 40);
  // Vertex 4 is the quad's second corner, after the triangle's three vertices. Each output vertex
  // is the instance's first four words, the corner's two image words, then the instance's last
  // four, 40 bytes in all.
  std::memcpy(fifth, written.data() + 4 * 40, 40);
  EXPECT_EQ(std::vector<uint32_t>(first, first + 10), (std::vector<uint32_t>{100, 101, 102, 0x01000000u, 9, 10, 104,
                                                                             105, 106, 107}));
  EXPECT_EQ(std::vector<uint32_t>(fifth, fifth + 10),
            (std::vector<uint32_t>{300, 301, 302, 0, 3, 4, 304, 305, 306, 307}));
  EXPECT_EQ(device.GetFrameStats().GetDynamicBatchedObjects(), 2u);
}

} // namespace dynamic_batching_tests

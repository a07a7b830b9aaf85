/*
 * Feeds vertices to a test device through ImmediateBegin, ImmediateVertex and ImmediateEnd, then
 * reads back the draws the device recorded. A full batch is drawn while vertices are still
 * arriving, and ImmediateEnd draws what remains, so several tests look at the recorded ranges both
 * before and after it. Vertices are numbered through their x coordinate, which lets a test tell
 * which ones reached the buffer. The last test repeats the quad case with the capability flag that
 * selects the dynamic vertex buffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/ImmediateModeRecorder.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"

namespace
{

class ImmediateModeTest : public ::testing::Test
{
protected:
  // Leaves the batch open, so a caller can see what was drawn before ImmediateEnd. Vertex i gets x
  // = i, the number DrawnX reads back.
  void Emit(int type, int count)
  {
    device.ImmediateBegin(type, nullptr);
    for (int i = 0; i < count; ++i)
      device.ImmediateVertex(static_cast<float>(i), 0, 0);
  }
  // The x coordinate of vertex `i` in the immediate vertex buffer.
  float DrawnX(int i)
  {
    // Looks at the stream of the latest draw, so at least one draw must have been recorded before
    // this is called.
    const auto* buffer = static_cast<TestVertexBuffer*>(device.drawnStreams.back().buffer);
    return reinterpret_cast<const ImmediateVertexData*>(buffer->contents.data())[i].position[0];
  }

  TestGfxDevice device;
};

TEST_F(ImmediateModeTest, TriangleStripContinuesAcrossAFullBatch)
{
  // One vertex more than a batch of 768 holds. The first draw has 768 strip vertices, which make
  // 768 - 2 = 766 triangles.
  Emit(kPrimitiveTriangleStrip, 769);
  ASSERT_EQ(device.drawnRanges.size(), 1u);
  EXPECT_EQ(GetPrimitiveCount(device.drawnRanges[0].vertexCount, kPrimitiveTriangleStrip), 766u);
  device.ImmediateEnd();
  ASSERT_EQ(device.drawnRanges.size(), 2u);
  // Two vertices carried over plus the one new vertex, just enough for the triangle that joins the
  // two batches. Without the carried pair the strip would have a gap.
  EXPECT_EQ(device.drawnRanges[1].vertexCount, 3u);
  EXPECT_EQ(device.drawnRanges[1].topology, kPrimitiveTriangleStrip);
  // The second batch starts with vertices 767 and 768 (1-based) of the first.
  EXPECT_EQ(DrawnX(0), 766.0f);
  EXPECT_EQ(DrawnX(1), 767.0f);
  EXPECT_EQ(DrawnX(2), 768.0f);
}

TEST_F(ImmediateModeTest, FullTriangleBatchFlushesOnceAtTheLastVertex)
{
  // 768 is 256 whole triangles, so the batch is drawn on its last vertex and nothing has to be
  // carried over. ImmediateEnd then finds no vertices left and must not add an empty draw.
  Emit(kPrimitiveTriangles, 768);
  ASSERT_EQ(device.drawnRanges.size(), 1u);
  EXPECT_EQ(device.drawnRanges[0].vertexCount, 768u);
  EXPECT_EQ(device.GetFrameStats().GetPrimitives(), 256u);
  device.ImmediateEnd();
  EXPECT_EQ(device.drawnRanges.size(), 1u);
}

TEST_F(ImmediateModeTest, QuadsDrawAsIndexedTriangles)
{
  Emit(kPrimitiveQuads, 4);
  device.ImmediateEnd();
  ASSERT_EQ(device.drawnRanges.size(), 1u);
  EXPECT_EQ(device.drawnRanges[0].topology, kPrimitiveTriangles);
  EXPECT_EQ(device.drawnRanges[0].indexCount, 6u);
  const auto* indices = static_cast<TestIndexBuffer*>(device.drawnIndexBuffers[0]);
  ASSERT_NE(indices, nullptr);
  // The index buffer covers a full batch, not just this quad: 768 / 4 = 192 quads, 6 indices each,
  // 2 bytes per index, 2304 bytes.
  EXPECT_EQ(indices->size, 2304u);
  const auto* first = reinterpret_cast<const uint16_t*>(indices->contents.data());
  // Both triangles share the diagonal from corner 0 to corner 2, and both keep the winding of the
  // quad.
  EXPECT_EQ(std::vector<uint16_t>(first, first + 6), (std::vector<uint16_t>{1, 2, 0, 2, 3, 0}));
}

TEST_F(ImmediateModeTest, SingleVertexLineStripDrawsNothing)
{
  // A line needs two vertices, so the lone one is dropped without a draw call.
  Emit(kPrimitiveLineStrip, 1);
  device.ImmediateEnd();
  EXPECT_TRUE(device.drawnRanges.empty());
}

TEST_F(ImmediateModeTest, TexCoordOutsideTheFourUnitsChangesNothing)
{
  device.ImmediateBegin(kPrimitivePoints, nullptr);
  // Gives all four units the same value, so a write from unit 4 or -1 landing in a neighbour would
  // show. Only the later call for unit 2 may change anything.
  device.ImmediateTexCoordAll(1, 2, 3);
  device.ImmediateTexCoord(4, 9, 9, 9);
  device.ImmediateTexCoord(-1, 9, 9, 9);
  device.ImmediateTexCoord(2, 5, 6, 7);
  device.ImmediateVertex(0, 0, 0);
  device.ImmediateEnd();
  const auto* buffer = static_cast<TestVertexBuffer*>(device.drawnStreams.back().buffer);
  const auto& vertex = *reinterpret_cast<const ImmediateVertexData*>(buffer->contents.data());
  for (int unit = 0; unit < 4; ++unit)
  {
    const float expected[3] = {unit == 2 ? 5.0f : 1.0f, unit == 2 ? 6.0f : 2.0f, unit == 2 ? 7.0f : 3.0f};
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(vertex.texCoords[unit][c], expected[c]) << unit;
  }
  // No colour was set, so this is the default alpha.
  EXPECT_EQ(vertex.color[3], 1.0f);
}

TEST_F(ImmediateModeTest, VerticesOutsideABatchAreIgnored)
{
  device.ImmediateVertex(1, 2, 3);
  device.ImmediateEnd();
  EXPECT_TRUE(device.drawnRanges.empty());
}

TEST_F(ImmediateModeTest, Shapes)
{
  device.ImmediateShape(0, 0, 0, 1, 0);
  ASSERT_EQ(device.drawnRanges.size(), 1u);
  EXPECT_EQ(device.drawnRanges[0].indexCount, 36u); // 24 cube corners as 12 triangles
  // The second shape is drawn without indices. Its vertices all lie at one distance from the
  // centre, which grows with the size argument: 2 * 1.258408 = 2.516816.
  device.ImmediateShape(0, 0, 0, 2, 1);
  ASSERT_EQ(device.drawnRanges.size(), 2u);
  EXPECT_EQ(device.drawnRanges[1].vertexCount, 108u);
  for (int i = 0; i < 108; ++i)
  {
    const auto* buffer = static_cast<TestVertexBuffer*>(device.drawnStreams.back().buffer);
    const float* p = reinterpret_cast<const ImmediateVertexData*>(buffer->contents.data())[i].position;
    EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 2 * 1.258408f, 1e-4f);
  }

  ConsoleCapture console;
  // Shape 2 does not exist: it is logged, and the draw count stays at the two from above.
  device.ImmediateShape(0, 0, 0, 1, 2);
  EXPECT_NE(console.Text().find("Unknown ImmediateShape"), std::string::npos);
  EXPECT_EQ(device.drawnRanges.size(), 2u);
}

// A device whose capabilities send immediate mode through its dynamic
// vertex buffer draws the batch from a chunk.
TEST(ImmediateModeDynamicTest, BatchesGoThroughTheDynamicVertexBuffer)
{
  // Set before the device is created and cleared after the inner scope has destroyed it, so the
  // device sees one setting for its whole life.
  GetGpuCaps().useDynamicVBOForImmediateMode = true;
  {
    TestGfxDevice device;
    device.ImmediateBegin(kPrimitiveQuads, nullptr);
    for (int i = 0; i < 8; ++i)
      device.ImmediateVertex(static_cast<float>(i), 0, 0);
    device.ImmediateEnd();
    ASSERT_EQ(device.drawnRanges.size(), 1u);
    EXPECT_EQ(device.drawnRanges[0].topology, kPrimitiveTriangles);
    // Two quads of four vertices, six indices each.
    EXPECT_EQ(device.drawnRanges[0].indexCount, 12u);
    EXPECT_EQ(device.drawnStreams[0].stride, ImmediateModeRecorder::kStride);
  }
  GetGpuCaps().useDynamicVBOForImmediateMode = false;
}

} // namespace

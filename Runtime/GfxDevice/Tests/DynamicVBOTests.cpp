/*
 * Takes chunks of vertex and index memory from the dynamic VBO, releases them with the counts
 * really used, draws them, and checks what the test device recorded. The order is get, fill,
 * release, draw, and a chunk lasts until the frame hook runs. A chunk refers to its record through
 * a handle, so a stale handle is refused even after its slot is reused. The last test checks that
 * the record pool hands out distinct records to two threads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"

namespace
{

// The static object outlives the calls that receive this reference.
const VertexChannelBindings& NoAssigns()
{
  static const VertexChannelBindings none;
  return none;
}

class DynamicVBOTest : public ::testing::Test
{
protected:
  // Sets the mode before fetching the VBO, so a test calls this first and keeps the reference.
  DynamicVBO& VBO(int mode)
  {
    device.dynamicVBOMode = mode;
    device.dynamicVBOMinBytes = mode == 2 ? 1024 : 0; // packed chunks share one buffer
    return device.GetDynamicVBO();
  }
  // The zero vertex count means the whole chunk: a released chunk of 3 vertices draws 3.
  void Draw(DynamicVBO& vbo, const DynamicVBOChunk& chunk)
  {
    vbo.DrawChunk(chunk, NoAssigns(), nullptr, 0, 0, 0, 0, 0);
  }
  std::vector<uint16_t> DrawnIndices(size_t draw)
  {
    const DrawBuffersRange& range = device.drawnRanges[draw];
    const auto* buffer = static_cast<TestIndexBuffer*>(device.drawnIndexBuffers[draw]);
    const auto* first = reinterpret_cast<const uint16_t*>(buffer->contents.data() + range.firstIndexByte);
    return std::vector<uint16_t>(first, first + range.indexCount);
  }

  TestGfxDevice device;
};

TEST_F(DynamicVBOTest, PackedModePlacesTheNextChunkAtItsStrideBoundary)
{
  DynamicVBO& vbo = VBO(2);
  DynamicVBOChunk first, second;
  ASSERT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, first));
  vbo.ReleaseChunk(first, 3, 0); // 36 bytes
  ASSERT_TRUE(vbo.GetChunk(16, 3, 0, kPrimitiveTriangles, second));
  vbo.ReleaseChunk(second, 3, 0);

  const DynamicVBOChunkRecord* a = GetDynamicVBOChunkRecord(first.record);
  const DynamicVBOChunkRecord* b = GetDynamicVBOChunkRecord(second.record);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->vertexBuffer, b->vertexBuffer);
  // The first chunk ends at byte 36, and the next multiple of the 16-byte stride is 48. The draw
  // can then address the chunk by whole vertices, 48 / 16 = 3, which is the first vertex expected
  // below.
  EXPECT_EQ(b->vertexByteOffset, 48u);
  EXPECT_EQ(static_cast<uint8_t*>(second.vertices) - static_cast<uint8_t*>(first.vertices), 48);

  Draw(vbo, second);
  ASSERT_EQ(device.drawnRanges.size(), 1u);
  EXPECT_EQ(device.drawnRanges[0].firstVertex, 3u);
  EXPECT_EQ(device.drawnRanges[0].vertexCount, 3u);
  EXPECT_EQ(device.drawnStreams[0].stride, 16u);

  // A first vertex inside the chunk counts from the chunk's own first vertex.
  vbo.DrawChunk(second, NoAssigns(), nullptr, 0, 2, 1, 0, 0);
  ASSERT_EQ(device.drawnRanges.size(), 2u);
  // The chunk starts at vertex 3 of the buffer and the draw asks for its vertex 2, so 3 + 2 = 5.
  EXPECT_EQ(device.drawnRanges[1].firstVertex, 5u);
  EXPECT_EQ(device.drawnRanges[1].vertexCount, 1u);
}

TEST_F(DynamicVBOTest, ImplicitQuadCornersDrawAsTwoTrianglesEach)
{
  DynamicVBO& vbo = VBO(1);
  DynamicVBOChunk chunk;
  // No index memory is requested, so each run of four vertices counts as one quad and the indices
  // are made up for it.
  ASSERT_TRUE(vbo.GetChunk(12, 8, 0, kPrimitiveQuads, chunk));
  vbo.ReleaseChunk(chunk, 8, 0);
  Draw(vbo, chunk);

  ASSERT_EQ(device.drawnRanges.size(), 1u);
  EXPECT_EQ(device.drawnRanges[0].topology, kPrimitiveTriangles);
  EXPECT_EQ(DrawnIndices(0), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}

TEST_F(DynamicVBOTest, CallerQuadIndicesAreConverted)
{
  DynamicVBO& vbo = VBO(2);
  DynamicVBOChunk chunk;
  ASSERT_TRUE(vbo.GetChunk(12, 4, 4, kPrimitiveQuads, chunk));
  const uint16_t corners[4] = {3, 2, 1, 0};
  // The corners are written before the release, while the memory still belongs to the caller. The
  // quad 3 2 1 0 then becomes 3 2 1, 3 1 0.
  std::memcpy(chunk.indices, corners, sizeof(corners));
  vbo.ReleaseChunk(chunk, 4, 4);
  Draw(vbo, chunk);
  EXPECT_EQ(DrawnIndices(0), (std::vector<uint16_t>{3, 2, 1, 3, 1, 0}));
}

TEST_F(DynamicVBOTest, EmptyChunkSucceedsWithoutMemory)
{
  DynamicVBO& vbo = VBO(1);
  DynamicVBOChunk chunk;
  // A request for nothing counts as success with null pointers, so callers must not take a null
  // pointer for a failure. Release and draw then accept the empty chunk and do nothing.
  EXPECT_TRUE(vbo.GetChunk(12, 0, 0, kPrimitiveTriangles, chunk));
  EXPECT_EQ(chunk.vertices, nullptr);
  EXPECT_EQ(chunk.indices, nullptr);
  EXPECT_EQ(device.GetFirstVertexBuffer(), nullptr);
  vbo.ReleaseChunk(chunk, 0, 0);
  Draw(vbo, chunk);
  EXPECT_TRUE(device.drawnRanges.empty());
}

TEST_F(DynamicVBOTest, ChunkKeptAcrossTheFrameHookIsRefused)
{
  DynamicVBO& vbo = VBO(1);
  DynamicVBOChunk kept;
  ASSERT_TRUE(vbo.GetChunk(12, 3, 3, kPrimitiveTriangles, kept));
  vbo.ReleaseChunk(kept, 3, 3);
  // Ends the life of chunks handed out before it, even though the caller still holds the handle.
  device.DynamicVBOFrameHook();

  // Another chunk takes the freed slot; the kept handle must not reach it.
  DynamicVBOChunk fresh;
  ASSERT_TRUE(vbo.GetChunk(16, 2, 0, kPrimitiveLines, fresh));
  EXPECT_EQ(GetDynamicVBOChunkRecord(kept.record), nullptr);

  ConsoleCapture console;
  Draw(vbo, kept);
  EXPECT_TRUE(device.drawnRanges.empty());
  // GetChunk looks at the handle already in the chunk it is given. A stale one makes the call fail
  // and is reset to 0, so the same variable can be used again on the next call.
  EXPECT_FALSE(vbo.GetChunk(12, 3, 3, kPrimitiveTriangles, kept));
  EXPECT_EQ(kept.record, 0u);
  EXPECT_NE(console.Text().find("no longer valid"), std::string::npos);
  // The refused calls must not have touched the record that now lives in the reused slot.
  EXPECT_EQ(GetDynamicVBOChunkRecord(fresh.record)->stride, 16);
  EXPECT_TRUE(vbo.GetChunk(12, 3, 3, kPrimitiveTriangles, kept)); // a cleared chunk works again
}

TEST_F(DynamicVBOTest, CountsAboveTheRequestedMaximaAreClamped)
{
  DynamicVBO& vbo = VBO(2);
  DynamicVBOChunk chunk;
  ASSERT_TRUE(vbo.GetChunk(12, 4, 6, kPrimitiveTriangles, chunk));
  ConsoleCapture console;
  // The limits were set by the request, so 100 vertices become 4 and 600 indices become 6, and the
  // record never describes memory outside the chunk.
  vbo.ReleaseChunk(chunk, 100, 600);
  const DynamicVBOChunkRecord* record = GetDynamicVBOChunkRecord(chunk.record);
  EXPECT_EQ(record->vertexCount, 4u);
  EXPECT_EQ(record->indexCount, 6u);
  EXPECT_NE(console.Text().find("clamped"), std::string::npos);
}

TEST(DynamicVBOChunkPoolTest, RecordsFromTwoThreadsStayDistinct)
{
  constexpr int kPerThread = 600; // more than two pages
  std::vector<uint64_t> handles[2];
  auto work = [](std::vector<uint64_t>& out) {
    for (int i = 0; i < kPerThread; ++i)
    {
      const uint64_t handle = AllocateDynamicVBOChunkRecord();
      // Tags the record with its own handle. If both threads were given the same record, the later
      // tag would replace the earlier one and the check after the joins would fail.
      GetDynamicVBOChunkRecord(handle)->stride = static_cast<int32_t>(handle);
      out.push_back(handle);
    }
  };
  // Threads copy their arguments, so std::ref is needed for the handles to reach these vectors.
  // Each thread fills its own vector, which leaves the pool as the shared state under test.
  std::thread a(work, std::ref(handles[0])), b(work, std::ref(handles[1]));
  a.join();
  b.join();
  for (const auto& list : handles)
    for (uint64_t handle : list)
      EXPECT_EQ(GetDynamicVBOChunkRecord(handle)->stride, static_cast<int32_t>(handle));
}

} // namespace

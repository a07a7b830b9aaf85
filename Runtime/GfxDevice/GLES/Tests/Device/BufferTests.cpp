// The buffer pool's reuse rules, partial writes and the constant buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GLES/BuffersGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/GLCallTrace.h"

namespace {

// Usages nothing else in the process takes buffers of.
constexpr int kUsageComputeContents = 7, kUsageComputeCounters = 8;
constexpr int kTargetArray = 1;

// Buffers the pool made new; freed by the test, never handed back.
struct NewBuffers
{
  ~NewBuffers()
  {
    for (DataBufferGLES* buffer : list)
      delete buffer;
  }
  DataBufferGLES* Keep(DataBufferGLES* buffer)
  {
    list.push_back(buffer);
    return buffer;
  }
  std::vector<DataBufferGLES*> list;
};

TEST(DeviceBuffers, ABufferUsedInAFrameIsNotReusedBeforeFourFramesPassed)
{
  BufferPoolGLES& pool = BufferPoolGLES::Get();
  NewBuffers made;
  DataBufferGLES* used = made.Keep(pool.Acquire(1000, kUsageComputeCounters));
  made.list.clear();  // handed back below
  used->MarkUsed();   // frame f
  pool.AdvanceFrame();
  used->Release();    // frame f + 1: the GPU may still read it
  for (int frame = 2; frame < 4; ++frame)
  {
    pool.AdvanceFrame();
    EXPECT_NE(made.Keep(pool.Acquire(1000, kUsageComputeCounters)), used) << "frame f + " << frame;
  }
  pool.AdvanceFrame();  // frame f + 4
  EXPECT_EQ(pool.Acquire(1000, kUsageComputeCounters), used);
  delete used;
}

TEST(DeviceBuffers, AcquireReusesAFreeBufferBelowTwiceTheRequest)
{
  BufferPoolGLES& pool = BufferPoolGLES::Get();
  for (const auto& [freeSize, reused] : {std::pair{1500, true}, std::pair{2500, false}})
  {
    DataBufferGLES* free = pool.Acquire(freeSize, kUsageComputeContents);
    free->Release();  // never used: free at once
    DataBufferGLES* got = pool.Acquire(1000, kUsageComputeContents);
    EXPECT_EQ(got == free, reused) << freeSize;
    EXPECT_EQ(got->GetSize(), reused ? freeSize : 1000);
    delete got;
    if (!reused)
      delete pool.Acquire(freeSize, kUsageComputeContents);
  }
}

// A usage no table row has is reported and still gets a working buffer,
// with the dynamic hint.
TEST(DeviceBuffers, AnUnknownUsageIsReportedAndGetsADynamicBuffer)
{
  ConsoleCapture console;
  GLCallTrace trace;
  std::unique_ptr<DataBufferGLES> buffer(BufferPoolGLES::Get().Acquire(64, 9));
  EXPECT_NE(console.Text().find("ERROR: Invalid DataBufferGLES usage: 9"), std::string::npos);
  buffer->EnsureStorage(64);
  EXPECT_NE(buffer->GetName(), 0u);
  EXPECT_EQ(trace.Count("glBufferData"), 1);
  EXPECT_EQ(trace.Count("glBufferData 0x88e8"), 1);  // GL_DYNAMIC_DRAW
}

// Every tenth frame the pool deletes free buffers that idled too long; size
// counts as extra idle frames (at most 50), so large buffers go much sooner.
TEST(DeviceBuffers, IdleFreeBuffersArePrunedEveryTenFramesLargeOnesFirst)
{
  BufferPoolGLES& pool = BufferPoolGLES::Get();
  for (int frame = 0; frame < 70 || pool.GetFrame() % 10 != 0; ++frame)
    pool.AdvanceFrame();  // what earlier tests left free has aged out
  ASSERT_EQ(pool.GetFreeCount(), 0u);
  DataBufferGLES* large = pool.Acquire(600000, kUsageComputeContents);
  DataBufferGLES* small = pool.Acquire(1000, kUsageComputeContents);
  large->MarkUsed();
  small->MarkUsed();
  large->Release();
  small->Release();
  const uint64_t lastUse = pool.GetFrame();
  auto advanceTo = [&](uint64_t idleFrames) {
    while (pool.GetFrame() < lastUse + idleFrames)
      pool.AdvanceFrame();
  };
  advanceTo(9);
  EXPECT_EQ(pool.GetFreeCount(), 2u);
  advanceTo(10);
  EXPECT_EQ(pool.GetFreeCount(), 1u) << "600,000 bytes: gone at the first prune after ten idle frames";
  advanceTo(59);
  EXPECT_EQ(pool.GetFreeCount(), 1u) << "1,000 bytes: still kept at 50 idle frames";
  advanceTo(60);
  EXPECT_EQ(pool.GetFreeCount(), 0u);
}

// Keys hold the name and the size whole: a 64 KiB block and names above
// 16 bits each get their own buffer.
TEST(DeviceBuffers, ConstantBuffersAreKeyedByNameAndSize)
{
  ConstantBufferSetGLES set;
  set.Register(7, 65536);
  set.Register(7, 16);
  set.Register(70000, 16);
  set.Register(70000 - 65536, 16);
  set.Register(7, 16);  // again: nothing new
  ASSERT_EQ(set.GetCount(), 4u);
  const int big = set.Find(7, 65536, -1), small = set.Find(7, 16, -1);
  EXPECT_NE(big, small);
  EXPECT_NE(set.Find(70000, 16, -1), set.Find(70000 - 65536, 16, -1));
  const float value[4] = {1, 2, 3, 4};
  set.Write(big, 65536 - 16, value, 16);
  EXPECT_EQ(std::memcmp(set.GetCPUCopy(big) + 65536 - 16, value, 16), 0);
  set.Commit();
  EXPECT_FALSE(set.IsDirty(big));
  set.Write(big, 65536 - 16, value, 16);  // the same bytes: stays clean
  EXPECT_FALSE(set.IsDirty(big));
}

std::vector<uint8_t> ReadBuffer(VertexBuffer* buffer, int size)
{
  ApiLayerGLES& layer = Device().GetApiLayer();
  const GLuint name = static_cast<VertexBufferGLES*>(buffer)->GetGLName();
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  const void* mapped = layer.MapBufferRange(name, kTargetArray, 0, size_t(size), GL_MAP_READ_BIT);
  if (mapped)
    std::memcpy(bytes.data(), mapped, bytes.size());
  layer.UnmapBuffer(name, kTargetArray);
  return bytes;
}

// A write into part of a buffer the GPU still reads keeps every other byte,
// mapped or through the CPU copy, and may reach past the old end.
TEST(DeviceBuffers, PartialWritesKeepTheRestOfTheBuffer)
{
  GpuCapsGL& gl = GetGpuCaps().gl;
  if (!gl.hasMapBufferRange)
    GTEST_SKIP() << "reading buffers back needs buffer mapping";
  for (bool mapped : {true, false})
  {
    const bool hadMapping = gl.hasMapBufferRange;
    gl.hasMapBufferRange = mapped;
    GfxDeviceGLES& device = Device();
    VertexBuffer* buffer = device.CreateVertexBuffer();
    const std::vector<uint8_t> initial(256, 0xAA);
    device.UpdateVertexBuffer(buffer, 1, 0, initial.size(), initial.data(), 0);
    static_cast<VertexBufferGLES*>(buffer)->MarkUsed();  // busy: drawn this frame
    uint8_t* bytes = static_cast<uint8_t*>(device.BeginVertexBufferWrite(buffer, 128, 64));
    ASSERT_NE(bytes, nullptr);
    std::memset(bytes, 0xBB, 64);
    device.EndVertexBufferWrite(buffer, 64);
    bytes = static_cast<uint8_t*>(device.BeginVertexBufferWrite(buffer, 256, 32));  // past the old end
    std::memset(bytes, 0xCC, 32);
    device.EndVertexBufferWrite(buffer, 32);
    gl.hasMapBufferRange = hadMapping;

    const std::vector<uint8_t> contents = ReadBuffer(buffer, 288);
    for (int i = 0; i < 288; ++i)
    {
      const uint8_t expected = i < 128 ? 0xAA : i < 192 ? 0xBB : i < 256 ? 0xAA : 0xCC;
      ASSERT_EQ(contents[size_t(i)], expected) << "byte " << i << (mapped ? " mapped" : " through the copy");
    }
    device.DeleteVertexBuffer(buffer);
  }
}

}  // namespace

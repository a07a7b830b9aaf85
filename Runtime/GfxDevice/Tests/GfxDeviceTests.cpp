/*
 * Exercises the device behaviour that does not depend on a real graphics API, using TestGfxDevice,
 * whose public counters and fields show what reached the backend. The tests cover projection
 * changes, built-in shader values, default vertex buffers, ID allocation, buffer lists and
 * resource reloading. Some of the state is not held by the device: the native texture map, the ID
 * counters and the reload hooks are reached process-wide. Tests that touch it therefore depend on
 * order or put the state back when done.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/ResourceReload.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"

namespace {

// A standard OpenGL perspective matrix (clip depth -1..1).
Matrix4x4f Perspective(float nearPlane, float farPlane)
{
  // The matrix is cleared first because just five entries are written. The value 2.0 at (1, 1) is
  // what the flip tests look for with its sign changed.
  Matrix4x4f m;
  std::memset(m.m_Data, 0, sizeof(m.m_Data));
  m.Get(0, 0) = 1.5f;
  m.Get(1, 1) = 2.0f;
  m.Get(2, 2) = -(farPlane + nearPlane) / (farPlane - nearPlane);
  m.Get(2, 3) = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
  m.Get(3, 2) = -1.0f;
  return m;
}

// Depth after the perspective divide for a point on the view axis. With x and y zero and w one,
// columns 2 and 3 are enough. The camera looks down negative z, so a near plane at 0.5 is tested
// with viewZ = -0.5.
float ClipDepth(const Matrix4x4f& m, float viewZ)
{
  const float z = m.Get(2, 2) * viewZ + m.Get(2, 3);
  const float w = m.Get(3, 2) * viewZ + m.Get(3, 3);
  return z / w;
}

TEST(GfxDevice, InvertProjectionChangesOnceAndRestoresExactly)
{
  TestGfxDevice device;
  const Matrix4x4f projection = Perspective(0.3f, 1000.0f);
  device.SetProjectionMatrix(projection);
  device.SetInvertProjectionMatrix(true);
  // Asking for the same state twice must not flip twice: a second negation would bring (1, 1) back
  // to 2.0.
  device.SetInvertProjectionMatrix(true);
  EXPECT_EQ(device.GetProjectionMatrix().Get(1, 1), -2.0f);
  EXPECT_EQ(device.GetBuiltinParamValues().Vector(kBuiltinVectorProjectionParams).x, -1.0f);
  device.SetInvertProjectionMatrix(false);
  // Compared byte for byte, so turning the inversion off has to give back the exact matrix that
  // was set, not one that is merely close.
  EXPECT_EQ(std::memcmp(device.GetProjectionMatrix().m_Data, projection.m_Data, sizeof(projection.m_Data)), 0);
  EXPECT_EQ(device.GetBuiltinParamValues().Vector(kBuiltinVectorProjectionParams).x, 1.0f);
}

TEST(GfxDevice, DeviceProjectionMapsNearToZeroAndFarToOne)
{
  TestGfxDevice device;
  Matrix4x4f m = Perspective(0.5f, 100.0f);
  // The device wants clip depth 0..1 where the OpenGL matrix gives -1..1, so the near plane moves
  // from -1 to 0 while the far plane stays at 1.
  device.ToDeviceProjectionMatrix(m, 0, false);
  EXPECT_NEAR(ClipDepth(m, -0.5f), 0.0f, 1e-5f);
  EXPECT_NEAR(ClipDepth(m, -100.0f), 1.0f, 1e-5f);

  Matrix4x4f flipped = Perspective(0.5f, 100.0f);
  device.ToDeviceProjectionMatrix(flipped, 0, true);
  EXPECT_EQ(flipped.Get(1, 1), -2.0f);

  Matrix4x4f untouched = Perspective(0.5f, 100.0f);
  // With 1 as the second argument the depth row is left as it was, even though a flip is
  // requested.
  device.ToDeviceProjectionMatrix(untouched, 1, true);
  EXPECT_EQ(untouched.Get(2, 2), Perspective(0.5f, 100.0f).Get(2, 2));
}

TEST(GfxDevice, LODFadeQuantisesToSixteenthsBelowOne)
{
  struct Case { float fade; float y; };
  // y is the fade rounded down to sixteenths and held at 15/16 at most. For 0.1, 0.1 * 16 = 1.6
  // becomes 1, giving 0.0625; for 1.0 the 16 is held at 15, giving 0.9375. Sixteenths are exact in
  // binary floating point, so the comparison needs no tolerance.
  const Case cases[] = {{1.0f, 0.9375f}, {0.5f, 0.5f}, {0.99f, 0.9375f}, {0.1f, 0.0625f}, {0.0f, 0.0f}};
  TestGfxDevice device;
  for (const Case& c : cases)
  {
    device.SetLODFade(c.fade);
    const BuiltinVector& v = device.GetBuiltinParamValues().Vector(kBuiltinVectorLODFade);
    EXPECT_EQ(v.x, c.fade);
    EXPECT_EQ(v.y, c.y) << c.fade;
    EXPECT_EQ(v.z, 0.0f);
  }
}

TEST(GfxDevice, DefaultVertexBufferGrowsToPowersOfTwo)
{
  struct Step { size_t request; size_t capacity; int buffersCreated; };
  // The steps build on each other within one device. 5 rounds up to 8, 8 still fits, 9 grows to
  // 16, and a request for 0 keeps the 16 already there. Growth resizes the same buffer, so the
  // created count stays at 1 and the pointer never changes.
  const Step steps[] = {{5, 8, 1}, {8, 8, 1}, {9, 16, 1}, {0, 16, 1}};
  TestGfxDevice device;
  VertexBuffer* first = nullptr;
  for (const Step& s : steps)
  {
    VertexBuffer* buffer = device.GetDefaultVertexBuffer(1, s.request);
    if (!first)
      first = buffer;
    EXPECT_EQ(buffer, first);
    EXPECT_EQ(device.GetDefaultVertexBufferCapacity(1), s.capacity) << s.request;
    EXPECT_EQ(device.vertexBuffersCreated, s.buffersCreated);
    // A default vertex takes 8 bytes, so a capacity of 16 means 128 bytes.
    EXPECT_EQ(buffer->size, s.capacity * 8);
  }
  const auto& bytes = static_cast<TestVertexBuffer*>(first)->contents;
  // Reads the second vertex, bytes 8 to 15, which shows that the pattern is repeated through the
  // buffer and not just written at its start.
  const std::vector<uint8_t> kindOne(bytes.begin() + 8, bytes.begin() + 16);
  EXPECT_EQ(kindOne, (std::vector<uint8_t>{0, 0, 0xFF, 0, 0xFF, 0, 0, 0}));
  const auto& kindZero = static_cast<TestVertexBuffer*>(device.GetDefaultVertexBuffer(0, 1))->contents;
  EXPECT_EQ(std::vector<uint8_t>(kindZero.begin(), kindZero.begin() + 8),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
  EXPECT_EQ(first->usage, 0u);
  EXPECT_EQ(first->mode, 1u);
}

TEST(GfxDevice, IdsStartAtElevenAndOneAndAreNeverRepeatedAcrossThreads)
{
  TestGfxDevice device;
  // This test must be the first to take IDs in the process.
  EXPECT_EQ(device.CreateTextureID(), 11u);
  EXPECT_EQ(device.CreateComputeBufferID(), 1u);

  constexpr int kPerThread = 2000;
  std::vector<TextureID> a, b;
  // Each thread appends to its own vector, so the ID counter is the one thing the threads contend
  // for. std::thread copies its arguments, hence the std::ref below.
  auto take = [&](std::vector<TextureID>& out) {
    for (int i = 0; i < kPerThread; ++i)
      out.push_back(device.CreateTextureID());
  };
  std::thread first(take, std::ref(a)), second(take, std::ref(b));
  first.join();
  second.join();
  // A set drops duplicates, so an ID given out twice would leave fewer than 4000 entries. Its
  // first element is the smallest, which must lie above the 11 already taken.
  std::set<TextureID> all(a.begin(), a.end());
  all.insert(b.begin(), b.end());
  EXPECT_EQ(all.size(), size_t(2 * kPerThread));
  EXPECT_GT(*all.begin(), 11u);
}

TEST(GfxDevice, ConstructionAndInvalidateDefaults)
{
  TestGfxDevice device;
  const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
  EXPECT_EQ(values.Vector(8).x, 1.0f);
  EXPECT_EQ(values.Vector(15).x, 1.0f);
  EXPECT_EQ(values.Vector(16).x, 0.0f);
  EXPECT_EQ(values.Matrix(0).Get(0, 0), 0.0f);
  EXPECT_EQ(device.GetForceCullMode(), -1);

  // Both settings are moved off their defaults first, so the checks below can tell that the plugin
  // callback resets them. A caller has to set such state again after InvokePluginCallback.
  device.SetForceCullMode(2);
  device.SetUserBackfaceMode(true);
  int received = 0;
  device.InvokePluginCallback([](void* data) { ++*static_cast<int*>(data); }, &received);
  EXPECT_EQ(received, 1);
  EXPECT_EQ(device.invalidations, 2);
  EXPECT_EQ(device.GetForceCullMode(), -1);
  EXPECT_FALSE(device.GetUserBackfaceMode());
}

TEST(GfxDevice, BaseOperations)
{
  TestGfxDevice device;
  device.SetDeviceValue2(0x40);
  EXPECT_EQ(device.GetGlobalStencilRefBits(), 0x40u);
  device.SetUserDepthBias(1.5f, -2.0f);
  EXPECT_EQ(device.GetUserDepthBias(), 1.5f);
  EXPECT_EQ(device.GetUserSlopeDepthBias(), -2.0f);
  Matrix4x4f world;
  // Type 4 marks the world matrix as having an odd negative scale and type 3 does not; the matrix
  // itself is the same in both calls.
  device.SetWorldMatrixAndType(world, 4);
  EXPECT_TRUE(device.oddNegativeScale);
  device.SetWorldMatrixAndType(world, 3);
  EXPECT_FALSE(device.oddNegativeScale);
  device.PresentFrame(nullptr);
  EXPECT_EQ(device.presents, 1);
  EXPECT_EQ(device.CreateSparseTexture(1, 4, 4, 4, 1, 0).width, 1);
  EXPECT_EQ(device.GetDefaultHDRRenderTextureFormat(), 2);
  device.DynamicVBOFrameHook();
  device.DynamicVBOFrameHook();
  EXPECT_EQ(static_cast<TestDynamicVBO&>(device.GetDynamicVBO()).frames, 2);

  RenderSurfaceBase target;
  target.width = 64;
  target.height = 32;
  // The current target size is read from the active colour surface, so it follows this pointer
  // without any further call.
  device.activeColor = &target;
  EXPECT_EQ(device.GetCurrentTargetWidth(), 64);
  EXPECT_EQ(device.GetCurrentTargetHeight(), 32);
  // The size limit is inclusive: the maximum itself is accepted and one more is refused.
  EXPECT_TRUE(device.IsRenderTextureSizeSupported(GetGpuCaps().maxRenderTextureSize, 1));
  EXPECT_FALSE(device.IsRenderTextureSizeSupported(GetGpuCaps().maxRenderTextureSize + 1, 1));
}

TEST(GfxDevice, SetShadersMainThreadOnRealDeviceIsRefused)
{
  TestGfxDevice device;
  // The capture has to exist before the call, since the refusal shows only as a console message.
  ConsoleCapture capture;
  device.SetShadersMainThread(nullptr, nullptr, nullptr);
  EXPECT_NE(capture.Text().find("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"),
            std::string::npos);
}

TEST(GfxDevice, BufferListsLinkAtHeadAndUnlink)
{
  TestGfxDevice device;
  VertexBuffer* a = device.CreateVertexBuffer();
  VertexBuffer* b = device.CreateVertexBuffer();
  EXPECT_EQ(device.GetFirstVertexBuffer(), b);
  EXPECT_EQ(b->next, a);
  // The buffer is already in the list, so it must be taken out before it is put at the head.
  // Otherwise b would still point to a and the two would form a loop, which the check for a null
  // b->next rules out.
  device.LinkVertexBuffer(a);  // relinking moves it to the head
  EXPECT_EQ(device.GetFirstVertexBuffer(), a);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->next, nullptr);
  // Deleting the head moves the head to its successor and clears that buffer's prev. The pointer a
  // must not be used after this.
  device.DeleteVertexBuffer(a);
  EXPECT_EQ(device.GetFirstVertexBuffer(), b);
  EXPECT_EQ(b->prev, nullptr);
  device.DeleteVertexBuffer(b);
  // Deleting null is accepted and leaves the list as it is.
  device.DeleteVertexBuffer(nullptr);
  EXPECT_EQ(device.GetFirstVertexBuffer(), nullptr);
}

TEST(GfxDevice, TextureIdMapRecordsAndForgets)
{
  TestGfxDevice device;
  device.RegisterNativeTexture(500, 77);
  // A second registration under the same ID replaces the first. After unregistering, a lookup
  // gives 0, which is how "not found" is reported.
  device.RegisterNativeTexture(500, 78);
  EXPECT_EQ(FindNativeTexture(500), 78);
  device.UnregisterNativeTexture(500);
  EXPECT_EQ(FindNativeTexture(500), 0);
}

TEST(GfxDevice, FlipRectAndPrimitiveCounts)
{
  // The flipped y is the target height minus the rectangle's far edge: 100 - (10 + 20) = 70.
  EXPECT_EQ(FlipRectInTarget({0, 10, 50, 20}, 100), (RectInt{0, 70, 50, 20}));
  // This rectangle reaches past the target: 100 - (90 + 20) = -10. The part below zero is cut off,
  // so y becomes 0 and the height shrinks from 20 to 10.
  EXPECT_EQ(FlipRectInTarget({0, 90, 50, 20}, 100), (RectInt{0, 0, 50, 10}));
  struct Case { int topology; uint32_t n; uint32_t primitives; };
  // In order, the counts are 9 / 3, 6 - 2, 8 / 2, 6 / 2, 5 - 1 and 7 itself. The strips lose the
  // vertices that only start them.
  const Case cases[] = {{0, 9, 3}, {1, 6, 4}, {2, 8, 4}, {3, 6, 3}, {4, 5, 4}, {5, 7, 7}};
  for (const Case& c : cases)
    EXPECT_EQ(GetPrimitiveCount(c.n, c.topology), c.primitives) << c.topology;
}

}  // namespace

TEST(GfxDevice, ReloadingResourcesRunsTexturesThenShadersThenRenderTextures)
{
  // Static so that the lambdas can append to it without a capture; it is cleared before each case
  // because the text would otherwise pile up.
  static std::string order;
  GfxResourceReloadHooks hooks;
  hooks.reloadAllTextures = [] { order += "textures "; };
  hooks.reloadAllShaders = [] { order += "shaders "; };
  hooks.releaseAllRenderTextures = [] { order += "render-textures "; };
  // The hooks belong to the process and not to the device, so whatever was installed is kept and
  // put back at the end.
  const GfxResourceReloadHooks saved = GetGfxResourceReloadHooks();
  SetGfxResourceReloadHooks(hooks);
  TestGfxDevice device;
  // The flags choose which steps run, never their order: shaders and textures together still
  // reload the textures first.
  const struct { int flags; const char* expected; } cases[] = {
      {kReloadAll, "textures shaders render-textures "},
      {kReloadRenderTextures, "render-textures "},
      {kReloadShaders | kReloadTextures, "textures shaders "},
      {0, ""},
  };
  for (const auto& c : cases)
  {
    order.clear();
    device.ReloadResources(c.flags);
    EXPECT_EQ(order, c.expected) << c.flags;
  }
  SetGfxResourceReloadHooks(GfxResourceReloadHooks{});
  device.ReloadResources(kReloadAll); // without hooks: nothing happens
  SetGfxResourceReloadHooks(saved);
}

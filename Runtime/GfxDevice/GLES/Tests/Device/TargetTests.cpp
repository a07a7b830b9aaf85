// Render targets: change counting, destroying the current target, context
// loss, and device creation as the player does it.
#include <gtest/gtest.h>

#include <thread>
#include <utility>

#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GLES/DiagnosticsGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/GLCallTrace.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace {

constexpr float kRed[4] = {1, 0, 0, 1};


TEST(DeviceTargets, AnEqualSetupCountsNoChange)
{
  GfxDeviceGLES& device = Device();
  device.BeginFrame();
  // Read after BeginFrame, so the frame's own selection of the back buffer is already part of the
  // baseline.
  const uint32_t changes = device.GetFrameStats().GetRenderTargetChanges();
  // The frame start's load actions do not make the back buffer another target.
  device.SetRenderTargets(BackBufferSetup());
  EXPECT_EQ(device.GetFrameStats().GetRenderTargetChanges(), changes);
  TestRenderTexture target(4, 4);
  RenderTargetSetup toTexture;
  InitRenderTargetSetup(toTexture, target.surface, nullptr);
  device.SetRenderTargets(toTexture);
  // Equal to the current setup: the two calls together add one change, not two.
  device.SetRenderTargets(toTexture);
  EXPECT_EQ(device.GetFrameStats().GetRenderTargetChanges(), changes + 1);
  EXPECT_EQ(device.GetActiveRenderColorSurface(0), target.surface);
  // `target` goes out of scope at the end of the test and should not be the current target by
  // then.
  device.SetRenderTargets(BackBufferSetup());
  device.EndFrame();
}

// The HDR format is half-float where the context renders into it, else
// the default format; the device never reports an unusable state.
TEST(DeviceTargets, TheHDRFormatFallsBackToTheDefaultWithoutHalfFloatTargets)
{
  GfxDeviceGLES& device = Device();
  constexpr int kARGBHalf = 2;
  // A reference to the live caps entry, so both answers can be checked whatever the context
  // supports. The saved value goes back before the state checks below.
  bool& halfFloat = GetGpuCaps().supportsRenderTextureFormat[kARGBHalf];
  const bool reported = halfFloat;
  halfFloat = true;
  EXPECT_EQ(device.GetDefaultHDRRenderTextureFormat(), kARGBHalf);
  halfFloat = false;
  EXPECT_EQ(device.GetDefaultHDRRenderTextureFormat(), device.GetDefaultRenderTextureFormat());
  halfFloat = reported;
  EXPECT_TRUE(device.IsValidState());
  EXPECT_TRUE(device.HandleInvalidState());
}

// A read-back the driver refuses (here a negative width) is a failed
// capture: the caller must not save the untouched buffer as a screenshot.
TEST(DeviceTargets, AScreenshotTheDriverRefusesIsReportedAsFailed)
{
  GfxDeviceGLES& device = Device();
  device.BeginFrame();
  device.Clear(7, kRed, 1.0f, 0);
  device.GetFramebufferCache().ApplyTargets();
  uint32_t pixel = 0;
  // The valid 1x1 capture comes first: it shows that the framebuffer can be read and holds red, so
  // the failure that follows comes from the width alone.
  EXPECT_TRUE(device.CaptureScreenshot(0, 0, 1, 1, reinterpret_cast<uint8_t*>(&pixel)));
  EXPECT_EQ(pixel, Rgba(255, 0, 0));
  EXPECT_FALSE(device.CaptureScreenshot(0, 0, -1, 1, reinterpret_cast<uint8_t*>(&pixel)));
  device.EndFrame();
}

// The stereo eyes draw into the left and right back buffers (an ES context
// has neither and refuses them); smooth lines are a desktop switch only.
TEST(DeviceTargets, StereoEyesSelectTheBackBuffersAndLineSmoothingIsDesktopOnly)
{
  GfxDeviceGLES& device = Device();
  GLCallTrace trace;
  device.SetStereoTarget(0);
  device.SetStereoTarget(1);
  EXPECT_EQ(trace.Calls(), (std::vector<std::string>{"glDrawBuffers 0x402", "glDrawBuffers 0x403"}));
  // An ES context rejects both enums and leaves its errors queued. Left there, they would be
  // blamed on whichever later call checks glGetError.
  while (glGetError() != GL_NO_ERROR)
  {
  }
  // Drops the two draw buffer calls, so the trace below holds only what SetLineSmoothing sends.
  trace.Clear();
  EXPECT_FALSE(device.SetLineSmoothing(true));
  EXPECT_TRUE(trace.Calls().empty());
}

TEST(DeviceTargets, DestroyingTheCurrentTargetSwitchesToTheBackBufferWithOneError)
{
  GfxDeviceGLES& device = Device();
  device.BeginFrame();
  TestRenderTexture target(4, 4);
  RenderTargetSetup toTexture;
  InitRenderTargetSetup(toTexture, target.surface, nullptr);
  device.SetRenderTargets(toTexture);
  device.Clear(1, kRed, 1.0f, 0);  // bound in GL too
  ConsoleCapture console;
  device.DestroyRenderSurface(target.surface);
  const std::string message = "RenderTexture warning: Destroying active render texture. Switching to main context.";
  const std::string text = console.Text();
  // Searching again from first + 1 shows that the message is not repeated.
  const size_t first = text.find(message);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find(message, first + 1), std::string::npos);
  // Two records have to move together: the device's active surface and the setup the framebuffer
  // cache holds as bound. Either one left behind would still name the destroyed surface.
  EXPECT_EQ(device.GetActiveRenderColorSurface(0), device.GetBackBufferColorSurface());
  EXPECT_EQ(device.GetFramebufferCache().GetBoundSetup().color[0], device.GetBackBufferColorSurface());
  device.EndFrame();
}

// After a context loss the master context's targets are selected again and
// the device draws.
TEST(DeviceTargets, ReloadAfterContextLossSelectsTheMasterContext)
{
  GfxDeviceGLES& device = Device();
  FramebufferCacheGLES* master = &device.GetFramebufferCache();
  // Puts another framebuffer cache in place of the master's, so that the reload has something to
  // switch back from.
  device.ReinitBackBuffer(2);
  EXPECT_NE(&device.GetFramebufferCache(), master);
  device.ReloadAfterContextLoss();
  EXPECT_EQ(&device.GetFramebufferCache(), master);
  // Framebuffer names die with the context that made them, so the master's cache has to be empty
  // and make its framebuffers anew.
  EXPECT_EQ(device.GetFramebufferCache().GetFramebufferCount(), 0u);

  device.ReinitBackBuffer(1);
  device.DescribeBackBuffer(kBackBufferSize, kBackBufferSize);
  TestProgram program(ColorSnippet());
  ASSERT_TRUE(program.Built());
  device.BeginFrame();
  // Blend, depth and raster state and all three matrices are set here, so the draw does not lean
  // on anything from before the reload.
  device.SetBlendState(device.CreateBlendState(GfxBlendState{}));
  device.SetDepthState(device.CreateDepthState(GfxDepthState{false, 8}));
  device.SetRasterState(device.CreateRasterState(GfxRasterState{}));
  device.SetWorldMatrix(Matrix4x4f());
  device.SetViewMatrix(Matrix4x4f());
  device.SetProjectionMatrix(Matrix4x4f());
  constexpr float kBlue[4] = {0, 0, 1, 1};
  // Blue lies under a green quad: the pixel reads green only if the quad was drawn, so a working
  // clear alone does not pass.
  device.Clear(7, kBlue, 1.0f, 0);
  TestMesh quad(FullQuad());
  SetColor(0, 1, 0, 1);
  program.Apply();
  quad.Draw(*program.output.channelBindings);
  EXPECT_EQ(ReadPixel(3, 3), Rgba(0, 255, 0));
  device.EndFrame();
}

TEST(DeviceSetup, TheCurrentDeviceIsTheRealDeviceOwnedByEveryThread)
{
  EXPECT_TRUE(IsGfxDevice());
  EXPECT_EQ(&GetGfxDevice(), &GetRealGfxDevice());
  EXPECT_EQ(GetGfxThreadingMode(), 0);
  bool otherThread = false;
  // join() returns before otherThread is read, so the thread's write is finished and visible.
  std::thread([&] { otherThread = IsRealGfxDeviceThread(); }).join();
  EXPECT_TRUE(otherThread);
  EXPECT_EQ(GetGfxDevice().GetRenderer(), GetDeviceTestContext().level == kGfxLevelES2 ? 8 : 11);
  EXPECT_NE(GetDeviceTestContext().startupOutput.find("OPENGL LOG: Creating OpenGL ES "), std::string::npos);
}

// The argument is the number of cores: 1 is enough to refuse, 4 is accepted, and -batchmode
// refuses even with 4.
TEST(DeviceSetup, OneCoreOrBatchModeAsksForNoThreadedDevice)
{
  EXPECT_FALSE(WantsThreadedGfxDevice(1));
  EXPECT_TRUE(WantsThreadedGfxDevice(4));
  const char* batch[] = {"player", "-batchmode"};
  SetupCommandLine(2, batch);
  EXPECT_FALSE(WantsThreadedGfxDevice(4));
  // The command line outlives this test; setting it again drops -batchmode for the tests that
  // follow.
  const char* plain[] = {"player"};
  SetupCommandLine(1, plain);
}

// Each N makes a separate function, so that registering and unregistering can tell the callbacks
// apart.
template <int N> void DeviceEvent(int) {}

// The comma fold runs left to right, so the callbacks are registered in the order of N.
template <int... N>
void RegisterEventCallbacks(std::integer_sequence<int, N...>)
{
  (GetPluginGraphicsInterface().registerDeviceEventCallback(&DeviceEvent<N>), ...);
}

TEST(DeviceSetup, The33rdDeviceEventCallbackIsRefusedWithOneMessage)
{
  auto& callbacks = GetGfxDeviceEventCallbacks();
  EXPECT_EQ(GetPluginGraphicsInterface().getRenderer(), 4);
  ConsoleCapture console;
  // N runs from 0 to 32: the first 32 fill the list and N = 32 is refused. The exact count relies
  // on the list being empty at the start.
  RegisterEventCallbacks(std::make_integer_sequence<int, 33>());
  EXPECT_EQ(callbacks.GetCount(), 32u);
  const std::string message = "Callback registration failed. Increase kMaxCallback.";
  const std::string text = console.Text();
  ASSERT_NE(text.find(message), std::string::npos) << text;
  EXPECT_EQ(text.find(message, text.find(message) + 1), std::string::npos);
  // Unregistering the second keeps the others in order.
  GetPluginGraphicsInterface().unregisterDeviceEventCallback(&DeviceEvent<1>);
  // With slot 1 removed, DeviceEvent<2> has moved down into it: later entries shift by one, and
  // the last is not swapped into the gap.
  EXPECT_EQ(callbacks[0], &DeviceEvent<0>);
  EXPECT_EQ(callbacks[1], &DeviceEvent<2>);
  // Empties the list from its end, so a removal does not shift an entry still to be visited, and
  // later tests find none of these callbacks. `i` is unsigned, hence the loop stops at 0 and
  // indexes with i - 1.
  for (uint32_t i = callbacks.GetCount(); i > 0; --i)
    callbacks.Unregister(callbacks[i - 1]);
}

}  // namespace

namespace {

constexpr int kTexFormatRGBA32 = 4;

TEST(DeviceTargets, SetupsDifferingInTheCubeFaceGetTheirOwnFramebuffer)
{
  GfxDeviceGLES& device = Device();
  ApiLayerGLES& layer = device.GetApiLayer();
  const TextureID texture = device.CreateTextureID();
  // The texture is made through the layer and registered by hand, and the surface is filled field
  // by field, so what the cache needs to attach a face has to be set here. The dimension goes on
  // both the texture record and the surface.
  device.RegisterNativeTexture(texture, layer.CreateTexture(4, 1, kTexFormatRGBA32, false, 0, 4, 4, 1, false));
  FindTextureRecordGLES(texture)->dimension = 4;
  auto* surface = static_cast<RenderSurfaceGLES*>(device.AllocRenderSurface(true));
  surface->textureID = texture;
  surface->width = surface->height = 4;
  surface->internalFormat = GL_RGBA8;
  surface->dimension = 4;
  FramebufferCacheGLES& framebuffers = device.GetFramebufferCache();
  const size_t before = framebuffers.GetFramebufferCount();
  RenderTargetSetup setup;
  InitRenderTargetSetup(setup, surface, nullptr);
  // GL orders the faces +X, -X, +Y, -Y, +Z, -Z, counted from 0. Values out of range are clamped: 7
  // becomes 5, which is -Z, and -3 becomes 0, which is +X. Wrapping 7 round would have given 1,
  // which is -X.
  for (const auto& [face, attached] : {std::pair{1, GL_TEXTURE_CUBE_MAP_NEGATIVE_X}, std::pair{7, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z},
                                       std::pair{-3, GL_TEXTURE_CUBE_MAP_POSITIVE_X}})
  {
    setup.cubemapFace = face;
    const GLuint framebuffer = framebuffers.GetOrCreateFramebuffer(setup);
    EXPECT_EQ(framebuffers.GetOrCreateFramebuffer(setup), framebuffer);
    // The binding is saved and put back through the layer, so the query leaves the bound
    // framebuffer as it found it.
    const GLuint previous = layer.GetBoundFramebuffer(0);
    layer.BindFramebuffer(0, framebuffer);
    GLint value = 0;
    GLES_CALL(layer, glGetFramebufferAttachmentParameteriv)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                            GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE, &value);
    layer.BindFramebuffer(0, previous);
    EXPECT_EQ(GLenum(value), GLenum(attached)) << face;
  }
  EXPECT_EQ(framebuffers.GetFramebufferCount(), before + 3);
  RenderSurfaceHandle handle = surface;
  device.DestroyRenderSurface(handle);
  // Destroying the surface has to remove the framebuffers of all three setups, not just the one
  // used last; one left over would still be attached to a texture that is gone.
  EXPECT_EQ(framebuffers.GetFramebufferCount(), before);
}

TEST(DeviceTargets, DiscardedContentsAreInvalidatedWhenTheTargetIsLeft)
{
  GfxDeviceGLES& device = Device();
  if (!GetGpuCaps().gl.hasInvalidateFramebuffer)
    GTEST_SKIP() << "no framebuffer invalidation";
  TestRenderTexture first(4, 4), second(4, 4);
  RenderTargetSetup toFirst, toSecond;
  InitRenderTargetSetup(toFirst, first.surface, nullptr);
  InitRenderTargetSetup(toSecond, second.surface, nullptr);
  device.BeginFrame();
  device.SetRenderTargets(toFirst);
  device.Clear(1, kRed, 1.0f, 0);
  device.DiscardContents(first.surface);
  // Started after DiscardContents, so the invalidation it counts was sent by the switch away from
  // the target and not by the discard itself.
  GLCallTrace trace;
  device.SetRenderTargets(toSecond);
  EXPECT_EQ(trace.Count("glInvalidateFramebuffer 0x8ce0"), 1);  // colour attachment 0
  device.SetRenderTargets(BackBufferSetup());
  device.EndFrame();
}

TEST(DeviceTargets, StencilIsNotClearedOnADepthFormatWithoutStencil)
{
  GfxDeviceGLES& device = Device();
  ApiLayerGLES& layer = device.GetApiLayer();
  TestRenderTexture color(4, 4);
  // One hand-filled surface serves both formats; only its format and renderbuffer change between
  // the passes.
  auto* depth = static_cast<RenderSurfaceGLES*>(device.AllocRenderSurface(false));
  depth->width = depth->height = 4;
  depth->samples = 1;
  for (const auto& [format, stencilCleared] : {std::pair{GLenum(GL_DEPTH_COMPONENT16), false},
                                               std::pair{GLenum(GL_DEPTH24_STENCIL8), true}})
  {
    depth->internalFormat = format;
    depth->renderbuffer = layer.CreateRenderbuffer(1, format, 4, 4);
    RenderTargetSetup setup;
    InitRenderTargetSetup(setup, color.surface, depth);
    device.SetRenderTargets(setup);
    GLCallTrace trace;
    device.Clear(7, kRed, 1.0f, 0);
    // Clear(7) asks for colour, depth and stencil. With 16-bit depth the mask has to be 0x4000 |
    // 0x100 = 0x4100; with the stencil format 0x400 joins it and gives 0x4500. The whole mask is
    // compared, so a stray or missing bit fails.
    const GLbitfield bits = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | (stencilCleared ? GL_STENCIL_BUFFER_BIT : 0);
    EXPECT_EQ(trace.Count(FormatString("glClear %#x", bits)), 1) << format;
    // The surface has to stop being the current target before it is destroyed.
    device.SetRenderTargets(BackBufferSetup());
    RenderSurfaceHandle handle = depth;
    // The description itself stays allocated through this call: the next pass fills it again, and
    // DeallocRenderSurface frees it after the loop.
    device.GetFramebufferCache().DestroySurface(handle, false);
  }
  device.DeallocRenderSurface(depth);
}

}  // namespace

namespace {

// A framebuffer takes its attachments' label when they all share one.
TEST(DeviceTargets, FramebuffersTakeTheLabelTheirAttachmentsShare)
{
  if (!GetGpuCaps().gl.hasDebugLabel)
    GTEST_SKIP() << "no debug labels";
  GfxDeviceGLES& device = Device();
  ApiLayerGLES& layer = device.GetApiLayer();
  // Two attachments named "Shadows" give the framebuffer that name; "Shadows" beside "Reflections"
  // leaves it without a label, which reads back as an empty string.
  for (const auto& [second, expected] : {std::pair{"Shadows", "Shadows"}, std::pair{"Reflections", ""}})
  {
    TestRenderTexture a(4, 4), b(4, 4);
    // Both surfaces are named before the cache is asked for the framebuffer, so their labels are
    // there to compare when it is made.
    device.SetRenderSurfaceName(a.surface, "Shadows");
    device.SetRenderSurfaceName(b.surface, second);
    RenderTargetSetup setup;
    InitRenderTargetSetup(setup, a.surface, nullptr);
    // InitRenderTargetSetup takes a single colour surface, so the second is added by hand and
    // colorCount raised to match.
    setup.color[1] = b.surface;
    setup.colorCount = 2;
    const GLuint framebuffer = device.GetFramebufferCache().GetOrCreateFramebuffer(setup);
    char label[128] = {};
    GLsizei length = 0;
    GetObjectLabel(layer, 10, framebuffer, sizeof(label), &length, label);
    EXPECT_EQ(std::string(label, size_t(length)), expected) << second;
  }
}

}  // namespace

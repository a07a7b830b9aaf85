/*
 * Creates render surfaces on the real device, clears, grabs or resolves into them, and checks the
 * resulting pixels, console warnings or GL calls. The pixel tests bind a surface, clear it and
 * read the current target back into an Image, whose format decides the conversion. Warnings are
 * caught by a ConsoleCapture and GL calls by a GLCallTrace, each made before the calls it
 * observes. The bound target is device state that outlives a test, so a test that binds a surface
 * selects the back buffer again before that surface is destroyed.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GLES/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/GLCallTrace.h"
#include "Runtime/Image/Image.h"

namespace {
constexpr int kRTFormatARGB32 = 0;
constexpr int kRTFormatARGBHalf = 2;
constexpr float kRed[4] = {1, 0, 0, 1};
constexpr float kGreen[4] = {0, 1, 0, 1};

// A render texture's colour surface: a texture (or, with texture false,
// a renderbuffer) made by the device.
struct Surface
{
  // With `texture` false the id stays 0, which tells the device to make a renderbuffer with no
  // texture behind it.
  Surface(int size, int format, int samples = 1, bool texture = true, uint32_t flags = 0)
  {
    id = texture ? Device().CreateTextureID() : 0;
    handle = Device().CreateRenderColorSurface(id, size, size, samples, 1, 2, format, flags);
  }
  // Another target should be selected by now: destroying the current one makes the device log a
  // warning and switch targets itself.
  ~Surface() { Device().DestroyRenderSurface(handle); }
  void Bind()
  {
    RenderTargetSetup setup;
    InitRenderTargetSetup(setup, handle, nullptr);
    Device().SetRenderTargets(setup);
  }
  TextureID id = 0;
  RenderSurfaceHandle handle = nullptr;
};

// Reads whatever target is current, not a given surface, so Bind has to come first. Each element
// packs one pixel's four bytes, ready to compare with Rgba().
std::vector<uint32_t> ReadAll(int size)
{
  Image image(size, size, kTexFormatRGBA32);
  EXPECT_TRUE(Device().ReadbackTexture(image, 0, 0, size, size, 0, 0));
  const auto* pixels = reinterpret_cast<const uint32_t*>(image.GetImageData());
  return std::vector<uint32_t>(pixels, pixels + size * size);
}
}  // namespace

TEST(DeviceSurfaces, DrawingIntoAColourSurfaceReadsBackExactly)
{
  Surface target(4, kRTFormatARGB32);
  ASSERT_NE(target.handle, nullptr);
  target.Bind();
  Device().Clear(1, kRed, 1.0f, 0);
  EXPECT_EQ(ReadAll(4), std::vector<uint32_t>(16, Rgba(255, 0, 0)));
  Image rgb565(4, 4, kTexFormatRGB565);
  // The 2x2 block at (1, 1) of the target lands at (2, 2) in the image and fills the last two
  // columns of the last two rows. Texel 3 of row 3 is its far corner, and full red in 5:6:5 is 31
  // << 11 = 0xF800.
  EXPECT_TRUE(Device().ReadbackTexture(rgb565, 1, 1, 2, 2, 2, 2));
  const auto* texels = reinterpret_cast<const uint16_t*>(rgb565.GetRowPtr(3));
  EXPECT_EQ(texels[3], 0xF800);
  Device().SetRenderTargets(BackBufferSetup());
}

// A context without sRGB reads and writes renders in gamma space: asking for
// sRGB writes changes nothing in GL and the device reports them off.
TEST(DeviceSurfaces, WithoutSRGBReadsAndWritesTheSRGBWriteSwitchStaysOff)
{
  if (GetGpuCaps().hasSRGBReadWrite)
    GTEST_SKIP() << "this level reads and writes sRGB";
  GLCallTrace trace;
  Device().SetSRGBWrite(true);
  EXPECT_EQ(trace.Count("glEnable"), 0);
  EXPECT_FALSE(Device().GetSRGBWrite());
  Device().SetSRGBWrite(false);
  EXPECT_EQ(trace.Count("glDisable"), 0);
}

// What the linear colour space relies on: an sRGB surface keeps a linear
// colour encoded (linear 0.214 is sRGB 0.5) while sRGB writes are on; where
// the context can switch encoding, writes with it off are stored as given.
TEST(DeviceSurfaces, AnSRGBSurfaceStoresLinearColoursEncodedWhileSRGBWriteIsOn)
{
  if (!GetGpuCaps().hasSRGBReadWrite)
    GTEST_SKIP() << "no sRGB reads and writes at this level";
  Surface target(4, kRTFormatARGB32, 1, true, kSurfaceCreateSRGB);
  ASSERT_NE(target.handle, nullptr);
  target.Bind();
  const float linearGrey[4] = {0.214041f, 0.214041f, 0.214041f, 1};
  Device().SetSRGBWrite(true);
  EXPECT_TRUE(Device().GetSRGBWrite());
  Device().Clear(1, linearGrey, 1.0f, 0);
  const uint32_t encoded = ReadAll(4)[5];
  // Linear 0.214 encodes to 0.5, and 0.5 * 255 = 127.5, so 127 to 129 passes. Alpha is left out
  // because sRGB encoding does not apply to it.
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(int((encoded >> (8 * c)) & 0xFF), 128, 1) << std::hex << encoded;
  Device().SetSRGBWrite(false);
  EXPECT_FALSE(Device().GetSRGBWrite());
  if (GetGpuCaps().gl.hasFramebufferSRGBEnable)
  {
    Device().Clear(1, linearGrey, 1.0f, 0);
    const uint32_t stored = ReadAll(4)[5];
    // Stored as given, 0.214041 * 255 = 54.6, which rounds to 55.
    EXPECT_NEAR(int(stored & 0xFF), 55, 1) << std::hex << stored;
  }
  Device().SetRenderTargets(BackBufferSetup());
}

// A script reads an HDR render texture into an 8-bit texture (and an 8-bit
// one into a float texture): each buffer is read in the kind GL allows for
// it and converted, values past 1 clamping in bytes and kept in floats.
TEST(DeviceSurfaces, AReadBackConvertsBetweenFloatAndByteBuffers)
{
  if (!GetGpuCaps().supportsRenderTextureFormat[kRTFormatARGBHalf])
    GTEST_SKIP() << "no half-float render textures at this level";
  const float bright[4] = {2.0f, 0.5f, 0.0f, 1.0f};
  // Red 2.0 clamps to 1 in the image when a half-float surface is read into bytes, and already in
  // the surface when that holds bytes; it survives only between two float formats. Green 0.5
  // becomes 128 / 255, about 0.502, wherever bytes are involved, and the 0.01 tolerance admits 127
  // / 255 too.
  const struct { int surfaceFormat, imageFormat; float red, green; } cases[] = {
      {kRTFormatARGBHalf, kTexFormatRGBA32, 1.0f, 128 / 255.0f},
      {kRTFormatARGBHalf, kTexFormatRGBAFloat, 2.0f, 0.5f},
      {kRTFormatARGB32, kTexFormatRGBAFloat, 1.0f, 128 / 255.0f},
  };
  for (const auto& c : cases)
  {
    Surface target(4, c.surfaceFormat);
    ASSERT_NE(target.handle, nullptr);
    target.Bind();
    Device().Clear(1, bright, 1.0f, 0);
    Image image(4, 4, c.imageFormat);
    EXPECT_TRUE(Device().ReadbackTexture(image, 0, 0, 4, 4, 0, 0));
    ColorRGBAf texel = image.GetPixel(1, 2);
    EXPECT_NEAR(texel.r, c.red, 0.01f) << c.surfaceFormat << " into " << c.imageFormat;
    EXPECT_NEAR(texel.g, c.green, 0.01f) << c.surfaceFormat << " into " << c.imageFormat;
    EXPECT_NEAR(texel.a, 1.0f, 0.01f) << c.surfaceFormat << " into " << c.imageFormat;
    Device().SetRenderTargets(BackBufferSetup());
  }
}

TEST(DeviceSurfaces, AReadBackOutsideTheImageIsRefused)
{
  Image image(4, 4, kTexFormatRGBA32);
  // Each region is width, height, x, y against a 4x4 image. The first ends at column 1 + 4 = 5,
  // the second starts before column 0, the third is five rows high, and the last is empty, which
  // is refused as well.
  const struct { int width, height, x, y; } regions[] = {{4, 4, 1, 0}, {2, 2, -1, 0}, {2, 5, 0, 0}, {0, 1, 0, 0}};
  for (const auto& r : regions)
  {
    ConsoleCapture console;
    EXPECT_FALSE(Device().ReadbackTexture(image, 0, 0, r.width, r.height, r.x, r.y));
    EXPECT_NE(console.Text().find("does not fit"), std::string::npos);
  }
}

TEST(DeviceSurfaces, AMultisampledSurfaceResolvesIntoATexture)
{
  if (!GetGpuCaps().hasMultiSample || GetGpuCaps().gl.maxSamples < 4)
    GTEST_SKIP() << "no multisampling at this level";
  // The source is a renderbuffer and the destination a single-sample texture, the pairing a
  // resolve needs.
  Surface multisampled(4, kRTFormatARGB32, 4, false);
  Surface resolved(4, kRTFormatARGB32);
  EXPECT_EQ(multisampled.handle->samples, 4);
  multisampled.Bind();
  Device().Clear(1, kGreen, 1.0f, 0);
  Device().ResolveColorSurface(multisampled.handle, resolved.handle);
  // The multisampled surface is the current target until here; without this bind ReadAll would
  // read the source instead of the resolved copy.
  resolved.Bind();
  EXPECT_EQ(ReadAll(4), std::vector<uint32_t>(16, Rgba(0, 255, 0)));
  Device().SetRenderTargets(BackBufferSetup());
}

// A resolve needs a colour renderbuffer source and a colour texture
// destination; anything else warns and touches nothing.
TEST(DeviceSurfaces, ResolvingWhatCannotBeResolvedWarns)
{
  Surface texture(4, kRTFormatARGB32);
  Surface renderbuffer(4, kRTFormatARGB32, 1, false);
  RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(0, 4, 4, 1, 2, 2, 0);
  // A depth surface on either side gets the non-colour message. The NULL message covers a missing
  // handle and also a surface lacking the object its role needs: a texture used as source has no
  // renderbuffer, and a renderbuffer used as destination has no texture.
  const struct
  {
    RenderSurfaceHandle source, destination;
    const char* warning;
  } cases[] = {
      {depth, texture.handle, "RenderTexture: Resolving non-color surfaces."},
      {renderbuffer.handle, depth, "RenderTexture: Resolving non-color surfaces."},
      {texture.handle, texture.handle, "RenderTexture: Resolving NULL buffers."},
      {renderbuffer.handle, renderbuffer.handle, "RenderTexture: Resolving NULL buffers."},
      {nullptr, texture.handle, "RenderTexture: Resolving NULL buffers."},
  };
  for (const auto& c : cases)
  {
    ConsoleCapture console;
    Device().ResolveColorSurface(c.source, c.destination);
    EXPECT_NE(console.Text().find(c.warning), std::string::npos) << c.warning << ": " << console.Text();
  }
  Device().DestroyRenderSurface(depth);
}

TEST(DeviceSurfaces, AShadowMapDepthTextureComparesLessOrEqual)
{
  if (GetDeviceTestContext().level == kGfxLevelES2)
    GTEST_SKIP() << "no depth comparison at this level";
  const TextureID id = Device().CreateTextureID();
  RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(id, 4, 4, 1, 2, 2, kSurfaceCreateShadowmap);
  GLint mode = 0, function = 0;
  // A raw bind past the device's cached state; InvalidateState below makes the device forget what
  // it believed before it destroys the surface.
  glBindTexture(GL_TEXTURE_2D, FindTextureRecordGLES(id)->name);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &mode);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, &function);
  EXPECT_EQ(mode, GL_COMPARE_REF_TO_TEXTURE);
  EXPECT_EQ(function, GL_LEQUAL);
  Device().InvalidateState();
  Device().DestroyRenderSurface(depth);
}

// A never-used surface keeps its size and flags but gets neither texture nor renderbuffer, and the
// id passed in gains no texture record. DeallocRenderSurface then frees the description alone, as
// there is no GL object to delete.
TEST(DeviceSurfaces, APlaceholderMakesNoGLObject)
{
  const TextureID id = Device().CreateTextureID();
  RenderSurfaceHandle surface =
      Device().CreateRenderColorSurface(id, 8, 8, 1, 1, 2, kRTFormatARGB32, kSurfaceCreateNeverUsed);
  auto* gles = static_cast<RenderSurfaceGLES*>(surface);
  EXPECT_EQ(gles->flags, kSurfaceCreateNeverUsed);
  EXPECT_EQ(gles->textureID, 0u);
  EXPECT_EQ(gles->renderbuffer, 0u);
  EXPECT_EQ(FindTextureRecordGLES(id), nullptr);
  EXPECT_EQ(gles->width, 8);
  Device().DeallocRenderSurface(surface);
}

// The 8-bit surface is filled by one direct copy from the back buffer. The half-float one cannot
// be once blits are off, and the device has to name the format it refuses.
TEST(DeviceSurfaces, GrabbingTheBackBufferCopiesOrReportsTheFormat)
{
  GfxDeviceGLES& device = Device();
  device.SetRenderTargets(BackBufferSetup());
  device.Clear(1, kRed, 1.0f, 0);
  Surface rgba8(4, kRTFormatARGB32);
  {
    GLCallTrace trace;
    device.GrabIntoRenderTexture(rgba8.handle, nullptr, 0, 0, 4, 4);
    EXPECT_EQ(trace.Count("glCopyTexSubImage2D"), 1);
  }
  rgba8.Bind();
  EXPECT_EQ(ReadAll(4), std::vector<uint32_t>(16, Rgba(255, 0, 0)));
  device.SetRenderTargets(BackBufferSetup());
  if (!GetGpuCaps().supportsRenderTextureFormat[kRTFormatARGBHalf])
    return;
  Surface half(4, kRTFormatARGBHalf);
  // A reference into the live caps, so clearing it changes what the device does at once. The saved
  // value goes back right after the grab, before the check that may fail.
  bool& blit = GetGpuCaps().gl.hasFramebufferBlit;
  const bool hadBlit = blit;
  blit = false;
  ConsoleCapture console;
  device.GrabIntoRenderTexture(half.handle, nullptr, 0, 0, 4, 4);
  blit = hadBlit;
  EXPECT_NE(console.Text().find("Unsupported render texture format :" + std::to_string(GL_RGBA16F)),
            std::string::npos)
      << console.Text();
}

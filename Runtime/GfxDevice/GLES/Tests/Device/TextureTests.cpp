/*
 * Uploads small textures through the live GL device, draws each one into an offscreen RGBA8 target
 * with the blit program, and compares the pixels read back with expected values. For most
 * uncompressed data those come from the image library converting the same bytes, so upload path
 * and library must agree. Other tests trace GL calls or capture console text to check refusals,
 * storage reuse and fallback warnings. Formats the context lacks are skipped, so what is compared
 * depends on the GpuCaps of the run. Each test deletes the textures it creates, because they live
 * in the device and not in a C++ owner.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GLES/BlitProgramGLES.h"
#include "Runtime/GfxDevice/GLES/TextureUploadGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/GLCallTrace.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/PVRTCDecompressor.h"

namespace {
constexpr int kSize = 8;  // texture and target side

// Draws the texture over a kSize x kSize RGBA8 target with the blit program
// (point sampling) and returns the target's pixels, bottom row first.
std::vector<uint32_t> DrawAndReadBack(TextureID texture, BlitProgramGLES::Mode mode = BlitProgramGLES::kWithAlpha)
{
  GfxDeviceGLES& device = Device();
  device.SetTextureParams(texture, 2, 0, 1, 0, false, 0, 0.0f);
  TestRenderTexture target(kSize, kSize);
  RenderTargetSetup setup;
  InitRenderTargetSetup(setup, target.surface, nullptr);
  device.SetRenderTargets(setup);
  device.GetFramebufferCache().ApplyTargets();
  BlitProgramGLES blit;
  EXPECT_TRUE(blit.Create(device, mode));
  blit.BlitRegion(device, kSize, kSize, texture, 0, 0, kSize, kSize, RectInt{0, 0, kSize, kSize});
  // One uint32_t per pixel gives rows of 8 * 4 = 32 bytes, a multiple of every pack alignment GL
  // allows, so glReadPixels adds no padding.
  std::vector<uint32_t> pixels(kSize * kSize);
  // Slot 0 is the draw binding and slot 1 the read binding. glReadPixels takes its pixels from the
  // read framebuffer, so the one just drawn to has to be bound there as well.
  device.GetApiLayer().BindFramebuffer(1, device.GetApiLayer().GetBoundFramebuffer(0));
  glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // The device goes back to the back buffer while target still exists, so it is not left pointing
  // at a surface that goes out of scope on return.
  device.SetRenderTargets(BackBufferSetup());
  return pixels;
}

// A kSize x kSize checkerboard of two texels of `bytes` bytes each.
std::vector<uint8_t> Checkerboard(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
  // Texels with an even x + y come from a, the others from b: row 0 starts a, b and row 1 starts
  // b, a. A flipped or shifted row therefore shows up in a comparison. Both texels must have the
  // same byte size, since rows are packed without padding.
  std::vector<uint8_t> data;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      data.insert(data.end(), ((x + y) & 1) ? b.begin() : a.begin(), ((x + y) & 1) ? b.end() : a.end());
  return data;
}

// The same data converted to RGBA32 by the image library.
std::vector<uint32_t> ToRGBA32(int format, std::vector<uint8_t> data)
{
  std::vector<uint32_t> pixels(kSize * kSize);
  // The bytes are a by-value parameter because ImageRef is given a writable pointer into them; the
  // caller's vector stays untouched.
  ImageRef source(kSize, kSize, int(GetRowBytesFromWidthAndFormat(kSize, format)), format, data.data());
  ImageRef destination(kSize, kSize, kSize * 4, kTexFormatRGBA32, pixels.data());
  destination.BlitImage(source);
  return pixels;
}

std::vector<uint32_t> Solid(uint32_t pixel) { return std::vector<uint32_t>(kSize * kSize, pixel); }

// Compressed fixtures: kSize x kSize of one repeated 8-byte 4x4 block.
std::vector<uint8_t> RepeatBlock(const uint8_t block[8])
{
  // An 8 x 8 picture has 2 * 2 = 4 blocks, so the result is 32 bytes. With all blocks equal, their
  // order does not matter.
  std::vector<uint8_t> data;
  for (int i = 0; i < (kSize / 4) * (kSize / 4); ++i)
    data.insert(data.end(), block, block + 8);
  return data;
}

// The caller owns the returned texture and has to delete it, even when the upload was refused. The
// data size is passed along with mipCount, which lets a test ask for more levels than the data
// holds.
TextureID Upload(int format, const std::vector<uint8_t>& data, int mipCount = 1)
{
  const TextureID texture = Device().CreateTextureID();
  Device().UploadTexture2D(texture, 2, data.data(), data.size(), kSize, kSize, format, mipCount, 0, 0);
  return texture;
}

uint16_t Half(float value) { return value == 1.0f ? 0x3C00 : 0; }
// Copies the values in the machine's byte order, so on a little-endian machine 0xF800 becomes the
// bytes 00 F8. T has to be trivially copyable for the memcpy.
template <typename T>
std::vector<uint8_t> Bytes(std::initializer_list<T> values)
{
  std::vector<uint8_t> bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), values.begin(), bytes.size());
  return bytes;
}
}  // namespace

// One format with its two checkerboard texels, a and b, given as raw bytes in that format's own
// memory layout.
struct UncompressedCase
{
  const char* name;
  int format;
  std::vector<uint8_t> a, b;
};

TEST(DeviceTextures, UncompressedUploadsDrawTexelForTexelAsTheImageLibraryReadsThem)
{
  // Every channel is either zero or full, so converting to 8 bits is exact and the comparison
  // needs no tolerance: red 31 of 31 in RGB565 becomes 255. The two texels of a case differ, which
  // makes swapped channels visible.
  const std::vector<UncompressedCase> cases = {
      {"RGBA32", kTexFormatRGBA32, {255, 0, 0, 255}, {0, 255, 255, 0}},
      {"RGB24", kTexFormatRGB24, {255, 0, 255}, {0, 255, 0}},
      {"Alpha8", kTexFormatAlpha8, {255}, {0}},
      {"RGB565", kTexFormatRGB565, Bytes<uint16_t>({0xF800}), Bytes<uint16_t>({0x07FF})},
      {"RGBA4444", kTexFormatRGBA4444, Bytes<uint16_t>({0xF00F}), Bytes<uint16_t>({0x0FF0})},
      {"ARGB4444", kTexFormatARGB4444, Bytes<uint16_t>({0xFF00}), Bytes<uint16_t>({0x00FF})},
      {"ARGB32", kTexFormatARGB32, {255, 255, 0, 0}, {0, 0, 255, 255}},
      {"BGRA32", kTexFormatBGRA32, {255, 0, 0, 255}, {0, 0, 255, 0}},
      {"RGBAHalf", kTexFormatRGBAHalf, Bytes<uint16_t>({Half(1), 0, Half(1), Half(1)}),
       Bytes<uint16_t>({0, Half(1), 0, Half(1)})},
      {"RGBAFloat", kTexFormatRGBAFloat, Bytes<float>({1, 0, 0, 1}), Bytes<float>({0, 1, 1, 1})},
  };
  const GpuCaps& caps = GetGpuCaps();
  for (const UncompressedCase& c : cases)
  {
    // Support is asked for the format the data is uploaded in, not the one it arrives in: ARGB4444
    // runs wherever RGBA4444 is supported.
    const int upload = PickUploadFormatGLES(c.format);
    if (!caps.supportsTextureFormat[upload])
      continue;
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> data = Checkerboard(c.a, c.b);
    const TextureID texture = Upload(c.format, data);
    EXPECT_EQ(DrawAndReadBack(texture), ToRGBA32(c.format, data));
    Device().DeleteTexture(texture);
  }
}

// The first three formats hold their channels in another order and map to the matching GL one;
// RGBA32 needs no conversion and maps to itself.
TEST(DeviceTextures, ConvertedFormatsUploadInTheirGLFormat)
{
  EXPECT_EQ(PickUploadFormatGLES(kTexFormatARGB4444), kTexFormatRGBA4444);
  EXPECT_EQ(PickUploadFormatGLES(kTexFormatARGB32), kTexFormatRGBA32);
  EXPECT_EQ(PickUploadFormatGLES(kTexFormatBGR24), kTexFormatRGB24);
  EXPECT_EQ(PickUploadFormatGLES(kTexFormatRGBA32), kTexFormatRGBA32);
}

TEST(DeviceTextures, CompressedBlocksTheContextSamplesDrawTheirColour)
{
  const uint8_t dxt1Red[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
  const uint8_t etc1Red[8] = {0xFF, 0x00, 0x00, 0x00, 0, 0, 0, 0};  // base 255,0,0; modifier +2
  // The ETC1 pixel is not pure red because the modifier is added to every channel: 255 + 2 clamps
  // to 255, while 0 + 2 gives 2 for green and blue.
  const struct { int format; const uint8_t* block; uint32_t pixel; } cases[] = {
      {kTexFormatDXT1, dxt1Red, Rgba(255, 0, 0)},
      {kTexFormatETC1_RGB, etc1Red, Rgba(255, 2, 2)},
  };
  for (const auto& c : cases)
  {
    // A format skipped here is picked up by FamiliesWithoutADecoderUploadZerosWithTheirWarning,
    // which lists both of these formats and tests the opposite condition.
    if (!GetGpuCaps().supportsTextureFormat[c.format])
      continue;
    SCOPED_TRACE(c.format);
    const TextureID texture = Upload(c.format, RepeatBlock(c.block));
    EXPECT_EQ(DrawAndReadBack(texture), Solid(c.pixel));
    Device().DeleteTexture(texture);
  }
}

TEST(DeviceTextures, PVRTCIsDecodedOnTheCPUWithItsWarning)
{
  // With native PVRTC support the CPU path would not be taken, so such a context fails here
  // instead of passing without testing anything.
  ASSERT_FALSE(GetGpuCaps().supportsTextureFormat[kTexFormatPVRTC_RGBA_4BPP]);
  // Four bits per texel: 8 * 8 / 2 = 32 bytes.
  std::vector<uint8_t> data(kSize * kSize / 2);
  // The sum wraps at 256, giving 11, 48, 85 and so on, with 270 stored as 14. Since 37 is odd, all
  // 32 bytes differ, so misplaced blocks would change the picture.
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = uint8_t(i * 37 + 11);
  std::vector<uint32_t> expected(kSize * kSize);
  // The expected pixels come from calling the decoder directly, so the test covers the upload's
  // use of it, not whether the decoder itself is right.
  ASSERT_TRUE(DecompressPVRTC(kTexFormatPVRTC_RGBA_4BPP, kSize, kSize, data.data(), kSize,
                              reinterpret_cast<uint8_t*>(expected.data())));
  // The capture has to start before the upload, which is when the warning is printed.
  ConsoleCapture console;
  const TextureID texture = Upload(kTexFormatPVRTC_RGBA_4BPP, data);
  EXPECT_NE(console.Text().find("WARNING: PVRTC texture format is not supported, decompressing texture\n"),
            std::string::npos);
  EXPECT_EQ(DrawAndReadBack(texture), expected);
  Device().DeleteTexture(texture);
}

TEST(DeviceTextures, FamiliesWithoutADecoderUploadZerosWithTheirWarning)
{
  // ATC on Mesa; DXT and ETC when the process runs with -force-clamped.
  const struct { int format; const char* warning; } cases[] = {
      {kTexFormatATC_RGBA, "WARNING: ATC texture format is not supported, decompressing texture\n"},
      {kTexFormatASTC_RGB_4x4, "WARNING: Compressed texture format (48) is not supported, decompressing texture\n"},
      {kTexFormatDXT1, "WARNING: DXT texture format is not supported, decompressing texture\n"},
      {kTexFormatETC1_RGB, "WARNING: ETC texture format is not supported, decompressing texture\n"},
  };
  for (const auto& c : cases)
  {
    if (GetGpuCaps().supportsTextureFormat[c.format])
      continue;
    SCOPED_TRACE(c.format);
    // The nonzero fill shows that the zeros drawn below come from the fallback and not from the
    // source data.
    const std::vector<uint8_t> data(size_t(CalculateImageSize(kSize, kSize, c.format)), 0xAB);
    ConsoleCapture console;
    const TextureID texture = Upload(c.format, data);
    EXPECT_NE(console.Text().find(c.warning), std::string::npos) << console.Text();
    // Alpha has to be zero too, which is visible only because DrawAndReadBack uses kWithAlpha by
    // default; kOpaque would write alpha as one.
    EXPECT_EQ(DrawAndReadBack(texture), Solid(0));
    Device().DeleteTexture(texture);
  }
}

TEST(DeviceTextures, LevelsLargerThanTheDataAreRefusedBeforeAnyUpload)
{
  // 256 bytes cover the 8 x 8 level. Four levels need (64 + 16 + 4 + 1) * 4 = 340 bytes, so the
  // request exceeds the data by 84.
  const std::vector<uint8_t> data(kSize * kSize * 4);  // level 0 only
  ConsoleCapture console;
  GLCallTrace trace;
  const TextureID texture = Upload(kTexFormatRGBA32, data, 4);
  EXPECT_NE(console.Text().find("Texture upload refused"), std::string::npos);
  EXPECT_EQ(trace.Count("glTex"), 0);
  Device().DeleteTexture(texture);
}

TEST(DeviceTextures, StorageDropsPVRTCLevelsBelowEightTexels)
{
  // Nine levels run from 256 down to 1; the sixth is 8 x 8, so the 4, 2 and 1 texel levels are
  // dropped. RGBA8 keeps all nine.
  EXPECT_EQ(StorageLevelsForUploadGLES(2, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 256, 256, 9), 6);
  EXPECT_EQ(StorageLevelsForUploadGLES(2, GL_RGBA8, 256, 256, 9), 9);
  EXPECT_EQ(StorageLevelsForUploadGLES(2, GL_ETC1_RGB8_OES, 2, 2, 2), 1);
}

TEST(DeviceTextures, ImmutableStorageIsNotReallocated)
{
  if (!GetGpuCaps().gl.hasTexStorage)
    GTEST_SKIP() << "no immutable storage at this level";
  const std::vector<uint8_t> data(kSize * kSize * 4, 0x40);
  // This first upload allocates the storage before the trace starts, so only the calls of the
  // second upload are counted.
  const TextureID texture = Upload(kTexFormatRGBA32, data);
  GLCallTrace trace;
  // Size, format and level count match the first upload, so the existing storage is filled again
  // with a single glTexSubImage2D.
  Device().UploadTexture2D(texture, 2, data.data(), data.size(), kSize, kSize, kTexFormatRGBA32, 1, 0, 0);
  EXPECT_EQ(trace.Count("glTexStorage"), 0);
  EXPECT_EQ(trace.Count("glTexSubImage2D"), 1);
  Device().DeleteTexture(texture);
}

// A texture first given a 1 x 1 picture (a placeholder) and then the real
// one, or a picture of another format: immutable storage cannot take them,
// so each lands in a new GL texture and is what the texture draws.
TEST(DeviceTextures, AnUploadOfAnotherSizeOrFormatIsWhatTheTextureDraws)
{
  const TextureID texture = Device().CreateTextureID();
  const uint8_t white[4] = {255, 255, 255, 255};
  Device().UploadTexture2D(texture, 2, white, sizeof(white), 1, 1, kTexFormatRGBA32, 1, 0, 0);
  const std::vector<uint8_t> rgba = Checkerboard({255, 0, 0, 255}, {0, 0, 255, 255});
  // Only the size changes here; the RGB24 upload further down changes only the format. The
  // TextureID stays the same throughout, so one delete at the end is enough.
  Device().UploadTexture2D(texture, 2, rgba.data(), rgba.size(), kSize, kSize, kTexFormatRGBA32, 1, 0, 0);
  EXPECT_EQ(DrawAndReadBack(texture), ToRGBA32(kTexFormatRGBA32, rgba));
  const std::vector<uint8_t> rgb = Checkerboard({0, 255, 0}, {255, 255, 0});
  Device().UploadTexture2D(texture, 2, rgb.data(), rgb.size(), kSize, kSize, kTexFormatRGB24, 1, 0, 0);
  EXPECT_EQ(DrawAndReadBack(texture), ToRGBA32(kTexFormatRGB24, rgb));
  Device().DeleteTexture(texture);
}

TEST(DeviceTextures, SubImageUploadsConvertTheRegion)
{
  const std::vector<uint8_t> data(kSize * kSize * 4, 0);
  const TextureID texture = Upload(kTexFormatRGBA32, data);
  // Both texels are equal, so the board is one solid colour and the 16 bytes used for the 2 x 2
  // region are four green texels. Uploaded without conversion, the bytes would read as red and
  // blue with zero alpha.
  const std::vector<uint8_t> argb = Checkerboard({255, 0, 255, 0}, {255, 0, 255, 0});  // opaque green
  Device().UploadTextureSubData2D(texture, argb.data(), 2 * 2 * 4, 0, 2, 2, 2, 2, kTexFormatARGB32, 0);
  const std::vector<uint32_t> pixels = DrawAndReadBack(texture);
  // The region covers texels 2 and 3 on both axes; its two opposite corners are checked, then a
  // texel outside it that must stay zero.
  EXPECT_EQ(pixels[2 * kSize + 2], Rgba(0, 255, 0));
  EXPECT_EQ(pixels[3 * kSize + 3], Rgba(0, 255, 0));
  EXPECT_EQ(pixels[0], 0u);
  Device().DeleteTexture(texture);
}

// --- Blit program -----------------------------------------------------------

TEST(DeviceBlitProgram, CreateBuildsOnceAndAnUnlinkedProgramFails)
{
  GLCallTrace trace;
  BlitProgramGLES blit;
  EXPECT_TRUE(blit.Create(Device(), BlitProgramGLES::kOpaque));
  EXPECT_TRUE(blit.Create(Device(), BlitProgramGLES::kOpaque));
  // Counted before the broken program is tried, so that attempt cannot affect the number.
  EXPECT_EQ(trace.Count("glLinkProgram"), 1);
  ConsoleCapture console;
  BlitProgramGLES broken;
  EXPECT_FALSE(broken.Create(Device(), BlitProgramGLES::Mode(7)));
  EXPECT_FALSE(broken.IsCreated());
}

TEST(DeviceBlitProgram, RegionSetsOffsetAndScaleAndRestoresViewportAndScissor)
{
  GfxDeviceGLES& device = Device();
  std::vector<uint8_t> data(128 * 128 * 4, 0x80);
  const TextureID texture = device.CreateTextureID();
  device.UploadTexture2D(texture, 2, data.data(), data.size(), 128, 128, kTexFormatRGBA32, 1, 0, 0);
  // Both rectangles differ from each other and from the 4 x 4 destination, so a value left over
  // from the blit would be noticed.
  const RectInt viewport{1, 2, 5, 6}, scissor{0, 1, 3, 4};
  device.SetViewport(viewport);
  device.SetScissorRect(scissor);
  BlitProgramGLES blit;
  ASSERT_TRUE(blit.Create(device, BlitProgramGLES::kOpaque));
  blit.BlitRegion(device, 128, 128, texture, 16, 32, 64, 64, RectInt{0, 0, 4, 4});
  float params[4] = {};
  glGetUniformfv(blit.GetGLName(), blit.GetUVLocation(), params);
  // The uniform holds offset then scale, as fractions of the texture: 16 / 128, 32 / 128, and 64 /
  // 128 twice. These are exact in binary, so plain equality works.
  EXPECT_EQ(params[0], 0.125f);
  EXPECT_EQ(params[1], 0.25f);
  EXPECT_EQ(params[2], 0.5f);
  EXPECT_EQ(params[3], 0.5f);
  EXPECT_EQ(device.GetViewport(), viewport);
  EXPECT_TRUE(device.IsScissorEnabled());
  EXPECT_EQ(device.GetScissorRect(), scissor);
  // Left enabled, the scissor would clip later draws on this device to its 3 x 4 rectangle.
  device.DisableScissor();
  device.DeleteTexture(texture);
}

TEST(DeviceBlitProgram, OpaqueModeWritesAlphaOne)
{
  // Source alpha is zero in both texels, so the 255 expected below can only come from the opaque
  // mode.
  const std::vector<uint8_t> data = Checkerboard({10, 20, 30, 0}, {40, 50, 60, 0});
  const TextureID texture = Upload(kTexFormatRGBA32, data);
  const std::vector<uint32_t> pixels = DrawAndReadBack(texture, BlitProgramGLES::kOpaque);
  EXPECT_EQ(pixels[0], Rgba(10, 20, 30, 255));
  EXPECT_EQ(pixels[1], Rgba(40, 50, 60, 255));
  Device().DeleteTexture(texture);
}

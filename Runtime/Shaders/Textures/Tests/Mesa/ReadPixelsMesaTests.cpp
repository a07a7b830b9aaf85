// ReadPixels on the OpenGL ES device over Mesa: reads from the back buffer
// and from a render texture's colour surface through the device's read-back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
constexpr int kRTFormatARGB32 = 0;
constexpr float kRed[4] = {1, 0, 0, 1};
constexpr float kGreen[4] = {0, 1, 0, 1};

// A 64 x 64 colour surface of a render texture, bound while alive.
struct BoundSurface
{
  // The surface is bound with no depth surface, so the tests clear and read colour only.
  BoundSurface()
  {
    id = Device().CreateTextureID();
    handle = Device().CreateRenderColorSurface(id, 64, 64, 1, 1, 2, kRTFormatARGB32, 0);
    RenderTargetSetup setup;
    InitRenderTargetSetup(setup, handle, nullptr);
    Device().SetRenderTargets(setup);
  }
  // The back buffer is bound again first, so that the device is not left with a destroyed surface
  // as its target.
  ~BoundSurface()
  {
    Device().SetRenderTargets(BackBufferSetup());
    Device().DestroyRenderSurface(handle);
  }
  TextureID id = 0;
  RenderSurfaceHandle handle = nullptr;
};

class ReadPixelsMesaTest : public ::testing::Test
{
protected:
  // Zeroes the pixels after initializing, so that a byte ReadPixels does not write stays 0 and can
  // be told from one it does. The instance ID is kept for TearDown, which destroys the texture
  // even when an assertion ends the test early.
  Texture2D& NewTexture(int size, int format, int flags = 0)
  {
    auto& texture = *static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemBaseObject));
    m_Objects.push_back(texture.GetInstanceID());
    EXPECT_TRUE(texture.InitTexture(size, size, format, flags));
    std::memset(texture.GetImageData()->GetData(), 0, texture.GetImageData()->GetDataSize());
    return texture;
  }
  void TearDown() override
  {
    for (int id : m_Objects)
      DestroyObjectByInstanceID(id);
  }
  // Rows are taken as tightly packed at the width of the chosen level, never less than 1. In level
  // 1 of a 64-pixel texture, for example, pixel (0, 1) lies 32 pixels from the start of the level.
  static const uint8_t* Pixel(const Texture2D& texture, int x, int y, int mip = 0)
  {
    const SharedTextureData& data = *texture.GetImageData();
    const int width = std::max(data.GetWidth() >> mip, 1);
    return data.GetLevelData(0, mip) + (size_t(y) * width + x) * GetBytesPerPixel(data.GetFormat());
  }
  // Collects what is logged during a test. The tests compare the whole list, so an unexpected
  // extra message fails them too.
  LogCapture log;

private:
  std::vector<int> m_Objects;
};

TEST_F(ReadPixelsMesaTest, TheBackBufferReadsIntoARGB32AndRGB24)
{
  Device().SetRenderTargets(BackBufferSetup());
  // Both reads happen between BeginFrame and EndFrame, because reading the back buffer outside a
  // frame logs a message and this test expects none.
  Device().BeginFrame();
  Device().Clear(1, kRed, 1.0f, 0);
  Texture2D& argb = NewTexture(kBackBufferSize, kTexFormatARGB32);
  Texture2D& rgb = NewTexture(kBackBufferSize, kTexFormatRGB24);
  argb.ReadPixels(0, 0, 0, kBackBufferSize, kBackBufferSize, 0, 0, false, false);
  rgb.ReadPixels(0, 0, 0, kBackBufferSize, kBackBufferSize, 0, 0, false, false);
  Device().EndFrame();
  const uint8_t* a = Pixel(argb, 5, 9);
  // ARGB32 stores alpha first, so opaque red is 255, 255, 0, 0. In this format byte 1 is red and
  // byte 2 is green, which the later tests rely on.
  EXPECT_EQ((std::vector<int>{a[0], a[1], a[2], a[3]}), (std::vector<int>{255, 255, 0, 0}));
  const uint8_t* b = Pixel(rgb, 15, 15);
  EXPECT_EQ((std::vector<int>{b[0], b[1], b[2]}), (std::vector<int>{255, 0, 0}));
  EXPECT_TRUE(log.messages.empty());
}

TEST_F(ReadPixelsMesaTest, ANegativeOriginReadsFromZeroIntoDestX)
{
  BoundSurface surface;
  Device().Clear(1, kGreen, 1.0f, 0);
  Texture2D& texture = NewTexture(64, kTexFormatARGB32);
  // Columns -10 to -1 do not exist, so 40 of the 50 remain. They land at destX 5, filling columns
  // 5 to 44, and the four rows fill 2 to 5.
  texture.ReadPixels(0, -10, 0, 50, 4, 5, 2, false, false);
  EXPECT_EQ(Pixel(texture, 4, 2)[2], 0);    // before destX: untouched
  EXPECT_EQ(Pixel(texture, 5, 2)[2], 255);  // 40 green pixels from destX
  EXPECT_EQ(Pixel(texture, 44, 5)[2], 255);
  EXPECT_EQ(Pixel(texture, 45, 2)[2], 0);   // after them: untouched
  EXPECT_EQ(Pixel(texture, 5, 6)[2], 0);
  EXPECT_TRUE(log.messages.empty()); // a render texture is active
}

TEST_F(ReadPixelsMesaTest, FlipAndMipRebuildFollowTheRead)
{
  BoundSurface surface;
  Device().Clear(1, kGreen, 1.0f, 0);
  // The scissor covers rows 0 to 31, so an unflipped read has red in row 0 and green in row 63,
  // and a flipped read the reverse.
  Device().SetScissorRect(RectInt{0, 0, 64, 32});
  Device().Clear(1, kRed, 1.0f, 0); // the lower half red
  Device().DisableScissor();
  Texture2D& plain = NewTexture(64, kTexFormatARGB32, kTextureInitMipMaps);
  Texture2D& flipped = NewTexture(64, kTexFormatARGB32, kTextureInitMipMaps);
  // The last two arguments ask for the flip and for the mip rebuild; each of the two reads turns
  // on one of them.
  plain.ReadPixels(0, 0, 0, 64, 64, 0, 0, false, true);
  flipped.ReadPixels(0, 0, 0, 64, 64, 0, 0, true, false);
  EXPECT_EQ(Pixel(plain, 0, 0)[1], 255);
  EXPECT_EQ(Pixel(plain, 0, 63)[2], 255);
  EXPECT_EQ(Pixel(flipped, 0, 0)[2], 255);
  EXPECT_EQ(Pixel(flipped, 0, 63)[1], 255);
  // NewTexture zeroed every level and ReadPixels was given the full-size level, so red in level 1
  // has to come from the rebuild.
  EXPECT_EQ(Pixel(plain, 0, 0, 1)[1], 255);   // rebuilt
  EXPECT_EQ(Pixel(flipped, 0, 0, 1)[1], 0);   // not asked
}

TEST_F(ReadPixelsMesaTest, RGBA32IsRefusedBeforeTheDevice)
{
  BoundSurface surface;
  Device().Clear(1, kGreen, 1.0f, 0);
  Texture2D& texture = NewTexture(64, kTexFormatRGBA32);
  texture.ReadPixels(0, 0, 0, 64, 64, 0, 0, false, false);
  EXPECT_EQ(log.messages, std::vector<std::string>{
                              "Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf"});
  // Byte 1 is green in RGBA32 and the surface is green, so a read that went ahead would have left
  // 255 here. The zero shows that the refusal left the texture alone.
  EXPECT_EQ(Pixel(texture, 3, 3)[1], 0);
}

TEST_F(ReadPixelsMesaTest, TheBackBufferOutsideAFrameLogsAndStillReads)
{
  Device().SetRenderTargets(BackBufferSetup());
  Device().BeginFrame();
  Device().Clear(1, kRed, 1.0f, 0);
  Device().EndFrame();
  // The message checked below depends on the frame being closed, so the test stops here if it is
  // not.
  ASSERT_FALSE(Device().IsInsideFrame());
  Texture2D& texture = NewTexture(kBackBufferSize, kTexFormatARGB32);
  texture.ReadPixels(0, 0, 0, kBackBufferSize, kBackBufferSize, 0, 0, false, false);
  EXPECT_EQ(log.messages,
            std::vector<std::string>{
                "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame."});
  EXPECT_EQ(Pixel(texture, 7, 7)[1], 255);  // red, read all the same
}
}  // namespace

/*
 * Exercises the pixel calls of Texture2D: single pixels, blocks, 32-bit arrays, bilinear samples
 * and copies from the frame buffer. Two logs are kept apart: the base fixture's log collects
 * ordinary messages, and a handler installed here collects those written once. Many tests compare
 * message text exactly, so a changed wording fails them. The frame buffer tests run on a recording
 * device whose target stores each pixel's position in its colour, which shows where a copied pixel
 * came from.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/PixelAccess.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// A global, because the log handler is a plain function and cannot reach the fixture.
std::vector<std::string> gOnceLog;
void RecordOnce(const char* message, const char*, LogType) { gOnceLog.push_back(message); }

class TexturePixelsTest : public TextureTest
{
protected:
  void SetUp() override
  {
    TextureTest::SetUp();
    gOnceLog.clear();
    SetLogEntryHandler(RecordOnce);
    // Forgets which messages were already written, so a message from an earlier test is not held
    // back in this one.
    ClearLogMessageOnce();
  }
  void TearDown() override
  {
    SetLogEntryHandler(nullptr);
    TextureTest::TearDown();
  }
  // Finds an exact message at any place in the log, for tests that produce several.
  bool Logged(const std::string& text) const
  {
    for (const std::string& message : log->messages)
      if (message == text)
        return true;
    return false;
  }
};

TEST_F(TexturePixelsTest, SetPixelOnACompressedFormatIsRefused)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(8, 8, kTexFormatDXT1, 0));
  texture.SetPixel(0, 1, 1, ColorRGBAf(1, 0, 0, 1));
  EXPECT_EQ(log->messages,
            std::vector<std::string>{
                "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"});
}

// Data shared with another holder (a clone, a deferred upload) is copied
// before the write.
TEST_F(TexturePixelsTest, SetPixelOnSharedDataChangesOnlyThisTexture)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(4, 4, kTexFormatRGBA32, 0));
  // The const is cast away to write the bytes and to take a reference, as another holder would.
  SharedTextureData* shared = const_cast<SharedTextureData*>(texture.GetImageData());
  // 4 x 4 pixels of four bytes make 64, so the whole image starts at zero.
  std::memset(shared->GetData(), 0, 64);
  // This second reference is what makes the data shared; the write below then has to go to a new
  // copy.
  shared->AddRef();
  texture.SetPixel(0, 0, 0, ColorRGBAf(1, 0, 0, 1));
  EXPECT_EQ(shared->GetData()[0], 0);
  EXPECT_NE(texture.GetImageData(), shared);
  EXPECT_EQ(texture.GetImageData()->GetData()[0], 255);
  // Gives back the reference taken above. It comes last because the checks still read the old
  // block.
  shared->Release();
}

TEST_F(TexturePixelsTest, ImageIndexMessagesPrintTheUpperBound)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(4, 4, kTexFormatRGBA32, 0));
  ColorRGBAf colors[4];
  // The texture has one image, so the valid range prints as 0 - 0, and the calls use indices on
  // both sides of it. The index sits in a different place from call to call: first here, last in
  // SetPixels and GetPixels.
  texture.SetPixel(1, 0, 0, ColorRGBAf());
  texture.SetPixels(0, 0, 2, 2, 4, colors, 0, -1);
  texture.GetPixelBilinear(3, 0, 0);
  texture.GetPixels(0, 0, 2, 2, 0, colors, 1);
  texture.ReadPixels(2, 0, 0, 1, 1, 0, 0, false, false);
  EXPECT_TRUE(Logged("SetPixel called on an undefined image (valid values are 0 - 0"));
  EXPECT_TRUE(Logged("SetPixels called on an undefined image (valid values are 0 - 0"));
  EXPECT_TRUE(Logged("GetPixelBilinear called on an undefined image (valid values are 0 - 0"));
  EXPECT_TRUE(Logged("GetPixels called on an undefined image (valid values are 0 - 0"));
  EXPECT_TRUE(Logged("ReadPixels called on undefined image 2 (valid values are 0 - 0"));
}

TEST_F(TexturePixelsTest, AnEmptyBlockIsIgnoredEvenWhenUnreadable)
{
  Texture2D& texture = New<Texture2D>();
  texture.SetIsReadable(false);
  // A block without width or height returns before the readability check and before the colours
  // are touched, so null is accepted here. GetPixels counts it as success.
  texture.SetPixels(0, 0, 0, 4, 0, nullptr, 0, 0);
  ColorRGBAf out;
  EXPECT_TRUE(texture.GetPixels(0, 0, 4, 0, 0, &out, 0));
  EXPECT_TRUE(log->messages.empty());
  EXPECT_TRUE(gOnceLog.empty());
}

TEST_F(TexturePixelsTest, BilinearWithoutDataIsWhiteAndLogsOnce)
{
  Texture2D& texture = New<Texture2D>();
  texture.SetName("empty");
  for (int i = 0; i < 2; ++i)
  {
    const ColorRGBAf c = texture.GetPixelBilinear(0, 0.5f, 0.5f);
    // Each channel of white is 1, so the sum is 4.
    EXPECT_EQ(c.r + c.g + c.b + c.a, 4.0f);
  }
  // Two calls leave one entry, since the message is written once.
  EXPECT_EQ(gOnceLog, std::vector<std::string>{"Texture 'empty' has no data"});
  texture.SetIsReadable(false);
  texture.GetPixelBilinear(0, 0, 0);
  // Making the texture unreadable leads to a different message, so it is written although the
  // first one was already used up.
  ASSERT_EQ(gOnceLog.size(), 2u);
  // A search limited to position 0 makes this a prefix test; the rest of the message is left open.
  EXPECT_EQ(gOnceLog[1].rfind("Texture 'empty' is not readable, the texture memory can not be accessed", 0), 0u);
}

TEST_F(TexturePixelsTest, SetPixelsAndGetPixelsWorkOnAMipLevel)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(8, 8, kTexFormatRGBA32, kTextureInitMipMaps));
  std::vector<ColorRGBAf> colors(4, ColorRGBAf(0, 1, 0, 1));
  // Level 1 of an 8 x 8 texture is 4 x 4, so a 2 x 2 block at (1, 1) fits inside it.
  texture.SetPixels(1, 1, 2, 2, 4, colors.data(), 1, 0);
  std::vector<ColorRGBAf> back(4);
  EXPECT_TRUE(texture.GetPixels(1, 1, 2, 2, 1, back.data(), 0));
  EXPECT_EQ(back[3].g, 1.0f);
  // CountMipmaps is one past the last valid level.
  texture.SetPixels(0, 0, 1, 1, 1, colors.data(), texture.CountMipmaps(), 0);
  EXPECT_TRUE(Logged("Invalid mip level"));
}

TEST_F(TexturePixelsTest, Pixels32RoundTripAndCountRules)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(4, 2, kTexFormatARGB32, 0));
  std::vector<ColorRGBA32> colors(8);
  for (int i = 0; i < 8; ++i)
    colors[i] = ColorRGBA32(uint8_t(i * 10), 1, 2, 3);
  // The count must be exactly 4 x 2 = 8 for a write. A wrong one returns without a message, unlike
  // the read below.
  texture.SetPixels32(0, colors.data(), 7); // wrong count: nothing
  texture.SetPixels32(0, colors.data(), 8);
  std::vector<ColorRGBA32> back(8);
  EXPECT_TRUE(texture.GetPixels32(0, back.data(), 8));
  // Pixel 5 was given red 5 * 10 = 50 and alpha 3. Both come back in place, although the texture
  // stores its channels in ARGB order.
  EXPECT_EQ(back[5].r, 50);
  EXPECT_EQ(back[5].a, 3);
  EXPECT_FALSE(texture.GetPixels32(0, back.data(), 7));
  EXPECT_TRUE(Logged("GetPixels32 failed: insufficent pixel buffer size (7), must be at least 4 x 2"));
}

// Compressed levels read at the format's granularity; PVRTC decodes.
TEST_F(TexturePixelsTest, Pvrtc2bppMip3ReadsSixteenBySixteen)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(64, 64, kTexFormatPVRTC_RGBA_2BPP, kTextureInitMipMaps));
  // The fill value marks pixels that were never written; the loop at the end expects none.
  std::vector<ColorRGBA32> out(256, ColorRGBA32(0x5A, 0x5A, 0x5A, 0x5A));
  // 64 >> 3 is 8, but this format reads the level as 16 x 16. The buffer therefore needs 256
  // entries, and 255 is refused.
  EXPECT_FALSE(texture.GetPixels32(3, out.data(), 255));
  EXPECT_TRUE(Logged("GetPixels32 failed: insufficent pixel buffer size (255), must be at least 16 x 16"));
  EXPECT_TRUE(texture.GetPixels32(3, out.data(), 256));
  for (const ColorRGBA32& c : out)
    ASSERT_NE(c.r, 0x5A);
}

// A compressed format without a decoder gives zeros and false, never the
// caller's old contents.
TEST_F(TexturePixelsTest, UndecodableCompressedPixelsReadAsZeros)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(16, 16, kTexFormatDXT1, 0));
  // Filled with 7 so that zeros in the result must have been written by the call.
  std::vector<ColorRGBA32> out(256, ColorRGBA32(7, 7, 7, 7));
  EXPECT_FALSE(texture.GetPixels32(0, out.data(), 256));
  for (const ColorRGBA32& c : out)
    ASSERT_EQ(c.r + c.g + c.b + c.a, 0);
  EXPECT_TRUE(Logged(kPixelReadFormatMessage));
}

// Adds a 64 x 64 target to the pixel fixture, with red holding the column and green the row. A
// copied pixel thus names its source.
class ReadPixelsTest : public TexturePixelsTest
{
protected:
  void SetUp() override
  {
    TexturePixelsTest::SetUp();
    target.Reformat(64, 64, kTexFormatRGBA32);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
      {
        uint8_t* p = target.GetRowPtr(y) + x * 4;
        p[0] = uint8_t(x);
        p[1] = uint8_t(y);
        p[2] = 0;
        p[3] = 255;
      }
    device.target = target;
    // Reading the back buffer outside a frame logs a message, so the tests start inside one.
    device.BeginFrame();
  }
  void TearDown() override
  {
    device.EndFrame();
    TexturePixelsTest::TearDown();
  }
  Texture2D& NewTexture(int format, int flags = 0)
  {
    Texture2D& texture = New<Texture2D>();
    EXPECT_TRUE(texture.InitTexture(64, 64, format, flags));
    // Zeroed across all levels, so a pixel that a read did not reach still shows 0, even in alpha.
    std::memset(texture.GetImageData()->GetData(), 0, texture.GetImageData()->GetDataSize());
    return texture;
  }
  // Works for level 0 of the 64-wide, four-byte textures made above. In ARGB32, byte 0 is alpha, 1
  // is red and 2 is green.
  static const uint8_t* ARGB(const Texture2D& texture, int x, int y)
  {
    return texture.GetImageData()->GetData() + (y * 64 + x) * 4;
  }
  Image target;
};

TEST_F(ReadPixelsTest, ANegativeOriginShortensTheRectangle)
{
  Texture2D& texture = NewTexture(kTexFormatARGB32);
  texture.ReadPixels(0, -10, 3, 50, 4, 5, 1, false, false);
  ASSERT_EQ(device.readbacks.size(), 1u);
  const RecordingTextureDevice::Readback& r = device.readbacks[0];
  // The 10 columns left of the target are cut off: left becomes 0 and the width 50 - 10 = 40. The
  // destination stays at 5, so columns 5 to 44 are filled.
  EXPECT_EQ((std::vector<int>{r.left, r.bottom, r.width, r.height, r.destX, r.destY}),
            (std::vector<int>{0, 3, 40, 4, 5, 1}));
  EXPECT_EQ(ARGB(texture, 5, 1)[1], 0);    // red of target x = 0
  EXPECT_EQ(ARGB(texture, 44, 1)[1], 39);  // the 40th pixel
  // Alpha is checked because the target is opaque: a copied pixel would have 255 here.
  EXPECT_EQ(ARGB(texture, 45, 1)[0], 0);   // beyond: untouched
  EXPECT_TRUE(log->messages.empty());
}

TEST_F(ReadPixelsTest, FormatsTheReadBackCanFill)
{
  const struct
  {
    int format;
    int renderer;
    // Whether a read is allowed can depend on the renderer: Alpha8 is read on 8, 11 and 16 but not
    // on 17. RGBA32 is refused on 17.
    bool reads;
  } cases[] = {
      {kTexFormatARGB32, 17, true},  {kTexFormatRGB24, 17, true},  {kTexFormatRGBAFloat, 17, true},
      {kTexFormatRGBAHalf, 17, true}, {kTexFormatARGBFloat, 17, true}, {kTexFormatRGBA32, 17, false},
      {kTexFormatAlpha8, 8, true},   {kTexFormatAlpha8, 11, true},  {kTexFormatAlpha8, 16, true},
      {kTexFormatAlpha8, 17, false},
  };
  for (const auto& c : cases)
  {
    device.SetRenderer(c.renderer);
    // Device and log live through the whole loop, so they are cleared for the counts to belong to
    // one case.
    device.readbacks.clear();
    log->messages.clear();
    Texture2D& texture = NewTexture(c.format);
    texture.ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
    EXPECT_EQ(device.readbacks.size(), c.reads ? 1u : 0u) << c.format << " on " << c.renderer;
    EXPECT_EQ(log->messages.size(), c.reads ? 0u : 1u);
    if (!c.reads)
    {
      EXPECT_EQ(log->messages[0],
                "Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf");
    }
  }
}

// Rectangles that end up empty, or land outside the texture, stop before the device.
TEST_F(ReadPixelsTest, RejectedRectanglesNeverReachTheDevice)
{
  const struct
  {
    int x, y, width, height, destX, destY;
    // Clipping a negative origin can use up the rectangle, 50 - 60 or 4 - 4, and that is silent,
    // as is a height of 0. A negative size or a destination outside columns and rows 0 to 63 is
    // logged.
    const char* message; // nullptr: silently
  } cases[] = {
      {-60, 0, 50, 4, 0, 0, nullptr},
      {0, -4, 8, 4, 0, 0, nullptr},
      {0, 0, 8, 0, 0, 0, nullptr},
      {0, 0, -1, 4, 0, 0, "Negative read pixels rectangle width|height"},
      {0, 0, 4, 4, 64, 0, "Trying to read pixels out of bounds"},
      {0, 0, 4, 4, 0, -1, "Trying to read pixels out of bounds"},
  };
  Texture2D& texture = NewTexture(kTexFormatARGB32);
  for (const auto& c : cases)
  {
    log->messages.clear();
    texture.ReadPixels(0, c.x, c.y, c.width, c.height, c.destX, c.destY, false, false);
    EXPECT_TRUE(device.readbacks.empty()) << c.x << "," << c.y << " " << c.width << "x" << c.height;
    EXPECT_EQ(log->messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
}

TEST_F(ReadPixelsTest, OutsideAFrameTheBackBufferReadIsLoggedAndDone)
{
  const char* message = "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.";
  // Leaves the frame that SetUp began. The message is a warning and does not stop the read, so one
  // read-back is still recorded.
  device.EndFrame();
  Texture2D& texture = NewTexture(kTexFormatARGB32);
  texture.ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
  EXPECT_EQ(log->messages, std::vector<std::string>{message});
  EXPECT_EQ(device.readbacks.size(), 1u);

  RenderSurfaceBase renderTexture;
  // With a render texture as the active colour surface the read does not concern the back buffer,
  // and no message is expected.
  device.activeColor = &renderTexture;
  log->messages.clear();
  texture.ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
  EXPECT_TRUE(log->messages.empty());
  // The surface is a local, so the device must let go of it before the test returns. The frame is
  // then begun again to match the EndFrame in TearDown.
  device.activeColor = nullptr;
  device.BeginFrame();
}

TEST_F(ReadPixelsTest, FlipTurnsTheCopiedRowsOver)
{
  Texture2D& texture = NewTexture(kTexFormatARGB32);
  texture.ReadPixels(0, 0, 10, 4, 3, 0, 20, true, false);
  // Target rows 10 to 12 go to rows 20 to 22. Byte 2 is green, the source row, so flipping puts 12
  // first and 10 last.
  EXPECT_EQ(ARGB(texture, 0, 20)[2], 12); // target row 12 now at the first destination row
  EXPECT_EQ(ARGB(texture, 0, 22)[2], 10);
}

TEST_F(ReadPixelsTest, MipsAreRebuiltWhenAsked)
{
  for (bool rebuild : {false, true})
  {
    Texture2D& texture = NewTexture(kTexFormatARGB32, kTextureInitMipMaps);
    texture.ReadPixels(0, 0, 0, 64, 64, 0, 0, false, rebuild);
    const uint8_t* mip1 = texture.GetImageData()->GetLevelData(0, 1);
    // Level 1 started at zero. Its first alpha byte becomes 255 when the levels are rebuilt from
    // the copied pixels and stays 0 otherwise.
    EXPECT_EQ(mip1[0] == 255, rebuild); // alpha of the averaged opaque target
  }
}
}  // namespace

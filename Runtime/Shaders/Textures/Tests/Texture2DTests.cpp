/*
 * Checks the sizes Texture2D accepts, and how it shares, rebuilds and resizes its pixels. The
 * tests create textures through the TextureTest fixture, write to them through WritePixel or a
 * writable ImageRef, then read back the image data, the log or the uploads the recording device
 * kept. Fresh image data holds the byte 0xCD, which lets a test tell untouched bytes from written
 * ones.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
const std::string kOutOfRange = "Texture has out of range width / height";

TEST_F(TextureTest, InitTextureRefusesEdgesAbove16384)
{
  // 16385 is one past the largest accepted edge and -1 is below the range. With a height of 1 and
  // one byte per pixel, the accepted 16384 case needs only 16 KiB.
  struct Case
  {
    int width;
    bool passes;
  } cases[] = {{16385, false}, {-1, false}, {16384, true}};
  for (const Case& c : cases)
  {
    log->messages.clear();
    log->instanceIDs.clear();
    Texture2D& texture = New<Texture2D>();
    EXPECT_EQ(texture.InitTexture(c.width, 1, kTexFormatAlpha8, 0), c.passes) << c.width;
    EXPECT_EQ(log->messages, c.passes ? std::vector<std::string>{} : std::vector<std::string>{kOutOfRange});
    if (!c.passes)
    {
      EXPECT_EQ(log->instanceIDs[0], texture.GetInstanceID());
    }
    EXPECT_EQ(texture.GetImageData() != nullptr, c.passes);
  }
}

TEST_F(TextureTest, DeviceTextureSizeRoundsToBlocksThenToPowersOfTwo)
{
  // An edge of 6 becomes 8 for DXT1 in all three rows because its blocks are 4 pixels wide. For
  // RGBA32 the npot capability decides: 0 rounds to 8, 2 keeps 6, and 1 keeps 6 without mips but
  // rounds to 8 with them.
  struct Case
  {
    int format;
    bool mips;
    int npot;
    int expected;
  } cases[] = {
      {kTexFormatDXT1, false, 0, 8},   {kTexFormatDXT1, false, 1, 8}, {kTexFormatDXT1, true, 2, 8},
      {kTexFormatRGBA32, false, 1, 6}, {kTexFormatRGBA32, false, 2, 6}, {kTexFormatRGBA32, false, 0, 8},
      {kTexFormatRGBA32, true, 1, 8},  {kTexFormatRGBA32, true, 2, 6},
  };
  for (const Case& c : cases)
  {
    SetCaps({c.npot, 4096, true});
    EXPECT_EQ(Texture2D::GetDeviceTextureSize(6, c.mips, c.format), c.expected)
        << "format " << c.format << " mips " << c.mips << " npot " << c.npot;
  }
}

// Fills the first four bytes, which is one pixel of the RGBA32 textures used here. The ASSERT
// returns from this helper only, so the calling test runs on after a failure.
void WritePixel(Texture2D& texture, uint8_t value)
{
  ImageRef image;
  ASSERT_TRUE(texture.GetWritableImageRef(image, 0, 0));
  std::memset(image.GetImageData(), value, 4);
}

TEST_F(TextureTest, WritingPixelsOfACloneLeavesTheSourceBytes)
{
  Texture2D& source = New<Texture2D>();
  ASSERT_TRUE(source.InitTexture(4, 4, kTexFormatRGBA32, 0));
  WritePixel(source, 0x11);
  Texture2D* clone = static_cast<Texture2D*>(CloneObject(source));
  ASSERT_NE(clone, nullptr);
  WritePixel(*clone, 0x22);
  EXPECT_EQ(source.GetImageData()->GetData()[0], 0x11);
  EXPECT_EQ(clone->GetImageData()->GetData()[0], 0x22);
  Destroy(*clone);
}

// A device that keeps the data it was handed, as a deferred device does
// until its render thread has read it.
class HoldingDevice : public RecordingTextureDevice
{
public:
  void ReleaseSharedTextureData(GfxThreadSharedObject* shared) override
  {
    // The added reference keeps the data alive after the upload; the destructor gives back one
    // reference for each entry in held.
    shared->AddRef();
    held.push_back(static_cast<SharedTextureData*>(shared));
  }
  ~HoldingDevice() override
  {
    for (SharedTextureData* data : held)
      data->Release();
  }
  std::vector<SharedTextureData*> held;
};

TEST_F(TextureTest, WritingPixelsAfterAnUploadLeavesTheDataTheDeviceHolds)
{
  HoldingDevice holding;
  SetGfxDevice(&holding);
  {
    Texture2D& texture = New<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(4, 4, kTexFormatRGBA32, 0));
    WritePixel(texture, 0x11);
    texture.UploadTexture(false);
    ASSERT_EQ(holding.held.size(), 1u);
    EXPECT_EQ(holding.held[0], texture.GetImageData());
    WritePixel(texture, 0x22);
    EXPECT_NE(holding.held[0], texture.GetImageData());
    EXPECT_EQ(holding.held[0]->GetData()[0], 0x11);
    EXPECT_EQ(texture.GetImageData()->GetData()[0], 0x22);
    // The texture must go while the holding device is still installed, and the fixture's device
    // returns before holding leaves scope.
    Destroy(texture);
  }
  SetGfxDevice(&device);
}

TEST_F(TextureTest, ApplyOnACompressedTextureUploadsWithoutARebuild)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(8, 8, kTexFormatDXT5, kTextureInitMipMaps));
  texture.Apply(true, false);
  EXPECT_TRUE(log->messages.empty());
  ASSERT_EQ(device.uploads.size(), 1u);
  EXPECT_EQ(device.uploads[0].format, kTexFormatDXT5);
  // Every byte is still the initial fill, so Apply passed the blocks on as they were although it
  // was asked to update the mips.
  EXPECT_EQ(device.uploads[0].bytes, std::vector<uint8_t>(device.uploads[0].bytes.size(), 0xCD));
}

TEST_F(TextureTest, ApplyRebuildsTheMipChainOfAnUncompressedTexture)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(4, 4, kTexFormatRGBA32, kTextureInitMipMaps));
  ImageRef top;
  ASSERT_TRUE(texture.GetWritableImageRef(top, 0, 0));
  top.ClearImage(ColorRGBA32(10, 20, 30, 40));
  texture.Apply(true, false);
  ASSERT_EQ(device.uploads.size(), 1u);
  const std::vector<uint8_t>& bytes = device.uploads[0].bytes;
  // The levels take 64 + 16 + 4 = 84 bytes, so the last four are the smallest one. A uniform
  // colour averages to itself, while a level that was not rebuilt would still hold 0xCD.
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), Pixel(10, 20, 30, 40)); // the 1 x 1 level
}

TEST_F(TextureTest, ResizeRefusesUnreadableTexturesAndCompressedFormats)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(4, 4, kTexFormatRGBA32, 0));
  EXPECT_FALSE(texture.Resize(8, 8, kTexFormatDXT1, false));
  texture.SetIsReadable(false);
  EXPECT_FALSE(texture.Resize(8, 8, kTexFormatRGBA32, false));
  EXPECT_EQ(log->messages,
            (std::vector<std::string>{"Can't resize to a compressed texture format", "Texture is not readable."}));
  EXPECT_EQ(texture.GetDataWidth(), 4);
  texture.SetIsReadable(true);
  EXPECT_TRUE(texture.Resize(8, 2, kTexFormatRGB24, true));
  EXPECT_EQ(texture.GetDataWidth(), 8);
  EXPECT_EQ(texture.GetTextureFormat(), kTexFormatRGB24);
  // The longer edge sets the count: 8x2, 4x1, 2x1, 1x1.
  EXPECT_EQ(texture.CountMipmaps(), 4);
}
} // namespace

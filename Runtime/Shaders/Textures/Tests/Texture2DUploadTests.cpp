/*
 * Checks what UploadTexture hands to the device when the texture's size, the device's capabilities
 * or the master texture limit stop it from being sent as it is. A test sets the capabilities,
 * initialises a texture, uploads it, and reads the RecordedUpload entries in the order they
 * arrived. The last tests cover a texture whose pixels were freed after the upload, and one that
 * had none to begin with.
 */
#include <gtest/gtest.h>

#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
const std::vector<uint8_t> kRed = Pixel(255, 0, 0, 255);
const std::vector<uint8_t> kBlue = Pixel(0, 0, 255, 255);

// Left half red, right half blue.
void FillHalves(Texture2D& texture)
{
  ImageRef image;
  ASSERT_TRUE(texture.GetWritableImageRef(image, 0, 0));
  const int half = image.GetWidth() / 2;
  image.GetSubImage(0, 0, half, image.GetHeight()).ClearImage(ColorRGBA32(255, 0, 0, 255));
  // Taking the remaining width instead of half again keeps the last column covered when the width
  // is odd.
  image.GetSubImage(half, 0, image.GetWidth() - half, image.GetHeight()).ClearImage(ColorRGBA32(0, 0, 255, 255));
}

std::vector<uint8_t> PixelAt(const RecordedUpload& upload, int x, int y)
{
  // Reads the first level only, at four bytes per pixel. Pixel (10, 120) of a 128-wide upload
  // starts at (120 * 128 + 10) * 4 = 61480.
  const size_t offset = (size_t(y) * upload.width + x) * 4;
  return std::vector<uint8_t>(upload.bytes.begin() + offset, upload.bytes.begin() + offset + 4);
}

TEST_F(TextureTest, ANonPowerOfTwoTextureWithMipsUploadsAScaledAndAPaddedCopy)
{
  SetCaps({1, 4096, true});
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(100, 100, kTexFormatRGBA32, kTextureInitMipMaps));
  FillHalves(texture);
  texture.UploadTexture(false);

  EXPECT_EQ(texture.GetGLWidth(), 128);
  ASSERT_EQ(device.uploads.size(), 2u);
  const RecordedUpload& scaled = device.uploads[0];
  const RecordedUpload& padded = device.uploads[1];
  EXPECT_EQ(scaled.id, texture.GetTextureID());
  EXPECT_EQ(padded.id, texture.GetUnscaledTextureID());
  EXPECT_NE(padded.id, scaled.id);
  for (const RecordedUpload* upload : {&scaled, &padded})
  {
    EXPECT_EQ(upload->width, 128);
    EXPECT_EQ(upload->height, 128);
    EXPECT_EQ(upload->mipCount, 8);
  }
  // The two uploads differ in bit 0x10, which only the scaled copy carries.
  EXPECT_EQ(scaled.flags, 0x13u);
  EXPECT_EQ(padded.flags, 0x03u);
  // Scaled: the colour edge moves from column 50 to about 64.
  EXPECT_EQ(PixelAt(scaled, 60, 10), kRed);
  EXPECT_EQ(PixelAt(scaled, 127, 127), kBlue);
  // Padded: unscaled pixels, then the edge column and row repeated.
  EXPECT_EQ(PixelAt(padded, 49, 10), kRed);
  // Column 60 tells the copies apart: it is red when scaled, because the edge moved to 64, and
  // blue here, because the edge stayed at 50. Row 120 lies past the 100 source rows, so it repeats
  // row 99.
  EXPECT_EQ(PixelAt(padded, 60, 10), kBlue);
  EXPECT_EQ(PixelAt(padded, 10, 120), kRed);
  EXPECT_EQ(PixelAt(padded, 127, 127), kBlue);
}

TEST_F(TextureTest, ANonPowerOfTwoTextureWithoutMipsKeepsItsSizeAndClamps)
{
  SetCaps({1, 4096, true});
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(100, 100, kTexFormatRGBA32, 0));
  EXPECT_EQ(texture.GetWrapMode(), 1);
  texture.UploadTexture(false);
  ASSERT_EQ(device.uploads.size(), 1u);
  EXPECT_EQ(device.uploads[0].width, 100);
  EXPECT_EQ(device.uploads[0].height, 100);
  EXPECT_EQ(device.params.back().wrap, 1);
  EXPECT_FALSE(texture.IsUnscaledUploaded());
}

TEST_F(TextureTest, ATextureAboveTheDeviceMaximumSkipsLevelsOrBecomesAPlaceholder)
{
  SetCaps({2, 64, true});
  Texture2D& withMips = New<Texture2D>();
  ASSERT_TRUE(withMips.InitTexture(256, 256, kTexFormatRGBA32, kTextureInitMipMaps));
  withMips.UploadTexture(false);
  ASSERT_EQ(device.uploads.size(), 1u);
  // The 256 and 128 levels are skipped to fit the maximum of 64, which leaves the seven levels
  // from 64 down to 1.
  EXPECT_EQ(device.uploads[0].width, 64);
  EXPECT_EQ(device.uploads[0].mipCount, 7);
  EXPECT_EQ(device.uploads[0].bytes.size(), size_t(CalculateImageSizeWithMips(64, 64, kTexFormatRGBA32)));

  Texture2D& single = New<Texture2D>();
  ASSERT_TRUE(single.InitTexture(256, 256, kTexFormatRGBA32, 0));
  // With a single level there is no smaller one to fall back on, so the device gets one fixed
  // pixel instead.
  single.UploadTexture(false);
  ASSERT_EQ(device.uploads.size(), 2u);
  const RecordedUpload& placeholder = device.uploads[1];
  EXPECT_EQ(placeholder.width, 1);
  EXPECT_EQ(placeholder.format, kTexFormatARGB32);
  EXPECT_EQ(placeholder.mipCount, 1);
  EXPECT_EQ(placeholder.bytes, (std::vector<uint8_t>{0xFF, 0x80, 0x80, 0xFF}));
}

TEST_F(TextureTest, TheMasterTextureLimitSkipsLevelsButKeeps8x8)
{
  Texture::SetMasterTextureLimit(2, false);
  struct Case
  {
    // A limit of 2 takes 32 past 16 to 8. For 16 it stops after one level, since a second would go
    // below 8, and 4 is already under that floor, so nothing is skipped.
    int size;
    int uploaded;
  } cases[] = {{32, 8}, {16, 8}, {4, 4}};
  for (const Case& c : cases)
  {
    device.uploads.clear();
    Texture2D& texture = New<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(c.size, c.size, kTexFormatRGBA32, kTextureInitMipMaps));
    texture.UploadTexture(false);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].width, c.uploaded) << c.size;
    EXPECT_EQ(device.uploads[0].mipCount, CalculateMipMapCount(c.uploaded, c.uploaded, 1));
  }
  // The limit is static and would carry over into later tests.
  Texture::SetMasterTextureLimit(0, false);
}

TEST_F(TextureTest, ApplyThatMakesATextureUnreadableFreesItsPixelsAndKeepsTheDeviceCopy)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(16, 16, kTexFormatRGBA32, kTextureInitMipMaps));
  texture.Apply(true, true);
  EXPECT_EQ(device.uploads.size(), 1u);
  EXPECT_EQ(device.uploads[0].flags & 0x10u, 0u);
  EXPECT_EQ(texture.GetImageData(), nullptr);
  texture.UploadToGfxDevice();
  EXPECT_EQ(device.uploads.size(), 1u);
  // The pixels are gone, so the device holds the only copy and could not be refilled. Passing
  // false therefore leaves it in place, and only true deletes it.
  texture.UnloadFromGfxDevice(false);
  EXPECT_TRUE(device.deleted.empty());
  EXPECT_TRUE(texture.IsUploaded());
  texture.UnloadFromGfxDevice(true);
  EXPECT_EQ(device.deleted, std::vector<TextureID>{texture.GetTextureID()});
}

TEST_F(TextureTest, UploadingWithoutDataIsReported)
{
  Texture2D& texture = New<Texture2D>();
  texture.UploadTexture(false);
  EXPECT_EQ(log->messages, std::vector<std::string>{"No texture data available to upload"});
  EXPECT_TRUE(device.uploads.empty());
}
} // namespace

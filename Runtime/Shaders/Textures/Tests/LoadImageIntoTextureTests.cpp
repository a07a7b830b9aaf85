#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Image/Image.h"
#include "Runtime/Image/JpegDecoder.h"
#include "Runtime/Image/Tests/ImageFileFixtures.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/LoadImageIntoTexture.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
bool Load(Texture2D& texture, const std::vector<uint8_t>& bytes, bool makeNonReadable = false)
{
  return LoadImageIntoTexture(texture, bytes.empty() ? nullptr : bytes.data(), uint32_t(bytes.size()),
                              makeNonReadable);
}

const uint8_t* TexturePixel(const Texture2D& texture, int x, int y)
{
  const SharedTextureData& data = *texture.GetImageData();
  return data.GetData() + (size_t(y) * data.GetWidth() + x) * GetBytesPerPixel(data.GetFormat());
}

TEST_F(TextureTest, PngLoadsAsARGB32WithTheTopFileRowLast)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(Load(texture, fixtures::MakeGradientPng(4, 3)));
  ASSERT_EQ(texture.GetImageData()->GetFormat(), kTexFormatARGB32);
  EXPECT_EQ(texture.GetDataWidth(), 4);
  EXPECT_EQ(texture.GetDataHeight(), 3);
  for (int row = 0; row < 3; ++row)
  {
    const uint8_t* p = TexturePixel(texture, 2, 2 - row); // file row `row`
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 2 * 16);
    EXPECT_EQ(p[2], row * 16);
  }
}

TEST_F(TextureTest, JpegLoadsAsRGB24)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(Load(texture, fixtures::MakeTwoBandJpeg(16, 16)));
  ASSERT_EQ(texture.GetImageData()->GetFormat(), kTexFormatRGB24);
  EXPECT_GT(TexturePixel(texture, 3, 15)[0], 240); // the red top of the file
  EXPECT_GT(TexturePixel(texture, 3, 0)[2], 240);  // the blue bottom
}

TEST_F(TextureTest, AMatchingTextureTakesTheImageWithoutReinitialising)
{
  Texture2D& texture = New<Texture2D>();
  ASSERT_TRUE(texture.InitTexture(64, 64, kTexFormatARGB32, 0));
  const SharedTextureData* before = texture.GetImageData();
  ASSERT_TRUE(Load(texture, fixtures::MakeGradientPng(64, 64)));
  EXPECT_EQ(texture.GetImageData(), before);
  EXPECT_EQ(TexturePixel(texture, 3, 63)[1], 3 * 16);
}

// Data that does not decode shows the placeholder picture and reports false.
TEST_F(TextureTest, UndecodableDataLoadsThePlaceholderAndFails)
{
  const std::vector<uint8_t> png = fixtures::MakeGradientPng(16, 16);
  const std::vector<uint8_t> cases[] = {
      {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0},
      std::vector<uint8_t>(png.begin(), png.begin() + 60),
      {},
  };
  const char* bottomRows[] = {"WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW",
                              "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW"};
  for (const std::vector<uint8_t>& bytes : cases)
  {
    Texture2D& texture = New<Texture2D>();
    EXPECT_FALSE(Load(texture, bytes)) << bytes.size();
    ASSERT_EQ(texture.GetImageData()->GetFormat(), kTexFormatRGB24);
    ASSERT_EQ(texture.GetDataWidth(), 8);
    ASSERT_EQ(texture.GetDataHeight(), 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
      {
        const uint8_t* p = TexturePixel(texture, x, y);
        const bool red = bottomRows[y][x] == 'R';
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[1], red ? 0 : 255) << x << "," << y;
        EXPECT_EQ(p[2], red ? 0 : 255);
      }
  }
}

TEST_F(TextureTest, LoadingCanMakeTheTextureUnreadable)
{
  Texture2D& texture = New<Texture2D>();
  EXPECT_TRUE(Load(texture, fixtures::MakeGradientPng(4, 4), true));
  EXPECT_FALSE(texture.IsReadable());
  EXPECT_TRUE(texture.IsUnreloadable());
}

// A picture that does not decode still shows: its placeholder is uploaded,
// and the result tells the caller it is not the picture.
TEST_F(TextureTest, LoadAndUploadUploadsThePictureOrItsPlaceholder)
{
  Texture2D& texture = New<Texture2D>();
  const std::vector<uint8_t> gif = {'G', 'I', 'F'};
  EXPECT_FALSE(LoadImageIntoTextureAndUpload(texture, gif.data(), uint32_t(gif.size()), false));
  ASSERT_EQ(device.uploads.size(), 1u);
  EXPECT_EQ(device.uploads[0].format, kTexFormatRGB24);
  EXPECT_EQ(device.uploads[0].width, 8);
  const std::vector<uint8_t> png = fixtures::MakeGradientPng(4, 4);
  EXPECT_TRUE(LoadImageIntoTextureAndUpload(texture, png.data(), uint32_t(png.size()), false));
  ASSERT_EQ(device.uploads.size(), 2u);
  EXPECT_EQ(device.uploads[1].format, kTexFormatARGB32);
}
}  // namespace

/*
 * Checks cubemaps through the test device's upload records and the log. Sizes are tried directly
 * through InitTexture, while the loading tests write a stored record, read it back and call
 * AwakeAfterLoad, where the upload happens. The last test fills faces through writable images and
 * lets Apply rebuild the smaller levels.
 */
#include <gtest/gtest.h>

#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/Tests/TextureFixtures.h"
#include "Runtime/Shaders/Textures/Tests/TextureTestSupport.h"

namespace
{
TEST_F(TextureTest, CubemapFacesMustBeSquarePowersOfTwo)
{
  struct Case
  {
    int width, height;
    // Each size breaks one rule: 64 x 32 has power-of-two sides but is not square, and 48 x 48 is
    // square but not a power of two. One exact message is therefore expected for each.
    const char* message;
  } cases[] = {{64, 32, "Cubemap faces must be square"}, {48, 48, "Texture has non-power of two size"}};
  for (const Case& c : cases)
  {
    log->messages.clear();
    Cubemap& cubemap = New<Cubemap>();
    EXPECT_FALSE(cubemap.InitTexture(c.width, c.height, kTexFormatRGBA32));
    EXPECT_EQ(log->messages, std::vector<std::string>{c.message});
  }
  Cubemap& cubemap = New<Cubemap>();
  ASSERT_TRUE(cubemap.InitTexture(16, 16, kTexFormatRGBA32, kTextureInitMipMaps, 1));
  EXPECT_EQ(cubemap.GetImageData()->GetImageCount(), 6);
}

// Six 4 x 4 RGBA32 faces without mips, face i filled with byte i.
StoredTexture2D StoredCube(int faces)
{
  StoredTexture2D stored;
  stored.imageCount = faces;
  stored.dimension = 4;
  stored.bytes.clear();
  for (int face = 0; face < faces; ++face)
    stored.bytes.insert(stored.bytes.end(), 64, UInt8(face));
  // Stays 6 even for a five-face cube, so the image count is what differs there.
  stored.sourceTextureCount = 6;
  return stored;
}

TEST_F(TextureTest, AReadCubemapUploadsItsSixFacesAndEndsWithClamp)
{
  StoredTexture2D stored = StoredCube(6);
  // Stored as 0 so that the 1 expected after AwakeAfterLoad proves the mode was replaced.
  stored.settings.m_WrapMode = 0;
  Cubemap& cubemap = New<Cubemap>();
  ASSERT_TRUE(ReadFixture(WriteRecordFixture(stored, Cubemap::kClassID, "Cubemap"), cubemap));
  cubemap.AwakeAfterLoad(0);
  ASSERT_EQ(device.uploads.size(), 1u);
  EXPECT_EQ(device.uploads[0].kind, 4);
  // All six faces travel in one upload, 384 bytes in face order.
  EXPECT_EQ(device.uploads[0].bytes, stored.bytes);
  EXPECT_EQ(device.uploads[0].flags, 0x03u);
  EXPECT_EQ(cubemap.GetWrapMode(), 1);
  EXPECT_EQ(device.params.back().wrap, 1);
  EXPECT_EQ(cubemap.GetSourceTextures().size(), 6u);
}

TEST_F(TextureTest, ACubemapWithFiveFacesIsNotUploaded)
{
  StoredTexture2D stored = StoredCube(5);
  Cubemap& cubemap = New<Cubemap>();
  // Reading accepts the five faces; they are turned down in AwakeAfterLoad, with a log message and
  // no upload.
  ASSERT_TRUE(ReadFixture(WriteRecordFixture(stored, Cubemap::kClassID, "Cubemap"), cubemap));
  cubemap.AwakeAfterLoad(0);
  EXPECT_TRUE(device.uploads.empty());
  EXPECT_EQ(log->messages, std::vector<std::string>{"GetGLWidth() != GetGLHeight() || GetImageCount() != 6"});
}

TEST_F(TextureTest, ApplyRebuildsTheMipChainsOfAllSixFaces)
{
  Cubemap& cubemap = New<Cubemap>();
  ASSERT_TRUE(cubemap.InitTexture(4, 4, kTexFormatRGBA32, kTextureInitMipMaps));
  for (int face = 0; face < 6; ++face)
  {
    ImageRef image;
    ASSERT_TRUE(cubemap.GetWritableImageRef(image, face, 0));
    image.ClearImage(ColorRGBA32(uint8_t(face * 10), 0, 0, 255));
  }
  cubemap.Apply(true, false);
  const SharedTextureData& data = *cubemap.GetImageData();
  for (int face = 0; face < 6; ++face)
    EXPECT_EQ(data.GetLevelData(face, 2)[0], face * 10) << face;
  ASSERT_EQ(device.uploads.size(), 1u);

  Cubemap& compressed = New<Cubemap>();
  ASSERT_TRUE(compressed.InitTexture(8, 8, kTexFormatPVRTC_RGB_4BPP, kTextureInitMipMaps));
  // Asking for a mip rebuild on a compressed format must pass without a log message.
  compressed.Apply(true, false);
  EXPECT_TRUE(log->messages.empty());
}
} // namespace

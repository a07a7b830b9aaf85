/*
 * Checks how Texture3D lays out its levels, which sizes and formats it refuses, when it uploads,
 * and how it reads a stored record. A refused InitTexture or a damaged record must leave the
 * volume's earlier edges and data as they were, so those tests start from a good volume. The last
 * test covers a SparseTexture that was never created on the device.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/Tests/TextureFixtures.h"
#include "Runtime/Shaders/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/Textures/Texture3D.h"

namespace
{
TEST_F(TextureTest, AVolumeWithMipsHasFiveLevelsOf18724Bytes)
{
  Texture3D& volume = New<Texture3D>();
  ASSERT_TRUE(volume.InitTexture(16, 16, 16, kTexFormatRGBA32, true));
  EXPECT_EQ(volume.CountMipmaps(), 5);
  // The levels hold 4096 + 512 + 64 + 8 + 1 = 4681 pixels, at four bytes each. Byte 18723 is
  // therefore the last one.
  EXPECT_EQ(volume.GetDataSize(), 18724u);
  EXPECT_EQ(volume.GetData()[18723], 0xCD);
}

TEST_F(TextureTest, VolumeInitialisationChecksSizeFormatAndRange)
{
  struct Case
  {
    // Each row breaks one rule and expects that rule's message. The last row passes the edge
    // check, as 2048 is allowed, but its 2048^3 pixels of four bytes would take 32 GiB.
    int width, height, depth, format;
    const char* message;
  } cases[] = {
      {16, 16, 12, kTexFormatRGBA32, "Texture3D has non-power of two size"},
      {16, 16, 16, kTexFormatDXT1, "Invalid texture format for Texture3D"},
      {4096, 1, 1, kTexFormatRGBA32, "Texture3D has out of range width / height / depth"},
      {2048, 2048, 2048, kTexFormatRGBA32, "Texture3D is too large"},
  };
  for (const Case& c : cases)
  {
    log->messages.clear();
    Texture3D& volume = New<Texture3D>();
    ASSERT_TRUE(volume.InitTexture(4, 4, 4, kTexFormatAlpha8, false));
    EXPECT_FALSE(volume.InitTexture(c.width, c.height, c.depth, c.format, false));
    EXPECT_EQ(log->messages, std::vector<std::string>{c.message});
    // The texture keeps its edges and the data they describe.
    EXPECT_EQ(volume.GetDataWidth(), 4);
    EXPECT_EQ(volume.GetDepth(), 4);
    EXPECT_EQ(volume.GetFormat(), kTexFormatAlpha8);
    EXPECT_EQ(volume.GetDataSize(), 64u);
  }
}

TEST_F(TextureTest, SetPixelsAtMip1WritesAnEightByEightSquaredRectangle)
{
  Texture3D& volume = New<Texture3D>();
  ASSERT_TRUE(volume.InitTexture(16, 16, 16, kTexFormatRGBA32, true));
  const std::vector<ColorRGBAf> colors(8 * 64, ColorRGBAf(1, 1, 1, 1));
  EXPECT_TRUE(volume.SetPixels(int(colors.size()), colors.data(), 1));
  const uint8_t* data = volume.GetData();
  // Level 1 spans bytes 16384 to 18431. The checks on the bytes just before and after it show that
  // the write stayed inside the level.
  const size_t level1 = 4 * 4096, level2 = level1 + 4 * 512;
  EXPECT_TRUE(std::all_of(data + level1, data + level2, [](uint8_t b) { return b == 0xFF; }));
  EXPECT_EQ(data[level1 - 1], 0xCD);
  EXPECT_EQ(data[level2], 0xCD);

  // Five levels are numbered 0 to 4, so 5 is the first invalid one.
  EXPECT_FALSE(volume.SetPixels(int(colors.size()), colors.data(), 5));
  EXPECT_EQ(log->messages, std::vector<std::string>{"Invalid mip level"});
}

TEST_F(TextureTest, WithoutVolumeSupportNothingIsUploadedAndTheDataStays)
{
  SetCaps({2, 4096, false});
  Texture3D& volume = New<Texture3D>();
  ASSERT_TRUE(volume.InitTexture(4, 4, 4, kTexFormatRGBA32, false));
  volume.AwakeAfterLoad(4);
  volume.Apply(false);
  EXPECT_TRUE(device.uploads.empty());
  EXPECT_FALSE(volume.IsUploaded());
  EXPECT_NE(volume.GetData(), nullptr);

  // The same volume uploads once support is there, which works only because its data was kept.
  SetCaps({2, 4096, true});
  volume.Apply(false);
  ASSERT_EQ(device.uploads.size(), 1u);
  EXPECT_EQ(device.uploads[0].kind, 3);
  EXPECT_EQ(device.uploads[0].depth, 4);
  EXPECT_EQ(device.uploads[0].flags, 0x02u);
}

TEST_F(TextureTest, AStoredVolumeIsReadOnlyWhenItsEdgesMatchItsBytes)
{
  Texture3D& volume = New<Texture3D>();
  StoredTexture3D stored;
  ASSERT_TRUE(ReadFixture(WriteRecordFixture(stored, Texture3D::kClassID, "Texture3D"), volume));
  EXPECT_EQ(volume.GetDepth(), 2);
  EXPECT_EQ(std::vector<uint8_t>(volume.GetData(), volume.GetData() + 32), stored.bytes);

  StoredTexture3D damaged;
  damaged.width = damaged.height = damaged.depth = 64; // 1 MiB of edges over 32 bytes
  // ReadFixture reports only whether the file opened, so it returns true here too. The refusal
  // shows in the log and in the volume, which still has the 2x2x2 pixels from the first read.
  ASSERT_TRUE(ReadFixture(WriteRecordFixture(damaged, Texture3D::kClassID, "Texture3D"), volume));
  EXPECT_EQ(log->messages.size(), 1u);
  EXPECT_EQ(volume.GetDepth(), 2);
  EXPECT_EQ(volume.GetDataSize(), 32u);
}

TEST_F(TextureTest, UnloadingASparseTextureThatWasNeverCreatedDoesNothing)
{
  SparseTexture& sparse = New<SparseTexture>();
  sparse.UnloadFromGfxDevice(true);
  Destroy(sparse);
  EXPECT_TRUE(device.deleted.empty());
}
} // namespace

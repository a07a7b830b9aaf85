/*
 * Packs small textures of known content and checks the atlas's size, format, pixels and
 * rectangles. Solid and Blocks make the inputs, and AtlasPixel reads a result back as 32-bit
 * colour. Returned rectangles are fractions of the atlas, so the tests multiply them by its size
 * to find pixels. Only the last test asks for the apply step; the others see the atlas before
 * mipmaps are rebuilt. Two tests also drive TexturePackingNode directly, to check positions
 * without any pixels.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Sprites/TextureAtlas.h"
#include "Runtime/Shaders/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
class TextureAtlasTest : public TextureTest
{
protected:
  Texture2D& Solid(int w, int h, ColorRGBA32 color)
  {
    Texture2D& texture = New<Texture2D>();
    texture.InitTexture(w, h, kTexFormatRGBA32, 0);
    std::vector<ColorRGBA32> pixels(size_t(w) * h, color);
    texture.SetPixels32(0, pixels.data(), int(pixels.size()));
    return texture;
  }
  // A block-compressed texture whose every byte is `fill`.
  Texture2D& Blocks(int w, int h, int format, uint8_t fill, bool mips = false)
  {
    Texture2D& texture = New<Texture2D>();
    texture.InitTexture(w, h, format, mips ? kTextureInitMipMaps : 0);
    const SharedTextureData* data = texture.GetImageData();
    // The image size takes in the mip levels too, so they hold the same bytes.
    std::memset(data->GetData(), fill, data->GetImageSize());
    return texture;
  }
  ColorRGBA32 AtlasPixel(Texture2D& atlas, int x, int y)
  {
    std::vector<ColorRGBA32> pixels(size_t(atlas.GetDataWidth()) * atlas.GetDataHeight());
    // GetPixels32 hands over colours whatever the atlas's format, so callers need not know which
    // one was chosen.
    atlas.GetPixels32(0, pixels.data(), int(pixels.size()));
    return pixels[size_t(y) * atlas.GetDataWidth() + x];
  }
};

bool SameColor(ColorRGBA32 a, ColorRGBA32 b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST_F(TextureAtlasTest, FourSquaresFillTheQuartersOfAnArgbAtlas)
{
  const ColorRGBA32 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 128}};
  Texture2D* textures[4];
  for (int i = 0; i < 4; ++i)
    textures[i] = &Solid(64, 64, colors[i]);
  Texture2D& atlas = New<Texture2D>();
  Rectf rects[4];
  ASSERT_TRUE(PackTextures(atlas, 2048, 4, textures, rects, 0, false, false));
  // The area 4 * 64 * 64 = 16384 has the root 128, so the first size tried is 128 x 128, which the
  // four fill exactly.
  EXPECT_EQ(atlas.GetDataWidth(), 128);
  EXPECT_EQ(atlas.GetDataHeight(), 128);
  EXPECT_EQ(atlas.GetTextureFormat(), kTexFormatARGB32);
  std::vector<std::pair<float, float>> corners;
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(rects[i].width, 0.5f);
    EXPECT_EQ(rects[i].height, 0.5f);
    corners.emplace_back(rects[i].x, rects[i].y);
    // 32 pixels from the corner is the middle of a 64 pixel square.
    const int cx = int(rects[i].x * 128) + 32, cy = int(rects[i].y * 128) + 32;
    EXPECT_TRUE(SameColor(AtlasPixel(atlas, cx, cy), colors[i])) << i;
  }
  // Sorted because inputs of equal area have no fixed order; which texture gets which quarter is
  // left open.
  std::sort(corners.begin(), corners.end());
  EXPECT_EQ(corners, (std::vector<std::pair<float, float>>{{0, 0}, {0, 0.5f}, {0.5f, 0}, {0.5f, 0.5f}}));
}

TEST_F(TextureAtlasTest, TooWideInputsAreHalvedAndTheAtlasIsUncompressed)
{
  Texture2D* wide = &Blocks(300, 20, kTexFormatDXT1, 0x55);
  Texture2D& atlas = New<Texture2D>();
  Rectf rect;
  ASSERT_TRUE(PackTextures(atlas, 128, 1, &wide, &rect, 0, false, false));
  EXPECT_EQ(atlas.GetTextureFormat(), kTexFormatARGB32);
  // The width is halved twice, 300 to 150 to 75, to get under 128, while the height already fits.
  // Resized pixels cannot be copied as blocks, hence ARGB32.
  EXPECT_EQ(rect.width * atlas.GetDataWidth(), 75.0f);
  EXPECT_EQ(rect.height * atlas.GetDataHeight(), 20.0f);
  EXPECT_LE(atlas.GetDataWidth(), 128);
}

TEST_F(TextureAtlasTest, Dxt1AndDxt5MakeADxt5AtlasWithExpandedBlocks)
{
  Texture2D* textures[2] = {&Blocks(8, 8, kTexFormatDXT5, 0x22), &Blocks(8, 8, kTexFormatDXT1, 0x11)};
  Texture2D& atlas = New<Texture2D>();
  Rectf rects[2];
  ASSERT_TRUE(PackTextures(atlas, 2048, 2, textures, rects, 0, false, false));
  ASSERT_EQ(atlas.GetTextureFormat(), kTexFormatDXT5);
  const int blocksAcross = atlas.GetDataWidth() / 4;
  const uint8_t* data = atlas.GetImageData()->GetData();
  auto block = [&](const Rectf& r, int bx, int by) {
    // From fractions to pixels to blocks of 4 x 4, each taking 16 bytes in DXT5.
    const int x = int(r.x * atlas.GetDataWidth()) / 4 + bx, y = int(r.y * atlas.GetDataHeight()) / 4 + by;
    return data + size_t(y * blocksAcross + x) * 16;
  };
  for (int b = 0; b < 4; ++b)
  {
    const uint8_t* expanded = block(rects[1], b % 2, b / 2);
    // Expansion puts eight alpha bytes of 0xFF, which DXT5 reads as opaque, in front of the eight
    // unchanged DXT1 colour bytes.
    EXPECT_EQ(std::vector<uint8_t>(expanded, expanded + 16),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x11, 0x11, 0x11, 0x11,
                                    0x11, 0x11, 0x11}));
    const uint8_t* copied = block(rects[0], b % 2, b / 2);
    EXPECT_EQ(std::vector<uint8_t>(copied, copied + 16), std::vector<uint8_t>(16, 0x22));
  }
}

TEST_F(TextureAtlasTest, MixedMipmapsGiveAnUncompressedAtlasWithMipmaps)
{
  Texture2D* textures[2] = {&Blocks(8, 8, kTexFormatDXT1, 0x11, true), &Blocks(8, 8, kTexFormatDXT1, 0x11, false)};
  Texture2D& atlas = New<Texture2D>();
  Rectf rects[2];
  ASSERT_TRUE(PackTextures(atlas, 2048, 2, textures, rects, 0, false, false));
  // One input lacks mip levels, and that alone rules out copying blocks; the other input is enough
  // to give the atlas its levels.
  EXPECT_EQ(atlas.GetTextureFormat(), kTexFormatARGB32);
  EXPECT_TRUE(atlas.HasMipMap());
}

TEST_F(TextureAtlasTest, RepeatsShareARectangleAndNullsGetNone)
{
  Texture2D& a = Solid(16, 16, {1, 2, 3, 4});
  Texture2D& b = Solid(8, 8, {5, 6, 7, 8});
  Texture2D* textures[4] = {&a, nullptr, &b, &a};
  Texture2D& atlas = New<Texture2D>();
  Rectf rects[4];
  // Filled beforehand, so the zero rectangle can only come from PackTextures.
  rects[1] = Rectf(9, 9, 9, 9);
  ASSERT_TRUE(PackTextures(atlas, 2048, 4, textures, rects, 0, false, false));
  EXPECT_EQ(rects[0], rects[3]);
  EXPECT_EQ(rects[1], Rectf(0, 0, 0, 0));
  EXPECT_NE(rects[0], rects[2]);
}

TEST_F(TextureAtlasTest, CompressedInputsStartOnBlockBoundaries)
{
  Texture2D* textures[4] = {&Blocks(12, 8, kTexFormatDXT1, 1), &Blocks(8, 4, kTexFormatDXT1, 2),
                            &Blocks(4, 12, kTexFormatDXT1, 3), &Blocks(20, 4, kTexFormatDXT1, 4)};
  Texture2D& atlas = New<Texture2D>();
  Rectf rects[4];
  ASSERT_TRUE(PackTextures(atlas, 2048, 4, textures, rects, 1, false, false));
  ASSERT_EQ(atlas.GetTextureFormat(), kTexFormatDXT1);
  for (const Rectf& r : rects)
  {
    // The atlas edges are powers of two here, so going to fractions and back is exact.
    EXPECT_EQ(int(r.x * atlas.GetDataWidth()) % 4, 0);
    EXPECT_EQ(int(r.y * atlas.GetDataHeight()) % 4, 0);
  }
  TexturePackingNode root(0, 0, 32, 32);
  for (int i = 0; i < 6; ++i)
  {
    // 6 + 1 and 5 + 1 are both rounded up to 8 for the next start, so the six images land on an 8
    // pixel grid.
    const TexturePackingNode* node = root.Insert(true, 6, 5, 1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(int(node->x) % 4, 0);
    EXPECT_EQ(int(node->y) % 4, 0);
  }
}

TEST_F(TextureAtlasTest, PaddingLiesRightOfAndAboveEachImage)
{
  TexturePackingNode root(0, 0, 16, 16);
  // Two cuts leave an 8 x 8 cell for 7 + 1 pixels. The second image takes a neighbouring cell, at
  // (8, 0) or (0, 8), so its x and y add up to 8 either way.
  const TexturePackingNode* first = root.Insert(false, 7, 7, 1);
  const TexturePackingNode* second = root.Insert(false, 7, 7, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->x, 0.0f);
  EXPECT_EQ(second->x + second->y, 8.0f);
  // The half pixel of tolerance does not stretch 16 to 17.
  EXPECT_EQ(root.Insert(false, 17, 1, 0), nullptr);
}

TEST_F(TextureAtlasTest, AMaximumBelowEightIsRaisedToEight)
{
  Texture2D* texture = &Solid(8, 8, {9, 9, 9, 255});
  Texture2D& atlas = New<Texture2D>();
  Rectf rect;
  ASSERT_TRUE(PackTextures(atlas, 2, 1, &texture, &rect, 0, false, false));
  EXPECT_EQ(atlas.GetDataWidth(), 8);
  // With the maximum raised to 8 the input keeps its size and fills the whole atlas.
  EXPECT_EQ(rect, Rectf(0, 0, 1, 1));
}

TEST_F(TextureAtlasTest, SixteenBitInputsKeepASixteenBitAtlasWhenTheDeviceTakesIt)
{
  GpuCaps& caps = GetGpuCaps();
  // The capabilities are shared beyond this test, so the old value is kept and put back at the
  // end.
  const bool saved = caps.supportsTextureFormat[kTexFormatARGB4444];
  caps.supportsTextureFormat[kTexFormatARGB4444] = true;
  Texture2D& input = New<Texture2D>();
  input.InitTexture(8, 8, kTexFormatARGB4444, 0);
  Texture2D* texture = &input;
  Texture2D& atlas = New<Texture2D>();
  Rectf rect;
  ASSERT_TRUE(PackTextures(atlas, 64, 1, &texture, &rect, 0, false, false));
  EXPECT_EQ(atlas.GetTextureFormat(), kTexFormatARGB4444);
  caps.supportsTextureFormat[kTexFormatARGB4444] = saved;
}

TEST_F(TextureAtlasTest, InputsWithoutPixelsLeaveTheirAreaEmpty)
{
  Texture2D& native = New<Texture2D>();
  ASSERT_TRUE(native.InitTexture(8, 8, kTexFormatDXT1, kTextureInitNoCPUData));
  Texture2D* textures[2] = {&native, &Solid(8, 8, {200, 100, 50, 255})};
  Texture2D& atlas = New<Texture2D>();
  Rectf rects[2];
  // Emptied so that messages[0] is the first one from the packing.
  log->messages.clear();
  ASSERT_TRUE(PackTextures(atlas, 64, 2, textures, rects, 0, false, false));
  EXPECT_EQ(atlas.GetTextureFormat(), kTexFormatARGB32); // no pixels read as ARGB32
  ASSERT_FALSE(log->messages.empty());
  EXPECT_EQ(log->messages[0], "Texture is not accessible.");
  // Four pixels in is the middle of the 8 x 8 area, which still has the zeroes the atlas was
  // cleared to.
  const ColorRGBA32 empty = AtlasPixel(atlas, int(rects[0].x * atlas.GetDataWidth()) + 4,
                                       int(rects[0].y * atlas.GetDataHeight()) + 4);
  EXPECT_TRUE(SameColor(empty, {0, 0, 0, 0}));
}

TEST_F(TextureAtlasTest, AnAtlasMadeUnreadableIsNeverReloadedFromAFile)
{
  Texture2D* texture = &Solid(8, 8, {9, 9, 9, 255});
  Texture2D& atlas = New<Texture2D>();
  Rectf rect;
  // The first true asks for the apply step; without it the second, which makes the atlas
  // unreadable, would have no effect.
  ASSERT_TRUE(PackTextures(atlas, 64, 1, &texture, &rect, 0, true, true));
  EXPECT_FALSE(atlas.IsReadable());
  EXPECT_TRUE(atlas.IsUnreloadable());
  EXPECT_FALSE(device.uploads.empty());
}
} // namespace

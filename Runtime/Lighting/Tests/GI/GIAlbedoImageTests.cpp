// Dilation and downsampling of rendered albedo and emission images.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Runtime/Lighting/GI/GIAlbedoImage.h"
#include "Runtime/Lighting/GI/RadiosityDataFiles.h"

namespace
{
using Texel = std::array<uint8_t, 4>;

// A 3 x 3 image of empty texels but the given ones; returns its centre
// after one dilation pass.
Texel DilatedCentre(const std::vector<std::pair<int, Texel>>& texels, const ChartIndexMap* charts)
{
  std::vector<uint8_t> source(9 * 4, 0), destination(9 * 4, 0);
  for (const auto& [index, texel] : texels)
    std::copy(texel.begin(), texel.end(), source.begin() + index * 4);
  DilateGIImage(source.data(), destination.data(), 3, 3, charts);
  return {destination[16], destination[17], destination[18], destination[19]};
}

TEST(GIAlbedoImage, DilationOfAnEmptyTexel)
{
  int32_t indices[9] = {0, 0, 0, 0, 0, 0, 1, 0, 0}; // texel 6 is another chart
  ChartIndexMap charts{indices, 3, 3};
  const Texel red = {255, 0, 0, 255}, blue = {0, 0, 255, 128};
  struct Case
  {
    const char* name;
    std::vector<std::pair<int, Texel>> texels;
    const ChartIndexMap* charts;
    Texel expected;
  };
  const Case cases[] = {
      {"no neighbour with alpha", {}, nullptr, {0, 0, 0, 0}},
      {"one chart", {{6, red}, {2, blue}}, nullptr, {169, 0, 85, 191}},
      {"one chart, by the map", {{3, red}, {2, blue}}, &charts, {169, 0, 85, 191}},
      {"red in another chart", {{6, red}, {2, blue}}, &charts, {0, 0, 255, 128}},
      {"only another chart", {{6, red}}, &charts, {0, 0, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DilatedCentre(c.texels, c.charts), c.expected) << c.name;
}

TEST(GIAlbedoImage, DilationKeepsFilledTexelsAndClipsAtTheBorder)
{
  // 2 x 2: one red texel in a corner fills the three others (4-texel corner neighbourhoods).
  std::vector<uint8_t> source = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> destination(16, 7);
  DilateGIImage(source.data(), destination.data(), 2, 2, nullptr);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Texel({destination[i * 4], destination[i * 4 + 1], destination[i * 4 + 2], destination[i * 4 + 3]}),
              Texel({255, 0, 0, 255}))
        << i;

  // Without a neighbour the destination keeps what it held.
  std::vector<uint8_t> empty(16, 0), held(16, 9);
  DilateGIImage(empty.data(), held.data(), 2, 2, nullptr);
  EXPECT_EQ(held, std::vector<uint8_t>(16, 9));
}

TEST(GIAlbedoImage, AChartMapOfAnotherSizeIsReadAtTheScaledPlace)
{
  // 4 x 1 image over a 2 x 1 map: texels 0-1 are chart 5, texels 2-3 chart 6.
  int32_t indices[2] = {5, 6};
  ChartIndexMap charts{indices, 2, 1};
  const std::vector<uint8_t> source = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0};
  std::vector<uint8_t> destination(16, 0);
  DilateGIImage(source.data(), destination.data(), 4, 1, &charts);
  EXPECT_EQ(std::vector<uint8_t>(destination.begin() + 4, destination.begin() + 8),
            std::vector<uint8_t>({255, 0, 0, 255})); // its own chart's red only
  EXPECT_EQ(std::vector<uint8_t>(destination.begin() + 12, destination.end()), std::vector<uint8_t>({0, 0, 255, 255}));
}

TEST(GIAlbedoImage, DownsamplingAveragesTwoByTwoBlocksTruncating)
{
  std::vector<uint8_t> pixels = {10, 20, 30, 40, 11, 21, 31, 41, 12, 22, 32, 42, 13, 23, 33, 43};
  int width = 2, height = 2;
  DownsampleGIImage(pixels.data(), width, height);
  EXPECT_EQ(width, 1);
  EXPECT_EQ(height, 1);
  EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), std::vector<uint8_t>({11, 21, 31, 41}));

  // 4 x 2 into 2 x 1: the rows are half the input width apart afterwards.
  std::vector<uint8_t> wide(4 * 2 * 4, 0);
  for (int i = 0; i < 8; ++i)
    wide[i * 4] = uint8_t(i * 10); // red 0 10 20 30 / 40 50 60 70
  width = 4, height = 2;
  DownsampleGIImage(wide.data(), width, height);
  EXPECT_EQ(wide[0], (0 + 10 + 40 + 50) >> 2);
  EXPECT_EQ(wide[4], (20 + 30 + 60 + 70) >> 2);
}

TEST(GIAlbedoImage, PostProcessingDilatesThenDownsamples)
{
  // 4 x 4 with the top-left 2 x 2 block grey and the rest empty.
  std::vector<uint8_t> image(4 * 4 * 4, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      for (int c = 0; c < 4; ++c)
        image[(y * 4 + x) * 4 + c] = c == 3 ? 255 : 100;
  std::vector<uint8_t> out(2 * 2 * 4, 0xEE);
  PostProcessGIImage(image.data(), 4, 4, out.data(), 1, 1, true, nullptr);
  // The dilated ring reaches column and row 2: block (1,0) holds two filled texels of four.
  const std::vector<uint8_t> expected = {100, 100, 100, 255, 50, 50, 50, 127, 50, 50, 50, 127, 25, 25, 25, 63};
  EXPECT_EQ(out, expected);

  std::vector<uint8_t> copy(image.size(), 0);
  PostProcessGIImage(image.data(), 4, 4, copy.data(), 1, 1, false, nullptr);
  EXPECT_EQ(copy, image); // no post-processing: as rendered, at full size
}

TEST(GIAlbedoImage, LargeImagesUseTemporaryScratch)
{
  const int size = 64; // 16 KiB a buffer, past the stack scratch
  std::vector<uint8_t> image(size * size * 4, 0);
  image[((size / 2) * size + size / 2) * 4 + 0] = 200;
  image[((size / 2) * size + size / 2) * 4 + 3] = 255;
  std::vector<uint8_t> out(size / 2 * size / 2 * 4, 0);
  PostProcessGIImage(image.data(), size, size, out.data(), 1, 2, true, nullptr);
  // Two passes fill the 5 x 5 block around the texel; output block (16,16) covers 4 of them.
  EXPECT_EQ(out[(16 * 32 + 16) * 4], 200);
  EXPECT_EQ(out[(16 * 32 + 16) * 4 + 3], 255);
  EXPECT_EQ(out[(10 * 32 + 10) * 4 + 3], 0);
}
} // namespace

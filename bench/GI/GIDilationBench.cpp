// One dilation pass over a 1024 x 1024 albedo atlas with a chart map, two
// ways in the same run: DilateGIImage, as albedo rendering post-processes,
// and a plain nested loop over every texel's clipped 3 x 3 neighbourhood
// applying the same rule.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Lighting/GI/GIAlbedoImage.h"
#include "Runtime/Lighting/GI/RadiosityDataFiles.h"

namespace
{
// Times the engine's dilation and a plain reference loop on one shared atlas that is built on
// first use and then only read. Each benchmark writes to its own zeroed destination, so no pass
// feeds on the output of another. While statics are initialised, both ways are also run once and
// compared, and a difference ends the program before it can report timings.
constexpr int kSize = 1024;
constexpr int kTile = 32; // one chart per tile; its last 6 rows and columns are empty gutter

// The map is built from the address of charts, so charts must be sized and filled first and not
// resized afterwards. Returning the atlas from the lambda keeps that address, since moving a
// vector does not move its elements.
struct Atlas
{
  std::vector<uint8_t> texels;
  std::vector<int32_t> charts;
  ChartIndexMap map;
};

const Atlas& TheAtlas()
{
  static const Atlas atlas = [] {
    Atlas made;
    made.texels.assign(size_t(kSize) * kSize * 4, 0);
    made.charts.resize(size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
      {
        const size_t i = size_t(y) * kSize + x;
        // Charts are numbered row by row, 32 to a row: texel (40, 70) lies in tile column 1 of
        // tile row 2, so its chart is 2 * 32 + 1 = 65.
        made.charts[i] = (y / kTile) * (kSize / kTile) + x / kTile;
        if (x % kTile < kTile - 6 && y % kTile < kTile - 6)
        {
          made.texels[i * 4 + 0] = uint8_t(x);
          made.texels[i * 4 + 1] = uint8_t(y);
          made.texels[i * 4 + 2] = uint8_t(x ^ y);
          // Alpha runs from 128 to 255 and so is never 0, the value that marks a texel as empty.
          made.texels[i * 4 + 3] = uint8_t(128 + (x & 127));
        }
      }
    made.map = ChartIndexMap{made.charts.data(), kSize, kSize};
    return made;
  }();
  return atlas;
}

void ReferenceDilate(const uint8_t* source, uint8_t* destination, int width, int height, const int32_t* charts)
{
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
    {
      const uint8_t* in = source + (size_t(y) * width + x) * 4;
      uint8_t* out = destination + (size_t(y) * width + x) * 4;
      if (in[3] != 0)
      {
        std::memcpy(out, in, 4);
        continue;
      }
      // Colour is averaged by alpha weight, alpha plainly. Neighbours with red 200, alpha 255 and
      // red 100, alpha 128 give red 63800 / 383 = 166 and alpha 383 / 2 = 191, both cut down to
      // whole numbers.
      int count = 0;
      float total = 0, sum[3] = {0, 0, 0};
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= width || ny >= height)
            continue;
          const size_t n = size_t(ny) * width + nx;
          // Gutter column 31 touches the filled first column of the next tile, and the chart test
          // keeps that colour out. The centre texel drops out by its own zero alpha.
          if (source[n * 4 + 3] == 0 || charts[n] != charts[size_t(y) * width + x])
            continue;
          const float a = source[n * 4 + 3] / 255.0f;
          ++count;
          total += a;
          for (int c = 0; c < 3; ++c)
            sum[c] += source[n * 4 + c] / 255.0f * a;
        }
      // With no usable neighbour the destination keeps what it held, which is why the callers
      // start from zeroes.
      if (count == 0)
        continue;
      for (int c = 0; c < 3; ++c)
        out[c] = uint8_t(sum[c] / total * 255.0f);
      out[3] = uint8_t(total / count * 255.0f);
    }
}

void BM_DilateGIImage(benchmark::State& state)
{
  const Atlas& atlas = TheAtlas();
  std::vector<uint8_t> destination(atlas.texels.size(), 0);
  for (auto _ : state)
  {
    DilateGIImage(atlas.texels.data(), destination.data(), kSize, kSize, &atlas.map);
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}
BENCHMARK(BM_DilateGIImage)->Unit(benchmark::kMillisecond);

void BM_DilateNestedLoop(benchmark::State& state)
{
  const Atlas& atlas = TheAtlas();
  std::vector<uint8_t> destination(atlas.texels.size(), 0);
  for (auto _ : state)
  {
    ReferenceDilate(atlas.texels.data(), destination.data(), kSize, kSize, atlas.charts.data());
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}
BENCHMARK(BM_DilateNestedLoop)->Unit(benchmark::kMillisecond);

// Both ways agree texel for texel.
[[maybe_unused]] const bool kAgree = [] {
  const Atlas& atlas = TheAtlas();
  std::vector<uint8_t> engine(atlas.texels.size(), 0), reference(atlas.texels.size(), 0);
  DilateGIImage(atlas.texels.data(), engine.data(), kSize, kSize, &atlas.map);
  ReferenceDilate(atlas.texels.data(), reference.data(), kSize, kSize, atlas.charts.data());
  if (engine != reference)
    std::abort();
  return true;
}();
} // namespace

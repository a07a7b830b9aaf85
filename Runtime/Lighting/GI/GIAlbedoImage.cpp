#include "Runtime/Lighting/GI/GIAlbedoImage.h"

#include <cstring>
#include <utility>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Lighting/GI/RadiosityDataFiles.h"

namespace
{
// The chart of texel (x, y) of a width x height image; every texel is in
// chart 0 without a map (or with an empty one).
struct ChartLookup
{
  ChartLookup(const ChartIndexMap* charts, int width, int height)
      : map(charts != nullptr && charts->indices != nullptr && charts->width > 0 && charts->height > 0 ? charts
                                                                                                       : nullptr),
        width(width), height(height)
  {
  }
  int32_t At(int x, int y) const
  {
    if (map == nullptr)
      return 0;
    if (map->width == width && map->height == height)
      return map->indices[size_t(y) * width + x];
    const int64_t mx = int64_t(x) * map->width / width;
    const int64_t my = int64_t(y) * map->height / height;
    return map->indices[size_t(my) * map->width + mx];
  }
  const ChartIndexMap* map;
  int width, height;
};

void DilateTexel(const uint8_t* source, uint8_t* texel, int x, int y, int width, int height, const ChartLookup& charts)
{
  const int32_t chart = charts.At(x, y);
  const int x0 = x > 0 ? x - 1 : 0, x1 = x + 1 < width ? x + 1 : x;
  const int y0 = y > 0 ? y - 1 : 0, y1 = y + 1 < height ? y + 1 : y;
  int count = 0;
  float total = 0, sum[3] = {0, 0, 0};
  for (int ny = y0; ny <= y1; ++ny)
  {
    const uint8_t* row = source + size_t(ny) * width * 4;
    for (int nx = x0; nx <= x1; ++nx)
    {
      const uint8_t* neighbour = row + size_t(nx) * 4;
      if (neighbour[3] == 0 || (charts.map != nullptr && charts.At(nx, ny) != chart))
        continue;
      const float a = neighbour[3] / 255.0f;
      ++count;
      total += a;
      for (int c = 0; c < 3; ++c)
        sum[c] += neighbour[c] / 255.0f * a;
    }
  }
  if (count == 0)
    return;
  for (int c = 0; c < 3; ++c)
    texel[c] = static_cast<uint8_t>(sum[c] / total * 255.0f);
  texel[3] = static_cast<uint8_t>(total / count * 255.0f);
}

// Scratch of `bytes` bytes: on the stack when small, else temporary memory.
class ScratchBuffer
{
public:
  explicit ScratchBuffer(size_t bytes)
      : m_Heap(bytes > sizeof(m_Stack) ? static_cast<uint8_t*>(KYVEX_MALLOC(kMemTempAlloc, bytes)) : nullptr)
  {
  }
  ~ScratchBuffer()
  {
    if (m_Heap != nullptr)
      KYVEX_FREE(kMemTempAlloc, m_Heap);
  }
  ScratchBuffer(const ScratchBuffer&) = delete;
  ScratchBuffer& operator=(const ScratchBuffer&) = delete;
  uint8_t* Data() { return m_Heap != nullptr ? m_Heap : m_Stack; }

private:
  alignas(16) uint8_t m_Stack[2048];
  uint8_t* m_Heap;
};
} // namespace

void DilateGIImage(const uint8_t* source, uint8_t* destination, int width, int height, const ChartIndexMap* charts)
{
  const ChartLookup lookup(charts, width, height);
  for (int y = 0; y < height; ++y)
  {
    const uint8_t* in = source + size_t(y) * width * 4;
    uint8_t* out = destination + size_t(y) * width * 4;
    for (int x = 0; x < width; ++x, in += 4, out += 4)
    {
      if (in[3] != 0)
        std::memcpy(out, in, 4);
      else
        DilateTexel(source, out, x, y, width, height, lookup);
    }
  }
}

void DownsampleGIImage(uint8_t* pixels, int& width, int& height)
{
  const int halfWidth = width / 2, halfHeight = height / 2;
  const size_t inPitch = size_t(width) * 4;
  for (int y = 0; y < halfHeight; ++y)
  {
    for (int x = 0; x < halfWidth; ++x)
    {
      const uint8_t* top = pixels + size_t(2 * y) * inPitch + size_t(2 * x) * 4;
      const uint8_t* bottom = top + inPitch;
      uint8_t* out = pixels + (size_t(y) * halfWidth + x) * 4;
      for (int c = 0; c < 4; ++c)
        out[c] = static_cast<uint8_t>((top[c] + top[4 + c] + bottom[c] + bottom[4 + c]) >> 2);
    }
  }
  width = halfWidth;
  height = halfHeight;
}

void PostProcessGIImage(const uint8_t* image, int width, int height, uint8_t* out, int downsampleCount,
                        int dilatePasses, bool postProcess, const ChartIndexMap* charts)
{
  const size_t bytes = size_t(width) * height * 4;
  if (!postProcess)
  {
    std::memcpy(out, image, bytes);
    return;
  }
  ScratchBuffer first(bytes), second(bytes);
  uint8_t* a = first.Data();
  uint8_t* b = second.Data();
  std::memcpy(a, image, bytes);
  std::memset(b, 0, bytes);
  for (int pass = 0; pass < dilatePasses; ++pass)
  {
    DilateGIImage(a, b, width, height, charts);
    std::swap(a, b);
  }
  for (int i = 0; i < downsampleCount; ++i)
    DownsampleGIImage(a, width, height);
  std::memcpy(out, a, size_t(width) * height * 4);
}

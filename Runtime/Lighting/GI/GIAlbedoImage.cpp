/*
 * Prepares RGBA images of four bytes a texel by growing covered texels into empty ones and then
 * halving the size. PostProcessGIImage drives the work on two scratch buffers, swapping them after
 * each DilateGIImage pass, then halves the result in place and copies it out. A texel counts as
 * empty when its alpha is 0, and a chart map keeps colour from crossing between charts. Dilation
 * comes first because halving averages empty texels in too.
 */
#include "Runtime/Lighting/GI/GIAlbedoImage.h"

#include <cstring>
#include <utility>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Lighting/GI/RadiosityDataFiles.h"

namespace
{
// Accumulates the texels with alpha of one chart, in neighbourhood order.
struct Neighbourhood
{
  // Colour is weighted by alpha: red 255 at alpha 255 with red 0 at alpha 51 gives 1 / 1.2 * 255,
  // cut to 212, where a plain mean gives 127. DilateRows adds only texels with alpha above 0, so
  // Write never divides by a zero total.
  void Add(const uint8_t* neighbour)
  {
    const float a = neighbour[3] / 255.0f;
    ++count;
    total += a;
    for (int c = 0; c < 3; ++c)
      sum[c] += neighbour[c] / 255.0f * a;
  }
  void Write(uint8_t* texel) const
  {
    if (count == 0)
      return; // the destination keeps its value
    for (int c = 0; c < 3; ++c)
      texel[c] = static_cast<uint8_t>(sum[c] / total * 255.0f);
    texel[3] = static_cast<uint8_t>(total / count * 255.0f);
  }
  int count = 0;
  float total = 0, sum[3] = {0, 0, 0};
};

// One pass with a chart index per texel (null: one chart), walking row
// pointers: the hot path of albedo post-processing.
void DilateRows(const uint8_t* source, uint8_t* destination, int width, int height, const int32_t* charts)
{
  // Source and destination must be separate buffers: in a shared one, texels filled early would
  // feed later ones, and a pass would grow charts by more than one texel.
  const size_t pitch = size_t(width) * 4;
  for (int y = 0; y < height; ++y)
  {
    const int y0 = y > 0 ? y - 1 : 0, y1 = y + 1 < height ? y + 1 : y;
    const uint8_t* in = source + size_t(y) * pitch;
    uint8_t* out = destination + size_t(y) * pitch;
    const int32_t* chartRow = charts != nullptr ? charts + size_t(y) * width : nullptr;
    for (int x = 0; x < width; ++x)
    {
      const uint8_t* texel = in + size_t(x) * 4;
      if (texel[3] != 0)
      {
        std::memcpy(out + size_t(x) * 4, texel, 4);
        continue;
      }
      const int x0 = x > 0 ? x - 1 : 0, x1 = x + 1 < width ? x + 1 : x;
      Neighbourhood around;
      for (int ny = y0; ny <= y1; ++ny)
      {
        const uint8_t* row = source + size_t(ny) * pitch;
        const int32_t* neighbourCharts = charts != nullptr ? charts + size_t(ny) * width : nullptr;
        for (int nx = x0; nx <= x1; ++nx)
          if (row[nx * 4 + 3] != 0 && (neighbourCharts == nullptr || neighbourCharts[nx] == chartRow[x]))
            around.Add(row + nx * 4);
      }
      around.Write(out + size_t(x) * 4);
    }
  }
}

// Scratch of `bytes` bytes: on the stack when small, else temporary memory.
class ScratchBuffer
{
public:
  // An image of 22 by 22 texels takes 1936 bytes and stays on the stack; 23 by 23 takes 2116 and
  // goes to the heap.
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
  if (charts == nullptr || charts->indices == nullptr || charts->width <= 0 || charts->height <= 0)
    DilateRows(source, destination, width, height, nullptr);
  else if (charts->width == width && charts->height == height)
    DilateRows(source, destination, width, height, charts->indices);
  else
  {
    // A map of another size is read at the scaled place: resample it once.
    ScratchBuffer resampled(size_t(width) * height * sizeof(int32_t));
    auto* indices = reinterpret_cast<int32_t*>(resampled.Data());
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
      {
        // Rounding down keeps the index inside the map: x = 127 of 128 reads column 63 of a map 64
        // wide.
        const int64_t mx = int64_t(x) * charts->width / width, my = int64_t(y) * charts->height / height;
        indices[size_t(y) * width + x] = charts->indices[size_t(my) * charts->width + mx];
      }
    DilateRows(source, destination, width, height, indices);
  }
}

void DownsampleGIImage(uint8_t* pixels, int& width, int& height)
{
  // Halving in place works because no output texel lands on input still to be read. An odd last
  // column or row is dropped: 5 by 5 becomes 2 by 2.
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
    // The size is kept here, so `out` needs room for the full image whatever downsampleCount says.
    std::memcpy(out, image, bytes);
    return;
  }
  ScratchBuffer first(bytes), second(bytes);
  uint8_t* a = first.Data();
  uint8_t* b = second.Data();
  std::memcpy(a, image, bytes);
  // Dilation leaves texels without a usable neighbour unwritten, so b needs defined contents
  // before the first pass.
  std::memset(b, 0, bytes);
  for (int pass = 0; pass < dilatePasses; ++pass)
  {
    DilateGIImage(a, b, width, height, charts);
    std::swap(a, b);
  }
  for (int i = 0; i < downsampleCount; ++i)
    DownsampleGIImage(a, width, height);
  // The size is the halved one by now: 64 by 64 halved twice copies 16 * 16 * 4 = 1024 bytes.
  std::memcpy(out, a, size_t(width) * height * 4);
}

// The bit-exact matrix kernels beside the math library's product, and the
// position-and-normal vertex-transform kernel beside a plain per-vertex loop
// of the same products, each on both fused multiply-add paths, so one run
// gives every ratio.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Kernels/MatrixKernels.h"
#include "Runtime/GfxDevice/Kernels/VertexKernels.h"

namespace
{
// Times 1,024 matrix products per pass through the math library and through the NEON kernel, then
// 10,000 vertex transforms per pass through a plain loop and the strided kernel. Inputs come from
// sines and cosines of the index, so every run and every variant works on the same numbers. The
// kernel benchmarks choose the fused multiply-add path through a setting that outlives the call,
// and put it back to hardware when they finish.
const size_t kCount = 1024;

std::vector<Matrix4x4f> MakeMatrices(float seed)
{
  std::vector<Matrix4x4f> matrices(kCount);
  for (size_t i = 0; i < kCount; ++i)
    for (int e = 0; e < 16; ++e)
      matrices[i].m_Data[e] = std::sin(seed + 0.01f * float(i) + 0.7f * float(e));
  return matrices;
}

void Foundation(benchmark::State& state)
{
  const auto a = MakeMatrices(1), b = MakeMatrices(2);
  std::vector<Matrix4x4f> out(kCount);
  for (auto _ : state)
  {
    for (size_t i = 0; i < kCount; ++i)
      MultiplyMatrices4x4(a[i], b[i], out[i]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}
BENCHMARK(Foundation)->Name("MultiplyMatrices4x4/Foundation");

void Kernel(benchmark::State& state, bool hardware)
{
  // The setting is not tied to this benchmark's state, so it is set before the loop and returned
  // to true at the end; otherwise a software run would carry over into whatever runs next.
  SetMatrixKernelsHardwareFMA(hardware);
  const auto a = MakeMatrices(1), b = MakeMatrices(2);
  std::vector<Matrix4x4f> out(kCount);
  for (auto _ : state)
  {
    for (size_t i = 0; i < kCount; ++i)
      MultiplyMatrices4x4NEON(a[i].m_Data, b[i].m_Data, out[i].m_Data);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
  SetMatrixKernelsHardwareFMA(true);
}
BENCHMARK_CAPTURE(Kernel, HardwareFMA, true)->Name("MultiplyMatrices4x4NEON/HardwareFMA");
BENCHMARK_CAPTURE(Kernel, SoftwareFMA, false)->Name("MultiplyMatrices4x4NEON/SoftwareFMA");

// 10,000 vertices of position, normal and uv (32 bytes) into packed
// position-and-normal records (24 bytes).
const size_t kVertexCount = 10000;
// In bytes, while the buffers hold floats, hence the divisions by 4: one source vertex is 8
// floats.
const uint32_t kSourceStride = 32;

// Source holds 80,000 floats and out 60,000, as each 8-float vertex becomes 6 floats. Both are
// sized by their initialisers before the constructor body fills source.
struct VertexSet
{
  std::vector<float> source = std::vector<float>(kVertexCount * kSourceStride / 4);
  std::vector<float> out = std::vector<float>(kVertexCount * 6);
  Matrix4x4f matrix;
  VertexSet()
  {
    for (size_t i = 0; i < source.size(); ++i)
      source[i] = std::sin(0.01f * float(i));
    for (int e = 0; e < 16; ++e)
      matrix.m_Data[e] = std::cos(0.3f * float(e));
  }
};

// The same products written plainly: position = M (x, y, z, 1), normal = M3 n.
void PlainVertexLoop(benchmark::State& state)
{
  VertexSet set;
  // The matrix is stored by columns, so row r is m[r], m[4 + r], m[8 + r] and m[12 + r]; output x
  // is m[0] * x + m[4] * y + m[8] * z + m[12].
  const float* m = set.matrix.m_Data;
  for (auto _ : state)
  {
    const float* in = set.source.data();
    float* out = set.out.data();
    // The input steps 8 floats and the output 6, which passes over the uv in in[6] and in[7].
    for (size_t v = 0; v < kVertexCount; ++v, in += kSourceStride / 4, out += 6)
    {
      for (int r = 0; r < 3; ++r)
        out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r];
      // The translation in m[12 + r] is left out because a normal is a direction; the result is
      // not scaled back to unit length.
      for (int r = 0; r < 3; ++r)
        out[3 + r] = m[r] * in[3] + m[4 + r] * in[4] + m[8 + r] * in[5];
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kVertexCount);
}
BENCHMARK(PlainVertexLoop)->Name("TransformVertices10k/PlainLoop");

void StridedKernel(benchmark::State& state, bool hardware)
{
  // Set before the kernel is fetched below, so the fetch and the calls run under the same setting.
  SetMatrixKernelsHardwareFMA(hardware);
  VertexSet set;
  const TransformVerticesStridedFunc member = TransformVerticesStridedNEON(6); // position, normal, no extra bytes
  const auto* source = reinterpret_cast<const uint8_t*>(set.source.data());
  for (auto _ : state)
  {
    // The source is given as a begin and an end pointer, 10,000 * 32 = 320,000 bytes apart.
    member(source, source + kVertexCount * kSourceStride, nullptr, set.matrix.m_Data,
           reinterpret_cast<uint8_t*>(set.out.data()), kSourceStride, nullptr);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kVertexCount);
  SetMatrixKernelsHardwareFMA(true);
}
BENCHMARK_CAPTURE(StridedKernel, HardwareFMA, true)->Name("TransformVerticesStridedNEON10k/HardwareFMA");
BENCHMARK_CAPTURE(StridedKernel, SoftwareFMA, false)->Name("TransformVerticesStridedNEON10k/SoftwareFMA");
} // namespace

BENCHMARK_MAIN();

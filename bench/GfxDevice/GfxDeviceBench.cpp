// The bit-exact matrix kernels beside the math library's product, on both
// fused multiply-add paths, so one run gives both ratios.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Kernels/MatrixKernels.h"

namespace
{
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
} // namespace

BENCHMARK_MAIN();

// Matrix products and box transforms over arrays, each beside the plain
// scalar loop a caller would otherwise write, so one run gives the ratio.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rotations.h"

namespace
{
// Runs a matrix or box kernel over 1024 prebuilt inputs in each iteration. The kernel is a
// template parameter of the benchmark, so the library function and its scalar counterpart get the
// same inputs, loop and output array, and their items per second compare directly.
const size_t kCount = 1024;

std::vector<Matrix4x4f> MakeMatrices()
{
    std::vector<Matrix4x4f> matrices(kCount);
    for (size_t i = 0; i < kCount; ++i)
        matrices[i].SetTRS(Vector3f(float(i), 1, 2), EulerToQuaternion(Vector3f(0.01f * i, 0.3f, 0.2f)), Vector3f(1, 2, 3));
    return matrices;
}

std::vector<AABB> MakeBoxes()
{
    std::vector<AABB> boxes(kCount);
    for (size_t i = 0; i < kCount; ++i)
        boxes[i] = AABB(Vector3f(float(i), -1, 2), Vector3f(1, 0.5f + 0.001f * i, 2));
    return boxes;
}

// out must be a different matrix from a and b, because its elements are written while later sums
// still read both inputs.
void ScalarMultiply(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.Get(row, k) * b.Get(k, column);
            out.Get(row, column) = sum;
        }
}

// The eight corners, each transformed and folded into min and max.
void ScalarTransformCorners(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    // The bounds start inverted, so the first corner replaces both of them.
    Vector3f lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    // Bits 0, 1 and 2 of i pick the sign for x, y and z: i = 5 gives +x, -y, +z.
    for (int i = 0; i < 8; ++i)
    {
        Vector3f corner(box.m_Center.x + ((i & 1) ? box.m_Extent.x : -box.m_Extent.x),
                        box.m_Center.y + ((i & 2) ? box.m_Extent.y : -box.m_Extent.y),
                        box.m_Center.z + ((i & 4) ? box.m_Extent.z : -box.m_Extent.z));
        Vector3f p;
        // The corner counts as a point with w = 1, so the translation column is added whole. The
        // bottom row is not read, which limits this to affine matrices.
        for (int r = 0; r < 3; ++r)
            p[r] = m.Get(r, 0) * corner.x + m.Get(r, 1) * corner.y + m.Get(r, 2) * corner.z + m.Get(r, 3);
        lo = Min(lo, p);
        hi = Max(hi, p);
    }
    // Back to centre and half size: bounds of 2 and 6 on an axis give centre 4 and extent 2.
    out = AABB((hi + lo) * 0.5f, (hi - lo) * 0.5f);
}

template <void (*Multiply)(const Matrix4x4f&, const Matrix4x4f&, Matrix4x4f&)>
void BM_MatrixMultiply(benchmark::State& state)
{
    std::vector<Matrix4x4f> a = MakeMatrices(), b = MakeMatrices(), out(kCount);
    for (auto _ : state)
    {
        // b is read backwards, so a[0] meets b[1023] and the two equal arrays do not yield
        // squares.
        for (size_t i = 0; i < kCount; ++i)
            Multiply(a[i], b[kCount - 1 - i], out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}

template <void (*Transform)(const AABB&, const Matrix4x4f&, AABB&)>
void BM_AABBTransform(benchmark::State& state)
{
    std::vector<Matrix4x4f> matrices = MakeMatrices();
    std::vector<AABB> boxes = MakeBoxes(), out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            Transform(boxes[i], matrices[i], out[i]);
        // Exposing the pointer and then clobbering memory forces the stores to out to be made in
        // each iteration.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}
}

BENCHMARK_TEMPLATE(BM_MatrixMultiply, MultiplyMatrices4x4)->Name("MultiplyMatrices4x4");
BENCHMARK_TEMPLATE(BM_MatrixMultiply, ScalarMultiply)->Name("MultiplyMatrices4x4/ScalarLoop");
BENCHMARK_TEMPLATE(BM_AABBTransform, TransformAABBByMatrix)->Name("TransformAABBByMatrix");
BENCHMARK_TEMPLATE(BM_AABBTransform, ScalarTransformCorners)->Name("TransformAABBByMatrix/ScalarCornerLoop");

BENCHMARK_MAIN();

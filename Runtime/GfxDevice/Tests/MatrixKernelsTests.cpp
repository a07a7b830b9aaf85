/*
 * Checks the 4x4 matrix kernels bit for bit against a scalar reference built on std::fma. Matrices
 * are 16 floats in column order, and arrays of them are laid end to end. The parameterised tests
 * run twice, with the hardware FMA switch on and off, and both settings must give the same bits.
 * Outputs that overlap an input are covered as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/Kernels/MatrixKernels.h"

namespace
{

using M = std::vector<float>;

// Elements 0, 5, 10 and 15 are the diagonal.
M Identity()
{
  M m(16, 0.0f);
  for (int i = 0; i < 4; ++i)
    m[5 * i] = 1.0f;
  return m;
}

// Repeatable values of mixed sign and growing size, so that a different order of operations is
// likely to show in the rounding.
M Sample(float seed)
{
  M m(16);
  for (int i = 0; i < 16; ++i)
    m[i] = std::sin(seed + 0.7f * i) * (1.0f + 0.37f * i) + 0.1f * seed;
  return m;
}

// The product by the written rule, volatile-free: std::fma in column order.
M Reference(const M& a, const M& b)
{
  M out(16);
  for (int j = 0; j < 4; ++j)
    for (int r = 0; r < 4; ++r)
    {
      // The first term is a plain rounded product; each of the next three is fused and rounds
      // once. Another order could change the last bit.
      float sum = a[r] * b[4 * j];
      sum = std::fma(a[4 + r], b[4 * j + 1], sum);
      sum = std::fma(a[8 + r], b[4 * j + 2], sum);
      out[4 * j + r] = std::fma(a[12 + r], b[4 * j + 3], sum);
    }
  return out;
}

// Stricter than comparing floats: 0.0 and -0.0 count as different here. The sizes are compared
// first, so memcmp stays within both arrays.
bool SameBits(const M& x, const M& y) { return x.size() == y.size() && std::memcmp(x.data(), y.data(), 4 * x.size()) == 0; }

class MatrixKernelsTest : public ::testing::TestWithParam<bool>
{
protected:
  void SetUp() override { SetMatrixKernelsHardwareFMA(GetParam()); }
  // The switch is global, so it goes back to true whichever value the test ran with.
  void TearDown() override { SetMatrixKernelsHardwareFMA(true); }
};

INSTANTIATE_TEST_SUITE_P(HardwareAndSoftwareFMA, MatrixKernelsTest, ::testing::Bool());

TEST_P(MatrixKernelsTest, ProductsAreBitExact)
{
  const M a = Sample(1.0f), b = Sample(2.5f);
  // The in-place rows pass the output as one of the inputs, so a kernel that stored a column
  // before it had read all it needs would fail them.
  const struct
  {
    const char* what;
    M result;
    M expected;
  } cases[] = {
      {"identity x B", [&] { M out(16); MultiplyMatrices4x4NEON(Identity().data(), b.data(), out.data()); return out; }(), b},
      {"A x B", [&] { M out(16); MultiplyMatrices4x4NEON(a.data(), b.data(), out.data()); return out; }(), Reference(a, b)},
      {"out = A", [&] { M x = a; MultiplyMatrices4x4NEON(x.data(), b.data(), x.data()); return x; }(), Reference(a, b)},
      {"out = B", [&] { M x = b; MultiplyMatrices4x4NEON(a.data(), x.data(), x.data()); return x; }(), Reference(a, b)},
      {"transpose twice", [&] { M x = a; TransposeMatrix4x4NEON(x.data(), x.data()); TransposeMatrix4x4NEON(x.data(), x.data()); return x; }(), a},
      {"copy", [&] { M x(16); CopyMatrix4x4NEON(a.data(), x.data()); return x; }(), a},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(SameBits(c.result, c.expected)) << c.what;
}

// Column 0, row 0 of a product whose fused sum differs in the last bit from
// the plainly rounded left-to-right sum.
TEST_P(MatrixKernelsTest, FusedOrderShowsInTheLastBit)
{
  M a(16, 0.0f), b = Identity();
  // With e = 2^-23, a[0] * b[0] rounds to 1 + 2e and a[4] * b[1] is exactly -(1 + e - 2e^2).
  // Fused, the sum is e + 2e^2. Rounded first, the product becomes -(1 + e) and the sum is just e.
  a[0] = 1.0f + std::ldexp(1.0f, -23);
  a[4] = 1.0f - std::ldexp(1.0f, -23);
  b[0] = 1.0f + std::ldexp(1.0f, -23);
  b[1] = -1.0f - std::ldexp(1.0f, -22);
  M out(16);
  MultiplyMatrices4x4NEON(a.data(), b.data(), out.data());
  const float fused = std::fma(a[4], b[1], a[0] * b[0]);
  // volatile forces the product to be rounded on its own; otherwise the compiler could fuse it
  // with the addition below and both sums would agree.
  volatile float product = a[4] * b[1];
  const float plain = a[0] * b[0] + product;
  EXPECT_NE(fused, plain);
  EXPECT_EQ(out[0], fused);
}

TEST_P(MatrixKernelsTest, ArraysAndTheWithBaseArrayInPlace)
{
  const M m = Sample(0.3f);
  M p, q;
  for (int i = 0; i < 3; ++i)
  {
    const M pi = Sample(1.0f + i), qi = Sample(5.0f - i);
    p.insert(p.end(), pi.begin(), pi.end());
    q.insert(q.end(), qi.begin(), qi.end());
  }
  M expected;
  for (int i = 0; i < 3; ++i)
  {
    const M pi(p.begin() + 16 * i, p.begin() + 16 * i + 16), qi(q.begin() + 16 * i, q.begin() + 16 * i + 16);
    // The base is multiplied by p first and the result by q. Grouping it the other way is equal on
    // paper but can round differently.
    const M e = Reference(Reference(m, pi), qi);
    expected.insert(expected.end(), e.begin(), e.end());
  }
  M inPlace = p;
  // The output is the p array itself, so each p matrix has to be used before its slot is
  // overwritten.
  MultiplyMatrixArrayWithBase4x4NEON(m.data(), inPlace.data(), q.data(), inPlace.data(), 3);
  EXPECT_TRUE(SameBits(inPlace, expected));

  M one = M(p.begin(), p.begin() + 16);
  M out(16);
  // An array of one, written to a separate output, must match the first result of the longer run.
  MultiplyMatrixArrayWithBase4x4NEON(m.data(), one.data(), q.data(), out.data(), 1);
  EXPECT_TRUE(SameBits(out, M(expected.begin(), expected.begin() + 16)));

  M products(48);
  MultiplyMatrixArray4x4NEON(p.data(), q.data(), products.data(), 3);
  // Compares the third product, floats 32 to 47, which is right only if both inputs and the output
  // advance by 16 floats per matrix.
  EXPECT_TRUE(SameBits(M(products.begin() + 32, products.end()),
                       Reference(M(p.begin() + 32, p.end()), M(q.begin() + 32, q.end()))));
}

} // namespace

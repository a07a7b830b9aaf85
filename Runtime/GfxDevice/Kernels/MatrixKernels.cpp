// Built with -ffp-contract=off: the compiler must not fuse or split any
// multiply-add beyond the std::fma calls written here.
#include "Runtime/GfxDevice/Kernels/MatrixKernels.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{

struct Matrix
{
  float v[16];
};

// memcpy asks nothing of the source's alignment, and working on copies lets an output overlap its
// inputs.
inline Matrix Load(const float* source)
{
  Matrix m;
  std::memcpy(m.v, source, sizeof(m.v));
  return m;
}

inline void Store(const Matrix& m, float* destination) { std::memcpy(destination, m.v, sizeof(m.v)); }

// out.cj = fma(A.c3, b.w, fma(A.c2, b.z, fma(A.c1, b.y, A.c0 * b.x))).
[[gnu::always_inline]] inline Matrix Product(const Matrix& a, const Matrix& b)
{
  Matrix out;
  for (int j = 0; j < 4; ++j)
  {
    const float* column = b.v + 4 * j;
    for (int r = 0; r < 4; ++r)
    {
      // Row r of A times column j of B: out.v[6] (j = 1, r = 2) adds a.v[2] * b.v[4], a.v[6] *
      // b.v[5], a.v[10] * b.v[6] and a.v[14] * b.v[7] in that order. Another order could round
      // differently and change the bits.
      float sum = a.v[r] * column[0];
      sum = std::fma(a.v[4 + r], column[1], sum);
      sum = std::fma(a.v[8 + r], column[2], sum);
      sum = std::fma(a.v[12 + r], column[3], sum);
      out.v[4 * j + r] = sum;
    }
  }
  return out;
}

[[gnu::always_inline]] inline void MultiplyBody(const float* a, const float* b, float* out)
{
  Store(Product(Load(a), Load(b)), out);
}

[[gnu::always_inline]] inline void ArrayWithBaseBody(const float* m, const float* p, const float* q, float* out,
                                                      int count)
{
  const Matrix base = Load(m);
  Matrix next = Load(p);
  // With count 3 the read-ahead takes p[1], p[2] and p[2] again, so nothing past the last matrix
  // is read.
  for (int i = 0; i < count; ++i)
  {
    const Matrix current = next;
    // Read ahead before the store, held at the last element, so out may be p.
    next = Load(p + 16 * (i + 1 < count ? i + 1 : i));
    Store(Product(Product(base, current), Load(q + 16 * i)), out + 16 * i);
  }
}

#if defined(__x86_64__)
// The hardware path keeps a matrix as four column registers and computes a
// whole output column per step: each lane takes exactly the scalar sequence
// above (one multiply, then three fused multiply-adds), so the bits match.
struct Columns
{
  __m128 c[4];
};

[[gnu::target("fma"), gnu::always_inline]] inline Columns LoadColumns(const float* source)
{
  return {{_mm_loadu_ps(source), _mm_loadu_ps(source + 4), _mm_loadu_ps(source + 8), _mm_loadu_ps(source + 12)}};
}

[[gnu::target("fma"), gnu::always_inline]] inline void StoreColumns(const Columns& m, float* destination)
{
  for (int j = 0; j < 4; ++j)
    _mm_storeu_ps(destination + 4 * j, m.c[j]);
}

// The shuffle needs its lanes as a compile-time constant, so the lane is a template argument and
// not a parameter.
template <int Lane>
[[gnu::target("fma"), gnu::always_inline]] inline __m128 Broadcast(__m128 column)
{
  return _mm_shuffle_ps(column, column, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

[[gnu::target("fma"), gnu::always_inline]] inline Columns ProductColumns(const Columns& a, const Columns& b)
{
  Columns out;
  for (int j = 0; j < 4; ++j)
  {
    __m128 sum = _mm_mul_ps(a.c[0], Broadcast<0>(b.c[j]));
    sum = _mm_fmadd_ps(a.c[1], Broadcast<1>(b.c[j]), sum);
    sum = _mm_fmadd_ps(a.c[2], Broadcast<2>(b.c[j]), sum);
    sum = _mm_fmadd_ps(a.c[3], Broadcast<3>(b.c[j]), sum);
    out.c[j] = sum;
  }
  return out;
}

// Contains fused multiply-add instructions, so it may run only after the CPU check, through
// gMultiply. The target attribute allows them in this function alone.
[[gnu::target("fma")]] void MultiplyHardware(const float* a, const float* b, float* out)
{
  StoreColumns(ProductColumns(LoadColumns(a), LoadColumns(b)), out);
}

[[gnu::target("fma")]] void ArrayWithBaseHardware(const float* m, const float* p, const float* q, float* out,
                                                  int count)
{
  // The same read-ahead order as the portable body, so the two agree on aliasing.
  const Columns base = LoadColumns(m);
  Columns next = LoadColumns(p);
  for (int i = 0; i < count; ++i)
  {
    const Columns current = next;
    next = LoadColumns(p + 16 * (i + 1 < count ? i + 1 : i));
    StoreColumns(ProductColumns(ProductColumns(base, current), LoadColumns(q + 16 * i)), out + 16 * i);
  }
}
void MultiplySoftware(const float* a, const float* b, float* out) { MultiplyBody(a, b, out); }
void ArrayWithBaseSoftware(const float* m, const float* p, const float* q, float* out, int count)
{
  ArrayWithBaseBody(m, p, q, out, count);
}

// These variables are initialised in the order written, so the CPU check must stay above the flag
// and the pointers that read it.
const bool kCpuHasFMA = __builtin_cpu_supports("fma");
bool gHardwareFMA = kCpuHasFMA;
using MultiplyFunction = void (*)(const float*, const float*, float*);
using ArrayWithBaseFunction = void (*)(const float*, const float*, const float*, float*, int);
MultiplyFunction gMultiply = kCpuHasFMA ? &MultiplyHardware : &MultiplySoftware;
ArrayWithBaseFunction gArrayWithBase = kCpuHasFMA ? &ArrayWithBaseHardware : &ArrayWithBaseSoftware;

void SelectPath(bool hardware)
{
  // Asking for hardware on a CPU without it leaves the software path in use. The flag must change
  // together with the pointers, because the vertex kernels choose their own functions by it.
  gHardwareFMA = hardware && kCpuHasFMA;
  gMultiply = gHardwareFMA ? &MultiplyHardware : &MultiplySoftware;
  gArrayWithBase = gHardwareFMA ? &ArrayWithBaseHardware : &ArrayWithBaseSoftware;
}
#else
// Other targets (the phone's 64-bit Arm among them) always have the instruction.
bool gHardwareFMA = true;
// There is no second path here, so a request for software is ignored and the flag stays true.
void SelectPath(bool) {}
void gMultiply(const float* a, const float* b, float* out) { MultiplyBody(a, b, out); }
void gArrayWithBase(const float* m, const float* p, const float* q, float* out, int count)
{
  ArrayWithBaseBody(m, p, q, out, count);
}
#endif

} // namespace

// memmove keeps the copy right even when the two matrices overlap.
void CopyMatrix4x4NEON(const float* source, float* destination) { std::memmove(destination, source, 64); }

void TransposeMatrix4x4NEON(const float* source, float* destination)
{
  // The local copy is what allows transposing in place: t.v[1] takes m.v[4] and t.v[4] takes
  // m.v[1], so direct writes would lose elements still to be read.
  const Matrix m = Load(source);
  Matrix t;
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 4; ++i)
      t.v[4 * k + i] = m.v[k + 4 * i];
  Store(t, destination);
}

void MultiplyMatrices4x4NEON(const float* a, const float* b, float* out) { gMultiply(a, b, out); }

void MultiplyMatrixArray4x4NEON(const float* a, const float* b, float* out, int count)
{
  int i = 0;
  // The test comes after the first product, so a count of 0 would still read and write one matrix.
  // Both factors are loaded before their product is stored, so out may be a or b.
  do
  {
    gMultiply(a + 16 * i, b + 16 * i, out + 16 * i);
  } while (++i < count);
}

void MultiplyMatrixArrayWithBase4x4NEON(const float* m, const float* p, const float* q, float* out, int count)
{
  // A count below 1 is raised to 1, so one matrix is read and written even then.
  gArrayWithBase(m, p, q, out, count < 1 ? 1 : count);
}

bool MatrixKernelsUseHardwareFMA() { return gHardwareFMA; }

// Vertex functions fetched earlier keep the path they were picked with; only later fetches follow
// the change.
void SetMatrixKernelsHardwareFMA(bool enable) { SelectPath(enable); }

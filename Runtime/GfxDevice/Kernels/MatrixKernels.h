#pragma once
// Vector kernels for 4x4 float matrices (column-major, 16 floats, 4-byte
// alignment is enough). Results are bit-exact: every output column is
//   fma(A.c3, b.w, fma(A.c2, b.z, fma(A.c1, b.y, A.c0 * b.x)))
// with one rounding per step, whatever the CPU. The fused multiply-add
// instruction is used where the CPU has it (chosen at run time), a
// correctly rounded software one elsewhere; both give the same bits.
//
// Threading: pure functions; no allocation.

void CopyMatrix4x4NEON(const float* source, float* destination);
// source and destination may be the same.
void TransposeMatrix4x4NEON(const float* source, float* destination);
// out = a x b; out may be a or b.
void MultiplyMatrices4x4NEON(const float* a, const float* b, float* out);
// out[i] = a[i] x b[i] for i < count; count must be at least 1.
void MultiplyMatrixArray4x4NEON(const float* a, const float* b, float* out, int count);
// out[i] = (m x p[i]) x q[i] for i < count (count >= 1); out may be p.
void MultiplyMatrixArrayWithBase4x4NEON(const float* m, const float* p, const float* q, float* out, int count);

// True when the hardware fused multiply-add path is in use.
bool MatrixKernelsUseHardwareFMA();
// Chooses the hardware path (when the CPU has it) or the software one, for
// these kernels and the vertex kernels alike; for tests and benchmarks that
// compare the two. Not thread-safe: call it while
// no kernel runs.
void SetMatrixKernelsHardwareFMA(bool enable);

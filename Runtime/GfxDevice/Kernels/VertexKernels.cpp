// Built with -ffp-contract=off: the compiler must not fuse or split any
// multiply-add beyond the fused ones written here.
#include "Runtime/GfxDevice/Kernels/VertexKernels.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "Runtime/GfxDevice/Kernels/MatrixKernels.h"

namespace
{

#define KERNEL_INLINE [[gnu::always_inline]] inline

// Four float lanes: a matrix column, or a transformed vector.
#if defined(__x86_64__)
using Vec = __m128;
#else
typedef float Vec __attribute__((vector_size(16)));
#endif

KERNEL_INLINE Vec Splat(float s) { return Vec{s, s, s, s}; }
KERNEL_INLINE void Load(float* out, const uint8_t* source, size_t floats) { std::memcpy(out, source, 4 * floats); }
KERNEL_INLINE void LoadColumns(Vec* columns, const float* matrix) { std::memcpy(columns, matrix, 64); }
KERNEL_INLINE void Store(uint8_t*& destination, const void* values, size_t bytes)
{
  std::memcpy(destination, values, bytes);
  destination += bytes;
}

template <int Bones>
struct InfluenceRecord;
template <>
struct InfluenceRecord<1>
{
  using Type = int32_t;
};
template <>
struct InfluenceRecord<2>
{
  using Type = BoneInfluence2;
};
template <>
struct InfluenceRecord<4>
{
  using Type = BoneInfluence;
};

KERNEL_INLINE const float* Bone(const float* bones, int32_t index) { return bones + 16 * size_t(uint32_t(index)); }

// The correctly rounded fused multiply-add of the C library, lane by lane.
namespace software
{
KERNEL_INLINE Vec Fma(Vec c, float s, Vec acc)
{
  return Vec{std::fma(c[0], s, acc[0]), std::fma(c[1], s, acc[1]), std::fma(c[2], s, acc[2]),
             std::fma(c[3], s, acc[3])};
}
#include "Runtime/GfxDevice/Kernels/VertexKernelsBody.inc"
} // namespace software

#if defined(__x86_64__)
// The instruction, four lanes at once; used only where the CPU has it.
#pragma GCC push_options
#pragma GCC target("fma")
namespace hardware
{
KERNEL_INLINE Vec Fma(Vec c, float s, Vec acc) { return _mm_fmadd_ps(c, _mm_set1_ps(s), acc); }
#include "Runtime/GfxDevice/Kernels/VertexKernelsBody.inc"
} // namespace hardware
#pragma GCC pop_options
#else
// Other targets (the phone's 64-bit Arm among them) always have the instruction.
namespace hardware = software;
#endif

} // namespace

TransformVerticesStridedFunc TransformVerticesStridedNEON(int index)
{
  if (index < 0 || index >= kTransformVerticesStridedMemberCount)
    return nullptr;
  return MatrixKernelsUseHardwareFMA() ? hardware::kStrided[index] : software::kStrided[index];
}

uint32_t TransformVerticesStridedOutputSize(int index)
{
  static constexpr uint32_t kChannelBytes[kStridedChannelSetCount] = {12, 24, 40};
  return kChannelBytes[index / kStridedExtraSteps] + 4 * (index % kStridedExtraSteps);
}

TransformSpriteVerticesFunc TransformSpriteVerticesNEON(SpriteVertexMember member)
{
  return MatrixKernelsUseHardwareFMA() ? hardware::kSprite[member] : software::kSprite[member];
}

namespace
{
int SkinRow(int bonesPerVertex) { return bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : -1; }
} // namespace

SkinVerticesFunc SkinVerticesNEON(int bonesPerVertex, SkinChannels channels)
{
  const int row = SkinRow(bonesPerVertex);
  if (row < 0)
    return nullptr;
  return MatrixKernelsUseHardwareFMA() ? hardware::kSkin[row][channels] : software::kSkin[row][channels];
}

SkinVerticesStridedFunc SkinVerticesStrided(int bonesPerVertex, SkinChannels channels)
{
  const int row = SkinRow(bonesPerVertex);
  if (row < 0)
    return nullptr;
  return MatrixKernelsUseHardwareFMA() ? hardware::kSkinStrided[row][channels] : software::kSkinStrided[row][channels];
}

// Built with -ffp-contract=off: the compiler must not fuse or split any
// multiply-add beyond the std::fma calls written here.
#include "Runtime/GfxDevice/Kernels/VertexKernels.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/GfxDevice/Kernels/MatrixKernels.h"

namespace
{

#define KERNEL_INLINE [[gnu::always_inline]] inline

KERNEL_INLINE void Load(float* out, const uint8_t* source, size_t floats) { std::memcpy(out, source, 4 * floats); }
KERNEL_INLINE void Store(uint8_t*& destination, const void* values, size_t bytes)
{
  std::memcpy(destination, values, bytes);
  destination += bytes;
}

// The rules, on the x, y and z lanes (the only ones stored).
KERNEL_INLINE void PositionP1(const float* m, const float* v, float* out)
{
  for (int r = 0; r < 3; ++r)
  {
    float t = std::fma(m[r], v[0], m[12 + r]);
    t = t + m[4 + r] * v[1];
    out[r] = t + m[8 + r] * v[2];
  }
}

KERNEL_INLINE void PositionP2(const float* m, const float* v, float* out)
{
  for (int r = 0; r < 3; ++r)
    out[r] = std::fma(m[8 + r], v[2], std::fma(m[4 + r], v[1], std::fma(m[r], v[0], m[12 + r])));
}

KERNEL_INLINE void PositionP3(const float* m, const float* v, float* out)
{
  for (int r = 0; r < 3; ++r)
    out[r] = std::fma(m[8 + r], v[2], std::fma(m[4 + r], v[1], m[r] * v[0])) + m[12 + r];
}

KERNEL_INLINE void DirectionD(const float* m, const float* v, float* out)
{
  for (int r = 0; r < 3; ++r)
    out[r] = std::fma(m[8 + r], v[2], std::fma(m[4 + r], v[1], m[r] * v[0]));
}

// A tangent: xyz by rule D, w copied.
KERNEL_INLINE void StoreTangent(uint8_t*& destination, const float* m, const uint8_t* source)
{
  float tangent[4], out[4];
  Load(tangent, source, 4);
  DirectionD(m, tangent, out);
  out[3] = tangent[3];
  Store(destination, out, 16);
}

// --- Strided ------------------------------------------------------------------

template <int Set, int Extra>
KERNEL_INLINE void StridedBody(const uint8_t* positions, const uint8_t* positionsEnd, const uint8_t* extra,
                               const float* matrix, uint8_t* destination, uint32_t stride, const uint8_t* tangents)
{
  float m[16];
  std::memcpy(m, matrix, sizeof(m));
  do
  {
    float in[3], out[3];
    Load(in, positions, 3);
    if constexpr (Set == 0)
      PositionP1(m, in, out);
    else
      PositionP2(m, in, out);
    Store(destination, out, 12);
    if constexpr (Set >= 1)
    {
      Load(in, positions + 12, 3);
      DirectionD(m, in, out);
      Store(destination, out, 12);
    }
    if constexpr (Extra > 0)
    {
      Store(destination, extra, Extra);
      extra += stride;
    }
    if constexpr (Set == 2)
    {
      StoreTangent(destination, m, tangents);
      tangents += stride;
    }
    positions += stride;
  } while (positions < positionsEnd);
}

// --- Sprites ------------------------------------------------------------------

template <int Member>
KERNEL_INLINE void SpriteBody(const uint8_t* source, const uint8_t* sourceEnd, const float* matrix,
                              uint8_t* destination, uint32_t color)
{
  float m[16];
  std::memcpy(m, matrix, sizeof(m));
  // The sprite plane faces -C2; its tangent runs along C0.
  const float normal[3] = {-m[8], -m[9], -m[10]};
  const float tangent[4] = {m[0], m[1], m[2], -1.0f};
  do
  {
    float in[3], out[3];
    Load(in, source, 3);
    PositionP1(m, in, out);
    Store(destination, out, 12);
    if constexpr (Member >= kSpriteVertexNormal)
      Store(destination, normal, 12);
    Store(destination, &color, 4);
    Store(destination, source + 12, 8);
    if constexpr (Member == kSpriteVertexNormalTangent)
      Store(destination, tangent, 16);
    source += 20;
  } while (source < sourceEnd);
}

// --- Skinning -----------------------------------------------------------------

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

// Blends the bone matrices column by column, translation included.
template <int Bones>
KERNEL_INLINE void BlendBones(const float* bones, const uint8_t* record, float* m)
{
  typename InfluenceRecord<Bones>::Type influence;
  std::memcpy(&influence, record, sizeof(influence));
  if constexpr (Bones == 1)
  {
    std::memcpy(m, Bone(bones, influence), 64);
  }
  else
  {
    const float* b0 = Bone(bones, influence.boneIndex[0]);
    const float* b1 = Bone(bones, influence.boneIndex[1]);
    for (int e = 0; e < 16; ++e)
    {
      float sum = std::fma(b1[e], influence.weight[1], b0[e] * influence.weight[0]);
      if constexpr (Bones == 4)
      {
        sum = std::fma(Bone(bones, influence.boneIndex[2])[e], influence.weight[2], sum);
        sum = std::fma(Bone(bones, influence.boneIndex[3])[e], influence.weight[3], sum);
      }
      m[e] = sum;
    }
  }
}

template <int Bones, int Channels>
KERNEL_INLINE void SkinBody(const float* bones, const uint8_t* source, const uint8_t* sourceEnd,
                            const void* influences, uint8_t* destination)
{
  constexpr size_t kVertexSize = Channels == kSkinPosition ? 12 : Channels == kSkinPositionNormal ? 24 : 40;
  const uint8_t* record = static_cast<const uint8_t*>(influences);
  do
  {
    float m[16], in[3], out[3];
    BlendBones<Bones>(bones, record, m);
    Load(in, source, 3);
    PositionP3(m, in, out);
    Store(destination, out, 12);
    if constexpr (Channels >= kSkinPositionNormal)
    {
      Load(in, source + 12, 3);
      DirectionD(m, in, out);
      Store(destination, out, 12);
    }
    if constexpr (Channels == kSkinPositionNormalTangent)
      StoreTangent(destination, m, source + 24);
    source += kVertexSize;
    record += sizeof(typename InfluenceRecord<Bones>::Type);
  } while (source < sourceEnd);
}

// --- Members on both fused multiply-add paths ------------------------------------

// Each member exists twice: compiled for the hardware instruction and for the
// software routine. The bodies are the same, so are the bits.
#if defined(__x86_64__)
#define KERNEL_HARDWARE [[gnu::target("fma")]]
#else
#define KERNEL_HARDWARE
#endif

template <int Set, int Extra>
KERNEL_HARDWARE void StridedHardware(const uint8_t* p, const uint8_t* e, const uint8_t* x, const float* m, uint8_t* d,
                                     uint32_t s, const uint8_t* t)
{
  StridedBody<Set, Extra>(p, e, x, m, d, s, t);
}
template <int Set, int Extra>
void StridedSoftware(const uint8_t* p, const uint8_t* e, const uint8_t* x, const float* m, uint8_t* d, uint32_t s,
                     const uint8_t* t)
{
  StridedBody<Set, Extra>(p, e, x, m, d, s, t);
}

template <int Member>
KERNEL_HARDWARE void SpriteHardware(const uint8_t* s, const uint8_t* e, const float* m, uint8_t* d, uint32_t c)
{
  SpriteBody<Member>(s, e, m, d, c);
}
template <int Member>
void SpriteSoftware(const uint8_t* s, const uint8_t* e, const float* m, uint8_t* d, uint32_t c)
{
  SpriteBody<Member>(s, e, m, d, c);
}

template <int Bones, int Channels>
KERNEL_HARDWARE void SkinHardware(const float* b, const uint8_t* s, const uint8_t* e, const void* i, uint8_t* d)
{
  SkinBody<Bones, Channels>(b, s, e, i, d);
}
template <int Bones, int Channels>
void SkinSoftware(const float* b, const uint8_t* s, const uint8_t* e, const void* i, uint8_t* d)
{
  SkinBody<Bones, Channels>(b, s, e, i, d);
}

template <bool Hardware, size_t... I>
constexpr std::array<TransformVerticesStridedFunc, sizeof...(I)> StridedTable(std::index_sequence<I...>)
{
  if constexpr (Hardware)
    return {&StridedHardware<I / kStridedExtraSteps, 4 * (I % kStridedExtraSteps)>...};
  else
    return {&StridedSoftware<I / kStridedExtraSteps, 4 * (I % kStridedExtraSteps)>...};
}
constexpr auto kStridedHardware = StridedTable<true>(std::make_index_sequence<kTransformVerticesStridedMemberCount>());
constexpr auto kStridedSoftware = StridedTable<false>(std::make_index_sequence<kTransformVerticesStridedMemberCount>());

constexpr TransformSpriteVerticesFunc kSpriteHardware[3] = {&SpriteHardware<0>, &SpriteHardware<1>,
                                                            &SpriteHardware<2>};
constexpr TransformSpriteVerticesFunc kSpriteSoftware[3] = {&SpriteSoftware<0>, &SpriteSoftware<1>,
                                                            &SpriteSoftware<2>};

// Rows: 1, 2, 4 bones.
constexpr SkinVerticesFunc kSkinHardware[3][3] = {
    {&SkinHardware<1, 0>, &SkinHardware<1, 1>, &SkinHardware<1, 2>},
    {&SkinHardware<2, 0>, &SkinHardware<2, 1>, &SkinHardware<2, 2>},
    {&SkinHardware<4, 0>, &SkinHardware<4, 1>, &SkinHardware<4, 2>},
};
constexpr SkinVerticesFunc kSkinSoftware[3][3] = {
    {&SkinSoftware<1, 0>, &SkinSoftware<1, 1>, &SkinSoftware<1, 2>},
    {&SkinSoftware<2, 0>, &SkinSoftware<2, 1>, &SkinSoftware<2, 2>},
    {&SkinSoftware<4, 0>, &SkinSoftware<4, 1>, &SkinSoftware<4, 2>},
};

} // namespace

TransformVerticesStridedFunc TransformVerticesStridedNEON(int index)
{
  if (index < 0 || index >= kTransformVerticesStridedMemberCount)
    return nullptr;
  return MatrixKernelsUseHardwareFMA() ? kStridedHardware[index] : kStridedSoftware[index];
}

uint32_t TransformVerticesStridedOutputSize(int index)
{
  static constexpr uint32_t kChannelBytes[kStridedChannelSetCount] = {12, 24, 40};
  return kChannelBytes[index / kStridedExtraSteps] + 4 * (index % kStridedExtraSteps);
}

TransformSpriteVerticesFunc TransformSpriteVerticesNEON(SpriteVertexMember member)
{
  return MatrixKernelsUseHardwareFMA() ? kSpriteHardware[member] : kSpriteSoftware[member];
}

SkinVerticesFunc SkinVerticesNEON(int bonesPerVertex, SkinChannels channels)
{
  const int row = bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : -1;
  if (row < 0)
    return nullptr;
  return MatrixKernelsUseHardwareFMA() ? kSkinHardware[row][channels] : kSkinSoftware[row][channels];
}

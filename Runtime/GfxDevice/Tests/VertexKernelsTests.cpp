/*
 * Compares the NEON vertex kernels bit for bit with plain scalar models of their arithmetic.
 * MakeSource fills a vertex stream, RunStrided or Skin sends it through a kernel into an output of
 * exact size, and ModelPosition and ModelDirection give the expected floats. Since the order of
 * multiplications and additions decides the last bits, each kernel family is held to its own rule.
 * The tests run once with hardware FMA and once without, a global switch that the fixture sets and
 * resets. The last tests cover the functions that choose between kernel and scalar loop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Kernels/MatrixKernels.h"
#include "Runtime/GfxDevice/Kernels/VertexKernels.h"
#include "Runtime/GfxDevice/VertexTransform.h"

namespace vertex_kernels_tests
{

using Bytes = std::vector<uint8_t>;

// Copies bytes, so `at` needs no alignment; the caller must keep at + sizeof(value) inside the
// vector.
template <typename T>
void Put(Bytes& bytes, size_t at, const T& value)
{
  std::memcpy(bytes.data() + at, &value, sizeof(value));
}
float FloatAt(const Bytes& bytes, size_t at)
{
  float value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
std::vector<float> FloatsAt(const Bytes& bytes, size_t at, size_t count)
{
  std::vector<float> values(count);
  std::memcpy(values.data(), bytes.data() + at, 4 * count);
  return values;
}

// Varied values with fractional bits in every lane, so rounding shows.
float Wobble(int i) { return std::sin(0.37f * float(i) + 0.11f) * (1.0f + 0.13f * float(i % 7)); }

// Relies on a default-made matrix being the identity. Storage is by columns, so the translation
// sits in elements 12 to 14.
Matrix4x4f Translation(float x, float y, float z)
{
  Matrix4x4f m;
  m.m_Data[12] = x;
  m.m_Data[13] = y;
  m.m_Data[14] = z;
  return m;
}

// The seed picks where in the wobble sequence the matrix starts: 2.0 begins at Wobble(20). The
// bottom row is filled as well, although the models read only the upper three rows.
Matrix4x4f Sample(float seed)
{
  Matrix4x4f m;
  for (int i = 0; i < 16; ++i)
    m.m_Data[i] = Wobble(i + int(seed * 10));
  return m;
}

// Independent model of the written rules, for whole-record comparison.
void ModelPosition(int rule, const float* m, const float* v, float* out)
{
  for (int r = 0; r < 3; ++r)
  {
    // The three rules agree in exact arithmetic but round differently. Rule 1 fuses only the first
    // product with the translation, rule 2 starts from the translation and fuses every step, and
    // rule 3 adds the translation last. Reordering any of them breaks the bitwise comparisons.
    if (rule == 1)
      out[r] = (std::fma(m[r], v[0], m[12 + r]) + m[4 + r] * v[1]) + m[8 + r] * v[2];
    else if (rule == 2)
      out[r] = std::fma(m[8 + r], v[2], std::fma(m[4 + r], v[1], std::fma(m[r], v[0], m[12 + r])));
    else
      out[r] = std::fma(m[8 + r], v[2], std::fma(m[4 + r], v[1], m[r] * v[0])) + m[12 + r];
  }
}
// Takes no translation and does not normalise, so a scaling matrix changes the length of the
// result.
void ModelDirection(const float* m, const float* v, float* out)
{
  for (int r = 0; r < 3; ++r)
    out[r] = std::fma(m[8 + r], v[2], std::fma(m[4 + r], v[1], m[r] * v[0]));
}

// A source of `count` vertices of `stride` bytes, all wobbly floats: the
// runs read the position at 0, the normal at 12 and extras and tangents
// where they say.
Bytes MakeSource(size_t count, uint32_t stride)
{
  Bytes source(count * stride);
  // Fills whole floats only, so count * stride should be a multiple of 4; leftover bytes would
  // stay zero.
  for (size_t i = 0; i < source.size() / 4; ++i)
    Put(source, 4 * i, Wobble(int(i)));
  return source;
}

// The member number holds both the channel set and the amount of extra bytes; ModelStrided shows
// how it splits. Extras and tangents are read with the same stride as the positions.
struct StridedRun
{
  int member;
  uint32_t stride;
  uint32_t extraAt;   // bytes into the vertex
  uint32_t tangentAt; // bytes into the vertex
};

Bytes RunStrided(const StridedRun& run, const Bytes& source, size_t count, const Matrix4x4f& m)
{
  Bytes out(count * TransformVerticesStridedOutputSize(run.member)); // exact size: ASan sees any overrun
  TransformVerticesStridedNEON(run.member)(source.data(), source.data() + count * run.stride,
                                           source.data() + run.extraAt, m.m_Data, out.data(), run.stride,
                                           source.data() + run.tangentAt);
  return out;
}

Bytes ModelStrided(const StridedRun& run, const Bytes& source, size_t count, const Matrix4x4f& m)
{
  // The quotient is the channel set: 0 is position, 1 adds the normal, 2 adds the tangent. The
  // remainder counts extra 4-byte words. Member 8 is set 1 with two words, so it writes 12 + 12 +
  // 8 = 32 bytes per vertex.
  const int set = run.member / kStridedExtraSteps;
  const uint32_t extra = 4 * (run.member % kStridedExtraSteps);
  Bytes out;
  for (size_t i = 0; i < count; ++i)
  {
    const uint8_t* v = source.data() + i * run.stride;
    float in[4], p[4];
    std::memcpy(in, v, 12);
    // Position-only members follow rule 1 and those with a normal follow rule 2, so the set also
    // decides the rounding.
    ModelPosition(set == 0 ? 1 : 2, m.m_Data, in, p);
    out.insert(out.end(), reinterpret_cast<uint8_t*>(p), reinterpret_cast<uint8_t*>(p) + 12);
    if (set >= 1)
    {
      std::memcpy(in, v + 12, 12);
      ModelDirection(m.m_Data, in, p);
      out.insert(out.end(), reinterpret_cast<uint8_t*>(p), reinterpret_cast<uint8_t*>(p) + 12);
    }
    // The extra bytes go between the normal and the tangent, whatever their place in the source
    // vertex.
    out.insert(out.end(), v + run.extraAt, v + run.extraAt + extra);
    if (set == 2)
    {
      std::memcpy(in, v + run.tangentAt, 16);
      ModelDirection(m.m_Data, in, p);
      // The tangent's w is copied untouched, since the matrix applies to xyz only.
      p[3] = in[3];
      out.insert(out.end(), reinterpret_cast<uint8_t*>(p), reinterpret_cast<uint8_t*>(p) + 16);
    }
  }
  return out;
}

// The parameter turns hardware FMA on or off for the matrix kernels. The setting outlives a test,
// so TearDown puts it back to true for whatever runs next.
class VertexKernelsTest : public ::testing::TestWithParam<bool>
{
protected:
  void SetUp() override { SetMatrixKernelsHardwareFMA(GetParam()); }
  void TearDown() override { SetMatrixKernelsHardwareFMA(true); }
};

INSTANTIATE_TEST_SUITE_P(HardwareAndSoftwareFMA, VertexKernelsTest, ::testing::Bool());

// Every strided member against the rules, on wobbly data and a wobbly matrix,
// into exact-size destinations.
TEST_P(VertexKernelsTest, EveryStridedMemberFollowsItsRulesBitForBit)
{
  const size_t count = 5;
  const uint32_t stride = 64;
  const Bytes source = MakeSource(count, stride);
  for (int member = 0; member < kTransformVerticesStridedMemberCount; ++member)
  {
    // Extras take up to 20 bytes from 24 and so end at 44, where the tangent starts. The tangent
    // ends at 60, inside the 64-byte stride.
    const StridedRun run{member, stride, 24, 44};
    const Bytes out = RunStrided(run, source, count, Sample(1.3f));
    EXPECT_EQ(out, ModelStrided(run, source, count, Sample(1.3f))) << "member " << member;
  }
}

// The named cases, one row per member and matrix.
TEST_P(VertexKernelsTest, StridedMemberCases)
{
  const uint32_t stride = 48;
  const size_t count = 3;
  const Bytes source = MakeSource(count, stride);
  const Matrix4x4f identity;
  // Each lane multiplies one input by 1 and the others by 0, so the addition is the only step that
  // rounds and exact equality can be expected below.
  const Matrix4x4f moved = Translation(1.5f, -2.25f, 8.0f);
  Matrix4x4f squashed;
  squashed.SetScale(Vector3f(2.0f, 1.0f, 0.5f));
  // The members listed all write a normal, which the 24-byte comparison and the reads at offset 12
  // depend on.
  for (int member : {6, 9, 11, 12, 17})
  {
    SCOPED_TRACE(member);
    const uint32_t size = TransformVerticesStridedOutputSize(member);
    const StridedRun run{member, stride, 24, 32};
    const Bytes same = RunStrided(run, source, count, identity);
    const Bytes shifted = RunStrided(run, source, count, moved);
    const Bytes scaled = RunStrided(run, source, count, squashed);
    for (size_t v = 0; v < count; ++v)
    {
      const size_t out = v * size;
      const uint8_t* in = source.data() + v * stride;
      // Identity: position and normal as they came (exact 0 and 1 products).
      EXPECT_EQ(0, std::memcmp(same.data() + out, in, 24));
      // Translation: the position moves, the normal stays.
      for (int lane = 0; lane < 3; ++lane)
        EXPECT_EQ(FloatAt(shifted, out + 4 * lane), FloatAt(source, v * stride + 4 * lane) + moved.m_Data[12 + lane]);
      EXPECT_EQ(0, std::memcmp(shifted.data() + out + 12, in + 12, 12));
      // Non-uniform scale: normals scaled per axis and left unnormalised.
      const std::vector<float> normal = FloatsAt(scaled, out + 12, 3);
      // The factors 2 and 0.5 are powers of two and do not round, so these comparisons are exact
      // as well.
      EXPECT_EQ(normal[0], 2.0f * FloatAt(source, v * stride + 12));
      EXPECT_EQ(normal[2], 0.5f * FloatAt(source, v * stride + 20));
    }
  }
  // Identity on a position-only member as well (rule P1).
  const Bytes positions = RunStrided({0, stride, 0, 0}, source, count, identity);
  for (size_t v = 0; v < count; ++v)
    EXPECT_EQ(0, std::memcmp(positions.data() + 12 * v, source.data() + v * stride, 12));
}

// The position-only member with 8 extra bytes on a 32-byte stride writes 20
// bytes per vertex; the position-and-normal one with 8 extra bytes writes 32.
TEST_P(VertexKernelsTest, ExtraBytesAreCopiedPackedBehindTheChannels)
{
  const uint32_t stride = 32;
  const size_t count = 4;
  Bytes source = MakeSource(count, stride);
  // Adding v gives each vertex its own pattern, so extras taken from the wrong vertex are noticed.
  for (size_t v = 0; v < count; ++v)
    Put(source, v * stride + 24, uint64_t(0x1122334455667788ull + v));
  struct Row
  {
    int member;
    uint32_t bytesPerVertex;
  } rows[] = {{2, 20}, {8, 32}};
  for (const Row& row : rows)
  {
    EXPECT_EQ(row.bytesPerVertex, TransformVerticesStridedOutputSize(row.member));
    const Bytes out = RunStrided({row.member, stride, 24, 0}, source, count, Translation(1, 2, 3));
    ASSERT_EQ(out.size(), count * row.bytesPerVertex);
    for (size_t v = 0; v < count; ++v)
    {
      uint64_t extra;
      // The extras are the last 8 bytes of a record: at offset 12 for the 20-byte one and at 24
      // for the 32-byte one.
      std::memcpy(&extra, out.data() + v * row.bytesPerVertex + row.bytesPerVertex - 8, 8);
      EXPECT_EQ(extra, 0x1122334455667788ull + v);
    }
  }
}

TEST_P(VertexKernelsTest, SpriteMembersWriteColourNormalAndTangent)
{
  const size_t count = 3;
  // A sprite source vertex has 20 bytes: 12 of position and 8 that are copied unchanged behind the
  // colour.
  const Bytes source = MakeSource(count, 20);
  const Matrix4x4f m = Sample(0.4f);
  const uint32_t color = 0xA0B1C2D3u;
  struct Row
  {
    SpriteVertexMember member;
    // The sizes add up from the channels: 12 + 4 + 8 = 24 for position, colour and UV, 12 more for
    // the normal, and 16 more for the tangent.
    uint32_t size;
  } rows[] = {{kSpriteVertexColorUV, 24}, {kSpriteVertexNormal, 36}, {kSpriteVertexNormalTangent, 52}};
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.size);
    Bytes out(count * row.size);
    TransformSpriteVerticesNEON(row.member)(source.data(), source.data() + source.size(), m.m_Data, out.data(), color);
    for (size_t v = 0; v < count; ++v)
    {
      const size_t at = v * row.size;
      float in[3], p[3];
      std::memcpy(in, source.data() + 20 * v, 12);
      ModelPosition(1, m.m_Data, in, p);
      EXPECT_EQ(FloatsAt(out, at, 3), std::vector<float>(p, p + 3));
      size_t next = at + 12;
      if (row.member != kSpriteVertexColorUV)
      {
        // The normal is the negated third matrix column, the same for each vertex and not
        // normalised.
        EXPECT_EQ(FloatsAt(out, next, 3), (std::vector<float>{-m.m_Data[8], -m.m_Data[9], -m.m_Data[10]}));
        next += 12;
      }
      uint32_t written;
      std::memcpy(&written, out.data() + next, 4);
      EXPECT_EQ(written, color);
      EXPECT_EQ(0, std::memcmp(out.data() + next + 4, source.data() + 20 * v + 12, 8));
      if (row.member == kSpriteVertexNormalTangent)
      {
        // The tangent is the first matrix column with w fixed at -1. It follows the 4 colour bytes
        // and the 8 copied ones, hence next + 12.
        EXPECT_EQ(FloatsAt(out, next + 12, 4),
                  (std::vector<float>{m.m_Data[0], m.m_Data[1], m.m_Data[2], -1.0f}));
      }
    }
  }
}

// Skinning: source vertices of 40 bytes cut down to the member's layout.
struct SkinCase
{
  const char* name;
  int bones;
  std::vector<float> weights;
  std::vector<int32_t> indices;
};

// Builds the influence record of one vertex. One bone needs just a 4-byte index, and the case's
// weights are ignored. Otherwise all weights come first and then all indices, giving 16 bytes for
// two bones and 32 for four.
Bytes Influences(const SkinCase& c)
{
  Bytes record;
  auto append = [&record](const void* p, size_t n) {
    record.insert(record.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  };
  if (c.bones == 1)
  {
    append(c.indices.data(), 4);
  }
  else
  {
    append(c.weights.data(), 4 * c.weights.size());
    append(c.indices.data(), 4 * c.indices.size());
  }
  return record;
}

// Output vertices have the source layout, so both buffers have equal size. The kernel gets no
// length for the palette or the influences: there must be one record per vertex, and each index
// must name a 16-float matrix in the palette.
Bytes Skin(int bones, SkinChannels channels, const std::vector<float>& palette, const Bytes& source,
           const Bytes& influences)
{
  Bytes out(source.size());
  SkinVerticesNEON(bones, channels)(palette.data(), source.data(), source.data() + source.size(),
                                    influences.data(), out.data());
  return out;
}

TEST_P(VertexKernelsTest, SkinningBlendsTheWeightedBones)
{
  // Bones 0 and 1 are equal; bone 2 differs.
  std::vector<float> palette(48);
  for (int i = 0; i < 16; ++i)
  {
    palette[i] = palette[16 + i] = Sample(2.0f).m_Data[i];
    palette[32 + i] = Sample(3.0f).m_Data[i];
  }
  for (SkinChannels channels : {kSkinPosition, kSkinPositionNormal, kSkinPositionNormalTangent})
  {
    const size_t vertexSize = channels == kSkinPosition ? 12 : channels == kSkinPositionNormal ? 24 : 40;
    const Bytes source = MakeSource(1, uint32_t(vertexSize));
    const Bytes oneBone = Skin(1, channels, palette, source, Influences({"", 1, {}, {2}}));
    const Bytes reference = Skin(1, channels, palette, source, Influences({"", 1, {}, {0}}));
    // Bone 2 has weight 1 and the rest 0, so the blend has to reproduce the one-bone result
    // exactly. The other indices name different matrices, which would show if a zero weight were
    // applied wrongly.
    const SkinCase same[] = {
        {"two bones (1, 0)", 2, {1.0f, 0.0f}, {2, 0}},
        {"four bones (1, 0, 0, 0)", 4, {1.0f, 0.0f, 0.0f, 0.0f}, {2, 0, 1, 0}},
    };
    for (const SkinCase& c : same)
      EXPECT_EQ(Skin(c.bones, channels, palette, source, Influences(c)), oneBone) << c.name;
    // Half of a matrix plus half of an equal one gives it back without rounding, so the bytes must
    // match bone 0 alone.
    EXPECT_EQ(Skin(2, channels, palette, source, Influences({"", 2, {0.5f, 0.5f}, {0, 1}})), reference)
        << "(0.5, 0.5) on equal bones";

    // The one-bone result follows rule P3 and rule D exactly.
    float in[4], expected[4];
    // Bone 2 starts at float 32 of the palette, 16 floats per matrix.
    std::memcpy(in, source.data(), 12);
    ModelPosition(3, palette.data() + 32, in, expected);
    EXPECT_EQ(FloatsAt(oneBone, 0, 3), std::vector<float>(expected, expected + 3));
    if (channels == kSkinPositionNormalTangent)
    {
      std::memcpy(in, source.data() + 24, 16);
      ModelDirection(palette.data() + 32, in, expected);
      EXPECT_EQ(FloatsAt(oneBone, 24, 3), std::vector<float>(expected, expected + 3));
      EXPECT_EQ(FloatAt(oneBone, 36), in[3]) << "tangent w copied";
    }
  }
}

// Weights are not normalised: (0.6, 0.6) scales position and translation by 1.2.
TEST_P(VertexKernelsTest, UnnormalisedWeightsScaleTheVertex)
{
  std::vector<float> palette(32);
  const Matrix4x4f bone = Translation(1.0f, -1.0f, 4.0f);
  std::copy(bone.m_Data, bone.m_Data + 16, palette.begin());
  std::copy(bone.m_Data, bone.m_Data + 16, palette.begin() + 16);
  Bytes source(24);
  const float vertex[6] = {1.0f, 2.0f, 4.0f, 0.0f, 1.0f, 0.0f};
  std::memcpy(source.data(), vertex, 24);
  const Bytes out = Skin(2, kSkinPositionNormal, palette, source, Influences({"", 2, {0.6f, 0.6f}, {0, 1}}));
  // The bone moves (1, 2, 4) by (1, -1, 4) to (2, 1, 8), and the weight sum then scales that. The
  // normal (0, 1, 0) becomes (0, 1.2, 0).
  const float scale = 0.6f + 0.6f;
  EXPECT_EQ(FloatsAt(out, 0, 3), (std::vector<float>{scale * 2.0f, scale * 1.0f, scale * 8.0f}));
  EXPECT_EQ(FloatsAt(out, 12, 3), (std::vector<float>{0.0f, scale, 0.0f})) << "normals are not renormalised";
}

// Several vertices through every skin member land in exact-size outputs.
TEST_P(VertexKernelsTest, SkinMembersWalkTheirStreams)
{
  std::vector<float> palette(64);
  for (size_t i = 0; i < palette.size(); ++i)
    palette[i] = Wobble(int(i));
  const size_t count = 3;
  for (int bones : {1, 2, 4})
    for (SkinChannels channels : {kSkinPosition, kSkinPositionNormal, kSkinPositionNormalTangent})
    {
      const size_t vertexSize = channels == kSkinPosition ? 12 : channels == kSkinPositionNormal ? 24 : 40;
      const Bytes source = MakeSource(count, uint32_t(vertexSize));
      Bytes influences;
      for (size_t v = 0; v < count; ++v)
      {
        // Vertex v uses bone v in all its slots, so a kernel that steps through the influences
        // with the wrong record size picks another matrix. The weights sum to 1 for two bones and
        // to 2 for four.
        const SkinCase c{"", bones, std::vector<float>(bones, 0.5f), std::vector<int32_t>(bones, int32_t(v))};
        const Bytes record = Influences(c);
        influences.insert(influences.end(), record.begin(), record.end());
      }
      const Bytes out = Skin(bones, channels, palette, source, influences);
      for (size_t v = 0; v < count; ++v)
      {
        float in[3], expected[3], m[16];
        for (int e = 0; e < 16; ++e)
        {
          const float b = palette[16 * v + e];
          // Sums in influence order with one fused step per further bone, since another order
          // could round differently. A single bone takes its matrix as it is, without the 0.5.
          float sum = b * 0.5f;
          for (int k = 1; k < bones; ++k)
            sum = std::fma(b, 0.5f, sum);
          m[e] = bones == 1 ? b : sum;
        }
        std::memcpy(in, source.data() + v * vertexSize, 12);
        ModelPosition(3, m, in, expected);
        EXPECT_EQ(FloatsAt(out, v * vertexSize, 3), std::vector<float>(expected, expected + 3))
            << bones << " bones, channels " << channels << ", vertex " << v;
      }
    }
}

// The chooser: the kernel where the layout allows, the scalar loop otherwise,
// both writing the same records.
TEST_P(VertexKernelsTest, TransformVerticesChoosesKernelOrScalarLoop)
{
  const uint32_t stride = 40;
  const size_t count = 3;
  const Bytes source = MakeSource(count, stride);
  const Matrix4x4f m = Sample(0.9f);

  // Normal at 12, 8 extra bytes: the kernel member 8.
  Bytes viaChooser(count * 32);
  // The normal directly behind the position and 8 extra bytes match a kernel's layout. The -1
  // stands for no tangent.
  TransformVertices(viaChooser.data(), m, count, source.data(), 12, -1, stride, source.data() + 24, stride, 8, 0);
  EXPECT_EQ(viaChooser, RunStrided({8, stride, 24, 0}, source, count, m));

  // The inverse transpose goes through the scalar loop: same layout, normal
  // by the inverse transpose (a scale of 2 halves it).
  Matrix4x4f scaled;
  scaled.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
  Bytes inverse(count * 32);
  TransformVertices(inverse.data(), scaled, count, source.data(), 12, -1, stride, source.data() + 24, stride, 8,
                    kTransformVerticesInverseTransposeNormals);
  for (size_t v = 0; v < count; ++v)
  {
    EXPECT_EQ(FloatAt(inverse, 32 * v), 2.0f * FloatAt(source, v * stride));
    EXPECT_EQ(FloatAt(inverse, 32 * v + 12), 0.5f * FloatAt(source, v * stride + 12));
    EXPECT_EQ(0, std::memcmp(inverse.data() + 32 * v + 24, source.data() + v * stride + 24, 8));
  }

  // A normal elsewhere than right after the position is read where it is.
  Bytes moved(count * 24);
  // A normal at 16 leaves a gap behind the position in the source, yet the output stays packed
  // with the normal at 12.
  TransformVertices(moved.data(), Matrix4x4f(), count, source.data(), 16, -1, stride, nullptr, 0, 0, 0);
  for (size_t v = 0; v < count; ++v)
    EXPECT_EQ(0, std::memcmp(moved.data() + 24 * v + 12, source.data() + v * stride + 16, 12));

  // No vertices: nothing written.
  Bytes untouched(8, 0xEE);
  // The 0xEE filling would reveal a single stray byte from either call.
  TransformVertices(untouched.data(), m, 0, source.data(), 12, -1, stride, nullptr, 0, 0, 0);
  TransformSpriteVertices(untouched.data(), m, 0, source.data(), 0, true, true);
  EXPECT_EQ(untouched, Bytes(8, 0xEE));
}

// A tangent without a normal gives the plain sprite record.
TEST_P(VertexKernelsTest, SpriteTangentNeedsTheNormal)
{
  const Bytes source = MakeSource(2, 20);
  Bytes out(2 * 24);
  // The third argument is the source size in bytes, 40 for two vertices, whereas TransformVertices
  // takes a vertex count.
  TransformSpriteVertices(out.data(), Matrix4x4f(), source.size(), source.data(), 7, false, true);
  uint32_t color;
  // Offset 36 is the second vertex's colour, 24 + 12, so finding 7 there also confirms the 24-byte
  // record size.
  std::memcpy(&color, out.data() + 36, 4);
  EXPECT_EQ(color, 7u);
}

} // namespace vertex_kernels_tests

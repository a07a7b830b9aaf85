/*
 * Runs GPU skinning through the real device and compares the vertices it writes with the same
 * blend worked out on the CPU. A test uploads source vertices, an influence stream and a bone
 * pose, calls SkinOnGPU into a zero-filled destination and maps that buffer to read the result.
 * The capabilities that decide how bones reach the shader are global, so an object overrides them
 * and restores them at the end of its scope. An override has to be in place before the pose buffer
 * is made and filled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GLES/TransformFeedbackSkinningGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"

namespace {
constexpr uint32_t kAllChannels = kSkinChannelPosition | kSkinChannelNormal | kSkinChannelTangent;
constexpr int kVertexFloats = 10;  // position 3, normal 3, tangent 4

// Caps changed for one test and put back after it.
class SkinningCaps
{
public:
  SkinningCaps() : m_Saved{Caps().maxVertexUniformComponents, Caps().useUniformBuffersForSkinning} {}
  ~SkinningCaps()
  {
    Caps().maxVertexUniformComponents = m_Saved.components;
    Caps().useUniformBuffersForSkinning = m_Saved.uniformBuffers;
  }
  // Makes the pose buffers of this test pick the transport `kind`.
  void Force(int kind)
  {
    // Kind 0 keeps the real uniform budget and turns uniform buffers off. Kinds 1 and 2 set the
    // budget to 0 so that plain uniforms cannot fit, which leaves the flag to choose between them:
    // on for 1, off for 2.
    Caps().maxVertexUniformComponents = kind == 0 ? m_Saved.components : 0;
    Caps().useUniformBuffersForSkinning = kind == 1;
  }
  static GpuCapsGL& Caps() { return GetGpuCaps().gl; }

private:
  struct { int components; bool uniformBuffers; } m_Saved;
};

// Rotation by `angle` radians about z, then a translation. Only seven entries are written; the
// others, such as the 1 at (2, 2), come from the default-constructed identity.
Matrix4x4f Bone(float angle, float tx, float ty, float tz)
{
  Matrix4x4f m;
  const float c = std::cos(angle), s = std::sin(angle);
  m.Get(0, 0) = c;
  m.Get(0, 1) = -s;
  m.Get(1, 0) = s;
  m.Get(1, 1) = c;
  m.Get(0, 3) = tx;
  m.Get(1, 3) = ty;
  m.Get(2, 3) = tz;
  return m;
}

struct Influence
{
  int bones[4];
  float weights[4];
};

// `size` is in bytes. Null data uploads zeros, so a destination the GPU never wrote does not hold
// leftover memory. The caller deletes the buffer.
VertexBuffer* NewBuffer(const void* data, size_t size)
{
  VertexBuffer* buffer = Device().CreateVertexBuffer();
  std::vector<uint8_t> zeros(size);
  Device().UpdateVertexBuffer(buffer, 0, 0, size, data ? data : zeros.data(), 0);
  return buffer;
}

std::vector<float> ReadBuffer(VertexBuffer* buffer, size_t floats)
{
  std::vector<float> values(floats);
  glBindBuffer(GL_COPY_READ_BUFFER, static_cast<VertexBufferGLES*>(buffer)->GetGLName());
  const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(floats * 4), GL_MAP_READ_BIT);
  if (mapped)
    std::memcpy(values.data(), mapped, floats * 4);
  glUnmapBuffer(GL_COPY_READ_BUFFER);
  glBindBuffer(GL_COPY_READ_BUFFER, 0);
  // The raw binds above went past the device's cached state, so the cache is dropped before the
  // device issues its next call.
  Device().InvalidateState();
  return values;
}

// The skinned vertex as the program computes it, on the CPU.
std::vector<float> Reference(const float* v, const Influence& influence, int bpv, const std::vector<Matrix4x4f>& bones)
{
  float m[3][4] = {};
  for (int i = 0; i < bpv; ++i)
  {
    // A single bone has no weight in the stream and counts in full. With two, the first two
    // weights are used as they are, not rescaled: vertex 0 sums to 0.5 + 0.25 = 0.75, which scales
    // its position too.
    const float weight = bpv == 1 ? 1.0f : influence.weights[i];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c)
        m[r][c] += bones[influence.bones[i]].Get(r, c) * weight;
  }
  auto transform = [&](const float* x, float w, float* out) {
    for (int r = 0; r < 3; ++r)
      out[r] = m[r][0] * x[0] + m[r][1] * x[1] + m[r][2] * x[2] + m[r][3] * w;
  };
  auto normalize = [](float* x) {
    const float length = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (int i = 0; i < 3; ++i)
      x[i] /= length;
  };
  std::vector<float> out(kVertexFloats);
  transform(v, 1.0f, &out[0]);
  // w = 0 drops the translation column, so directions only turn; normalizing then removes the
  // change in length that blending leaves.
  transform(v + 3, 0.0f, &out[3]);
  normalize(&out[3]);
  transform(v + 6, 0.0f, &out[6]);
  normalize(&out[6]);
  out[9] = v[9];
  return out;
}

// Influence stream of `bpv` bones per vertex: indices, then weights.
std::vector<uint8_t> InfluenceStream(const std::vector<Influence>& influences, int bpv)
{
  std::vector<uint8_t> bytes;
  for (const Influence& influence : influences)
  {
    const auto* indices = reinterpret_cast<const uint8_t*>(influence.bones);
    // Indices and weights take four bytes each: one bone gives 4 bytes a vertex, two give 16 and
    // four give 32.
    bytes.insert(bytes.end(), indices, indices + 4 * bpv);
    if (bpv > 1)
    {
      const auto* weights = reinterpret_cast<const uint8_t*>(influence.weights);
      bytes.insert(bytes.end(), weights, weights + 4 * bpv);
    }
  }
  return bytes;
}

const float kVertices[3 * kVertexFloats] = {
    1, 0, 0, 0, 1, 0, 1, 0, 0, 1,  //
    0, 2, 1, 1, 0, 0, 0, 0, 1, -1,  //
    -1, -1, 3, 0, 0, 1, 0, 1, 0, 1};
// The weights sum to 1 over all four bones, but over the first two they give 0.75, 1 and 0.5, so
// the two-bone run would reveal a shader that rescales them.
const std::vector<Influence> kInfluences = {
    {{0, 1, 2, 0}, {0.5f, 0.25f, 0.125f, 0.125f}},
    {{2, 0, 1, 2}, {1.0f, 0.0f, 0.0f, 0.0f}},
    {{1, 2, 0, 1}, {0.25f, 0.25f, 0.25f, 0.25f}}};

bool Supported() { return GetGpuCaps().hasTransformFeedback; }
}  // namespace

TEST(DeviceSkinning, EveryTransportAndInfluenceCountMatchesTheCPU)
{
  if (!Supported())
    GTEST_SKIP() << "no transform feedback at this level";
  const std::vector<Matrix4x4f> bones = {Bone(0.3f, 1, 2, 3), Bone(-1.1f, 0, -1, 0.5f), Bone(2.0f, 4, 0, -2)};
  VertexBuffer* source = NewBuffer(kVertices, sizeof(kVertices));
  for (int kind = 0; kind < 3; ++kind)
    for (int bpv : {1, 2, 4})
    {
      SCOPED_TRACE(::testing::Message() << "transport " << kind << ", " << bpv << " bones per vertex");
      // Built anew in each pass: the destructor puts the caps back before the next pass saves
      // them, and also when the ASSERT below returns early.
      SkinningCaps caps;
      caps.Force(kind);
      GfxSkinPoseBuffer* poses = Device().CreateGPUSkinPoseBuffer();
      Device().UpdateSkinPoseBuffer(poses, bones.data(), int(bones.size()));
      ASSERT_EQ(static_cast<TransformFeedbackSkinPoseBuffer*>(poses)->GetMethod()->GetKind(), kind);
      const std::vector<uint8_t> stream = InfluenceStream(kInfluences, bpv);
      VertexBuffer* influences = NewBuffer(stream.data(), stream.size());
      VertexBuffer* destination = NewBuffer(nullptr, sizeof(kVertices));
      Device().SkinOnGPU(GfxSkinSource{source}, influences, poses, destination, 3, bpv, kAllChannels, true);
      const std::vector<float> skinned = ReadBuffer(destination, 3 * kVertexFloats);
      for (int v = 0; v < 3; ++v)
      {
        const std::vector<float> expected = Reference(&kVertices[v * kVertexFloats], kInfluences[v], bpv, bones);
        for (int i = 0; i < kVertexFloats; ++i)
          EXPECT_NEAR(skinned[v * kVertexFloats + i], expected[i], 1e-5) << "vertex " << v << " float " << i;
      }
      Device().DeleteVertexBuffer(influences);
      Device().DeleteVertexBuffer(destination);
      Device().DeleteGPUSkinPoseBuffer(poses);
    }
  Device().DeleteVertexBuffer(source);
}

TEST(DeviceSkinning, BoneCountsRoundToEightAndPickTheirTransport)
{
  if (!Supported())
    GTEST_SKIP() << "no transform feedback at this level";
  EXPECT_NE(GenerateSkinningVertexSource(64, 0, 1, kSkinChannelPosition).find("const int max_bone_count = 64;"),
            std::string::npos);
  std::vector<Matrix4x4f> bones(60);
  GfxSkinPoseBuffer* poses = Device().CreateGPUSkinPoseBuffer();
  Device().UpdateSkinPoseBuffer(poses, bones.data(), 60);
  // 60 bones round up to the next multiple of eight.
  EXPECT_EQ(poses->GetBoneCount(), 64);
  Device().DeleteGPUSkinPoseBuffer(poses);
  SkinningCaps caps;
  // 1024 components are 256 vectors of four; 80 bones need 80 * 3 + 10 = 250 and fit, 88 need 274
  // and do not.
  SkinningCaps::Caps().maxVertexUniformComponents = 1024;  // (256 - 10) / 3 = 82 bones
  EXPECT_TRUE(UniformTFMethodFits(80));
  EXPECT_FALSE(UniformTFMethodFits(88));
  const std::string positionsOnly = GenerateSkinningVertexSource(8, 0, 1, kSkinChannelPosition);
  EXPECT_EQ(positionsOnly.find("out_normal"), std::string::npos);
  EXPECT_EQ(positionsOnly.find("out_tangent"), std::string::npos);
}

TEST(DeviceSkinning, MeshesSharingAKeyAreAllSkinnedAndUnusedSlotsAreZero)
{
  if (!Supported())
    GTEST_SKIP() << "no transform feedback at this level";
  const float vertex[3] = {1, 2, 3};
  VertexBuffer* source = NewBuffer(vertex, sizeof(vertex));
  const int32_t boneFive = 5;
  VertexBuffer* influences = NewBuffer(&boneFive, sizeof(boneFive));
  GfxSkinPoseBuffer* poses = Device().CreateGPUSkinPoseBuffer();
  // The translation of 10 marks stale data: if the three-bone update left slot 5 alone, the vertex
  // would come out as (11, 12, 13).
  const std::vector<Matrix4x4f> eight(8, Bone(0, 10, 10, 10));
  Device().UpdateSkinPoseBuffer(poses, eight.data(), 8);
  const std::vector<Matrix4x4f> three(3, Bone(0, 1, 1, 1));
  Device().UpdateSkinPoseBuffer(poses, three.data(), 3);  // slot 5 no longer holds a bone
  VertexBuffer* first = NewBuffer(nullptr, 12);
  VertexBuffer* second = NewBuffer(nullptr, 12);
  // The rise by one below holds only while no program exists for the position-only, one-bone key;
  // the other skinning test uses all channels.
  const size_t programs = GetSkinningProgramCountGLES();
  Device().SkinOnGPU(GfxSkinSource{source}, influences, poses, first, 1, 1, kSkinChannelPosition, false);
  // The first mesh passes false as the last argument and this one true; neither destination is
  // read before this call.
  Device().SkinOnGPU(GfxSkinSource{source}, influences, poses, second, 1, 1, kSkinChannelPosition, true);
  EXPECT_EQ(GetSkinningProgramCountGLES(), programs + 1);
  // The first mesh skinned with its bone at slot 0 would show (2, 3, 4):
  // both show slot 5, zeroed.
  EXPECT_EQ(ReadBuffer(first, 3), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(ReadBuffer(second, 3), (std::vector<float>{0, 0, 0}));
  // Slot 0 moves (1, 2, 3) by 1 on each axis. The non-zero result shows that the zeros before came
  // from the bone slot and not from a skipped draw.
  const int32_t boneZero = 0;
  Device().UpdateVertexBuffer(influences, 0, 0, sizeof(boneZero), &boneZero, 0);
  Device().SkinOnGPU(GfxSkinSource{source}, influences, poses, first, 1, 1, kSkinChannelPosition, false);
  Device().SkinOnGPU(GfxSkinSource{source}, influences, poses, second, 1, 1, kSkinChannelPosition, true);
  EXPECT_EQ(ReadBuffer(first, 3), (std::vector<float>{2, 3, 4}));
  EXPECT_EQ(ReadBuffer(second, 3), (std::vector<float>{2, 3, 4}));
  for (VertexBuffer* buffer : {source, influences, first, second})
    Device().DeleteVertexBuffer(buffer);
  Device().DeleteGPUSkinPoseBuffer(poses);
}

#pragma once
// GPU skinning through transform feedback (OpenGL ES 3.0 and up): a small
// generated vertex program reads the bind-pose vertices and bone influences,
// multiplies them by the bone matrices and writes the skinned positions,
// normals and tangents into a vertex buffer with rasterisation switched off.
// The bone matrices reach the program through one of three transports
// (uniform array, uniform buffer, float texture); programs are cached per
// bone count, transport, bones per vertex and channels; jobs are queued and
// run together on flush.
//
// Threading: the device thread. Ownership: a pose buffer owns its
// transport; the program cache and the job queue are process-wide.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GLES/GLIncludes.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ApiLayerGLES;
class VertexBuffer;
class Matrix4x4f;

constexpr uint32_t kSkinChannelPosition = 1u << 0;
constexpr uint32_t kSkinChannelNormal = 1u << 1;
constexpr uint32_t kSkinChannelTangent = 1u << 7;

// How bone matrices (3 rows of 4 floats per bone) reach the program.
class TFMethod
{
public:
  enum Kind { kUniforms = 0, kUniformBuffer = 1, kTexture = 2 };
  explicit TFMethod(Kind kind) : m_Kind(kind) {}
  virtual ~TFMethod() = default;
  virtual float* GetBuffer(int floatCount) = 0;
  virtual void Upload() = 0;
  virtual void Bind(GLint location) = 0;
  virtual void AfterDraw() {}
  virtual bool IsSuitable(int boneCount) const = 0;
  Kind GetKind() const { return m_Kind; }

private:
  Kind m_Kind;
};

// Whether each transport can carry `boneCount` bones on this context.
bool UniformTFMethodFits(int boneCount);
bool UniformBufferTFMethodFits(int boneCount);
// The transport chosen for a new pose buffer.
std::unique_ptr<TFMethod> CreateTFMethod(int boneCount);

class TransformFeedbackSkinPoseBuffer final : public GfxSkinPoseBuffer
{
public:
  int GetBoneCount() const override { return m_BoneCount; }
  TFMethod* GetMethod() const { return m_Method.get(); }
  // Writes the bones (column-major 4x4) in rows of three; the slots up to
  // the rounded count are zeroed.
  void Update(const Matrix4x4f* bones, int boneCount);

private:
  int m_BoneCount = 0;  // rounded up to a multiple of 8
  std::unique_ptr<TFMethod> m_Method;
};

// The vertex program of a job.
std::string GenerateSkinningVertexSource(int boneCount, int kind, int bonesPerVertex, uint32_t channelMask);

struct SkinJobGLES
{
  VertexBuffer* source = nullptr;      // stream 0: bind-pose vertices
  VertexBuffer* influences = nullptr;  // stream 1: bone indices and weights
  TransformFeedbackSkinPoseBuffer* poses = nullptr;
  VertexBuffer* destination = nullptr;
  int vertexCount = 0;
  int bonesPerVertex = 1;
  uint32_t channelMask = kSkinChannelPosition;
};

// Queues a job; with flush, runs every queued job. A job whose program
// cannot be built is dropped (with the message printed).
void SkinOnGPUGLES(ApiLayerGLES& layer, const SkinJobGLES& job, bool flush);
// Deletes the cached programs (device teardown, context loss).
void ClearSkinningProgramsGLES(ApiLayerGLES& layer);
// Cached programs, for tests.
size_t GetSkinningProgramCountGLES();

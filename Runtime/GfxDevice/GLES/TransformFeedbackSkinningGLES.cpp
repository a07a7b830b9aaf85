/*
 * Skins meshes on the GPU by drawing vertices as points through generated vertex programs and
 * capturing their outputs. A pose buffer's Update writes bone rows into the memory of its
 * transport; SkinOnGPUGLES then finds or builds the program for the job's key and queues the job;
 * RunJobs, on flush, sorts the queue and draws it. Cached programs, the shared fragment shader and
 * the queue sit in one static state. The generated source, the attribute setup and the captured
 * outputs must agree on locations, names and component order, so a change to one needs the others.
 */
#include "Runtime/GfxDevice/GLES/TransformFeedbackSkinningGLES.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"
#include "Runtime/GfxDevice/GLES/BuffersGLES.h"
#include "Runtime/GfxDevice/GLES/DiagnosticsGLES.h"
#include "Runtime/GfxDevice/GLES/TranslationTablesGLES.h"
#include "Runtime/GfxDevice/GpuCaps.h"

namespace {
// Three matrix rows of four floats, which makes 48 bytes a bone, the divisor in
// UniformBufferTFMethodFits.
constexpr int kFloatsPerBone = 12;
constexpr int kStageVertex = 0;
constexpr int kStageFragment = 4;
constexpr int kUsageUniformData = 6;
// Row 20 of the texture format table is GL_RGBA32F, so one texel holds one matrix row.
constexpr int kTexFormatRGBAFloatValue = 20;
constexpr int kComponentFloat = 0;
constexpr int kComponentUInt = 4;
constexpr int kAttributeFloat = 0;
constexpr int kAttributeInteger = 2;

// The bone count is compiled into the program and is part of its key, so rounding lets nearby
// counts share one: 1 to 8 give 8, and 9 gives 16.
int RoundBones(int count) { return (count + 7) / 8 * 8; }

// Keeps the matrices in CPU memory and sends them at Bind. Upload has nothing to do because
// glUniform4fv writes to the program in use, which RunJobs selects just before it calls Bind.
class UniformTFMethod final : public TFMethod
{
public:
  UniformTFMethod() : TFMethod(kUniforms) {}
  float* GetBuffer(int floatCount) override
  {
    m_Data.assign(size_t(floatCount), 0.0f);
    return m_Data.data();
  }
  void Upload() override {}
  void Bind(GLint location) override
  {
    ApiLayerGLES& gl = *GetCurrentApiLayerGLES();
    // The count is in vec4s, not floats: 8 bones are 96 floats and so 24 vectors, the size of the
    // shader's bones array.
    GLES_CALL(gl, glUniform4fv)(location, GLsizei(m_Data.size() / 4), m_Data.data());
  }
  bool IsSuitable(int boneCount) const override { return UniformTFMethodFits(boneCount); }

private:
  std::vector<float> m_Data;
};

// Writes the matrices straight into a mapped pool buffer. GetBuffer maps it and Upload unmaps it,
// so the pointer is valid only between the two.
class UniformBufferTFMethod final : public TFMethod
{
public:
  UniformBufferTFMethod() : TFMethod(kUniformBuffer) {}
  ~UniformBufferTFMethod() override
  {
    if (m_Buffer)
      BufferPoolGLES::Get().Release(m_Buffer);
  }
  float* GetBuffer(int floatCount) override
  {
    // A buffer that is still busy goes back to the pool and another is taken, so new matrices do
    // not overwrite ones a pending draw may read. One that is too small is exchanged the same way.
    if (m_Buffer && (m_Buffer->IsBusy() || m_Buffer->GetSize() < floatCount * 4))
    {
      BufferPoolGLES::Get().Release(m_Buffer);
      m_Buffer = nullptr;
    }
    if (!m_Buffer)
      m_Buffer = BufferPoolGLES::Get().Acquire(floatCount * 4, kUsageUniformData);
    m_Buffer->EnsureStorage(floatCount * 4);
    // Invalidation discards the old contents, so the caller has to write the whole range; Update
    // does so by zeroing the slots it does not fill.
    return static_cast<float*>(
        m_Buffer->Map(0, floatCount * 4, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
  }
  void Upload() override
  {
    m_Buffer->Unmap();
    m_Buffer->MarkUsed();
  }
  // The location is unused: BuildProgram ties the program's uniform block to binding point 0, the
  // point bound here.
  void Bind(GLint) override { GetCurrentApiLayerGLES()->BindUniformBufferBase(0, m_Buffer->GetName()); }
  // The draw is a later use than the upload, so the mark is renewed after it.
  void AfterDraw() override { m_Buffer->MarkUsed(); }
  bool IsSuitable(int boneCount) const override { return UniformBufferTFMethodFits(boneCount); }

private:
  DataBufferGLES* m_Buffer = nullptr;
};

// Stores the matrices in a float texture three texels wide, one texel per matrix row, with one
// line of texels per bone. Three textures take turns: AfterDraw steps the ring, so the next Upload
// writes to another texture than the draw has just sampled.
class TextureTFMethod final : public TFMethod
{
public:
  TextureTFMethod() : TFMethod(kTexture)
  {
    ApiLayerGLES& gl = *GetCurrentApiLayerGLES();
    for (GLuint& texture : m_Textures)
      texture = gl.CreateTextureName(2);
  }
  ~TextureTFMethod() override
  {
    // The textures can only be deleted through a current API layer, so without one the deletion is
    // skipped.
    if (ApiLayerGLES* gl = GetCurrentApiLayerGLES())
      for (GLuint& texture : m_Textures)
        gl->DeleteTexture(texture);
  }
  float* GetBuffer(int floatCount) override
  {
    m_Bones = floatCount / kFloatsPerBone;
    if (m_Data.size() < size_t(floatCount))
      m_Data.resize(size_t(floatCount));
    return m_Data.data();
  }
  void Upload() override
  {
    ApiLayerGLES& gl = *GetCurrentApiLayerGLES();
    GLuint& texture = m_Textures[m_Ring];
    if (m_Heights[m_Ring] < m_Bones)
    {
      gl.DeleteTexture(texture);
      texture = gl.CreateTexture(2, 1, kTexFormatRGBAFloatValue, false, 0, 3, m_Bones, 1, false);
      m_Heights[m_Ring] = m_Bones;
    }
    gl.UploadTextureRegion(texture, 2, 0, kTexFormatRGBAFloatValue, false, 0, 0, 0, 3, m_Bones, 1, m_Data.data(),
                           size_t(m_Bones) * kFloatsPerBone * sizeof(float));
  }
  // BuildProgram has already pointed the sampler at unit 0, so the location is not needed.
  void Bind(GLint) override { GetCurrentApiLayerGLES()->BindTextureOnUnit(0, m_Textures[m_Ring], 2); }
  void AfterDraw() override
  {
    GetCurrentApiLayerGLES()->BindTextureOnUnit(0, 0, 2);
    m_Ring = (m_Ring + 1) % 3;
  }
  // Bones are stacked along the height, so the texture size limit is also the bone limit.
  bool IsSuitable(int boneCount) const override { return GetGpuCaps().maxTextureSize >= boneCount; }

private:
  std::vector<float> m_Data;
  GLuint m_Textures[3] = {};
  int m_Heights[3] = {};
  int m_Bones = 0;
  int m_Ring = 0;
};

struct ProgramEntry
{
  GLuint program = 0;
  // Stays -1 for the uniform buffer transport, which has no plain uniform to locate.
  GLint location = -1;
};

struct SkinningState
{
  std::map<uint32_t, ProgramEntry> programs;
  GLuint fragment = 0;
  // Several meshes often share a key (same bones, influences, channels):
  // every queued job runs, in key order.
  std::vector<std::pair<uint32_t, SkinJobGLES>> jobs;
};

SkinningState& State()
{
  static SkinningState state;
  return state;
}

uint32_t ProgramKey(const SkinJobGLES& job)
{
  return uint32_t(job.poses->GetBoneCount()) << 25 | uint32_t(job.poses->GetMethod()->GetKind()) << 19 |
         uint32_t(job.bonesPerVertex) << 16 | (job.channelMask & 0xFFFF);
}

const char kFragmentSource[] =
    "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\nvoid main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";

bool BuildProgram(ApiLayerGLES& gl, const SkinJobGLES& job, ProgramEntry& entry)
{
  SkinningState& state = State();
  // One fragment shader serves all programs. It is stored only after it compiles, so a failure
  // leaves 0 here and the next build tries again.
  if (!state.fragment)
  {
    GLuint fragment = gl.CreateShader(kStageFragment, kFragmentSource);
    if (!CheckShaderCompileGLES(gl, fragment))
    {
      ConsolePrintf("ERROR: Unable to compile Transform Feedback fragment shader!\n");
      return false;
    }
    state.fragment = fragment;
  }
  const int kind = job.poses->GetMethod()->GetKind();
  const std::string source =
      GenerateSkinningVertexSource(job.poses->GetBoneCount(), kind, job.bonesPerVertex, job.channelMask);
  GLuint vertex = gl.CreateShader(kStageVertex, source.c_str());
  if (!CheckShaderCompileGLES(gl, vertex))
  {
    ConsolePrintf("ERROR: Unable to compile Transform Feedback vertex shader!\n");
    return false;
  }
  GLuint program = gl.CreateProgram(vertex, 0, 0, 0, state.fragment);
  // The order of these names is the layout of the captured vertex: position, then normal, then
  // tangent, the same order SetUpAttributes reads from the source.
  std::vector<const char*> outputs;
  if (job.channelMask & kSkinChannelPosition)
    outputs.push_back("out_pos");
  if (job.channelMask & kSkinChannelNormal)
    outputs.push_back("out_normal");
  if (job.channelMask & kSkinChannelTangent)
    outputs.push_back("out_tangent");
  // Captured varyings take effect at link time, so they have to be named before LinkProgram.
  GLES_CALL(gl, glTransformFeedbackVaryings)(program, GLsizei(outputs.size()), outputs.data(),
                                             GL_INTERLEAVED_ATTRIBS);
  gl.LinkProgram(program);
  gl.DeleteShader(vertex);
  if (!CheckProgramLinkGLES(gl, program))
  {
    ConsolePrintf("ERROR: Unable to link Transform Feedback shader!\n");
    return false;
  }
  entry.program = program;
  if (kind == TFMethod::kUniformBuffer)
  {
    const GLuint index = GLES_CALL(gl, glGetUniformBlockIndex)(program, "MtxBlock");
    GLES_CALL(gl, glUniformBlockBinding)(program, index, 0);
  }
  else
  {
    entry.location = GLES_CALL(gl, glGetUniformLocation)(program, "bones");
    if (kind == TFMethod::kTexture)
    {
      // glUniform1i acts on the program in use. The value stays with the program, so setting the
      // sampler once at build time is enough.
      gl.UseProgram(program, false);
      GLES_CALL(gl, glUniform1i)(entry.location, 0);
    }
  }
  return true;
}

// Attribute locations match the layout qualifiers in the generated source; location 1 is not used
// there.
void SetUpAttributes(ApiLayerGLES& gl, const SkinJobGLES& job)
{
  const bool normal = job.channelMask & kSkinChannelNormal;
  const bool tangent = job.channelMask & kSkinChannelTangent;
  // With both channels a vertex is 12 + 12 + 16 = 40 bytes and the tangent starts at 24; without
  // normals it is 28 bytes and the tangent starts at 12.
  const int stride = 12 + (normal ? 12 : 0) + (tangent ? 16 : 0);
  const GLuint vertices = static_cast<VertexBufferGLES*>(job.source)->GetGLName();
  gl.SetVertexAttribute(0, vertices, kAttributeFloat, 3, kComponentFloat, stride, 0);
  if (normal)
    gl.SetVertexAttribute(2, vertices, kAttributeFloat, 3, kComponentFloat, stride, 12);
  if (tangent)
    gl.SetVertexAttribute(3, vertices, kAttributeFloat, 4, kComponentFloat, stride, normal ? 24 : 12);
  const GLuint influences = static_cast<VertexBufferGLES*>(job.influences)->GetGLName();
  const int bpv = job.bonesPerVertex;
  if (bpv == 2 || bpv == 4)
  {
    // All indices come first, then all weights, 4 bytes each. For 4 bones the stride is 32 and the
    // weights start at 16; for 2 they are 16 and 8.
    const int influenceStride = bpv * 8;
    gl.SetVertexAttribute(4, influences, kAttributeInteger, bpv, kComponentUInt, influenceStride, 0);
    gl.SetVertexAttribute(5, influences, kAttributeFloat, bpv, kComponentFloat, influenceStride, bpv * 4);
  }
  else
  {
    gl.SetVertexAttribute(4, influences, kAttributeInteger, 1, kComponentUInt, 4, 0);
  }
}

void RunJobs(ApiLayerGLES& gl)
{
  SkinningState& state = State();
  // Sorting places jobs with the same program next to each other, and the stable sort keeps their
  // queue order.
  std::stable_sort(state.jobs.begin(), state.jobs.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  gl.Enable(kGLCapRasterizerDiscard);
  for (const auto& [key, job] : state.jobs)
  {
    // The entry exists already: SkinOnGPUGLES stores the program before it queues the job, and
    // ClearSkinningProgramsGLES empties both together.
    const ProgramEntry& entry = state.programs[key];
    gl.BindTransformFeedbackBufferBase(0, static_cast<VertexBufferGLES*>(job.destination)->GetGLName());
    gl.UseProgram(entry.program, false);
    job.poses->GetMethod()->Bind(entry.location);
    SetUpAttributes(gl, job);
    // Points give one captured vertex per input vertex, in the same order.
    gl.DrawCapture(kPrimitivePoints, job.vertexCount);
    job.poses->GetMethod()->AfterDraw();
  }
  state.jobs.clear();
  gl.Disable(kGLCapRasterizerDiscard);
  if (GetGpuCaps().gl.maxUniformBufferBindings > 0)
    gl.BindUniformBufferBase(0, 0);
  // Releases the last destination from the feedback binding so that later draws can read it as a
  // vertex buffer.
  gl.BindTransformFeedbackBufferBase(0, 0);
}
}  // namespace

bool UniformTFMethodFits(int boneCount)
{
  // Four components make a vec4 and a bone takes three, with 10 vectors held back. A limit of 1024
  // gives (256 - 10) / 3 = 82, and the strict comparison then admits up to 81 bones.
  return boneCount < (GetGpuCaps().gl.maxVertexUniformComponents / 4 - 10) / 3;
}

bool UniformBufferTFMethodFits(int boneCount)
{
  const GpuCaps& caps = GetGpuCaps();
  return caps.gl.useUniformBuffersForSkinning && caps.gl.maxUniformBlockSize / 48 >= boneCount;
}

// Tries plain uniforms first, then a uniform buffer; the texture is the fallback and its size
// limit is not tested here.
std::unique_ptr<TFMethod> CreateTFMethod(int boneCount)
{
  if (UniformTFMethodFits(boneCount))
    return std::make_unique<UniformTFMethod>();
  if (UniformBufferTFMethodFits(boneCount))
    return std::make_unique<UniformBufferTFMethod>();
  return std::make_unique<TextureTFMethod>();
}

void TransformFeedbackSkinPoseBuffer::Update(const Matrix4x4f* bones, int boneCount)
{
  const int rounded = RoundBones(std::max(boneCount, 1));
  // A transport is kept while it can carry the new count, even if CreateTFMethod would now choose
  // another. Changing it also changes the program key.
  if (rounded != m_BoneCount && m_Method && !m_Method->IsSuitable(rounded))
    m_Method.reset();
  m_BoneCount = rounded;
  if (!m_Method)
    m_Method = CreateTFMethod(rounded);
  float* out = m_Method->GetBuffer(kFloatsPerBone * rounded);
  if (!out)
    return;
  // The fourth row is not stored; the shader adds it as (0, 0, 0, 1). Five bones write 60 floats,
  // and the remaining 3 of 8 slots are 36 zeroed floats.
  for (int bone = 0; bone < boneCount; ++bone)
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 4; ++column)
        *out++ = bones[bone].Get(row, column);
  // Slots past the count are never read by a correct mesh; zero them rather
  // than leave the previous frame's (or never written) values.
  std::memset(out, 0, sizeof(float) * kFloatsPerBone * size_t(rounded - boneCount));
  m_Method->Upload();
}

// Stored rows become the columns of GET_MATRIX, so the matrix is transposed and the shader
// multiplies vector * matrix. BuildProgram looks up out_pos, out_normal, out_tangent, bones and
// MtxBlock by name.
std::string GenerateSkinningVertexSource(int boneCount, int kind, int bonesPerVertex, uint32_t channelMask)
{
  const bool normal = channelMask & kSkinChannelNormal;
  const bool tangent = channelMask & kSkinChannelTangent;
  std::string s = "#version 300 es\n\nconst int max_bone_count = " + std::to_string(boneCount) +
                  ";\nconst highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
                  "const highp float half_texel = 0.5 * max_bone_count_inv; \nlayout(location=0) in vec3 in_vertex;\n";
  if (normal)
    s += "layout(location=2) in vec3 in_normal;\n";
  if (tangent)
    s += "layout(location=3) in vec4 in_tangent;\n";
  if (bonesPerVertex == 2)
    s += "layout(location=4) in ivec2 in_boneIndices;\nlayout(location=5) in vec2  in_boneWeights;\n";
  else if (bonesPerVertex == 4)
    s += "layout(location=4) in ivec4 in_boneIndices;\nlayout(location=5) in vec4  in_boneWeights;\n";
  else
    s += "layout(location=4) in int in_boneIndices;\n";
  s += "out vec3 out_pos;\n";
  if (normal)
    s += "out vec3 out_normal;\n";
  if (tangent)
    s += "out vec4 out_tangent;\n";
  s += "\n";
  if (kind == TFMethod::kUniformBuffer)
    s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
  else if (kind == TFMethod::kTexture)  // samplers default to lowp: matrices would come back as halves
    s += "uniform highp sampler2D bones;\n";
  else
    s += "uniform vec4 bones[max_bone_count*3];\n";
  s += "#define GET_MATRIX(idx) ";
  if (kind == TFMethod::kUniformBuffer)
    s += "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
  else if (kind == TFMethod::kTexture)
    s += "mat4(textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
         "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
         "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0)";
  else
    s += "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
  s += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
  if (bonesPerVertex == 2 || bonesPerVertex == 4)
  {
    s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
    s += "\tif(in_boneWeights[1] > 0.0)\n\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
    if (bonesPerVertex == 4)
    {
      s += "\tif(in_boneWeights[2] > 0.0)\n\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n ";
      s += "\tif(in_boneWeights[3] > 0.0)\n\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
    }
  }
  else
  {
    s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
  }
  s += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
  // A w of 0 keeps the translation out of directions; the tangent's own w is passed through
  // unchanged.
  if (normal)
    s += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
  if (tangent)
    s += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, in_tangent.w);\n";
  s += "}\n";
  return s;
}

// A job that lacks a buffer or a transport is not queued, but the flush still happens, so an empty
// job can be used just to run the queue.
void SkinOnGPUGLES(ApiLayerGLES& gl, const SkinJobGLES& job, bool flush)
{
  SkinningState& state = State();
  if (job.poses && job.poses->GetMethod() && job.source && job.influences && job.destination)
  {
    const uint32_t key = ProgramKey(job);
    auto it = state.programs.find(key);
    ProgramEntry entry;
    if (it != state.programs.end() || BuildProgram(gl, job, entry))
    {
      if (it == state.programs.end())
        state.programs.emplace(key, entry);
      // The queue copies the job but not what it points to, so the buffers and the pose buffer
      // must outlive the flush.
      state.jobs.emplace_back(key, job);
    }
  }
  if (flush && !state.jobs.empty())
    RunJobs(gl);
}

void ClearSkinningProgramsGLES(ApiLayerGLES& gl)
{
  SkinningState& state = State();
  for (auto& [key, entry] : state.programs)
    gl.DeleteProgram(entry.program);
  state.programs.clear();
  // Zeroing the handle makes the next BuildProgram compile the fragment shader again.
  gl.DeleteShader(state.fragment);
  state.fragment = 0;
  state.jobs.clear();
}

size_t GetSkinningProgramCountGLES() { return State().programs.size(); }

#pragma once
// GlslGpuProgramGLES: the program object of the OpenGL ES device, one GL
// program built from a GLSL snippet that holds every stage of a pass in one
// text, its stages marked by "#ifdef VERTEX", "#ifdef FRAGMENT" and so on.
// Building splits the text, patches the fragment stage for OpenGL ES 2.0,
// compiles, binds the vertex inputs to fixed attribute locations by name,
// links, and reads every active uniform, block and sampler into the
// program's GpuProgramParameters. Programs are always built from source.
//
// Threading: created and applied on the device thread. Ownership: kept by
// the sub-program that created it; its GL objects live as long as it does.
#include <string>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"
#include "Runtime/GfxDevice/GLES/VertexInputGLES.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"

class GfxDeviceGLES;

class GlslGpuProgramGLES final : public GpuProgram
{
public:
  GlslGpuProgramGLES(GfxDeviceGLES& device, const std::string& source, CreateGpuProgramOutput& output);
  ~GlslGpuProgramGLES() override;

  // The device applies GLSL programs itself (ApplyProgram): nothing to do here.
  const uint8_t* ApplyGpuProgram(const GpuProgramParameters&, const uint8_t* buffer) override { return buffer; }

  // Makes the program current and sends the packed values of `params`
  // (uniforms, textures, buffers); returns the position after them.
  const uint8_t* ApplyProgram(const GpuProgramParameters& params, const uint8_t* values);

  // Sends the values and textures of the block whose names the program
  // reads, over what the last ApplyProgram sent (a draw's own overrides).
  void ApplyPropertyBlock(const GpuProgramParameters& params, const ShaderPropertyBlock& block);

  GLuint GetGLName() const { return m_Program; }
  bool HasStage(int stage) const { return stage > 0 && stage < kShaderStageCount && m_HasStage[stage]; }
  bool UsesPatches() const { return m_HasStage[kShaderStageHull] || m_HasStage[kShaderStageDomain]; }
  int GetPatchVertices() const { return m_PatchVertices; }
  GLUniformCache& GetUniformCache() { return m_UniformCache; }

private:
  // The device's index of a constant buffer; -2 when it does not know it.
  int ConstantBufferIndex(const GpuProgramParameters::ConstantBuffer& buffer) const;
  // One value to its uniform (bufferIndex -1) or constant buffer (>= 0; -2: dropped).
  void SendValue(const GpuProgramParameters::ValueParameter& param, int bufferIndex, const float data[16]);
  bool CompileAndLink(const std::string texts[kShaderStageCount], VertexChannelBindings& bindings);
  void BindAttributeLocations(const std::string& vertexText, VertexChannelBindings& bindings);
  void ReadParameters(GpuProgramParameters& params, GpuProgramParamNames* names);
  // Shader-storage blocks, each with the binding of the atomic counter of
  // its name (-1 without one).
  void ReadStorageBlocks(GpuProgramParameters& params, const std::vector<std::pair<std::string, GLint>>& counters,
                         GpuProgramParamNames* names);

  GfxDeviceGLES& m_Device;
  GLUniformCache m_UniformCache;
  GLuint m_Shaders[kShaderStageCount] = {};
  bool m_HasStage[kShaderStageCount] = {};
  GLuint m_Program = 0;
  int m_GeometryInputType = 0;
  int m_PatchVertices = 0;
};

// The fragment text as compiled at `level`: on ES2 a precision line follows
// the leading directives when the text names a float precision.
std::string PatchFragmentTextGLES(const std::string& text, int level, bool highPrecision);

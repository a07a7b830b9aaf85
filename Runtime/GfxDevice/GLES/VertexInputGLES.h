#pragma once
// Two small services of the OpenGL ES device: binding the GL vertex
// attribute arrays of one draw from the pass's channel bindings, and the
// per-program cache of uniform values that keeps unchanged vector uniforms
// away from GL.
//
// Threading: the device thread only.
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class VertexDeclaration;
class GpuProgramParameters;
class GfxDevice;

// Binds, for every program input the bindings use, the mesh channel that
// feeds it; unused attributes (except 0) are disabled. `firstVertex` is added
// (times the stride) to every offset; a channel whose stream equals
// `streamCount` reads `device`'s default vertex buffer of
// `defaultVertexCount` vertices (skipped when that count is 0).
void SetVertexStateGLES(GfxDevice& device, const VertexChannelBindings& bindings,
                        const VertexDeclaration& declaration, const VertexStreamSource* streams, int firstVertex,
                        int streamCount, int defaultVertexCount);

class GLUniformCache
{
public:
  // Sized for the largest location among the single-row, non-array value
  // parameters; every slot starts as all ones, so the first set reaches GL.
  void Init(GpuProgramParameters& params);
  void Destroy() { m_Slots.clear(); }
  // Sets a uniform of `components` (1..4) values; integer ones are
  // truncated toward zero. Nothing reaches GL when the bits are unchanged.
  void SetUniform(int components, bool isInteger, int location, const float* values);
  // The setters by component count (`values` holds four floats).
  void SetUniform1(bool isInteger, int location, const float* values) { SetUniform(1, isInteger, location, values); }
  void SetUniform2(bool isInteger, int location, const float* values) { SetUniform(2, isInteger, location, values); }
  void SetUniform3(bool isInteger, int location, const float* values) { SetUniform(3, isInteger, location, values); }
  void SetUniform4(bool isInteger, int location, const float* values) { SetUniform(4, isInteger, location, values); }
  int GetCount() const { return int(m_Slots.size()); }

private:
  struct Slot { uint32_t words[4]; };
  std::vector<Slot> m_Slots;
};

// The GL state cache of ApiLayerGLES: every setter compares with what the
// layer last set before it calls GL.
#include <algorithm>
#include <cstring>

#include "Kits/HostOS/Graphics/EaglContext.h"
#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"
#include "Runtime/GfxDevice/GLES/TranslationTablesGLES.h"

namespace {
// Index of GL_ARRAY_BUFFER's entry in state.buffers. ResetState and SetVertexAttribute both record
// that binding there, so the two must use the same slot.
constexpr int kBufferTargetArray = 1;

// A program with tessellation stages accepts only GL_PATCHES, so the requested topology is ignored
// while one is bound. The flag comes from UseProgram, which therefore has to run before the draw.
GLenum DrawMode(const ApiLayerGLES& layer, int topology)
{
  return layer.state.programUsesPatches ? GL_PATCHES : GetTopologyGLES(topology);
}
}  // namespace

void ApiLayerGLES::Enable(int capability)
{
  // The capability is a bit number in a 64-bit mask, not a GL enum, so it must stay below 64. The
  // GL enum is looked up only when the call is really made.
  const uint64_t bit = uint64_t(1) << capability;
  if (cacheValid && (state.enabledCapabilities & bit))
    return;
  // The mask is updated even while cacheValid is false, so the calls ResetState makes leave it
  // describing the context once the cache counts again.
  state.enabledCapabilities |= bit;
  GLES_CALL(*this, glEnable)(GetCapabilityGLES(capability));
}

void ApiLayerGLES::Disable(int capability)
{
  const uint64_t bit = uint64_t(1) << capability;
  if (cacheValid && !(state.enabledCapabilities & bit))
    return;
  state.enabledCapabilities &= ~bit;
  GLES_CALL(*this, glDisable)(GetCapabilityGLES(capability));
}

GLint ApiLayerGLES::GetInteger(GLenum name)
{
  // GL leaves the output untouched when it rejects the name, so the caller then gets 0. The query
  // is not cached and goes to the driver each time.
  GLint value = 0;
  GLES_CALL(*this, glGetIntegerv)(name, &value);
  return value;
}

void ApiLayerGLES::SetCullMode(int mode)
{
  // Modes are 0 for no culling, 1 for front faces and 2 for back faces. Mode and face are cached
  // apart: going 2, 0, 2 sends glCullFace at most once, and the last step only enables culling
  // again.
  if (cacheValid && state.cullMode == mode)
    return;
  state.cullMode = mode;
  if (mode == 0)
  {
    Disable(kGLCapCullFace);
  }
  else if (mode == 1 || mode == 2)
  {
    // GL keeps the face while culling is off: turning culling back on with
    // the same face only enables it.
    if (!cacheValid || state.cullFace != mode)
    {
      state.cullFace = mode;
      GLES_CALL(*this, glCullFace)(mode == 1 ? GL_FRONT : GL_BACK);
    }
    Enable(kGLCapCullFace);
  }
}

void ApiLayerGLES::SetPolygonFill(bool wireframe)
{
  // Without glPolygonMode nothing is sent or recorded, so a wireframe request has no effect there.
  if (!GetGpuCaps().gl.hasPolygonMode || (cacheValid && state.wireframe == wireframe))
    return;
  state.wireframe = wireframe;
  // GL has a separate polygon offset switch for each fill mode. The line switch follows wireframe,
  // so that depth bias also applies to polygons drawn as lines.
  if (wireframe)
    Enable(kGLCapPolygonOffsetLine);
  else
    Disable(kGLCapPolygonOffsetLine);
  GLES_CALL_AS(*this, glPolygonMode, gldesktop::PolygonModeFn)(GL_FRONT_AND_BACK,
                                                              wireframe ? gldesktop::kLine : gldesktop::kFill);
}

void ApiLayerGLES::SetPatchVertices(int count)
{
  if (cacheValid && state.patchVertices == count)
    return;
  state.patchVertices = count;
  GLES_CALL(*this, glPatchParameteri)(GL_PATCH_VERTICES, count);
}

void ApiLayerGLES::SetStencilState(const DeviceStencilStateGLES* stencil, int reference)
{
  // States are compared by address, not by content. A state object must not be edited in place,
  // nor its address reused for other values, while it is the cached one, or the change never
  // reaches GL. There is no cacheValid test here: ResetState stores null instead, which no real
  // state matches.
  if (state.stencilState == stencil && state.stencilRef == reference)
    return;
  state.stencilState = stencil;
  state.stencilRef = reference;
  if (stencil->enable)
    Enable(kGLCapStencilTest);
  else
    Disable(kGLCapStencilTest);
  // The two faces can differ in compare function and operations, but they share the reference and
  // both masks. Without two-sided stencil the front values serve both faces.
  if (GetGpuCaps().hasTwoSidedStencil)
  {
    for (const auto& [face, values] : {std::pair{GLenum(GL_FRONT), stencil->front}, {GLenum(GL_BACK), stencil->back}})
    {
      GLES_CALL(*this, glStencilFuncSeparate)(face, values.compare, reference, stencil->readMask);
      GLES_CALL(*this, glStencilOpSeparate)(face, values.fail, values.depthFail, values.pass);
    }
  }
  else
  {
    GLES_CALL(*this, glStencilFunc)(stencil->front.compare, reference, stencil->readMask);
    GLES_CALL(*this, glStencilOp)(stencil->front.fail, stencil->front.depthFail, stencil->front.pass);
  }
  // This mask also limits glClear on the stencil buffer, so the state set here affects a later
  // Clear.
  GLES_CALL(*this, glStencilMask)(stencil->writeMask);
}

void ApiLayerGLES::UseProgram(GLuint program, bool usesPatches)
{
  // Only the name is compared, so usesPatches must be the same each time a given program is
  // passed. A different flag for the program already bound would be ignored.
  if (cacheValid && state.program == program)
    return;
  state.program = program;
  state.programUsesPatches = usesPatches;
  GLES_CALL(*this, glUseProgram)(program);
}

GLuint ApiLayerGLES::CreateShader(int stage, const char* source)
{
  const GLuint shader = GLES_CALL(*this, glCreateShader)(GetShaderTypeGLES(stage));
  // The null length array tells GL that the source ends at its terminating zero. GL copies the
  // text during the call, so the caller may free it afterwards.
  GLES_CALL(*this, glShaderSource)(shader, 1, &source, nullptr);
  // The compile status is not read here. A shader name comes back even when compilation failed, so
  // the caller has to query the result.
  GLES_CALL(*this, glCompileShader)(shader);
  return shader;
}

GLuint ApiLayerGLES::CreateProgram(GLuint vertex, GLuint hull, GLuint domain, GLuint geometry, GLuint fragment)
{
  const GLuint program = GLES_CALL(*this, glCreateProgram)();
  // The hint takes effect at the next link, so it is set here, before the caller gets to
  // LinkProgram.
  if (GetGpuCaps().gl.hasProgramBinary)
    GLES_CALL(*this, glProgramParameteri)(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, 1);
  // A name of 0 marks an absent stage and is skipped. The program is returned unlinked, which
  // leaves room for settings that must precede the link, such as attribute locations.
  for (GLuint shader : {vertex, hull, domain, geometry, fragment})
    if (shader)
      GLES_CALL(*this, glAttachShader)(program, shader);
  return program;
}

GLuint ApiLayerGLES::CreateComputeProgram(GLuint shader)
{
  const GLuint program = GLES_CALL(*this, glCreateProgram)();
  GLES_CALL(*this, glAttachShader)(program, shader);
  // A compute program has a single stage, so it is linked at once, unlike the result of
  // CreateProgram. The link status is left for the caller to query.
  GLES_CALL(*this, glLinkProgram)(program);
  return program;
}

void ApiLayerGLES::LinkProgram(GLuint program) { GLES_CALL(*this, glLinkProgram)(program); }

void ApiLayerGLES::DeleteShader(GLuint& shader)
{
  // Both 0 and kGLNameNone mean there is no shader. The caller's variable is overwritten after the
  // delete, so a second call with it does nothing.
  if (shader == 0 || shader == kGLNameNone)
    return;
  GLES_CALL(*this, glDeleteShader)(shader);
  shader = kGLNameNone;
}

void ApiLayerGLES::DeleteProgram(GLuint& program)
{
  if (program == 0 || program == kGLNameNone)
    return;
  // The program is unbound first because GL puts off deleting one that is in use. Clearing the
  // cache matters as well: GL may hand the same name out again, and UseProgram would then take the
  // new program for the one already bound.
  if (state.program == program)
  {
    state.program = 0;
    state.programUsesPatches = false;
    GLES_CALL(*this, glUseProgram)(0);
  }
  GLES_CALL(*this, glDeleteProgram)(program);
  program = kGLNameNone;
}

bool ApiLayerGLES::BindFramebuffer(int slot, GLuint framebuffer)
{
  // There is no cacheValid test because ResetState fills both slots with the bindings it reads
  // from GL. The result tells the caller whether the binding changed.
  if (state.framebuffers[slot] == framebuffer)
    return false;
  const GLenum target = tables->GetFramebufferTarget(slot);
  // Binding GL_FRAMEBUFFER sets the draw and the read binding together, so both slots must be
  // updated. With only one recorded, a later bind through the other slot could be skipped wrongly
  // or repeated.
  if (target == GL_FRAMEBUFFER)
    state.framebuffers[0] = state.framebuffers[1] = framebuffer;
  else
    state.framebuffers[slot] = framebuffer;
  GLES_CALL(*this, glBindFramebuffer)(target, framebuffer);
  return true;
}

void ApiLayerGLES::DrawBuffers(int count, const GLenum* buffers)
{
  // OpenGL ES has glDrawBuffers but no glDrawBuffer, so it takes the first path for any count.
  // Desktop GL uses the single-buffer call for one buffer, and then reads buffers[0], which must
  // exist.
  if (count > 1 || IsGfxLevelES(m_Level))
    GLES_CALL(*this, glDrawBuffers)(count, buffers);
  else
    GLES_CALL_AS(*this, glDrawBuffer, gldesktop::DrawBufferFn)(buffers[0]);
}

void ApiLayerGLES::SetViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
  const GLint rect[4] = {x, y, width, height};
  // viewportKnown is separate from cacheValid because ResetState sets no viewport. After a reset
  // the cache is valid again while the stored rectangle may not match GL, so the first call must
  // go through.
  if (cacheValid && state.viewportKnown && std::equal(rect, rect + 4, state.viewport))
    return;
  std::copy(rect, rect + 4, state.viewport);
  state.viewportKnown = true;
  GLES_CALL(*this, glViewport)(x, y, width, height);
}

void ApiLayerGLES::BindRenderbuffer(GLuint renderbuffer)
{
  if (cacheValid && state.renderbuffer == renderbuffer)
    return;
  state.renderbuffer = renderbuffer;
  GLES_CALL(*this, glBindRenderbuffer)(GL_RENDERBUFFER, renderbuffer);
}

void ApiLayerGLES::SetActiveTextureUnit(int unit)
{
  if (cacheValid && state.activeTextureUnit == GLuint(unit))
    return;
  state.activeTextureUnit = unit;
  GLES_CALL(*this, glActiveTexture)(GL_TEXTURE0 + unit);
}

void ApiLayerGLES::BindTexture(GLuint texture, int dimension)
{
  // The binding belongs to whichever unit is active, so the cache entry is picked by
  // activeTextureUnit. Callers select the unit first, or use BindTextureOnUnit.
  GLStateCacheGLES::TextureUnit& unit = state.textureUnits[state.activeTextureUnit];
  // Comparing names is enough for real textures, since GL fixes a texture's target at its first
  // bind and one name cannot be bound to two targets.
  if (cacheValid && unit.texture == texture)
    return;
  GLES_CALL(*this, glBindTexture)(tables->GetTextureTarget(dimension), texture);
  unit.texture = texture;
  unit.dimension = dimension;
}

void ApiLayerGLES::BindTextureOnUnit(int unit, GLuint texture, int dimension)
{
  // The unit is made active even if the texture turns out to be bound there already, so callers
  // can rely on this unit being active afterwards.
  if (!cacheValid || state.activeTextureUnit != GLuint(unit))
  {
    state.activeTextureUnit = unit;
    GLES_CALL(*this, glActiveTexture)(GL_TEXTURE0 + unit);
  }
  BindTexture(texture, dimension);
}

void ApiLayerGLES::BindSampler(int unit, GLuint sampler)
{
  // Samplers are bound by unit number and do not depend on the active texture unit, so no
  // glActiveTexture is needed.
  if (cacheValid && state.textureUnits[unit].sampler == sampler)
    return;
  state.textureUnits[unit].sampler = sampler;
  GLES_CALL(*this, glBindSampler)(unit, sampler);
}

void ApiLayerGLES::DrawArrays(int topology, int first, int count, int instances)
{
  const GLenum mode = DrawMode(*this, topology);
  // An instance count of 0 or 1 takes the plain call, as does any count where instancing is not
  // supported.
  if (instances > 1 && GetGpuCaps().hasInstancing)
    GLES_CALL(*this, glDrawArraysInstanced)(mode, first, count, instances);
  else
    GLES_CALL(*this, glDrawArrays)(mode, first, count);
}

void ApiLayerGLES::DrawElements(int topology, uintptr_t indexOffset, int count, int baseVertex, int instances)
{
  const GLenum mode = DrawMode(*this, topology);
  // GL takes the position in the bound element array buffer as a pointer. The value is a byte
  // offset, not an index number: with 16-bit indices, starting at index 6 means passing 12.
  const auto* indices = reinterpret_cast<const void*>(indexOffset);
  const bool instanced = instances > 1 && GetGpuCaps().hasInstancing;
  // Base vertex is added to each index after it is fetched, so the indices can stay 16-bit while
  // addressing later parts of a vertex buffer. A base of 0 needs no special call, which keeps the
  // common case on the basic entry points.
  if (baseVertex != 0 && GetGpuCaps().gl.hasBaseVertexDraw)
  {
    if (instanced)
      GLES_CALL(*this, glDrawElementsInstancedBaseVertex)(mode, count, GL_UNSIGNED_SHORT, indices, instances,
                                                          baseVertex);
    else
      GLES_CALL(*this, glDrawElementsBaseVertex)(mode, count, GL_UNSIGNED_SHORT, indices, baseVertex);
  }
  else if (instanced)
  {
    GLES_CALL(*this, glDrawElementsInstanced)(mode, count, GL_UNSIGNED_SHORT, indices, instances);
  }
  else
  {
    GLES_CALL(*this, glDrawElements)(mode, count, GL_UNSIGNED_SHORT, indices);
  }
}

void ApiLayerGLES::DrawArraysIndirect(int topology, uintptr_t offset)
{
  // The draw arguments come from the buffer bound to GL_DRAW_INDIRECT_BUFFER, and offset is a byte
  // position in it. That buffer must be bound by the caller beforehand.
  GLES_CALL(*this, glDrawArraysIndirect)(DrawMode(*this, topology), reinterpret_cast<const void*>(offset));
}

void ApiLayerGLES::DrawCapture(int topology, int count)
{
  // The topology is used directly rather than through DrawMode, because glBeginTransformFeedback
  // accepts only points, lines or triangles. The same mode goes to the draw, as GL requires the
  // two to agree.
  const GLenum mode = GetTopologyGLES(topology);
  GLES_CALL(*this, glBeginTransformFeedback)(mode);
  GLES_CALL(*this, glDrawArrays)(mode, 0, count);
  GLES_CALL(*this, glEndTransformFeedback)();
}

// Clear values are sent only when they differ from the ones GL holds (most
// clears of a frame use the same depth and stencil values).
void ApiLayerGLES::Clear(GLbitfield flags, const float color[4], float depth, int stencil)
{
  // A clear value is looked at only when its buffer is being cleared, so color may be null if the
  // color bit is absent. The bytes are compared, so 0.0 and -0.0 count as different and merely
  // cost one extra call.
  if ((flags & GL_COLOR_BUFFER_BIT) &&
      !(cacheValid && state.clearColorKnown && std::memcmp(state.clearColor, color, sizeof(state.clearColor)) == 0))
  {
    std::memcpy(state.clearColor, color, sizeof(state.clearColor));
    state.clearColorKnown = true;
    GLES_CALL(*this, glClearColor)(color[0], color[1], color[2], color[3]);
  }
  if ((flags & GL_DEPTH_BUFFER_BIT) && !(cacheValid && state.clearDepthKnown && state.clearDepth == depth))
  {
    state.clearDepth = depth;
    state.clearDepthKnown = true;
    // OpenGL ES takes the depth as a float. Desktop contexts without glClearDepthf use the older
    // entry point, which takes a double.
    if (GetGpuCaps().gl.hasClearDepthf)
      GLES_CALL(*this, glClearDepthf)(depth);
    else
      GLES_CALL_AS(*this, glClearDepth, gldesktop::ClearDepthFn)(depth);
  }
  if ((flags & GL_STENCIL_BUFFER_BIT) && !(cacheValid && state.clearStencilKnown && state.clearStencil == stencil))
  {
    state.clearStencil = stencil;
    state.clearStencilKnown = true;
    GLES_CALL(*this, glClearStencil)(stencil);
  }
  // GL applies the scissor test and the color, depth and stencil write masks to clears. This
  // method changes none of them, so the caller must have set them to let the clear through.
  GLES_CALL(*this, glClear)(flags);
}

void ApiLayerGLES::ResetState()
{
  const GpuCaps& caps = GetGpuCaps();
  const GpuCapsGL& gl = caps.gl;
  // Remembers the context that the cached values describe, since GL state belongs to a context.
  nativeContext = hostos::EaglContext::currentContext();
  // While this is false the setters that test it skip their comparison and call GL, so the setters
  // used below force real calls. It must stay false until every value has been sent or marked
  // unknown.
  cacheValid = false;
  state.enabledCapabilities = 0;
  // No real object has the name kGLNameNone, so the next BindRenderbuffer differs from the cache
  // and reaches GL.
  state.renderbuffer = kGLNameNone;
  state.viewportKnown = state.clearColorKnown = state.clearDepthKnown = state.clearStencilKnown = false;

  for (int capability : {kGLCapDepthTest, kGLCapBlend, kGLCapStencilTest, kGLCapPolygonOffsetFill, kGLCapScissorTest})
    Disable(capability);
  if (gl.hasFramebufferSRGBEnable)
    Disable(kGLCapFramebufferSRGB);
  Enable(kGLCapDither);
  if (IsGfxLevelCore(m_Level) && caps.hasMultiSample)
    Enable(kGLCapMultisample);
  if (gl.hasSeamlessCubeMap)
    Enable(kGLCapTextureCubeMapSeamless);

  GLES_CALL(*this, glDepthFunc)(GL_NEVER);
  GLES_CALL(*this, glDepthMask)(GL_FALSE);
  GLES_CALL(*this, glColorMask)(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  GLES_CALL(*this, glBlendFuncSeparate)(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
  GLES_CALL(*this, glBlendEquationSeparate)(GL_FUNC_ADD, GL_FUNC_ADD);
  for (GLenum face : {GL_FRONT, GL_BACK})
  {
    GLES_CALL(*this, glStencilFuncSeparate)(face, GL_ALWAYS, 0, 255);
    GLES_CALL(*this, glStencilOpSeparate)(face, GL_KEEP, GL_KEEP, GL_KEEP);
  }
  GLES_CALL(*this, glStencilMask)(255);
  // Null makes the next SetStencilState send everything, replacing the plain values set just
  // above.
  state.stencilState = nullptr;
  // With the cache invalid this sends both the back face and the enable, so cullFace and cullMode
  // start out matching GL.
  SetCullMode(2);
  GLES_CALL(*this, glFrontFace)(GL_CW);
  if (gl.hasPolygonMode)
    SetPolygonFill(false);

  // The cache arrays have a fixed size, so the driver's limit is cut down to it. With a driver
  // limit of 96 and room for 32, only units 0 to 31 would be reset.
  const int units = std::min(caps.maxTextureUnits, kGLMaxTextureUnits);
  for (auto& unit : state.textureUnits)
    unit.sampler = kGLNameNone;
  if (gl.hasSamplerObjects)
    for (int unit = 0; unit < units; ++unit)
      BindSampler(unit, 0);

  // Binding points start as unknown, and those the context supports are then set to 0 below. The
  // rest keep kGLNameNone, so a first bind there is not mistaken for a repeat.
  std::fill(std::begin(state.uniformBufferBindings), std::end(state.uniformBufferBindings), kGLNameNone);
  std::fill(std::begin(state.transformFeedbackBindings), std::end(state.transformFeedbackBindings), kGLNameNone);
  std::fill(std::begin(state.shaderStorageBindings), std::end(state.shaderStorageBindings), kGLNameNone);
  std::fill(std::begin(state.atomicCounterBindings), std::end(state.atomicCounterBindings), kGLNameNone);
  std::fill(std::begin(state.buffers), std::end(state.buffers), kGLNameNone);
  BindElementArrayBuffer(0);
  state.buffers[kBufferTargetArray] = 0;
  GLES_CALL(*this, glBindBuffer)(GL_ARRAY_BUFFER, 0);
  // Sets one buffer target to 0 in both GL and the cache. Each use is guarded by a capability,
  // because an unsupported target would raise a GL error.
  auto bindTarget = [this](int index) {
    state.buffers[index] = 0;
    GLES_CALL(*this, glBindBuffer)(tables->GetBufferTarget(index), 0);
  };
  if (gl.hasCopyBuffer)
  {
    bindTarget(2);
    bindTarget(3);
  }
  if (gl.hasDrawIndirect)
    bindTarget(7);
  if (gl.hasIndirectParameters)
    bindTarget(8);
  if (gl.hasQueryBufferObject)
    bindTarget(9);
  auto bindBases = [this](GLenum target, GLuint* cache, int count) {
    for (int i = 0; i < count; ++i)
    {
      cache[i] = 0;
      // glBindBufferBase sets the indexed binding and also the general binding of the same target.
      GLES_CALL(*this, glBindBufferBase)(target, i, 0);
    }
  };
  if (gl.hasUniformBuffers)
    bindBases(GL_UNIFORM_BUFFER, state.uniformBufferBindings,
              std::min(gl.maxUniformBufferBindings, kGLMaxUniformBufferBindings));
  if (caps.hasTransformFeedback)
    bindBases(GL_TRANSFORM_FEEDBACK_BUFFER, state.transformFeedbackBindings,
              std::min(gl.maxTransformFeedbackBuffers, kGLMaxTransformFeedbackBindings));
  if (caps.hasComputeShaders)
  {
    bindBases(GL_SHADER_STORAGE_BUFFER, state.shaderStorageBindings,
              std::min(gl.maxShaderStorageBufferBindings, kGLMaxShaderStorageBindings));
    bindBases(GL_ATOMIC_COUNTER_BUFFER, state.atomicCounterBindings,
              std::min(gl.maxAtomicCounterBufferBindings, kGLMaxAtomicCounterBindings));
    bindTarget(6);
  }

  state.program = 0;
  state.programUsesPatches = false;
  GLES_CALL(*this, glUseProgram)(0);

  // The loop below counts down so that it ends with unit 0 active in both GL and the cache. With
  // 16 units it visits 15 first and 0 last.
  state.activeTextureUnit = kGLNameNone;
  for (int unit = std::min(caps.maxTextureUnits, kGLMaxTextureUnits) - 1; unit >= 0; --unit)
  {
    // Forced: the first bind on each unit after a reset reaches GL, even of texture 0.
    state.textureUnits[unit].texture = kGLNameNone;
    state.activeTextureUnit = unit;
    GLES_CALL(*this, glActiveTexture)(GL_TEXTURE0 + unit);
    GLES_CALL(*this, glBindTexture)(GL_TEXTURE_2D, 0);
    state.textureUnits[unit].dimension = kGLTextureDimensionFirst;
  }

  // GL's default alignment of 4 pads each pixel row. A row of three RGB bytes per pixel, 3 pixels
  // wide, would take 12 bytes; with alignment 1 it takes the 9 that tightly packed data has.
  GLES_CALL(*this, glPixelStorei)(GL_PACK_ALIGNMENT, 1);
  GLES_CALL(*this, glPixelStorei)(GL_UNPACK_ALIGNMENT, 1);
  // The framebuffer bindings are read back, not set to 0, so whatever is bound when the reset runs
  // stays bound. BindFramebuffer relies on these values being exact.
  state.framebuffers[0] = GetInteger(GL_DRAW_FRAMEBUFFER_BINDING);
  state.framebuffers[1] = gl.hasReadDrawFramebuffers ? GetInteger(GL_READ_FRAMEBUFFER_BINDING) : state.framebuffers[0];

  if (gl.useVertexArrayObjects)
  {
    // Attribute enables and pointers are stored in the vertex array object, so it has to be bound
    // before the loop below disables the attributes.
    GLES_CALL(*this, glBindVertexArray)(state.contextVertexArray);
    state.vertexArray = state.contextVertexArray;
  }
  for (int i = 0; i < std::min(gl.maxVertexAttribs, kGLMaxVertexAttribs); ++i)
    GLES_CALL(*this, glDisableVertexAttribArray)(i);
  state.enabledAttributes = 0;
  // A zeroed layout matches no real one, because the component count in it is at least 1. The
  // first SetVertexAttribute for each index therefore sends its pointer.
  for (auto& attribute : state.attributes)
    attribute = {};
  cacheValid = true;
}

void ApiLayerGLES::SetVertexAttribute(int index, GLuint buffer, int kind, int size, int componentType, int stride,
                                      uintptr_t offset)
{
  // The index is a bit number in a 32-bit mask, so it must be from 0 to 31.
  const uint32_t bit = 1u << index;
  // Enabling is handled before the layout comparison. An attribute that was disabled keeps its
  // cached layout, so using it again the same way costs only the enable.
  if (!cacheValid || !(state.enabledAttributes & bit))
  {
    GLES_CALL(*this, glEnableVertexAttribArray)(index);
    state.enabledAttributes |= bit;
  }
  // Attribute key: kind, component count - 1, component-type code.
  const uint32_t key = uint32_t(kind & 3) | (uint32_t((size - 1) & 3) << 2) | (uint32_t(componentType & 7) << 4);
  const uint32_t words[6] = {buffer, key, uint32_t(size), uint32_t(stride), uint32_t(offset), uint32_t(kind)};
  GLStateCacheGLES::AttributeLayout& cached = state.attributes[index];
  if (cacheValid && std::memcmp(cached.words, words, sizeof(words)) == 0)
    return;
  std::memcpy(cached.words, words, sizeof(words));
  // The pointer call records whichever buffer is bound to GL_ARRAY_BUFFER at that moment, so the
  // right one must be bound first. Switching buffers later does not alter attributes already set.
  if (!cacheValid || state.buffers[kBufferTargetArray] != buffer)
  {
    state.buffers[kBufferTargetArray] = buffer;
    GLES_CALL(*this, glBindBuffer)(GL_ARRAY_BUFFER, buffer);
  }
  const GLenum type = tables->GetVertexComponentType(componentType);
  const auto* pointer = reinterpret_cast<const void*>(offset);
  // Kind 2 reaches the shader as integers. The others arrive as floats: an unsigned byte of 255
  // becomes 1.0 with kind 1, which normalizes, and 255.0 otherwise.
  if (kind == 2)
    GLES_CALL(*this, glVertexAttribIPointer)(index, size, type, stride, pointer);
  else
    GLES_CALL(*this, glVertexAttribPointer)(index, size, type, kind == 1 ? GL_TRUE : GL_FALSE, stride, pointer);
}

void ApiLayerGLES::DisableVertexAttribute(int index)
{
  const uint32_t bit = 1u << index;
  if (cacheValid && !(state.enabledAttributes & bit))
    return;
  // Only the enable bit is dropped. The cached layout stays, since GL also keeps the pointer of a
  // disabled attribute.
  state.enabledAttributes &= ~bit;
  GLES_CALL(*this, glDisableVertexAttribArray)(index);
}

DeviceBlendStateGLES MakeBlendStateGLES(const GfxBlendState& descriptor)
{
  // The descriptor is copied byte for byte below, so a change to its size must stop the build here
  // until the copy has been checked.
  static_assert(sizeof(GfxBlendState) == 12);
  DeviceBlendStateGLES state{};
  std::memcpy(state.descriptor, &descriptor, sizeof(state.descriptor));
  // The GL enums are translated once here, so nothing has to be looked up when the state is
  // applied. They are stored in 16 bits, which is enough for GL's blend factors and equations.
  state.srcColor = uint16_t(GetBlendFactorGLES(descriptor.srcBlend));
  state.dstColor = uint16_t(GetBlendFactorGLES(descriptor.dstBlend));
  state.srcAlpha = uint16_t(GetBlendFactorGLES(descriptor.srcBlendAlpha));
  state.dstAlpha = uint16_t(GetBlendFactorGLES(descriptor.dstBlendAlpha));
  state.colorOperation = uint16_t(GetBlendEquationGLES(descriptor.blendOp));
  state.alphaOperation = uint16_t(GetBlendEquationGLES(descriptor.blendOpAlpha));
  // The ranges refer to the engine's operation numbers, not GL enums: 3 and 4 are min and max, and
  // 21 to 35 inclusive are the advanced equations.
  auto isMinMax = [](int op) { return op == 3 || op == 4; };
  auto isAdvanced = [](int op) { return op >= 21 && op <= 35; };
  state.flags = 0;
  // Either channel is enough to set a flag, and each flag is added at most once, so += acts like a
  // bitwise or. A color operation of 3 with an alpha operation of 0 yields kBlendFlagMinMax alone.
  if (isMinMax(descriptor.blendOp) || isMinMax(descriptor.blendOpAlpha))
    state.flags += kBlendFlagMinMax;
  if (isAdvanced(descriptor.blendOp) || isAdvanced(descriptor.blendOpAlpha))
    state.flags += kBlendFlagAdvanced;
  return state;
}

DeviceStencilStateGLES MakeStencilStateGLES(const GfxStencilState& d)
{
  DeviceStencilStateGLES state;
  state.enable = d.stencilEnable;
  state.readMask = d.readMask;
  state.writeMask = d.writeMask;
  // The values are matched to members by position: compare, pass, fail, depth fail. glStencilOp
  // wants fail, depth fail, pass, so SetStencilState names the members instead of relying on this
  // order.
  state.front = {GetCompareFunctionGLES(d.stencilFuncFront), GetStencilOperationGLES(d.stencilPassOpFront),
                 GetStencilOperationGLES(d.stencilFailOpFront), GetStencilOperationGLES(d.stencilZFailOpFront)};
  state.back = {GetCompareFunctionGLES(d.stencilFuncBack), GetStencilOperationGLES(d.stencilPassOpBack),
                GetStencilOperationGLES(d.stencilFailOpBack), GetStencilOperationGLES(d.stencilZFailOpBack)};
  return state;
}

/*
 * Connects the graphics device's shader hooks to this library through small adapter functions
 * whose signatures fit the hook table. A property lookup arrives with a sheet and a global state;
 * the adapter swaps the state for its property sheet and forwards both sheets, the name and the
 * source output. InstallShaderDeviceServices collects the adapters in one table and hands it over
 * in a single call.
 */
#include "Runtime/Shaders/ShaderDeviceServices.h"

#include "Runtime/GfxDevice/ShaderServices.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/PassRenderState.h"
#include "Runtime/Shaders/Quillform/Program.h"

namespace
{
// A null state becomes a null global sheet, so the adapters can be called without a global state
// and need no check of their own.
const Quillform::PropertySheet* GlobalSheet(const GlobalShaderState* state)
{
  return state != nullptr ? state->properties : nullptr;
}

float LookupFloat(const Quillform::PropertySheet* sheet, const GlobalShaderState* state, int32_t name,
                  PropertySource& source)
{
  return Quillform::LookupFloatProperty(sheet, GlobalSheet(state), name, source);
}

const float* LookupVector(const Quillform::PropertySheet* sheet, const GlobalShaderState* state, int32_t name,
                          PropertySource& source)
{
  return Quillform::LookupVectorProperty(sheet, GlobalSheet(state), name, source);
}

const Matrix4x4f* LookupMatrix(const Quillform::PropertySheet* sheet, const GlobalShaderState* state, int32_t name,
                               PropertySource& source)
{
  return Quillform::LookupMatrixProperty(sheet, GlobalSheet(state), name, source);
}

Quillform::TexEnv* LookupTexture(const Quillform::PropertySheet* sheet, const GlobalShaderState* state, int32_t name,
                                 int dimension, PropertySource& source)
{
  return Quillform::LookupTextureProperty(sheet, GlobalSheet(state), name, dimension, source);
}

const ComputeBufferID* LookupBuffer(const Quillform::PropertySheet* sheet, const GlobalShaderState* state,
                                    int32_t name, PropertySource& source)
{
  // The device reads the handle through the pointer before the next lookup.
  static thread_local ComputeBufferID buffer = 0;
  // The slot is shared by all lookups on this thread: after one lookup yields 5 and the next 9,
  // both returned pointers read 9. A caller that needs two handles must copy the first.
  buffer = Quillform::LookupBufferProperty(sheet, GlobalSheet(state), name, source);
  return &buffer;
}

void PrepareTextureID(Quillform::TexEnv& env, int unit, int sampler, GfxTextureBinding& out)
{
  env.PrepareTextureID(unit, sampler, out);
}

void DestroySubProgram(Quillform::SubProgram& subProgram) { Quillform::SubProgram::Destroy(&subProgram); }

const GlobalShaderState* EngineGlobalShaderState() { return &GetGlobalShaderState(); }

} // namespace

void InstallShaderDeviceServices()
{
  // Starts from a fresh table, not the installed one, so no entry set earlier by someone else is
  // carried over.
  ShaderServiceHooks hooks;
  hooks.initPropertyName = &FastPropertyName::Init;
  hooks.lookupFloatProperty = &LookupFloat;
  hooks.lookupVectorProperty = &LookupVector;
  hooks.lookupMatrixProperty = &LookupMatrix;
  hooks.lookupTextureProperty = &LookupTexture;
  hooks.lookupBufferProperty = &LookupBuffer;
  hooks.prepareTextureID = &PrepareTextureID;
  hooks.destroySubProgram = &DestroySubProgram;
  hooks.globalShaderState = &EngineGlobalShaderState;
  SetShaderServiceHooks(hooks);
}

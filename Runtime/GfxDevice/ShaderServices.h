#pragma once
// The shaders library's services that the device needs when it builds
// programs and packs their inputs: interning property names, looking
// property values up, resolving a texture environment to a texture binding,
// and destroying a sub-program. The shaders library lies above the device,
// so it fills this table when it registers; tests fill it with a small fake
// sheet. A missing entry acts as "nothing there": names intern to -1,
// lookups give the default value and report kPropertySourceNotFound.
//
// Threading: filled once on the main thread before any program is built;
// read on the device's thread.
#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace Quillform
{
class PropertySheet;
struct TexEnv;
struct SubProgram;
} // namespace Quillform
struct GlobalShaderState;

// Where a looked-up property value came from.
enum PropertySourceKind : int32_t
{
  kPropertySourceSheet = 0,    // the sheet given to the lookup
  kPropertySourceGlobal = 1,   // the global property sheet
  kPropertySourceBuiltin = 2,  // the device's built-in parameter values
  kPropertySourceNoName = 3,   // the name index was -1
  kPropertySourceNotFound = 4, // nowhere: the default value
};

struct PropertySource
{
  int32_t position = -1; // index of the value in its source; -1 for a default
  PropertySourceKind kind = kPropertySourceNotFound;
};

// Texture dimension that accepts a texture of any dimension.
constexpr int kTexDimAny = 5;

struct ShaderServiceHooks
{
  // FastPropertyName::Init: writes the interned index of `name` to *cell.
  void (*initPropertyName)(int32_t* cell, const char* name) = nullptr;

  // Lookup*Property: built-in values (name indices from 0x40000000 up),
  // then `sheet`, then the global sheet of `state`; null pointers mean
  // the default (a zero vector, the identity matrix, no environment).
  float (*lookupFloatProperty)(const Quillform::PropertySheet* sheet, const GlobalShaderState* state, int32_t name,
                               PropertySource& source) = nullptr;
  const float* (*lookupVectorProperty)(const Quillform::PropertySheet* sheet, const GlobalShaderState* state,
                                       int32_t name, PropertySource& source) = nullptr; // 4 floats
  const Matrix4x4f* (*lookupMatrixProperty)(const Quillform::PropertySheet* sheet, const GlobalShaderState* state,
                                            int32_t name, PropertySource& source) = nullptr;
  Quillform::TexEnv* (*lookupTextureProperty)(const Quillform::PropertySheet* sheet, const GlobalShaderState* state,
                                              int32_t name, int dimension, PropertySource& source) = nullptr;
  const ComputeBufferID* (*lookupBufferProperty)(const Quillform::PropertySheet* sheet,
                                                 const GlobalShaderState* state, int32_t name,
                                                 PropertySource& source) = nullptr;

  // TexEnv::PrepareTextureID: the environment's effective texture (the
  // default one of its dimension when none is assigned) as a binding.
  void (*prepareTextureID)(Quillform::TexEnv& env, int unit, int sampler, GfxTextureBinding& out) = nullptr;

  // SubProgram::Destroy: the sub-program's GPU program, parameters and strings.
  void (*destroySubProgram)(Quillform::SubProgram& subProgram) = nullptr;

  // The engine's global shader state, for packers that are handed only a
  // material's sheet (the device client and its display lists) and must
  // still find the global properties the pass code would have found.
  const GlobalShaderState* (*globalShaderState)() = nullptr;
};

// The global shader state of the table, or null when none is installed.
const GlobalShaderState* GetServicesGlobalShaderState();
// What every device's DestroySubProgram does: destroys and frees a non-null
// sub-program through the table (nothing when the entry is missing).
void DestroySubProgramThroughServices(Quillform::SubProgram* subProgram);

// Installs the table (a copy is kept); an empty table removes the services.
void SetShaderServiceHooks(const ShaderServiceHooks& hooks);
const ShaderServiceHooks& GetShaderServiceHooks();

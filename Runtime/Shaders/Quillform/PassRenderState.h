#pragma once
// The render state of a normal pass: its fixed settings (blend, depth, cull
// and depth bias, stencil), the programs of its stages and a small cache of
// device state objects per state key. Each setting is a PassStateValue, a
// literal or a property read at apply time, so one pass renders with
// different states for different materials; values are clamped when they
// are resolved, never rejected.
//
// Also here: the property lookups that resolve a name to a value (the
// material sheet, then the global sheet, then built-in device values), which
// the device's program-parameter code uses through its hook table.
//
// Threading: main thread. Device state handles and program references may
// be used by the render thread through the device.
// Ownership: the state holds one reference per program; device state
// objects belong to the device.
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderServices.h"
#include "Runtime/Shaders/Quillform/PassStateValue.h"
#include "Runtime/Shaders/Quillform/Program.h"
#include "Runtime/Shaders/Quillform/ShaderTags.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class Shader;
struct GlobalShaderState;

namespace Quillform
{
class PropertySheet;
struct ShaderState;
struct TexEnv;
struct Pass;

struct DeviceStateSet
{
  int32_t key = 0;
  DeviceBlendState* blend = nullptr;
  DeviceDepthState* depth = nullptr;
  DeviceRasterState* raster = nullptr;
  DeviceStencilState* stencil = nullptr;
};

// One stencil face setting, in the order the device wants it.
struct StencilGroup
{
  PassStateValue compare = PassStateValue::Literal(8);
  PassStateValue passOp, failOp, depthFailOp;
  bool IsDefault() const;
};

enum StencilGroupIndex
{
  kStencilBothFaces = 0,
  kStencilFront = 1,
  kStencilBack = 2,
};

struct PassRenderState
{
  PassRenderState() = default;
  PassRenderState(const PassRenderState&) = delete;
  PassRenderState& operator=(const PassRenderState&) = delete;
  ~PassRenderState();

  std::vector<DeviceStateSet> deviceStates; // entry 0 (key 0) made with the pass
  PassStateValue stencilRef;
  Program* programs[kShaderStageCount] = {}; // 1 vertex ... 5 domain; 0 unused
  std::vector<ShaderKeywordSet> failedKeywordSets;
  bool hasInvalidProgram = false;
  std::vector<int32_t> stateProperties; // plain names the settings read, first-seen order
  bool needsPerApplyKey = false;        // some such name is not a shader property

  PassStateValue srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha, blendOp, blendOpAlpha, colorMask, alphaToMask;
  PassStateValue depthWrite, depthCompare;
  PassStateValue cull, depthBias, slopeDepthBias;
  PassStateValue readMask = PassStateValue::Literal(255);
  PassStateValue writeMask = PassStateValue::Literal(255);
  StencilGroup stencil[3]; // StencilGroupIndex

  int32_t lightMode = 0;     // the owning pass's light-mode index
  int32_t gpuProgramID = -1; // the owning pass's program ID
};

// Fills `state` from the parsed state (a shadow caster's constant Offset
// 1, 1 becomes 0, 0), adds the stencil reference's property to the pass's
// property set and creates device state entry 0 against the global sheet.
void BuildPassRenderState(PassRenderState& state, const ShaderState& parsed, const ShaderTagMap& tags,
                          PassPropertySet& passProperties);
// The entry of `key`, created (resolving against the two sheets) when absent.
DeviceStateSet& GetOrCreateDeviceStates(PassRenderState& state, int32_t key, const PropertySheet* sheet,
                                        const PropertySheet* global);
// The descriptors a state entry is made of (exposed for the tests).
GfxBlendState MakeBlendDescriptor(const PassRenderState& state, const PropertySheet* sheet,
                                  const PropertySheet* global);
GfxRasterState MakeRasterDescriptor(const PassRenderState& state, const PropertySheet* sheet,
                                    const PropertySheet* global);
GfxStencilState MakeStencilDescriptor(const PassRenderState& state, const PropertySheet* sheet,
                                      const PropertySheet* global);
void CollectStatePropertyNames(PassRenderState& state, const PropertySheet* shaderDefaults,
                               std::vector<int32_t>& shaderPropertyList);
// The device's six blend capabilities against entry 0's blend descriptor.
bool IsBlendStateSupported(const PassRenderState& state);
// Sets the programs (the variants for the global keywords) and the states
// on the device; the vertex program's channel bindings, or null.
const VertexChannelBindings* ApplyPass(PassRenderState& state, int32_t key, const PropertySheet* sheet,
                                       GlobalShaderState& global, Shader* shader, Pass& pass);
// A hash of the float values of `names` in the two sheets; 0 for none.
uint32_t ComputeStateKey(const std::vector<int32_t>& names, const PropertySheet* sheet, const PropertySheet* global);

// Whether ApplyPass sets the stencil state (on, the default) or only hands
// the reference to the device.
void SetPassStencilEnabled(bool enabled);
bool IsPassStencilEnabled();

// Property lookups: built-in values for built-in names, then `sheet`, then
// `global`; the default with kPropertySourceNotFound otherwise.
float LookupFloatProperty(const PropertySheet* sheet, const PropertySheet* global, int32_t name,
                          PropertySource& source);
const float* LookupVectorProperty(const PropertySheet* sheet, const PropertySheet* global, int32_t name,
                                  PropertySource& source);
const Matrix4x4f* LookupMatrixProperty(const PropertySheet* sheet, const PropertySheet* global, int32_t name,
                                       PropertySource& source);
ComputeBufferID LookupBufferProperty(const PropertySheet* sheet, const PropertySheet* global, int32_t name,
                                     PropertySource& source);
// Dimension 5 matches every texture; the default environment of the
// dimension when nothing matches.
TexEnv* LookupTextureProperty(const PropertySheet* sheet, const PropertySheet* global, int32_t name, int dimension,
                              PropertySource& source);
// The environment of a texture dimension with nothing bound (0..5).
TexEnv& GetDefaultTexEnv(int dimension);
} // namespace Quillform

/*
 * Holds a pass's render settings, turns them into device state objects and sets these together
 * with the programs when the pass is applied. BuildPassRenderState copies the parsed settings and
 * creates the first state set under key 0; CollectStatePropertyNames notes which properties the
 * settings depend on. ApplyPass resolves the programs, hands them their values, then looks up the
 * state set for its key, creating one first if the pass needs a key per apply. A setting is either
 * a literal or a property name, and names are resolved through the lookups at the end, which try
 * the given sheet before the global one.
 */
#include "Runtime/Shaders/Quillform/PassRenderState.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Hash/MurmurHash.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/ParsedShader.h"
#include "Runtime/Shaders/Quillform/PassPrograms.h"

namespace Quillform
{
namespace
{
// The top two bits of a name give its kind: 01 a built-in vector, 10 a built-in matrix, 11 a
// built-in texture, 00 a plain property. The low 30 bits are the index, so 0x40000005 is built-in
// vector 5.
constexpr uint32_t kKindBits = 0xC0000000u;
constexpr uint32_t kVectorBits = 0x40000000u;
constexpr uint32_t kMatrixBits = 0x80000000u;
constexpr int32_t kIndexMask = 0x3FFFFFFF;
constexpr size_t kStackKeyBytes = 2000;

// Read by ApplyPass at each apply, so a change takes effect from the next pass on without
// rebuilding any state set.
bool gPassStencilEnabled = true;

bool IsPlainName(int32_t name) { return name != -1 && (static_cast<uint32_t>(name) & kKindBits) == 0; }
// The test for -1 matters: with all bits set, "no name" would otherwise pass for a built-in
// texture.
bool HasKindBits(int32_t name, uint32_t bits) { return name != -1 && (static_cast<uint32_t>(name) & kKindBits) == bits; }

int Clamp(int value, int low, int high) { return std::min(std::max(value, low), high); }

// A setting's value: the literal, or the property's float in the sheets.
float Resolve(const PassStateValue& value, const PropertySheet* sheet, const PropertySheet* global)
{
  if (!value.IsProperty())
    return value.value;
  // The source is not looked at: a property found in neither sheet counts as 0, so a missing
  // property silently gives the setting its zero value.
  PropertySource source;
  return LookupFloatProperty(sheet, global, value.property, source);
}

int ResolveInt(const PassStateValue& value, const PropertySheet* sheet, const PropertySheet* global)
{
  // The cast drops the fraction toward zero: 2.9 gives 2 and -0.5 gives 0.
  return static_cast<int>(Resolve(value, sheet, global));
}

PassStateValue FromParsed(const PassStateValue& parsed)
{
  // A value bound to a property is rebuilt from the property name alone; any literal stored beside
  // it is not carried over.
  return parsed.IsProperty() ? PassStateValue::Property(parsed.property) : parsed;
}

// The parser keeps a group as pass, fail, depth-fail, comparison.
StencilGroup GroupFromParsed(const StencilFaceState& parsed)
{
  StencilGroup group;
  group.compare = FromParsed(parsed.comparison);
  group.passOp = FromParsed(parsed.pass);
  group.failOp = FromParsed(parsed.fail);
  group.depthFailOp = FromParsed(parsed.depthFail);
  return group;
}

// A value bound to a property does not count as a literal, even if the property currently holds
// that number, because it may change later.
bool IsLiteral(const PassStateValue& value, float literal) { return !value.IsProperty() && value.value == literal; }

void FillFace(const StencilGroup& group, const PropertySheet* sheet, const PropertySheet* global, uint8_t& compare,
              uint8_t& pass, uint8_t& fail, uint8_t& depthFail)
{
  // Clamping comes before the narrowing cast, which would otherwise wrap: a comparison of 256 ends
  // as 8, not 0. Values below the range become 0.
  compare = static_cast<uint8_t>(Clamp(ResolveInt(group.compare, sheet, global), 0, 8));
  pass = static_cast<uint8_t>(Clamp(ResolveInt(group.passOp, sheet, global), 0, 7));
  fail = static_cast<uint8_t>(Clamp(ResolveInt(group.failOp, sheet, global), 0, 7));
  depthFail = static_cast<uint8_t>(Clamp(ResolveInt(group.depthFailOp, sheet, global), 0, 7));
}

void AddUnique(std::vector<int32_t>& list, int32_t name)
{
  if (std::find(list.begin(), list.end(), name) == list.end())
    list.push_back(name);
}

// Null without a device, so callers must test it before reading built-in values.
BuiltinShaderParamValues* DeviceValues()
{
  return IsGfxDevice() ? &GetGfxDevice().GetBuiltinParamValues() : nullptr;
}

// The built-in texture environments as lookups hand them out, refreshed
// from the device's values.
TexEnv& BuiltinTexEnv(int index)
{
  // One entry per index, shared by all lookups: the pointer handed out stays valid, but the next
  // lookup of the same built-in rewrites what it points to.
  static TexEnv envs[kBuiltinTexEnvCount];
  return envs[index];
}

// The built-in texture of `name` when the device has one bound of a
// matching dimension.
TexEnv* BoundBuiltinTexture(int32_t name, int dimension)
{
  BuiltinShaderParamValues* values = DeviceValues();
  const int index = name & kIndexMask;
  if (values == nullptr || index >= kBuiltinTexEnvCount)
    return nullptr;
  // The leading :: is needed to reach the device's type, because the function of the same name in
  // this namespace hides it.
  const ::BuiltinTexEnv& device = values->TexEnv(index);
  // A texture ID of 0 means nothing is bound. Any bound texture will do when the caller asks for
  // any dimension.
  if (device.textureID == 0 || (dimension != kTexDimAnyDimension && device.dimension != dimension))
    return nullptr;
  TexEnv& env = BuiltinTexEnv(index);
  env.InitDefault(device.textureID, device.dimension);
  return &env;
}

bool Matches(const TexEnv& env, int dimension)
{
  return env.assignedTexture != 0 && (dimension == kTexDimAnyDimension || env.boundDimension == dimension);
}
} // namespace

// A group with even one setting bound to a property is not default, whatever the property holds,
// so MakeStencilDescriptor turns the stencil on for it.
bool StencilGroup::IsDefault() const
{
  return IsLiteral(compare, 8) && IsLiteral(passOp, 0) && IsLiteral(failOp, 0) && IsLiteral(depthFailOp, 0);
}

PassRenderState::~PassRenderState()
{
  // Gives back the references taken by AddPassProgram.
  for (Program* program : programs)
    if (program != nullptr)
      program->Release();
}

void SetPassStencilEnabled(bool enabled) { gPassStencilEnabled = enabled; }
bool IsPassStencilEnabled() { return gPassStencilEnabled; }

// --- Building ----------------------------------------------------------------

void BuildPassRenderState(PassRenderState& state, const ShaderState& parsed, const ShaderTagMap& tags,
                          PassPropertySet& passProperties)
{
  const ShaderStateBlock& block = parsed.block;
  state.cull = FromParsed(block.cullMode);
  state.slopeDepthBias = FromParsed(block.offsetFactor);
  state.depthBias = FromParsed(block.offsetUnits);
  state.depthCompare = FromParsed(block.depthComparison);
  state.depthWrite = FromParsed(block.depthWrite);
  state.srcBlend = FromParsed(block.sourceBlend);
  state.dstBlend = FromParsed(block.destinationBlend);
  state.srcBlendAlpha = FromParsed(block.sourceBlendAlpha);
  state.dstBlendAlpha = FromParsed(block.destinationBlendAlpha);
  state.blendOp = FromParsed(block.blendOperation);
  state.blendOpAlpha = FromParsed(block.blendOperationAlpha);
  state.colorMask = FromParsed(block.colorWriteMask);
  state.alphaToMask = FromParsed(block.alphaToMask);
  state.stencilRef = FromParsed(block.stencilReference);
  state.readMask = FromParsed(block.stencilReadMask);
  state.writeMask = FromParsed(block.stencilWriteMask);
  state.stencil[kStencilBothFaces] = GroupFromParsed(block.stencil);
  state.stencil[kStencilFront] = GroupFromParsed(block.stencilFront);
  state.stencil[kStencilBack] = GroupFromParsed(block.stencilBack);

  // A shadow caster's "Offset 1, 1" is the old default bias: the device's
  // own shadow bias replaces it.
  const auto lightMode = tags.find(kTagLightMode);
  // Both offsets must be literals of exactly 1. An offset bound to a property is left alone even
  // if it resolves to 1.
  if (IsLiteral(state.slopeDepthBias, 1) && IsLiteral(state.depthBias, 1) && lightMode != tags.end() &&
      lightMode->second == kTagShadowCaster)
  {
    state.slopeDepthBias = PassStateValue::Literal(0);
    state.depthBias = PassStateValue::Literal(0);
  }
  // The stencil reference is not part of a state object but resolved at each apply, so its
  // property joins the pass's own names here, with 4 bytes for its float. A name already listed is
  // not counted twice, and the list is kept sorted.
  if (IsPlainName(state.stencilRef.property) &&
      std::find(passProperties.names.begin(), passProperties.names.end(), state.stencilRef.property) ==
          passProperties.names.end())
  {
    passProperties.names.push_back(state.stencilRef.property);
    std::sort(passProperties.names.begin(), passProperties.names.end());
    passProperties.valuesSize += 4;
  }
  state.gpuProgramID = block.gpuProgramID;
  // Must come after all settings are filled in. This set, built without a sheet, stays at index 0:
  // IsBlendStateSupported inspects it and ApplyPass falls back on it when a key is unknown.
  GetOrCreateDeviceStates(state, 0, nullptr, GetGlobalShaderState().properties);
}

GfxBlendState MakeBlendDescriptor(const PassRenderState& state, const PropertySheet* sheet,
                                  const PropertySheet* global)
{
  GfxBlendState blend;
  // Each number is clamped to its range before it is narrowed to a byte, so a bad property value
  // cannot wrap into another valid setting: a factor of 300 becomes 10. The operation limit of 35
  // is also the end of the last group in IsBlendStateSupported.
  blend.writeMaskAndFlags[0] = static_cast<uint8_t>(Clamp(ResolveInt(state.colorMask, sheet, global), 0, 15));
  blend.writeMaskAndFlags[1] = Resolve(state.alphaToMask, sheet, global) != 0.0f ? 1 : 0;
  blend.srcBlend = static_cast<uint8_t>(Clamp(ResolveInt(state.srcBlend, sheet, global), 0, 10));
  blend.dstBlend = static_cast<uint8_t>(Clamp(ResolveInt(state.dstBlend, sheet, global), 0, 10));
  blend.srcBlendAlpha = static_cast<uint8_t>(Clamp(ResolveInt(state.srcBlendAlpha, sheet, global), 0, 10));
  blend.dstBlendAlpha = static_cast<uint8_t>(Clamp(ResolveInt(state.dstBlendAlpha, sheet, global), 0, 10));
  blend.blendOp = static_cast<uint8_t>(Clamp(ResolveInt(state.blendOp, sheet, global), 0, 35));
  blend.blendOpAlpha = static_cast<uint8_t>(Clamp(ResolveInt(state.blendOpAlpha, sheet, global), 0, 35));
  return blend;
}

GfxRasterState MakeRasterDescriptor(const PassRenderState& state, const PropertySheet* sheet,
                                    const PropertySheet* global)
{
  GfxRasterState raster;
  raster.cullMode = Clamp(ResolveInt(state.cull, sheet, global), 0, 2);
  // The constant bias is cut to a whole number while the slope bias keeps its fraction: 0.5 gives
  // 0 here and 0.5 below.
  raster.depthBias = ResolveInt(state.depthBias, sheet, global);
  raster.slopeScaledDepthBias = Resolve(state.slopeDepthBias, sheet, global);
  return raster;
}

GfxStencilState MakeStencilDescriptor(const PassRenderState& state, const PropertySheet* sheet,
                                      const PropertySheet* global)
{
  GfxStencilState stencil;
  // The masks are not clamped like the other settings; the cast keeps their low eight bits, so -1
  // gives 255 and 256 gives 0.
  stencil.readMask = static_cast<uint8_t>(ResolveInt(state.readMask, sheet, global));
  stencil.writeMask = static_cast<uint8_t>(ResolveInt(state.writeMask, sheet, global));
  const StencilGroup* front = &state.stencil[kStencilFront];
  const StencilGroup* back = &state.stencil[kStencilBack];
  // A group meant for both faces overrides the separate ones according to the resolved cull mode:
  // 0 replaces both, 1 the back group, 2 the front group. The remaining face keeps its own group.
  // The cull mode goes through MakeRasterDescriptor so that a property-driven one is read and
  // clamped just as in the raster state.
  if (!state.stencil[kStencilBothFaces].IsDefault())
  {
    const StencilGroup* both = &state.stencil[kStencilBothFaces];
    switch (MakeRasterDescriptor(state, sheet, global).cullMode)
    {
    case 0: front = back = both; break;
    case 1: back = both; break;
    default: front = both; break;
    }
  }
  // One group that is not default is enough to enable the stencil. A default face is not filled in
  // and keeps the descriptor's initial values.
  if (!front->IsDefault())
  {
    FillFace(*front, sheet, global, stencil.stencilFuncFront, stencil.stencilPassOpFront, stencil.stencilFailOpFront,
             stencil.stencilZFailOpFront);
    stencil.stencilEnable = true;
  }
  if (!back->IsDefault())
  {
    FillFace(*back, sheet, global, stencil.stencilFuncBack, stencil.stencilPassOpBack, stencil.stencilFailOpBack,
             stencil.stencilZFailOpBack);
    stencil.stencilEnable = true;
  }
  return stencil;
}

// State sets are cached per key, and on a hit the sheets are not read again, so a key must stand
// for one combination of setting values. The returned reference points into a vector and may
// dangle once another set is added.
DeviceStateSet& GetOrCreateDeviceStates(PassRenderState& state, int32_t key, const PropertySheet* sheet,
                                        const PropertySheet* global)
{
  for (DeviceStateSet& entry : state.deviceStates)
    if (entry.key == key)
      return entry;
  DeviceStateSet entry;
  entry.key = key;
  // Without a device no state objects are created, but the entry is still recorded, so index 0
  // exists after BuildPassRenderState.
  if (IsGfxDevice())
  {
    GfxDevice& device = GetGfxDevice();
    GfxDepthState depth;
    depth.depthWrite = Resolve(state.depthWrite, sheet, global) != 0.0f;
    depth.depthFunc = static_cast<uint8_t>(Clamp(ResolveInt(state.depthCompare, sheet, global), 0, 8));
    entry.blend = device.CreateBlendState(MakeBlendDescriptor(state, sheet, global));
    entry.depth = device.CreateDepthState(depth);
    entry.raster = device.CreateRasterState(MakeRasterDescriptor(state, sheet, global));
    entry.stencil = device.CreateStencilState(MakeStencilDescriptor(state, sheet, global));
  }
  state.deviceStates.push_back(entry);
  return state.deviceStates.back();
}

void CollectStatePropertyNames(PassRenderState& state, const PropertySheet* shaderDefaults,
                               std::vector<int32_t>& shaderPropertyList)
{
  // The stencil reference is left out on purpose: it is not baked into a state object, so a change
  // of it needs no new state set.
  const PassStateValue* values[] = {
      &state.srcBlend,      &state.dstBlend,     &state.srcBlendAlpha, &state.dstBlendAlpha, &state.colorMask,
      &state.alphaToMask,   &state.blendOp,      &state.blendOpAlpha,  &state.depthWrite,    &state.depthCompare,
      &state.cull,          &state.depthBias,    &state.slopeDepthBias, &state.readMask,     &state.writeMask};
  auto visit = [&](const PassStateValue& value) {
    if (!IsPlainName(value.property))
      return;
    AddUnique(state.stateProperties, value.property);
    AddUnique(shaderPropertyList, value.property);
    // A state property the shader's defaults do not contain makes ApplyPass compute the key itself
    // from the values in force at that moment. A null sheet of defaults counts as containing
    // nothing. One such property is enough to switch the whole pass over.
    if (shaderDefaults == nullptr || shaderDefaults->FindProperty(value.property) < 0)
      state.needsPerApplyKey = true;
  };
  for (const PassStateValue* value : values)
    visit(*value);
  for (const StencilGroup& group : state.stencil)
  {
    visit(group.compare);
    visit(group.passOp);
    visit(group.failOp);
    visit(group.depthFailOp);
  }
}

// Judges the set built first, under key 0. Blend values that properties bring in at a later apply
// are not checked here.
bool IsBlendStateSupported(const PassRenderState& state)
{
  // With no blend state to inspect, the answer depends on the programs alone.
  if (state.hasInvalidProgram || state.deviceStates.empty() || state.deviceStates[0].blend == nullptr)
    return !state.hasInvalidProgram;
  const GfxBlendState& blend = state.deviceStates[0].blend->sourceState;
  const GpuCaps& caps = GetGpuCaps();
  auto isSub = [](int op) { return op == 1 || op == 2; };
  auto isMinMax = [](int op) { return op == 3 || op == 4; };
  auto isLogic = [](int op) { return op >= 5 && op <= 20; };
  auto isAdvanced = [](int op) { return op >= 21 && op <= 35; };
  const int op = blend.blendOp, opAlpha = blend.blendOpAlpha;
  const bool colorFactors =
      blend.srcBlend == 3 || blend.srcBlend == 6 || blend.dstBlend == 2 || blend.dstBlend == 4;
  // Alpha blending counts as separate as soon as one alpha factor or the alpha operation differs
  // from its colour counterpart.
  const bool separateAlpha =
      blend.srcBlendAlpha != blend.srcBlend || blend.dstBlendAlpha != blend.dstBlend || opAlpha != op;
  if (colorFactors && !caps.hasBlendSourceColorFactors)
    return false;
  if (separateAlpha && !caps.hasSeparateAlphaBlend)
    return false;
  if ((isSub(op) || isSub(opAlpha)) && !caps.hasBlendSubtract)
    return false;
  if ((isMinMax(op) || isMinMax(opAlpha)) && !caps.hasBlendMinMax)
    return false;
  if (isLogic(op) && !caps.hasBlendLogicOps)
    return false;
  if (isAdvanced(op) && !caps.hasBlendAdvanced)
    return false;
  // An advanced operation has to be the same for colour and alpha: 21 with 21 passes, 21 with 0
  // does not.
  return !(op != opAlpha && (isAdvanced(op) || isAdvanced(opAlpha)));
}

// --- Applying ----------------------------------------------------------------

uint32_t ComputeStateKey(const std::vector<int32_t>& names, const PropertySheet* sheet, const PropertySheet* global)
{
  // No state properties means nothing can vary, and 0 is the key of the set made at build time.
  if (names.empty())
    return 0;
  const size_t bytes = names.size() * sizeof(float);
  float stackValues[kStackKeyBytes / sizeof(float)];
  std::vector<float> heapValues;
  float* values = stackValues;
  // The stack array serves up to 496 names (1984 bytes, 1999 with the 15 added); with 497 names
  // the sum is 2003 and the heap is used.
  if (bytes + 15 >= kStackKeyBytes)
  {
    heapValues.resize(names.size());
    values = heapValues.data();
  }
  for (size_t i = 0; i < names.size(); ++i)
  {
    PropertySource source;
    values[i] = LookupFloatProperty(sheet, global, names[i], source);
  }
  return MurmurHash2(values, bytes, kShaderPropertyHashSeed);
}

// Programs are resolved first, so a pass with nothing to draw returns before any device state is
// touched. Null comes back in that case, but also when the pass was applied without a vertex
// sub-program.
const VertexChannelBindings* ApplyPass(PassRenderState& state, int32_t key, const PropertySheet* sheet,
                                       GlobalShaderState& global, Shader* shader, Pass& pass)
{
  GfxDevice& device = GetGfxDevice();
  SubProgram* subPrograms[kShaderStageCount] = {};
  if (!ResolvePassPrograms(state, shader, pass, subPrograms, global.keywords))
    return nullptr;

  GpuProgram* gpuPrograms[kShaderStageCount] = {};
  const GpuProgramParameters* params[kShaderStageCount] = {};
  for (int stage = 0; stage < kShaderStageCount; ++stage)
  {
    if (subPrograms[stage] == nullptr)
      continue;
    gpuPrograms[stage] = subPrograms[stage]->gpuProgram;
    params[stage] = &subPrograms[stage]->params;
  }
  if (device.SupportsThreadableShaders())
  {
    // A threadable device receives finished value buffers, one per stage, whereas the other path
    // hands over the sheet itself. The buffers live only until the end of this block, so the
    // pointers must not be used after the call returns.
    std::vector<uint8_t> buffers[kShaderStageCount];
    const uint8_t* bufferPointers[kShaderStageCount] = {};
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
      if (subPrograms[stage] == nullptr)
        continue;
      GpuProgramParameters& stageParams = subPrograms[stage]->params;
      // Has to run before the size is read, since changed parameters may alter it. A stage without
      // values passes a null pointer.
      stageParams.MakeReadyIfChanged();
      if (stageParams.GetValuesSize() > 0)
      {
        stageParams.PrepareValues(sheet, &global, buffers[stage], 0, nullptr, nullptr);
        bufferPointers[stage] = buffers[stage].data();
      }
    }
    static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(gpuPrograms, params, bufferPointers);
  }
  else
    device.SetShadersMainThread(gpuPrograms, params, sheet);

  if (state.needsPerApplyKey)
  {
    // The caller's key is replaced by one made from the current values, and the matching set is
    // created now if it is new. The search below then finds it.
    key = static_cast<int32_t>(ComputeStateKey(state.stateProperties, sheet, global.properties));
    GetOrCreateDeviceStates(state, key, sheet, global.properties);
  }
  // A key with no set of its own falls back on the first one, which needs at least one set to
  // exist.
  const DeviceStateSet* states = &state.deviceStates[0];
  for (const DeviceStateSet& entry : state.deviceStates)
    if (entry.key == key)
    {
      states = &entry;
      break;
    }
  device.SetBlendState(states->blend);
  device.SetDepthState(states->depth);
  device.SetRasterState(states->raster);
  // Resolved at each apply, so objects with different reference values can share one stencil
  // state. With the stencil switched off the state is left as it is and just the reference is
  // passed on.
  const int stencilRef = ResolveInt(state.stencilRef, sheet, global.properties);
  if (gPassStencilEnabled)
    device.SetStencilState(states->stencil, stencilRef);
  else
    device.SetDeviceValue2(stencilRef);
  SubProgram* vertex = subPrograms[kShaderStageVertex];
  // Points into the chosen sub-program, so it is good for as long as that sub-program lives.
  return vertex != nullptr ? &vertex->channels : nullptr;
}

// --- Lookups -----------------------------------------------------------------

float LookupFloatProperty(const PropertySheet* sheet, const PropertySheet* global, int32_t name,
                          PropertySource& source)
{
  const float* vector = nullptr;
  if (HasKindBits(name, kVectorBits))
  {
    // The name of a built-in vector read as a float gives its first component.
    vector = LookupVectorProperty(sheet, global, name, source);
    return vector != nullptr ? vector[0] : 0.0f;
  }
  if (name == -1)
  {
    source = {-1, kPropertySourceNoName};
    return 0.0f;
  }
  const PropertySheet* sheets[] = {sheet, global};
  const PropertySourceKind kinds[] = {kPropertySourceSheet, kPropertySourceGlobal};
  for (int i = 0; i < 2; ++i)
  {
    // The sheet of the draw wins over the global one. The source records where the value came
    // from, which is how a stored 0 can be told from a missing property.
    if (sheets[i] == nullptr)
      continue;
    const int offset = sheets[i]->FindFloat(name);
    if (offset >= 0)
    {
      source = {offset, kinds[i]};
      return *sheets[i]->GetFloat(offset);
    }
  }
  source = {-1, kPropertySourceNotFound};
  return 0.0f;
}

// The result is not null: a missing name gives a shared zero vector. Otherwise the pointer leads
// straight into the sheet or the device's values, so it shows later changes there and should not
// be kept.
const float* LookupVectorProperty(const PropertySheet* sheet, const PropertySheet* global, int32_t name,
                                  PropertySource& source)
{
  static const float kZero[4] = {0, 0, 0, 0};
  if (name == -1)
  {
    source = {-1, kPropertySourceNoName};
    return kZero;
  }
  if (HasKindBits(name, kVectorBits))
  {
    BuiltinShaderParamValues* values = DeviceValues();
    const int index = name & kIndexMask;
    // A built-in vector that is out of range, or asked for without a device, is reported as not
    // found; the sheets are not tried.
    if (values == nullptr || index >= kBuiltinVectorCount)
    {
      source = {-1, kPropertySourceNotFound};
      return kZero;
    }
    source = {index, kPropertySourceBuiltin};
    return &values->Vector(index).x;
  }
  const PropertySheet* sheets[] = {sheet, global};
  const PropertySourceKind kinds[] = {kPropertySourceSheet, kPropertySourceGlobal};
  for (int i = 0; i < 2; ++i)
  {
    const int offset = sheets[i] != nullptr ? sheets[i]->FindVector(name) : -1;
    if (offset >= 0)
    {
      source = {offset, kinds[i]};
      return sheets[i]->GetVector(offset);
    }
  }
  source = {-1, kPropertySourceNotFound};
  return kZero;
}

// Works like the vector lookup, with a shared fallback matrix in place of the zero vector, so
// callers can use the result without a null test and learn from the source whether it was found.
const Matrix4x4f* LookupMatrixProperty(const PropertySheet* sheet, const PropertySheet* global, int32_t name,
                                       PropertySource& source)
{
  static const Matrix4x4f kIdentity;
  if (name == -1)
  {
    source = {-1, kPropertySourceNoName};
    return &kIdentity;
  }
  if (HasKindBits(name, kMatrixBits))
  {
    BuiltinShaderParamValues* values = DeviceValues();
    const int index = name & kIndexMask;
    if (values == nullptr || index >= kBuiltinMatrixCount)
    {
      source = {-1, kPropertySourceNotFound};
      return &kIdentity;
    }
    source = {index, kPropertySourceBuiltin};
    return &values->Matrix(index);
  }
  const PropertySheet* sheets[] = {sheet, global};
  const PropertySourceKind kinds[] = {kPropertySourceSheet, kPropertySourceGlobal};
  for (int i = 0; i < 2; ++i)
  {
    const int offset = sheets[i] != nullptr ? sheets[i]->FindMatrix(name) : -1;
    if (offset >= 0)
    {
      source = {offset, kinds[i]};
      return sheets[i]->GetMatrix(offset);
    }
  }
  source = {-1, kPropertySourceNotFound};
  return &kIdentity;
}

ComputeBufferID LookupBufferProperty(const PropertySheet* sheet, const PropertySheet* global, int32_t name,
                                     PropertySource& source)
{
  if (name == -1)
  {
    source = {-1, kPropertySourceNoName};
    return 0;
  }
  const PropertySheet* sheets[] = {sheet, global};
  const PropertySourceKind kinds[] = {kPropertySourceSheet, kPropertySourceGlobal};
  for (int i = 0; i < 2; ++i)
  {
    const int offset = sheets[i] != nullptr ? sheets[i]->FindBuffer(name) : -1;
    // An entry holding buffer ID 0 counts as unset, so an empty slot in the sheet does not hide a
    // buffer set globally. The result is 0 when neither sheet has one.
    if (offset >= 0 && sheets[i]->GetBuffer(offset) != 0)
    {
      source = {offset, kinds[i]};
      return sheets[i]->GetBuffer(offset);
    }
  }
  source = {-1, kPropertySourceNotFound};
  return 0;
}

// Tries, in order, the built-in texture of that name, the sheet's texture, the built-in named as
// the sheet entry's default, the global texture and finally a default of the wanted dimension. The
// result is not null.
TexEnv* LookupTextureProperty(const PropertySheet* sheet, const PropertySheet* global, int32_t name, int dimension,
                              PropertySource& source)
{
  if (name == -1)
  {
    source = {-1, kPropertySourceNoName};
    return &GetDefaultTexEnv(dimension);
  }
  // Unlike vectors and matrices, a built-in texture that is not bound, or has the wrong dimension,
  // does not end the search; the sheets are still tried under the same name.
  if (HasKindBits(name, kKindBits))
  {
    if (TexEnv* builtin = BoundBuiltinTexture(name, dimension))
    {
      source = {name & kIndexMask, kPropertySourceBuiltin};
      return builtin;
    }
  }
  if (const int offset = sheet != nullptr ? sheet->FindTexture(name) : -1; offset >= 0)
  {
    TexEnv* env = sheet->GetTexEnv(offset);
    // A texture of the wrong dimension is passed over, so a cube map stored where a 2D texture is
    // wanted lets the global sheet have its turn.
    if (Matches(*env, dimension))
    {
      source = {offset, kPropertySourceSheet};
      return env;
    }
    // The entry's default name is followed just when nothing is assigned; an assigned texture of
    // the wrong dimension does not lead here.
    if (env->assignedTexture == 0 && HasKindBits(env->defaultTextureName, kKindBits))
      if (TexEnv* builtin = BoundBuiltinTexture(env->defaultTextureName, dimension))
      {
        source = {env->defaultTextureName & kIndexMask, kPropertySourceBuiltin};
        return builtin;
      }
  }
  if (const int offset = global != nullptr ? global->FindTexture(name) : -1; offset >= 0)
  {
    TexEnv* env = global->GetTexEnv(offset);
    if (Matches(*env, dimension))
    {
      source = {offset, kPropertySourceGlobal};
      return env;
    }
  }
  source = {-1, kPropertySourceNotFound};
  return &GetDefaultTexEnv(dimension);
}

// One environment per dimension, filled on first use with texture ID 0. Callers share these
// objects, so a change made through the reference would be seen by all of them.
TexEnv& GetDefaultTexEnv(int dimension)
{
  static TexEnv envs[kTexDimCount];
  static bool made = false;
  if (!made)
  {
    for (int d = 0; d < kTexDimCount; ++d)
      envs[d].InitDefault(0, d);
    made = true;
  }
  // A dimension outside the table gets the entry for any dimension, which keeps the index in
  // range.
  return envs[dimension >= 0 && dimension < kTexDimCount ? dimension : kTexDimAnyDimension];
}
} // namespace Quillform

/*
 * Stores shader property values of several kinds in one byte buffer, with parallel arrays for
 * names, offsets and flags that are grouped by kind. A lookup goes from kind and name to a place
 * within the kind, then to a byte offset into the buffer; a setter overwrites there or appends a
 * new property. A texture property also owns a heap-allocated TexEnv and three companion vectors
 * for scale and offset, texel size and HDR decoding, which must be rewritten whenever the texture
 * changes. TexEnv keeps the authored scale and offset apart from the UV scale, and the sheet
 * combines them into the vector the shader reads.
 */
#include "Runtime/Shaders/PropertySheet.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/HDRDecodeValues.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace Quillform
{
namespace
{
constexpr float kSnapEpsilon = 1e-6f;
constexpr size_t kTextureValueSize = 24;
constexpr uint32_t kBuiltinBits = 0xC0000000u;
constexpr float kUnitTexelSize[4] = {1, 1, 1, 1};

// The value -1 stands for no name, yet it has both top bits set, so it must be ruled out before
// the bit test.
bool IsBuiltinTextureName(int32_t name) { return name != -1 && (static_cast<uint32_t>(name) & kBuiltinBits) == kBuiltinBits; }

// The effective texture of a default-texture name: a plain name's entry in
// the global sheet, or the device's built-in texture.
TextureID DefaultTextureOf(int32_t name)
{
  // Returning 0 leaves the choice open: PrepareTextureID later fills in a default texture by
  // dimension.
  if (name == -1)
    return 0;
  if (IsBuiltinTextureName(name))
  {
    if (!IsGfxDevice())
      return 0;
    // The mask removes the two marker bits and leaves the index, so 0xC0000005 reads entry 5.
    return GetGfxDevice().GetBuiltinParamValues().TexEnv(name & 0x3FFFFFFF).textureID;
  }
  const PropertySheet* global = GetGlobalShaderState().properties;
  if (global == nullptr)
    return 0;
  // A global texture is resolved to its effective ID at the moment of the call; the result is a
  // plain ID, not a link to the global property.
  const int offset = global->FindTexture(name);
  return offset < 0 ? 0 : global->GetTexEnv(offset)->effectiveTexture;
}

// A null property name selects the shorter message, for callers that know only the environment.
// snprintf cuts a long property name to fit the buffer and still terminates the text.
void LogDimensionMismatch(const Texture& texture, const TexEnv& env, const char* propertyName)
{
  char message[256];
  if (propertyName == nullptr)
    std::snprintf(message, sizeof message, "Error assigning %s texture to %s texture property: Dimensions must match",
                  GetTextureDimensionName(texture.GetDimension()), GetTextureDimensionName(env.expectedDimension));
  else
    std::snprintf(message, sizeof message,
                  "Error assigning %s texture to %s texture property '%s': Dimensions must match",
                  GetTextureDimensionName(texture.GetDimension()), GetTextureDimensionName(env.expectedDimension),
                  propertyName);
  ErrorStringObject(message, texture.GetInstanceID());
}

// An environment that expects any dimension accepts every texture.
bool DimensionMismatch(const Texture& texture, const TexEnv& env)
{
  return env.expectedDimension != kTexDimAnyDimension && env.expectedDimension != texture.GetDimension();
}

// An index without a name yields the bare suffix, since building a string from a null pointer is
// not allowed.
std::string SuffixedName(int32_t name, const char* suffix)
{
  const char* base = FastPropertyName::GetName(name);
  return std::string(base != nullptr ? base : "") + suffix;
}
} // namespace

const char* GetTextureDimensionName(int dimension)
{
  // The names are listed in the order of the dimension values, so a new dimension needs its name
  // at the same place.
  static const char* const kNames[kTexDimCount] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
  return dimension >= 0 && dimension < kTexDimCount ? kNames[dimension] : "NONE";
}

// --- TexEnv ------------------------------------------------------------------

TexEnv TexEnv::CopyWithoutOwner() const
{
  // Clearing the owner and slot detaches the copy: a later SetUVScale on it cannot write into the
  // sheet it was copied from.
  TexEnv copy = *this;
  copy.owner = nullptr;
  copy.valueSlot = -1;
  return copy;
}

void TexEnv::SetTextureInfo(TextureID texture, int boundDim, const Texture* source, int slot)
{
  valueSlot = slot;
  assignedTexture = texture;
  // The assigned ID stays 0 when there is no texture, while the effective ID takes the default.
  // This keeps "nothing assigned" distinguishable from "default assigned".
  effectiveTexture = texture != 0 ? texture : DefaultTextureOf(defaultTextureName);
  boundDimension = boundDim;
  // A new texture starts with a neutral UV scale, so a caller that wants another one must call
  // SetUVScale after this, and the _ST vector has to be written again.
  uvScale[0] = uvScale[1] = 1.0f;
  // A mismatch is only reported; the texture stays assigned. Without a source texture, as when
  // binding by ID, no check is made.
  if (source != nullptr && DimensionMismatch(*source, *this))
    LogDimensionMismatch(*source, *this, nullptr);
}

void TexEnv::SetScale(float x, float y)
{
  // Snaps to exactly one only when both axes are close: (1.0000005, 1) becomes (1, 1), while
  // (1.0000005, 2) is kept as it is.
  const bool one = std::fabs(x - 1.0f) <= kSnapEpsilon && std::fabs(y - 1.0f) <= kSnapEpsilon;
  scale[0] = one ? 1.0f : x;
  scale[1] = one ? 1.0f : y;
}

void TexEnv::SetOffset(float x, float y)
{
  // The same rule as for the scale, around zero: both axes must be within the tolerance.
  const bool zero = std::fabs(x) <= kSnapEpsilon && std::fabs(y) <= kSnapEpsilon;
  offset[0] = zero ? 0.0f : x;
  offset[1] = zero ? 0.0f : y;
}

// Numbers 0 and 1 select the scale, 2 and 3 the offset, so component 3 writes offset[1]. The value
// is stored without snapping. `component` must not be negative; the sheet's method of the same
// name checks the range before calling.
void TexEnv::SetScaleOffsetComponent(int component, float value)
{
  if (component < 2)
    scale[component] = value;
  else if (component < 4)
    offset[component - 2] = value;
}

void TexEnv::SetUVScale(float x, float y)
{
  uvScale[0] = x;
  uvScale[1] = y;
  // An environment outside a sheet just remembers the scale; there is no vector or material to
  // update.
  if (owner == nullptr)
    return;
  if (valueSlot >= 0)
    owner->WriteScaleOffset(*this);
  if (Kyvex::Material* material = owner->GetOwnerMaterial())
    material->MarkPropertySheetChanged();
}

void TexEnv::InitDefault(TextureID texture, int dimension)
{
  *this = TexEnv();
  // The default's own dimension also becomes the expected one, against which later textures are
  // checked.
  boundDimension = expectedDimension = dimension;
  assignedTexture = effectiveTexture = texture;
}

void TexEnv::PrepareTextureID(int unit, int sampler, GfxTextureBinding& out)
{
  if (effectiveTexture == 0)
  {
    // The fallback is stored in the environment, so later calls find an ID and skip this block
    // until an assignment replaces it.
    effectiveTexture = GetDefaultTextureIDForDimension(expectedDimension);
    // An environment that never had a texture records a 2D binding; the
    // device binds the default texture by its ID as what it is.
    if (boundDimension == kTexDimNone || boundDimension == kTexDimAnyDimension)
      boundDimension = kTexDim2D;
  }
  out = {unit, sampler, effectiveTexture};
}

void TexEnv::SetBuiltinTextureInfo(const Texture* texture, float texelSize[4], int texelSlot, float hdr[4],
                                   int hdrSlot)
{
  // Without a texture the environment is reset and the method returns early, leaving the caller's
  // texelSize and hdr arrays as they were.
  if (texture == nullptr)
  {
    SetTextureInfo(0, 0, nullptr, -1);
    return;
  }
  // Slot -1 says that no sheet vector belongs to this environment; the texel size and HDR values
  // go to the caller's arrays and the device's built-in parameters instead.
  SetTextureInfo(texture->GetTextureID(), texture->GetDimension(), texture, -1);
  const float texel[4] = {texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetGLWidth()),
                          float(texture->GetGLHeight())};
  const HDRDecodeValues decode = GetHDRDecodeValues(texture->GetUsageMode(), texture->GetActiveTextureColorSpace());
  std::memcpy(texelSize, texel, sizeof texel);
  std::memcpy(hdr, decode.data(), sizeof texel);
  // The caller's arrays are already filled here, so they are valid even without a device.
  if (!IsGfxDevice())
    return;
  BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
  // A negative slot means the built-in parameter does not exist for this texture and is skipped.
  if (texelSlot >= 0)
    values.Vector(texelSlot) = {texel[0], texel[1], texel[2], texel[3]};
  if (hdrSlot >= 0)
    values.Vector(hdrSlot) = {decode[0], decode[1], decode[2], decode[3]};
}

// --- PropertySheet -----------------------------------------------------------

// A new copy belongs to no material until one adopts it.
PropertySheet::PropertySheet(const PropertySheet& source) : GfxThreadSharedObject()
{
  // CopyFrom also copies the owning material, so the owner has to be cleared after it, not before.
  CopyFrom(source);
  m_OwnerMaterial = nullptr;
}

PropertySheet::~PropertySheet() { DestroyTexEnvs(); }

// Frees the environments but leaves their pointers in the value buffer, so the caller must replace
// the buffer or be destroying the sheet.
void PropertySheet::DestroyTexEnvs()
{
  for (int entry = KindBegin(kTexture); entry < KindEnd(kTexture); ++entry)
    delete TextureAt(m_Offsets[entry]).env;
}

void PropertySheet::CopyFrom(const PropertySheet& source)
{
  // Copying a sheet onto itself would free its environments first and then read them.
  if (&source == this)
    return;
  DestroyTexEnvs();
  std::memcpy(m_Bounds, source.m_Bounds, sizeof m_Bounds);
  m_Names = source.m_Names;
  m_Offsets = source.m_Offsets;
  // The buffer copy brings along pointers to the source's environments. The loop below replaces
  // each one with a clone; otherwise both sheets would delete the same object.
  m_Values = source.m_Values;
  m_Flags = source.m_Flags;
  m_Index = source.m_Index;
  m_OwnerMaterial = source.m_OwnerMaterial;
  for (int entry = KindBegin(kTexture); entry < KindEnd(kTexture); ++entry)
  {
    TextureValue& value = TextureAt(m_Offsets[entry]);
    value.env = new TexEnv(value.env->CopyWithoutOwner());
    value.env->owner = this;
    // The buffers have the same layout, so the source's byte offsets hold here too and the slot
    // can be restored from the texture value.
    value.env->valueSlot = value.scaleOffset;
  }
}

// Returns the place within the kind, not the index into the parallel arrays; add KindBegin to get
// that.
int PropertySheet::FindInKind(Kind kind, int32_t name) const
{
  const auto found = m_Index.find(IndexKey(kind, name));
  return found != m_Index.end() ? found->second : -1;
}

// Returns a byte offset into the value buffer. Such offsets stay valid when properties are added,
// because values are only appended, whereas pointers into the buffer may not.
int PropertySheet::FindOffset(Kind kind, int32_t name) const
{
  const int place = FindInKind(kind, name);
  return place >= 0 ? m_Offsets[KindBegin(kind) + place] : -1;
}

// Returns an entry index for use with m_Flags, m_Names and m_Offsets, not a byte offset. If a name
// exists in several kinds, the lowest kind wins.
int PropertySheet::FindProperty(int32_t name) const
{
  for (int kind = 0; kind < kKindCount; ++kind)
    if (const int place = FindInKind(Kind(kind), name); place >= 0)
      return KindBegin(Kind(kind)) + place;
  return -1;
}

uint8_t* PropertySheet::AddProperty(int32_t name, Kind kind, size_t size, size_t alignment)
{
  // The new entry goes at the end of its kind. With floats at 0 to 1 and vectors at 2 to 4, a new
  // float takes entry 2 and the vectors move to 3 to 5. Their places within the kind do not
  // change, so m_Index needs no update for them.
  const int index = m_Bounds[kind + 1];
  m_Index.emplace(IndexKey(kind, name), index - m_Bounds[kind]);
  for (int k = kind + 1; k <= kKindCount; ++k)
    ++m_Bounds[k];
  // Rounds the end of the buffer up to the alignment: at 20 bytes with alignment 8 the value
  // starts at 24.
  const size_t offset = (m_Values.size() + alignment - 1) / alignment * alignment;
  m_Names.insert(m_Names.begin() + index, name);
  m_Offsets.insert(m_Offsets.begin() + index, static_cast<int32_t>(offset));
  m_Flags.insert(m_Flags.begin() + index, 0);
  m_Values.resize(offset + size);
  // The resize may move the buffer, so this pointer is good only until the next property is added.
  return m_Values.data() + offset;
}

void PropertySheet::SetFloat(int32_t name, float value)
{
  // An existing property is overwritten in place and keeps its flags, including the gamma flag; a
  // new one starts with none.
  const int offset = FindFloat(name);
  uint8_t* storage = offset >= 0 ? m_Values.data() + offset : AddProperty(name, kFloat, 4, 4);
  std::memcpy(storage, &value, sizeof value);
}

void PropertySheet::SetVector(int32_t name, const float value[4])
{
  const int offset = FindVector(name);
  uint8_t* storage = offset >= 0 ? m_Values.data() + offset : AddProperty(name, kVector, 16, 4);
  std::memcpy(storage, value, 16);
}

void PropertySheet::SetMatrix(int32_t name, const Matrix4x4f& value)
{
  const int offset = FindMatrix(name);
  uint8_t* storage = offset >= 0 ? m_Values.data() + offset : AddProperty(name, kMatrix, 64, 4);
  std::memcpy(storage, value.m_Data, 64);
}

void PropertySheet::SetBuffer(int32_t name, ComputeBufferID buffer)
{
  const int offset = FindBuffer(name);
  uint8_t* storage = offset >= 0 ? m_Values.data() + offset : AddProperty(name, kBuffer, 4, 4);
  std::memcpy(storage, &buffer, sizeof buffer);
}

ComputeBufferID PropertySheet::GetBuffer(int offset) const
{
  ComputeBufferID buffer;
  std::memcpy(&buffer, m_Values.data() + offset, sizeof buffer);
  return buffer;
}

TexEnv* PropertySheet::GetTexEnv(int offset) const { return TextureAt(offset).env; }

// The flag marks the vector as derived from a texture, so Material::AddMissingSavedProperties does
// not save it as a color.
int PropertySheet::SetFlaggedVector(int32_t name, const float value[4])
{
  SetVector(name, value);
  const int entry = FindProperty(name);
  m_Flags[entry] |= kFlagTextureVector;
  return m_Offsets[entry];
}

// Takes ownership of `env`, which is freed when the sheet is destroyed or copied over. For
// "_MainTex" it also adds "_MainTex_ST", "_MainTex_TexelSize" and "_MainTex_HDR", and returns the
// byte offset of the texture value.
int PropertySheet::AddTextureProperty(int32_t name, TexEnv* env)
{
  env->owner = this;
  static constexpr float kScaleOffset[4] = {1, 1, 0, 0};
  const HDRDecodeValues hdr = GetHDRDecodeValues(0, 0);
  TextureValue value;
  value.env = env;
  value.scaleOffset = SetFlaggedVector(FastPropertyName::GetOrCreateIndex(SuffixedName(name, "_ST").c_str()),
                                       kScaleOffset);
  value.texelSize = SetFlaggedVector(
      FastPropertyName::GetOrCreateIndex(SuffixedName(name, "_TexelSize").c_str()), kUnitTexelSize);
  value.hdr = SetFlaggedVector(FastPropertyName::GetOrCreateIndex(SuffixedName(name, "_HDR").c_str()), hdr.data());
  env->valueSlot = value.scaleOffset;
  // The texture's slot is added after the three vectors, because each of those may grow the buffer
  // and would leave an earlier storage pointer dangling.
  uint8_t* storage = AddProperty(name, kTexture, kTextureValueSize, 8);
  std::memset(storage, 0, kTextureValueSize);
  std::memcpy(storage, &value, sizeof value);
  return static_cast<int>(storage - m_Values.data());
}

int PropertySheet::GetOrCreateTexEnv(int32_t name)
{
  const int offset = FindTexture(name);
  return offset >= 0 ? offset : AddTextureProperty(name, new TexEnv);
}

void PropertySheet::WriteScaleOffset(const TexEnv& env)
{
  if (env.valueSlot < 0)
    return;
  float* st = VectorAt(env.valueSlot);
  // The UV scale affects the scale only: an authored 2 with a UV scale of 0.5 gives 1 in the
  // shader, while env.scale remains 2.
  st[0] = env.scale[0] * env.uvScale[0];
  st[1] = env.scale[1] * env.uvScale[1];
  st[2] = env.offset[0];
  st[3] = env.offset[1];
}

void PropertySheet::BindTexture(int32_t name, const Texture* texture, bool withScaleOffset,
                                const float scaleOffset[4])
{
  const int offset = GetOrCreateTexEnv(name);
  // The value is copied out: it holds the environment pointer and byte offsets, which do not
  // depend on where the buffer lies.
  const TextureValue value = TextureAt(offset);
  TexEnv& env = *value.env;
  // Without this flag scaleOffset may be null, and the environment keeps its present scale and
  // offset.
  if (withScaleOffset)
  {
    env.SetOffset(scaleOffset[2], scaleOffset[3]);
    env.SetScale(scaleOffset[0], scaleOffset[1]);
    env.valueSlot = value.scaleOffset;
    WriteScaleOffset(env);
  }
  if (texture != nullptr)
  {
    env.SetTextureInfo(texture->GetTextureID(), texture->GetDimension(), texture, value.scaleOffset);
    const float texel[4] = {texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetGLWidth()),
                            float(texture->GetGLHeight())};
    std::memcpy(VectorAt(value.texelSize), texel, sizeof texel);
    const HDRDecodeValues hdr = GetHDRDecodeValues(texture->GetUsageMode(), texture->GetActiveTextureColorSpace());
    std::memcpy(VectorAt(value.hdr), hdr.data(), sizeof texel);
    if (DimensionMismatch(*texture, env))
    {
      const char* propertyName = FastPropertyName::GetName(name);
      LogDimensionMismatch(*texture, env, propertyName != nullptr ? propertyName : "");
    }
  }
  else
  {
    env.SetTextureInfo(0, 0, nullptr, value.scaleOffset);
    // With no texture the companions return to neutral values, so nothing from the previous
    // texture lingers.
    std::memcpy(VectorAt(value.texelSize), kUnitTexelSize, sizeof kUnitTexelSize);
    std::memcpy(VectorAt(value.hdr), GetHDRDecodeValues(0, 0).data(), sizeof kUnitTexelSize);
  }
  // This write must follow SetTextureInfo, which has reset the UV scale to one; the vector would
  // otherwise still contain the old factor.
  WriteScaleOffset(env);
}

void PropertySheet::SetTexture(int32_t name, const Texture* texture) { BindTexture(name, texture, false, nullptr); }

void PropertySheet::SetTextureWithScaleOffset(int32_t name, const Texture* texture, float scaleX, float scaleY,
                                              float offsetX, float offsetY)
{
  const float scaleOffset[4] = {scaleX, scaleY, offsetX, offsetY};
  BindTexture(name, texture, true, scaleOffset);
}

void PropertySheet::SetTextureFromID(int32_t name, TextureID texture, int width, int height, float texelWidth,
                                     float texelHeight, float uvScaleX, float uvScaleY)
{
  const TextureValue value = TextureAt(GetOrCreateTexEnv(name));
  TexEnv& env = *value.env;
  if (texture != 0)
  {
    // A raw ID is always recorded as 2D, and no source texture is given, so the dimension check
    // does not run.
    env.SetTextureInfo(texture, kTexDim2D, nullptr, value.scaleOffset);
    // Has to come after SetTextureInfo, which would reset it. It also marks the owning material's
    // sheet as changed.
    env.SetUVScale(uvScaleX, uvScaleY);
    const float texel[4] = {texelWidth, texelHeight, float(width), float(height)};
    std::memcpy(VectorAt(value.texelSize), texel, sizeof texel);
  }
  else
  {
    env.SetTextureInfo(0, 0, nullptr, value.scaleOffset);
    std::memcpy(VectorAt(value.texelSize), kUnitTexelSize, sizeof kUnitTexelSize);
  }
  WriteScaleOffset(env);
  // A raw ID carries no usage mode or color space, so the HDR vector gets the values for mode 0
  // and color space 0 in both cases.
  std::memcpy(VectorAt(value.hdr), GetHDRDecodeValues(0, 0).data(), sizeof kUnitTexelSize);
}

void PropertySheet::SetTextureScale(int32_t name, float x, float y)
{
  const TextureValue value = TextureAt(GetOrCreateTexEnv(name));
  value.env->SetScale(x, y);
  float* st = VectorAt(value.scaleOffset);
  // The current UV scale is applied again, so changing the scale does not lose the factor set with
  // the texture.
  st[0] = value.env->uvScale[0] * x;
  st[1] = value.env->uvScale[1] * y;
}

void PropertySheet::SetTextureOffset(int32_t name, float x, float y)
{
  // Creates the texture property when the name is new, so an offset can be set before any texture
  // is.
  const TextureValue value = TextureAt(GetOrCreateTexEnv(name));
  value.env->SetOffset(x, y);
  float* st = VectorAt(value.scaleOffset);
  st[2] = x;
  st[3] = y;
}

void PropertySheet::SetTextureScaleOffsetComponent(int32_t name, int component, float value)
{
  if (component < 0 || component > 3)
    return;
  const TextureValue entry = TextureAt(GetOrCreateTexEnv(name));
  entry.env->SetScaleOffsetComponent(component, value);
  // Only scale components carry the UV factor. Component 1 with value 3 and a UV scale of 0.5
  // stores 3 in the environment and 1.5 in the vector; an offset goes in unchanged.
  const float factor = component < 2 ? entry.env->uvScale[component] : 1.0f;
  VectorAt(entry.scaleOffset)[component] = value * factor;
}

size_t PropertySheet::GetMemorySize() const
{
  return 176 + m_Names.size() + m_Offsets.size() + m_Values.size() + m_Flags.size();
}
} // namespace Quillform

// The property accessors of Kyvex::Material and the rules that keep its
// saved values (gamma space, serialized) and its runtime sheet (what the
// GPU programs read, linear where the project renders in linear space)
// consistent. A setter updates the saved entry when there is one (never
// converted), makes sure the sheet exists, writes the sheet, and marks the
// state hashes dirty when the property feeds them.
#include <cstring>

#include "Runtime/Foundation/Color/GammaConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
// A name the sheet does not hold reads as not flagged, so a property the shader never declared is
// stored and returned exactly as given.
bool IsGammaFlagged(const Quillform::PropertySheet& sheet, int32_t name)
{
  const int entry = sheet.FindProperty(name);
  return entry >= 0 && (sheet.GetFlags(entry) & Quillform::PropertySheet::kFlagGammaColor) != 0;
}

// Setters and getters ask this same question, so a value converted on its way into the sheet is
// converted back on its way out. The lookup covers all kinds of property; callers check the kind
// they want first.
bool ConvertsColors(const Quillform::PropertySheet& sheet, int32_t name)
{
  return IsLinearColorSpace() && IsGammaFlagged(sheet, name);
}

// ID 0 means no texture and skips the object lookup. The callers here accept a null result.
Texture* ResolveTexture(int32_t instanceID)
{
  return instanceID != 0 ? InstanceIDToObjectOfClass<Texture>(instanceID) : nullptr;
}
} // namespace

// --- Saved properties ---------------------------------------------------------

void Kyvex::Material::AddMissingSavedProperties(const Quillform::PropertySheet& defaults)
{
  using Sheet = Quillform::PropertySheet;
  // In these loops emplace leaves an existing entry alone, so a saved value wins over the shader's
  // default and calling this again changes nothing.
  for (int entry = defaults.KindBegin(Sheet::kFloat); entry < defaults.KindEnd(Sheet::kFloat); ++entry)
    m_SavedProperties.m_Floats.emplace(defaults.GetName(entry), *defaults.GetFloat(defaults.GetOffset(entry)));
  for (int entry = defaults.KindBegin(Sheet::kVector); entry < defaults.KindEnd(Sheet::kVector); ++entry)
  {
    // The vectors flagged this way are the _ST, _TexelSize and _HDR companions that a sheet
    // derives from each texture property. Saving them as colors would store the same data twice,
    // since scale and offset go into the texture entry below.
    if (defaults.GetFlags(entry) & Sheet::kFlagTextureVector)
      continue;
    const float* value = defaults.GetVector(defaults.GetOffset(entry));
    m_SavedProperties.m_Colors.emplace(defaults.GetName(entry), ColorRGBAf(value[0], value[1], value[2], value[3]));
  }
  for (int entry = defaults.KindBegin(Sheet::kTexture); entry < defaults.KindEnd(Sheet::kTexture); ++entry)
  {
    const Quillform::TexEnv& env = *defaults.GetTexEnv(defaults.GetOffset(entry));
    // Only scale and offset are taken from the default. The texture reference keeps its initial
    // value, because the default's environment holds a device texture ID and not the instance ID
    // that is saved.
    KyvexTexEnv saved;
    std::memcpy(saved.scale, env.scale, sizeof(saved.scale));
    std::memcpy(saved.offset, env.offset, sizeof(saved.offset));
    m_SavedProperties.m_TexEnvs.emplace(defaults.GetName(entry), saved);
  }
}

// Pushes the saved values into a sheet that already holds the shader's declarations. A saved name
// the sheet lacks in the same kind is skipped, not added, so values left over from another shader
// stay saved but do not reach the sheet. Conversion happens on the way over; the saved values stay
// in gamma space.
void Kyvex::Material::ApplySavedPropertiesToSheet(Quillform::PropertySheet& sheet) const
{
  for (const auto& [name, value] : m_SavedProperties.m_Floats)
    if (sheet.FindFloat(name) >= 0)
      sheet.SetFloat(name, ConvertsColors(sheet, name) ? GammaToLinear(value) : value);
  for (const auto& [name, color] : m_SavedProperties.m_Colors)
  {
    if (sheet.FindVector(name) < 0)
      continue;
    // The color is copied to a local array so that the conversion cannot alter the saved entry.
    // Alpha is carried along but not passed through the RGB conversion.
    float value[4] = {color.r, color.g, color.b, color.a};
    if (ConvertsColors(sheet, name))
      GammaToLinearRGB(value);
    sheet.SetVector(name, value);
  }
  // Scale and offset go in together with the texture, so the sheet's _ST vector is written from
  // the saved values even when the texture ID resolves to null.
  for (const auto& [name, env] : m_SavedProperties.m_TexEnvs)
    if (sheet.FindTexture(name) >= 0)
      sheet.SetTextureWithScaleOffset(name, ResolveTexture(env.texture), env.scale[0], env.scale[1], env.offset[0],
                                      env.offset[1]);
}

// --- Setters --------------------------------------------------------------------

void Kyvex::Material::SetFloat(int32_t name, float value)
{
  // No entry is created here: a name without a saved value changes only in the sheet. Writing the
  // saved value before the sheet check keeps the change when no sheet can be built.
  if (auto saved = m_SavedProperties.m_Floats.find(name); saved != m_SavedProperties.m_Floats.end())
    saved->second = value;
  EnsurePropertySheet();
  if (m_PropertySheet == nullptr)
    return;
  // The flag lookup searches every kind, so FindFloat is asked first. Otherwise a new float could
  // take over the gamma flag of a property of another kind with the same name.
  const bool convert = m_PropertySheet->FindFloat(name) >= 0 && ConvertsColors(*m_PropertySheet, name);
  m_PropertySheet->SetFloat(name, convert ? GammaToLinear(value) : value);
  InvalidateStateHashesFor(name);
}

// Writes a vector into the sheet: the whole value (channel -1) or one
// channel of it (a new vector starts at zero); red, green and blue convert
// when flagged.
void Kyvex::Material::SetSheetVector(int32_t name, const float value[4], int channel)
{
  float stored[4] = {0, 0, 0, 0};
  const int offset = m_PropertySheet->FindVector(name);
  const bool convert = offset >= 0 && ConvertsColors(*m_PropertySheet, name);
  if (channel < 0)
    std::memcpy(stored, value, sizeof(stored));
  else
  {
    // The other channels are read back as the sheet holds them, which is already converted.
    if (offset >= 0)
      std::memcpy(stored, m_PropertySheet->GetVector(offset), sizeof(stored));
    stored[channel] = value[channel];
  }
  // Only what was just written is converted; converting the channels read back would apply the
  // curve twice. With channel 1, only green passes the test. Alpha is index 3, outside the loop,
  // so it is never converted.
  for (int i = 0; i < 3 && convert; ++i)
    if (channel < 0 || channel == i)
      stored[i] = GammaToLinear(stored[i]);
  m_PropertySheet->SetVector(name, stored);
}

// Replaces all four channels; the -1 passed below selects the whole-vector path of SetSheetVector.
void Kyvex::Material::SetColor(int32_t name, const ColorRGBAf& color)
{
  if (auto saved = m_SavedProperties.m_Colors.find(name); saved != m_SavedProperties.m_Colors.end())
    saved->second = color;
  EnsurePropertySheet();
  if (m_PropertySheet == nullptr)
    return;
  const float value[4] = {color.r, color.g, color.b, color.a};
  SetSheetVector(name, value, -1);
  InvalidateStateHashesFor(name);
}

// `channel` indexes a four-element array without a check, so it must be 0 to 3 (red, green, blue,
// alpha).
void Kyvex::Material::SetColorComponent(int32_t name, int channel, float value)
{
  if (auto saved = m_SavedProperties.m_Colors.find(name); saved != m_SavedProperties.m_Colors.end())
    saved->second[channel] = value;
  EnsurePropertySheet();
  if (m_PropertySheet == nullptr)
    return;
  // SetSheetVector reads just the element at `channel`; the zeros are fillers and do not overwrite
  // the other channels.
  float values[4] = {0, 0, 0, 0};
  values[channel] = value;
  SetSheetVector(name, values, channel);
  InvalidateStateHashesFor(name);
}

// The saved entry stores the texture's instance ID, with 0 for none, while the sheet receives the
// texture itself.
void Kyvex::Material::SetTexture(int32_t name, Texture* texture)
{
  if (auto saved = m_SavedProperties.m_TexEnvs.find(name); saved != m_SavedProperties.m_TexEnvs.end())
    saved->second.texture = texture != nullptr ? texture->GetInstanceID() : 0;
  // Unlike the other setters, this one needs the material's own shader with a runtime shader. With
  // the error shader as fallback only the saved reference changes.
  Shader* own = GetOwnShader();
  if (own == nullptr || own->GetRuntimeShader() == nullptr)
    return;
  EnsurePropertySheet();
  if (m_PropertySheet == nullptr)
    return;
  m_PropertySheet->SetTexture(name, texture);
  InvalidateStateHashesFor(name);
}

// Offsets are not colors, so no conversion applies. The sheet call creates the texture property if
// the name is new, but a missing saved entry stays missing.
void Kyvex::Material::SetTextureOffset(int32_t name, float x, float y)
{
  if (auto saved = m_SavedProperties.m_TexEnvs.find(name); saved != m_SavedProperties.m_TexEnvs.end())
    saved->second.offset[0] = x, saved->second.offset[1] = y;
  if (Quillform::PropertySheet* sheet = GetPropertySheet())
    sheet->SetTextureOffset(name, x, y);
  InvalidateStateHashesFor(name);
}

// The saved scale is the plain value; the sheet multiplies it by the texture's UV scale when it
// fills the _ST vector.
void Kyvex::Material::SetTextureScale(int32_t name, float x, float y)
{
  if (auto saved = m_SavedProperties.m_TexEnvs.find(name); saved != m_SavedProperties.m_TexEnvs.end())
    saved->second.scale[0] = x, saved->second.scale[1] = y;
  if (Quillform::PropertySheet* sheet = GetPropertySheet())
    sheet->SetTextureScale(name, x, y);
  InvalidateStateHashesFor(name);
}

void Kyvex::Material::SetTextureScaleOffsetComponent(int32_t name, int component, float value)
{
  // Components 0 and 1 are scale x and y, 2 and 3 are offset x and y. Component 3, for example,
  // picks the offset and then index 3 & 1 = 1, its y.
  if (auto saved = m_SavedProperties.m_TexEnvs.find(name); saved != m_SavedProperties.m_TexEnvs.end())
    (component < 2 ? saved->second.scale : saved->second.offset)[component & 1] = value;
  if (Quillform::PropertySheet* sheet = GetPropertySheet())
    sheet->SetTextureScaleOffsetComponent(name, component, value);
  InvalidateStateHashesFor(name);
}

// There is no saved map for matrices, so the value lives only in the sheet. Without a sheet the
// call stores nothing.
void Kyvex::Material::SetMatrix(int32_t name, const Matrix4x4f& value)
{
  if (Quillform::PropertySheet* sheet = GetPropertySheet())
    sheet->SetMatrix(name, value);
  InvalidateStateHashesFor(name);
}

// Like a matrix, a buffer has no saved counterpart and is dropped when there is no sheet.
void Kyvex::Material::SetBuffer(int32_t name, ComputeBufferID buffer)
{
  if (Quillform::PropertySheet* sheet = GetPropertySheet())
    sheet->SetBuffer(name, buffer);
}

// --- Getters ----------------------------------------------------------------------

float Kyvex::Material::GetFloat(int32_t name)
{
  // Asking for the sheet may build it, which is why this getter is not const.
  const Quillform::PropertySheet* sheet = GetPropertySheet();
  const int offset = sheet != nullptr ? sheet->FindFloat(name) : -1;
  if (offset < 0)
    return 0.0f;
  const float value = *sheet->GetFloat(offset);
  // The sheet's value is turned back to gamma space, so callers see the space they passed to
  // SetFloat.
  return ConvertsColors(*sheet, name) ? LinearToGamma(value) : value;
}

ColorRGBAf Kyvex::Material::GetColor(int32_t name)
{
  const Quillform::PropertySheet* sheet = GetPropertySheet();
  const int offset = sheet != nullptr ? sheet->FindVector(name) : -1;
  if (offset < 0)
    return ColorRGBAf(0, 0, 0, 0);
  float value[4];
  // Works on a copy, since converting in place would change what the GPU programs read.
  std::memcpy(value, sheet->GetVector(offset), sizeof(value));
  if (ConvertsColors(*sheet, name))
    LinearToGammaRGB(value);
  return ColorRGBAf(value[0], value[1], value[2], value[3]);
}

// Reads the saved entry and not the sheet, so it needs no sheet and can be const. A texture set
// under a name without a saved entry is therefore not found here and gives null.
Texture* Kyvex::Material::GetTexture(int32_t name) const
{
  const auto saved = m_SavedProperties.m_TexEnvs.find(name);
  return saved != m_SavedProperties.m_TexEnvs.end() ? ResolveTexture(saved->second.texture) : nullptr;
}

// Matches any kind of property, including values added at run time and the companion vectors of a
// texture, such as "_MainTex_ST" for "_MainTex".
bool Kyvex::Material::HasProperty(int32_t name)
{
  const Quillform::PropertySheet* sheet = GetPropertySheet();
  return sheet != nullptr && sheet->FindProperty(name) >= 0;
}

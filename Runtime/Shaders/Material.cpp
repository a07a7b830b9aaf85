/*
 * Keeps a material's saved values, keywords and shader reference, and derives from them what a
 * draw needs: a property sheet built from the runtime shader, and two hashes. RebuildPropertySheet
 * makes the sheet and then the hashes; a keyword change only marks the hashes dirty, and ApplyPass
 * brings both up to date just before it applies a pass. The material remembers the serial of the
 * runtime shader its sheet came from, so a replaced runtime shader leads to a rebuild at the next
 * use.
 */
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/GrabPassTextures.h"
#include "Runtime/Shaders/Quillform/PassRenderState.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Quillform/ShaderTags.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"

namespace
{
Kyvex::Material* gDefaultMaterial = nullptr;
Kyvex::Material* gStandardMaterial = nullptr;

Quillform::Pass* FindShadowCasterPass(const Shader& shader)
{
  int passIndex = -1;
  return shader.GetShadowCasterPass(shader.GetActiveSubShaderIndex(), passIndex);
}

uint64_t RuntimeSerial(const Quillform::RuntimeShader* runtime) { return runtime != nullptr ? runtime->serial : 0; }
} // namespace

Kyvex::Material::Material(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}

Kyvex::Material::~Material() { ReleasePropertySheet(); }

void Kyvex::Material::RegisterClass() { RegisterClassAfterBase<Kyvex::Material, NamedObject>("Material", false); }

void Kyvex::Material::InitializeClass()
{
  ShaderAssetServices services = GetShaderAssetServices();
  services.markMaterialStateHashesDirty = [](Object& material) {
    static_cast<Material&>(material).MarkStateHashesDirty();
  };
  SetShaderAssetServices(services);
}

void Kyvex::Material::CleanupClass()
{
  gDefaultMaterial = nullptr;
  gStandardMaterial = nullptr;
}

// --- Creation ------------------------------------------------------------------

Kyvex::Material* Kyvex::Material::NewMaterial(int awakeMode, MemLabelIdentifier label)
{
  auto* material = static_cast<Material*>(Object::CreateByClassID(kClassID, 0, label));
  if (material == nullptr)
    return nullptr;
  material->ResetToDefaults();
  material->AwakeAfterLoad(awakeMode);
  return material;
}

Kyvex::Material* Kyvex::Material::CreateMaterial(Shader& shader, unsigned hideFlags)
{
  Material* material = NewMaterial(kCreationAwakeMode, kMemBaseObject);
  if (material == nullptr)
    return nullptr;
  material->SetHideFlags(hideFlags);
  material->SetName(shader.GetName());
  material->m_Shader = PPtr<Shader>(&shader);
  // Replaces the sheet that NewMaterial made for the default shader. The custom queue stays at -1,
  // so GetEffectiveRenderQueue follows the shader's queue, unlike after SetShader.
  material->RebuildPropertySheet();
  return material;
}

Kyvex::Material* Kyvex::Material::CreateMaterialFromSource(const std::string& source, unsigned hideFlags)
{
  auto* shader = static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemShader));
  if (shader == nullptr)
    return nullptr;
  shader->ResetToDefaults();
  shader->SetHideFlags(hideFlags);
  shader->SetScriptText(source);
  shader->AwakeAfterLoad(kCreationAwakeMode);
  return CreateMaterial(*shader, hideFlags);
}

Kyvex::Material* Kyvex::Material::CreateMaterialCopy(Material& source, unsigned hideFlags)
{
  Material* copy = NewMaterial(kCreationAwakeMode, kMemBaseObject);
  if (copy == nullptr)
    return nullptr;
  copy->SetHideFlags(hideFlags);
  copy->SetName(source.GetName());
  copy->m_Shader = source.m_Shader;
  // Saved values go in before the rebuild, which is the step that writes them to the new sheet.
  copy->MergeSavedPropertiesFrom(source);
  copy->RebuildPropertySheet();
  copy->CopySettingsFrom(source);
  // The rebuild computed the hashes before CopySettingsFrom brought the source's keywords, so they
  // have to be computed again at the next pass.
  copy->m_StateHashesDirty = true;
  return copy;
}

Kyvex::Material* Kyvex::Material::GetInstantiatedMaterial(Material* source, Object& renderer, bool allowed)
{
  if (source == nullptr)
    source = GetStandardMaterial();
  if (source == nullptr)
    return nullptr;
  // An instance already made for this renderer is handed back, so repeated calls don't pile up
  // copies.
  if (source->m_OwnerRendererID == renderer.GetInstanceID())
    return source;
  if (!allowed && !IsInPlayMode())
    ErrorStringObject("Instantiating material due to calling renderer.material during edit mode. This will leak "
                      "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
                      renderer.GetInstanceID());
  if (source->m_PropertySheet == nullptr)
    source->RebuildPropertySheet();
  Material* copy = source->NewInstanceCopy();
  if (copy == nullptr)
    return nullptr;
  copy->SetName((std::string(source->GetName()) + " (Instance)").c_str());
  copy->m_Shader = source->m_Shader;
  copy->m_OwnerRendererID = renderer.GetInstanceID();
  copy->ReleasePropertySheet();
  if (source->m_PropertySheet != nullptr)
  {
    copy->AdoptSheetCopy(*source->m_PropertySheet);
    // The serial travels with the sheet; a mismatch would make the next EnsurePropertySheetFor
    // throw the adopted copy away and rebuild.
    copy->m_SheetRuntime = source->m_SheetRuntime;
  }
  copy->CopySettingsFrom(*source);
  copy->m_SavedProperties = source->m_SavedProperties;
  // Shader, sheet and keywords now match the source, so its hashes hold here too. The dirty flag
  // comes along because a stale hash is just as stale in the copy.
  copy->m_ShadowCasterHash = source->m_ShadowCasterHash;
  copy->m_StateHash = source->m_StateHash;
  copy->m_StateHashesDirty = source->m_StateHashesDirty;
  return copy;
}

Kyvex::Material* Kyvex::Material::GetDefaultMaterial()
{
  if (gDefaultMaterial == nullptr)
  {
    gDefaultMaterial = NewMaterial(kCreationAwakeMode, kMemBaseObject);
    if (gDefaultMaterial != nullptr)
      gDefaultMaterial->SetHideFlags(kSharedMaterialHideFlags);
  }
  return gDefaultMaterial;
}

Kyvex::Material* Kyvex::Material::GetStandardMaterial()
{
  if (gStandardMaterial != nullptr)
    return gStandardMaterial;
  const ScriptMapper* mapper = GetScriptMapper();
  Shader* shader = mapper != nullptr ? mapper->FindShader("Standard") : nullptr;
  if (shader == nullptr)
    shader = Shader::GetDefault();
  if (shader != nullptr)
    gStandardMaterial = CreateMaterial(*shader, kSharedMaterialHideFlags);
  return gStandardMaterial;
}

// --- Object life -----------------------------------------------------------------

void Kyvex::Material::ResetToDefaults()
{
  m_CustomRenderQueue = -1;
  ReleasePropertySheet();
  m_SavedProperties.Clear();
  Shader* own = GetOwnShader();
  m_Shader = PPtr<Shader>(own);
  if (own == nullptr && Shader::GetDefault() == nullptr)
    return;
  m_ShaderKeywordSet = ParseShaderKeywords(m_ShaderKeywords);
  RebuildPropertySheet();
}

void Kyvex::Material::AwakeAfterLoad(int)
{
  // Comes before the rebuild, whose last step hashes the shadow caster pass with this keyword set.
  m_ShaderKeywordSet = ParseShaderKeywords(m_ShaderKeywords);
  ReleasePropertySheet();
  RebuildPropertySheet();
}

unsigned Kyvex::Material::GetMemoryUsage() const
{
  return unsigned(sizeof(*this) + (m_PropertySheet != nullptr ? m_PropertySheet->GetMemorySize() : 0));
}

// --- Shader and sheet -------------------------------------------------------------

Shader* Kyvex::Material::GetOwnShader() const { return m_Shader.Resolve(); }

Shader* Kyvex::Material::GetShader() const
{
  Shader* shader = GetOwnShader();
  return shader != nullptr ? shader : Shader::GetDefault();
}

void Kyvex::Material::SetShader(Shader* shader)
{
  m_Shader = PPtr<Shader>(shader);
  // A null shader changes the reference alone: sheet, hashes and queue stay as they were, and
  // GetShader answers with the default shader.
  if (shader == nullptr)
    return;
  RebuildPropertySheet();
  const Quillform::RuntimeShader* runtime = shader->GetRuntimeShader();
  // Overwrites a queue set by hand. A shader queue of 2000 is stored as if it were a custom one,
  // so a later change of the runtime shader's queue doesn't reach this material by itself.
  m_CustomRenderQueue = runtime != nullptr ? runtime->queue : -1;
}

void Kyvex::Material::ReleasePropertySheet()
{
  if (m_PropertySheet != nullptr)
    m_PropertySheet->Release();
  m_PropertySheet = nullptr;
}

void Kyvex::Material::RebuildPropertySheet()
{
  // The old sheet goes first, even if no new one can be made: without a runtime shader the
  // material is left with none, and the next EnsurePropertySheetFor tries again.
  ReleasePropertySheet();
  Shader* shader = GetShader();
  const Quillform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
  if (runtime == nullptr)
    return;
  m_PropertySheet = runtime->CreatePropertySheet();
  m_SheetRuntime = runtime->serial;
  m_PropertySheet->SetOwnerMaterial(this);
  // Declared defaults join the saved values before these are written to the sheet, so a property
  // the material has never stored still gets a value.
  if (runtime->defaultProperties != nullptr)
    AddMissingSavedProperties(*runtime->defaultProperties);
  ApplySavedPropertiesToSheet(*m_PropertySheet);
  UpdateStateHashes();
}

// A sheet made from a runtime shader that the material's own shader has
// since replaced (a material awakened before its shader was parsed) is made
// again. A material without a shader keeps its sheet while the error
// shader draws.
void Kyvex::Material::EnsurePropertySheet()
{
  EnsurePropertySheetFor(m_PropertySheet != nullptr ? GetOwnShaderForPass() : nullptr);
}

void Kyvex::Material::EnsurePropertySheetFor(const Shader* ownShader)
{
  // A null ownShader skips the serial check. A shader without a runtime shader counts as serial 0;
  // when that differs from the sheet's serial, the rebuild drops the sheet and makes none until
  // there is a runtime shader.
  if (m_PropertySheet == nullptr ||
      (ownShader != nullptr && RuntimeSerial(ownShader->GetRuntimeShader()) != m_SheetRuntime))
    RebuildPropertySheet();
}

// The result may be null, and the pointer is good only until the next rebuild or release, since
// the material keeps the reference.
Quillform::PropertySheet* Kyvex::Material::GetPropertySheet()
{
  EnsurePropertySheet();
  return m_PropertySheet;
}

void Kyvex::Material::AdoptSheetCopy(const Quillform::PropertySheet& source)
{
  ReleasePropertySheet();
  // The copy needs its owner set anew, and m_SheetRuntime is left to the caller, who knows which
  // runtime shader the source sheet came from.
  m_PropertySheet = new Quillform::PropertySheet(source);
  m_PropertySheet->SetOwnerMaterial(this);
}

void Kyvex::Material::UpdateStateHashes()
{
  // The zeroes and the cleared flag are set first, so the early return leaves a settled state
  // instead of a retry at every pass. A material without a shader of its own ends here with both
  // hashes at 0.
  m_ShadowCasterHash = m_StateHash = 0;
  m_StateHashesDirty = false;
  Shader* shader = GetOwnShader();
  if (shader == nullptr || m_PropertySheet == nullptr || shader->GetRuntimeShader() == nullptr)
    return;
  GlobalShaderState& global = GetGlobalShaderState();
  if (Quillform::Pass* caster = FindShadowCasterPass(*shader))
    m_ShadowCasterHash = Quillform::ComputeProgramParameterHash(*caster, m_ShaderKeywordSet, m_PropertySheet, global);
  Quillform::RuntimeShader& runtime = *shader->GetRuntimeShader();
  m_StateHash = Quillform::ComputeStateKey(runtime.stateProperties, m_PropertySheet, global.properties);
  // Prepares the states under the same int32_t key that ApplyPass hands to Pass::Apply; the two
  // casts have to stay alike.
  runtime.PrecomputeDeviceStates(int32_t(m_StateHash), m_PropertySheet, global.properties);
}

// Marks the hashes dirty only when the property feeds one of them: the shadow caster pass's
// parameters or the properties that drive render state. Recomputing waits for ApplyPass, so ten
// changes between two draws cost one update.
void Kyvex::Material::InvalidateStateHashesFor(int32_t name)
{
  Shader* shader = GetOwnShader();
  if (shader == nullptr || m_PropertySheet == nullptr || shader->GetRuntimeShader() == nullptr)
    return;
  // The pass's property list is not kept sorted: a linear search of a few names.
  if (const Quillform::Pass* caster = FindShadowCasterPass(*shader))
  {
    const std::vector<int32_t>& names = caster->propertySet.names;
    if (std::find(names.begin(), names.end(), name) != names.end())
    {
      m_StateHashesDirty = true;
      return;
    }
  }
  const std::vector<int32_t>& stateNames = shader->GetRuntimeShader()->stateProperties;
  if (std::find(stateNames.begin(), stateNames.end(), name) != stateNames.end())
    m_StateHashesDirty = true;
}

// --- Drawing ----------------------------------------------------------------------

const VertexChannelBindings* Kyvex::Material::SetPassWithShader(Quillform::Pass& pass, GlobalShaderState& state,
                                                                Shader* shader, int passIndex)
{
  return ApplyPass(pass, state, shader, passIndex, m_PropertySheet != nullptr ? GetOwnShaderForPass() : nullptr);
}

const VertexChannelBindings* Kyvex::Material::ApplyPass(Quillform::Pass& pass, GlobalShaderState& state,
                                                        Shader* shader, int passIndex, const Shader* ownShader)
{
  // The material's keywords join the global ones for this pass only.
  struct KeywordRestorer
  {
    GlobalShaderState& state;
    ShaderKeywordSet saved;
    // Runs on either return of ApplyPass, so the merged set can't leak into the next material's
    // pass.
    ~KeywordRestorer() { state.keywords = saved; }
  } restorer{state, state.keywords};
  // Global bits 0001 and material bits 0100 give 0101 for this pass, and 0001 again afterwards. A
  // material can add keywords this way but can't switch a global one off.
  state.keywords.words[0] |= m_ShaderKeywordSet.words[0];
  state.keywords.words[1] |= m_ShaderKeywordSet.words[1];
  // The sheet comes before the hash check: a successful rebuild has already refreshed the hashes
  // and cleared the flag, and both sheet and hash must be current when the pass is applied.
  EnsurePropertySheetFor(ownShader);
  if (m_StateHashesDirty)
    UpdateStateHashes();
  GetGfxDevice().CountSetPassCall();
  if (const auto apply = GetShaderAssetServices().applyPass)
    return apply(pass, m_StateHash, m_PropertySheet, state, shader, passIndex);
  return pass.Apply(int32_t(m_StateHash), m_PropertySheet, state, shader);
}

// The material's own shader, with the lookup of its ID kept between passes:
// this runs for every pass of every draw.
Shader* Kyvex::Material::GetOwnShaderForPass()
{
  const uint32_t removals = GetInstanceIDMapRemovals();
  // The cached pointer counts only while the shader's ID and the removal count are unchanged, as a
  // removal may mean that the object is gone. A null result is looked up again each time, so a
  // shader that appears later is found.
  if (m_PassShader == nullptr || m_PassShaderID != m_Shader.GetInstanceID() || m_PassShaderRemovals != removals)
  {
    m_PassShader = m_Shader.Resolve();
    m_PassShaderID = m_Shader.GetInstanceID();
    m_PassShaderRemovals = removals;
  }
  return m_PassShader;
}

const VertexChannelBindings* Kyvex::Material::SetPass(int passIndex, GlobalShaderState& state, int subShaderIndex)
{
  Shader* const own = GetOwnShaderForPass();
  Shader* const shader = own != nullptr ? own : Shader::GetDefault();
  const Quillform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
  // Callers count passes on the active sub-shader but may name another one:
  // a pass that sub-shader does not have cannot be used.
  if (runtime == nullptr || subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
    return nullptr;
  const Quillform::SubShader& subShader = runtime->GetSubShader(subShaderIndex);
  if (passIndex < 0 || passIndex >= subShader.GetPassCount())
    return nullptr;
  return ApplyPass(*subShader.passes[size_t(passIndex)], state, shader, passIndex, own);
}

int Kyvex::Material::GetPassCount() const
{
  Shader* shader = GetShader();
  const Quillform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
  const Quillform::SubShader* active = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
  return active != nullptr ? active->GetPassCount() : 0;
}

int Kyvex::Material::GetEffectiveRenderQueue() const
{
  if (m_CustomRenderQueue >= 0)
    return m_CustomRenderQueue;
  Shader* shader = GetShader();
  const Quillform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
  return runtime != nullptr ? runtime->queue : -1;
}

// --- Tags ---------------------------------------------------------------------------

int Kyvex::Material::GetTagValue(int tag) const
{
  const auto found = m_TagMap.find(tag);
  return found != m_TagMap.end() ? found->second : -1;
}

int Kyvex::Material::ResolveTag(int tag, bool activeSubShaderOnly) const
{
  // The material's own tag wins over the shader's. The fallback asks only the material's own
  // shader, not the default one that GetShader would supply.
  const int own = GetTagValue(tag);
  if (own >= 0)
    return own;
  Shader* shader = GetOwnShader();
  if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
    return -1;
  return shader->GetRuntimeShader()->GetTag(tag, activeSubShaderOnly);
}

std::string Kyvex::Material::GetTag(const std::string& tag, bool activeSubShaderOnly,
                                    const std::string& defaultValue) const
{
  const int value = ResolveTag(Quillform::GetShaderTagID(tag.c_str()), activeSubShaderOnly);
  return value < 0 ? defaultValue : std::string(Quillform::GetShaderTagName(value));
}

// --- Keywords -------------------------------------------------------------------------

void Kyvex::Material::SetShaderKeywordSet(const ShaderKeywordSet& keywords)
{
  if (keywords == m_ShaderKeywordSet)
    return;
  m_ShaderKeywordSet = keywords;
  // The string has to follow the set, because AwakeAfterLoad and ResetToDefaults parse the set
  // from it again.
  m_ShaderKeywords = ShaderKeywordSetToString(m_ShaderKeywordSet);
  m_StateHashesDirty = true;
}

void Kyvex::Material::EnableKeyword(const std::string& name)
{
  // Works on a copy, since SetShaderKeywordSet compares with the member and would see no change if
  // that were edited in place.
  ShaderKeywordSet keywords = m_ShaderKeywordSet;
  keywords.Enable(GetOrCreateShaderKeyword(name.c_str()));
  SetShaderKeywordSet(keywords);
}

void Kyvex::Material::DisableKeyword(const std::string& name)
{
  ShaderKeywordSet keywords = m_ShaderKeywordSet;
  keywords.Disable(GetOrCreateShaderKeyword(name.c_str()));
  SetShaderKeywordSet(keywords);
}

void Kyvex::Material::SetShaderKeywordsFromString(const std::string& keywords)
{
  SetShaderKeywordSet(ParseShaderKeywords(keywords));
}

// --- Copying and bookkeeping ------------------------------------------------------------

void Kyvex::Material::CopySettingsFrom(const Material& other)
{
  // Leaves the hashes alone although the keywords feed one of them: callers either mark them dirty
  // or copy the source's hashes too.
  m_ShaderKeywords = other.m_ShaderKeywords;
  m_ShaderKeywordSet = other.m_ShaderKeywordSet;
  m_CustomRenderQueue = other.m_CustomRenderQueue;
  if (&other != this)
    m_TagMap = other.m_TagMap;
  m_LightmapFlags = other.m_LightmapFlags;
}

void Kyvex::Material::CopyPropertiesFrom(Material& other)
{
  if (&other != this)
    m_SavedProperties = other.m_SavedProperties;
  other.EnsurePropertySheet();
  if (other.m_PropertySheet == nullptr)
    ReleasePropertySheet();
  else if (&other != this)
  {
    AdoptSheetCopy(*other.m_PropertySheet);
    // The shader itself is not copied. If this material's shader has another runtime serial, the
    // next use sees the mismatch and rebuilds the sheet for its own shader from the saved values
    // copied above.
    m_SheetRuntime = other.m_SheetRuntime;
  }
  CopySettingsFrom(other);
  m_StateHashesDirty = true;
}

uint32_t Kyvex::Material::ComputeStateCRC() const
{
  // Covers shader, keywords and saved values, but not tags, render queue or lightmap flags. Plain
  // name indices depend on the order of first use, so results compare only within one run.
  uint32_t crc = CRC32Begin();
  // Feeds raw bytes, so values go in one member at a time and an array with its full length; whole
  // structs could bring padding bytes into the sum.
  auto add = [&crc](const auto& value) { crc = CRC32Update(crc, &value, sizeof(value)); };
  add(m_Shader.GetInstanceID());
  add(m_ShaderKeywordSet.words);
  // Maps are walked in key order, so equal contents give equal sums however the entries were
  // added.
  for (const auto& [name, env] : m_SavedProperties.m_TexEnvs)
  {
    add(name);
    add(env.scale);
    add(env.offset);
    add(env.texture);
  }
  for (const auto& [name, value] : m_SavedProperties.m_Floats)
  {
    add(name);
    add(value);
  }
  for (const auto& [name, color] : m_SavedProperties.m_Colors)
  {
    add(name);
    const float channels[4] = {color.r, color.g, color.b, color.a};
    add(channels);
  }
  return CRC32End(crc);
}

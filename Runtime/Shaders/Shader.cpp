/*
 * Turns the text of a shader asset into a runtime shader and falls back to one shared default when
 * that fails. Loading and SetScript run Parse and then PostParseSetup, which picks the active
 * sub-shader and caches a shadow caster pass; a load on the loading thread only marks the parse as
 * pending, for EnsureParsed or AwakeAfterLoad to do. Shaders found bad later are queued and
 * handled in ProcessQueuedShaders. m_RuntimeShader is null, owned by its shader, or the shared
 * default, so it must be let go through ReleaseRuntimeShader, which tells these apart.
 */
#include "Runtime/Shaders/Shader.h"

#include <strings.h>

#include <cstdio>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Shaders/Quillform/ParsedShader.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Quillform/SubProgramPlatform.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/Quillform/ShaderErrors.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderAssetServices.h"

namespace
{
constexpr int kMaterialClassID = 21;

// Both are caches filled on first use; the destructor of the shader concerned sets them back to
// null.
Shader* gErrorShader = nullptr;
Shader* gClearShader = nullptr;
// The error shader's runtime shader, shared by every shader that falls back;
// owned here, not by the error shader.
Quillform::RuntimeShader* gDefaultRuntimeShader = nullptr;
// IDs instead of pointers, because a shader may be destroyed between queueing and processing.
std::vector<int> gResetQueue; // instance IDs to put back on the default runtime shader
std::vector<int> gCheckQueue; // instance IDs whose failed sub-shaders are dropped

Shader* ResolveShader(int instanceID) { return PPtr<Shader>::FromInstanceID(instanceID).Resolve(); }

// Without a device the renderer is 0.
int CurrentDeviceRenderer() { return IsGfxDevice() ? GetGfxDevice().GetRenderer() : 0; }

// The platform filter of the current device: its renderer and, for the
// OpenGL ES family, the platform names its programs may be written for.
Quillform::SubProgramPlatform CurrentPlatform(int renderer)
{
  Quillform::SubProgramPlatform platform;
  platform.renderer = renderer;
  const GpuCapsGL& gl = GetGpuCaps().gl;
  for (int i = 0; i < gl.shaderPrefixCount; ++i)
  {
    std::string name = gl.shaderPrefixes[i];
    // Prefixes may be padded with blanks at the end: "gles3 " becomes "gles3".
    while (!name.empty() && name.back() == ' ')
      name.pop_back();
    platform.familyNames.push_back(name);
  }
  return platform;
}

Quillform::RuntimeShader* BuildFromText(const char* text, size_t length, std::vector<PPtr<Shader>>& dependencies,
                                        bool baked, Quillform::ShaderErrors& errors, int renderer, Shader* owner)
{
  Quillform::ParsedShader* parsedShader = nullptr;
  Quillform::RuntimeShader* runtime = Quillform::CreateShaderFromText(
      text, length, dependencies, baked, parsedShader, errors, CurrentPlatform(renderer), owner);
  // The parsed form serves only to build the runtime shader and is freed on success and failure
  // alike, so the runtime shader must not point into it.
  Quillform::DestroyParsedShader(parsedShader);
  return runtime;
}

// The cache is passed by reference so that the global itself is filled. A lookup that fails leaves
// it null and is tried again on the next call.
Shader* GetBuiltinShader(Shader*& cache, const char* name)
{
  if (cache == nullptr)
    cache = static_cast<Shader*>(GetBuiltinResourceManager().GetResource(Shader::kClassID, name));
  return cache;
}
} // namespace

Shader::Shader(MemLabelIdentifier label, int mode) : TextAsset(label, mode)
{
  // The first shader made without a default in place starts up the graphics side; after that, new
  // shaders simply share the default.
  if (gDefaultRuntimeShader == nullptr)
    Quillform::InitializeGraphics();
  m_RuntimeShader = gDefaultRuntimeShader;
  // On the loading thread the setup is left to AwakeAfterLoad, since it would update the shared
  // default runtime shader from there.
  if (mode != kCreateObjectFromLoadingThread)
    PostParseSetup();
}

Shader::~Shader()
{
  // Harmless after CleanupBeforeDestroy, which has already released an owned runtime shader and
  // left null.
  ReleaseRuntimeShader();
  if (gErrorShader == this)
    gErrorShader = nullptr;
  if (gClearShader == this)
    gClearShader = nullptr;
}

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
  TextAsset::Transfer(transfer);
  transfer.Transfer(m_Dependencies, "m_Dependencies");
  // A remap transfer deals with references alone, so the flag below is of no use to it.
  if (transfer.IsRemapPPtrTransfer())
    return;
  // A written shader has its dependencies resolved: it is always baked.
  bool baked = transfer.IsWriting() ? true : m_ShaderIsBaked;
  transfer.Transfer(baked, "m_ShaderIsBaked");
  transfer.Align();
  // Writing leaves the member alone: an unbaked shader is stored as baked but stays unbaked in
  // memory.
  if (transfer.IsReading())
    m_ShaderIsBaked = baked;
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Shader)

void Shader::ReleaseRuntimeShader()
{
  // The cached pass belongs to the runtime shader, so it must be forgotten before that is deleted.
  ClearShadowCasterCache();
  // The shared default is never deleted here, and the pointer to it stays; a caller wanting
  // another value must assign it.
  if (m_RuntimeShader == gDefaultRuntimeShader)
    return;
  delete m_RuntimeShader;
  m_RuntimeShader = nullptr;
}

void Shader::ClearShadowCasterCache()
{
  m_ShadowCasterPass = nullptr;
  m_ShadowCasterPassIndex = 0;
}

// Called before the runtime shader is deleted, so that nobody goes on using a pass of it. The hook
// is optional.
void Shader::ForgetScriptSetPass() const
{
  if (const auto forget = GetShaderAssetServices().forgetScriptSetPass)
    forget(GetInstanceID());
}

void Shader::CleanupBeforeDestroy()
{
  ForgetScriptSetPass();
  ReleaseRuntimeShader();
}

void Shader::AwakeAfterLoadThreaded()
{
  // A shader that already has its own runtime shader keeps it. The others go to null, which the
  // queries below accept, until the pending parse runs.
  if (m_RuntimeShader != gDefaultRuntimeShader)
    return;
  m_RuntimeShader = nullptr;
  ClearShadowCasterCache();
  m_ParsePending = true;
}

void Shader::AwakeAfterLoad(int mode)
{
  TextAsset::AwakeAfterLoad(mode);
  // Parses whether or not a parse is pending, replacing a runtime shader that EnsureParsed may
  // have built already.
  Parse(GetScript().data(), GetScript().size());
  PostParseSetup();
}

bool Shader::SetScript(const std::string& text, bool)
{
  AssignScriptText(text);
  Parse(GetScript().data(), GetScript().size());
  PostParseSetup();
  // False means that the text gave no usable runtime shader and the default is in use.
  return IsSupported();
}

void Shader::Parse(const char* text, size_t length)
{
  // Cleared before any work: a reference back to this shader during the parse would otherwise make
  // EnsureParsed start it again.
  m_ParsePending = false;
  // The old runtime shader goes before the new one is built, so a failed parse ends on the default
  // and not on the previous result.
  if (m_RuntimeShader != gDefaultRuntimeShader)
  {
    ForgetScriptSetPass();
    ReleaseRuntimeShader();
  }
  const ShaderAssetServices& services = GetShaderAssetServices();
  // Emptied so that a text failing before its name is read is not reported under the name of the
  // shader parsed before it.
  Quillform::CurrentShaderName().clear();
  Quillform::ShaderErrors errors;
  const int renderer = services.currentRenderer ? services.currentRenderer() : CurrentDeviceRenderer();
  // Tells FindDependencyShader to refuse this shader while it is half built.
  m_UnderConstruction = true;
  Quillform::RuntimeShader* parsed =
      services.parseShader ? services.parseShader(text, length, m_Dependencies, m_ShaderIsBaked, errors, renderer, this)
                           : BuildFromText(text, length, m_Dependencies, m_ShaderIsBaked, errors, renderer, this);
  m_UnderConstruction = false;
  ClearShadowCasterCache();
  // Taken at once, before another parse overwrites the shared name. ProcessQueuedShaders uses it
  // for its messages.
  m_ParsedName = Quillform::CurrentShaderName();
  if (parsed == nullptr)
  {
    ConsolePrintf("WARNING: Shader ");
    ConsolePrintf("Unsupported: '%s' - Setting to default shader.\n", m_ParsedName.c_str());
    m_RuntimeShader = gDefaultRuntimeShader;
    return;
  }
  if (parsed->subShaders.empty())
  {
    ConsolePrintf("ERROR: Shader ");
    ConsolePrintf("%s - Has No SubShaders - Setting to default shader.\n", m_ParsedName.c_str());
    char message[255]; // the name comes from the asset's text: formatted bounded
    std::snprintf(message, sizeof message, "No valid subshaders in '%s'.shader", GetScriptName().c_str());
    LogMessage(message, 0, "", 0, 1, GetInstanceID());
    // Not yet assigned to the member, so ReleaseRuntimeShader would not reach it.
    delete parsed;
    m_RuntimeShader = gDefaultRuntimeShader;
    return;
  }
  m_RuntimeShader = parsed;
}

void Shader::PostParseSetup()
{
  ClearShadowCasterCache();
  if (m_RuntimeShader == nullptr)
    return;
  m_RuntimeShader->UpdateActiveSubShader();
  // Looks through all sub-shaders, not just the active one, and stops at the first with a shadow
  // caster. If sub-shader 0 has none and sub-shader 1 has it at pass 2, that pass and index 2 are
  // cached as the fallback for GetShadowCasterPass.
  for (int i = 0; i < m_RuntimeShader->GetSubShaderCount() && m_ShadowCasterPass == nullptr; ++i)
  {
    const Quillform::SubShader& subShader = m_RuntimeShader->GetSubShader(i);
    const int pass = subShader.FindShadowCasterPass();
    if (pass < 0)
      continue;
    m_ShadowCasterPass = subShader.passes[pass];
    m_ShadowCasterPassIndex = pass;
  }
}

void Shader::EnsureParsed(Shader& shader)
{
  if (!shader.m_ParsePending)
    return;
  // This may run inside the parse of another shader, whose name must survive it.
  const std::string kept = Quillform::CurrentShaderName();
  shader.Parse(shader.GetScript().data(), shader.GetScript().size());
  shader.PostParseSetup();
  Quillform::CurrentShaderName() = kept;
}

// The error shader's own runtime shader is the default, so once GetDefault has run it reports
// false for itself too.
bool Shader::IsSupported() const { return m_RuntimeShader != nullptr && m_RuntimeShader != gDefaultRuntimeShader; }

int Shader::GetActiveSubShaderIndex() const { return m_RuntimeShader ? m_RuntimeShader->activeSubShader : -1; }

Quillform::Pass* Shader::GetShadowCasterPass(int subShaderIndex, int& passIndex) const
{
  passIndex = 0;
  if (m_RuntimeShader == nullptr || subShaderIndex < 0 || subShaderIndex >= m_RuntimeShader->GetSubShaderCount())
    return nullptr;
  const Quillform::SubShader& subShader = m_RuntimeShader->GetSubShader(subShaderIndex);
  if (!subShader.castShadows)
    return nullptr;
  // Without a caster of its own, the sub-shader borrows the cached one. passIndex then counts
  // within the sub-shader that pass came from, not within subShaderIndex.
  if (subShader.shadowCasterPass < 0)
  {
    passIndex = m_ShadowCasterPassIndex;
    return m_ShadowCasterPass;
  }
  passIndex = subShader.shadowCasterPass;
  return subShader.passes[passIndex];
}

bool Shader::IsBatchingDisabled(float lodFade) const
{
  const int mode = m_RuntimeShader ? m_RuntimeShader->disableBatching : 0;
  // Mode 1 disables batching at all times, mode 2 only during a fade: a lodFade of 0.5 gives true,
  // 0 gives false.
  return mode == 1 || (mode == 2 && lodFade != 0.0f);
}

int Shader::GetSubShaderWithTagValue(int tag, int value) const
{
  if (m_RuntimeShader == nullptr)
    return -1;
  for (int i = 0; i < m_RuntimeShader->GetSubShaderCount(); ++i)
  {
    const Quillform::ShaderTagMap& tags = m_RuntimeShader->GetSubShader(i).tags;
    // Uses find, so a sub-shader lacking the tag is simply no match and its map is not changed.
    const auto found = tags.find(tag);
    if (found != tags.end() && found->second == value)
      return i;
  }
  return -1;
}

// The runtime shader pairs a dependency's name with the name of the shader that fills it. The
// first pair with this name decides, even if its shader name is empty. In an unbaked shader the
// lookup may add to m_Dependencies.
Shader* Shader::GetDependency(const std::string& name)
{
  if (m_RuntimeShader == nullptr)
    return nullptr;
  for (const auto& [dependencyName, shaderName] : m_RuntimeShader->dependencies)
  {
    if (dependencyName != name)
      continue;
    return shaderName.empty() ? nullptr : FindDependencyShader(shaderName, m_Dependencies, m_ShaderIsBaked);
  }
  return nullptr;
}

void Shader::SetMaximumLOD(int lod)
{
  if (m_RuntimeShader != nullptr)
    m_RuntimeShader->SetMaximumLOD(lod);
}

int Shader::GetGlobalMaximumLOD() { return Quillform::GetGlobalMaximumLOD(); }

Shader* Shader::GetDefault()
{
  // The first successful lookup makes the error shader's runtime shader the shared default. From
  // then on ReleaseRuntimeShader will not delete it, and CleanupShaders does so instead.
  if (gErrorShader == nullptr && GetBuiltinShader(gErrorShader, kErrorShaderResourceName) != nullptr)
    gDefaultRuntimeShader = gErrorShader->m_RuntimeShader;
  return gErrorShader;
}

Shader* Shader::GetClearShader() { return GetBuiltinShader(gClearShader, kClearShaderResourceName); }

// Called for the side effect of GetDefault, which sets the shared default.
void Shader::LoadDefaultShaders() { GetDefault(); }

Quillform::RuntimeShader* Shader::GetDefaultRuntimeShader() { return gDefaultRuntimeShader; }

// Nothing changes until ProcessQueuedShaders runs. A null shader is queued as ID 0.
void Shader::QueueForDefaultShader(const Shader* shader) { gResetQueue.push_back(shader ? shader->GetInstanceID() : 0); }

void Shader::QueueForSubShaderCheck(const Shader* shader)
{
  gCheckQueue.push_back(shader ? shader->GetInstanceID() : 0);
}

void Shader::ProcessQueuedShaders()
{
  // The check's messages name the shader being parsed; by now that is
  // whichever was parsed last, so each checked shader is named for its check.
  const std::string kept = Quillform::CurrentShaderName();
  // Checks come before resets because a shader left without sub-shaders joins the reset queue and
  // is reset in this same call.
  for (int instanceID : gCheckQueue)
  {
    Shader* shader = ResolveShader(instanceID);
    if (shader == nullptr || shader->m_RuntimeShader == nullptr || shader->m_RuntimeShader == gDefaultRuntimeShader)
      continue;
    Quillform::CurrentShaderName() = shader->m_ParsedName;
    shader->m_RuntimeShader->RemoveEmptySubShaders();
    if (shader->m_RuntimeShader->subShaders.empty())
      gResetQueue.push_back(instanceID);
    else
      shader->PostParseSetup();
  }
  gCheckQueue.clear();
  Quillform::CurrentShaderName() = kept;
  for (int instanceID : gResetQueue)
  {
    Shader* shader = ResolveShader(instanceID);
    // A shader queued twice is already on the default the second time and is skipped.
    if (shader == nullptr || shader->m_RuntimeShader == gDefaultRuntimeShader)
      continue;
    shader->ForgetScriptSetPass();
    shader->ReleaseRuntimeShader();
    shader->m_RuntimeShader = gDefaultRuntimeShader;
  }
  gResetQueue.clear();
}

void Shader::ReloadAllShaders()
{
  std::vector<Object*> shaders;
  Object::FindObjectsOfType(kClassID, shaders, false);
  // All old runtime shaders go before any text is parsed. A shader parsed early that refers to a
  // later one then finds it pending and has it parsed on the spot, instead of using its old state.
  for (Object* object : shaders)
  {
    Shader& shader = static_cast<Shader&>(*object);
    if (shader.m_RuntimeShader == gDefaultRuntimeShader)
      continue;
    shader.ForgetScriptSetPass();
    shader.ReleaseRuntimeShader();
    shader.m_ParsePending = true;
  }
  for (Object* object : shaders)
  {
    // The error shader's runtime shader is the default that others point to, so it must not be
    // replaced here.
    if (object == gErrorShader)
      continue;
    // Shaders that had fallen back to the default are parsed as well, and so get another chance.
    Shader& shader = static_cast<Shader&>(*object);
    shader.Parse(shader.GetScript().data(), shader.GetScript().size());
    shader.PostParseSetup();
  }
  std::vector<Object*> materials;
  Object::FindObjectsOfType(kMaterialClassID, materials, false);
  // Comes after the parses, since the hashes are to be worked out from the new runtime shaders.
  if (const auto markDirty = GetShaderAssetServices().markMaterialStateHashesDirty)
    for (Object* material : materials)
      markDirty(*material);
}

void Shader::CleanupShaders()
{
  // Shaders still loaded (the error shader among them) must not keep the
  // freed default runtime shader.
  std::vector<Object*> shaders;
  Object::FindObjectsOfType(kClassID, shaders, false);
  for (Object* object : shaders)
    if (static_cast<Shader*>(object)->m_RuntimeShader == gDefaultRuntimeShader)
    {
      static_cast<Shader*>(object)->m_RuntimeShader = nullptr;
      static_cast<Shader*>(object)->ClearShadowCasterCache();
    }
  // Deleted here because no shader owns it; the loop above has already removed the pointers to it.
  delete gDefaultRuntimeShader;
  gDefaultRuntimeShader = nullptr;
  Quillform::CleanupGraphics();
  // Swapping with an empty vector frees the memory too, where clear() would keep the capacity.
  std::vector<int>().swap(gResetQueue);
  std::vector<int>().swap(gCheckQueue);
}

void Shader::RegisterClass() { RegisterClassAfterBase<Shader, TextAsset>("Shader", false); }

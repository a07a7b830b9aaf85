/*
 * Turns shader names into shaders, trying the registered name first and then a single rename. The
 * stored map runs from shader to name; the name lookup is derived from it and rebuilt after each
 * read and each AddShader, and searches use the derived lookup. FindDependencyShader builds on
 * this for references between shaders: it searches a given list or asks the mapper, and parses
 * what it finds if that is still pending. Since such a parse overwrites the current shader name,
 * that name is saved and put back.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Shaders whose hide flags hold all of these bits are passed over when a
// shader of the same name without them exists.
constexpr unsigned kHiddenShaderFlags = 61;

// Old names that map to "Legacy Shaders/" followed by the old name.
const char* const kLegacyShaderNames[] = {
    "Diffuse", "Bumped Specular", "Bumped Diffuse", "VertexLit", "Parallax Specular", "Parallax Diffuse",
    "Specular", "Diffuse Detail", "Decal", "Reflective/Bumped Diffuse", "Reflective/VertexLit",
    "Reflective/Parallax Specular", "Reflective/Parallax Diffuse", "Reflective/Specular", "Reflective/Diffuse",
    "Reflective/Bumped VertexLit", "Reflective/Bumped Specular", "Reflective/Bumped Unlit",
    "Self-Illumin/Bumped Diffuse", "Self-Illumin/Parallax Specular", "Self-Illumin/Parallax Diffuse",
    "Self-Illumin/Specular", "Self-Illumin/Diffuse", "Self-Illumin/Bumped Specular", "Self-Illumin/VertexLit",
    "Transparent/Bumped Diffuse", "Transparent/VertexLit", "Transparent/Parallax Specular",
    "Transparent/Parallax Diffuse", "Transparent/Specular", "Transparent/Diffuse", "Transparent/Bumped Specular",
    "Transparent/Cutout/VertexLit", "Transparent/Cutout/Soft Edge Unlit", "Transparent/Cutout/Specular",
    "Transparent/Cutout/Diffuse", "Transparent/Cutout/Bumped Specular", "Transparent/Cutout/Bumped Diffuse",
    "Lightmapped/VertexLit", "Lightmapped/Diffuse", "Lightmapped/Specular", "Lightmapped/Bumped Diffuse",
    "Lightmapped/Bumped Specular", "Diffuse Fast"};

// Here the new name is written out in full, unlike the legacy list, where it is made by adding a
// prefix.
struct ShaderRename
{
  const char* oldName;
  const char* newName;
};

// The other renames; several old names begin with a blank, part of the name.
const ShaderRename kShaderRenames[] = {
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};

// The legacy renames as full names, built once.
const std::vector<std::string>& LegacyNewNames()
{
  // Entry i belongs to kLegacyShaderNames[i], so "Diffuse" at 0 gives "Legacy Shaders/Diffuse".
  // The vector never changes once built, which keeps the c_str() pointers handed out by
  // GetRenamedShaderName valid.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> built;
    for (const char* name : kLegacyShaderNames)
      built.push_back(std::string("Legacy Shaders/") + name);
    return built;
  }();
  return names;
}

// The rename applies to the name asked for, not to the shader's own. Asking for "Diffuse" matches
// a shader called "Legacy Shaders/Diffuse", but asking for the long name does not match one called
// "Diffuse".
bool IsNamed(Shader& shader, const std::string& name)
{
  if (shader.GetScriptName() == name)
    return true;
  const char* renamed = GetRenamedShaderName(name);
  return renamed != nullptr && shader.GetScriptName() == renamed;
}
} // namespace

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
  GlobalGameManager::Transfer(transfer);
  // The decision uses the value of m_PreloadShaders already in memory, because the field itself is
  // transferred after the map. When skipped, the transfer does not see the shader references at
  // all.
  const bool skipShaders = (transfer.GetFlags() & kScriptMapperPreloadTransferFlag) != 0 && !m_PreloadShaders;
  if (!skipShaders)
  {
    transfer.Transfer(m_Shaders, "m_Shaders");
    // The lookup is not stored, so it has to be made again from the map just read.
    if (transfer.IsReading())
      RebuildNameLookup();
  }
  transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(ScriptMapper)

void ScriptMapper::RebuildNameLookup()
{
  // Clearing first lets this run any number of times without doubling entries.
  m_NameLookup.clear();
  for (const auto& [shader, name] : m_Shaders.m_ObjectToName)
    m_NameLookup.emplace(name, shader); // after the equal names already there
}

void ScriptMapper::AddShader(Shader& shader, const std::string& name)
{
  // The map is keyed by shader, so adding a shader again replaces its name, and the rebuild drops
  // the old one. Different shaders may share a name.
  m_Shaders.m_ObjectToName[PPtr<Shader>(&shader)] = name;
  RebuildNameLookup();
}

Shader* ScriptMapper::FindShaderExact(const std::string& name) const
{
  Shader* result = nullptr;
  const auto [first, last] = m_NameLookup.equal_range(name);
  for (auto entry = first; entry != last; ++entry)
  {
    // A reference that does not resolve is passed over, so a name with no loadable shader counts
    // as not found and FindShader goes on to the rename.
    Shader* shader = entry->second.Resolve();
    if (shader == nullptr)
      continue;
    // The first shader is taken whatever its flags; a later one replaces it unless all bits of 61
    // are set. Flags 61, 0, 61 give the second shader, 61, 61 the first, and 0, 0 the second.
    // Flags of 60 lack the lowest bit and so do not count as hidden.
    if (result == nullptr || (shader->GetHideFlags() & kHiddenShaderFlags) != kHiddenShaderFlags)
      result = shader;
  }
  return result;
}

Shader* ScriptMapper::FindShader(const std::string& name) const
{
  // A shader registered under the old name itself wins over the renamed one.
  if (Shader* shader = FindShaderExact(name))
    return shader;
  const char* renamed = GetRenamedShaderName(name);
  // One rename step only: the new name is not looked up in the table again.
  return renamed ? FindShaderExact(renamed) : nullptr;
}

void ScriptMapper::RegisterClass() { RegisterClassAfterBase<ScriptMapper, GlobalGameManager>("ScriptMapper", false); }

ScriptMapper* GetScriptMapper()
{
  Object* manager = GetManagerContext().GetManager(kScriptMapperSlot);
  // The slot holds a plain Object, so its class is checked before the cast; an object of another
  // class counts as no mapper.
  return manager && manager->IsDerivedFromClassID(ScriptMapper::kClassID) ? static_cast<ScriptMapper*>(manager)
                                                                           : nullptr;
}

// Tries the legacy list first, then the other renames, comparing whole names. The results point to
// static storage, so callers may keep them and must not free them.
const char* GetRenamedShaderName(const std::string& name)
{
  for (size_t i = 0; i < std::size(kLegacyShaderNames); ++i)
    if (std::strcmp(kLegacyShaderNames[i], name.c_str()) == 0)
      return LegacyNewNames()[i].c_str();
  for (const ShaderRename& rename : kShaderRenames)
    if (std::strcmp(rename.oldName, name.c_str()) == 0)
      return rename.newName;
  return nullptr;
}

Shader* FindDependencyShader(const std::string& name, std::vector<PPtr<Shader>>& list, bool listMode)
{
  // A copy, not a reference: parsing another shader below overwrites the shared name while the
  // caller may be in the middle of its own parse.
  const std::string kept = Quillform::CurrentShaderName();
  Shader* found = nullptr;
  if (listMode)
  {
    for (const PPtr<Shader>& reference : list)
    {
      Shader* shader = reference.Resolve();
      if (shader == nullptr)
        continue;
      // The comparison needs the name from the shader's text, which a pending shader does not have
      // yet.
      Shader::EnsureParsed(*shader);
      if (IsNamed(*shader, name))
      {
        found = shader;
        break;
      }
    }
  }
  else if (ScriptMapper* mapper = GetScriptMapper())
  {
    found = mapper->FindShader(name);
  }
  Quillform::CurrentShaderName() = kept;
  // A shader under construction is one whose Parse is still running further up the stack. If A
  // refers to B and B back to A, the inner lookup of A ends here with null instead of handing out
  // a half-built shader.
  if (found == nullptr || found->IsUnderConstruction())
    return nullptr;
  Shader::EnsureParsed(*found);
  // In list mode the list is the fixed set of candidates and stays as it is. Otherwise it collects
  // what was found, once per shader.
  if (!listMode && std::find(list.begin(), list.end(), PPtr<Shader>(found)) == list.end())
    list.push_back(PPtr<Shader>(found));
  return found;
}

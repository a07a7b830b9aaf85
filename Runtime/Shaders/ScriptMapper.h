#pragma once
// ScriptMapper: the global manager that finds shaders by name. It stores a
// map from shader references to shader names and keeps, at run time, the
// inverse lookup from names to shaders. Old names of built-in shaders are
// translated through a fixed rename table, so content that names a shader
// by its earlier name still finds it; the same table serves the shader
// references inside Quillform text (FindDependencyShader).
//
// Threading: main thread; reading may run on the loading thread.
// Ownership: holds references only.
#include <map>
#include <string>
#include <vector>

#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class Shader;

// Transfer flag under which the shader map travels only when preloading is on.
constexpr UInt32 kScriptMapperPreloadTransferFlag = kReferenceWalkForUnusedAssets;

// The stored shader map: "NameToObjectMap" with one field, m_ObjectToName.
struct NameToObjectMap
{
  std::map<PPtr<Shader>, std::string> m_ObjectToName;
  static const char* GetTypeString() { return "NameToObjectMap"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(m_ObjectToName, "m_ObjectToName");
  }
};

class ScriptMapper : public GlobalGameManager
{
public:
  static constexpr int kClassID = 94;

  ScriptMapper(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}
  int GetClassID() const override { return kClassID; }
  KYVEX_DECLARE_OBJECT_TRANSFERS

  // The shader registered under `name`, else under its new name from the
  // rename table; of several under one name, the last whose hide flags do
  // not hold every bit of 61, or the first when all do; null when none.
  Shader* FindShader(const std::string& name) const;

  // Enters a shader under a name (content building and tests).
  void AddShader(Shader& shader, const std::string& name);
  bool GetPreloadShaders() const { return m_PreloadShaders; }
  void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }
  void RebuildNameLookup();

  static void RegisterClass();

private:
  Shader* FindShaderExact(const std::string& name) const;

  NameToObjectMap m_Shaders;
  bool m_PreloadShaders = false;
  std::multimap<std::string, PPtr<Shader>> m_NameLookup; // equal names in ascending instance-ID order
};

// The script mapper of the manager context, or null while it is not loaded.
ScriptMapper* GetScriptMapper();

// The new name of an old built-in shader name (exact, case-sensitive), or null.
const char* GetRenamedShaderName(const std::string& name);

// The shader a Quillform reference names. In list mode only `list` is
// searched (by parsed name or its renamed form); otherwise the script mapper
// is asked and the shader found is appended to `list` unless already there.
// A shader found whose parse is pending is parsed first.
Shader* FindDependencyShader(const std::string& name, std::vector<PPtr<Shader>>& list, bool listMode);

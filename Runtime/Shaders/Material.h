#pragma once
// Material: the asset that binds a shader to property values, shader
// keywords, a render-queue override and tags (class 21, "Material").
// Everything that draws with a shader asks a material to apply one pass of
// it (SetPass) and then draws with the channel bindings the pass returns.
//
// Values live twice: the saved properties (authored, gamma space,
// serialized) and the runtime property sheet the GPU programs read
// (converted to linear space in linear colour space, plus values that are
// never saved: matrices, buffers, properties the shader does not declare).
// The sheet is built on demand from the shader's defaults and the saved
// values, and rebuilt whenever the shader changes. Two hashes of what the
// shader's render states and shadow-caster pass read are kept for the pass
// runtime and the shadow code; a property change only marks them dirty when
// it feeds them, and the next pass application recomputes them once.
//
// A material without a shader of its own draws, counts passes, reports its
// queue and builds its sheet with the error shader. When even the error
// shader has no runtime shader (before the built-in resources load) there is
// no sheet: getters answer 0, setters only update the saved values, SetPass
// applies nothing and returns null.
//
// Threading: main thread, except read transfers on the loading thread.
// Ownership: the material holds one reference to its sheet; copies get
// their own sheet copy.
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/KyvexPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class Shader;
class Texture;
struct GlobalShaderState;
struct VertexChannelBindings;
namespace Quillform
{
class PropertySheet;
struct Pass;
} // namespace Quillform

namespace Kyvex
{
class Material : public NamedObject
{
public:
  static constexpr int kClassID = 21;
  static constexpr uint32_t kDefaultLightmapFlags = 5;
  static constexpr unsigned kSharedMaterialHideFlags = 61;
  static constexpr int kCreationAwakeMode = 4;

  Material(MemLabelIdentifier label, int mode);
  ~Material() override;
  int GetClassID() const override { return kClassID; }
  KYVEX_DECLARE_OBJECT_TRANSFERS
  static void RegisterClass();
  // The class's init and clean-up hooks: the first fills the shader assets'
  // material entry, the second forgets the shared materials (they stay
  // alive as objects).
  static void InitializeClass();
  static void CleanupClass();

  void AwakeAfterLoad(int mode) override;
  void ResetToDefaults() override;
  unsigned GetMemoryUsage() const override;

  // --- Creation (each returns a new object owned by the object model) ---
  static Material* NewMaterial(int awakeMode, MemLabelIdentifier label);
  static Material* CreateMaterial(Shader& shader, unsigned hideFlags);
  static Material* CreateMaterialFromSource(const std::string& source, unsigned hideFlags);
  static Material* CreateMaterialCopy(Material& source, unsigned hideFlags);
  // A new, empty material of this one's kind for a renderer's instance;
  // kinds with state of their own beyond the properties copy it here.
  virtual Material* NewInstanceCopy() { return NewMaterial(kCreationAwakeMode, kMemBaseObject); }
  // The renderer's own copy of `source` (the Standard material for none),
  // named "<name> (Instance)"; the same copy when `source` already is one of
  // this renderer. Outside play mode without `allowed` the leak is logged.
  static Material* GetInstantiatedMaterial(Material* source, Object& renderer, bool allowed);
  static Material* GetDefaultMaterial();
  static Material* GetStandardMaterial();

  // --- Shader and sheet ---
  // The shader, or the error shader when there is none.
  Shader* GetShader() const;
  int GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
  // A shader takes its queue and rebuilds the sheet; none keeps the sheet,
  // saved values and queue (the error shader draws).
  void SetShader(Shader* shader);
  void RebuildPropertySheet();
  void ReleasePropertySheet();
  bool HasPropertySheet() const { return m_PropertySheet != nullptr; }
  // The sheet, built first when there is none (null when none can be built).
  Quillform::PropertySheet* GetPropertySheet();
  void UpdateStateHashes();
  void InvalidateStateHashesFor(int32_t name);
  void MarkStateHashesDirty() { m_StateHashesDirty = true; }
  bool AreStateHashesDirty() const { return m_StateHashesDirty; }
  uint32_t GetStateHash() const { return m_StateHash; }
  uint32_t GetShadowCasterHash() const { return m_ShadowCasterHash; }
  // Set when a texture's scale changes through its property sheet.
  void MarkPropertySheetChanged() { m_PropertySheetChanged = true; }
  bool IsPropertySheetChanged() const { return m_PropertySheetChanged; }

  // --- Drawing ---
  // Applies pass `passIndex` of sub-shader `subShaderIndex` (the error
  // shader's when the material has no shader); null when the pass cannot be
  // used, also when that sub-shader or pass does not exist.
  const VertexChannelBindings* SetPass(int passIndex, GlobalShaderState& state, int subShaderIndex);
  const VertexChannelBindings* SetPassWithShader(Quillform::Pass& pass, GlobalShaderState& state, Shader* shader,
                                                 int passIndex);
  int GetPassCount() const;
  int GetEffectiveRenderQueue() const;
  int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
  void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
  uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
  void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }

  // --- Tags (IDs interned with GetShaderTagID) ---
  int GetTagValue(int tag) const;
  int ResolveTag(int tag, bool activeSubShaderOnly) const;
  std::string GetTag(const std::string& tag, bool activeSubShaderOnly, const std::string& defaultValue) const;
  void SetTag(int tag, int value) { m_TagMap[tag] = value; }
  const std::map<int, int>& GetTagMap() const { return m_TagMap; }

  // --- Keywords ---
  void EnableKeyword(const std::string& name);
  void DisableKeyword(const std::string& name);
  void SetShaderKeywordSet(const ShaderKeywordSet& keywords);
  void SetShaderKeywordsFromString(const std::string& keywords);
  const ShaderKeywordSet& GetShaderKeywordSet() const { return m_ShaderKeywordSet; }
  const std::string& GetShaderKeywords() const { return m_ShaderKeywords; }
  // Stores the string as loaded; it is parsed by the next awake or reset.
  void SetStoredShaderKeywords(const std::string& keywords) { m_ShaderKeywords = keywords; }

  // --- Properties (names are FastPropertyName indices) ---
  void SetFloat(int32_t name, float value);
  void SetColor(int32_t name, const ColorRGBAf& color);
  void SetColorComponent(int32_t name, int channel, float value);
  void SetTexture(int32_t name, Texture* texture);
  void SetTextureOffset(int32_t name, float x, float y);
  void SetTextureScale(int32_t name, float x, float y);
  void SetTextureScaleOffsetComponent(int32_t name, int component, float value);
  void SetMatrix(int32_t name, const Matrix4x4f& value);
  void SetBuffer(int32_t name, ComputeBufferID buffer);
  float GetFloat(int32_t name);
  ColorRGBAf GetColor(int32_t name);
  Texture* GetTexture(int32_t name) const;
  bool HasProperty(int32_t name);
  const KyvexPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
  KyvexPropertySheet& GetSavedProperties() { return m_SavedProperties; }
  void AddMissingSavedProperties(const Quillform::PropertySheet& defaults);
  void ApplySavedPropertiesToSheet(Quillform::PropertySheet& sheet) const;
  void MergeSavedPropertiesFrom(const Material& other) { m_SavedProperties.MergeFrom(other.m_SavedProperties); }

  // --- Copying and bookkeeping ---
  void CopySettingsFrom(const Material& other);
  void CopyPropertiesFrom(Material& other);
  uint32_t ComputeStateCRC() const;
  // Instance IDs this material keeps alive: the shader first, then the
  // saved textures by ascending name ID.
  template<class Collector>
  void MarkReferencedObjects(Collector&& mark) const
  {
    mark(m_Shader.GetInstanceID());
    for (const auto& [name, env] : m_SavedProperties.m_TexEnvs)
      mark(env.texture);
  }
  int GetOwnerRendererID() const { return m_OwnerRendererID; }

private:
  // The shader of m_Shader without the error-shader fallback.
  Shader* GetOwnShader() const;
  Shader* GetOwnShaderForPass();
  void EnsurePropertySheet();
  // The same check with the own shader already looked up (null with no sheet yet).
  void EnsurePropertySheetFor(const Shader* ownShader);
  const VertexChannelBindings* ApplyPass(Quillform::Pass& pass, GlobalShaderState& state, Shader* shader,
                                         int passIndex, const Shader* ownShader);
  void AdoptSheetCopy(const Quillform::PropertySheet& source);
  void SetSheetVector(int32_t name, const float value[4], int channel);
  // Before writing: a material without a sheet saves its shader's defaults.
  void EnsureSavedPropertyDefaults();
  template<class TransferFunction>
  void TransferTagMap(TransferFunction& transfer);

  PPtr<Shader> m_Shader;
  // SetPass's last lookup of m_Shader (render thread only): valid while the
  // reference and the instance-ID map's removal count are as they were.
  Shader* m_PassShader = nullptr;
  int32_t m_PassShaderID = 0;
  uint32_t m_PassShaderRemovals = 0;
  std::string m_ShaderKeywords;
  uint32_t m_LightmapFlags = kDefaultLightmapFlags;
  int32_t m_CustomRenderQueue = -1; // negative: the shader's queue
  KyvexPropertySheet m_SavedProperties;
  ShaderKeywordSet m_ShaderKeywordSet;
  std::map<int, int> m_TagMap; // tag-name ID -> tag-value ID
  Quillform::PropertySheet* m_PropertySheet = nullptr;
  uint64_t m_SheetRuntime = 0; // serial of the runtime shader the sheet was made from (0: none)
  uint32_t m_ShadowCasterHash = 0;
  uint32_t m_StateHash = 0;
  bool m_StateHashesDirty = false;
  bool m_PropertySheetChanged = false;
  int32_t m_OwnerRendererID = 0;
};
} // namespace Kyvex

#pragma once
// ProceduralMaterial: a material whose textures the procedural-texture kit
// generates at run time from a package asset (SubstanceArchive) and a list
// of named inputs. Shader, keywords and saved properties are the material's;
// the generated textures are ProceduralTexture objects listed in m_Textures
// and bound into the material's properties by the editor that wrote the
// asset. This class holds the stored fields and the record the
// procedural-texture system works on, and its serialized form.
//
// Threading: main thread, except read transfers on the loading thread.
// Ownership: the material owns its SubstanceMaterialData (and through it a
// reference of the package data and of the linked data).
#include <string>
#include <vector>

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceMaterialData.h"

class ProceduralTexture;
struct SubstanceHandle;

class ProceduralMaterial : public Kyvex::Material
{
public:
  static constexpr int kClassID = 185;
  static constexpr int kDefaultSize = 9;
  static constexpr int kDefaultAnimationUpdateRate = 42; // milliseconds

  ProceduralMaterial(MemLabelIdentifier label, int mode);
  ~ProceduralMaterial() override;
  int GetClassID() const override { return kClassID; }
  KYVEX_DECLARE_OBJECT_TRANSFERS
  static void RegisterClass();
  // Create and destroy the procedural-texture system with the class.
  static void InitializeClass();
  static void CleanupClass();

  void AwakeAfterLoad(int mode) override;
  void CleanupBeforeDestroy() override;
  Kyvex::Material* NewInstanceCopy() override { return Clone(); }

  static ProceduralMaterial* CreateNew(int awakeMode, MemLabelIdentifier label);
  // A renderer's own instance: same package, prototype, inputs and textures
  // (until its first rebuild gives it textures of its own).
  ProceduralMaterial* Clone();
  void SyncSubstanceData();
  void ResolveAlphaSourceUIDs();
  void ReleaseSubstanceData();
  void RebuildTextures();
  void Setup();
  // Unloads and/or regenerates every procedural material's textures.
  static void ReloadAll(bool unload, bool reload);
  void UpdateAnimation(float time);
  void SetInputValueByName(const char* name, const SubstanceInputValue& value);
  void SetInputValue(SubstanceInput& input, const SubstanceInputValue& value);
  void ApplyProcessedData(const SubstanceMaterialData& data);
  SubstanceHandle* GetEngineHandle() const;
  int GetPendingRebuilds() const { return m_PendingRebuilds; }
  void AddPendingRebuilds(int count) { m_PendingRebuilds += count; }

  SubstanceMaterialData& GetSubstanceData() { return m_Data; }
  const SubstanceMaterialData& GetSubstanceData() const { return m_Data; }
  uint32_t GetSubstanceFlags() const { return m_Data.m_Flags; }
  int GetLoadingBehavior() const { return m_Data.m_LoadingBehavior; }
  const std::string& GetPrototypeName() const { return m_Data.m_PrototypeName; }
  std::vector<SubstanceInput>& GetInputs() { return m_Data.m_Inputs; }

  PPtr<SubstanceArchive> GetSubstancePackage() const { return m_SubstancePackage; }
  void SetSubstancePackage(PPtr<SubstanceArchive> package) { m_SubstancePackage = package; }
  std::vector<PPtr<ProceduralTexture>>& GetTextures() { return m_Textures; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }
  void SetSize(int width, int height) { m_Width = width, m_Height = height; }
  int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
  void SetAnimationUpdateRate(int milliseconds) { m_AnimationUpdateRate = milliseconds; }

private:
  // Applied after every transfer kind: the cache-stale bit is not kept, and
  // an unnamed prototype takes the object's name.
  void FinishTransfer();

  PPtr<SubstanceArchive> m_SubstancePackage;
  int m_Width = kDefaultSize;  // stored and copied by clones only
  int m_Height = kDefaultSize;
  bool m_GenerateMipmaps = true;
  std::vector<PPtr<ProceduralTexture>> m_Textures;
  SubstanceMaterialData m_Data;
  int m_AnimationUpdateRate = kDefaultAnimationUpdateRate; // 0 or less: not animated
  int m_PendingRebuilds = 0;      // rebuilds asked whose outputs have not arrived
  float m_LastAnimationTime = 0;  // game time of the last "$time" update, seconds
};

// TextureFormat of generated outputs for a Format setting.
int GetSubstanceOutputTextureFormat(int format);

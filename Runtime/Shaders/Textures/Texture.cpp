/*
 * Keeps each texture's sampler settings and the process-wide anisotropy and mip limits, and passes
 * changes on to the device. A setter stores a changed value and calls the virtual ApplySettings,
 * which works out the anisotropy level from the global limits at that moment; a new global mode
 * therefore has to reapply every texture. The master limit matters at upload instead, so changing
 * it goes through ReloadAll. InitializeClass sets up the ID map and the reload hook, and
 * CleanupClass takes them down in reverse order.
 */
#include "Runtime/Shaders/Textures/Texture.h"

#include <algorithm>
#include <vector>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ResourceReload.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
constexpr int kProceduralTextureClassID = 186;

// Process-wide sampler state (main thread).
int gAnisoMode = 1;
constexpr int kForcedMinAniso = 9;
constexpr int kMaxAniso = 16;
// The starting limits equal those of mode 1, so SetGlobalAnisoMode(1, false) may return early at
// startup and still leave them right.
int gUserMinAniso = 1;
int gUserMaxAniso = 16;
int gMasterTextureLimit = 0;
void (*gTexturesReloaded)() = nullptr;
void (*gProceduralReload)(bool unload, bool reload) = nullptr;

// Every loaded texture except procedural ones, which their materials reload.
std::vector<Texture*> LoadedTextures()
{
  std::vector<Object*> objects;
  Object::FindObjectsOfType(Texture::kClassID, objects, false);
  std::vector<Texture*> textures;
  for (Object* object : objects)
    if (object->GetClassID() != kProceduralTextureClassID)
      textures.push_back(static_cast<Texture*>(object));
  return textures;
}

// Adapts the two-argument setter to the one-argument service pointer and always asks for the
// upload, without which a new limit would not show on loaded textures.
void SetMasterLimitAndReupload(int level) { Texture::SetMasterTextureLimit(level, true); }
} // namespace

void GLTextureSettings::CheckConsistency()
{
  // Anisotropy is not clamped here, since GetDeviceAnisoLevel bounds it each time it is sent.
  m_FilterMode = std::clamp(m_FilterMode, 0, 2);
  m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

int GLTextureSettings::GetDeviceAnisoLevel() const
{
  // Tested before the limits, so point filtering or a request of 0 gives 1 even in forced mode.
  // Otherwise, with limits 9 and 16, a request of 2 gives 9, 12 stays 12 and 20 gives 16.
  if (m_FilterMode == 0 || m_Aniso == 0)
    return 1;
  if (m_Aniso < gUserMinAniso)
    return gUserMinAniso;
  return std::min(m_Aniso, gUserMaxAniso);
}

void GLTextureSettings::Apply(TextureID texture, int dimension, bool hasMipMap, int colorSpace) const
{
  if (GfxDevice* device = GetGfxDeviceNoCheck())
    device->SetTextureParams(texture, dimension, m_FilterMode, m_WrapMode, GetDeviceAnisoLevel(), hasMipMap,
                             colorSpace, m_MipBias);
}

Texture::Texture(MemLabelIdentifier label, int mode) : NamedObject(label, mode)
{
  // Without a device the ID stays 0.
  if (IsGfxDevice())
    m_TexID = GetThreadableGfxDevice().CreateTextureID();
}

template<class TransferFunction>
void Texture::Transfer(TransferFunction& transfer)
{
  NamedObject::Transfer(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Texture)

void Texture::CleanupBeforeDestroy()
{
  // Leaves the map before the ID is given back, so that a lookup cannot find a texture that is
  // being destroyed. The ID is zeroed last because both calls need it.
  TextureIdMap::Remove(m_TexID);
  if (GfxDevice* device = GetGfxDeviceNoCheck())
    device->FreeTextureID(m_TexID);
  m_TexID = 0;
  NamedObject::CleanupBeforeDestroy();
}

void Texture::CheckConsistency()
{
  NamedObject::CheckConsistency();
  m_TextureSettings.CheckConsistency();
}

void Texture::ResetToDefaults()
{
  // The sampler settings are not reset here; Texture2D does that in its own override.
  NamedObject::ResetToDefaults();
  m_UsageMode = 0;
  m_ColorSpace = 0;
}

int Texture::GetActiveTextureColorSpace() const
{
  return GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
}

void Texture::ApplySettingsTo(TextureID id, bool hasMipMap)
{
  m_TextureSettings.Apply(id, GetDimension(), hasMipMap, GetActiveTextureColorSpace());
}

void Texture::ApplySettings() { ApplySettingsTo(m_TexID, HasMipMap()); }

namespace
{
template<class T>
void StoreAndApply(Texture& texture, T& field, T value)
{
  // An unchanged value costs no device call. ApplySettings is virtual, so a texture with a second
  // device ID, such as Texture2D, updates both.
  if (field == value)
    return;
  field = value;
  texture.ApplySettings();
}
} // namespace

void Texture::SetFilterMode(int mode) { StoreAndApply(*this, m_TextureSettings.m_FilterMode, mode); }
void Texture::SetAnisoLevel(int level) { StoreAndApply(*this, m_TextureSettings.m_Aniso, level); }
void Texture::SetWrapMode(int mode) { StoreAndApply(*this, m_TextureSettings.m_WrapMode, mode); }
void Texture::SetMipBias(float bias) { StoreAndApply(*this, m_TextureSettings.m_MipBias, bias); }
void Texture::SetUsageMode(int mode) { StoreAndApply(*this, m_UsageMode, mode); }
void Texture::SetColorSpace(int colorSpace) { StoreAndApply(*this, m_ColorSpace, colorSpace); }

intptr_t Texture::GetNativeTextureID() const
{
  GfxDevice* device = GetGfxDeviceNoCheck();
  return device != nullptr ? device->GetNativeTexturePointer(m_TexID) : 0;
}

void Texture::SetAnisoLimits(int minimum, int maximum)
{
  // Values are stored first and only then reported, so limits out of range still take effect. No
  // texture is reapplied here; SetGlobalAnisoMode does that after calling this.
  gUserMinAniso = minimum;
  gUserMaxAniso = maximum;
  if (minimum <= 0)
    ObjectLogError("gUserMinAniso < 1");
  if (maximum > 16)
    ObjectLogError("gUserMaxAniso > 16");
}

void Texture::GetAnisoLimits(int& minimum, int& maximum)
{
  minimum = gUserMinAniso;
  maximum = gUserMaxAniso;
}

void Texture::SetGlobalAnisoMode(int mode, bool force)
{
  if (mode == gAnisoMode && !force)
    return;
  gAnisoMode = mode;
  // Any mode other than 1 and 2 counts as disabled, with both limits at 1.
  if (mode == 2)
    SetAnisoLimits(kForcedMinAniso, kMaxAniso);
  else if (mode == 1)
    SetAnisoLimits(1, kMaxAniso);
  else
    SetAnisoLimits(1, 1);
  // Procedural textures are included, unlike in LoadedTextures, because reapplying sampler
  // settings needs no image data from their materials.
  std::vector<Object*> objects;
  Object::FindObjectsOfType(kClassID, objects, false);
  for (Object* object : objects)
    static_cast<Texture*>(object)->ApplySettings();
}

int Texture::GetGlobalAnisoMode() { return gAnisoMode; }

void Texture::SetMasterTextureLimit(int level, bool reupload)
{
  if (level == gMasterTextureLimit)
    return;
  // Stored before the reload, because the uploads it starts depend on the new limit.
  gMasterTextureLimit = level;
  if (reupload)
    ReloadAll(true, true, false);
}

int Texture::GetMasterTextureLimit() { return gMasterTextureLimit; }

void Texture::ReloadAll(bool unload, bool reload, bool forceUnload)
{
  // Each texture is unloaded and uploaded before the next one is touched. Unloading has to come
  // first, or it would discard the fresh upload.
  for (Texture* texture : LoadedTextures())
  {
    if (unload)
      texture->UnloadFromGfxDevice(forceUnload);
    if (reload)
      texture->UploadToGfxDevice();
  }
  if (gProceduralReload)
    gProceduralReload(unload, reload);
  if (gTexturesReloaded)
    gTexturesReloaded();
}

void Texture::SetTexturesReloadedCallback(void (*callback)()) { gTexturesReloaded = callback; }

void Texture::SetProceduralReloadCallback(void (*callback)(bool unload, bool reload))
{
  gProceduralReload = callback;
}

void Texture::SetAnisotropyLimit(int mode) { SetGlobalAnisoMode(mode, false); }

void Texture::FillQualityServices(QualityServices& services)
{
  // This setter passes force as false, so switching between quality levels with the same mode does
  // not touch any texture.
  services.setAnisotropicLimit = SetAnisotropyLimit;
  services.setMasterTextureLimit = SetMasterLimitAndReupload;
}

void Texture::InitializeClass()
{
  TextureIdMap::Initialize();
  // Reads the current hooks and changes one, so that those set by others survive.
  GfxResourceReloadHooks hooks = GetGfxResourceReloadHooks();
  hooks.reloadAllTextures = [] { ReloadAll(true, true, false); };
  SetGfxResourceReloadHooks(hooks);
}

void Texture::CleanupClass()
{
  // The hook goes before the map, so that a device reload cannot start uploads once the map is
  // cleaned up.
  GfxResourceReloadHooks hooks = GetGfxResourceReloadHooks();
  hooks.reloadAllTextures = nullptr;
  SetGfxResourceReloadHooks(hooks);
  TextureIdMap::Cleanup();
}

void Texture::RegisterClass() { RegisterClassAfterBase<Texture, NamedObject>("Texture", true); }

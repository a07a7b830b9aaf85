/*
 * Keeps a material's stored fields and its working record, m_Data, in step and hands generation to
 * SubstanceSystem. Loading fills the fields through Transfer; AwakeAfterLoad then builds the
 * record with SyncSubstanceData and queues generation unless the loading behaviour rules it out. A
 * clone starts with its source's textures, and its first RebuildTextures goes through Setup, which
 * gives it textures of its own before it is linked. SetInputValue stores and marks a change
 * without calling RebuildTextures, which callers such as UpdateAnimation do themselves. Processed
 * results come back through ApplyProcessedData.
 */
#include "Runtime/Procedural/ProceduralMaterial.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Kits/Procedural/Procedural.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Procedural/SubstanceLinkedData.h"
#include "Runtime/Procedural/SubstanceSystem.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamWriteTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"
#include "Runtime/Procedural/ProceduralTexture.h"

namespace
{
// Whether the field just transferred came from the data: always for the
// stream reads, only when stored for the safe read.
template<class TransferFunction>
bool FieldWasRead(TransferFunction& transfer)
{
  if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    return transfer.DidReadLastField();
  else
    return transfer.IsReading();
}
} // namespace

ProceduralMaterial::ProceduralMaterial(MemLabelIdentifier label, int mode) : Kyvex::Material(label, mode) {}

ProceduralMaterial::~ProceduralMaterial() = default;

void ProceduralMaterial::RegisterClass()
{
  RegisterClassAfterBase<ProceduralMaterial, Kyvex::Material>("ProceduralMaterial", false);
}

void ProceduralMaterial::FinishTransfer()
{
  m_Data.m_Flags &= ~uint32_t(kSubstanceCacheStale);
  if (m_Data.m_PrototypeName.empty())
    m_Data.m_PrototypeName = GetName();
}

template<class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
  Kyvex::Material::Transfer(transfer);
  // A remap pass visits object references only: the textures, the package, and the inputs, whose
  // values can hold a texture.
  if (transfer.IsRemapPPtrTransfer())
  {
    transfer.Transfer(m_Textures, "m_Textures");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Data.m_Inputs, "m_Inputs");
    FinishTransfer();
    return;
  }
  // Files of material version 2 and older stored one size for both edges.
  bool oneSize = false;
  if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    oneSize = transfer.IsVersionSmallerOrEqual(2);
  if (oneSize)
  {
    int size = m_Width;
    transfer.Transfer(size, "m_MaximumSize");
    if (FieldWasRead(transfer))
      m_Width = m_Height = size;
  }
  else
  {
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
  }
  transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
  if (transfer.IsReading() && !FieldWasRead(transfer))
    m_GenerateMipmaps = true;
  transfer.Align();
  transfer.Transfer(m_Textures, "m_Textures");

  transfer.Transfer(m_Data.m_Flags, "m_Flags");
  // The old flag bit gives a fallback behaviour first and is cleared once translated; the
  // m_LoadingBehavior field, when it was read, replaces the fallback below.
  if (transfer.IsReading())
  {
    m_Data.m_LoadingBehavior = (m_Data.m_Flags & kSubstanceOldLoadingBehavior) != 0 ? kSubstanceLoadingGenerated
                                                                                    : kSubstanceLoadingNotGenerated;
    m_Data.m_Flags &= ~uint32_t(kSubstanceOldLoadingBehavior);
  }
  m_Data.m_Flags &= ~uint32_t(kSubstanceCacheStale);
  int loadingBehavior = m_Data.m_LoadingBehavior;
  transfer.Transfer(loadingBehavior, "m_LoadingBehavior");
  if (FieldWasRead(transfer))
    m_Data.m_LoadingBehavior = loadingBehavior;

  transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
  transfer.Transfer(m_Data.m_Inputs, "m_Inputs");
  transfer.Transfer(m_Data.m_PrototypeName, "m_PrototypeName");
  transfer.Align();
  transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
  transfer.Transfer(m_Data.m_Hash, "m_Hash");
  FinishTransfer();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(ProceduralMaterial)

namespace
{
bool IsNotGenerated(int loadingBehavior)
{
  return loadingBehavior == kSubstanceLoadingNotGenerated || loadingBehavior == kSubstanceLoadingNotGeneratedCached;
}

bool IsIntegerType(int internalType)
{
  const unsigned type = unsigned(internalType);
  return type == Substance_IType_Integer || (type >= Substance_IType_Integer2 && type <= Substance_IType_Integer4);
}

// Components of an internal type; 0 for images and unknown types.
int ComponentCount(int internalType)
{
  const unsigned type = unsigned(internalType);
  if (type <= Substance_IType_Float4)
    return int(type) + 1;
  if (type == Substance_IType_Integer)
    return 1;
  // The subtraction makes 8 give 2 components and 10 give 4, so it depends on the kit's enum
  // values.
  if (type >= Substance_IType_Integer2 && type <= Substance_IType_Integer4)
    return int(type) - 6;
  return 0;
}

float RoundHalfUp(float x) { return float(int32_t(x + 0.5f)); }
} // namespace

// Settings other than 0 and 2 give uncompressed RGBA32. ProceduralTexture::UpdateTextureFormat
// holds the same mapping, with an exception for normal maps, so change both together.
int GetSubstanceOutputTextureFormat(int format)
{
  if (format == 0)
    return kTexFormatPVRTC_RGBA_4BPP;
  if (format == 2)
    return kTexFormatPVRTC_RGB_4BPP;
  return kTexFormatRGBA32;
}

void ProceduralMaterial::InitializeClass()
{
  SubstanceSystem::Create();
  Texture::SetProceduralReloadCallback(ReloadAll);
}

void ProceduralMaterial::CleanupClass()
{
  // Removed before the system goes, so that no reload starts against a system being destroyed.
  Texture::SetProceduralReloadCallback(nullptr);
  SubstanceSystem::Destroy();
}

// A new material has no textures when it wakes, so SyncSubstanceData marks it broken; Clone later
// replaces the flags as a whole.
ProceduralMaterial* ProceduralMaterial::CreateNew(int awakeMode, MemLabelIdentifier label)
{
  auto* material = static_cast<ProceduralMaterial*>(Object::CreateByClassID(kClassID, 0, label));
  if (material == nullptr)
    return nullptr;
  material->ResetToDefaults();
  material->AwakeAfterLoad(awakeMode);
  return material;
}

// Order matters: the record is synced first, as the alpha lookup searches the outputs it fills,
// and the system is handed the material only after both. Without a system the record is still
// built, but nothing is queued.
void ProceduralMaterial::AwakeAfterLoad(int mode)
{
  Kyvex::Material::AwakeAfterLoad(mode);
  m_Data.ownerInstanceID = GetInstanceID();
  SyncSubstanceData();
  ResolveAlphaSourceUIDs();
  SubstanceSystem* system = GetSubstanceSystem();
  if (system == nullptr)
    return;
  if (!IsNotGenerated(m_Data.m_LoadingBehavior))
  {
    m_PendingRebuilds = 1;
    system->QueueSubstance(*this);
  }
  system->RegisterAnimated(*this);
}

// Rebuilds the record's package data, texture inputs and outputs from the object references,
// clearing references that no longer lead to an object of the right type. It sets the broken flag
// on failure and stops there, but does not clear a flag set earlier.
void ProceduralMaterial::SyncSubstanceData()
{
  if (m_Textures.empty())
  {
    m_Data.m_Flags |= kSubstanceBroken;
    return;
  }
  auto* package = dynamic_cast<SubstanceArchive*>(InstanceIDToObject(m_SubstancePackage.GetInstanceID()));
  if (package != nullptr)
    m_Data.SetPackageData(package->GetPackageData());
  else
  {
    m_SubstancePackage = PPtr<SubstanceArchive>();
    if (m_Data.m_LoadingBehavior != kSubstanceLoadingBakedKeep)
    {
      m_Data.m_Flags |= kSubstanceBroken;
      return;
    }
    m_Data.SetPackageData(nullptr);
  }
  // k counts image inputs alone: with inputs float, image, float, image, the images at 1 and 3 use
  // textureInputs 0 and 1.
  size_t k = 0;
  for (SubstanceInput& input : m_Data.m_Inputs)
  {
    if (input.internalType != kSubstanceInternalTypeImage)
      continue;
    auto* texture = dynamic_cast<Texture2D*>(InstanceIDToObject(input.value.texture.GetInstanceID()));
    if (texture == nullptr)
      input.value.texture = PPtr<Texture2D>();
    if (m_Data.textureInputs.size() < k + 1)
      m_Data.textureInputs.emplace_back();
    m_Data.textureInputs[k++].sourceTextureID = texture != nullptr ? texture->GetInstanceID() : 0;
  }
  m_Data.outputs.resize(m_Textures.size());
  for (size_t i = 0; i < m_Textures.size(); ++i)
  {
    auto* texture = dynamic_cast<ProceduralTexture*>(InstanceIDToObject(m_Textures[i].GetInstanceID()));
    if (texture == nullptr)
    {
      m_Textures[i] = PPtr<ProceduralTexture>();
      m_Data.outputs[i] = SubstanceOutputInfo();
      m_Data.m_Flags |= kSubstanceBroken;
      return;
    }
    m_Data.outputs[i] = SubstanceOutputInfo::FromTexture(*texture);
    // Takes effect only while the texture has no material yet, so a texture shared with a clone
    // stays with its first one.
    texture->SetSubstanceMaterial(this);
  }
}

// Finds the UID behind an alpha source given as an output type: an output with alphaSource 3 takes
// the storedUID of the first output whose type is 3. An alphaSource of 0 is skipped, and a UID
// already stored is kept.
void ProceduralMaterial::ResolveAlphaSourceUIDs()
{
  for (SubstanceOutputInfo& output : m_Data.outputs)
  {
    if (output.alphaSource == 0 || output.storedAlphaSourceUID != 0)
      continue;
    for (const SubstanceOutputInfo& source : m_Data.outputs)
      if (source.type == output.alphaSource)
      {
        output.storedAlphaSourceUID = source.storedUID;
        break;
      }
  }
}

void ProceduralMaterial::CleanupBeforeDestroy()
{
  Kyvex::Material::CleanupBeforeDestroy();
  ReleaseSubstanceData();
}

// The user entry is removed first, because it is keyed by the engine handle, which is out of reach
// once the linked data is dropped. Every input is then marked for pushing, so that a newly linked
// handle is given all values again.
void ProceduralMaterial::ReleaseSubstanceData()
{
  SubstanceSystem* system = GetSubstanceSystem();
  if (system != nullptr && m_Data.linkedData != nullptr)
    system->UnregisterTextureInputUser(m_Data.linkedData->engineHandle, GetInstanceID());
  m_Data.SetLinkedData(nullptr);
  m_Data.SetPackageData(nullptr);
  for (SubstanceInput& input : m_Data.m_Inputs)
    input.flags |= kSubstanceInputMustPush;
}

ProceduralMaterial* ProceduralMaterial::Clone()
{
  ProceduralMaterial* clone = CreateNew(kDidLoadFilledByCode, kMemBaseObject);
  if (clone == nullptr)
    return nullptr;
  clone->m_SubstancePackage = m_SubstancePackage;
  clone->m_Data.m_PrototypeName = m_Data.m_PrototypeName;
  clone->m_Width = m_Width;
  clone->m_Height = m_Height;
  clone->m_GenerateMipmaps = m_GenerateMipmaps;
  clone->m_Textures = m_Textures;
  clone->m_AnimationUpdateRate = m_AnimationUpdateRate;
  clone->m_Data.m_Inputs = m_Data.m_Inputs;
  // The source's flags without bits 3, 5 and 7 (0xA8 is 8 + 32 + 128); kSubstanceNeedsSetup sends
  // the clone's first rebuild through Setup.
  clone->m_Data.m_Flags = (m_Data.m_Flags & ~uint32_t(0xA8)) | kSubstanceKeepLinkedBinary | kSubstanceNeedsSetup;
  clone->m_Data.SetPackageData(m_Data.packageData);
  clone->m_Data.m_LoadingBehavior = m_Data.m_LoadingBehavior;
  clone->SyncSubstanceData();
  return clone;
}

void ProceduralMaterial::RebuildTextures()
{
  ++m_PendingRebuilds;
  if ((m_Data.m_Flags & kSubstanceNeedsSetup) != 0)
  {
    Setup();
    return;
  }
  if (IsInPlayMode() && m_Data.m_LoadingBehavior == kSubstanceLoadingBakedKeep)
    return;
  if (SubstanceSystem* system = GetSubstanceSystem())
    system->QueueSubstance(*this);
}

void ProceduralMaterial::Setup()
{
  m_Data.m_Flags &= ~uint32_t(kSubstanceNeedsSetup);
  if (IsInPlayMode() && m_Data.m_LoadingBehavior == kSubstanceLoadingBakedKeep)
    return;
  // Each shared texture gives way to a clone, so generated pixels do not land in the source's
  // textures. A lost one leaves an empty reference, which the sync below reports through the
  // broken flag.
  for (PPtr<ProceduralTexture>& entry : m_Textures)
  {
    auto* old = dynamic_cast<ProceduralTexture*>(InstanceIDToObject(entry.GetInstanceID()));
    ProceduralTexture* texture = old != nullptr ? ProceduralTexture::CloneForMaterial(*old, this) : nullptr;
    entry = PPtr<ProceduralTexture>(texture);
  }
  for (SubstanceInput& input : m_Data.m_Inputs)
    input.flags |= kSubstanceInputMustPush;
  SyncSubstanceData();
  if (IsNotGenerated(m_Data.m_LoadingBehavior))
    m_Data.m_Flags |= kSubstanceGenerateAfterLink;
  if (SubstanceSystem* system = GetSubstanceSystem())
    system->QueueLink(*this);
}

void ProceduralMaterial::ReloadAll(bool unload, bool reload)
{
  std::vector<Object*> objects;
  Object::FindObjectsOfType(kClassID, objects, true);
  SubstanceSystem* system = GetSubstanceSystem();
  if (objects.empty() || system == nullptr)
    return;
  // No work may be in flight while textures are unloaded; the second wait, at the end, holds the
  // caller until the regenerated ones are done.
  system->WaitForCompletion(nullptr);
  for (Object* object : objects)
  {
    auto& material = static_cast<ProceduralMaterial&>(*object);
    // In an unload, turns false when any texture holds neither baked nor generated pixels: with
    // one generated and one placeholder, the first is unloaded but the material is not rebuilt.
    bool go = reload;
    std::vector<ProceduralTexture*> textures;
    for (const PPtr<ProceduralTexture>& entry : material.m_Textures)
      if (auto* texture = dynamic_cast<ProceduralTexture*>(InstanceIDToObject(entry.GetInstanceID())))
        textures.push_back(texture);
    if (unload)
    {
      for (ProceduralTexture* texture : textures)
      {
        const int state = texture->GetOutputInfo().uploadState;
        if (state == kSubstanceUploadBaked || state == kSubstanceUploadGenerated)
        {
          texture->ResetUploadedParameters();
          texture->UnloadFromGfxDevice();
        }
        else
          go = false;
      }
      material.m_Data.m_Flags |= kSubstanceReloaded;
    }
    if (go && reload)
    {
      if (material.m_Data.m_LoadingBehavior == kSubstanceLoadingBakedKeep)
        for (ProceduralTexture* texture : textures)
          texture->UploadToGfxDevice();
      else
        material.RebuildTextures();
    }
  }
  system->WaitForCompletion(nullptr);
}

void ProceduralMaterial::UpdateAnimation(float time)
{
  if (m_AnimationUpdateRate < 1)
    return;
  // A time that runs backwards also updates at once, else a restarted clock would freeze the
  // animation. At the default 42 ms and a last update at 1.0 s, 1.03 waits and 1.05 updates.
  if (time < m_LastAnimationTime || time > m_LastAnimationTime + float(m_AnimationUpdateRate) / 1000.0f)
  {
    m_LastAnimationTime = time;
    SubstanceInputValue value;
    value.scalar[0] = time;
    SetInputValueByName("$time", value);
    RebuildTextures();
  }
}

void ProceduralMaterial::SetInputValueByName(const char* name, const SubstanceInputValue& value)
{
  for (SubstanceInput& input : m_Data.m_Inputs)
    if (input.name == name)
    {
      if (SubstanceSystem* system = GetSubstanceSystem())
        system->SetProceduralInput(*this, input, value);
      else if ((m_Data.m_Flags & kSubstanceBroken) == 0)
        SetInputValue(input, value);
      return;
    }
}

// Fits the value to the input's type and limits in a local copy, then compares that copy with the
// stored value, so a number that ends up the same marks nothing. A texture counts as changed on
// each call.
void ProceduralMaterial::SetInputValue(SubstanceInput& input, const SubstanceInputValue& value)
{
  float scalar[4] = {value.scalar[0], value.scalar[1], value.scalar[2], value.scalar[3]};
  const int n = ComponentCount(input.internalType);
  // An enum value missing from the list falls back to the first item: with items 1, 2 and 4, 3
  // becomes 1.
  if (input.type == kSubstanceInputTypeEnum && !input.enumValues.empty())
  {
    const int v = int32_t(scalar[0]);
    if (std::none_of(input.enumValues.begin(), input.enumValues.end(),
                     [&](const SubstanceEnumItem& item) { return item.value == v; }))
      scalar[0] = float(input.enumValues.front().value);
  }
  else if (IsIntegerType(input.internalType))
  {
    // Rounds before clamping: with a maximum of 10, 10.6 becomes 11 and then 10.
    for (int c = 0; c < n; ++c)
      scalar[c] = (input.flags & kSubstanceInputClamp) != 0
                      ? float(std::clamp(int32_t(scalar[c] + 0.5f), int32_t(input.minimum), int32_t(input.maximum)))
                      : RoundHalfUp(scalar[c]);
  }
  else if ((input.flags & kSubstanceInputClamp) != 0)
  {
    for (int c = 0; c < n; ++c)
      scalar[c] = std::min(std::max(scalar[c], input.minimum), input.maximum);
  }
  bool changed = false;
  if (input.type == kSubstanceInputTypeTexture)
  {
    input.value.texture = PPtr<Texture2D>::FromInstanceID(value.texture);
    changed = true;
  }
  else if (n > 0 && std::memcmp(scalar, input.value.scalar, sizeof(float) * size_t(n)) != 0)
  {
    std::copy(scalar, scalar + n, input.value.scalar);
    changed = true;
  }
  if (changed)
  {
    input.flags |= kSubstanceInputChanged;
    if (m_Data.m_LoadingBehavior == kSubstanceLoadingCached ||
        m_Data.m_LoadingBehavior == kSubstanceLoadingNotGeneratedCached)
      m_Data.m_Flags |= kSubstanceCacheStale;
  }
  if ((m_Data.m_Flags & kSubstanceConstantSizeAndSeed) != 0 &&
      (input.name == "$outputsize" || input.name == "$randomseed"))
  {
    // Size and seed stop being constants, which calls for a new link. ReleaseSubstanceData also
    // drops the package data, so it is fetched again before queueing.
    m_Data.m_Flags &= ~uint32_t(kSubstanceConstantSizeAndSeed);
    ReleaseSubstanceData();
    if (auto* package = dynamic_cast<SubstanceArchive*>(InstanceIDToObject(m_SubstancePackage.GetInstanceID())))
      m_Data.SetPackageData(package->GetPackageData());
    if (SubstanceSystem* system = GetSubstanceSystem())
      system->QueueLink(*this);
  }
}

void ProceduralMaterial::ApplyProcessedData(const SubstanceMaterialData& data)
{
  // The copy must be taken before the record is overwritten: values set here while the processing
  // ran win over the older ones that come back. Inputs are matched by index, and their flags are
  // those of the processed data.
  const std::vector<SubstanceInput> kept = m_Data.m_Inputs;
  m_Data = data;
  for (size_t i = 0; i < kept.size() && i < m_Data.m_Inputs.size(); ++i)
  {
    std::copy(kept[i].value.scalar, kept[i].value.scalar + 4, m_Data.m_Inputs[i].value.scalar);
    m_Data.m_Inputs[i].value.texture = kept[i].value.texture;
  }
  m_Data.RefreshOutputInfos();
}

SubstanceHandle* ProceduralMaterial::GetEngineHandle() const
{
  return m_Data.linkedData != nullptr ? m_Data.linkedData->engineHandle : nullptr;
}

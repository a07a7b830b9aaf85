/*
 * Transfers a procedural material's settings to and from serialized data, bringing older layouts
 * up to the current fields. The base material goes first, then either a short pass over references
 * or the full field list, and both end in FinishTransfer. Fields missing from the data are
 * detected through FieldWasRead, so they keep or receive a sensible value.
 */
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"

#include <type_traits>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamWriteTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"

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

// Runs after writes and remaps as well as reads, so the stale bit is dropped from the object in
// each case and an empty prototype name takes the object's name.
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
  if (transfer.IsRemapPPtrTransfer())
  {
    // A remap pass visits just these members, so sizes, flags and loading behaviour stay
    // untouched.
    transfer.Transfer(m_Textures, "m_Textures");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Data.m_Inputs, "m_Inputs");
    FinishTransfer();
    return;
  }
  // Files of material version 2 and older stored one size for both edges.
  bool oneSize = false;
  // Only the safe read is asked for the version; the other transfers use the separate width and
  // height.
  if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    oneSize = transfer.IsVersionSmallerOrEqual(2);
  if (oneSize)
  {
    // Starts from the current width. A stored 512 gives 512 x 512; if the field is absent, both
    // edges stay as they were.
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
  // Data without this field turns mipmaps on, whatever the object held before.
  if (transfer.IsReading() && !FieldWasRead(transfer))
    m_GenerateMipmaps = true;
  transfer.Align();
  transfer.Transfer(m_Textures, "m_Textures");

  transfer.Transfer(m_Data.m_Flags, "m_Flags");
  if (transfer.IsReading())
  {
    // The old flag bit is translated first and then removed, so it does not linger beside the
    // field that replaced it. A stored m_LoadingBehavior, read below, overrides this result.
    m_Data.m_LoadingBehavior = (m_Data.m_Flags & kSubstanceOldLoadingBehavior) != 0 ? kSubstanceLoadingGenerated
                                                                                    : kSubstanceLoadingNotGenerated;
    m_Data.m_Flags &= ~uint32_t(kSubstanceOldLoadingBehavior);
  }
  m_Data.m_Flags &= ~uint32_t(kSubstanceCacheStale);
  // The local copy holds the value derived from the flag, and is assigned back only if the data
  // had the field. When writing, the member is left alone.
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

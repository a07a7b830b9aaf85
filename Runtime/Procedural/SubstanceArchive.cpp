/*
 * Ties the package bytes to a counted companion object. The constructor creates that companion and
 * keeps its first reference, loading fills its byte array, and the awake step stamps it with the
 * asset's instance ID so that holders of the companion alone can still name the asset. The static
 * functions work on the companion only, so they can be called without the asset object.
 */
#include "Runtime/Procedural/SubstanceArchive.h"

#include <cstring>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamWriteTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"

namespace
{
constexpr size_t kLinkedBinaryAlignment = 32;
}

SubstanceArchiveData::~SubstanceArchiveData()
{
  // The map holds raw pointers, so destroying it would not free the blocks. The keys need no such
  // care.
  for (auto& [name, bytes] : linkedBinaries)
    KYVEX_FREE(kMemSubstance, bytes);
}

SubstanceArchive::SubstanceArchive(MemLabelIdentifier label, int mode)
    : NamedObject(label, mode), m_PackageData(KYVEX_NEW(SubstanceArchiveData, kMemSubstance)(kMemSubstance))
{
}

SubstanceArchive::~SubstanceArchive() { m_PackageData->Release(); }

void SubstanceArchive::RegisterClass()
{
  RegisterClassAfterBase<SubstanceArchive, NamedObject>("SubstanceArchive", false);
}

void SubstanceArchive::AwakeAfterLoad(int mode)
{
  NamedObject::AwakeAfterLoad(mode);
  m_PackageData->archiveInstanceID = GetInstanceID();
}

template<class TransferFunction>
void SubstanceArchive::Transfer(TransferFunction& transfer)
{
  NamedObject::Transfer(transfer);
  // A remap pass deals with object references only, and the package is plain bytes, so there is
  // nothing for it to visit.
  if (transfer.IsRemapPPtrTransfer())
    return;
  transfer.Transfer(m_PackageData->packageData, "m_PackageData");
  transfer.Align();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(SubstanceArchive)

bool SubstanceArchive::SaveLinkedData(SubstanceArchiveData& data, const std::string& prototypeName,
                                      const uint8_t* bytes, size_t size)
{
  // Checked before allocating: storing over an existing entry would lose the only pointer to the
  // earlier block.
  if (HasLinkedData(data, prototypeName))
  {
    ObjectLog(kObjectLogScriptWarning, "Trying to save linked substance data to a package that already has it");
    return false;
  }
  auto* copy = static_cast<uint8_t*>(AllocateMemory(size, kLinkedBinaryAlignment, kMemSubstance,
                                                    kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
  if (copy == nullptr)
  {
    ObjectLog(kObjectLogScriptWarning, "Could not allocate memory for a Substance package linked data");
    return false;
  }
  std::memcpy(copy, bytes, size);
  // From here the block belongs to the map and is freed by the destructor of the data.
  data.linkedBinaries[prototypeName] = copy;
  return true;
}

bool SubstanceArchive::HasLinkedData(const SubstanceArchiveData& data, const std::string& prototypeName)
{
  return data.linkedBinaries.count(prototypeName) != 0;
}

uint8_t* SubstanceArchive::GetLinkedData(const SubstanceArchiveData& data, const std::string& prototypeName)
{
  auto found = data.linkedBinaries.find(prototypeName);
  return found != data.linkedBinaries.end() ? found->second : nullptr;
}

/*
 * Creates and tears down the shared record of a link batch: creation hands it out with no
 * references, and the release that drops the last one ends the engine handle, the binary and the
 * record, in that order.
 */
#include "Runtime/Procedural/SubstanceLinkedData.h"

#include <new>

#include "Kits/Procedural/Procedural.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Procedural/SubstanceSystem.h"

SubstanceLinkedData* SubstanceLinkedData::Create()
{
  void* memory = AllocateMemory(sizeof(SubstanceLinkedData), alignof(SubstanceLinkedData), kMemSubstance,
                                kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
  return memory != nullptr ? new (memory) SubstanceLinkedData() : nullptr;
}

void SubstanceLinkedData::Release()
{
  // fetch_sub returns the count from before, so 1 means this was the last reference.
  if (refCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
    return;
  if (SubstanceSystem* system = GetSubstanceSystem())
  {
    system->ForgetLinkedData(*this);
    system->DestroyEngineHandle(engineHandle);
  }
  else if (engineHandle != nullptr)
    substanceHandleDestroy(engineHandle);
  if (!binaryOwnedByPackage)
    KYVEX_FREE(kMemSubstance, const_cast<uint8_t*>(binary));
  this->~SubstanceLinkedData();
  KYVEX_FREE(kMemSubstance, this);
}

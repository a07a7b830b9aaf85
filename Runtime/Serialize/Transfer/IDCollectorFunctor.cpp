/*
 * Collects reachable IDs by recursion: each newly found object is walked by a remap transfer whose
 * functor is this same collector.
 */
#include "Runtime/Serialize/Transfer/IDCollectorFunctor.h"

SInt32 IDCollectorFunctor::GenerateInstanceID(SInt32 id, UInt32 metaFlags)
{
    if (!(metaFlags & kStrongPPtrMask) || id == 0 || m_IDs.count(id) != 0)
        return id;
    std::unique_ptr<TransferTarget> object = m_Resolve(id);
    if (object == nullptr)
        return id;
    // Inserted before the walk, so a cycle such as A to B to A ends at the count test above.
    m_IDs.insert(id);
    PPtrRemapTransfer transfer(0, false);
    transfer.SetGenerateIDFunctor(this);
    object->TransferRemapPPtrs(transfer);
    return id;
}

void CollectStrongReferences(SInt32 instanceID, std::set<SInt32>& ids, const IDCollectorFunctor::Resolver& resolve)
{
    IDCollectorFunctor collector(ids, resolve);
    collector.GenerateInstanceID(instanceID, kStrongPPtrMask);
}

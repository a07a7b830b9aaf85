#pragma once
// IDCollectorFunctor: walks owning references (meta flag 0x40) from an object
// and collects the instance IDs of everything reachable, each object once, so
// cycles end. Objects are reached through a resolver that the object model
// supplies (it may load objects). Single-threaded; the caller owns the set.
#include "Runtime/Serialize/SerializedFile/TransferTarget.h"

#include <functional>
#include <memory>
#include <set>

class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    // The object of an instance ID, as a transfer target; null when there is none.
    typedef std::function<std::unique_ptr<TransferTarget>(SInt32 instanceID)> Resolver;

    IDCollectorFunctor(std::set<SInt32>& ids, Resolver resolve) : m_IDs(ids), m_Resolve(std::move(resolve)) {}

    // Follows owning references only; always answers id unchanged.
    SInt32 GenerateInstanceID(SInt32 id, UInt32 metaFlags) override;

private:
    std::set<SInt32>& m_IDs;
    Resolver m_Resolve;
};

// Adds instanceID and every object reachable from it through owning references.
void CollectStrongReferences(SInt32 instanceID, std::set<SInt32>& ids, const IDCollectorFunctor::Resolver& resolve);

/*
 * Stores script-field references, and keeps those whose target component has no script instance
 * yet. Such a reference waits in a list under its target's instance ID. Resolving or forgetting
 * takes the whole list out under the mutex and works through it after unlocking, freeing each weak
 * handle once. The instance must be connected to its behaviour before ResolveReferencesHeldFor
 * runs; otherwise a reference could be added after the list was taken.
 */
#include "Runtime/Mono/Serialization/PendingScriptReferences.h"

#include <cstddef>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/ScriptFieldRuntime.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Object.h"

namespace
{
struct HeldReference
{
    ScriptingGCHandle owner = 0;    // weak: the managed object holding the slot
    std::ptrdiff_t slotOffset = 0;  // bytes from the owner's start to the slot
    ScriptingClassPtr expectedClass = nullptr;
};

struct HeldReferences
{
    std::mutex mutex;
    std::unordered_map<int, std::vector<HeldReference>> byTarget;  // by the target's instance ID
};

// Never destroyed: behaviours destroyed at exit still ask it.
HeldReferences& Held()
{
    static HeldReferences* held = new HeldReferences;
    return *held;
}

void StoreIntoHeldSlot(const HeldReference& held, ScriptingObjectPtr value)
{
    ScriptingObjectPtr owner = ScriptingGCHandleGetTarget(held.owner);
    // The address is worked out from where the owner lies now. If the owner has been collected
    // there is nothing to store, but its handle must still be freed.
    if (owner != nullptr)
        ScriptingStoreReference(reinterpret_cast<char*>(owner) + held.slotOffset, value);
    ScriptingGCHandleFree(held.owner);
}

bool AwaitsScriptInstance(Object* object)
{
    return object != nullptr && object->GetCachedClassID() == kClassID_MonoBehaviour &&
           object->GetCachedScriptingObject() == nullptr;
}

void HoldReference(Object& target, ScriptingObjectPtr owner, void* slot, ScriptingClassPtr expectedClass)
{
    std::lock_guard<std::mutex> lock(Held().mutex);
    // The instance may have come meanwhile: it is connected before its
    // behaviour resolves under this mutex.
    if (!AwaitsScriptInstance(&target))
    {
        ScriptingStoreReference(slot, ScriptingWrapperOfClass(&target, expectedClass));
        return;
    }
    // With the owner at 0x1000 and the slot at 0x1018 the offset is 24; if the owner later lies at
    // 0x5000, the store goes to 0x5018.
    const std::ptrdiff_t offset = static_cast<char*>(slot) - reinterpret_cast<char*>(owner);
    Held().byTarget[target.GetInstanceID()].push_back(HeldReference{ScriptingGCHandleNewWeak(owner), offset, expectedClass});
}

std::vector<HeldReference> TakeHeldReferences(int instanceID)
{
    std::lock_guard<std::mutex> lock(Held().mutex);
    auto found = Held().byTarget.find(instanceID);
    if (found == Held().byTarget.end())
        return {};
    // Moved out first, since erasing the entry destroys its vector.
    std::vector<HeldReference> taken = std::move(found->second);
    Held().byTarget.erase(found);
    return taken;
}
}

void StoreScriptFieldReference(ScriptingObjectPtr owner, void* slot, int instanceID, uint32_t transferFlags,
                               ScriptingClassPtr expectedClass)
{
    Object* target = StoredReferenceObject(instanceID, transferFlags);
    if (owner != nullptr && AwaitsScriptInstance(target))
    {
        // Cleared before the hold, not after: HoldReference may find that the instance has arrived
        // and store it at once, and a later null would wipe it out.
        ScriptingStoreReference(slot, nullptr);
        HoldReference(*target, owner, slot, expectedClass);
        return;
    }
    ScriptingStoreReference(slot, ScriptingWrapperOfClass(target, expectedClass));
}

void ResolveReferencesHeldFor(Object& behaviour)
{
    for (const HeldReference& held : TakeHeldReferences(behaviour.GetInstanceID()))
        StoreIntoHeldSlot(held, ScriptingWrapperOfClass(&behaviour, held.expectedClass));
}

void ForgetReferencesHeldFor(int instanceID)
{
    // Only the handles are released; the slots keep the null stored when the reference was held.
    for (const HeldReference& held : TakeHeldReferences(instanceID))
        ScriptingGCHandleFree(held.owner);
}

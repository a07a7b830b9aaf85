/*
 * Runs one mark-and-delete pass over the loaded objects, with UnusedAssetsCollectionState carrying
 * the data from phase to phase. FindLiveObjects fills the candidate list and seeds the roots,
 * CreateObjectMapping indexes the unreached candidates by instance ID, MarkObjects lets the
 * collector reach more of them, and DeleteObjects hands over what is left. Roots and the mapping
 * name candidates by list position, so the list must not be reordered after the first phase.
 */
#include "Runtime/Assets/UnloadUnusedAssets.h"

#include <chrono>

#include "Runtime/Assets/BatchDelete.h"
#include "Runtime/Assets/GarbageCollector.h"
#include "Runtime/Assets/UnusedAssetsScriptingHooks.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Object.h"

namespace
{
typedef std::chrono::steady_clock Clock;

float Milliseconds(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<float, std::milli>(end - start).count();
}

// Counts under the map's lock; a map that does not exist yet counts as empty.
size_t LoadedObjectCount()
{
    Object::LockInstanceIDMap();
    const InstanceIDMap* map = GetInstanceIDMap();
    const size_t count = map ? map->Size() : 0;
    Object::UnlockInstanceIDMap();
    return count;
}

UnusedAssetCandidate MakeCandidate(Object& object)
{
    // The class ID shares one word with the flag bits, so it is masked before the flags are added.
    uint32_t flags = uint32_t(object.GetCachedClassID()) & UnusedAssetCandidate::kClassIDMask;
    if (object.IsPersistent())
        flags |= UnusedAssetCandidate::kPersistent;
    if (object.GetHideFlags() & kHideFlagDontUnload)
        flags |= UnusedAssetCandidate::kKeep;
    return UnusedAssetCandidate{&object, flags};
}

enum class Classification
{
    kNeverUnloaded,  // leaves the candidate list
    kRoot,
    kCandidate,
};

// The order of the tests matters. Scene objects are settled first, so a scene component is a root
// whatever the later class test would say. Persistent objects skip that block, which means a
// transform stored in a file can still become a candidate.
Classification Classify(const UnusedAssetCandidate& candidate)
{
    const int classID = candidate.ClassID();
    if (!candidate.IsPersistent())
    {
        // Scene game objects and their transforms go with their scene.
        if (classID == kClassID_GameObject || classID == kClassID_Transform)
            return Classification::kNeverUnloaded;
        // Tested apart from the general component case, which would make a root of a script object
        // even without a game object.
        if (classID == kClassID_MonoBehaviour)
        {
            // A script object without a game object is an asset like any other.
            if (static_cast<Kyvex::Component*>(candidate.object)->GetGameObject())
                return Classification::kRoot;
        }
        else if (IsDerivedFrom(classID, kClassID_Component))
            return Classification::kRoot;
    }
    if (IsNeverUnloadedClass(classID))
        return Classification::kNeverUnloaded;
    // A kept object is a root and not merely spared, so that what it refers to is marked too.
    return candidate.IsKept() ? Classification::kRoot : Classification::kCandidate;
}

void MakeRoot(UnusedAssetsCollectionState& state, uint32_t index)
{
    UnusedAssetCandidate& candidate = state.candidates[index];
    // The flag is set even for a class that is never traversed: such an object survives, but its
    // references are not followed.
    candidate.flags |= UnusedAssetCandidate::kReached;
    if (!IsNeverTraversedClass(candidate.ClassID()))
        state.roots.push_back(index);
}

void FindLiveObjects(UnusedAssetsCollectionState& state)
{
    Object::LockInstanceIDMap();
    if (const InstanceIDMap* map = GetInstanceIDMap())
    {
        // This is the map's size, not the number of candidates, so that it can be compared with
        // LoadedObjectCount after marking.
        state.objectCountAtStart = map->Size();
        state.candidates.reserve(map->Size());
        map->ForEach([&state](int32_t, Object* object) {
            if (object)
                state.candidates.push_back(MakeCandidate(*object));
        });
    }
    Object::UnlockInstanceIDMap();

    // A removed candidate's place goes to the last one, classified next.
    for (size_t i = 0; i < state.candidates.size();)
    {
        switch (Classify(state.candidates[i]))
        {
        case Classification::kNeverUnloaded:
            // With A, B, C, D and B never unloaded, D moves to position 1 and the list shrinks to
            // three; the index stays at 1, so D is classified next. Roots recorded so far all lie
            // below this index, so the move cannot change what they point at.
            state.candidates[i] = state.candidates.back();
            state.candidates.pop_back();
            continue;
        case Classification::kRoot:
            MakeRoot(state, uint32_t(i));
            break;
        case Classification::kCandidate:
            break;
        }
        ++i;
    }
}

void CreateObjectMapping(UnusedAssetsCollectionState& state)
{
    // Reserving twice the count keeps the table from growing while it is filled: 100 candidates
    // reserve 200 entries, which takes 512 buckets.
    state.mapping.Reserve(2 * state.candidates.size());
    for (size_t i = 0; i < state.candidates.size(); ++i)
    {
        const UnusedAssetCandidate& candidate = state.candidates[i];
        // Roots are already reached and stay out, so the mapping starts with just the objects
        // whose fate is open.
        if (!candidate.IsReached())
            state.mapping.Insert(candidate.object->GetInstanceID(), uint32_t(i));
    }
}

void MarkObjects(UnusedAssetsCollectionState& state)
{
    GenericSlowGarbageCollector collector(state);
    collector.MarkManagers();
    collector.MarkFromRoots();
}

void DeleteObjects(const UnusedAssetsCollectionState& state)
{
    // IDs are gathered before any callback runs. If a disable callback destroys another object on
    // the list, the lookup at that object's turn finds it gone instead of using a dead pointer.
    dynamic_array<int32_t> unused(kMemTempAlloc);
    dynamic_array<int32_t> scriptComponents(kMemTempAlloc);
    for (const UnusedAssetCandidate& candidate : state.candidates)
    {
        if (candidate.IsReached())
            continue;
        unused.push_back(candidate.object->GetInstanceID());
        if (candidate.ClassID() == kClassID_MonoBehaviour)
            scriptComponents.push_back(unused.back());
    }
    // The callbacks come before the batch delete, while the script components still exist.
    const UnusedAssetsScriptingHooks& hooks = GetUnusedAssetsScriptingHooks();
    if (hooks.disableBehaviour)
    {
        for (int32_t instanceID : scriptComponents)
        {
            if (Object* behaviour = FindLoadedObject(instanceID))
                hooks.disableBehaviour(*behaviour);
        }
    }
    BatchDeleteObjects(unused.data(), unused.size());
}
}

void UnloadUnusedAssets(bool includeScriptReferences)
{
    const Clock::time_point start = Clock::now();
    UnusedAssetsCollectionState state;
    state.includeScriptReferences = includeScriptReferences;

    FindLiveObjects(state);
    const Clock::time_point found = Clock::now();
    CreateObjectMapping(state);
    const Clock::time_point mapped = Clock::now();
    MarkObjects(state);
    const Clock::time_point marked = Clock::now();

    // An object loaded while marking was never walked, so what it refers to
    // may look unused: deleting now could free objects still in use.
    if (LoadedObjectCount() != state.objectCountAtStart)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");
    else
        DeleteObjects(state);
    const Clock::time_point deleted = Clock::now();

    // The number printed is the drop in loaded objects, not the length of the delete list: 1000 at
    // the start and 940 now print 60.
    const size_t countNow = LoadedObjectCount();
    ConsolePrintf("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                  int(state.objectCountAtStart) - int(countNow), int(countNow));
    ConsolePrintf("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  "
                  "DeleteObjects: %f ms)\n\n",
                  Milliseconds(start, deleted), Milliseconds(start, found), Milliseconds(found, mapped),
                  Milliseconds(mapped, marked), Milliseconds(marked, deleted));
}

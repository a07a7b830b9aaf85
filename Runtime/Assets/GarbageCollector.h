#pragma once
// The mark phase of the unused-asset collection: GenericSlowGarbageCollector
// walks from the roots (scene components, managers, kept objects and, when
// asked, what script objects hold) through every object reference and sets
// the reached bit of each candidate it meets. Candidates left unreached are
// what the collection unloads.
//
// Threading: main thread only, while the loading thread is held off.
// Ownership: the collection state lives on the stack of one collection and
// points at objects it does not own.
#include <cstdint>

#include "Runtime/Assets/UnusedAssetsObjectMapping.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"

class Object;

// One loaded object the collection considers.
struct UnusedAssetCandidate
{
    enum : uint32_t
    {
        kClassIDMask = 0x1FFFFFFFu,  // bits 0-28
        kReached = 1u << 29,
        kPersistent = 1u << 30,      // belongs to a serialized file
        kKeep = 1u << 31,            // hide flag 32: never unload
    };

    Object* object;
    uint32_t flags;

    int ClassID() const { return int(flags & kClassIDMask); }
    bool IsReached() const { return (flags & kReached) != 0; }
    bool IsPersistent() const { return (flags & kPersistent) != 0; }
    bool IsKept() const { return (flags & kKeep) != 0; }
};

struct UnusedAssetsCollectionState
{
    // (Labels go through parentheses: braces would make them array elements.)
    UnusedAssetsCollectionState() : candidates(kMemTempAlloc), roots(kMemDynamicArray) {}

    dynamic_array<UnusedAssetCandidate> candidates;
    dynamic_array<uint32_t> roots;                    // candidate indices
    UnusedAssetsObjectMapping mapping;                // unreached candidates only
    bool includeScriptReferences = false;
    size_t objectCountAtStart = 0;                    // instance-ID map entries
};

// Classes whose objects are marked but never walked: they hold no
// references worth following (textures, meshes, script assets), or they are
// containers whose references must not keep assets alive (bundles, the
// resource and preload lists).
bool IsNeverTraversedClass(int classID);
// Asset bundles: unloaded only when a script unloads them explicitly.
bool IsNeverUnloadedClass(int classID);

class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(UnusedAssetsCollectionState& state);
    ~GenericSlowGarbageCollector() override = default;

    // Marks the referenced object and hands the ID back unchanged.
    SInt32 GenerateInstanceID(SInt32 instanceID, UInt32 metaFlags) override;

    // Makes roots of the managers in the manager context.
    void MarkManagers();
    // Marks everything reachable from the roots (and from script statics
    // when script references are followed).
    void MarkFromRoots();

private:
    void Mark(SInt32 instanceID);
    void Traverse(uint32_t index);
    void DrainWorkStack();
    // Script components are walked through the scripting layer; answers
    // false when script references are not followed.
    bool TraverseScriptComponent(const UnusedAssetCandidate& candidate);
    static void MarkReachedFromScripts(int instanceID, void* collector);

    UnusedAssetsCollectionState& m_State;
    dynamic_array<uint32_t> m_WorkStack;  // candidate indices still to walk
    PPtrRemapTransfer m_Transfer;
    bool m_FollowScriptReferences;
    void* m_Liveness = nullptr;   // the scripting layer's pass while marking
    bool m_MarkIntoRoots = false;  // while the managers are marked
};

#pragma once
// RuntimeAnimatorController: the abstract asset class every animator
// controller derives from (class 93, base NamedObject, registered as
// abstract). It fixes how the Animator, the controller playable and the
// override controllers reach a controller's compiled data (the constant,
// the merged clip bindings, the clip list, the name table, the state
// machine behaviours), and keeps two link lists: its users (animators,
// override controllers built on it), told when it changes, and its links
// into the user lists of the clips it uses, through which the clips tell
// it when they change. Neither list is stored.
//
// Threading: main thread; after load the compiled data is read-only, so
// evaluation jobs read it without locks.
#include <map>
#include <string>
#include <vector>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Player/ObjectUserList.h"

struct MessageIdentifier;
class AnimationClip;
struct ClipBindingSet;
namespace torvane
{
struct ControllerConstant;
}

// A state (or state machine) of a layer whose state machine behaviours are listed.
struct StateKey
{
    UInt32 m_StateID = 0;     // full path ID of the state or state machine
    SInt32 m_LayerIndex = -1;

    static const char* GetTypeString() { return "StateKey"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateID, "m_StateID");
        transfer.Transfer(m_LayerIndex, "m_LayerIndex");
    }
    // By state ID (unsigned), then layer (signed: layer -1 before layer 0).
    bool operator<(const StateKey& other) const
    {
        return m_StateID != other.m_StateID ? m_StateID < other.m_StateID : m_LayerIndex < other.m_LayerIndex;
    }
};

// A run of m_StateMachineBehaviourIndices.
struct StateRange
{
    UInt32 m_StartIndex = 0;
    UInt32 m_Count = 0;

    static const char* GetTypeString() { return "StateRange"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StartIndex, "m_StartIndex");
        transfer.Transfer(m_Count, "m_Count");
    }
    bool operator==(const StateRange& other) const
    {
        return m_StartIndex == other.m_StartIndex && m_Count == other.m_Count;
    }
};

struct StateMachineBehaviourVectorDescription
{
    // Sorted by key, each key once (of two stored with one key the first is kept).
    std::map<StateKey, StateRange> m_StateMachineBehaviourRanges;
    dynamic_array<UInt32> m_StateMachineBehaviourIndices = dynamic_array<UInt32>(kMemDynamicArray);  // into the behaviours

    static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineBehaviourRanges, "m_StateMachineBehaviourRanges");
        transfer.Transfer(m_StateMachineBehaviourIndices, "m_StateMachineBehaviourIndices");
    }
};

// The behaviours of a state or state machine: (0, 0) when the key is absent.
StateRange FindStateMachineBehaviourRange(const StateMachineBehaviourVectorDescription& description, UInt32 stateID,
                                          SInt32 layerIndex);

// One replaced clip of an override controller: the clip it replaces and
// the clip played instead.
struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    static const char* GetTypeString() { return "AnimationClipOverride"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
    }
};
typedef dynamic_array<AnimationClipOverride> AnimationClipOverrideVector;

typedef dynamic_array<PPtr<AnimationClip>> AnimationClipVector;
typedef dynamic_array<PPtr<MonoBehaviour>> StateMachineBehaviourVector;

class RuntimeAnimatorController : public NamedObject
{
public:
    static constexpr int kClassID = 93;

    RuntimeAnimatorController(MemLabelIdentifier label, int mode)
        : NamedObject(label, mode), m_Users(this, kMemDynamicArray), m_ClipListLinks(this, kMemDynamicArray)
    {
    }
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Tells the users (who then see a controller without constant), then
    // unlinks the users and the clips.
    void CleanupBeforeDestroy() override;

    // The compiled state machines, or null.
    virtual const torvane::ControllerConstant* GetControllerConstant() = 0;
    // The merged bindings of the clips, or null.
    virtual ClipBindingSet* GetClipBindingSet() = 0;
    // The clip list the constant's clip IDs index.
    virtual const AnimationClipVector& GetAnimationClips() = 0;
    // The name an ID of the constant was made from; "" for an unknown ID.
    virtual std::string StringFromID(UInt32 id) const = 0;
    virtual const StateMachineBehaviourVector& GetStateMachineBehaviours() = 0;
    virtual const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourVectorDescription() = 0;
    // The clips an override controller replaces; null for other controllers.
    virtual const AnimationClipOverrideVector* GetAnimationClipOverrides() { return nullptr; }
    // Whether GetControllerConstant, GetClipBindingSet and
    // GetAnimationClipOverrides now only read what is built (nothing to
    // resolve or build), so that controller updates in jobs may call them
    // at once. Asked on the thread that would call them.
    virtual bool CanBeReadInJobs() const { return false; }
    // Links this controller into the user list of every clip of
    // CollectAnimationClips that resolves (the others are skipped; the
    // list is not changed), dropping the earlier links first.
    virtual void RelinkAnimationClips();
    virtual AnimationClipVector CollectAnimationClips() = 0;

    // The message, without data, to every user, the last linked first.
    void SendMessageToUsers(const MessageIdentifier& message);
    ObjectUserList& GetUsers() { return m_Users; }
    ObjectUserList& GetClipListLinks() { return m_ClipListLinks; }

private:
    ObjectUserList m_Users;
    ObjectUserList m_ClipListLinks;
};

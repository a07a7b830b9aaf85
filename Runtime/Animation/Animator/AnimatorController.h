#pragma once
// AnimatorController: the controller asset loaded from files (class 91,
// base RuntimeAnimatorController). It owns the compiled state machines as
// one ControllerConstant blob in its chained allocator, the name table
// mapping the constant's name IDs back to names, the clip list the
// constant's blend-tree leaves index, and the state machine behaviours
// with the table of which states they belong to.
//
// After load it links itself to its clips and builds their merged bindings
// (ClipBindingSet) from a heap allocator of its own: a change or deletion
// of one of its clips drops the set (it holds pointers to the clips) and
// tells the users; the next request builds a new one from the clips that
// are still there.
//
// Stored form (version 5): the named object's fields, "m_ControllerSize"
// (the blob's byte size, read first so the allocator can be prepared),
// "m_Controller", "m_TOS" (of two entries with one ID the first is kept),
// "m_AnimationClips", "m_StateMachineBehaviourVectorDescription",
// "m_StateMachineBehaviours". A constant whose indices leave what they
// name, or behaviour ranges outside the behaviour indices, are refused
// after the read with one error; the controller then has no constant.
//
// Threading: main thread; read-only for evaluation jobs after load.
#include "Runtime/Animation/Animator/RuntimeAnimatorController.h"
#include "Runtime/Animation/Runtime/Allocators.h"

class AnimatorController : public RuntimeAnimatorController
{
public:
    static constexpr int kClassID = 91;
    typedef std::map<UInt32, std::string> NameTable;

    AnimatorController(MemLabelIdentifier label, int mode);
    ~AnimatorController() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // "OnDidModifyMotion" and "OnDidDeleteMotion" drop the clip binding set
    // and send "OnDidModifyAnimatorController" to the users.
    static void InitializeClass();
    static void CleanupClass() {}

    // Once, with a constant: links the clips and builds the binding set.
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;

    const torvane::ControllerConstant* GetControllerConstant() override { return m_Controller; }
    // Built on request when there is a constant and no set.
    ClipBindingSet* GetClipBindingSet() override;
    // Once its binding set is built (or without a constant, when none is).
    bool CanBeReadInJobs() const override { return m_Controller == nullptr || m_ClipBindingSet != nullptr; }
    const AnimationClipVector& GetAnimationClips() override;
    std::string StringFromID(UInt32 id) const override;
    const StateMachineBehaviourVector& GetStateMachineBehaviours() override { return m_StateMachineBehaviours; }
    const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourVectorDescription() override
    {
        return m_StateMachineBehaviourVectorDescription;
    }
    AnimationClipVector CollectAnimationClips() override;

    UInt32 GetControllerSize() const { return m_ControllerSize; }
    const NameTable& GetNameTable() const { return m_TOS; }
    torvane::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    // Takes a constant built in GetAllocator(), as a compiler makes it, with
    // its stored size, names and lists.
    void SetController(torvane::ControllerConstant* constant, UInt32 byteSize, NameTable names,
                       AnimationClipVector clips);
    AnimationClipVector& GetAnimationClipList() { return m_AnimationClips; }
    StateMachineBehaviourVectorDescription& GetDescription() { return m_StateMachineBehaviourVectorDescription; }
    StateMachineBehaviourVector& GetBehaviourList() { return m_StateMachineBehaviours; }

    // Frees the binding set (if any); the next request rebuilds it.
    void DropClipBindingSet();

private:
    void CheckConstantAfterRead(bool readWhole);

    AnimationClipVector m_AnimationClips{kMemDynamicArray};
    torvane::memory::ChainedAllocator m_Allocator;
    torvane::ControllerConstant* m_Controller = nullptr;
    UInt32 m_ControllerSize = 0;
    ClipBindingSet* m_ClipBindingSet = nullptr;
    NameTable m_TOS;
    StateMachineBehaviourVectorDescription m_StateMachineBehaviourVectorDescription;
    StateMachineBehaviourVector m_StateMachineBehaviours{kMemDynamicArray};
    // The binding set's memory: rebuilt sets must be freeable one by one.
    torvane::memory::TorvaneAllocator m_BindingAllocator{kMemAnimation};
};

#pragma once
// AnimatorOverrideController: a controller that plays another controller
// (its base, possibly another override controller) with some of its clips
// replaced (class 221, base RuntimeAnimatorController). The constant, state
// names and behaviours are the base's; the clip list is the base's with
// every clip that has a pair replaced by the pair's override, and the
// binding set is its own, built on demand from that list. It listens to its
// base (through its node in the base's users) and to its clips, clears its
// binding set on any change and tells its own users.
//
// A base chain that loops or is deeper than 16 links counts as no base
// (logged once per controller), so the clip lists and the change messages
// stay finite.
//
// Threading: main thread; GetAnimationClips rewrites a shared list and
// GetClipBindingSet may build the set, so no two calls on one controller
// run at once.
#include "Runtime/Animation/Animator/RuntimeAnimatorController.h"
#include "Runtime/Animation/Runtime/Allocators.h"

struct MessageData;

class AnimatorOverrideController : public RuntimeAnimatorController
{
public:
    static constexpr int kClassID = 221;
    static constexpr int kMaxBaseChainDepth = 16; // override controllers above a real controller

    AnimatorOverrideController(MemLabelIdentifier label, int mode);
    ~AnimatorOverrideController() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // The three change messages: clear the binding set, tell the users.
    static void InitializeClass();

    // Drops the binding set, links to the base's users and tells this
    // controller's users.
    void AwakeAfterLoad(int mode) override;
    // Leaves the base's users, then tells and drops its own users.
    void CleanupBeforeDestroy() override;

    const torvane::ControllerConstant* GetControllerConstant() override;
    // Built on first request (null without a base constant).
    ClipBindingSet* GetClipBindingSet() override;
    // The set as built so far, without building.
    const ClipBindingSet* GetBuiltClipBindingSet() const { return m_ClipBindingSet; }
    // The effective list, valid until the next call.
    const AnimationClipVector& GetAnimationClips() override;
    std::string StringFromID(UInt32 id) const override;
    const StateMachineBehaviourVector& GetStateMachineBehaviours() override;
    const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourVectorDescription() override;
    const AnimationClipOverrideVector* GetAnimationClipOverrides() override { return &m_Clips; }
    // The effective list, except that a found pair gives its override as
    // stored even when it does not resolve.
    AnimationClipVector CollectAnimationClips() override;
    virtual void CreateClipBindingSet();
    virtual void ClearClipBindingSet();

    // The base, null when none resolves or its chain loops or is too deep.
    RuntimeAnimatorController* GetBaseController() const;
    PPtr<RuntimeAnimatorController> GetControllerReference() const { return m_Controller; }
    const AnimationClipOverrideVector& GetClipOverrides() const { return m_Clips; }
    // As a read stores them; AwakeAfterLoad follows, as after a read.
    void SetControllerReference(PPtr<RuntimeAnimatorController> controller) { m_Controller = controller; }
    void SetClipOverrides(AnimationClipOverrideVector clips) { m_Clips = std::move(clips); }

private:
    static void OnChange(Object* receiver, int, MessageData&);
    // The base list with the pairs applied; `keepUnresolved` gives a found
    // pair's override even when it does not resolve.
    void BuildEffectiveClips(AnimationClipVector& out, bool keepUnresolved) const;

    PPtr<RuntimeAnimatorController> m_Controller;
    AnimationClipOverrideVector m_Clips{kMemDynamicArray};
    ClipBindingSet* m_ClipBindingSet = nullptr;
    torvane::memory::TorvaneAllocator m_Allocator{kMemAnimation};
    ObjectUserNode m_ControllerNode{this};
    AnimationClipVector m_EffectiveClips{kMemDynamicArray};
    mutable bool m_LoggedBaseChain = false;
    bool m_SendingChange = false; // a change message is being passed on
};

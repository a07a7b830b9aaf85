#pragma once
// AnimatorOverrideController: a controller that plays another controller
// with some of its clips replaced (class 221, base
// RuntimeAnimatorController). Here the class as the module registers it,
// answering as a controller without a base: no constant, no bindings,
// empty lists. Its base controller, clip overrides and the messages it
// handles belong to its own code.
//
// Threading: main thread.
#include "Runtime/Animation/Animator/RuntimeAnimatorController.h"

class AnimatorOverrideController : public RuntimeAnimatorController
{
public:
    static constexpr int kClassID = 221;

    AnimatorOverrideController(MemLabelIdentifier label, int mode) : RuntimeAnimatorController(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    const torvane::ControllerConstant* GetControllerConstant() override { return nullptr; }
    ClipBindingSet* GetClipBindingSet() override { return nullptr; }
    const AnimationClipVector& GetAnimationClips() override { return m_NoClips; }
    std::string StringFromID(UInt32) const override { return std::string(); }
    const StateMachineBehaviourVector& GetStateMachineBehaviours() override { return m_NoBehaviours; }
    const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourVectorDescription() override
    {
        return m_NoDescription;
    }
    AnimationClipVector CollectAnimationClips() override { return m_NoClips; }

private:
    AnimationClipVector m_NoClips{kMemDynamicArray};
    StateMachineBehaviourVector m_NoBehaviours{kMemDynamicArray};
    StateMachineBehaviourVectorDescription m_NoDescription;
};

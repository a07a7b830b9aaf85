/*
 * Presents a base controller's state machine with some of its clips swapped. Questions about the
 * constant, names and behaviours look the base up anew on each call and are passed on to it, while
 * the clip list and the binding set are made here. GetBaseController is the gate for all of this:
 * when it refuses the chain, the answers are null or empty. Loads and change messages drop the set
 * before users are told, and the next GetClipBindingSet builds it again.
 */
#include "Runtime/Animation/Animator/AnimatorOverrideController.h"

#include <algorithm>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/ClipBindingSet.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"

namespace overridecontroller
{
const AnimationClipVector& NoClips()
{
    static const AnimationClipVector clips(kMemDynamicArray);
    return clips;
}
} // namespace overridecontroller

AnimatorOverrideController::AnimatorOverrideController(MemLabelIdentifier label, int mode)
    : RuntimeAnimatorController(label, mode)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // The set's memory comes from m_Allocator, a member that is destroyed only after this body, so
    // the set is given back first.
    ClipBindingSet::Destroy(m_ClipBindingSet, m_Allocator);
    m_ClipBindingSet = nullptr;
}

template<class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    RuntimeAnimatorController::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AnimatorOverrideController)

void AnimatorOverrideController::RegisterClass()
{
    RegisterClassAfterBase<AnimatorOverrideController, RuntimeAnimatorController>("AnimatorOverrideController", false);
}

void AnimatorOverrideController::InitializeClass()
{
    for (const MessageIdentifier* message : {&kOnDidModifyAnimatorController, &kOnDidModifyMotion, &kOnDidDeleteMotion})
        RegisterMessageCallback(kClassID, *message, OnChange, 0);
}

// The flag stops a message that comes back while it is being passed on: if two override
// controllers are each other's users, A tells B, B tells A, and A returns at once.
void AnimatorOverrideController::OnChange(Object* receiver, int, MessageData&)
{
    auto* controller = static_cast<AnimatorOverrideController*>(receiver);
    if (controller->m_SendingChange)
        return;
    controller->m_SendingChange = true;
    // Cleared before the users hear of it, so one that asks for the set during the message does
    // not get the old one.
    controller->ClearClipBindingSet();
    controller->SendMessageToUsers(kOnDidModifyAnimatorController);
    controller->m_SendingChange = false;
}

void AnimatorOverrideController::AwakeAfterLoad(int mode)
{
    RuntimeAnimatorController::AwakeAfterLoad(mode);
    // Reset before the base is looked up below, so a bad chain brought by this read is reported
    // once more.
    m_LoggedBaseChain = false;
    // A read may have brought other pairs or another base: a binding set
    // built before would hand the users the clips of the old ones.
    ClearClipBindingSet();
    if (RuntimeAnimatorController* base = GetBaseController())
        m_ControllerNode.SetTarget(base->GetUsers());
    else
        m_ControllerNode.Clear();
    SendMessageToUsers(kOnDidModifyAnimatorController);
}

void AnimatorOverrideController::CleanupBeforeDestroy()
{
    // Unlinked first, so the base no longer reaches this controller through the node while it is
    // being taken down.
    m_ControllerNode.Clear();
    ClearClipBindingSet();
    RuntimeAnimatorController::CleanupBeforeDestroy();
}

RuntimeAnimatorController* AnimatorOverrideController::GetBaseController() const
{
    RuntimeAnimatorController* base = m_Controller.Resolve();
    // Starting with this controller catches a base that is the controller itself or leads back to
    // it.
    std::vector<const RuntimeAnimatorController*> visited{this};
    for (RuntimeAnimatorController* link = base; link != nullptr && link->GetClassID() == kClassID;
         link = static_cast<AnimatorOverrideController*>(link)->m_Controller.Resolve())
    {
        // Before the k-th override base is tested, `visited` holds k entries. This controller, 15
        // override bases and a real controller pass as 16 links; a sixteenth override base finds
        // 16 entries and is refused.
        if (visited.size() >= size_t(kMaxBaseChainDepth) ||
            std::find(visited.begin(), visited.end(), link) != visited.end())
        {
            if (!m_LoggedBaseChain)
                ErrorStringObject(std::string("AnimatorOverrideController ") + GetName() +
                                      ": its base controllers loop or are more than 16 deep; it is used without a "
                                      "base controller.",
                                  GetInstanceID());
            m_LoggedBaseChain = true;
            return nullptr;
        }
        visited.push_back(link);
    }
    // The chain may still end in nothing: the nearest base is returned then, and its own
    // GetControllerConstant answers null.
    return base;
}

const torvane::ControllerConstant* AnimatorOverrideController::GetControllerConstant()
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->GetControllerConstant() : nullptr;
}

ClipBindingSet* AnimatorOverrideController::GetClipBindingSet()
{
    // Without a base constant the pointer stays null, so each request tries again and a base that
    // turns up later is picked up.
    if (m_ClipBindingSet == nullptr)
        CreateClipBindingSet();
    return m_ClipBindingSet;
}

void AnimatorOverrideController::CreateClipBindingSet()
{
    ClearClipBindingSet();
    RuntimeAnimatorController* base = GetBaseController();
    const torvane::ControllerConstant* constant = base != nullptr ? base->GetControllerConstant() : nullptr;
    if (constant == nullptr)
        return;
    RelinkAnimationClips();
    m_ClipBindingSet = ClipBindingSet::BuildForController(constant, GetAnimationClips(), m_Allocator);
}

void AnimatorOverrideController::ClearClipBindingSet()
{
    ClipBindingSet::Destroy(m_ClipBindingSet, m_Allocator);
    m_ClipBindingSet = nullptr;
}

// Gives one entry per base clip in the base's order, so clip indices in the base's constant stay
// valid. Base [walk, run, walk] with the pair walk to jog gives [jog, run, jog]; if jog does not
// resolve, `keepUnresolved` false gives the base list back unchanged.
void AnimatorOverrideController::BuildEffectiveClips(AnimationClipVector& out, bool keepUnresolved) const
{
    RuntimeAnimatorController* base = GetBaseController();
    const AnimationClipVector& baseClips = base != nullptr ? base->GetAnimationClips() : overridecontroller::NoClips();
    out.clear();
    out.reserve(baseClips.size());
    for (const PPtr<AnimationClip>& clip : baseClips)
    {
        // The first pair for a clip decides. If its override does not resolve, a later pair for
        // the same clip is not tried. When the base is an override controller, the originals are
        // matched against its already replaced clips.
        const auto pair = std::find_if(m_Clips.begin(), m_Clips.end(), [&](const AnimationClipOverride& entry) {
            return entry.m_OriginalClip.GetInstanceID() == clip.GetInstanceID();
        });
        const bool replaced = pair != m_Clips.end() && (keepUnresolved || pair->m_OverrideClip.Resolve() != nullptr);
        out.push_back(replaced ? pair->m_OverrideClip : clip);
    }
}

const AnimationClipVector& AnimatorOverrideController::GetAnimationClips()
{
    BuildEffectiveClips(m_EffectiveClips, false);
    return m_EffectiveClips;
}

AnimationClipVector AnimatorOverrideController::CollectAnimationClips()
{
    AnimationClipVector clips(kMemDynamicArray);
    BuildEffectiveClips(clips, true);
    return clips;
}

std::string AnimatorOverrideController::StringFromID(UInt32 id) const
{
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->StringFromID(id) : std::string();
}

const StateMachineBehaviourVector& AnimatorOverrideController::GetStateMachineBehaviours()
{
    // A static empty list, because the function returns a reference that must outlive the call.
    static const StateMachineBehaviourVector none(kMemDynamicArray);
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->GetStateMachineBehaviours() : none;
}

const StateMachineBehaviourVectorDescription& AnimatorOverrideController::GetStateMachineBehaviourVectorDescription()
{
    static const StateMachineBehaviourVectorDescription none;
    RuntimeAnimatorController* base = GetBaseController();
    return base != nullptr ? base->GetStateMachineBehaviourVectorDescription() : none;
}

/*
 * Looks up a state's behaviour range and keeps a controller's links: RelinkAnimationClips enters
 * it in its clips' user lists, SendMessageToUsers passes messages to its own users, and
 * CleanupBeforeDestroy ends both kinds.
 */
#include "Runtime/Animation/Animator/RuntimeAnimatorController.h"

#include <algorithm>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/MessageIdentifiers.h"

StateRange FindStateMachineBehaviourRange(const StateMachineBehaviourVectorDescription& description, UInt32 stateID,
                                          SInt32 layerIndex)
{
    // State ID and layer must both match: a state listed for layer 0 is not found under layer -1.
    const auto found = description.m_StateMachineBehaviourRanges.find(StateKey{stateID, layerIndex});
    return found != description.m_StateMachineBehaviourRanges.end() ? found->second : StateRange{};
}

template<class TransferFunction>
void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(RuntimeAnimatorController)

void RuntimeAnimatorController::RegisterClass()
{
    RegisterClassAfterBase<RuntimeAnimatorController, NamedObject>("RuntimeAnimatorController", true);
}

void RuntimeAnimatorController::CleanupBeforeDestroy()
{
    // Sent while the links still stand; after m_Users.Clear() nobody would be left to tell.
    m_Users.SendMessage(kOnDidModifyAnimatorController);
    m_ClipListLinks.Clear();
    m_Users.Clear();
    NamedObject::CleanupBeforeDestroy();
}

void RuntimeAnimatorController::RelinkAnimationClips()
{
    const AnimationClipVector clips = CollectAnimationClips();
    m_ClipListLinks.Clear();
    // An upper bound, as references that do not resolve add no link.
    m_ClipListLinks.Reserve(clips.size());
    for (const PPtr<AnimationClip>& reference : clips)
        if (AnimationClip* clip = reference.Resolve())
            ObjectUserList::AddUser(clip->GetUsers(), m_ClipListLinks);
}

void RuntimeAnimatorController::SendMessageToUsers(const MessageIdentifier& message)
{
    m_Users.SendMessage(message);
}

/*
 * Loads a controller constant with its names, clips and behaviours, and keeps one clip binding set
 * derived from the constant and the clips. Reading ends in a check that discards a constant which
 * is incomplete or inconsistent; AwakeAfterLoad then builds the set, or GetClipBindingSet does so
 * on demand. Changes to the constant or the motions drop the set, so the next request rebuilds it.
 * A null constant means that no set is built.
 */
#include "Runtime/Animation/Animator/AnimatorController.h"

#include "Runtime/Animation/Clips/ClipBindingSet.h"
#include "Runtime/Animation/Runtime/ControllerConstant.h"
#include "Runtime/Animation/Runtime/RootBlob.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"

namespace
{
// Handles both a modified and a deleted motion. The set goes before the users are told, so a user
// that asks for it while handling the message gets one built afresh.
void DropBindingsAndTellUsers(Object* receiver, int, MessageData&)
{
    auto* controller = static_cast<AnimatorController*>(receiver);
    controller->DropClipBindingSet();
    controller->SendMessageToUsers(kOnDidModifyAnimatorController);
}

// Empty when every behaviour range lies inside the behaviour indices.
std::string ValidateBehaviourRanges(const StateMachineBehaviourVectorDescription& description)
{
    const UInt64 indices = description.m_StateMachineBehaviourIndices.size();
    // The end is exclusive: with 6 indices, start 4 and count 2 passes (6), while count 3 fails
    // (7). The sum is 64-bit because a 32-bit one could wrap, 4294967295 + 2 giving 1, and pass.
    for (const auto& [key, range] : description.m_StateMachineBehaviourRanges)
        if (UInt64(range.m_StartIndex) + range.m_Count > indices)
            return "a state machine behaviour range leaves the behaviour indices";
    return {};
}
} // namespace

AnimatorController::AnimatorController(MemLabelIdentifier label, int mode) : RuntimeAnimatorController(label, mode) {}

AnimatorController::~AnimatorController()
{
    DropClipBindingSet();
    m_Controller = nullptr;
    m_Allocator.Reset();
}

template<class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(5);
    RuntimeAnimatorController::Transfer(transfer);
    transfer.Align();
    torvane::TransferRootBlob(transfer, m_Allocator, m_ControllerSize, m_Controller, "m_ControllerSize", "m_Controller");
    // Stays true for transfer types that cannot stop a read, since they have no IsReadAborted to
    // ask.
    bool readWhole = true;
    if constexpr (blob_detail::StoppableRead<TransferFunction>)
        readWhole = !transfer.IsReadAborted();
    transfer.Transfer(m_TOS, "m_TOS");
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Transfer(m_StateMachineBehaviourVectorDescription, "m_StateMachineBehaviourVectorDescription");
    transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
    transfer.Align();
    // Checked only after the last field, because validation compares the constant with the clip
    // count and the behaviour ranges with their indices, which are read after the blob.
    if (transfer.IsReading())
        CheckConstantAfterRead(readWhole);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AnimatorController)

void AnimatorController::RegisterClass()
{
    RegisterClassAfterBase<AnimatorController, RuntimeAnimatorController>("AnimatorController", false);
}

void AnimatorController::InitializeClass()
{
    RegisterMessageCallback(kClassID, kOnDidModifyMotion, DropBindingsAndTellUsers, 0);
    RegisterMessageCallback(kClassID, kOnDidDeleteMotion, DropBindingsAndTellUsers, 0);
}

// A stopped read skips validation, as its constant may be incomplete, and is discarded without a
// second message. Names, clips and behaviours stay as read in either case.
void AnimatorController::CheckConstantAfterRead(bool readWhole)
{
    if (m_Controller == nullptr)
        return;
    std::string problem;
    if (readWhole)
    {
        problem = torvane::ValidateControllerConstant(*m_Controller, m_AnimationClips.size());
        if (problem.empty())
            problem = ValidateBehaviourRanges(m_StateMachineBehaviourVectorDescription);
        if (!problem.empty())
            ErrorStringObject(std::string("AnimatorController ") + GetName() + " has an invalid controller constant (" +
                                  problem + "); the controller is used without it.",
                              GetInstanceID());
    }
    if (!readWhole || !problem.empty())
    {
        // A stopped read has already said why; either way nothing partial is kept.
        DropClipBindingSet();
        m_Controller = nullptr;
        m_Allocator.Reset();
    }
}

void AnimatorController::AwakeAfterLoad(int mode)
{
    RuntimeAnimatorController::AwakeAfterLoad(mode);
    // An existing set is kept, so waking again does not rebuild it.
    if (m_ClipBindingSet != nullptr || m_Controller == nullptr)
        return;
    RelinkAnimationClips();
    m_ClipBindingSet = ClipBindingSet::BuildForController(m_Controller, GetAnimationClips(), m_BindingAllocator);
}

void AnimatorController::CleanupBeforeDestroy()
{
    DropClipBindingSet();
    m_Controller = nullptr;
    m_TOS.clear();
    m_Allocator.Reset();
    m_AnimationClips.clear();
    m_StateMachineBehaviours.clear();
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.clear();
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices.clear();
    RuntimeAnimatorController::CleanupBeforeDestroy();
}

// Returns null without a constant. The pointer stays owned by the controller and is valid only
// until the next DropClipBindingSet.
ClipBindingSet* AnimatorController::GetClipBindingSet()
{
    if (m_ClipBindingSet == nullptr && m_Controller != nullptr)
        m_ClipBindingSet = ClipBindingSet::BuildForController(m_Controller, GetAnimationClips(), m_BindingAllocator);
    return m_ClipBindingSet;
}

void AnimatorController::DropClipBindingSet()
{
    ClipBindingSet::Destroy(m_ClipBindingSet, m_BindingAllocator);
    m_ClipBindingSet = nullptr;
}

const AnimationClipVector& AnimatorController::GetAnimationClips()
{
    GetControllerConstant();
    return m_AnimationClips;
}

// An unknown id gives an empty string.
std::string AnimatorController::StringFromID(UInt32 id) const
{
    const auto found = m_TOS.find(id);
    return found != m_TOS.end() ? found->second : std::string();
}

// Returns a copy, unlike GetAnimationClips, so the caller's list does not follow later changes.
AnimationClipVector AnimatorController::CollectAnimationClips()
{
    return GetAnimationClips();
}

void AnimatorController::SetController(torvane::ControllerConstant* constant, UInt32 byteSize, NameTable names,
                                       AnimationClipVector clips)
{
    // The old set was built from the constant and clips replaced below; the next GetClipBindingSet
    // builds one from the new ones.
    DropClipBindingSet();
    m_Controller = constant;
    m_ControllerSize = byteSize;
    m_TOS = std::move(names);
    m_AnimationClips = std::move(clips);
}

/*
 * Binds an object's avatar and controller to its Transforms and renderers, and owns the memory and
 * playables that evaluation needs. Rebind is the main path: it clears the old state, then binds
 * the avatar, the clips and the controller's playable in that order, since later steps read what
 * earlier ones made. ClearRuntime undoes this when assets change, the object is deactivated or the
 * root playable is replaced, and EnsureBound binds again on demand. The avatar half and the
 * controller half are released separately, so a graph change can rebuild the second alone.
 * Renderer events maintain a visibility flag beside all this.
 */
#include "Runtime/Animation/Animator/Animator.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Animation/Animator/AnimatorBindingConstant.h"
#include "Runtime/Animation/Animator/AnimatorPoseValues.h"
#include "Runtime/Animation/Animator/Avatar.h"
#include "Runtime/Animation/Animator/AvatarRootSearch.h"
#include "Runtime/Animation/Animator/AvatarTransformBinding.h"
#include "Runtime/Animation/Animator/RuntimeAnimatorController.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Runtime/AnimationMemory.h"
#include "Runtime/Animation/Runtime/AnimatorAttributeNames.h"
#include "Runtime/Animation/Runtime/ConstantRenames.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ComponentLookupVersion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"

namespace animatorcomponent
{
constexpr int kRendererClassID = 25;
constexpr int kGraphStageFixed = 0;
constexpr int kGraphStageFrame = 2;

void HandleClearRuntime(Object* receiver, int, MessageData&) { static_cast<Animator*>(receiver)->ClearRuntime(); }

void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    // The message's integer is the mask of changed parts that OnTransformChanged tests bit by bit.
    static_cast<Animator*>(receiver)->OnTransformChanged(data.data.intValue);
}

void HandleDidAddComponent(Object* receiver, int, MessageData& data)
{
    // The message carries the added component. A renderer makes the whole set be collected again,
    // as the new one has no visibility event registered yet; other components change nothing here.
    if (data.data.object != nullptr && data.data.object->IsDerivedFromClassID(kRendererClassID))
        static_cast<Animator*>(receiver)->InitializeVisibilityCulling();
}

void CollectRenderers(Transform& transform, std::vector<Renderer*>& renderers)
{
    // Depth first, the parent before its children. The query answers with one component, so an
    // object adds at most one renderer to the list.
    if (Kyvex::GameObject* gameObject = transform.GetGameObject())
        if (auto* renderer = static_cast<Renderer*>(gameObject->QueryComponentOfClass(kRendererClassID)))
            renderers.push_back(renderer);
    for (Transform* child : transform.GetChildren())
        CollectRenderers(*child, renderers);
}
} // namespace animatorcomponent

// One body serves all transfer types, which is why the cached answers are dropped even when the
// call only writes.
template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    DirectorPlayer::Transfer(transfer);
    m_EnabledOnLoopLine = GetEnabled(); // a read may have changed the flag
    transfer.SetVersion(3);
    transfer.Transfer(m_Avatar, "m_Avatar");
    m_BoundAvatarCurrent = false; // a read may have changed the reference
    ForgetFrameAnswers();         // ... and the settings
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kNeverBindableFlag);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kNeverBindableFlag);
    // Compiled for SafeReadTransfer alone, so the old flag is only ever read: the other transfers
    // neither look for it nor write it.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Before version 3 the fixed-step update was a flag of its own.
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            // A stored flag replaces the update mode; without one it is kept.
            bool animatePhysics = false;
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
            if (transfer.DidReadLastField())
                m_UpdateMode = animatePhysics ? kUpdateAnimatePhysics : kUpdateNormal;
        }
    }
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kNeverBindableFlag);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization", kNeverBindableFlag);
    transfer.Align();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Animator)

Animator::~Animator()
{
    // Much of this may already have run in CleanupBeforeDestroy. Repeating it works because the
    // releases leave null pointers behind and m_ControllerPlayable is nulled once its tree is
    // destroyed.
    ReleaseControllerBinding();
    ReleaseAvatarBinding();
    if (m_ControllerPlayable != nullptr)
        m_ControllerPlayable->DestroyTree(m_Allocator);
    m_ControllerUsers.Clear();
    m_AvatarUser.Clear();
}

void Animator::RegisterClass()
{
    RegisterClassAfterBase<Animator, DirectorPlayer>("Animator", false);
}

void Animator::InitializeClass()
{
    torvane::RegisterAvatarConstantRenames();
    torvane::RegisterControllerConstantRenames();
    torvane::InitializeAnimatorAttributeTable();
    torvane::RegisterStateConstantRename();
    // All four messages concern assets that the bindings were made from, so the runtime is dropped
    // whole instead of patched. The handler does not rebind; that waits until something needs the
    // bindings.
    for (const MessageIdentifier* message : {&kOnDidModifyAnimatorController, &kOnDidModifyMotion, &kOnDidDeleteMotion, &kOnDidModifyAvatar})
        RegisterMessageCallback(kClassID, *message, animatorcomponent::HandleClearRuntime, 0);
    RegisterMessageCallback(kClassID, kOnDidAddComponent, animatorcomponent::HandleDidAddComponent, Kyvex::Component::kClassID);
    RegisterMessageCallback(kClassID, kOnTransformChanged, animatorcomponent::HandleTransformChanged, kMessageParameterInt);
}

void Animator::CleanupClass()
{
    torvane::ClearAnimatorAttributeTable();
}

void Animator::ResetToDefaults()
{
    m_CullingMode = kCullingAlwaysAnimate;
    m_ApplyRootMotion = false;
    m_UpdateMode = kUpdateNormal;
    m_HasTransformHierarchy = true;
    ForgetFrameAnswers();
}

void Animator::AwakeAfterLoad(int mode)
{
    DirectorPlayer::AwakeAfterLoad(mode);
    // Dropped before Rebind so that the clips come from the loaded controller:
    // CollectAnimationClips prefers a root playable whenever there is one.
    m_RootPlayable = nullptr;
    ForgetFrameAnswers();
    Rebind();
    InitializeVisibilityCulling();
}

void Animator::Deactivate(int mode)
{
    DirectorPlayer::Deactivate(mode);
    // True also clears the renderers' custom properties, so animated material values do not
    // outlast the deactivation. CleanupBeforeDestroy passes false and leaves the properties as
    // they are.
    ForgetMaterialPropertyRenderers(true);
    ClearRuntime();
    RemoveRendererEvents();
}

void Animator::CleanupBeforeDestroy()
{
    m_AvatarUser.Clear();
    m_ControllerUsers.Clear();
    // Runs while both playable pointers are still valid, since it releases resources through them;
    // the controller's tree is destroyed only afterwards.
    ClearRuntime();
    if (m_ControllerPlayable != nullptr)
    {
        ReleaseResourcesRecursive(m_ControllerPlayable);
        // The root is often the controller playable itself. Its pointer must go too, or it would
        // dangle once the tree is destroyed.
        if (m_RootPlayable == m_ControllerPlayable)
            m_RootPlayable = nullptr;
        m_ControllerPlayable->DestroyTree(m_Allocator);
        m_ControllerPlayable = nullptr;
    }
    RemoveRendererEvents();
    ForgetMaterialPropertyRenderers(false);
    DirectorPlayer::CleanupBeforeDestroy();
}

void Animator::SetEnabled(bool enabled)
{
    // Before the managers hear of it: what they run may update the Animator.
    m_EnabledOnLoopLine = enabled;
    DirectorPlayer::SetEnabled(enabled);
}

void Animator::AddToManager()
{
    DirectorPlayer::AddToManager();
    // After the base call, because BindControllerPlayable starts playing only when the Animator
    // counts as added to its manager.
    Rebind();
}

void Animator::RemoveFromManager()
{
    DirectorPlayer::RemoveFromManager();
    // After the base call, because ClearRuntime stops the player only when the Animator is no
    // longer in its manager.
    ClearRuntime();
}

// Only unscaled time selects another clock. Physics mode reports frame time as well and differs in
// the graph stage that ApplyUpdateStage sets.
int Animator::GetTimeUpdateMode() const
{
    return m_UpdateMode == kUpdateUnscaledTime ? PlayableGraphState::kUnscaledTime : PlayableGraphState::kFrameTime;
}

void Animator::ApplyUpdateStage()
{
    if (PlayableGraphState* graph = GetGraphState())
        graph->SetStage(m_UpdateMode == kUpdateAnimatePhysics ? animatorcomponent::kGraphStageFixed : animatorcomponent::kGraphStageFrame);
}

void Animator::ClearRuntime()
{
    // Listeners are told first, while the bindings they may know about still exist.
    InvokeEvent(kObjectEventAnimatorCleared);
    // An evaluation job may still be using the memory released below, so it must finish before
    // anything is freed.
    if (m_EvaluationFence.HasGroup())
        SyncJobFence(m_EvaluationFence);
    ReleaseAvatarBinding();
    ReleaseControllerBinding();
    ReleaseControllerPlayableResources();
    if (m_RootPlayable != nullptr)
        m_RootPlayable->DestroyStateMachineBehaviours();
    // An Animator still in its manager keeps its graph playing through a clear, for instance after
    // an asset changed, and BindControllerPlayable then finds the graph and does not call Play
    // again.
    if (!IsAddedToManager())
        Stop();
    // Leaving the users' lists comes last; Rebind and BindController register again with whatever
    // assets they then find.
    m_ControllerUsers.Clear();
    m_AvatarUser.Clear();
}

void Animator::ReleaseAvatarBinding()
{
    AvatarTransformBinding::Destroy(m_TransformBinding, m_BindingAllocator);
    if (m_OwnsDefaultConstant)
        torvane::DestroyAvatarConstant(const_cast<torvane::AvatarConstant*>(m_AvatarConstant), m_BindingAllocator);
    torvane::DestroyAvatarMemory(m_AvatarMemory, m_BindingAllocator);
    m_BindingAllocator.Deallocate(m_AvatarInput);
    torvane::DestroyAvatarEvalOutput(m_EvaluationOutput, m_BindingAllocator);
    torvane::DestroyAvatarEvalWorkspace(m_AvatarWorkspace, m_BindingAllocator);
    m_TransformBinding = nullptr;
    m_AvatarConstant = nullptr;
    m_BoundAvatarCurrent = false;
    m_BoundHuman = false;
    m_BoundMovesRoot = false;
    m_AvatarMemory = nullptr;
    m_AvatarMemorySize = 0;
    m_AvatarInput = nullptr;
    m_EvaluationOutput = nullptr;
    m_AvatarWorkspace = nullptr;
    m_AvatarRoot = nullptr;
    m_OwnsDefaultConstant = false;
    m_Bound = false;
    ForgetFrameAnswers();
}

// Kept apart from ReleaseControllerBinding because BindController replaces these records while it
// still needs the clips it has just collected in m_Clips.
void Animator::DestroyControllerBindingRecords()
{
    torvane::DestroyAnimationClipSetMemory(m_ClipSetMemory, m_ControllerAllocator);
    AnimatorBindingConstant::Destroy(m_BindingConstant, m_ControllerAllocator);
    // A set built from loose clips is owned here; one obtained from a controller stays the
    // controller's.
    if (m_OwnsClipBindingSet)
        ClipBindingSet::Destroy(m_ClipBindingSet, m_ControllerAllocator);
    m_ClipSetMemory = nullptr;
    m_BindingConstant = nullptr;
    m_WritesBoundValues = false;
    m_ClipBindingSet = nullptr;
    m_OwnsClipBindingSet = false;
    ForgetFrameAnswers();
}

void Animator::ReleaseControllerBinding()
{
    m_Clips.clear();
    DestroyControllerBindingRecords();
    // The constant points into the workspace and clip set just given up, so it is emptied with
    // them. Its null values then tell later code that nothing is bound.
    m_EvaluationConstant = AnimationEvaluationConstant();
}

void Animator::ReleaseControllerPlayableResources()
{
    if (m_RootPlayable != nullptr)
        m_RootPlayable->DeallocateAnimationMemory();
    if (m_ControllerPlayable != nullptr)
    {
        m_ControllerPlayable->ReleaseResources();
        // The playable itself is kept for the next bind. Its null controller marks the cleared
        // state, in which OnGraphTopologyChanged does nothing.
        m_ControllerPlayable->SetController(nullptr);
    }
}

// Kept until a component query anywhere may answer otherwise (a component
// added, removed or moved, an owner changed): a steady frame reads none of
// the object's component list. No answer (no object, no Transform) is
// looked up every time.
Transform* Animator::GetOwnTransform() const
{
    // Read before the lookup: if the version moves on meanwhile, the older number is stored and
    // the next call asks again.
    const int32_t version = Kyvex::g_ComponentLookupVersion.load(std::memory_order_relaxed);
    if (m_OwnTransform != nullptr && m_OwnTransformLookupVersion == version)
        return m_OwnTransform;
    m_OwnTransform = GetGameObject() ? GetGameObject()->QueryComponent<Transform>() : nullptr;
    m_OwnTransformLookupVersion = version;
    return m_OwnTransform;
}

Avatar* Animator::GetAvatar() const
{
    return m_Avatar.Resolve();
}

bool Animator::IsHuman() const
{
    const Avatar* avatar = GetAvatar();
    return avatar != nullptr && avatar->IsHuman();
}

const torvane::AvatarConstant* Animator::GetAvatarConstant()
{
    EnsureBound();
    return m_AvatarConstant;
}

// The result points into the controller playable, so it must not be kept beyond that playable's
// life. It is null without a playable or without a controller that resolves.
const std::vector<int>* Animator::GetStateMachineBehaviours() const
{
    if (m_ControllerPlayable == nullptr || m_Controller.Resolve() == nullptr)
        return nullptr;
    return &m_ControllerPlayable->GetStateMachineBehaviours();
}

void Animator::Rebind()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    // An inactive object returns before the clear, so a call on one neither binds nor releases
    // anything.
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    ClearRuntime();
    Avatar* avatar = GetAvatar();
    if (avatar != nullptr)
        m_AvatarUser.SetTarget(avatar->GetUsers());
    // The order is fixed: BindController requires m_Bound and the avatar's constant, the playable
    // is configured from the evaluation constant, and the material renderers are found through the
    // binding constant.
    BindAvatar(avatar != nullptr ? avatar->GetAsset() : nullptr);
    BindController();
    BindControllerPlayable();
    CollectMaterialPropertyRenderers();
}

void Animator::BindAvatar(const torvane::AvatarConstant* constant)
{
    Transform* own = GetOwnTransform();
    // Without a Transform m_Bound stays false, which makes BindController return at once as well.
    if (own == nullptr)
        return;
    if (constant == nullptr)
    {
        // An empty constant lets the code below run without null checks for a missing avatar. Its
        // root motion bone index of -1 means that no bone drives the root.
        constant = torvane::CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, torvane::math::xform(),
                                                 m_BindingAllocator);
        m_OwnsDefaultConstant = true;
    }
    m_AvatarConstant = constant;
    // The frame's checks ask whether the avatar is human without looking it
    // up, as long as the reference is still the one bound.
    m_BoundAvatarCurrent = true;
    m_BoundHuman = constant->IsHuman();
    // For a generic avatar the bone index decides: 0 is a valid bone and gives true, -1 gives
    // false. A human avatar gives true whatever the index.
    m_BoundMovesRoot = m_BoundHuman || constant->m_RootMotionBoneIndex != -1;
    m_AvatarMemory = torvane::CreateAvatarMemory(constant, m_BindingAllocator);
    m_AvatarInput = torvane::CreateAvatarEvalInput(*constant, m_BindingAllocator);
    m_AvatarWorkspace = torvane::CreateAvatarEvalWorkspace(*constant, m_BindingAllocator);
    m_EvaluationOutput = torvane::CreateAvatarEvalOutput(*constant, m_HasTransformHierarchy, m_ApplyRootMotion, m_BindingAllocator);
    if (m_AvatarInput != nullptr)
        m_AvatarInput->animatorSetting = m_LinearVelocityBlending;
    // The object's own Transform is the fallback root. The search runs only for a real avatar with
    // a skeleton, and its result counts only when it finds something.
    m_AvatarRoot = own;
    if (!m_OwnsDefaultConstant && !constant->m_AvatarSkeleton.IsNull())
        if (Transform* found = avatarroot::FindAvatarRoot(*constant->m_AvatarSkeleton, constant->m_SkeletonNameIDArray.begin(), *own,
                                                          m_HasTransformHierarchy))
            m_AvatarRoot = found;
    m_TransformBinding = m_HasTransformHierarchy ? AvatarTransformBinding::BindHierarchy(*m_AvatarRoot, *constant, m_BindingAllocator)
                                                 : AvatarTransformBinding::BindExposedTransforms(*own, *constant, m_BindingAllocator);
    // All three bits are passed to fill the avatar's transform from the scene: changes made before
    // m_AvatarMemory existed were ignored by OnTransformChanged.
    OnTransformChanged(int(kPositionChanged | kRotationChanged | kScaleChanged));
    m_Bound = true;
    ForgetFrameAnswers();
}

void Animator::OnTransformChanged(int changeMask)
{
    Transform* own = GetOwnTransform();
    if (m_AvatarMemory == nullptr || own == nullptr)
        return;
    // Only the flagged parts are copied, so a pure position change rewrites t and leaves q and s.
    // The fourth component is 0 for position and 1 for scale.
    torvane::math::xform& x = m_AvatarMemory->m_AvatarX;
    if (changeMask & kPositionChanged)
        x.t = PoseFloat4(own->GetPosition(), 0.0f);
    if (changeMask & kRotationChanged)
        x.q = PoseFloat4(own->GetRotation());
    if (changeMask & kScaleChanged)
        x.s = PoseFloat4(own->GetWorldScaleLossy(), 1.0f);
}

void Animator::CollectAnimationClips()
{
    // The list is reused until ReleaseControllerBinding clears it, so a caller wanting fresh clips
    // must release first.
    if (!m_Clips.empty())
        return;
    ForgetFrameAnswers();
    if (m_RootPlayable != nullptr)
        m_RootPlayable->CollectAnimationClips(m_Clips);
    else if (RuntimeAnimatorController* controller = m_Controller.Resolve())
        for (const PPtr<AnimationClip>& clip : controller->GetAnimationClips())
            m_Clips.push_back(clip.Resolve());
}

void Animator::BindController()
{
    if (!m_Bound)
        return;
    RuntimeAnimatorController* controller = m_Controller.Resolve();
    CollectAnimationClips();
    const torvane::ControllerConstant* constant = nullptr;
    ClipBindingSet* set = nullptr;
    bool ownSet = false;
    if (controller != nullptr)
    {
        constant = controller->GetControllerConstant();
        ObjectUserList::AddUser(m_ControllerUsers, controller->GetUsers());
        set = controller->GetClipBindingSet();
    }
    else
    {
        // With neither a controller nor a root playable there is nothing to bind, and
        // m_BindingConstant stays as it was.
        if (m_RootPlayable == nullptr)
            return;
        set = ClipBindingSet::BuildForClips(m_Clips, m_ControllerAllocator);
        ownSet = set != nullptr;
        m_RootPlayable->RegisterUsers(m_ControllerUsers);
        for (const AnimationClip* clip : m_Clips)
            if (clip != nullptr) // the clip's user list is bookkeeping, not clip data
                ObjectUserList::AddUser(m_ControllerUsers, const_cast<AnimationClip*>(clip)->GetUsers());
    }
    if (set == nullptr)
        return;
    // This must come before the ownership flag is set: it uses the old flag to decide whether to
    // free the old set, then resets it to false.
    DestroyControllerBindingRecords();
    m_OwnsClipBindingSet = ownSet;
    BindClipBindingSet(constant, *set);
    FillEvaluationConstant();
}

const AnimatorEvaluationWorkspace* Animator::GetEvaluationWorkspace() const
{
    return m_BindingConstant != nullptr ? &m_BindingConstant->GetWorkspace() : nullptr;
}

void Animator::BindClipBindingSet(const torvane::ControllerConstant* controller, ClipBindingSet& set)
{
    ForgetFrameAnswers();
    m_ClipBindingSet = &set;
    // The set is already stored at this point, but m_BindingConstant stays null. That null, not
    // the set, is what EnsureBound treats as unbound.
    if (m_AvatarRoot == nullptr || set.clipSet == nullptr)
        return;
    const bool allow = m_AllowConstantClipSamplingOptimization;
    if (m_HasTransformHierarchy)
        m_BindingConstant = AnimatorBindingConstant::BindHierarchy(set, *m_AvatarRoot, *m_AvatarConstant, controller, allow,
                                                                   m_ControllerAllocator);
    else if (m_TransformBinding != nullptr)
        m_BindingConstant = AnimatorBindingConstant::BindOptimized(set, *m_AvatarRoot, *m_AvatarConstant, controller,
                                                                   *m_TransformBinding, allow, m_ControllerAllocator);
    if (m_BindingConstant == nullptr)
        return;
    m_WritesBoundValues =
        !m_BindingConstant->GetFloatTargets().empty() || !m_BindingConstant->GetObjectReferenceTargets().empty();
    // With every constant binding dropped, a clip samples only the curves it animates.
    m_ClipSetMemory = torvane::CreateAnimationClipSetMemory(*set.clipSet, m_BindingConstant->AllConstantsSkipped(),
                                                            m_ControllerAllocator);
    // BindAvatar made the output before the clips were known. Root motion curves in a clip call
    // for a motion record even when the avatar itself is neither human nor has a root bone.
    ReplaceMotionOutput(m_AvatarConstant->IsHuman() || m_AvatarConstant->m_RootMotionBoneIndex != -1 ||
                        set.clipSet->hasRootMotionCurves != 0);
    const AnimatorEvaluationWorkspace& workspace = m_BindingConstant->GetWorkspace();
    if (m_EvaluationOutput == nullptr || workspace.values == nullptr)
        return;
    // The arrays made with the output are replaced by ones shaped like the workspace's values,
    // because evaluation indexes both alike. Copying the defaults in gives every slot a value
    // before the first evaluation.
    torvane::DestroyValueArray(m_EvaluationOutput->values, m_BindingAllocator);
    torvane::DestroyValueArrayMask(m_EvaluationOutput->mask, m_BindingAllocator);
    m_EvaluationOutput->values = torvane::CreateValueArray(*workspace.values, m_BindingAllocator);
    m_EvaluationOutput->mask = torvane::CreateValueArrayMask(*workspace.values, m_BindingAllocator);
    if (m_EvaluationOutput->values != nullptr)
        torvane::CopyValueArray(*workspace.defaultValues, *m_EvaluationOutput->values);
}

void Animator::ReplaceMotionOutput(bool needsMotion)
{
    if (m_EvaluationOutput == nullptr)
        return;
    m_BindingAllocator.Deallocate(m_EvaluationOutput->motion);
    // Nulled before the early return, so an output that needs no motion does not keep a pointer to
    // freed memory.
    m_EvaluationOutput->motion = nullptr;
    if (!needsMotion)
        return;
    m_EvaluationOutput->motion = torvane::memory::NewRecord<torvane::PlayableMotionOutput>(m_BindingAllocator);
    if (m_EvaluationOutput->motion != nullptr)
        torvane::InitPlayableMotionOutput(*m_EvaluationOutput->motion);
}

void Animator::FillEvaluationConstant()
{
    // Starting from an empty constant means that an early return leaves null values, which callers
    // read as "do not allocate yet".
    m_EvaluationConstant = AnimationEvaluationConstant();
    if (m_BindingConstant == nullptr || m_BindingConstant->GetWorkspace().values == nullptr)
        return;
    const AnimatorEvaluationWorkspace& workspace = m_BindingConstant->GetWorkspace();
    const torvane::AnimationClipSet& clips = *workspace.clipSet;
    m_EvaluationConstant.clipSet = &clips;
    m_EvaluationConstant.values = workspace.values;
    m_EvaluationConstant.defaultValues = workspace.defaultValues;
    // The evaluation output, like every playable's, is made from the
    // workspace's values, as the defaults are.
    m_EvaluationConstant.outputsShapedAsDefaults = true;
    m_EvaluationConstant.humanoid = IsHuman();
    m_EvaluationConstant.rootMotionNode = m_AvatarConstant->m_RootMotionBoneIndex != -1;
    // Humanoids are excluded here even with a root bone. With bone index 3, a generic avatar gets
    // rootMotionNode and rootMotion both true, a humanoid gets true and false.
    m_EvaluationConstant.rootMotion =
        !m_EvaluationConstant.humanoid && (m_EvaluationConstant.rootMotionNode || clips.hasRootMotionCurves != 0);
}

void Animator::BindControllerPlayable()
{
    ForgetFrameAnswers();
    if (RuntimeAnimatorController* controller = m_Controller.Resolve())
    {
        // ClearRuntime strips the playable but does not destroy it, so later binds reuse the same
        // one and its place in the graph.
        if (m_ControllerPlayable == nullptr)
            m_ControllerPlayable = CreateAnimationPlayable<AnimatorControllerPlayable>(m_Allocator);
        if (m_ControllerPlayable != nullptr)
        {
            m_ControllerPlayable->SetController(controller);
            StateMachineBehaviourDispatcher& dispatcher = m_ControllerPlayable->GetBehaviourDispatcher();
            dispatcher.animator = this;
            dispatcher.controllerPlayableObject = m_ControllerPlayable->GetManagedObject();
            // A graph already playing it keeps playing (this may run inside its prepare walk).
            if (IsAddedToManager() && GetGraphState() == nullptr)
                Play(m_ControllerPlayable, nullptr);
            // Follows SetController because the layer mixer is asked of the playable. The root is
            // then switched to this playable, replacing any earlier root.
            ConfigureLayerMixer();
            m_RootPlayable = m_ControllerPlayable;
        }
    }
    FillEvaluationConstant();
    // Without a controller, a root given through SetRootPlayable is still in place and is served
    // by the steps below.
    if (m_RootPlayable == nullptr)
        return;
    m_RootPlayable->CreateStateMachineBehaviours(this);
    // A playable allocates once: never before the bindings give it its slots.
    if (m_EvaluationConstant.values != nullptr)
        AllocateAnimationMemoryRecursive(m_RootPlayable, m_EvaluationConstant);
}

void Animator::ConfigureLayerMixer()
{
    AnimationLayerMixerPlayable* mixer = m_ControllerPlayable->GetLayerMixer();
    if (mixer == nullptr || m_EvaluationConstant.clipSet == nullptr)
        return;
    // m_BindingConstant needs no null check: the clip set tested above is filled in only when the
    // binding constant exists.
    const AnimatorEvaluationWorkspace& workspace = m_BindingConstant->GetWorkspace();
    const torvane::AnimationClipSet& clips = *m_EvaluationConstant.clipSet;
    const bool humanoid = IsHuman();
    for (int layer = 0; layer < mixer->GetInputCount() && layer < mixer->GetLayerCount(); ++layer)
    {
        AnimationLayerInfo& info = mixer->GetLayer(layer);
        // Guards both the flag lookup and the controller's layer array. With two known layers,
        // layer 2 takes root motion by default and gets no human mask.
        const bool known = size_t(layer) < workspace.layerHasRootMotionBone.size();
        info.takeRootMotion = known ? workspace.layerHasRootMotionBone[size_t(layer)] : true;
        // A mask that keeps every value is left out: intersecting with it every frame would change nothing.
        const torvane::ValueArrayMask* mask =
            clips.layerMasks != nullptr && UInt32(layer) < clips.layerCount ? clips.layerMasks[layer] : nullptr;
        info.valueMask = mask != nullptr && !torvane::IsValueArrayMaskFull(*mask) ? mask : nullptr;
        info.humanMask = humanoid && known ? &workspace.controller->m_LayerArray[layer]->m_BodyMask : nullptr;
    }
}

void Animator::CollectMaterialPropertyRenderers()
{
    ForgetMaterialPropertyRenderers(false);
    if (m_BindingConstant == nullptr)
        return;
    for (const GenericCurveTarget& target : m_BindingConstant->GetFloatTargets())
        if (target.kind == kRendererMaterialPropertyBinding)
            if (Renderer* renderer = dynamic_cast<Renderer*>(target.targetObject);
                renderer != nullptr && !renderer->HasEvent(OnMaterialPropertyRendererEvent, this))
            {
                renderer->AddEvent(OnMaterialPropertyRendererEvent, this);
                m_MaterialPropertyRenderers.push_back(renderer);
            }
}

void Animator::ForgetMaterialPropertyRenderers(bool clearProperties)
{
    for (Renderer* renderer : m_MaterialPropertyRenderers)
    {
        // The event carries this Animator's address, so it has to be removed before the list that
        // remembers the renderer is cleared.
        renderer->RemoveEvent(OnMaterialPropertyRendererEvent, this);
        if (clearProperties)
            renderer->ClearCustomProperties();
    }
    m_MaterialPropertyRenderers.clear();
}

void Animator::OnMaterialPropertyRendererEvent(void* userData, Object* sender, int event)
{
    // A renderer about to be destroyed is taken off the list, so that
    // ForgetMaterialPropertyRenderers does not later call into a dead object.
    if (event == kObjectEventWillDestroy)
        std::erase(static_cast<Animator*>(userData)->m_MaterialPropertyRenderers, static_cast<Renderer*>(sender));
}

void Animator::SetRootPlayable(AnimationPlayable* playable)
{
    if (playable == m_RootPlayable)
        return;
    // If the new root already plays the component's own controller, the reference is dropped.
    // Otherwise the next bind would create a separate controller playable and make it the root in
    // place of the one given.
    if (playable != nullptr && playable->GetAsset() != nullptr && playable->GetAsset() == m_Controller.Resolve())
        m_Controller = PPtr<RuntimeAnimatorController>();
    m_RootPlayable = playable;
    ClearRuntime();
}

void Animator::SupportedMessagesDidChange(unsigned mask)
{
    DirectorPlayer::SupportedMessagesDidChange(mask);
    ForgetFrameAnswers();
}

void Animator::OnGraphTopologyChanged(FrameData&, Playable*, int)
{
    ForgetFrameAnswers();
    if (m_ControllerPlayable != nullptr && m_ControllerPlayable->GetController() == nullptr)
        return;
    if (m_RootPlayable == nullptr)
        return;
    if (!m_Bound)
        Rebind();
    else if (m_RootPlayable->NeedsBindingRebuild() || m_BindingConstant == nullptr)
    {
        // Has to precede the release, which destroys the binding constant that knows which object
        // each value belongs to.
        WriteBoundValuesBack();
        ReleaseControllerBinding();
        ReleaseControllerPlayableResources();
        BindController();
        BindControllerPlayable();
    }
    // Also reached when no rebuild was needed, so that playables newly connected to the tree get
    // their memory.
    if (m_EvaluationConstant.values != nullptr)
        AllocateAnimationMemoryRecursive(m_RootPlayable, m_EvaluationConstant);
}

void Animator::WriteBoundValuesBack()
{
    if (m_BindingConstant == nullptr)
        return;
    if (m_EvaluationOutput != nullptr && m_EvaluationOutput->values != nullptr)
    {
        // Floats and object references receive the last evaluated output, whereas the Transforms
        // below receive the workspace's defaults.
        m_BindingConstant->WriteFloats(*m_EvaluationOutput->values);
        m_BindingConstant->WriteObjectReferences(*m_EvaluationOutput->values);
    }
    if (IsHuman() && m_TransformBinding != nullptr && m_TransformBinding->GetPose() != nullptr)
        m_TransformBinding->WriteSkeletonPose(*m_TransformBinding->GetPose(), 0);
    if (const torvane::ValueArray* defaults = m_BindingConstant->GetWorkspace().defaultValues)
        m_BindingConstant->WriteTransforms(*defaults, nullptr);
    // Flushed once after all the writes, so the changes are announced together.
    if (Transform* own = GetOwnTransform())
        FlushTransformChanges(*own);
}

// Failure is not remembered: while the object is inactive or has no clips to bind, each call tries
// Rebind again and returns false.
bool Animator::EnsureBound()
{
    if (!m_Bound || m_BindingConstant == nullptr)
        Rebind();
    return m_Bound && m_BindingConstant != nullptr;
}

// --- Visibility culling ---

void Animator::SetCullingMode(int mode)
{
    m_CullingMode = mode;
    InitializeVisibilityCulling();
}

void Animator::RemoveRendererEvents()
{
    for (Renderer* renderer : m_Renderers)
        renderer->RemoveEvent(OnRendererEvent, this);
    m_Renderers.clear();
}

void Animator::InitializeVisibilityCulling()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // The old events go first, so calling this repeatedly leaves no renderer registered twice.
    RemoveRendererEvents();
    if (m_CullingMode == kCullingAlwaysAnimate)
    {
        // This mode needs no renderer events: the flag is simply fixed at true.
        m_Visible = true;
        return;
    }
    if (Transform* transform = gameObject->QueryComponent<Transform>())
        animatorcomponent::CollectRenderers(*transform, m_Renderers);
    for (Renderer* renderer : m_Renderers)
        renderer->AddEvent(OnRendererEvent, this);
    // With no renderers no event would ever arrive, so the flag is set here. With some, it keeps
    // its earlier value until one of them reports.
    if (m_Renderers.empty())
        m_Visible = false;
}

bool Animator::AnyRendererVisible() const
{
    return std::any_of(m_Renderers.begin(), m_Renderers.end(),
                       [](const Renderer* renderer) { return renderer->GetSceneHandle() != -1 && renderer->IsVisibleInScene(); });
}

void Animator::OnRendererEvent(void* userData, Object* sender, int event)
{
    auto& animator = *static_cast<Animator*>(userData);
    // One visible renderer settles the answer. One going out of view does not, as another of the
    // set may still be seen, so the rest are scanned.
    if (event == kObjectEventBecameVisible)
        animator.SetVisibleRenderers(true);
    else if (event == kObjectEventBecameInvisible)
        animator.SetVisibleRenderers(animator.AnyRendererVisible());
    else if (event == kObjectEventWillDestroy)
    {
        std::vector<Renderer*>& renderers = animator.m_Renderers;
        auto found = std::find(renderers.begin(), renderers.end(), static_cast<Renderer*>(sender));
        if (found != renderers.end())
        {
            *found = renderers.back();
            // The last entry fills the gap, as order does not matter: removing A from A, B, C
            // leaves C, B. This is done before the scan so that the dying renderer is not counted.
            renderers.pop_back();
        }
        animator.SetVisibleRenderers(animator.AnyRendererVisible());
    }
}

void Animator::SetVisibleRenderers(bool visible)
{
    const bool wasVisible = m_Visible;
    m_Visible = visible;
    // Renderers become visible inside a camera's culling: the catch-up
    // evaluation is queued, not run there.
    if (!wasVisible && visible && IsInPlayMode())
        QueueCatchUp();
}

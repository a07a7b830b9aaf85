// The Animator's frame update: the director calls the controller pass and
// the pose pass with every Animator of the stage. The controller pass
// evaluates the graphs in one job group, then fires the animation events and
// applies the root motion on the main thread; the pose pass runs the IK
// layers of the humanoids, writes the poses in job groups and then the
// floats, object references and transform notifications on the main thread.
#include <algorithm>
#include <memory>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorBindingConstant.h"
#include "Runtime/Animation/Animator/AnimatorPoseValues.h"
#include "Runtime/Animation/Animator/AvatarTransformBinding.h"
#include "Runtime/Animation/Animator/RuntimeAnimatorController.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/AnimationEvents.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Runtime/AnimationMemory.h"
#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/PlayableMotionOutput.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Objects/AnimatorMoveData.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/Transform/Transform.h"

namespace animatorupdate
{
using namespace torvane::math;

constexpr int kControllerStageFixed = 0;
constexpr int kPoseStageFixed = 1;
constexpr int kControllerStageFrame = 3;
constexpr int kPoseStageFrame = 4;
constexpr size_t kStackJobEntries = 124;

// The avatar workspace's flags.
constexpr int kFirstPass = 0;
constexpr int kIKPending = 1;
constexpr int kPoseWritePending = 2;

typedef void (*AnimatorJob)(Animator& animator);

struct JobEntry
{
    AnimatorJob function;
    Animator* animator;
};

void RunJobEntry(void* userData, uint32_t index)
{
    JobEntry& entry = static_cast<JobEntry*>(userData)[index];
    entry.function(*entry.animator);
}

// The job entries of one call: on the stack for the common stage sizes.
class JobEntries
{
public:
    explicit JobEntries(size_t capacity)
    {
        if (capacity > kStackJobEntries)
        {
            m_Heap.reset(new JobEntry[capacity]);
            m_Entries = m_Heap.get();
        }
    }
    // One job per Animator of `animators`, all waited for.
    void Run(AnimatorJob function, const std::vector<Animator*>& animators)
    {
        uint32_t count = 0;
        for (Animator* animator : animators)
            if (animator->IsBound() && animator->GetBindingConstant() != nullptr)
                m_Entries[count++] = {function, animator};
        if (count == 0)
            return;
        if (!IsJobSchedulerCreated())
        {
            for (uint32_t i = 0; i < count; ++i)
                RunJobEntry(m_Entries, i);
            return;
        }
        JobFence fence;
        ScheduleJobForEach(fence, RunJobEntry, m_Entries, count, nullptr, JobScheduleNoDefaultDependency);
        SyncJobFence(fence);
    }

private:
    alignas(16) JobEntry m_Stack[kStackJobEntries];
    std::unique_ptr<JobEntry[]> m_Heap;
    JobEntry* m_Entries = m_Stack;
};

// Keeps immediate destruction forbidden while scripts run, restoring what
// the caller had.
class ForbidDestroyImmediate
{
public:
    ForbidDestroyImmediate() : m_Previous(IsDestroyImmediateForbidden()) { SetDestroyImmediateForbidden(true); }
    ~ForbidDestroyImmediate() { SetDestroyImmediateForbidden(m_Previous); }
    ForbidDestroyImmediate(const ForbidDestroyImmediate&) = delete;
    ForbidDestroyImmediate& operator=(const ForbidDestroyImmediate&) = delete;

private:
    bool m_Previous;
};

float GraphDelta(const PlayableGraphState* graph)
{
    return graph != nullptr ? float(graph->frame.time - graph->frame.lastTime) : 0.0f;
}

float UnscaledFrameDelta()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetUnscaledDeltaTime()) : 0.0f;
}

float4 Normalized(const float4& q)
{
    return Dot(q, q) > 0.0f ? QuatNormalize(q) : QuatIdentity();
}

// Animators whose queued catch-up has not run yet, by instance ID (an
// Animator destroyed meanwhile resolves to nothing).
std::vector<int>& CatchUpQueue()
{
    static std::vector<int> queue;
    return queue;
}
} // namespace animatorupdate

void Animator::CollectStageCallbacks(DirectorArray<DirectorStageRequest>& requests)
{
    const bool fixed = m_UpdateMode == kUpdateAnimatePhysics;
    requests.push_back({UpdateControllerStage, fixed ? animatorupdate::kControllerStageFixed : animatorupdate::kControllerStageFrame});
    requests.push_back({UpdatePoseStage, fixed ? animatorupdate::kPoseStageFixed : animatorupdate::kPoseStageFrame});
}

void Animator::UpdateControllerStage(PlayableBindingList& bindings)
{
    RunQueuedCatchUps();
    UpdateAnimators(bindings, true, false, false);
}

void Animator::UpdatePoseStage(PlayableBindingList& bindings)
{
    RunQueuedCatchUps();
    UpdateAnimators(bindings, false, true, false);
}

void Animator::UpdateAnimators(PlayableBindingList& bindings, bool controllerPass, bool posePass, bool force)
{
    using namespace animatorupdate;
    // Each Animator's own graph delta, so that a scaled graph stands still
    // at time scale 0 even when an unscaled one comes first in the list.
    const float unscaled = UnscaledFrameDelta();
    const bool playing = IsInPlayMode();
    std::vector<std::pair<Animator*, float>> members;
    members.reserve(bindings.size());
    for (PlayableBinding& binding : bindings)
    {
        auto* animator = static_cast<Animator*>(binding.player);
        const float delta = animator->m_UpdateMode == kUpdateUnscaledTime && playing ? unscaled : GraphDelta(binding.graph);
        if (controllerPass)
            animator->SetRootPlayable(static_cast<AnimationPlayable*>(binding.root));
        members.push_back({animator, delta});
    }
    JobEntries jobs(members.size());

    if (controllerPass)
    {
        std::vector<Animator*> pass;
        for (auto [animator, delta] : members)
        {
            if (!animator->GetEnabled() && !force)
                continue;
            if (!animator->EnsureBound())
                continue;
            if (animator->m_CullingMode != kCullingCompletely || animator->m_AvatarMemory->m_FirstEval || animator->m_Visible)
            {
                pass.push_back(animator);
                animator->UpdateAvatarInput(delta);
                if (animator->m_EvaluationFence.HasGroup())
                    SyncJobFence(animator->m_EvaluationFence);
                animator->m_AvatarMemory->m_SkeletonPoseOutputReady = false;
                if (force)
                    animator->UpdateControllerPlayable(animator->m_AvatarInput->timeStep);
            }
        }
        jobs.Run(EvaluateJob, pass);
        {
            ForbidDestroyImmediate forbid;
            for (Animator* animator : pass)
                if (animator->IsBound())
                    animator->FireAnimationEvents();
        }
        for (Animator* animator : pass)
            if (animator->IsBound() && animator->m_BindingConstant != nullptr)
            {
                animator->ApplyRootMotion();
                for (AnimatorControllerPlayable* playable : animator->m_ControllerPlayables)
                    playable->MarkEvaluated();
            }
    }

    if (posePass)
    {
        std::vector<Animator*> visible;
        std::vector<Animator*> human;
        int layerCount = 0;
        for (auto [animator, delta] : members)
        {
            if ((!animator->GetEnabled() && !force) || !animator->EnsureBound() || !animator->m_Visible)
                continue;
            visible.push_back(animator);
            if (animator->m_ControllerPlayables.empty())
                animator->CollectControllerPlayables();
            for (AnimatorControllerPlayable* playable : animator->m_ControllerPlayables)
                layerCount = std::max(layerCount, playable->GetLayerCount());
            bool* flags = animator->m_AvatarWorkspace->flags;
            if (animator->IsHuman())
            {
                human.push_back(animator);
                flags[kFirstPass] = true;
                flags[kIKPending] = true;
            }
            flags[kPoseWritePending] = true;
        }
        jobs.Run(WritePoseJob, human);
        // Each IK layer of a humanoid: "OnAnimatorIK", then the pose written again.
        for (int layer = 0; layer < layerCount && !human.empty(); ++layer)
        {
            for (Animator* animator : human)
            {
                if (!animator->IsBound() || animator->m_AvatarWorkspace == nullptr)
                    continue;
                const bool ik = animator->HasIKPass(layer);
                if (ik)
                    animator->SendAnimatorIK(layer);
                if (animator->m_AvatarWorkspace == nullptr) // cleared by the script
                    continue;
                bool* flags = animator->m_AvatarWorkspace->flags;
                flags[kFirstPass] = false;
                flags[kIKPending] = ik;
                flags[kPoseWritePending] = ik;
            }
            jobs.Run(WritePoseJob, human);
        }
        jobs.Run(WritePoseJob, visible);
        ForbidDestroyImmediate forbid;
        for (Animator* animator : visible)
        {
            Kyvex::GameObject* gameObject = animator->GetGameObject();
            if (gameObject == nullptr || !gameObject->IsActive() || !animator->IsBound() || animator->m_BindingConstant == nullptr)
                continue;
            animator->WriteBoundValues();
            // The first evaluation is over once time has moved.
            const auto member = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == animator; });
            if (animator->m_AvatarMemory != nullptr && member->second != 0.0f)
                animator->m_AvatarMemory->m_FirstEval = false;
        }
    }
}

void Animator::UpdateAvatarInput(float delta)
{
    m_AvatarInput->timeStep = m_Speed * delta;
    m_AvatarInput->animatorSetting = m_LinearVelocityBlending;
}

void Animator::UpdateControllerPlayable(float delta)
{
    if (m_ControllerPlayable == nullptr)
        return;
    torvane::ControllerMemory* memory = m_ControllerPlayable->GetControllerMemory();
    if (memory != nullptr && memory->m_FirstEval == 0 && (delta != 0.0f || !GetEnabled()))
        memory->m_FirstEval = 1;
    m_ControllerPlayable->UpdateStateMachines(delta);
    if (m_EvaluationConstant.values != nullptr)
        AllocateAnimationMemoryRecursive(m_ControllerPlayable, m_EvaluationConstant);
}

void Animator::CollectControllerPlayables()
{
    m_ControllerPlayables.clear();
    if (m_RootPlayable != nullptr)
        m_RootPlayable->CollectControllerPlayables(m_ControllerPlayables);
}

void Animator::EvaluateJob(Animator& animator)
{
    animator.EvaluateController();
    animator.m_AnimationEvents.clear();
    if (animator.m_RootPlayable != nullptr)
        animator.m_RootPlayable->CollectAnimationEvents(animator.m_AnimationEvents, 1.0f);
    animator.CollectControllerPlayables();
}

void Animator::EvaluateController()
{
    using namespace torvane::math;
    m_DeltaPosition = float4{0.0f, 0.0f, 0.0f, 0.0f};
    m_DeltaRotation = QuatIdentity();
    m_Velocity = float4{0.0f, 0.0f, 0.0f, 0.0f};
    m_AngularVelocity = float4{0.0f, 0.0f, 0.0f, 0.0f};
    AnimationPlayable* root = m_ControllerPlayable != nullptr ? m_ControllerPlayable : m_RootPlayable;
    if (root == nullptr || m_EvaluationOutput == nullptr || m_EvaluationOutput->values == nullptr)
        return;
    AnimationEvaluationInput input;
    torvane::PlayableEvalOutput view;
    view.values = m_EvaluationOutput->values;
    view.mask = m_EvaluationOutput->mask;
    view.motion = m_EvaluationOutput->motion;
    view.humanPose = m_EvaluationOutput->humanPose;
    if (!m_AvatarInput->keepAuxiliaryPose)
        view.secondHumanPose = m_EvaluationOutput->auxiliaryHumanPose;
    root->OnBindingsRebuilt(m_EvaluationConstant, nullptr);
    ClearAnimationOutput(m_EvaluationConstant, view);
    root->ProcessAnimation(m_EvaluationConstant, input, view);
    FinishAnimationOutput(m_EvaluationConstant, input, view);
    ComputeRootMotionResults();
}

// The root-motion deltas and velocities in world space, and the avatar's
// root moved by them.
void Animator::ComputeRootMotionResults()
{
    using namespace torvane::math;
    const torvane::PlayableMotionOutput* motion = m_EvaluationOutput->motion;
    const bool human = IsHuman();
    if (!(m_EvaluationConstant.humanoid || m_EvaluationConstant.rootMotion) || motion == nullptr)
        return;
    xform& avatar = m_AvatarMemory->m_AvatarX;
    const float4 rotation = animatorupdate::Normalized(avatar.q);
    const float scale = human && !m_AvatarConstant->m_Human.IsNull() ? m_AvatarConstant->m_Human->m_Scale : 1.0f;
    const float4 translation = torvane::MotionDeltaTranslation(*motion);
    m_DeltaPosition = QuatMulVec(rotation, translation * avatar.s * scale);
    m_DeltaRotation = animatorupdate::Normalized(torvane::MotionDeltaRotation(*motion));
    m_Velocity = QuatMulVec(rotation, motion->linearVelocity * avatar.s * scale);
    m_AngularVelocity = QuatMulVec(rotation, motion->angularVelocity);
    // The root now carries this frame's motion.
    avatar.t = avatar.t + QuatMulVec(avatar.q, translation * scale * avatar.s);
    avatar.q = animatorupdate::Normalized(QuatMul(avatar.q, m_DeltaRotation));
}

void Animator::FireAnimationEvents()
{
    if (m_FireEvents && m_RootPlayable != nullptr)
        for (size_t i = 0; i < m_AnimationEvents.size() && IsBound() && m_BindingConstant != nullptr; ++i)
        {
            const AnimationClipEventInfo event = m_AnimationEvents[i]; // a handler may clear the array
            AnimatorStateInfo state;
            state.shortName = SInt32(event.stateNameHash);
            state.fullPath = SInt32(event.stateFullPathHash);
            state.normalizedTime = event.time;
            state.speed = event.speed;
            AnimatorClipInfo clip{event.clipInstanceID, event.weight};
            const_cast<AnimationClip*>(event.clip)->FireAnimationEvents(*this, &state, &clip, event.previousTime, event.time,
                                                                     event.speed < 0.0f);
        }
    m_AnimationEvents.clear();
}

void Animator::ApplyRootMotion()
{
    m_InternalFlags |= kInsideRootMotion;
    Kyvex::GameObject& gameObject = *GetGameObject();
    bool handled = false;
    if (gameObject.GetSupportedMessages() & Kyvex::kHasOnAnimatorMove)
    {
        animatorupdate::ForbidDestroyImmediate forbid;
        MessageData none;
        gameObject.SendMessage(kOnAnimatorMove, none);
        handled = true;
    }
    Transform* own = GetOwnTransform();
    if (!handled && IsBound() && m_BindingConstant != nullptr && own != nullptr)
    {
        if (m_ApplyRootMotion)
            ApplyBuiltinRootMotion();
        if (m_BindingConstant->IsRootAnimated(m_ApplyRootMotion) && m_EvaluationOutput->values != nullptr)
            m_BindingConstant->WriteRootTransform(*m_EvaluationOutput->values, *own, m_ApplyRootMotion);
    }
    // What moved the object (a script, the built-in move) is where the next frame starts.
    if (m_AvatarMemory != nullptr && own != nullptr)
    {
        m_AvatarMemory->m_AvatarX.t = PoseFloat4(own->GetPosition(), 0.0f);
        m_AvatarMemory->m_AvatarX.q = PoseFloat4(own->GetRotation());
    }
    m_InternalFlags &= ~kInsideRootMotion;
}

void Animator::ApplyBuiltinRootMotion()
{
    using namespace torvane::math;
    const xform& avatar = m_AvatarMemory->m_AvatarX;
    const float4 rotation = animatorupdate::Normalized(avatar.q);
    AnimatorMoveData move;
    move.deltaPosition = PoseVector(m_DeltaPosition);
    move.rotation = PoseRotation(rotation);
    move.gravityWeight = m_EvaluationOutput->motion != nullptr ? m_EvaluationOutput->motion->verticalBakeWeight : 0.0f;
    MessageData data;
    data.type = kOnAnimatorMoveBuiltin.parameterType;
    data.data.record = &move;
    GetGameObject()->SendMessage(kOnAnimatorMoveBuiltin, data);
    if (move.handled)
        return;
    const float4 zero{0.0f, 0.0f, 0.0f, 0.0f};
    auto isZero = [&](const float4& v) { return v.x == zero.x && v.y == zero.y && v.z == zero.z; };
    if (m_BindingConstant->HasRectTransform() && isZero(m_Velocity) && isZero(m_AngularVelocity))
        return;
    GetOwnTransform()->SetPositionAndRotation(PoseVector(avatar.t), PoseRotation(rotation));
}

bool Animator::HasIKPass(int layer) const
{
    for (const AnimatorControllerPlayable* playable : m_ControllerPlayables)
    {
        if (!playable->IsValid() || playable->GetLayerCount() <= layer || playable->GetController() == nullptr)
            continue;
        const torvane::ControllerConstant* constant = playable->GetController()->GetControllerConstant();
        if (constant != nullptr && UInt32(layer) < constant->m_LayerArray.size() && constant->m_LayerArray[layer]->m_IKPass)
            return true;
    }
    return false;
}

void Animator::SendAnimatorIK(int layer)
{
    m_InternalFlags |= kInsideAnimatorIK;
    Kyvex::GameObject& gameObject = *GetGameObject();
    if (gameObject.GetSupportedMessages() & Kyvex::kHasOnAnimatorIK)
    {
        animatorupdate::ForbidDestroyImmediate forbid;
        MessageData data = MessageData::Int(layer);
        gameObject.SendMessage(kOnAnimatorIK, data);
    }
    m_InternalFlags &= ~kInsideAnimatorIK;
}

// Worker thread: this Animator's transforms through the quiet setters (the
// notifications follow on the main thread).
void Animator::WritePoseJob(Animator& animator)
{
    torvane::AvatarEvalWorkspace* workspace = animator.m_AvatarWorkspace;
    if (workspace == nullptr || !workspace->flags[animatorupdate::kPoseWritePending])
        return;
    workspace->flags[animatorupdate::kPoseWritePending] = false;
    const torvane::AvatarEvalOutput& output = *animator.m_EvaluationOutput;
    if (!animator.m_HasTransformHierarchy)
        return;
    if (animator.IsHuman() && animator.m_TransformBinding != nullptr && output.skeletonPose != nullptr)
        animator.m_TransformBinding->WriteSkeletonPose(*output.skeletonPose, 1);
    if (output.values != nullptr)
        animator.m_BindingConstant->WriteTransforms(*output.values, animator.GetOwnTransform());
}

void Animator::WriteBoundValues()
{
    const torvane::ValueArray* values = m_EvaluationOutput->values;
    if (values != nullptr)
    {
        m_BindingConstant->WriteFloats(*values);
        if (IsBound() && m_BindingConstant != nullptr)
            m_BindingConstant->WriteObjectReferences(*values);
    }
    if (m_HasTransformHierarchy)
        if (Transform* own = GetOwnTransform())
            FlushTransformChanges(*own);
}

// --- The catch-up of an Animator whose renderers became visible ---

void Animator::QueueCatchUp()
{
    const TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (delta == 0.0f || GetGraphState() == nullptr)
        return;
    m_CatchUpDelta = delta;
    if (!m_CatchUpQueued)
        animatorupdate::CatchUpQueue().push_back(GetInstanceID());
    m_CatchUpQueued = true;
}

void Animator::RunCatchUp(float delta)
{
    PlayableGraphState* graph = GetGraphState();
    if (graph == nullptr || !m_Visible || !EnsureBound())
        return;
    const bool controllerPass = m_CullingMode == kCullingCompletely || m_AvatarMemory->m_FirstEval;
    m_AvatarMemory->m_FirstEval = true;
    if (m_ControllerPlayable == nullptr)
        return;
    graph->AdvanceTime(delta);
    PlayableBindingList bindings;
    bindings.push_back(PlayableBinding{graph, this, 0, m_ControllerPlayable});
    UpdateAnimators(bindings, controllerPass, true, true);
}

void Animator::RunQueuedCatchUps()
{
    std::vector<int> queued;
    queued.swap(animatorupdate::CatchUpQueue());
    for (int instanceID : queued)
        if (Animator* animator = PPtr<Animator>::FromInstanceID(instanceID).Resolve())
        {
            animator->m_CatchUpQueued = false;
            animator->RunCatchUp(animator->m_CatchUpDelta);
        }
}

size_t Animator::QueuedCatchUpCount()
{
    return animatorupdate::CatchUpQueue().size();
}

// The humanoid steps of an Animator's frame (see AvatarEvaluationSteps.h).
#include "Runtime/Animation/Animator/AvatarEvaluationSteps.h"

#include <algorithm>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/RuntimeAnimatorController.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Runtime/AvatarEvaluation.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Objects/ForbidDestroyImmediate.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"

namespace avatarsteps
{
namespace
{
// The records the avatar steps work on; false while any is missing.
struct AvatarRecords
{
    // Borrowed from the Animator, and null where it has none. Each step builds its own set when it
    // runs and drops it on return, so no pointer is carried across a script callback that could
    // clear the binding.
    const torvane::AvatarConstant* constant = nullptr;
    torvane::AvatarEvalInput* input = nullptr;
    torvane::AvatarEvalOutput* output = nullptr;
    torvane::AvatarMemory* memory = nullptr;
    torvane::AvatarEvalWorkspace* workspace = nullptr;

    explicit AvatarRecords(const Animator& animator)
        : constant(animator.GetBoundAvatarConstant()), input(animator.GetAvatarInput()),
          output(animator.GetEvaluationOutput()), memory(animator.GetAvatarMemory()),
          workspace(animator.GetAvatarWorkspace())
    {
    }
    // One missing record rejects the whole set, even for IntegrateRootMotion, which passes on only
    // three of the five.
    bool Complete() const
    {
        return constant != nullptr && input != nullptr && output != nullptr && memory != nullptr &&
               workspace != nullptr;
    }
};

// Asks the Animator afresh on each call. SendAnimatorIK and RunHumanoidPosePass repeat it once
// script code has run, because an earlier answer may no longer hold.
bool IsReady(const Animator& animator) { return animator.IsBound() && animator.GetBindingConstant() != nullptr; }

// The Animators still bound with a binding constant (a callback may have
// cleared one).
std::vector<Animator*> ReadyOf(const std::vector<Animator*>& animators)
{
    // Keeps the order of the input and leaves that list whole. Entries are dereferenced untested,
    // so the input must not contain null.
    std::vector<Animator*> ready;
    for (Animator* animator : animators)
        if (IsReady(*animator))
            ready.push_back(animator);
    return ready;
}

// Carries the list and the function through the single data pointer a job receives. Both the list
// and this struct are borrowed, so they must outlive the group.
struct JobGroup
{
    const std::vector<Animator*>* animators;
    void (*job)(Animator&);
};

// One job per Animator of `animators`, as one group, waited for (inline
// without a job scheduler); nothing without a job.
void RunJobGroup(const std::vector<Animator*>& animators, void (*job)(Animator&))
{
    if (job == nullptr)
        return;
    JobGroup group{&animators, job};
    // The lambda captures nothing and finds its Animator by index. Passing the address of the
    // local `group` is sound only because this call returns after the last job is done.
    RunJobForEachAndWait(
        [](void* data, uint32_t index) {
            const JobGroup& group = *static_cast<const JobGroup*>(data);
            group.job(*(*group.animators)[index]);
        },
        &group, uint32_t(animators.size()));
}

// Gathers from the root of the playable graph down, so the result may hold several controllers,
// unlike GetControllerPlayable, which gives one. Empty without a root.
std::vector<AnimatorControllerPlayable*> ControllerPlayablesOf(const Animator& animator)
{
    std::vector<AnimatorControllerPlayable*> playables;
    if (AnimationPlayable* root = animator.GetRootPlayable())
        root->CollectControllerPlayables(playables);
    return playables;
}

const torvane::ControllerConstant* ConstantOf(const AnimatorControllerPlayable& playable)
{
    RuntimeAnimatorController* controller = playable.GetController();
    return controller != nullptr ? controller->GetControllerConstant() : nullptr;
}
} // namespace

void ApplyCurveDrivenControllerValues(Animator& animator)
{
    AnimatorControllerPlayable* playable = animator.GetControllerPlayable();
    const AnimationEvaluationConstant& constant = animator.GetEvaluationConstant();
    torvane::AvatarEvalOutput* output = animator.GetEvaluationOutput();
    // Without a parameter a curve drives there is nothing to copy: the
    // controller and its memory are not read.
    if (playable == nullptr || constant.clipSet == nullptr || constant.clipSet->parameterToFloatBinding == nullptr ||
        output == nullptr || output->values == nullptr)
        return;
    const torvane::ControllerConstant* controller = ConstantOf(*playable);
    torvane::ControllerMemory* memory = playable->GetControllerMemory();
    if (controller != nullptr && memory != nullptr)
        torvane::ApplyCurveDrivenControllerValues(*constant.clipSet, *output->values, *controller, *memory);
}

void ComputeFeetPivot(Animator& animator)
{
    // A generic avatar has no feet: its records are not read at all.
    if (!animator.BoundAvatarIsHuman())
        return;
    AvatarRecords records(animator);
    if (records.Complete())
        torvane::ComputeFeetPivot(*records.constant, *records.input, *records.memory, *records.workspace,
                                  *records.output);
}

// Either source is enough: a generic avatar that moves no root of its own still counts when its
// evaluation constant carries root motion.
bool CarriesRootMotion(Animator& animator)
{
    return animator.BoundAvatarMovesRoot() || animator.GetEvaluationConstant().rootMotion;
}

void IntegrateRootMotion(Animator& animator)
{
    if (!CarriesRootMotion(animator))
        return;
    AvatarRecords records(animator);
    if (records.Complete())
        torvane::IntegrateRootMotion(*records.constant, *records.output, *records.memory);
}

// First job group of RunHumanoidPosePass, ahead of HumanSkeletonJob, which works on the same
// output and workspace. Incomplete records leave the Animator untouched.
void AvatarIKJob(Animator& animator)
{
    AvatarRecords records(animator);
    if (!records.Complete())
        return;
    bool basePoseOnly = true;
    if (!records.input->keepAuxiliaryPose && animator.GetRuntimeAnimatorController() != nullptr)
        if (AnimatorControllerPlayable* playable = animator.GetControllerPlayable())
            if (const torvane::ControllerConstant* constant = ConstantOf(*playable))
                basePoseOnly = constant->m_LayerArray.size() == 1;
    torvane::EvaluateAvatarIK(*records.constant, *records.input, *records.output, *records.memory,
                              *records.workspace, basePoseOnly);
}

void HumanSkeletonJob(Animator& animator)
{
    AvatarRecords records(animator);
    // Complete() has to come first, since the flag is read through the workspace pointer.
    if (!records.Complete() || !records.workspace->flags[torvane::kAvatarIKPending])
        return;
    // The first-pass flag is handed on as it stands. RunHumanoidPosePass clears it after the
    // callbacks of a layer, so goals set by scripts are not recomputed over.
    torvane::HumanPoseToHumanSkeleton(*records.constant, *records.output, nullptr, *records.workspace,
                                      records.workspace->flags[torvane::kAvatarFirstPass]);
    // Uses the skeleton pose the call above works on, so the two cannot be swapped. Without one
    // the job ends here.
    if (records.output->skeletonPose != nullptr)
        torvane::HumanSkeletonToAvatarSkeleton(*records.constant, *records.output->skeletonPose,
                                               records.memory->m_AvatarX, *records.workspace);
}

void SendAnimatorIK(Animator& animator, int layer, const PosePassSteps& steps)
{
    // Scripts and behaviours alike run with immediate destruction deferred.
    ForbidDestroyImmediate forbid;
    // Covers the scripts and the behaviours below. Declared after `forbid`, it is undone first, so
    // the flag is down before immediate destruction is allowed again.
    Animator::InternalFlagScope inIKCallback(animator, Animator::kInIKCallback);
    Kyvex::GameObject* gameObject = animator.GetGameObject();
    // The mask of supported messages is tested first, so no message is built for an object on
    // which nothing handles it.
    if (gameObject != nullptr && (gameObject->GetSupportedMessages() & Kyvex::kHasOnAnimatorIK) != 0)
    {
        MessageData data = MessageData::Int(layer);
        gameObject->SendMessage(kOnAnimatorIK, data);
    }
    // The scripts just called may have cleared the binding, so readiness is tested again before
    // the behaviours get their turn.
    if (steps.sendBehaviourMessages != nullptr && IsReady(animator))
        steps.sendBehaviourMessages(animator, kOnStateIK);
}

bool HasIKPass(Animator& animator, int layer)
{
    for (AnimatorControllerPlayable* playable : ControllerPlayablesOf(animator))
    {
        // Controllers can differ in layer count. With counts of 1 and 3, layer 2 skips the first
        // and reads the second, which keeps the index below within range. `layer` must not be
        // negative, as it is cast to unsigned.
        if (playable == nullptr || !playable->IsValid() || layer >= playable->GetLayerCount())
            continue;
        const torvane::ControllerConstant* constant = ConstantOf(*playable);
        if (constant != nullptr && constant->m_LayerArray[UInt32(layer)]->m_IKPass)
            return true;
    }
    return false;
}

// Example with layerCount 2, where A has an IK pass on layer 1 and B has none. The opening groups
// pose both. On layer 0 both get their pending flags cleared, so the two groups change nothing. On
// layer 1 A gets its callbacks and is solved and written again, while B keeps its opening pose.
void RunHumanoidPosePass(const std::vector<Animator*>& humans, int layerCount, const PosePassSteps& steps)
{
    std::vector<Animator*> ready = ReadyOf(humans);
    // The order is fixed: retargeting, then skeleton, then write. Each group is waited for, so a
    // job sees the finished results of the group before it.
    RunJobGroup(ready, &AvatarIKJob);
    RunJobGroup(ready, &HumanSkeletonJob);
    RunJobGroup(ready, steps.writePose);
    for (int layer = 0; layer < layerCount; ++layer)
    {
        // Runs serially on the calling thread, because script code is called. It walks `humans`
        // and not `ready`, so every entry is tested against its present state.
        for (Animator* animator : humans)
        {
            // A callback of an earlier layer or Animator may have cleared it.
            if (!IsReady(*animator) || animator->GetAvatarWorkspace() == nullptr)
                continue;
            // Asked once, before the callbacks, so the flags below match the decision that sent
            // them even if a script changes the controller.
            const bool ik = HasIKPass(*animator, layer);
            if (ik)
                SendAnimatorIK(*animator, layer, steps);
            // Fetched again, because the callbacks may have released the workspace seen above.
            if (torvane::AvatarEvalWorkspace* workspace = animator->GetAvatarWorkspace())
            {
                workspace->flags[torvane::kAvatarFirstPass] = false;
                workspace->flags[torvane::kAvatarIKPending] = ik;
                workspace->flags[torvane::kAvatarPoseWritePending] = ik;
            }
        }
        // Rebuilt after this layer's callbacks, so no job is started for an Animator they unbound.
        ready = ReadyOf(humans);
        RunJobGroup(ready, &HumanSkeletonJob);
        RunJobGroup(ready, steps.writePose);
    }
}
} // namespace avatarsteps

/*
 * Plays an animator controller inside the graph: it holds the controller's parameters and state
 * memory, advances the state machines and keeps a sub-graph of mixers and clips in step with them.
 * PrepareFrame drives UpdateStateMachines, which either takes the short settled path, where only
 * times and weights move, or evaluates the machines in full and lets them edit the sub-graph
 * through StateGraph. The results then become the layer mixer's weights. The constant, memory,
 * workspace and sub-graph depend on one another, so Rebuild renews them in a fixed order.
 * Parameter and goto calls only write into memory and workspace; the next update acts on them.
 */
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Animation/Animator/AnimatorPrefetch.h"
#include "Runtime/Animation/Animator/RuntimeAnimatorController.h"
#include "Runtime/Animation/Clips/ClipBindingSet.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Runtime/BlobCopy.h"
#include "Runtime/Animation/Runtime/StateMachine.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/ObjectUserList.h"

using namespace torvane;

namespace controllerplayable
{
// A handle must hold the address of the AnimationPlayable part of a node. That is why the Create
// methods of StateGraph cast to AnimationPlayable before they return one.
AnimationPlayable* P(PlayableHandle handle)
{
    return static_cast<AnimationPlayable*>(handle);
}

bool IsFloat(UInt32 type) { return type == kFloatType; }
bool IsInteger(UInt32 type) { return type == kInt32Type; }
// Triggers are stored among the bool values, so one test serves the bool and the trigger calls.
bool IsBoolOrTrigger(UInt32 type) { return type == kBoolType || type == kTriggerType; }

constexpr UInt32 kInlineMotionSets = 8;  // per state machine, kept on the stack by the update

// Releases the tree under `playable` (inputs first) and gives every node back.
void ReleaseAndDestroy(AnimationPlayable* playable, memory::Allocator& allocator)
{
    // Resources are released while the tree is still linked; after DestroyTree there is nothing
    // left to walk.
    ReleaseResourcesRecursive(playable);
    playable->DestroyTree(allocator);
}
// Whether a change of `node`'s inputs is told to `owner` (see
// Playable::OnGraphBelowChanged): the owner is on its output path, near
// enough.
bool ChangesReach(const Playable& node, const Playable& owner)
{
    // Climbs through output 0 alone, testing the node itself first and then at most
    // kGraphChangeReach nodes above it. An owner further up gives false, which callers take as a
    // reason not to keep results.
    const Playable* above = &node;
    for (int level = 0; level <= Playable::kGraphChangeReach && IsRealPlayable(above); ++level)
    {
        if (above == &owner)
            return true;
        // A node without outputs ends the climb, as the loop test turns down null.
        above = above->GetOutputCount() > 0 ? above->GetOutput(0) : nullptr;
    }
    return false;
}
} // namespace controllerplayable

using controllerplayable::P;

SInt32 AnimatorControllerPlayable::StateGraph::GetInputCount(PlayableHandle playable) const
{
    return P(playable)->GetInputCount();
}

PlayableHandle AnimatorControllerPlayable::StateGraph::GetInput(PlayableHandle playable, SInt32 input) const
{
    // Kept answers are returned without being checked again, null ones for empty ports included,
    // so they have to be forgotten when a node's inputs change.
    for (int i = 0; i < kKeptInputs; ++i)
        if (m_KeptNodes[i] == playable && m_KeptPorts[i] == input)
            return m_KeptInputs[i];
    // The port is kept as an SInt16, so a port outside 0 to 32767 is looked up afresh each time.
    AnimationPlayable* answer = P(playable)->GetAnimationInput(input);
    // Kept only where a change of the node's inputs reaches the owner.
    if (input >= 0 && input <= std::numeric_limits<SInt16>::max() &&
        controllerplayable::ChangesReach(*P(playable), m_Owner))
    {
        m_KeptNodes[m_NextKept] = playable;
        m_KeptInputs[m_NextKept] = answer;
        m_KeptPorts[m_NextKept] = SInt16(input);
        // The kept answers form a ring, so the next one stored replaces the oldest.
        m_NextKept = UInt8((m_NextKept + 1) % kKeptInputs);
    }
    return answer;
}

float AnimatorControllerPlayable::StateGraph::GetInputWeight(PlayableHandle playable, SInt32 input) const
{
    return P(playable)->GetInputWeight(input);
}

void AnimatorControllerPlayable::StateGraph::SetInputWeight(PlayableHandle playable, SInt32 input, float weight)
{
    P(playable)->SetInputWeight(input, weight);
}

void AnimatorControllerPlayable::StateGraph::Connect(PlayableHandle source, PlayableHandle destination, SInt32 input)
{
    AnimationPlayable* target = P(destination);
    // Adds empty ports until `input` exists: a target with one input that is asked for input 2
    // gets ports 1 and 2. Both start at weight 0, so a newly connected node adds nothing until a
    // weight is set. A negative `input` skips the loop and is passed on as it is.
    while (input >= 0 && target->GetInputCount() <= input)
    {
        // Port -1 appends. This marks the target as changed, and the Connect below clears the mark
        // again, so growing a mixer does not ask the owner to rebind.
        target->SetInputConnection(nullptr, -1);
        target->SetInputWeight(target->GetInputCount() - 1, 0.0f);
    }
    AnimationPlayable::Connect(P(source), target, 0, input);
}

void AnimatorControllerPlayable::StateGraph::Disconnect(PlayableHandle destination, SInt32 input)
{
    AnimationPlayable::Disconnect(P(destination), input);
}

void AnimatorControllerPlayable::StateGraph::DestroyTree(PlayableHandle playable, memory::Allocator& allocator)
{
    controllerplayable::ReleaseAndDestroy(P(playable), allocator);
}

PlayableHandle AnimatorControllerPlayable::StateGraph::CreateMixer(memory::Allocator& allocator)
{
    return static_cast<AnimationPlayable*>(CreateAnimationPlayable<AnimationMixerPlayable>(allocator));
}

PlayableHandle AnimatorControllerPlayable::StateGraph::CreateClipPlayable(AnimationClip* clip,
                                                                          memory::Allocator& allocator)
{
    AnimationClipPlayable* playable = CreateAnimationPlayable<AnimationClipPlayable>(allocator);
    if (playable)
        playable->SetClip(clip);
    return static_cast<AnimationPlayable*>(playable);
}

PlayableHandle AnimatorControllerPlayable::StateGraph::CreateCapturePose(memory::Allocator& allocator)
{
    AnimationPosePlayable* pose = CreateAnimationPlayable<AnimationPosePlayable>(allocator);
    if (pose)
    {
        // The pose is not filled here. The request is served on the next rebinding walk, and the
        // owner's pending flag makes that walk write the deferred layer outputs first, so that
        // there is a pose to copy.
        pose->RequestCapture();
        m_Owner.m_CapturePending = true;
    }
    return static_cast<AnimationPlayable*>(pose);
}

void AnimatorControllerPlayable::StateGraph::SetPlayState(PlayableHandle playable, SInt32 state)
{
    P(playable)->SetPlayState(state);
}

StateClipParameters* AnimatorControllerPlayable::StateGraph::GetClipParameters(PlayableHandle playable)
{
    AnimationPlayable* node = P(playable);
    // The kind has to be tested because static_cast checks nothing. A null handle or another kind
    // of node gives null.
    return node && node->GetKind() == kAnimationClipPlayableKind
               ? &static_cast<AnimationClipPlayable*>(node)->GetParameters()
               : nullptr;
}

AnimatorControllerPlayable::AnimatorControllerPlayable()
{
    // The dispatcher's other half, the animator, is filled in by CreateStateMachineBehaviours.
    m_Dispatcher.sender = this;
}

AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    // With the controller gone, Rebuild only tears down: it frees the memory and removes the
    // sub-graph. Were it still set, everything would be made anew during destruction.
    m_Controller = nullptr;
    Rebuild();
}

void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller)
{
    // Giving the same controller again keeps its parameter values and current states; a different
    // one, or null, starts afresh.
    if (controller == m_Controller)
        return;
    m_Controller = controller;
    Rebuild();
}

void AnimatorControllerPlayable::FreeMemory()
{
    // The two layouts are freed differently: compacted memory is a single block, while the form
    // CreateControllerMemory returns has to be taken apart piece by piece.
    if (m_MemoryIsBlob)
        m_Allocator.Deallocate(m_Memory);
    else
        DestroyControllerMemory(m_Memory, m_Allocator);
    m_Memory = nullptr;
    m_MemoryBlockSize = 0;
    m_MemoryIsBlob = false;
    // The workspace lives in m_WorkspaceAllocator, so it must be destroyed before that allocator
    // is reset.
    DestroyControllerEvalWorkspace(m_Workspace, m_WorkspaceAllocator);
    m_WorkspaceAllocator.Reset();
    m_Workspace = nullptr;
    m_WorkspaceUpdateBytes = 0;
    m_Constant = nullptr;
    // Both shortcuts describe the graph and workspace that are now going, so the next update has
    // to take the full path.
    m_SettledGraphHolds = false;
    m_LayerMixerWeightsGiven = false;
}

void AnimatorControllerPlayable::Rebuild()
{
    FreeMemory();
    if (m_Controller)
    {
        m_Constant = m_Controller->GetControllerConstant();
        if (m_Constant == nullptr)
            return;
        m_Memory = CreateControllerMemory(*m_Constant, m_Allocator);
        // Both are read every frame: each in one block rather than a dozen
        // allocations across the heap, so an update touches a few lines.
        CompactMemory();
        m_Workspace = CreateControllerEvalWorkspace(*m_Constant, m_WorkspaceAllocator);
        // Measures from the start of the workspace to the end of the state machine outputs, for
        // PrefetchForUpdate. Outputs that begin 256 bytes in and take 3 entries of 100 bytes give
        // 556.
        if (m_Workspace != nullptr && m_Workspace->stateMachineOutputs != nullptr)
            m_WorkspaceUpdateBytes =
                UInt32(reinterpret_cast<const char*>(m_Workspace->stateMachineOutputs + m_Workspace->stateMachineCount) -
                       reinterpret_cast<const char*>(m_Workspace));
    }
    // Comes last because BuildGraph files its new mixers in the new workspace. Without a
    // controller it only removes the old sub-graph.
    BuildGraph();
}

void AnimatorControllerPlayable::PrefetchForUpdate() const
{
    // Outputs laid out apart from the record would only make this range
    // long: a hint, never more than a block's worth.
    if (m_Workspace != nullptr)
        animatorprefetch::WriteRange(m_Workspace, std::min<UInt64>(m_WorkspaceUpdateBytes, kWorkspaceBlockSize));
    // Only compacted memory is one range of known length; otherwise just the leading record can be
    // asked for.
    if (m_Memory != nullptr)
        animatorprefetch::WriteRange(m_Memory, m_MemoryIsBlob ? m_MemoryBlockSize : sizeof(ControllerMemory));
}

void AnimatorControllerPlayable::DestroySubGraph()
{
    // Runs from the last port down, so the ports still to be visited keep their numbers.
    for (int port = GetInputCount() - 1; port >= 0; --port)
    {
        AnimationPlayable* input = GetAnimationInput(port);
        // Cut loose before it is destroyed, so this node does not hold an input whose memory is
        // gone. An empty port is disconnected as well.
        AnimationPlayable::Disconnect(this, port);
        if (input)
            controllerplayable::ReleaseAndDestroy(input, m_SubGraph);
    }
}

void AnimatorControllerPlayable::BuildGraph()
{
    // The old sub-graph goes even when nothing new can be built, which is how dropping the
    // controller empties the playable.
    DestroySubGraph();
    if (m_Constant == nullptr || m_Workspace == nullptr)
        return;
    AnimationLayerMixerPlayable* layerMixer = CreateAnimationPlayable<AnimationLayerMixerPlayable>(m_SubGraph);
    // Uses port 0 if it exists and otherwise appends one, so the layer mixer stays at port 0 from
    // one rebuild to the next.
    AnimationPlayable::Connect(layerMixer, this, 0, GetInputCount() > 0 ? 0 : -1);
    const UInt32 machineCount = m_Constant->m_StateMachineArray.size();
    // Motion sets that no layer claims stay null, so code that reads stateMixers has to expect
    // null.
    std::fill_n(m_Workspace->stateMixers, m_Workspace->motionSetCount, nullptr);
    for (UInt32 layer = 0; layer < m_Constant->m_LayerArray.size(); ++layer)
    {
        const LayerConstant& constant = *m_Constant->m_LayerArray[layer];
        AnimationMixerPlayable* mixer = CreateAnimationPlayable<AnimationMixerPlayable>(m_SubGraph);
        AnimationPlayable::Connect(mixer, layerMixer, 0, -1);
        // Each layer's mixer starts with two empty ports for state playables, the ones
        // RestoreMemory empties again. Adding them marks the mixer as changed, and without the
        // clearing below a fresh graph would ask for another rebind.
        mixer->SetInputConnection(nullptr, -1);
        mixer->SetInputConnection(nullptr, -1);
        mixer->ClearConnectionsChanged();
        const UInt32 machine = constant.m_StateMachineIndex;
        // Mixers are filed by motion set, one machine's after another's. With machines of 2 and 3
        // motion sets, set 1 of the second machine lands at 2 + 1 = 3. A layer whose machine or
        // motion set is out of range gets a mixer but no entry.
        if (machine < machineCount &&
            constant.m_StateMachineMotionSetIndex < m_Constant->m_StateMachineArray[machine]->m_MotionSetCount)
            m_Workspace->stateMixers[FirstMotionSet(*m_Constant, machine) + constant.m_StateMachineMotionSetIndex] =
                static_cast<AnimationPlayable*>(mixer);
    }
}

bool AnimatorControllerPlayable::CanPrepareInJob() const
{
    // PrepareFrame returns at once without a controller, so nothing of it needs the main thread.
    if (m_Controller == nullptr)
        return true;
    // Behaviour instances would be sent messages during the update, and a changed constant would
    // make PrepareFrame rebuild the playable, so either one keeps the preparation out of a job.
    return !m_HasBehaviourInstances && m_Controller->CanBeReadInJobs() &&
           m_Controller->GetControllerConstant() == m_Constant && AnimationPlayable::CanPrepareInJob();
}

void AnimatorControllerPlayable::PrepareFrame(FrameData& frame, Playable*)
{
    if (m_Controller == nullptr || m_FirstInput == nullptr || m_Memory == nullptr)
        return;
    // The controller can hand out a new constant while staying the same object. Memory and
    // workspace are laid out for the old one, so they are rebuilt before anything reads them.
    if (m_Controller->GetControllerConstant() != m_Constant)
    {
        Rebuild();
        if (m_Memory == nullptr)
            return;
    }
    // During playback the machines stay as they are, whatever time the frame covers.
    if (m_Memory->m_InPlayback)
        return;
    const float deltaTime = float(frame.time - frame.lastTime);
    // m_FirstEval goes from 0 to 1 at the first frame with a non-zero time step, and MarkEvaluated
    // later moves it to 2. While it is 0 the update does nothing, so preparing a frame of zero
    // length does not start the machines.
    if (m_Memory->m_FirstEval == 0 && deltaTime != 0.0f)
        m_Memory->m_FirstEval = 1;
    UpdateStateMachines(deltaTime);
}

void AnimatorControllerPlayable::UpdateStateMachines(float deltaTime)
{
    if (m_Memory->m_FirstEval == 0)
        return;
    // The short path either advances all the machines it should or changes none, so the full
    // evaluation can safely follow with the same time step.
    if (!AdvanceSettledMachines(deltaTime))
    {
        // False means the evaluation was cut short; the foot flag and the layer weights then keep
        // their earlier values.
        if (!EvaluateStateMachines(deltaTime))
            return;
        // Checked once after a full evaluation, so the frames that follow need only read the flag.
        m_SettledGraphHolds = SettledGraphsAsCaptured();
    }
    bool ikOnFeet = false;
    // One machine with the flag set is enough for the whole controller.
    for (UInt32 s = 0; s < m_Workspace->stateMachineCount; ++s)
        ikOnFeet = ikOnFeet || m_Workspace->stateMachineOutputs[s].ikOnFeet;
    m_Workspace->ikOnFeet = ikOnFeet;
    SetLayerMixerWeights();
}

void AnimatorControllerPlayable::FillMotionSetWeights(UInt32 firstMotionSet, UInt32 count, float* weights) const
{
    for (UInt32 i = 0; i < count; ++i)
    {
        // The source is one of two markers, for a fixed 1 or 0, or else an index into
        // m_LayerWeights. Reading the layer weight here, at each update, is what lets a changed
        // one take effect.
        const SInt32 source = m_Workspace->motionSetWeightSources[firstMotionSet + i];
        weights[i] = source == kMotionSetWeightOne    ? 1.0f
                     : source == kMotionSetWeightZero ? 0.0f
                                                      : m_Memory->m_LayerWeights[UInt32(source)];
    }
}

bool AnimatorControllerPlayable::SettledGraphsAsCaptured()
{
    for (UInt32 s = 0; s < m_Workspace->stateMachineCount; ++s)
    {
        const StateMachineOutput& output = m_Workspace->stateMachineOutputs[s];
        // A machine without a main layer is not run, and one without settled clips has no captured
        // graph to compare.
        if (m_Workspace->mainLayers[s] < 0 || output.settled.clipCount == 0)
            continue;
        if (!SettledGraphHolds(output, m_StateGraph))
            return false;
        // Each clip's changes, and its state mixer's and their mixer's,
        // are told along the outputs the clip's path up passes.
        for (UInt32 i = 0; i < output.settled.clipCount; ++i)
        {
            const AnimationPlayable* mixer = P(output.stateMixers[i]);
            const AnimationPlayable* stateMixer = mixer->GetAnimationInput(0);
            const AnimationPlayable* clip = stateMixer->GetAnimationInput(0);
            // Output 0 of each node must lead back up the path just taken, because ChangesReach
            // climbs by output 0 alone. If a clip's output 0 led into some other mixer, changes
            // would be reported there and the kept result would go stale here.
            if (clip->GetOutput(0) != stateMixer || stateMixer->GetOutput(0) != mixer ||
                !controllerplayable::ChangesReach(*clip, *this))
                return false;
        }
    }
    return true;
}

bool AnimatorControllerPlayable::AdvanceSettledMachines(float deltaTime)
{
    // Only when every machine the update runs stays in its settled state:
    // no transition can start (there is none to take), none runs and no
    // request waits, so no trigger is consumed, no message goes out and
    // nothing but the settled states' times and records changes.
    // The graphs below are as the captures found them while nothing below
    // has changed since.
    if (!m_SettledGraphHolds)
        return false;
    const UInt32 machineCount = m_Workspace->stateMachineCount;
    for (UInt32 s = 0; s < machineCount; ++s)
    {
        // Neither path runs a machine without a main layer, so it cannot stand in the way of the
        // short one.
        if (m_Workspace->mainLayers[s] < 0)
            continue;
        const StateMachineOutput& output = m_Workspace->stateMachineOutputs[s];
        const StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[s];
        // A transition index of 0xFFFFFFFF means none is running. One machine that fails sends the
        // whole update down the full path.
        if (!output.settled.transitionFree || memory.m_TransitionIndex != 0xFFFFFFFFu ||
            !SettledStateHoldsInMachine(output, memory))
            return false;
        // The clips' records are the first lines of them the update reads:
        // asked for now, they come while the rest of the checks run.
        for (UInt32 i = 0; i < output.settled.clipCount; ++i)
            animatorprefetch::WriteRange(output.settled.clips[i], sizeof(StateClipParameters));
    }
    // All checks are done and machines start to change below. There must be no return of false
    // from here on, or the caller would apply the same time step a second time.
    ClipBindingSet* bindings = m_Controller->GetClipBindingSet();
    StateMachineInput input;
    input.deltaTime = deltaTime;
    input.clipTable = bindings ? bindings->clipSet : nullptr;
    input.values = m_Memory->m_Values.Get();
    input.valueConstant = m_Constant->m_Values.Get();
    input.evaluationMarker = SInt32(m_Memory->m_FirstEval);
    for (UInt32 s = 0; s < machineCount; ++s)
    {
        const SInt32 mainLayer = m_Workspace->mainLayers[s];
        if (mainLayer < 0)
            continue;
        StateMachineOutput& output = m_Workspace->stateMachineOutputs[s];
        // The weights go straight to where the update keeps them.
        const UInt32 firstMotionSet = UInt32(output.stateMixers - m_Workspace->stateMixers);
        // output.stateMixers points into the workspace's array, so its distance from the start is
        // the machine's first motion set. If it points at element 5, the weights go to
        // motionSetWeights from element 5 on.
        float* weights = m_Workspace->motionSetWeights + firstMotionSet;
        FillMotionSetWeights(firstMotionSet, output.settled.clipCount, weights);
        input.motionSetWeights = weights;
        input.gotoRequest = &m_Workspace->gotoRequests[size_t(mainLayer)];
        input.layerIndex = mainLayer;
        AdvanceSettledState(input, *m_Memory->m_StateMachineMemory[s], output);
    }
    m_Workspace->motionSetWeightsKept = true;
    return true;
}

bool AnimatorControllerPlayable::EvaluateStateMachines(float deltaTime)
{
    const UInt32 machineCount = m_Constant->m_StateMachineArray.size();
    ClipBindingSet* bindings = m_Controller->GetClipBindingSet();
    const AnimationClipOverrideVector* overrides = m_Controller->GetAnimationClipOverrides();
    // One byte for each bool value, cleared before the machines run. ResetConsumedTriggers reads
    // them after the loop, so a trigger used by one machine is still set for the machines after
    // it.
    if (m_Workspace->triggerBytes)
        std::fill(m_Workspace->triggerBytes, m_Workspace->triggerBytes + m_Memory->m_Values->m_BoolValues.size(), 0);
    // What every machine's call shares; each machine sets its weights, request and layer.
    StateMachineInput input;
    input.deltaTime = deltaTime;
    // An empty override list is passed as null with a count of 0.
    input.clipOverrides = overrides && !overrides->empty() ? overrides->data() : nullptr;
    input.clipOverrideCount = overrides ? UInt32(overrides->size()) : 0;
    input.clipTable = bindings ? bindings->clipSet : nullptr;
    input.values = m_Memory->m_Values.Get();
    input.valueConstant = m_Constant->m_Values.Get();
    input.evaluationMarker = SInt32(m_Memory->m_FirstEval);
    input.messageSender = this;
    // Nodes the machines create come from m_SubGraph, the allocator that DestroySubGraph and
    // RestoreMemory give them back to.
    input.allocator = &m_SubGraph;
    input.graph = &m_StateGraph;
    // On the stack for the usual few motion sets (this runs every frame).
    float inlineWeights[controllerplayable::kInlineMotionSets];
    // Stays empty, without an allocation, unless some machine has more than kInlineMotionSets
    // motion sets; later machines then reuse its storage.
    std::vector<float> heapWeights;
    UInt32 firstMotionSet = 0;
    for (UInt32 s = 0; s < machineCount; ++s)
    {
        const UInt32 motionSetCount = m_Constant->m_StateMachineArray[s]->m_MotionSetCount;
        // The running total moves on before a machine can be skipped, or the machines after it
        // would use the wrong weights. Machines with 2, 1 and 3 motion sets start at 0, 2 and 3.
        const UInt32 machineFirstMotionSet = firstMotionSet;
        firstMotionSet += motionSetCount;
        const SInt32 mainLayer = m_Workspace->mainLayers[s];
        if (mainLayer < 0)
            continue;
        float* motionSetWeights = inlineWeights;
        if (motionSetCount > controllerplayable::kInlineMotionSets)
        {
            heapWeights.resize(motionSetCount);
            motionSetWeights = heapWeights.data();
        }
        FillMotionSetWeights(machineFirstMotionSet, motionSetCount, motionSetWeights);
        input.motionSetWeights = motionSetWeights;
        input.gotoRequest = &m_Workspace->gotoRequests[size_t(mainLayer)];
        input.layerIndex = mainLayer;
        EvaluateStateMachine(*m_Constant->m_StateMachineArray[s], input, m_Workspace->stateMachineOutputs[s],
                             *m_Memory->m_StateMachineMemory[s], *m_Workspace->stateMachineWorkspaces[s]);
        // Leaves before memory or workspace is touched again. The remaining machines are not run,
        // this machine's weights are not kept and no trigger is reset.
        if (ShouldStopEvaluation(input))
            return false;
        m_Workspace->motionSetWeightsKept = true;
        // Kept so that GetMotionSetWeights can show the weights this evaluation used.
        std::copy_n(motionSetWeights, motionSetCount, m_Workspace->motionSetWeights + machineFirstMotionSet);
    }
    if (m_Workspace->triggerBytes)
        ResetConsumedTriggers(*m_Memory->m_Values, m_Workspace->triggerBytes);
    return true;
}

float AnimatorControllerPlayable::LayerMixerWeight(UInt32 layer) const
{
    // The first layer plays at full weight, whatever m_LayerWeights[0] holds.
    if (layer == 0)
        return 1.0f;
    const LayerConstant& constant = *m_Constant->m_LayerArray[layer];
    const UInt32 machineIndex = constant.m_StateMachineIndex;
    const StateMachineMemory* machine =
        machineIndex < m_Memory->m_StateMachineMemory.size() ? m_Memory->m_StateMachineMemory[machineIndex].Get() : nullptr;
    const UInt32 motionSet = constant.m_StateMachineMotionSetIndex;
    // A layer without a machine, or with a motion set the machine does not have, gets 0 and so
    // adds nothing to the blend.
    const float autoWeight =
        machine && motionSet < machine->m_MotionSetAutoWeightArray.size() ? machine->m_MotionSetAutoWeightArray[motionSet] : 0.0f;
    // An automatic weight of 0.5 on a layer set to 0.8 gives 0.4.
    return autoWeight * m_Memory->m_LayerWeights[layer];
}

void AnimatorControllerPlayable::SetLayerMixerWeights()
{
    float* given = m_Workspace->givenLayerWeights;
    // On the short path the mixer already holds the weights recorded in `given`, so only those
    // that differ are written.
    if (m_LayerMixerWeightsGiven)
    {
        // Nothing changed below since: the layer mixer is the one given them.
        for (UInt32 layer = 0; layer < m_Workspace->givenLayerWeightCount; ++layer)
        {
            const float weight = LayerMixerWeight(layer);
            // Compares the bits, so an unchanged weight costs no write to the mixer. Unlike ==,
            // this finds a NaN equal to the same NaN and tells 0 from -0.
            if (std::memcmp(&weight, &given[layer], sizeof weight) == 0)
                continue;
            given[layer] = weight;
            GetLayerMixer()->GetLayer(int(layer)).weight = weight;
        }
        return;
    }
    AnimationLayerMixerPlayable* layerMixer = GetLayerMixer();
    if (layerMixer == nullptr)
        return;
    // Only layers that both the constant and the mixer have are written.
    const UInt32 layerCount = std::min(UInt32(m_Constant->m_LayerArray.size()), UInt32(layerMixer->GetLayerCount()));
    for (UInt32 layer = 0; layer < layerCount; ++layer)
    {
        AnimationLayerInfo& info = layerMixer->GetLayer(int(layer));
        info.weight = LayerMixerWeight(layer);
        // The blending mode is set on this full pass alone. It comes from the constant, which
        // stays the same until FreeMemory clears the flag and brings the update back here.
        info.additive = m_Constant->m_LayerArray[layer]->m_LayerBlendingMode == kLayerBlendingAdditive;
        given[layer] = info.weight;
    }
    m_Workspace->givenLayerWeightCount = layerCount;
    // While m_KeepsLayerMixerWeights is false, each update takes the full pass and writes all the
    // weights.
    m_LayerMixerWeightsGiven = m_KeepsLayerMixerWeights;
}

// The span points straight into the workspace, so it must not be held across a rebuild, and the
// next update overwrites what it shows.
std::span<const float> AnimatorControllerPlayable::GetMotionSetWeights(UInt32 machine) const
{
    if (m_Constant == nullptr || machine >= m_Constant->m_StateMachineArray.size())
        return {};
    // Before an update has stored weights the array holds nothing meaningful, so the answer is an
    // empty span.
    if (m_Workspace == nullptr || !m_Workspace->motionSetWeightsKept)
        return {};
    const UInt32 first = FirstMotionSet(*m_Constant, machine);
    const UInt32 count = m_Constant->m_StateMachineArray[machine]->m_MotionSetCount;
    return std::span<const float>(m_Workspace->motionSetWeights + first, count);
}

void AnimatorControllerPlayable::SendStateMachineMessage(UInt32 fullPathID, SInt32 layerIndex, SInt32 message)
{
    // Without behaviours nobody would hear it (and the update may be in a job).
    if (!HasStateMachineBehaviours())
        return;
    SendStateMachineBehaviourStateMachineMessage(m_Dispatcher, fullPathID, layerIndex, message);
}

const StateMachineBehaviourVectorDescription* AnimatorControllerPlayable::GetBehaviourDescription() const
{
    return m_Controller ? &m_Controller->GetStateMachineBehaviourVectorDescription() : nullptr;
}

namespace controllerplayable
{
// A behaviour without a script cache counts as not shared, so it is cloned for each playable.
bool IsShared(const MonoBehaviour& behaviour)
{
    return behaviour.GetScriptCache() && behaviour.GetScriptCache()->isSharedBetweenAnimators;
}
} // namespace controllerplayable

void AnimatorControllerPlayable::CreateStateMachineBehaviours(Object* owner)
{
    // The flag keeps a second call from making a second set of clones. The call still goes on to
    // the inputs below.
    if (m_Controller && !m_HasBehaviourInstances)
    {
        const StateMachineBehaviourVector& behaviours = m_Controller->GetStateMachineBehaviours();
        // One slot for each behaviour in the controller's order. A slot stays 0 when its behaviour
        // is missing, has no class or cannot be cloned, so the indices keep matching the
        // controller's list.
        m_BehaviourInstances.assign(behaviours.size(), 0);
        // From here on CanPrepareInJob answers false, because an update may now have to send
        // messages to scripts. With no behaviours the flag stays clear.
        m_HasBehaviourInstances = !m_BehaviourInstances.empty();
        m_Dispatcher.animator = owner;
        for (size_t i = 0; i < behaviours.size(); ++i)
        {
            MonoBehaviour* behaviour = behaviours[i];
            if (behaviour == nullptr || behaviour->GetClass() == nullptr)
                continue;
            if (controllerplayable::IsShared(*behaviour))
            {
                // A shared behaviour is used directly, so the slot holds the ID of the
                // controller's own object and not of a clone.
                m_BehaviourInstances[i] = behaviour->GetInstanceID();
                continue;
            }
            Object* clone = CloneObject(*behaviour);
            if (clone == nullptr)
                continue;
            clone->SetHideFlags(61);
            // The ID is kept instead of the pointer, so a clone that is destroyed elsewhere can be
            // noticed later by a failed lookup.
            m_BehaviourInstances[i] = clone->GetInstanceID();
        }
    }
    AnimationPlayable::CreateStateMachineBehaviours(owner);
}

void AnimatorControllerPlayable::DestroyStateMachineBehaviours()
{
    // The list is emptied and the flag cleared before anything is destroyed, so code that runs
    // during the destruction finds no instances here and the loop works on a list nobody else can
    // change.
    const std::vector<int> instances = std::move(m_BehaviourInstances);
    m_BehaviourInstances.clear();
    m_HasBehaviourInstances = false;
    for (int instanceID : instances)
    {
        MonoBehaviour* behaviour = InstanceIDToObjectOfClass<MonoBehaviour>(instanceID);
        // Null means the instance is already gone. A shared behaviour belongs to the controller
        // and other playables may be using it, so it must live on.
        if (behaviour == nullptr || controllerplayable::IsShared(*behaviour))
            continue;
        // Inside a script callback the behaviour may be the one running.
        if (IsDestroyImmediateForbidden())
            DestroyObjectDelayed(behaviour, 0.0f);
        else
            DestroyObjectWithChecks(behaviour);
    }
}

void AnimatorControllerPlayable::CompactMemory()
{
    if (m_Memory == nullptr || m_MemoryIsBlob)
        return;
    size_t size = 0;
    ControllerMemory* blob = CompactControllerMemory(*m_Memory, m_Allocator, &size);
    // Without a copy the original stays in use, and m_MemoryIsBlob stays false so that FreeMemory
    // takes it apart the right way.
    if (blob == nullptr)
        return;
    // The original is given up only once the copy exists. Pointer, size and flag then change
    // together, as FreeMemory and PrefetchForUpdate rely on their agreement.
    DestroyControllerMemory(m_Memory, m_Allocator);
    m_Memory = blob;
    m_MemoryBlockSize = size;
    m_MemoryIsBlob = true;
}

bool AnimatorControllerPlayable::RestoreMemory(ControllerMemory& recorded)
{
    // Lends the memory to RestoreControllerMemory, which may replace it. Pointer, size and layout
    // flag are read back together, even if the restore reports failure, so that they describe the
    // block actually held.
    MemoryBlock<ControllerMemory> owner{m_Memory, m_MemoryBlockSize, m_MemoryIsBlob};
    const bool restored = RestoreControllerMemory(recorded, owner, m_Allocator);
    m_Memory = owner.memory;
    m_MemoryBlockSize = owner.blockSize;
    m_MemoryIsBlob = owner.isBlobCopy;
    // The state playables belong to the state before the restore: the next
    // update rebuilds them from the restored one.
    for (UInt32 motionSet = 0; m_Workspace && motionSet < m_Workspace->motionSetCount; ++motionSet)
        {
            AnimationPlayable* mixer = P(m_Workspace->stateMixers[motionSet]);
            // Looks at the first two ports at most, from the top down. A null mixer gives 0 - 1 =
            // -1, so the loop does not run.
            for (int port = std::min(mixer ? mixer->GetInputCount() : 0, 2) - 1; port >= 0; --port)
                if (AnimationPlayable* state = mixer->GetAnimationInput(port))
                {
                    // Only the state below the port is removed. The mixer and its ports stay,
                    // ready for the next update to connect new states.
                    AnimationPlayable::Disconnect(mixer, port);
                    controllerplayable::ReleaseAndDestroy(state, m_SubGraph);
                }
        }
    return restored;
}

void AnimatorControllerPlayable::MarkEvaluated()
{
    // Only 1 becomes 2, so calling this before the first real step, or a second time, changes
    // nothing. The machines are given the value as their evaluation marker.
    if (m_Controller && m_Memory && m_Memory->m_FirstEval == 1)
        m_Memory->m_FirstEval = 2;
}

void AnimatorControllerPlayable::ReleaseResources()
{
    // Tests the flag before the base method clears it. Dropping the controller first makes Rebuild
    // a pure teardown; a playable that was not given animation memory keeps its controller.
    if (m_MemoryAllocated && m_Controller)
    {
        m_Controller = nullptr;
        Rebuild();
    }
    AnimationPlayable::ReleaseResources();
}

void AnimatorControllerPlayable::DestroyTree(memory::Allocator& allocator)
{
    // The inputs were made from m_SubGraph and must go back there; `allocator` is only for this
    // node. They go first, while this object still exists.
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = GetAnimationInput(port))
            child->DestroyTree(m_SubGraph);
    DestroyWithAllocator(allocator);
}

void AnimatorControllerPlayable::DestroyWithAllocator(memory::Allocator& allocator)
{
    // DestroyTree may already have destroyed these mixers, so the entries are cleared before the
    // destructor runs its teardown.
    if (m_Workspace)
        std::fill_n(m_Workspace->stateMixers, m_Workspace->motionSetCount, nullptr);
    AnimationPlayable::DestroyWithAllocator(allocator);
}

void AnimatorControllerPlayable::CollectAnimationClips(std::vector<const AnimationClip*>& clips)
{
    if (m_Controller == nullptr || m_Memory == nullptr)
        return;
    // Takes the clips from the controller and not from the sub-graph, which holds only the states
    // being played, so clips of the other states are collected as well.
    for (const PPtr<AnimationClip>& clip : m_Controller->GetAnimationClips())
        clips.push_back(clip);
}

void AnimatorControllerPlayable::WalkBeforeEvaluation(const AnimationEvaluationWalk& walk, const PlayableEvalOutput*,
                                                      float weight)
{
    // Added before anything below, the same order CollectControllerPlayables gives.
    if (walk.events != nullptr && walk.controllers != nullptr)
        walk.controllers->push_back(this);
    // For inputs that should report events without a rebinding step: all of them when there is no
    // constant, controller or layer mixer, and otherwise those beside the layer mixer.
    AnimationEvaluationWalk eventsOnly = walk;
    eventsOnly.constant = nullptr;
    AnimationLayerMixerPlayable* layerMixer = GetLayerMixer();
    if (walk.constant == nullptr || m_Controller == nullptr || layerMixer == nullptr)
    {
        if (walk.events != nullptr)
            WalkInputsBeforeEvaluation(eventsOnly, nullptr, weight);
        return;
    }
    ClearConnectionsChanged();
    layerMixer->ClearConnectionsChanged();
    if (m_CapturePending)
    {
        // A pose requested by CreateCapturePose copies from its layer's output, so these outputs
        // must be written before the walk goes on to the poses.
        layerMixer->WriteDeferredLayerOutputs(*walk.constant);
        m_CapturePending = false;
    }
    // The usual sub-graph alone below: its description gives the walk.
    if (GetInputCount() == 1 && layerMixer->WalkBelowFromDescription(walk, *this, 0, weight))
        return;
    for (int port = 0; port < GetInputCount(); ++port)
    {
        AnimationPlayable* child = GetAnimationInput(port);
        if (child == nullptr)
            continue;
        const float childWeight = weight * GetInputWeight(port);
        // The layer mixer's inputs are walked from here and not through its own method, so that
        // each layer gets that layer's own output as the reference to capture from.
        if (child != layerMixer)
        {
            if (walk.events != nullptr)
                child->WalkBeforeEvaluation(eventsOnly, nullptr, childWeight);
            continue;
        }
        // The layer mixer's own step is its mark, cleared above.
        for (int layer = 0; layer < layerMixer->GetInputCount(); ++layer)
            if (AnimationPlayable* mixer = layerMixer->GetAnimationInput(layer))
                mixer->WalkBeforeEvaluation(walk, layerMixer->GetLayerOutput(layer),
                                            childWeight * layerMixer->GetInputWeight(layer));
    }
    layerMixer->MarkWalkedBelow();
}

void AnimatorControllerPlayable::CollectControllerPlayables(std::vector<AnimatorControllerPlayable*>& playables)
{
    playables.push_back(this);
    AnimationPlayable::CollectControllerPlayables(playables);
}

void AnimatorControllerPlayable::RegisterUsers(ObjectUserList& users)
{
    if (m_Controller)
        ObjectUserList::AddUser(m_Controller->GetUsers(), users);
    AnimationPlayable::RegisterUsers(users);
}

Object* AnimatorControllerPlayable::GetAsset() const
{
    return m_Controller;
}

// Sets `status` on each path. Callers take a non-null result as proof that m_Constant and m_Memory
// can be used without further tests. The pointer leads into the constant, so it must not be kept
// across a rebuild.
const ValueConstant* AnimatorControllerPlayable::FindParameter(UInt32 id, UInt32& status) const
{
    if (!IsValid())
    {
        status = kParameterControllerInvalid;
        return nullptr;
    }
    const SInt32 index = FindValueIndex(m_Constant->m_Values.Get(), id);
    if (index < 0)
    {
        status = kParameterNotFound;
        return nullptr;
    }
    status = kParameterSucceeded;
    return &m_Constant->m_Values->m_ValueArray[UInt32(index)];
}

bool AnimatorControllerPlayable::IsDrivenByCurve(const ValueConstant& parameter) const
{
    ClipBindingSet* bindings = m_Controller ? m_Controller->GetClipBindingSet() : nullptr;
    const AnimationClipSet* set = bindings ? bindings->clipSet : nullptr;
    // The index is the distance from the start of the array, so `parameter` has to be the element
    // itself, as FindParameter returns it, and not a copy.
    const UInt32 index = UInt32(&parameter - m_Constant->m_Values->m_ValueArray.data());
    // A binding of -1 means no curve writes the parameter. While no clip set is bound nothing
    // counts as driven, so the parameter can be set.
    return set && set->parameterToFloatBinding && index < set->parameterCount &&
           set->parameterToFloatBinding[index] != -1;
}

UInt32 AnimatorControllerPlayable::SetParameter(UInt32 id, bool (*typeMatches)(UInt32), float value)
{
    UInt32 status = 0;
    const ValueConstant* parameter = FindParameter(id, status);
    if (parameter == nullptr)
        return status;
    // Tested before the type, so a driven parameter reports kParameterDrivenByCurve even to a call
    // of the wrong type. Nothing is written in either case.
    if (IsDrivenByCurve(*parameter))
        return kParameterDrivenByCurve;
    if (!typeMatches(parameter->m_Type))
        return kParameterTypeMismatch;
    ValueArray& values = *m_Memory->m_Values;
    // The type picks the array and m_Index the place in it. Bools and triggers arrive here as 1 or
    // 0.
    if (parameter->m_Type == kFloatType)
        values.m_FloatValues[parameter->m_Index] = value;
    else if (parameter->m_Type == kInt32Type)
        values.m_IntValues[parameter->m_Index] = SInt32(value);
    else
        values.m_BoolValues[parameter->m_Index] = value != 0.0f;
    return kParameterSucceeded;
}

UInt32 AnimatorControllerPlayable::SetFloat(UInt32 id, float value)
{
    return SetParameter(id, controllerplayable::IsFloat, value);
}

// Repeats the steps of SetParameter because a float holds whole numbers exactly only up to 2^24:
// 16777217 would be stored as 16777216.
UInt32 AnimatorControllerPlayable::SetInteger(UInt32 id, SInt32 value)
{
    UInt32 status = 0;
    const ValueConstant* parameter = FindParameter(id, status);
    if (parameter == nullptr)
        return status;
    if (IsDrivenByCurve(*parameter))
        return kParameterDrivenByCurve;
    if (parameter->m_Type != kInt32Type)
        return kParameterTypeMismatch;
    m_Memory->m_Values->m_IntValues[parameter->m_Index] = value;  // not through a float: every int is kept
    return kParameterSucceeded;
}

UInt32 AnimatorControllerPlayable::SetBool(UInt32 id, bool value)
{
    return SetParameter(id, controllerplayable::IsBoolOrTrigger, value ? 1.0f : 0.0f);
}

UInt32 AnimatorControllerPlayable::SetTrigger(UInt32 id)
{
    // Writes the same true as SetBool and also accepts a plain bool. What sets a trigger apart
    // comes later, when a full evaluation resets those that were used.
    return SetParameter(id, controllerplayable::IsBoolOrTrigger, 1.0f);
}

UInt32 AnimatorControllerPlayable::ResetTrigger(UInt32 id)
{
    return SetParameter(id, controllerplayable::IsBoolOrTrigger, 0.0f);
}

template<class Value, class Read>
UInt32 AnimatorControllerPlayable::GetParameter(UInt32 id, Value& value, bool (*typeMatches)(UInt32), Read read) const
{
    // Cleared first, so the caller sees 0 or false if the lookup or the type test fails. A
    // parameter driven by a curve can be read; only setting it is refused.
    value = Value();
    UInt32 status = 0;
    const ValueConstant* parameter = FindParameter(id, status);
    if (parameter == nullptr)
        return status;
    if (!typeMatches(parameter->m_Type))
        return kParameterTypeMismatch;
    value = read(*m_Memory->m_Values, parameter->m_Index);
    return kParameterSucceeded;
}

UInt32 AnimatorControllerPlayable::GetFloat(UInt32 id, float& value)
{
    return GetParameter(id, value, controllerplayable::IsFloat,
                        [](const ValueArray& values, UInt32 index) { return values.m_FloatValues[index]; });
}

UInt32 AnimatorControllerPlayable::GetInteger(UInt32 id, SInt32& value)
{
    return GetParameter(id, value, controllerplayable::IsInteger,
                        [](const ValueArray& values, UInt32 index) { return values.m_IntValues[index]; });
}

UInt32 AnimatorControllerPlayable::GetBool(UInt32 id, bool& value)
{
    return GetParameter(id, value, controllerplayable::IsBoolOrTrigger,
                        [](const ValueArray& values, UInt32 index) { return bool(values.m_BoolValues[index]); });
}

void AnimatorControllerPlayable::Warn(const char* message) const
{
    WarningStringObject(message, m_Controller ? m_Controller->GetInstanceID() : 0);
}

int AnimatorControllerPlayable::GetLayerCount() const
{
    return IsValid() ? int(m_Constant->m_LayerArray.size()) : 0;
}

bool AnimatorControllerPlayable::ValidateLayerIndex(int layer) const
{
    // An invalid controller gives false without a warning; only a bad index on a valid one is
    // reported.
    if (!IsValid())
        return false;
    if (layer >= 0 && layer < GetLayerCount())
        return true;
    Warn(FormatString("Invalid Layer Index '%d'", layer).c_str());
    return false;
}

StateMachineMemory* AnimatorControllerPlayable::GetLayerStateMachineMemory(int layer) const
{
    if (!IsValid() || layer < 0 || layer >= GetLayerCount())
        return nullptr;
    // Layers that name the same machine get the same memory back, so a change made through one
    // layer shows in the others.
    const UInt32 machine = m_Constant->m_LayerArray[UInt32(layer)]->m_StateMachineIndex;
    return machine < m_Memory->m_StateMachineMemory.size() ? m_Memory->m_StateMachineMemory[machine].Get() : nullptr;
}

bool AnimatorControllerPlayable::IsInTransition(int layer) const
{
    const StateMachineMemory* memory = ValidateLayerIndex(layer) ? GetLayerStateMachineMemory(layer) : nullptr;
    return memory && memory->m_InTransition;
}

bool AnimatorControllerPlayable::GetStateInfo(int layer, StateInfoKind which, AnimatorStateQuery& out) const
{
    const StateMachineMemory* memory = ValidateLayerIndex(layer) ? GetLayerStateMachineMemory(layer) : nullptr;
    if (memory == nullptr)
        return false;
    // The lookup needs no test of its own: a non-null memory means the layer's machine index was
    // found in range.
    const StateMachineConstant& machine =
        *m_Constant->m_StateMachineArray[m_Constant->m_LayerArray[UInt32(layer)]->m_StateMachineIndex];
    // 0xFFFFFFFF stands for no state. It fails the range test below, so asking for the next state
    // outside a transition returns false and leaves `out` untouched.
    UInt32 index = 0xFFFFFFFFu;
    if (which == kCurrentState)
        index = memory->m_CurrentStateIndex;
    else if (which == kNextState)
        index = memory->m_InTransition ? memory->m_NextStateIndex : 0xFFFFFFFFu;
    else
        index = memory->m_ExitStateIndex;
    if (index >= machine.m_StateConstantArray.size())
        return false;
    const StateConstant& state = *machine.m_StateConstantArray[index];
    out.nameHash = state.m_NameID;
    out.pathHash = state.m_PathID;
    out.fullPathHash = state.m_FullPathID;
    out.tagHash = state.m_TagID;
    out.speed = state.m_Speed;
    out.loop = state.m_Loop;
    if (which == kCurrentState)
    {
        out.normalizedTime = memory->m_CurrentStatePreviousTime;
        out.duration = memory->m_CurrentStateDuration;
        out.speedModifier = memory->m_CurrentStateSpeedModifier;
    }
    else if (which == kNextState)
    {
        out.normalizedTime = memory->m_NextStatePreviousTime;
        out.duration = memory->m_NextStateDuration;
        out.speedModifier = memory->m_NextStateSpeedModifier;
    }
    else
    {
        // No time is read for the exit state; it is reported as standing at its end.
        out.normalizedTime = 1.0f;
        out.duration = memory->m_ExitStateDuration;
        out.speedModifier = memory->m_ExitStateSpeedModifier;
    }
    return true;
}

void AnimatorControllerPlayable::GotoState(int layer, UInt32 stateHash, float normalizedTime,
                                           float transitionDuration, float transitionTime)
{
    if (!IsValid())
        return;
    const UInt32 layerCount = m_Constant->m_LayerArray.size();
    // Layer -1 asks for a search. A hash of 0 settles on layer 0 without one; otherwise the first
    // layer whose machine has the state wins, as the loop ends once `layer` is set.
    if (layer == -1)
    {
        if (stateHash == 0)
            layer = 0;
        for (UInt32 l = 0; l < layerCount && layer == -1; ++l)
        {
            const LayerConstant& constant = *m_Constant->m_LayerArray[l];
            // Layers with another motion set are refused further down, so the search passes them
            // over.
            if (constant.m_StateMachineMotionSetIndex == 0 &&
                constant.m_StateMachineIndex < m_Constant->m_StateMachineArray.size() &&
                FindStateIndex(*m_Constant->m_StateMachineArray[constant.m_StateMachineIndex], stateHash) >= 0)
                layer = SInt32(l);
        }
        if (layer == -1)
            Warn("Animator.GotoState: State could not be found");
    }
    // Also turns away a search that found nothing, as `layer` is then still -1.
    if (!ValidateLayerIndex(layer))
        return;
    const LayerConstant& constant = *m_Constant->m_LayerArray[UInt32(layer)];
    // 0xFFFFFFFF marks a layer without a machine and is ignored quietly; any other index out of
    // range gets a warning.
    if (constant.m_StateMachineIndex == 0xFFFFFFFFu)
        return;
    if (constant.m_StateMachineIndex >= m_Constant->m_StateMachineArray.size())
    {
        Warn("Animator.GotoState: Cannot find statemachine");
        return;
    }
    if (constant.m_StateMachineMotionSetIndex != 0)
    {
        Warn("Calling Animator.GotoState on Synchronize layer");
        return;
    }
    StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[constant.m_StateMachineIndex];
    // Negative infinity means the caller gave no time. A request for the state that is already
    // current is then dropped, whichever of its three IDs was used, so repeated calls do not
    // restart it. With an explicit time, even 0, the request goes through.
    if (normalizedTime == -INFINITY)
    {
        const StateMachineConstant& machine = *m_Constant->m_StateMachineArray[constant.m_StateMachineIndex];
        if (memory.m_CurrentStateIndex < machine.m_StateConstantArray.size())
        {
            const StateConstant& current = *machine.m_StateConstantArray[memory.m_CurrentStateIndex];
            if (stateHash == current.m_NameID || stateHash == current.m_PathID || stateHash == current.m_FullPathID)
                return;
        }
        normalizedTime = 0.0f;
    }
    // Nothing moves yet: the flag and the request wait for the next update, and a second call for
    // the layer before then overwrites the first.
    memory.m_ActiveGotoState = true;
    GotoStateRequest& request = m_Workspace->gotoRequests[size_t(layer)];
    request.stateID = stateHash;
    request.normalizedTime = normalizedTime;
    request.transitionDuration = transitionDuration;
    request.transitionTime = transitionTime;
}

void AllocateAnimationMemoryRecursive(AnimationPlayable* playable, const AnimationEvaluationConstant& constant)
{
    // The node comes before its inputs, the reverse of ReleaseResourcesRecursive.
    playable->AllocateAnimationMemory(constant);
    for (int port = 0; port < playable->GetInputCount(); ++port)
        if (AnimationPlayable* input = playable->GetAnimationInput(port))
            AllocateAnimationMemoryRecursive(input, constant);
}

void ReleaseResourcesRecursive(AnimationPlayable* playable)
{
    // Inputs must come first: releasing a controller playable destroys its sub-graph, after which
    // there would be no inputs left to walk.
    for (int port = 0; port < playable->GetInputCount(); ++port)
        if (AnimationPlayable* input = playable->GetAnimationInput(port))
            ReleaseResourcesRecursive(input);
    playable->ReleaseResources();
}

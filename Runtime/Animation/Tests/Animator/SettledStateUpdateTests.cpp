// The quick update of settled states against the full state machine
// evaluation: two Animators play one controller frame by frame through the
// director, the second with the quick update off, and every frame their
// state machine memories, state messages, motion-set weights, clip playable
// records, graph weights, animation events, values and poses must be the
// same to the bit.
// A row per controller, with what the frames do to both Animators
// (parameters, triggers, state requests, speed changes). The same rows
// hold the pose written in the evaluation job to the pose pass's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/Avatar.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayables.h"
#include "Runtime/Animation/Runtime/AnimationWorkspaces.h"
#include "Runtime/Animation/Tests/Animator/AnimatorMessageRecorder.h"
#include "Runtime/Animation/Tests/Animator/AnimatorTestSupport.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/AvatarCompiler.h"
#include "Runtime/Animation/Tests/Playables/PlayableTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/Transform/Transform.h"

namespace settledtest
{
using namespace torvane;
using playabletest::ClipPtr;

struct Case
{
    const char* name;
    std::function<cliptest::ControllerSource()> controller;  // plays clips 0 to 2
    // What frame `frame` does to an Animator before it runs.
    std::function<void(Animator& animator, int frame)> act;
    bool eventOnClip = false;  // clip 0 carries two animation events
    bool everyMachineSettles = true;  // false: one of them never holds a settled state
};

void PrintTo(const Case& row, std::ostream* stream)
{
    *stream << row.name;
}

cliptest::StateSource ClipState(const char* name, UInt32 clip)
{
    cliptest::StateSource state{name, {}, {}};
    state.motion.clip = clip;
    return state;
}

cliptest::TransitionSource To(UInt32 destination, std::vector<cliptest::ConditionSource> conditions, float duration,
                              bool hasExitTime = false, float exitTime = 0.9f)
{
    cliptest::TransitionSource transition;
    transition.destination = destination;
    transition.conditions = std::move(conditions);
    transition.duration = duration;
    transition.hasExitTime = hasExitTime;
    transition.exitTime = exitTime;
    return transition;
}

// Two layers of one clip state each, as a crowd plays them.
cliptest::ControllerSource TwoSettledLayers()
{
    cliptest::ControllerSource source;
    source.stateMachines.push_back({"Base", {ClipState("Walk", 0)}, {}, {}, 0});
    source.stateMachines.push_back({"Upper", {ClipState("Wave", 1)}, {}, {}, 0});
    source.layers = {{0, 0, kLayerBlendingOverride, 1.0f}, {1, 0, kLayerBlendingOverride, 0.5f}};
    return source;
}

// Walk to Run at exit time 0.3 over 0.25 s, Run back to Walk at exit time
// 0.8 over 0.1 s (a loop through both exit times), beside a settled layer.
cliptest::ControllerSource ExitTimes()
{
    cliptest::ControllerSource source = TwoSettledLayers();
    cliptest::StateSource walk = ClipState("Walk", 0);
    walk.transitions = {To(1, {}, 0.25f, true, 0.3f)};
    cliptest::StateSource run = ClipState("Run", 2);
    run.transitions = {To(0, {}, 0.1f, true, 0.8f)};
    source.stateMachines[0].states = {walk, run};
    return source;
}

// Idle moves to Move on the trigger "Go" at once, Move back to Idle on
// "Back" over 0.3 s; "Speed" above 0.5 sends any state to Run over 0.2 s,
// and Run goes back to Idle when it falls below 0.2.
cliptest::ControllerSource TriggersAndConditions()
{
    cliptest::ControllerSource source;
    source.parameters = {{"Go", kTriggerType}, {"Back", kTriggerType}, {"Speed", kFloatType, 0.0f}};
    cliptest::StateSource idle = ClipState("Idle", 0);
    idle.transitions = {To(1, {{1, "Go", 0.0f}}, 0.0f)};
    cliptest::StateSource move = ClipState("Move", 1);
    move.transitions = {To(0, {{1, "Back", 0.0f}}, 0.3f)};
    cliptest::StateSource run = ClipState("Run", 2);
    run.speed = 1.5f;
    run.transitions = {To(0, {{4, "Speed", 0.2f}}, 0.2f)};
    source.stateMachines.push_back({"Base", {idle, move, run}, {To(2, {{3, "Speed", 0.5f}}, 0.2f)}, {}, 0});
    source.stateMachines.push_back({"Upper", {ClipState("Wave", 1)}, {}, {}, 0});
    source.layers = {{0, 0, kLayerBlendingOverride, 1.0f}, {1, 0, kLayerBlendingAdditive, 0.7f}};
    return source;
}

void TriggersAndConditionsFrames(Animator& animator, int frame)
{
    if (frame == 3)
        animator.SetTriggerString("Go");
    if (frame == 6)
        animator.SetTriggerString("Back");
    if (frame == 7)  // during the way back: the any-state transition takes over
        animator.SetFloatString("Speed", 0.8f);
    if (frame == 12)
        animator.SetFloatString("Speed", 0.1f);
    if (frame == 16)
        animator.SetFloatString("Speed", 0.3f);  // changes, yet no condition holds
}

// Jumps by state requests: to Run, to Walk in the middle of the
// transition Run starts (the request interrupts it), and to the state
// already playing.
void RequestFrames(Animator& animator, int frame)
{
    if (frame == 2)
        animator.Play(Animator::StringToHash("Run"), 0, 0.25f);
    if (frame == 5)
        animator.Play(Animator::StringToHash("Walk"), 0, 0.6f);
    if (frame == 9)
        animator.Play(Animator::StringToHash("Walk"), 0, -INFINITY);
    if (frame == 11)
        animator.Play(Animator::StringToHash("Wave"), 1, 0.1f);
}

// The Animator's speed: halved, stopped (an infinite state duration),
// doubled and backwards.
void SpeedFrames(Animator& animator, int frame)
{
    const float speeds[] = {1.0f, 0.5f, 0.0f, 0.0f, 2.0f, -1.0f};
    if (frame % 3 == 0)
        animator.SetSpeed(speeds[(frame / 3) % 6]);
}

// A one-dimensional blend of two clips on "Blend", beside a settled layer.
cliptest::ControllerSource BlendTreeBesideASettledLayer()
{
    cliptest::ControllerSource source = TwoSettledLayers();
    source.parameters = {{"Blend", kFloatType, 0.3f}};
    cliptest::StateSource blend{"Blend", {}, {}};
    blend.motion.kind = cliptest::MotionSource::kBlend1D;
    blend.motion.parameter = "Blend";
    blend.motion.childClips = {0, 2};
    blend.motion.thresholds = {0.0f, 1.0f};
    source.stateMachines[0].states = {blend};
    return source;
}

void BlendFrames(Animator& animator, int frame)
{
    if (frame % 4 == 2)
        animator.SetFloatString("Blend", 0.1f * float(frame));
}

// ExitTimes with `synced` layers synchronized with the base layer (a
// motion set each, the first with its timing counted).
cliptest::ControllerSource SyncedLayers(UInt32 synced)
{
    cliptest::ControllerSource source = ExitTimes();
    for (UInt32 set = 1; set <= synced; ++set)
        source.layers.push_back({0, set, kLayerBlendingOverride, 0.4f, set == 1});
    return source;
}

void NoAction(Animator&, int) {}

// A settled base state scaled, mirrored and offset by parameters (after
// two others, so their indices are not the first ones), beside a settled
// layer.
cliptest::ControllerSource ParameterDrivenSettledState()
{
    cliptest::ControllerSource source = TwoSettledLayers();
    source.parameters = {{"Other", kFloatType, 2.0f}, {"Flag", kBoolType, 0.0f}, {"Speed", kFloatType, 1.0f},
                         {"Mirror", kBoolType, 0.0f}, {"Cycle", kFloatType, 0.0f}};
    cliptest::StateSource& walk = source.stateMachines[0].states[0];
    walk.speedParameter = "Speed";
    walk.mirrorParameter = "Mirror";
    walk.cycleOffsetParameter = "Cycle";
    return source;
}

void ParameterFrames(Animator& animator, int frame)
{
    if (frame == 2)
        animator.SetFloatString("Speed", 0.5f);
    if (frame == 3)
        animator.SetFloatString("Other", -1.0f);
    if (frame == 4)
        animator.SetBoolString("Mirror", true);
    if (frame == 5)
        animator.SetFloatString("Speed", 0.0f);  // an infinite state duration
    if (frame == 6)
        animator.SetFloatString("Cycle", 0.3f);
    if (frame == 8)
        animator.SetFloatString("Speed", -1.5f);
    if (frame == 10)
        animator.SetFloatString("Cycle", 1.7f);  // clamped to 1
}

// TwoSettledLayers with a layer synchronized with the base layer, its
// timing counted: the base state's duration follows that layer's weight.
cliptest::ControllerSource TimedSyncedSettledLayer()
{
    cliptest::ControllerSource source = TwoSettledLayers();
    source.layers.push_back({0, 1, kLayerBlendingOverride, 0.4f, true});
    return source;
}

void SyncedLayerWeightFrames(Animator& animator, int frame)
{
    const float weights[] = {0.4f, 0.0f, 0.9f, 1.0f, 0.25f};
    if (frame % 3 == 1)
        animator.GetControllerPlayable()->GetControllerMemory()->m_LayerWeights[2] = weights[(frame / 3) % 5];
}

// The upper layer's weight set in the memory, as the layer weight calls
// do: to a part, to each zero and back to the default.
void UpperLayerWeightFrames(Animator& animator, int frame)
{
    const float weights[] = {0.5f, 0.8f, 0.0f, -0.0f, 1.0f, 0.5f};
    if (frame % 3 == 2)
        animator.GetControllerPlayable()->GetControllerMemory()->m_LayerWeights[1] = weights[(frame / 3) % 6];
}

// Requests on a controller without transitions: to a state of another
// machine's layer (found nowhere on layer 0: it stays pending), to the
// state playing with and without a time, and on the upper layer.
void SettledRequestFrames(Animator& animator, int frame)
{
    if (frame == 2)
        animator.Play(Animator::StringToHash("Wave"), 0, 0.25f);
    if (frame == 5)
        animator.Play(Animator::StringToHash("Walk"), 0, 0.6f);
    if (frame == 9)
        animator.Play(Animator::StringToHash("Walk"), 0, -INFINITY);
    if (frame == 11)
        animator.Play(Animator::StringToHash("Wave"), 1, 0.1f);
}

// The row's three clips (clip 0 with its events) and its controller.
TestObjectPtr<AnimatorController> MakeCaseController(const Case& row, std::vector<ClipPtr>& clips)
{
    for (float scale : {1.0f, 0.6f, -0.8f})
        clips.push_back(animatortest::MakeClip([scale](float t) { return scale * std::sin(6.2831853f * t); }, {}));
    if (row.eventOnClip)
        for (float time : {0.2f, 0.7f})
        {
            AnimationEvent event;
            event.time = time;
            clips[0]->m_Events.push_back(event);
        }
    return playabletest::MakeController(row.controller(), {clips[0].get(), clips[1].get(), clips[2].get()});
}

const Case kCases[] = {
    {"TwoSettledLayers", TwoSettledLayers, NoAction},
    {"ExitTimes", ExitTimes, NoAction},
    {"TriggersAndConditions", TriggersAndConditions, TriggersAndConditionsFrames},
    {"StateRequests", ExitTimes, RequestFrames},
    {"AnimatorSpeed", ExitTimes, SpeedFrames},
    // A blend tree state never settles: its layer takes the full evaluation.
    {"BlendTreeBesideASettledLayer", BlendTreeBesideASettledLayer, BlendFrames, false, false},
    {"EventsOnASettledClip", TwoSettledLayers, NoAction, true},
    {"SyncedLayer", [] { return SyncedLayers(1); }, SpeedFrames},
    // Three motion sets are more than a settled state keeps.
    {"TwoSyncedLayers", [] { return SyncedLayers(2); }, NoAction, false, false},
    {"ParameterDrivenSettledState", ParameterDrivenSettledState, ParameterFrames},
    {"TimedSyncedSettledLayer", TimedSyncedSettledLayer, SyncedLayerWeightFrames},
    {"RequestsOnSettledLayers", TwoSettledLayers, SettledRequestFrames},
    {"SettledLayersAtAnimatorSpeeds", TwoSettledLayers, SpeedFrames},
    {"UpperLayerWeights", TwoSettledLayers, UpperLayerWeightFrames},
    {"UpperLayerWeightsWithTransitions", TriggersAndConditions,
     [](Animator& animator, int frame) {
         TriggersAndConditionsFrames(animator, frame);
         UpperLayerWeightFrames(animator, frame);
     }},
};

// Swaps input `port` of `a` and of `b` from outside the update, the nodes
// kept (they stay the controller's to destroy).
void SwapInputs(AnimationPlayable& a, AnimationPlayable& b, int port)
{
    AnimationPlayable* fromA = a.GetAnimationInput(port);
    AnimationPlayable* fromB = b.GetAnimationInput(port);
    AnimationPlayable::Disconnect(&a, port);
    AnimationPlayable::Disconnect(&b, port);
    AnimationPlayable::Connect(fromB, &a, 0, port);
    AnimationPlayable::Connect(fromA, &b, 0, port);
}

AnimationPlayable& LayerInput(Animator& animator, int layer)
{
    return *animator.GetControllerPlayable()->GetLayerMixer()->GetAnimationInput(layer);
}

// Layers `a` and `b` trade their state mixers (each a state's playables)
// on frames 4 and 9, so each machine's current state then plays on the
// other's nodes until the update builds them again.
template<int a, int b>
void StateMixersTradedFrames(Animator& animator, int frame)
{
    if (frame == 4 || frame == 9)
        SwapInputs(LayerInput(animator, a), LayerInput(animator, b), 0);
}

// The same with the clip playables below the state mixers: the state
// mixers stay where they were.
template<int a, int b>
void ClipsTradedFrames(Animator& animator, int frame)
{
    if (frame == 4 || frame == 9)
        SwapInputs(*LayerInput(animator, a).GetAnimationInput(0), *LayerInput(animator, b).GetAnimationInput(0), 0);
}

// Changes to the graph below a controller whose states are settled: the
// settled frames must leave the nodes they last found for the ones the
// full evaluation reads.
const Case kGraphChangeCases[] = {
    {"StateMixersTradedBetweenLayers", TwoSettledLayers, StateMixersTradedFrames<0, 1>},
    {"ClipsTradedBetweenLayers", TwoSettledLayers, ClipsTradedFrames<0, 1>},
    // The base machine's second motion set (the synced layer's).
    {"SyncedClipTraded", TimedSyncedSettledLayer, ClipsTradedFrames<2, 1>},
    {"SyncedStateMixerTraded", TimedSyncedSettledLayer, StateMixersTradedFrames<1, 2>},
};

// Every playable at or below `node`, depth first.
void CollectPlayables(AnimationPlayable* node, std::vector<AnimationPlayable*>& playables)
{
    if (node == nullptr)
        return;
    playables.push_back(node);
    for (int port = 0; port < node->GetInputCount(); ++port)
        CollectPlayables(node->GetAnimationInput(port), playables);
}

// What both Animators must agree on, as bit patterns (so NaN and the sign
// of zero count too).
class Snapshot
{
public:
    void Add(float value)
    {
        UInt32 bits;
        std::memcpy(&bits, &value, sizeof bits);
        words.push_back(bits);
    }
    void Add(UInt32 value) { words.push_back(value); }
    void Add(SInt32 value) { words.push_back(UInt32(value)); }
    void Add(bool value) { words.push_back(value ? 1u : 0u); }

    std::vector<UInt32> words;
};

void AddMemory(const StateMachineMemory& memory, Snapshot& snapshot)
{
    for (float weight : memory.m_MotionSetAutoWeightArray)
        snapshot.Add(weight);
    for (UInt32 index : {memory.m_CurrentStateIndex, memory.m_NextStateIndex, memory.m_ExitStateIndex,
                         memory.m_TransitionIndex, memory.m_TransitionSourceStateIndex, memory.m_TransitionType})
        snapshot.Add(index);
    for (float time :
         {memory.m_CurrentStatePreviousTime, memory.m_NextStatePreviousTime, memory.m_CurrentStateDuration,
          memory.m_NextStateDuration, memory.m_ExitStateDuration, memory.m_CurrentStateSpeedModifier,
          memory.m_NextStateSpeedModifier, memory.m_ExitStateSpeedModifier, memory.m_TransitionStartTime,
          memory.m_TransitionTime, memory.m_TransitionDuration, memory.m_TransitionOffset})
        snapshot.Add(time);
    for (bool flag : {memory.m_InInterruptedTransition, memory.m_InTransition, memory.m_InDynamicTransition,
                      memory.m_ActiveGotoState, memory.m_FixedTransition})
        snapshot.Add(flag);
}

void AddClip(const StateClipParameters& clip, Snapshot& snapshot)
{
    for (float value : {clip.clipTime, clip.previousClipTime, clip.speed, clip.cycleOffset, clip.normalizedTime,
                        clip.stateDuration, clip.stateSpeed, clip.speedMultiplier})
        snapshot.Add(value);
    for (UInt32 hash : {clip.stateNameHash, clip.statePathHash, clip.stateFullPathHash, clip.stateTagHash})
        snapshot.Add(hash);
    for (bool flag : {clip.mirror, clip.writeDefaultValues, clip.loop, clip.stateMachineMemory != nullptr})
        snapshot.Add(flag);
    snapshot.Add(clip.messageMask);
}

struct Rig : animatortest::ArmAndHand
{
    Rig() : ArmAndHand(animatortest::MakeArmAndHand()) { animator->SetCullingMode(Animator::kCullingAlwaysAnimate); }
    ~Rig() { DestroyGameObjectHierarchy(*root); }

    AnimatorControllerPlayable& Controller() const { return *animator->GetControllerPlayable(); }
    const ControllerEvalWorkspace& Workspace() const { return *Controller().GetEvalWorkspace(); }

    void SetQuickUpdate(bool enabled) const
    {
        for (UInt32 machine = 0; machine < Workspace().stateMachineCount; ++machine)
            Workspace().stateMachineOutputs[machine].settledUpdateEnabled = enabled;
        Controller().SetKeepsLayerMixerWeights(enabled);
    }
    // Whether every state machine holds a settled state for its next frame.
    bool AllSettled() const
    {
        for (UInt32 machine = 0; machine < Workspace().stateMachineCount; ++machine)
            if (Workspace().stateMachineOutputs[machine].settled.clipCount == 0)
                return false;
        return true;
    }

    Snapshot Take() const
    {
        Snapshot snapshot;
        for (UInt32 machine = 0; machine < Workspace().stateMachineCount; ++machine)
        {
            const StateMachineOutput& output = Workspace().stateMachineOutputs[machine];
            for (SInt32 value : {output.currentStateMessages, output.nextStateMessages})
                snapshot.Add(value);
            for (bool flag : {output.ikOnFeet, output.interrupted, output.swapPending})
                snapshot.Add(flag);
            for (float weight : Controller().GetMotionSetWeights(machine))
                snapshot.Add(weight);
        }
        for (int layer = 0; layer < Controller().GetLayerMixer()->GetLayerCount(); ++layer)
        {
            const AnimationLayerInfo& info = Controller().GetLayerMixer()->GetLayer(layer);
            snapshot.Add(info.weight);
            snapshot.Add(info.additive);
            if (const StateMachineMemory* memory = Controller().GetLayerStateMachineMemory(layer))
                AddMemory(*memory, snapshot);
        }
        std::vector<AnimationPlayable*> playables;
        CollectPlayables(&Controller(), playables);
        for (AnimationPlayable* playable : playables)
        {
            snapshot.Add(UInt32(playable->GetKind()));
            for (int port = 0; port < playable->GetInputCount(); ++port)
                snapshot.Add(playable->GetInputWeight(port));
            if (playable->GetKind() == kAnimationClipPlayableKind)
                AddClip(static_cast<AnimationClipPlayable*>(playable)->GetParameters(), snapshot);
        }
        std::vector<AnimationClipEventInfo> events;
        Controller().CollectAnimationEvents(events, 1.0f, nullptr);
        for (const AnimationClipEventInfo& event : events)
        {
            for (UInt32 hash : {event.stateNameHash, event.stateFullPathHash})
                snapshot.Add(hash);
            for (float value : {event.weight, event.speed, event.time, event.previousTime})
                snapshot.Add(value);
        }
        for (const Transform* transform : {arm, hand})
        {
            const Vector3f p = transform->GetLocalPosition();
            const Quaternionf q = transform->GetLocalRotation();
            for (float value : {p.x, p.y, p.z, q.x, q.y, q.z, q.w})
                snapshot.Add(value);
        }
        return snapshot;
    }
};
} // namespace settledtest

class SettledStateUpdateTest : public AnimatorMessagesTest, public testing::WithParamInterface<settledtest::Case>
{
protected:
    void TearDown() override
    {
        quick.reset();
        full.reset();
        GetDirectorManager().FlushGraphRemovals();
    }

    ManualClock clock;
    std::vector<settledtest::ClipPtr> clips;
    TestObjectPtr<AnimatorController> controller;
    std::unique_ptr<settledtest::Rig> quick = std::make_unique<settledtest::Rig>();
    std::unique_ptr<settledtest::Rig> full = std::make_unique<settledtest::Rig>();
};

TEST_P(SettledStateUpdateTest, GivesTheFullEvaluationsStatesTimesEventsAndPoseEveryFrame)
{
    const settledtest::Case& row = GetParam();
    controller = settledtest::MakeCaseController(row, clips);
    for (settledtest::Rig* rig : {quick.get(), full.get()})
    {
        rig->animator->SetControllerReference(controller.get());
        rig->animator->Rebind();
        ASSERT_TRUE(rig->animator->EnsureBound());
    }
    full->SetQuickUpdate(false);
    int quickFrames = 0;
    for (int frame = 0; frame < 20; ++frame)
    {
        for (settledtest::Rig* rig : {quick.get(), full.get()})
            row.act(*rig->animator, frame);
        quickFrames += quick->AllSettled() ? 1 : 0;
        RunDirectorFrame(clock, frame == 0 ? 0.0 : 0.07);
        EXPECT_FALSE(full->AllSettled());
        EXPECT_EQ(quick->Take().words, full->Take().words) << "frame " << frame;
    }
    // Every machine took the quick update on some frames, unless one never
    // settles.
    if (row.everyMachineSettles)
        EXPECT_GT(quickFrames, 0);
    else
        EXPECT_EQ(quickFrames, 0);
}

INSTANTIATE_TEST_SUITE_P(Controllers, SettledStateUpdateTest, testing::ValuesIn(settledtest::kCases),
                         [](const testing::TestParamInfo<settledtest::Case>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(GraphChanges, SettledStateUpdateTest, testing::ValuesIn(settledtest::kGraphChangeCases),
                         [](const testing::TestParamInfo<settledtest::Case>& info) { return std::string(info.param.name); });

// The feet pass is asked for while a playing state (current or next) of
// any machine wants it: into a state with IK on the feet and back, on the
// base layer, then on the upper one, settled states in between; and only
// while the Animator's controller reference names a live controller.
TEST_F(SettledStateUpdateTest, TheFeetPassFollowsThePlayingStates)
{
    cliptest::ControllerSource source = settledtest::TwoSettledLayers();
    source.parameters = {{"Go", torvane::kTriggerType}, {"Back", torvane::kTriggerType}};
    cliptest::StateSource& walk = source.stateMachines[0].states[0];
    walk.transitions = {settledtest::To(1, {{1, "Go", 0.0f}}, 0.2f)};
    cliptest::StateSource stand = settledtest::ClipState("Stand", 2);
    stand.ikOnFeet = true;
    stand.transitions = {settledtest::To(0, {{1, "Back", 0.0f}}, 0.0f)};
    source.stateMachines[0].states.push_back(stand);
    cliptest::StateSource kneel = settledtest::ClipState("Kneel", 0);
    kneel.ikOnFeet = true;
    source.stateMachines[1].states.push_back(kneel);
    settledtest::Case row{"Feet", [source] { return source; }, settledtest::NoAction};
    controller = settledtest::MakeCaseController(row, clips);
    Animator& animator = *quick->animator;
    animator.SetControllerReference(controller.get());
    animator.Rebind();
    ASSERT_TRUE(animator.EnsureBound());
    std::vector<settledtest::ClipPtr> otherClips;
    TestObjectPtr<AnimatorController> other = settledtest::MakeCaseController(row, otherClips);
    // A transition of no duration ends in the frame it starts, the state it
    // leaves still counted. From frame 12 the reference changes without a
    // rebind: the playing states count only while it names a controller.
    const bool expected[] = {false, false, true, true, true, true, true, false, true, true, true, false,
                             true, false, true, true};
    for (int frame = 0; frame < int(std::size(expected)); ++frame)
    {
        if (frame == 2)
            animator.SetTriggerString("Go");
        if (frame == 6)
            animator.SetTriggerString("Back");
        if (frame == 8 || frame == 12)
            animator.Play(Animator::StringToHash("Kneel"), 1, 0.0f);
        if (frame == 10)
            animator.Play(Animator::StringToHash("Wave"), 1, 0.0f);
        if (frame == 13)
            animator.SetControllerReference(nullptr);
        if (frame == 14)
            animator.SetControllerReference(other.get());
        if (frame == 15)
            animator.SetControllerReference(controller.get());
        RunDirectorFrame(clock, frame == 0 ? 0.0 : 0.07);
        EXPECT_EQ(animator.GetAvatarInput()->feetPass, expected[frame]) << "frame " << frame;
    }
}

// The pose written in each evaluation job against the pose pass's write:
// one Animator keeps its values (and so takes the separate write), the
// other writes its pose in its evaluation job; a third before them, started
// earlier, plays the controller ahead, so that what it leaves in the
// thread's output would show in the next one's. On the main thread alone
// and with workers; a row whose clip carries events writes every pose in
// the pose pass (the events run between).
class PoseWriteWithEvaluationTest : public AnimatorMessagesTest, public testing::WithParamInterface<settledtest::Case>
{
protected:
    void TearDown() override
    {
        rigs.clear();
        GetDirectorManager().FlushGraphRemovals();
    }

    ManualClock clock;
    std::vector<settledtest::ClipPtr> clips;
    TestObjectPtr<AnimatorController> controller;
    std::vector<std::unique_ptr<settledtest::Rig>> rigs;
};

TEST_P(PoseWriteWithEvaluationTest, GivesTheSeparatePoseWritesStatesEventsAndPoseEveryFrame)
{
    const settledtest::Case& row = GetParam();
    controller = settledtest::MakeCaseController(row, clips);
    for (int workers : {0, 7})
    {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        WorkerScope scope(workers);
        const auto addRig = [&] {
            rigs.push_back(std::make_unique<settledtest::Rig>());
            rigs.back()->animator->SetControllerReference(controller.get());
            rigs.back()->animator->Rebind();
            return rigs.back()->animator->EnsureBound();
        };
        ASSERT_TRUE(addRig());
        for (int frame = 0; frame < 3; ++frame)
            RunDirectorFrame(clock, 0.05);
        ASSERT_TRUE(addRig());
        ASSERT_TRUE(addRig());
        Animator& joined = *rigs[1]->animator;
        Animator& kept = *rigs[2]->animator;
        kept.SetKeepsEvaluatedValues(true);
        for (int frame = 0; frame < 20; ++frame)
        {
            for (Animator* animator : {&joined, &kept})
                row.act(*animator, frame);
            RunDirectorFrame(clock, frame == 0 ? 0.0 : 0.07);
            EXPECT_EQ(rigs[1]->Take().words, rigs[2]->Take().words) << "frame " << frame;
            EXPECT_NE(rigs[0]->Take().words, rigs[1]->Take().words) << "frame " << frame;
        }
        EXPECT_EQ(joined.GetPosesWrittenWithEvaluation(), row.eventOnClip ? 0u : 20u);
        EXPECT_EQ(kept.GetPosesWrittenWithEvaluation(), 0u);
        rigs.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Controllers, PoseWriteWithEvaluationTest, testing::ValuesIn(settledtest::kCases),
                         [](const testing::TestParamInfo<settledtest::Case>& info) { return std::string(info.param.name); });

// A humanoid avatar keeps its pose in the pose pass. The join asks the
// avatar's kind as bound: a reference changed since (not yet rebound) is
// looked up, and a rebind answers for the new avatar.
TEST_F(PoseWriteWithEvaluationTest, FollowsTheAvatarReferenceAndTheBoundAvatarsKind)
{
    controller = settledtest::MakeCaseController(settledtest::kCases[0], clips);
    TestObjectPtr<Avatar> human = MakeTestObject<Avatar>(Avatar::kClassID);
    cliptest::RigSource source;
    source.nodes = {{"Root", -1, {}}, {"Arm", 0, {}}, {"Hand", 1, {}}};
    source.humanBones = {{0, "Arm"}, {7, "Hand"}};
    cliptest::CompileAvatar(*human, source);
    ASSERT_TRUE(human->IsHuman());
    rigs.push_back(std::make_unique<settledtest::Rig>());
    Animator& animator = *rigs.back()->animator;
    animator.SetControllerReference(controller.get());
    animator.Rebind();
    ASSERT_TRUE(animator.EnsureBound());
    const auto joinedOverFrames = [&](int frames) {
        const UInt32 before = animator.GetPosesWrittenWithEvaluation();
        for (int frame = 0; frame < frames; ++frame)
            RunDirectorFrame(clock, 0.05);
        return animator.GetPosesWrittenWithEvaluation() - before;
    };
    EXPECT_EQ(joinedOverFrames(3), 3u) << "generic, bound";
    animator.SetAvatarReference(human.get());
    EXPECT_EQ(joinedOverFrames(3), 0u) << "a human avatar referenced, the generic binding kept";
    animator.Rebind();
    ASSERT_TRUE(animator.EnsureBound());
    ASSERT_TRUE(animator.IsHuman());
    EXPECT_EQ(joinedOverFrames(3), 0u) << "bound to the human avatar";
    animator.SetAvatarReference(nullptr);
    animator.Rebind();
    ASSERT_TRUE(animator.EnsureBound());
    EXPECT_EQ(joinedOverFrames(3), 3u) << "generic again";
}

// The join's kept answers follow each setting, component and clip they
// depend on: a change stops the join from the next frame, its undoing
// starts it again, and the kept answers are the looked-up ones throughout.
TEST_F(PoseWriteWithEvaluationTest, FollowsEachSettingComponentAndClipTheJoinDependsOn)
{
    struct Change
    {
        const char* name;
        std::function<void(settledtest::Rig& rig, AnimationClip& clip, bool on)> apply;
        bool rebinds = false; // the next frame binds anew, and so does not join
    };
    const Change changes[] = {
        {"root motion applied", [](settledtest::Rig& rig, AnimationClip&, bool on) { rig.animator->SetApplyRootMotion(on); }},
        {"values kept for the caller",
         [](settledtest::Rig& rig, AnimationClip&, bool on) { rig.animator->SetKeepsEvaluatedValues(on); }},
        {"a script handling \"OnAnimatorMove\"",
         [](settledtest::Rig& rig, AnimationClip&, bool on) {
             AnimatorMessageRecorder::On(*rig.root, on ? Kyvex::kHasOnAnimatorMove : 0u);
         }},
        {"events on a played clip, reloaded",
         [](settledtest::Rig&, AnimationClip& clip, bool on) {
             clip.m_Events.clear();
             if (on)
                 clip.m_Events.push_back(AnimationEvent{});
             clip.AwakeAfterLoad(0);
         },
         true},
    };
    controller = settledtest::MakeCaseController(settledtest::kCases[0], clips);
    controller->RelinkAnimationClips(); // told of its clips' reloads, as a loaded one is
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.name);
        rigs.push_back(std::make_unique<settledtest::Rig>());
        settledtest::Rig& rig = *rigs.back();
        Animator& animator = *rig.animator;
        animator.SetControllerReference(controller.get());
        animator.Rebind();
        ASSERT_TRUE(animator.EnsureBound());
        const auto joinedOverFrames = [&](int frames) {
            const UInt32 before = animator.GetPosesWrittenWithEvaluation();
            for (int frame = 0; frame < frames; ++frame)
                RunDirectorFrame(clock, 0.05);
            EXPECT_TRUE(animator.FrameAnswersAreCurrent());
            return animator.GetPosesWrittenWithEvaluation() - before;
        };
        EXPECT_EQ(joinedOverFrames(3), 3u) << "before";
        change.apply(rig, *clips[0], true);
        EXPECT_TRUE(animator.FrameAnswersAreCurrent());
        EXPECT_EQ(joinedOverFrames(3), 0u) << "changed";
        change.apply(rig, *clips[0], false);
        EXPECT_TRUE(animator.FrameAnswersAreCurrent());
        EXPECT_EQ(joinedOverFrames(3), change.rebinds ? 2u : 3u) << "undone";
        rigs.clear();
    }
}

/*
 * Drives the state machine evaluator frame by frame over small compiled controllers and checks
 * state indices, transition times, messages and mixer inputs. A fixture test fills `source`, calls
 * Compile and then alternates Set and Frame; a few checks call the condition, destination and
 * transition functions directly. Compile builds the memory, output, workspace and mixers of a
 * machine, and all machines share one value array and one set of trigger flags. Frame evaluates
 * the machines in order and resets consumed triggers after them, so layers can react to the same
 * trigger. The recording graph and message sender take the place of real playables and behaviours,
 * and tests read their outcome from them. Edits to compiled transitions must come after Compile,
 * which builds the constants anew.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Runtime/AnimationWorkspaces.h"
#include "Runtime/Animation/Runtime/StateMachine.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/ClipCompiler.h"
#include "Runtime/Animation/Tests/ClipCompiler/ControllerCompiler.h"
#include "Runtime/Animation/Tests/StateTestSupport.h"
#include "Runtime/Foundation/Hash/CRC32.h"

using namespace torvane;
using animtest::RecordingGraph;
using animtest::RecordingMessageSender;

namespace
{
// Parameters, states and selector paths are identified by the CRC32 of their text, so a test can
// name them as the source does.
UInt32 ID(const char* name)
{
    return CRC32OfText(name);
}

TEST(StateMachineConditions, ExitTimesFireOncePerPassage)
{
    struct Case
    {
        float exitTime;
        float previous, current;
        bool fired;
        float overshoot;
    };
    // An exit time below 1 repeats on every loop: 1.7 to 1.8 passes 1.75 and overshoots by 0.05,
    // and 0.95 to 1.05 passes 1.02 by 0.03. An exit time of 1 or more is a single point: 1.5 fires
    // between 1.4 and 1.6 but not at 2.5 or 3.5.
    const Case cases[] = {
        {0.75f, 0.7f, 0.8f, true, 0.05f},  {0.75f, 1.7f, 1.8f, true, 0.05f}, {0.75f, 0.8f, 0.9f, false, 0},
        {0.02f, 0.95f, 1.05f, true, 0.03f}, {1.5f, 1.4f, 1.6f, true, 0.1f},  {1.5f, 2.4f, 2.6f, false, 0},
        {1.5f, 3.4f, 3.6f, false, 0},
    };
    TransitionConstant transition;
    transition.m_HasExitTime = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.exitTime << " " << c.previous << " -> " << c.current);
        transition.m_ExitTime = c.exitTime;
        TransitionCheckResult result;
        // The input takes the current time before the previous one, the reverse of the table's
        // columns.
        EvaluateTransition(transition, nullptr, {nullptr, c.current, c.previous}, result);
        EXPECT_EQ(result.fired, c.fired);
        if (c.fired)
        {
            EXPECT_NEAR(result.overshoot, c.overshoot, 1e-5f);
        }
    }
    transition.m_HasExitTime = false;  // neither exit time nor conditions
    TransitionCheckResult result;
    EvaluateTransition(transition, nullptr, {nullptr, 0.8f, 0.7f}, result);
    EXPECT_FALSE(result.fired);
}

// A controller of two layers over two state machines, each of states A and
// B playing a 1 s clip; the harness runs frames as the controller playable
// would (flags cleared, machines in order, triggers reset at the end).
class StateMachineTest : public testing::Test
{
protected:
    // Declared first and so destroyed last, after the members that point into its memory.
    memory::ChainedAllocator allocator;
    cliptest::ControllerSource source;
    cliptest::CompiledController compiled;
    animtest::TestClipTable clipTable;
    ValueArray* values = nullptr;
    // One byte per bool value, triggers included. All machines of a frame mark the triggers they
    // used here.
    std::vector<UInt8> triggerFlags;
    RecordingGraph graph;
    RecordingMessageSender sender;
    AnimationLog log;

    // One state machine with what it needs at run time. The raw pointers refer to memory of the
    // fixture's allocator or of the compiled controller, so a Machine frees nothing but its
    // vectors.
    struct Machine
    {
        const StateMachineConstant* constant = nullptr;
        StateMachineMemory* memory = nullptr;
        StateMachineOutput* output = nullptr;
        StateMachineWorkspace* workspace = nullptr;
        // The output keeps a pointer to this vector's data, so it must not grow once Compile has
        // stored it.
        std::vector<PlayableHandle> mixers;
        // Read through the input's gotoRequest pointer. A test fills it in and sets
        // m_ActiveGotoState in the memory to make the request count.
        GotoStateRequest request;
        std::vector<float> motionSetWeights{1.0f};
    };
    std::vector<Machine> machines;

    static cliptest::StateSource State(const char* name, std::vector<cliptest::TransitionSource> transitions = {})
    {
        cliptest::StateSource state;
        state.name = name;
        state.transitions = std::move(transitions);
        return state;
    }
    // A destination below 30000 is used as a state index, while 30000 + i leads to selector i of
    // the same machine. The duration is relative to the source state's length unless
    // m_HasFixedDuration is set; with 1 s clips at normal speed both come to the same.
    static cliptest::TransitionSource To(UInt32 destination, std::vector<cliptest::ConditionSource> conditions,
                                         float duration = 0.25f)
    {
        cliptest::TransitionSource transition;
        transition.destination = destination;
        transition.conditions = std::move(conditions);
        transition.duration = duration;
        return transition;
    }

    // Expects source.stateMachines to hold at least machineCount machines, and adds the four
    // parameters and one layer per machine itself. Layers are appended, so a second call in one
    // test needs an emptied source.
    void Compile(UInt32 machineCount = 1)
    {
        source.parameters = {{"Go", kTriggerType}, {"Flag", kBoolType}, {"Speed", kFloatType, 1.0f},
                             {"Count", kInt32Type}};
        for (UInt32 i = 0; i < machineCount; ++i)
            source.layers.push_back({i});
        compiled = cliptest::CompileController(source, allocator);
        // The clip table outlives a recompile, so the 1 s clip is added on the first call alone.
        if (clipTable.clips.empty())
            clipTable.Add({1.0f});
        values = CreateValueArray(*compiled.constant->m_Values, allocator);
        // Parameters start at their compiled defaults: Speed reads 1 until a test sets it.
        CopyValueArray(*compiled.constant->m_DefaultValues, *values);
        triggerFlags.assign(values->m_BoolValues.size(), 0);
        machines.resize(machineCount);
        for (UInt32 i = 0; i < machineCount; ++i)
        {
            Machine& machine = machines[i];
            machine.constant = compiled.constant->m_StateMachineArray[i].Get();
            machine.memory = CreateStateMachineMemory(*machine.constant, allocator);
            machine.output = CreateStateMachineOutput(allocator);
            machine.workspace = CreateStateMachineWorkspace(*machine.constant, 4, allocator);
            for (UInt32 m = 0; m < machine.constant->m_MotionSetCount; ++m)
                machine.mixers.push_back(graph.CreateMixer(allocator));
            // Stored after the loop, because push_back may move the vector's data.
            machine.output->stateMixers = machine.mixers.data();
        }
    }
    // Opens the compiled constant for editing in place. Tests use it, mostly through
    // StateTransition, for settings such as the interruption source.
    StateMachineConstant& MutableMachine(UInt32 i = 0)
    {
        return *compiled.constant->m_StateMachineArray[i];
    }
    // The index counts within the state's own list; any-state transitions are not reached this
    // way.
    TransitionConstant& StateTransition(UInt32 state, UInt32 index, UInt32 machine = 0)
    {
        return *MutableMachine(machine).m_StateConstantArray[state]->m_TransitionConstantArray[index];
    }
    // The value goes into the array of the parameter's type: an integer drops the fraction, and a
    // bool or trigger is true for anything but 0. The name must be one that Compile declares,
    // since the index found is used unchecked.
    void Set(const char* name, float value)
    {
        const ValueConstant& parameter =
            compiled.constant->m_Values->m_ValueArray[UInt32(FindValueIndex(compiled.constant->m_Values.Get(), ID(name)))];
        if (parameter.m_Type == kFloatType)
            values->m_FloatValues[parameter.m_Index] = value;
        else if (parameter.m_Type == kInt32Type)
            values->m_IntValues[parameter.m_Index] = SInt32(value);
        else
            values->m_BoolValues[parameter.m_Index] = value != 0.0f;
    }
    // Meant for Go and Flag: the index is taken to point into the bool array without a look at the
    // type.
    bool Bool(const char* name)
    {
        const ValueConstant& parameter =
            compiled.constant->m_Values->m_ValueArray[UInt32(FindValueIndex(compiled.constant->m_Values.Get(), ID(name)))];
        return values->m_BoolValues[parameter.m_Index];
    }
    // The input mostly holds pointers into the fixture, so a Set between frames is seen without
    // building anything anew, and all machines read the same values.
    StateMachineInput InputOf(Machine& machine, UInt32 layer, float deltaTime, int marker)
    {
        StateMachineInput input;
        input.deltaTime = deltaTime;
        input.clipTable = &clipTable.table;
        input.values = values;
        input.valueConstant = compiled.constant->m_Values.Get();
        input.motionSetWeights = machine.motionSetWeights.data();
        input.gotoRequest = &machine.request;
        input.evaluationMarker = marker;
        input.messageSender = &sender;
        input.layerIndex = SInt32(layer);
        input.allocator = &allocator;
        input.graph = &graph;
        return input;
    }
    int frames = 0;
    // One frame of all machines, in layer order. Time passes in seconds and is the same for each
    // machine.
    void Frame(float deltaTime)
    {
        // The flags are cleared before the loop and not per machine, so marks of an earlier layer
        // last until the reset at the end.
        std::fill(triggerFlags.begin(), triggerFlags.end(), 0);
        ++frames;
        for (UInt32 i = 0; i < machines.size(); ++i)
        {
            Machine& machine = machines[i];
            machine.workspace->triggerResetFlags = triggerFlags.data();
            // The marker is 1 on the first frame after `frames` was zero and 0 afterwards.
            const StateMachineInput input = InputOf(machine, i, deltaTime, frames == 1 ? 1 : 0);
            EvaluateStateMachine(*machine.constant, input, *machine.output, *machine.memory, *machine.workspace);
            // When the sender reports the controller as gone, the remaining machines are left
            // untouched for this frame.
            if (ShouldStopEvaluation(input))
                break;
        }
        // Resetting after the loop lets a second layer see a trigger that the first has already
        // used. It also runs when the loop stopped early.
        ResetConsumedTriggers(*values, triggerFlags.data());
    }
    StateMachineMemory& Memory(UInt32 i = 0) { return *machines[i].memory; }
    StateMachineOutput& Output(UInt32 i = 0) { return *machines[i].output; }
    PlayableHandle MixerInput(SInt32 input, UInt32 i = 0) { return graph.GetInput(machines[i].mixers[0], input); }
    // Clip parameters of the first clip of a side's state mixer.
    const StateClipParameters& Clip(SInt32 side, UInt32 i = 0)
    {
        // Sides and mixer inputs count in opposite directions: kCurrentSide reads input 0, where
        // the current state's playables sit. The side must be connected, as the handle is not
        // checked.
        return RecordingGraph::Of(RecordingGraph::Of(MixerInput(1 - side, i)).inputs[0]).parameters;
    }
};

TEST_F(StateMachineTest, ExitTimeTransitionFrameByFrame)
{
    cliptest::TransitionSource exit = To(1, {});
    exit.hasExitTime = true;
    exit.exitTime = 0.75f;
    source.stateMachines = {{"Base", {State("A", {exit}), State("B")}}};
    Compile();
    struct Step
    {
        float deltaTime;
        UInt32 current;
        std::optional<UInt32> next;  // in transition
        // A fraction of the transition's duration, compared only while a transition is expected.
        float transitionTime;
        SInt32 currentMessages, nextMessages;
    };
    const SInt32 unset = kStateMessagesUnset;
    // The overshoot gives 0.05 / 0.25 = 0.2, the next frame adds 0.1 / 0.25 = 0.4 to reach 0.6,
    // and the one after reaches 1 and ends the transition. On that frame B is already the current
    // state, yet the messages are still A's exit and B's update, in their old slots.
    const Step steps[] = {
        {0.0f, 0, {}, 0, kStateMessageEnter, unset},
        {0.7f, 0, {}, 0, kStateMessageUpdate, unset},
        // 0.7 -> 0.8 passes 0.75: 0.05 of the 0.25 duration already done.
        {0.1f, 0, 1, 0.2f, kStateMessageUpdate, kStateMessageEnter},
        {0.1f, 0, 1, 0.6f, kStateMessageUpdate, kStateMessageUpdate},
        {0.1f, 1, {}, 0, kStateMessageExit, kStateMessageUpdate},
        {0.1f, 1, {}, 0, kStateMessageUpdate, unset},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        SCOPED_TRACE(i);
        const Step& step = steps[i];
        Frame(step.deltaTime);
        EXPECT_EQ(Memory().m_CurrentStateIndex, step.current);
        EXPECT_EQ(Memory().m_InTransition, step.next.has_value());
        if (step.next)
        {
            EXPECT_EQ(Memory().m_NextStateIndex, *step.next);
            EXPECT_NEAR(Memory().m_TransitionTime, step.transitionTime, 1e-5f);
        }
        EXPECT_EQ(Output().currentStateMessages, step.currentMessages);
        EXPECT_EQ(Output().nextStateMessages, step.nextMessages);
    }
    // The destination's playables moved to input 0; input 1 is empty.
    EXPECT_EQ(RecordingGraph::Of(MixerInput(0)).kind, RecordingGraph::kMixer);
    EXPECT_EQ(MixerInput(1), nullptr);
    // B started at the 0.05 s overshoot and ran three frames since.
    EXPECT_NEAR(Clip(kCurrentSide).normalizedTime, 0.05f + 3 * 0.1f, 1e-5f);
}

TEST_F(StateMachineTest, ExitTimesOverLoopsFrameByFrame)
{
    struct Case
    {
        float exitTime;
        bool hasExitTime;
        float startTime;  // the state's time before the first 0.1 s frame
        int firingFrame;  // 0: none within 25 frames
        float overshoot;
    };
    const Case cases[] = {
        {0.75f, true, 0.0f, 8, 0.05f},   // 0.7 -> 0.8
        {0.75f, true, 1.0f, 8, 0.05f},   // 1.7 -> 1.8
        {0.02f, true, 0.95f, 1, 0.03f},  // 0.95 -> 1.05
        {1.5f, true, 0.05f, 15, 0.05f},  // 1.45 -> 1.55
        {1.5f, true, 2.05f, 0, 0.0f},    // never on a later loop
        {0.75f, false, 0.0f, 0, 0.0f},   // no exit time, no conditions
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.exitTime << " from " << c.startTime);
        cliptest::TransitionSource exit = To(1, {});
        exit.hasExitTime = c.hasExitTime;
        exit.exitTime = c.exitTime;
        // Everything Compile appends to has to be empty for the next case: the layers in `source`
        // and the mixers in `machines`. Zeroing `frames` makes the next frame count as the first
        // again.
        source = {};
        source.stateMachines = {{"Base", {State("A", {exit}), State("B")}}};
        machines.clear();
        frames = 0;
        Compile();
        // Puts the state in mid-play without running frames, so a case can start just before the
        // time it is about.
        Memory().m_CurrentStatePreviousTime = c.startTime;
        int fired = 0;
        // 25 frames add 2.5 s. From 2.05 the state reaches 4.55 and passes 2.5, 3.5 and 4.5, which
        // shows that 1.5 does not repeat.
        for (int frame = 1; frame <= 25 && fired == 0; ++frame)
        {
            Frame(0.1f);
            if (Memory().m_InTransition)
                fired = frame;
        }
        EXPECT_EQ(fired, c.firingFrame);
        if (fired != 0)
        {
            // m_TransitionTime is a fraction of the 0.25 duration, so multiplying gives the
            // overshoot back: 0.2 * 0.25 = 0.05.
            EXPECT_NEAR(Memory().m_TransitionTime * 0.25f, c.overshoot, 1e-5f);
        }
    }
}

TEST_F(StateMachineTest, FailingConditionAddsNoOvershootToARunningTransition)
{
    // B's way back to A needs both the exit time and Flag, and Flag stays false throughout.
    cliptest::TransitionSource exit = To(0, {{1, "Flag"}});
    exit.hasExitTime = true;
    exit.exitTime = 0.75f;
    source.stateMachines = {{"Base", {State("A", {To(1, {{1, "Go"}}, 1.0f)}), State("B", {exit})}}};
    Compile();
    Frame(0.0f);
    Set("Go", 1);
    Frame(0.5f);  // A -> B starts; B at 0.5
    ASSERT_TRUE(Memory().m_InTransition);
    StateTransition(0, 0).m_InterruptionSource = 2;  // the destination's list is examined
    const float before = Memory().m_TransitionTime;
    Frame(0.3f);  // B passes 0.75 under a false condition
    // The frame passes 0.75 by 0.05. Had the failed transition left its overshoot behind, the
    // running one would have advanced by 0.35 and not by 0.3.
    EXPECT_NEAR(Memory().m_TransitionTime - before, 0.3f, 1e-5f);
}

TEST_F(StateMachineTest, TriggerReadByTwoLayersFiresBothOnce)
{
    // Two machines with the same names and the same condition, so that one trigger has to serve
    // both within one frame.
    for (const char* name : {"First", "Second"})
        source.stateMachines.push_back({name, {State("A", {To(1, {{1, "Go"}})}), State("B")}});
    Compile(2);
    Frame(0.1f);
    Set("Go", 1);
    Frame(0.1f);
    EXPECT_TRUE(Memory(0).m_InTransition);
    EXPECT_TRUE(Memory(1).m_InTransition);
    EXPECT_FALSE(Bool("Go"));
}

TEST_F(StateMachineTest, AnyStateToItselfOnlyDuringATransition)
{
    // The third field of a machine is its any-state list: here a way to A on Flag, which for a
    // machine resting in A leads to itself.
    source.stateMachines = {{"Base", {State("A", {To(1, {{1, "Go"}}, 1.0f)}), State("B")}, {To(0, {{1, "Flag"}})}}};
    Compile();
    Set("Flag", 1);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_FALSE(Memory().m_InTransition);  // A -> A without m_CanTransitionToSelf
    // Flag goes off before Go is set, so the transition to B starts without competition from the
    // any-state list.
    Set("Flag", 0);
    Set("Go", 1);
    Frame(0.1f);
    ASSERT_TRUE(Memory().m_InTransition);
    EXPECT_EQ(Memory().m_NextStateIndex, 1u);
    StateTransition(0, 0).m_InterruptionSource = 1;
    Set("Flag", 1);
    Frame(0.1f);  // any state may interrupt: back to A
    // A is still the current state, but it may be a destination now that a transition is running.
    EXPECT_EQ(Memory().m_NextStateIndex, 0u);
    EXPECT_TRUE(Output().interrupted);
    EXPECT_TRUE(Memory().m_InInterruptedTransition);
    EXPECT_EQ(RecordingGraph::Of(MixerInput(0)).kind, RecordingGraph::kPose);  // the blend is frozen
}

TEST_F(StateMachineTest, InterruptionSourceNoneExaminesNoList)
{
    // Both transitions lead to B, so the next state could not tell them apart. The test looks at
    // the interrupted flag and the source state instead. The interruption source is left at its
    // compiled default.
    source.stateMachines = {{"Base", {State("A", {To(1, {{1, "Go"}}, 1.0f)}), State("B")}, {To(1, {{1, "Flag"}})}}};
    Compile();
    Frame(0.1f);
    Set("Go", 1);
    Frame(0.1f);
    ASSERT_TRUE(Memory().m_InTransition);
    Set("Flag", 1);
    Frame(0.1f);
    EXPECT_FALSE(Output().interrupted);
    EXPECT_EQ(Memory().m_TransitionIndex, 0u);
    EXPECT_EQ(Memory().m_TransitionSourceStateIndex, 0u);
}

TEST_F(StateMachineTest, OrderedInterruptionChecksOnlyEarlierTransitions)
{
    // A's list: 0 and 1 on Count == 1, 2 (the running one) on Go, 3 on Flag.
    source.stateMachines = {{"Base",
                             {State("A", {To(1, {{6, "Count", 1}}), To(2, {{6, "Count", 1}}), To(1, {{1, "Go"}}, 1.0f),
                                          To(2, {{1, "Flag"}})}),
                              State("B"), State("C")}}};
    Compile();
    // Both fields are changed after Compile and before the transition starts. The ordered flag
    // limits the check to entries that stand before the running one.
    StateTransition(0, 2).m_InterruptionSource = 3;
    StateTransition(0, 2).m_OrderedInterruption = true;
    Frame(0.1f);
    Set("Go", 1);
    Frame(0.1f);
    ASSERT_EQ(Memory().m_TransitionIndex, 2u);
    Set("Flag", 1);
    Frame(0.1f);
    EXPECT_EQ(Memory().m_TransitionIndex, 2u);  // index 3 may not interrupt
    Set("Count", 1);
    Frame(0.1f);
    // Count satisfies entries 0 and 1 at the same time, and the first in the list is taken.
    EXPECT_EQ(Memory().m_TransitionIndex, 0u);
    EXPECT_EQ(GetOrderedInterruptionPass(3, 1), 1);
    EXPECT_EQ(GetOrderedInterruptionPass(4, 1), 2);
    EXPECT_EQ(GetOrderedInterruptionPass(1, 2), -1);
}

TEST_F(StateMachineTest, FixedTransitionFromAStillStateStaysFinite)
{
    cliptest::StateSource still = State("A", {To(1, {{1, "Go"}}, 0.5f)});
    still.speed = 0.0f;
    source.stateMachines = {{"Base", {still, State("B")}}};
    Compile();
    StateTransition(0, 0).m_HasFixedDuration = true;
    Frame(0.1f);
    // Confirms the premise: at speed 0 the state's duration is infinite, so a transition time
    // derived from it would not be usable.
    EXPECT_TRUE(std::isinf(Memory().m_CurrentStateDuration));
    Set("Go", 1);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_TRUE(std::isfinite(Memory().m_TransitionTime));
    // Go's frame starts the transition at 0, and the next one adds 0.1 s of the fixed 0.5 s.
    EXPECT_NEAR(Memory().m_TransitionTime, 0.2f, 1e-5f);  // 0.1 s of 0.5 s
}

TEST_F(StateMachineTest, RequestDuringATransitionFreezesTheSource)
{
    source.stateMachines = {
        {"Base", {State("A", {To(1, {{1, "Go"}}, 1.0f)}), State("B"), State("C")}, {To(0, {{1, "Flag"}})}}};
    Compile();
    Frame(0.1f);
    Set("Go", 1);
    Frame(0.1f);
    ASSERT_TRUE(Memory().m_InTransition);
    // The request is honoured through this flag; filling in machines[0].request alone would not
    // start it.
    Memory().m_ActiveGotoState = true;
    machines[0].request = {ID("C"), 0.25f, 0.5f, 0.0f, 0.0f, false};
    Frame(0.1f);
    EXPECT_TRUE(Output().interrupted);
    EXPECT_TRUE(Memory().m_InDynamicTransition);
    EXPECT_TRUE(Memory().m_InInterruptedTransition);
    EXPECT_EQ(Memory().m_NextStateIndex, 2u);
    // The source is frozen, so its time must stay exactly equal over the next frame, not just
    // close.
    const float frozen = Memory().m_CurrentStatePreviousTime;
    Set("Flag", 1);  // the any-state list is not examined
    Frame(0.1f);
    EXPECT_EQ(Memory().m_NextStateIndex, 2u);
    EXPECT_EQ(Memory().m_CurrentStatePreviousTime, frozen);
    // With the frame above these make five of 0.1 s, which completes the request's 0.5 transition,
    // so C becomes current.
    for (int i = 0; i < 4; ++i)
        Frame(0.1f);
    EXPECT_EQ(Memory().m_CurrentStateIndex, 2u);
    EXPECT_FALSE(Memory().m_InDynamicTransition);
}

TEST_F(StateMachineTest, RequestWithoutATimeStartsAtTheOffset)
{
    source.stateMachines = {{"Base", {State("A"), State("B")}}};
    Compile();
    Frame(0.1f);
    // Both values mean that the request names no time. Neither may reach the clip time or the
    // state's stored time, where a NaN would spread from frame to frame.
    for (float time : {-INFINITY, NAN})
    {
        Memory().m_ActiveGotoState = true;
        machines[0].request = {ID("B"), time, 0.0f, 0.0f, 0.0f, false};
        Frame(0.1f);
        EXPECT_EQ(Memory().m_TransitionOffset, 0.0f);
        EXPECT_FALSE(std::isnan(Clip(kCurrentSide).clipTime));
        EXPECT_FALSE(std::isnan(Memory().m_CurrentStatePreviousTime));
    }
}

TEST_F(StateMachineTest, SelectorsSendStateMachineMessages)
{
    cliptest::SelectorSource entry;
    entry.entry = true;
    entry.fullPath = "Base.Sub";
    // The way runs from A on Go to 30000, the entry selector, on to 30001, the exit selector, and
    // from there to a state.
    entry.transitions = {To(30001, {})};
    cliptest::SelectorSource exit;
    exit.entry = false;
    exit.fullPath = "Base.Sub.Exit";
    // The first transition whose conditions hold is taken: with Flag set that is B, and the
    // unconditional one to A is the fallback.
    exit.transitions = {To(1, {{1, "Flag"}}), To(0, {})};
    source.stateMachines = {{"Base", {State("A", {To(30000, {{1, "Go"}})}), State("B")}, {}, {entry, exit}}};
    Compile();
    Frame(0.1f);
    Set("Go", 1);
    Set("Flag", 1);
    Frame(0.1f);
    // One message per selector passed, in the order of the way, with the selector's path as ID and
    // layer 0.
    const std::vector<RecordingMessageSender::Message> expected{{ID("Base.Sub"), 0, kStateMachineMessageEnter},
                                                                {ID("Base.Sub.Exit"), 0, kStateMachineMessageExit}};
    EXPECT_EQ(sender.messages, expected);
    EXPECT_EQ(Memory().m_NextStateIndex, 1u);
    EXPECT_EQ(Memory().m_TransitionType, 1u | 2u | 4u);
}

TEST_F(StateMachineTest, EvaluationStopsWhenTheControllerBecomesInvalid)
{
    cliptest::SelectorSource entry;
    entry.fullPath = "Base.Sub";
    entry.transitions = {To(1, {})};
    for (const char* name : {"First", "Second"})
        source.stateMachines.push_back({name, {State("A", {To(30000, {{1, "Go"}})}), State("B")}, {}, {entry}});
    Compile(2);
    Frame(0.1f);
    // The sender accepts one message and then reports the controller as invalid. It is set after
    // the first frame, so the message used up is the one from the selector that Go leads to.
    sender.validMessages = 1;
    Set("Go", 1);
    Frame(0.1f);
    EXPECT_EQ(sender.messages.size(), 1u);    // the second machine never ran
    EXPECT_EQ(Output(0).nextStateMessages, kStateMessagesUnset);  // stopped before the next state
    EXPECT_FALSE(Memory(1).m_InTransition);
}

TEST_F(StateMachineTest, BadDestinationsResolveToTheFirstState)
{
    // Two selectors leading to each other with conditions that hold.
    cliptest::SelectorSource first, second;
    first.fullPath = "Base.One";
    // 30000 leads to 30001 and back without conditions, so following them would not end by itself.
    first.transitions = {To(30001, {})};
    second.fullPath = "Base.Two";
    second.transitions = {To(30000, {})};
    source.stateMachines = {{"Base", {State("A"), State("B")}, {}, {first, second}}};
    Compile();
    const StateMachineInput input = InputOf(machines[0], 0, 0.1f, 0);
    struct Case
    {
        UInt32 destination;
        UInt32 expected;
        bool logged;
    };
    // A valid index resolves to itself, and kNoDestination gives state 0 silently. The loop at
    // 30000, state 7 of two and selector 5 of two also give state 0, but with one error each.
    const Case cases[] = {{1, 1, false}, {kNoDestination, 0, false}, {30000, 0, true}, {7, 0, true}, {30005, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.destination);
        log.Clear();
        EXPECT_EQ(ResolveDestination(c.destination, *machines[0].constant, input, Memory(), *machines[0].workspace),
                  c.expected);
        EXPECT_EQ(log.Texts(kLogTypeError).size(), c.logged ? 1u : 0u);
    }
    // An index past the two states must be brought back to 0 by the next frame before it is used
    // to look up a state.
    Memory().m_CurrentStateIndex = 9;  // from a stored memory
    Frame(0.1f);
    EXPECT_EQ(Memory().m_CurrentStateIndex, 0u);
}

TEST_F(StateMachineTest, ConditionModesAndParameterKinds)
{
    source.stateMachines = {{"Base", {State("A")}}};
    Compile();
    Set("Flag", 1);
    Set("Go", 0);
    Set("Speed", 2.5f);
    Set("Count", 3);
    struct Case
    {
        UInt32 mode;
        const char* parameter;
        float threshold;
        bool result;
    };
    // Modes 1 and 2 test a bool or trigger for true and false, 3 and 4 compare greater and less, 6
    // and 7 equal and not equal. Equality does not hold for a float even when the values match,
    // mode 1 does not hold for a float, and modes 5 and 8 and a missing parameter give false.
    const Case cases[] = {
        {1, "Flag", 0, true},   {2, "Flag", 0, false},  {2, "Go", 0, true},     {1, "Speed", 0, false},
        {3, "Speed", 2, true},  {4, "Speed", 2, false}, {3, "Count", 2.5f, true}, {6, "Count", 3, true},
        {7, "Count", 3, false}, {6, "Speed", 2.5f, false}, {5, "Count", 3, false}, {8, "Flag", 0, false},
        {3, "Missing", 0, false},
    };
    const ValueArrayConstant* parameters = compiled.constant->m_Values.Get();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.parameter);
        ConditionConstant condition;
        condition.m_ConditionMode = c.mode;
        condition.m_EventID = ID(c.parameter);
        condition.m_EventThreshold = c.threshold;
        EXPECT_EQ(EvaluateCondition(condition, parameters, values), c.result);
    }
    // A state is found by its full path as well as by its bare name, and an unknown ID gives -1.
    EXPECT_EQ(FindStateIndex(*machines[0].constant, ID("Base.A")), 0);
    EXPECT_EQ(FindStateIndex(*machines[0].constant, ID("A")), 0);
    EXPECT_EQ(FindStateIndex(*machines[0].constant, ID("Z")), -1);
}
} // namespace

/*
 * Drives the functions that build, evaluate, promote and message the playables of a state, using a
 * state machine laid out by hand and a graph that only records. The fixture makes clips first,
 * then states that refer to them by clip ID, then the machine with its memory, output, workspace
 * and one mixer per motion set. A test then builds playables for the current or next side,
 * evaluates with a time step, and reads the result from the recorded nodes and the machine memory.
 * Both steps share the same input and memory, so values written between calls steer the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/Animator/RuntimeAnimatorController.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Runtime/AnimationWorkspaces.h"
#include "Runtime/Animation/Runtime/StatePlayables.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/ClipCompiler.h"
#include "Runtime/Animation/Tests/ClipCompiler/ConstantBuilder.h"
#include "Runtime/Animation/Tests/StateTestSupport.h"

using namespace torvane;
using animtest::RecordingGraph;

namespace
{
// IDs that tie a state's parameter fields to entries of the fixture's value array; the tests need
// them only to be distinct.
constexpr UInt32 kSpeed = 21, kMirror = 22, kCycle = 23;

// One state machine laid out by hand: clips of the given lengths, states
// playing one clip each per motion set.
class StatePlayableTest : public testing::Test
{
protected:
    // Must stay the first member: the allocator reference, the parameter constant and the value
    // array below are initialized from it in declaration order.
    cliptest::ConstantBuilder builder;
    memory::Allocator& allocator = builder.Allocator();
    animtest::TestClipTable clipTable;
    std::vector<TestObjectPtr<AnimationClip>>& clips = clipTable.clips;
    ValueArrayConstant* parameters = builder.Values({{kSpeed, kFloatType}, {kMirror, kBoolType}, {kCycle, kFloatType}});
    ValueArray* values = CreateValueArray(*parameters, allocator);
    RecordingGraph graph;
    GotoStateRequest request;
    StateMachineInput input;
    // Indexed by motion set. Set 1 at 0.5 is what puts the synced duration halfway between the two
    // sets.
    std::vector<float> motionSetWeights{1.0f, 0.5f};

    // These four stay null until Machine() runs, so it has to come before Evaluate() or a build.
    StateMachineConstant* machine = nullptr;
    StateMachineMemory* memory = nullptr;
    StateMachineOutput* output = nullptr;
    StateMachineWorkspace* workspace = nullptr;
    std::vector<PlayableHandle> mixers;

    void AddClips(const std::vector<float>& lengths) { clipTable.Add(lengths); }

    // Makes a tree whose only node is the leaf, so node 0 is both root and clip.
    BlendTreeConstant* OneClipTree(UInt32 clip, bool mirror = false)
    {
        BlendTreeConstant* tree = builder.New<BlendTreeConstant>();
        tree->m_NodeArray.Resize(1, allocator);
        BlendTreeNodeConstant* leaf = builder.New<BlendTreeNodeConstant>();
        leaf->m_ClipID = clip;
        leaf->m_Duration = 1.0f;
        leaf->m_Mirror = mirror;
        tree->m_NodeArray[0].Set(leaf);
        return tree;
    }
    // A state whose motion set i plays clip clipsPerSet[i] (-1: no motion).
    StateConstant* State(const std::vector<SInt32>& clipsPerSet, float speed = 1.0f)
    {
        StateConstant* state = builder.New<StateConstant>();
        state->m_Speed = speed;
        // Four different IDs, so that a clip given the wrong one is noticed: the timing test
        // expects exactly 103, the full path.
        state->m_NameID = 101;
        state->m_PathID = 102;
        state->m_FullPathID = 103;
        state->m_TagID = 104;
        std::vector<SInt32> indices;
        std::vector<BlendTreeConstant*> trees;
        for (SInt32 clip : clipsPerSet)
        {
            // The index is taken before the push, so it is the slot the tree is about to fill.
            // Clips {0, -1, 2} give indices {0, -1, 1} and two trees: a set without motion takes
            // no tree slot.
            indices.push_back(clip < 0 ? -1 : SInt32(trees.size()));
            if (clip >= 0)
                trees.push_back(OneClipTree(UInt32(clip)));
        }
        builder.Fill(state->m_BlendTreeConstantIndexArray, indices);
        state->m_BlendTreeConstantArray.Resize(UInt32(trees.size()), allocator);
        for (size_t i = 0; i < trees.size(); ++i)
            state->m_BlendTreeConstantArray[UInt32(i)].Set(trees[i]);
        return state;
    }
    // Call once per test, with finished states: a second call would append to the mixers of the
    // first.
    void Machine(const std::vector<StateConstant*>& states, UInt32 motionSets)
    {
        machine = builder.New<StateMachineConstant>();
        machine->m_MotionSetCount = motionSets;
        machine->m_StateConstantArray.Resize(UInt32(states.size()), allocator);
        for (size_t i = 0; i < states.size(); ++i)
            machine->m_StateConstantArray[UInt32(i)].Set(states[i]);
        memory = CreateStateMachineMemory(*machine, allocator);
        output = CreateStateMachineOutput(allocator);
        workspace = CreateStateMachineWorkspace(*machine, 4, allocator);
        for (UInt32 i = 0; i < motionSets; ++i)
            mixers.push_back(graph.CreateMixer(allocator));
        // Taken only after the last push_back, because a growing vector moves its buffer and would
        // leave this pointer dangling.
        output->stateMixers = mixers.data();
        input.clipTable = &clipTable.table;
        input.values = values;
        input.motionSetWeights = motionSetWeights.data();
        input.gotoRequest = &request;
        input.allocator = &allocator;
        input.graph = &graph;
    }
    // Two lookups: the ID gives the entry's position, and the entry's m_Index gives the slot among
    // values of its kind. kCycle is entry 2 but the second float. The ID must be one of the three
    // declared, as FindValueIndex answers -1 for others and that would index far out of range.
    void SetFloat(UInt32 id, float value) { values->m_FloatValues[parameters->m_ValueArray[UInt32(FindValueIndex(parameters, id))].m_Index] = value; }
    void SetBool(UInt32 id, bool value) { values->m_BoolValues[parameters->m_ValueArray[UInt32(FindValueIndex(parameters, id))].m_Index] = value; }

    const StateConstant& StateAt(UInt32 index) { return *machine->m_StateConstantArray[index]; }
    // The state index goes straight to EvaluateState and is not written to memory. A test that
    // builds a state other than the first must set the index in memory itself.
    void Evaluate(UInt32 stateIndex, float deltaTime, SInt32 side = kCurrentSide, bool requestFlag = false)
    {
        input.deltaTime = deltaTime;
        StateGraph sideGraph{side == kCurrentSide ? &output->currentStateMessages : &output->nextStateMessages, output};
        EvaluateState(parameters, StateAt(stateIndex), input, *memory, sideGraph, *workspace->blendTrees, side,
                      requestFlag);
    }
    // The current side hangs at input 0 of a motion set's mixer and the next side at input 1,
    // hence 1 - side. The side must have been built: GetInput answers null for an empty slot and
    // Of() would dereference it.
    RecordingGraph::Node& StateMixer(UInt32 motionSet, SInt32 side = kCurrentSide)
    {
        return RecordingGraph::Of(graph.GetInput(mixers[motionSet], 1 - side));
    }
    // Walks motion set mixer, state mixer, clip node. The reference points into the recorded node,
    // so it shows what the latest evaluation wrote.
    StateClipParameters& ClipOf(UInt32 motionSet, UInt32 input = 0, SInt32 side = kCurrentSide)
    {
        return RecordingGraph::Of(StateMixer(motionSet, side).inputs[input]).parameters;
    }
};

// Speed 2 halves the 1.5 s clip to 0.75 s, so 0.1 s moves the time from 0.5 to about 0.633 and the
// clip to 0.95 s. Speed -1 keeps a positive duration of 1.5 and runs backwards to about 0.433.
// Speed 0 gives an infinite duration and no movement.
TEST_F(StatePlayableTest, StateTimingFollowsSpeedAndItsParameter)
{
    AddClips({1.5f});
    StateConstant* fast = State({0}, 2.0f);
    StateConstant* driven = State({0});
    driven->m_SpeedParamID = kSpeed;
    StateConstant* still = State({0}, 0.0f);
    Machine({fast, driven, still}, 1);
    struct Case
    {
        UInt32 state;
        float speedParameter;
        float duration;
        float timeStep;  // normalized time per 0.1 s
    };
    const float inf = INFINITY;
    const Case cases[] = {{0, 1, 0.75f, 0.1f / 0.75f}, {1, -1, 1.5f, -0.1f / 1.5f}, {2, 1, inf, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        // BuildStatePlayables takes no state index, so the state to build is chosen through the
        // memory.
        memory->m_CurrentStateIndex = c.state;
        memory->m_CurrentStatePreviousTime = 0.5f;
        SetFloat(kSpeed, c.speedParameter);
        BuildStatePlayables(*machine, input, *output, *memory, kCurrentSide);
        Evaluate(c.state, 0.1f);
        // Compared exactly because the still state's duration is infinite, and the difference of
        // two infinities is not a number.
        EXPECT_EQ(memory->m_CurrentStateDuration, c.duration);
        EXPECT_NEAR(memory->m_CurrentStatePreviousTime, 0.5f + c.timeStep, 1e-6f);
        const StateClipParameters& clip = ClipOf(0);
        EXPECT_NEAR(clip.normalizedTime, 0.5f + c.timeStep, 1e-6f);
        EXPECT_NEAR(clip.clipTime, (0.5f + c.timeStep) * 1.5f, 1e-5f);
        // The time before the step, in seconds: 0.5 of the 1.5 s clip.
        EXPECT_NEAR(clip.previousClipTime, 0.75f, 1e-6f);
        EXPECT_EQ(clip.stateFullPathHash, 103u);
        EXPECT_EQ(clip.stateMachineMemory, memory);
        // Empties input 0 so that the next case builds into a free slot. The tree must be fetched
        // and destroyed before Disconnect clears the only link to it.
        graph.DestroyTree(graph.GetInput(mixers[0], 0), allocator);
        graph.Disconnect(mixers[0], 0);
    }
    EXPECT_EQ(memory->m_CurrentStateSpeedModifier, 1.0f);  // the still state has no speed parameter
}

TEST_F(StatePlayableTest, RequestForTheCurrentStateStartsAtItsTime)
{
    // Speed 0 makes the duration infinite, so the 0.1 s steps below add nothing and the times can
    // be compared exactly.
    AddClips({1.5f});
    Machine({State({0}, 0.0f)}, 1);
    BuildStatePlayables(*machine, input, *output, *memory, kCurrentSide);
    // Differs from each expected time, so the first case passes only if the request is really
    // applied.
    memory->m_CurrentStatePreviousTime = 0.9f;
    struct Case
    {
        float requested;
        float expected;
    };
    // Not a number and minus infinity (a play call without a time) keep the
    // time the state has.
    const Case cases[] = {{0.25f, 0.25f}, {-INFINITY, 0.25f}, {NAN, 0.25f}, {0.6f, 0.6f}};
    // The cases share one memory and depend on their order: the second and third expect the 0.25
    // left by the first.
    for (const Case& c : cases)
    {
        // Armed again for each case, since evaluation consumes the request and clears the flag.
        memory->m_ActiveGotoState = true;
        request.stateID = 0;
        request.normalizedTime = c.requested;
        request.timeOffset = 0.3f;
        Evaluate(0, 0.1f);
        EXPECT_FALSE(memory->m_ActiveGotoState);
        EXPECT_EQ(request.timeOffset, 0.0f);
        EXPECT_EQ(memory->m_CurrentStatePreviousTime, c.expected);  // exactly: infinite duration, no offset
        EXPECT_FALSE(std::isnan(ClipOf(0).clipTime));
    }
}

// The leaf is mirrored already, so the mirror parameter toggles it: off leaves it mirrored, on
// cancels it out. The cycle parameter is held to 0..1, so 1.7 becomes 1 and -0.2 becomes 0, while
// 0.25 with the mirror parameter on arrives as 0.75.
TEST_F(StatePlayableTest, MirrorAndCycleOffsetParameters)
{
    AddClips({1.0f});
    StateConstant* state = State({0});
    state->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_Mirror = true;
    state->m_MirrorParamID = kMirror;
    state->m_CycleOffsetParamID = kCycle;
    Machine({state}, 1);
    BuildStatePlayables(*machine, input, *output, *memory, kCurrentSide);
    struct Case
    {
        bool mirrorParameter;
        float cycleParameter;
        bool mirrored;
        float cycleOffset;
    };
    const Case cases[] = {{false, 1.7f, true, 1.0f}, {false, -0.2f, true, 0.0f}, {true, 0.25f, false, 0.75f}};
    for (const Case& c : cases)
    {
        SetBool(kMirror, c.mirrorParameter);
        SetFloat(kCycle, c.cycleParameter);
        // The playables are built once; a zero step is enough to send changed parameters to the
        // clip.
        Evaluate(0, 0.0f);
        EXPECT_EQ(ClipOf(0).mirror, c.mirrored);
        EXPECT_FLOAT_EQ(ClipOf(0).cycleOffset, c.cycleOffset);
    }
}

TEST_F(StatePlayableTest, SyncedLayerWeightCombinesTheDurations)
{
    AddClips({2.0f, 4.0f});
    Machine({State({0, 1})}, 2);
    BuildStatePlayables(*machine, input, *output, *memory, kCurrentSide);
    StateGraph sideGraph{&output->currentStateMessages, output};
    // Set 1 pulls the duration from 2 s towards 4 s by its weight: 2 + (4 - 2) * 0.5 = 3. The
    // blend tree function is called directly because it returns that duration.
    EXPECT_FLOAT_EQ(EvaluateStateBlendTrees(StateAt(0), sideGraph, *workspace->blendTrees, parameters, input, 1), 3.0f);
    // The motion set weight shapes the duration only; inside its own state mixer each single clip
    // keeps full weight.
    EXPECT_EQ(StateMixer(0).weights, std::vector<float>{1.0f});
    EXPECT_EQ(StateMixer(1).weights, std::vector<float>{1.0f});
}

TEST_F(StatePlayableTest, StateWithoutMotionHoldsTheEnteredPose)
{
    AddClips({1.0f});
    StateConstant* empty = State({-1});
    // With default values off and no motion to play, the state gets a captured pose as its input.
    empty->m_WriteDefaultValues = false;
    Machine({empty}, 1);
    BuildStatePlayables(*machine, input, *output, *memory, kCurrentSide);
    Evaluate(0, 0.1f);
    // A second evaluation shows that the pose is reused: the count below is still one.
    Evaluate(0, 0.1f);
    ASSERT_EQ(StateMixer(0).inputs.size(), 1u);
    const RecordingGraph::Node& pose = RecordingGraph::Of(StateMixer(0).inputs[0]);
    EXPECT_EQ(pose.kind, RecordingGraph::kPose);
    // The graph counts a read even when the node is no clip, so zero means the pose was not asked
    // for parameters at all.
    EXPECT_EQ(pose.parameterReads, 0u);  // no clip parameters sent to it
    EXPECT_EQ(graph.Count(RecordingGraph::kPose), 1u);
    EXPECT_EQ(output->currentStateMessages, kStateMessageUpdate);
}

TEST_F(StatePlayableTest, ABlendTreeWithoutWeightGivesDurationOneAndNoInputWeight)
{
    // A direct tree of two clips whose weight parameters are both 0.
    AddClips({2.0f, 4.0f});
    // State() supplies a one-leaf tree, which is enlarged below to a root and two leaves.
    StateConstant* state = State({0});
    BlendTreeNodeConstant* root = builder.New<BlendTreeNodeConstant>();
    root->m_BlendType = kBlendTreeDirect;
    // Children are positions in the tree's node array, so the leaves go to slots 1 and 2 behind
    // the root.
    builder.Fill(root->m_ChildIndices, std::vector<UInt32>{1, 2});
    root->m_BlendDirectData.Set(builder.New<BlendDirectDataConstant>());
    builder.Fill(root->m_BlendDirectData->m_ChildBlendEventIDArray, std::vector<UInt32>{kSpeed, kCycle});
    BlendTreeConstant* tree = state->m_BlendTreeConstantArray[0].Get();
    tree->m_NodeArray.Resize(3, allocator);
    tree->m_NodeArray[0].Set(root);
    for (UInt32 clip = 0; clip < 2; ++clip)
    {
        BlendTreeNodeConstant* leaf = builder.New<BlendTreeNodeConstant>();
        leaf->m_ClipID = clip;
        leaf->m_Duration = 1.0f;
        tree->m_NodeArray[clip + 1].Set(leaf);
    }
    Machine({state}, 1);
    BuildStatePlayables(*machine, input, *output, *memory, kCurrentSide);
    memory->m_CurrentStatePreviousTime = 0.5f;
    Evaluate(0, 0.1f);
    // With both weights at their initial 0 there is no length to average, so the duration falls
    // back to 1 and 0.1 s moves the time from 0.5 to 0.6.
    EXPECT_EQ(memory->m_CurrentStateDuration, 1.0f);
    EXPECT_NEAR(memory->m_CurrentStatePreviousTime, 0.6f, 1e-6f);
    const RecordingGraph::Node& mixer = StateMixer(0);
    // Without this check an empty weight list would let the loop pass without comparing anything.
    ASSERT_FALSE(mixer.weights.empty());
    for (float weight : mixer.weights)
        EXPECT_EQ(weight, 0.0f);
}

TEST_F(StatePlayableTest, NextStatePlayablesArePromotedToTheFirstInput)
{
    AddClips({1.0f, 2.0f});
    Machine({State({0}), State({1})}, 1);
    BuildStatePlayables(*machine, input, *output, *memory, kCurrentSide);
    PlayableHandle current = graph.GetInput(mixers[0], 0);
    memory->m_NextStateIndex = 1;
    BuildStatePlayables(*machine, input, *output, *memory, kNextSide);
    PlayableHandle next = graph.GetInput(mixers[0], 1);
    BuildStatePlayables(*machine, input, *output, *memory, kNextSide);  // a new destination replaces it
    // A destroyed node can still be read, because the recording graph only marks it.
    EXPECT_TRUE(RecordingGraph::Of(next).destroyed);
    next = graph.GetInput(mixers[0], 1);
    EXPECT_EQ(RecordingGraph::Of(RecordingGraph::Of(next).inputs[0]).parameters.clip, clips[1].get());
    // Nodes start with play state 1, so 0 shows that the build set it.
    EXPECT_EQ(RecordingGraph::Of(RecordingGraph::Of(next).inputs[0]).playState, 0);

    // Set by hand, as no transition is evaluated here. Promotion then moves the same handle from
    // input 1 to input 0 instead of building again, destroys the old current tree and clears the
    // flag.
    output->swapPending = true;
    PromoteNextStatePlayables(*output, *memory, input);
    EXPECT_FALSE(output->swapPending);
    EXPECT_EQ(graph.GetInput(mixers[0], 0), next);
    EXPECT_EQ(graph.GetInput(mixers[0], 1), nullptr);
    EXPECT_TRUE(RecordingGraph::Of(current).destroyed);
}

TEST_F(StatePlayableTest, OverriddenClipsArePlayedInstead)
{
    AddClips({1.0f, 2.0f});
    Machine({State({0})}, 1);
    const AnimationClipOverride overrides[] = {{PPtr<AnimationClip>(clips[0].get()), PPtr<AnimationClip>(clips[1].get())}};
    // Must be in place before the build, because the clip playable is created there with its final
    // clip.
    input.clipOverrides = overrides;
    input.clipOverrideCount = 1;
    BuildStatePlayables(*machine, input, *output, *memory, kCurrentSide);
    EXPECT_EQ(ClipOf(0).clip, clips[1].get());
}

TEST_F(StatePlayableTest, BroadcastAndCountWeightedInputs)
{
    AddClips({1.0f});
    Machine({State({0})}, 1);
    // Nothing has been built yet, so the mixer has no input and the count is 0, not an error.
    EXPECT_EQ(CountWeightedInputs(*output, *memory, 0, kCurrentSide, graph), 0u);
    BuildStatePlayables(*machine, input, *output, *memory, kCurrentSide);
    Evaluate(0, 0.1f);
    EXPECT_EQ(CountWeightedInputs(*output, *memory, 0, kCurrentSide, graph), 1u);
    BroadcastStateMessage(kStateMessageExit, *memory, *output, kCurrentSide, graph);
    // Equality, not a bit test: the mask holds the exit message alone.
    EXPECT_EQ(ClipOf(0).messageMask, kStateMessageExit);
    StateMixer(0).weights[0] = 0.0f;
    EXPECT_EQ(CountWeightedInputs(*output, *memory, 0, kCurrentSide, graph), 0u);
    // The clip's weight is still 0; the interrupted transition alone raises the count to 1.
    memory->m_InInterruptedTransition = true;
    EXPECT_EQ(CountWeightedInputs(*output, *memory, 0, kCurrentSide, graph), 1u);
}
} // namespace

// The controller playable: its sub-graph, the state machines driven frame
// by frame, layer weights, parameters and state change requests.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Runtime/BlobCopy.h"
#include "Runtime/Player/ObjectUserList.h"
#include "Runtime/Animation/Tests/Playables/PlayableTestSupport.h"

namespace playabletest
{
using ControllerPtr = TestObjectPtr<AnimatorController>;

// Parameters, states and curve attributes are looked up by the CRC32 of their name, so tests pass
// ID("Go") where the controller source spells out "Go".
UInt32 ID(const char* name)
{
    return CRC32OfText(name);
}

// Fixture for one controller playable. SetUp makes the clips, a test then calls Build to compile
// the controller and make the playable, and Frame steps and evaluates it. The readers X,
// CurrentState and CurrentClip go through `controller` or `playable`, which are null until Build
// has run.
class AnimatorControllerPlayableTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeAnimatorAttributeTable();
        // The two clips give different values of x, so a reading tells which one plays: idle holds
        // 0, while spin at local time 0.25 gives 2 * 0.25 + 1 = 1.5 and never falls below 1.
        idle = RampClip([](float) { return 0.0f; });
        spin = RampClip([](float t) { return 2.0f * t + 1.0f; });
        // This clip binds "Speed" instead of x. No state here names it as its motion, yet its
        // presence in the controller's clip list is enough for SetFloat on Speed to answer
        // kParameterDrivenByCurve.
        curve = RampClip([](float) { return 0.5f; }, true, 1.0f, {FloatBinding("Speed", 95)});
    }

    // Idle (clip 0) goes to Spin (clip 1) on the trigger "Go" at once; the
    // base layer's default weight is 0.3 to show that it is not applied.
    void Build(std::vector<cliptest::LayerSource> layers = {{0, 0, kLayerBlendingOverride, 0.3f}})
    {
        cliptest::ControllerSource source;
        source.parameters = {{"Go", kTriggerType}, {"Speed", kFloatType, 1.0f}, {"Flag", kBoolType}};
        cliptest::TransitionSource go;
        go.destination = 1;
        go.conditions = {{1, "Go", 0.0f}};
        // With no duration the transition is over in the update that starts it, so a single Frame
        // after SetTrigger already finds Spin as the current state.
        go.duration = 0.0f;
        cliptest::StateSource idleState{"Idle", {}, {go}};
        cliptest::StateSource spinState{"Spin", {}, {}};
        spinState.motion.clip = 1;
        source.stateMachines.push_back({"Base", {idleState, spinState}, {}, {}, 0});
        source.layers = std::move(layers);
        controller = MakeTestObject<AnimatorController>(AnimatorController::kClassID);
        cliptest::CompiledController compiled = cliptest::CompileController(source, controller->GetAllocator());
        AnimationClipVector clips;
        // The order of this list gives the clips the numbers that motions use: idle is 0, spin 1
        // and curve 2. Reordering it would change what the states play.
        for (AnimationClip* clip : {idle.get(), spin.get(), curve.get()})
            clips.push_back(PPtr<AnimationClip>::FromInstanceID(clip->GetInstanceID()));
        controller->SetController(compiled.constant, compiled.byteSize, compiled.names, clips);
        playable = arena.Make<AnimatorControllerPlayable>();
        playable->SetController(controller.get());
        // The output is laid out for this controller's binding set, so the slots X finds there
        // index it directly. Bind first frees what an earlier Bind made, which lets a test call
        // Build more than once.
        evaluation.Bind(*controller->GetClipBindingSet()->clipSet);
    }

    // One frame of `seconds`: the controller's update, then an evaluation.
    void Frame(double seconds)
    {
        // The old time is kept before the step is added, so time minus lastTime is `seconds`. The
        // frameID goes up even for a step of zero.
        frame.lastTime = frame.time;
        frame.time += seconds;
        ++frame.frameID;
        // The update comes first because it moves the state machines and connects the clips; Run
        // then evaluates the graph as the update left it.
        playable->PrepareFrame(frame, nullptr);
        evaluation.Run(*playable);
        playable->MarkEvaluated();
    }
    // The value of the property "x" the clips drive.
    float X()
    {
        // Slot order belongs to the binding set, so x is found by its attribute hash instead of
        // being taken as slot 0.
        const ClipBindingSet& set = *controller->GetClipBindingSet();
        for (UInt32 slot = 0; slot < set.floatBindingCount; ++slot)
            if (set.floatBindings[slot].attribute == ID("x"))
                return evaluation.Float(slot);
        // The 0 returned after this equals what the idle clip gives, so without a recorded failure
        // a missing slot could pass for a correct value.
        ADD_FAILURE() << "no slot for x";
        return 0.0f;
    }
    UInt32 CurrentState() { return playable->GetLayerStateMachineMemory(0)->m_CurrentStateIndex; }
    AnimationClipPlayable* CurrentClip()
    {
        // Follows input 0 down from the controller playable: layer mixer, state machine mixer,
        // state mixer, clip. The first two must exist, so a controller has to be set. The result
        // is null when no state mixer is connected or when its first input is not a clip playable.
        AnimationPlayable* layerMixer = playable->GetAnimationInput(0);
        AnimationPlayable* machineMixer = layerMixer->GetAnimationInput(0);
        AnimationPlayable* stateMixer = machineMixer->GetAnimationInput(0);
        return stateMixer ? dynamic_cast<AnimationClipPlayable*>(stateMixer->GetAnimationInput(0)) : nullptr;
    }

    // Members are destroyed in reverse order, so the evaluation and the arena's playables go
    // before the controller and the clips they refer to. Keep the clips and the controller
    // declared first.
    ClipPtr idle, spin, curve;
    ControllerPtr controller;
    PlayableArena arena;
    Evaluation evaluation;
    AnimatorControllerPlayable* playable = nullptr;
    FrameData frame;
};

TEST_F(AnimatorControllerPlayableTest, TriggerMovesToSpinInTheNextUpdateAndIsConsumedOnce)
{
    Build();
    Frame(0.0);
    Frame(0.1);
    EXPECT_EQ(CurrentState(), 0u);
    EXPECT_NEAR(X(), 0.0f, 1e-5f);
    EXPECT_EQ(playable->SetTrigger(ID("Go")), UInt32(kParameterSucceeded));
    Frame(0.1);
    EXPECT_EQ(CurrentState(), 1u);
    // Starts as the opposite of the expected answer, so the check also shows that GetBool wrote
    // it.
    bool pending = true;
    EXPECT_EQ(playable->GetBool(ID("Go"), pending), UInt32(kParameterSucceeded));
    EXPECT_FALSE(pending);
    for (int i = 0; i < 4; ++i)
    {
        Frame(0.1);
        AnimationClipPlayable* clip = CurrentClip();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetClip(), spin.get());
        // The expected value comes from the clip's own local time, not from a sum of the steps, so
        // it holds wherever the transition started the clip and after a loop. At local time 0.2 it
        // is 1.4.
        EXPECT_NEAR(X(), 2.0f * clip->GetClipLocalTime() + 1.0f, 1e-5f);
        EXPECT_EQ(CurrentState(), 1u);
    }
}

TEST_F(AnimatorControllerPlayableTest, FirstUpdateWithoutAStepDoesNotAdvance)
{
    Build();
    Frame(0.0);
    EXPECT_EQ(CurrentClip(), nullptr);
    EXPECT_EQ(playable->SetTrigger(ID("Go")), UInt32(kParameterSucceeded));
    // A second step of zero, now with the trigger set: the transition is not taken and Go is not
    // consumed.
    Frame(0.0);
    EXPECT_EQ(CurrentState(), 0u);
    bool pending = false;
    EXPECT_EQ(playable->GetBool(ID("Go"), pending), UInt32(kParameterSucceeded));
    EXPECT_TRUE(pending);  // a trigger reads back its pending value
}

TEST_F(AnimatorControllerPlayableTest, OneLayerIsEvaluatedInPlaceAtWeightOne)
{
    Build();
    Frame(0.0);
    Frame(0.1);
    AnimationLayerMixerPlayable* layers = playable->GetLayerMixer();
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->GetInputCount(), 1);
    EXPECT_EQ(layers->GetLayer(0).weight, 1.0f);
    EXPECT_FALSE(playable->NeedsBindingRebuild());
}

TEST_F(AnimatorControllerPlayableTest, SynchronizedLayerTimingWeight)
{
    for (bool affectsTiming : {false, true})
    {
        SCOPED_TRACE(affectsTiming);
        // Both layers name state machine 0, the second with motion set 1, which makes it a
        // synchronized layer. Its weight of 0.4 reaches the machine's timing when the last field
        // is true; otherwise motion set 1 counts as 0.
        Build({{0, 0, kLayerBlendingOverride, 1.0f}, {0, 1, kLayerBlendingAdditive, 0.4f, affectsTiming}});
        Frame(0.0);
        Frame(0.1);
        ASSERT_EQ(playable->GetMotionSetWeights(0).size(), 2u);
        EXPECT_FLOAT_EQ(playable->GetMotionSetWeights(0)[1], affectsTiming ? 0.4f : 0.0f);
        EXPECT_TRUE(playable->GetLayerMixer()->GetLayer(1).additive);
    }
}

TEST_F(AnimatorControllerPlayableTest, ParameterStatuses)
{
    Build();
    // Neither -1 is a value the getters should give, so the checks after the table show that both
    // were written.
    float value = -1.0f;
    SInt32 integer = -1;
    // The calls run while the table is being filled, in the order of its rows, and the loop below
    // just compares the results. Order matters: Speed is read after the attempt to set it.
    struct Case
    {
        const char* what;
        UInt32 status, expected;
    } cases[] = {
        {"float driven by a curve", playable->SetFloat(ID("Speed"), 2.0f), kParameterDrivenByCurve},
        {"getter ignores curves", playable->GetFloat(ID("Speed"), value), kParameterSucceeded},
        {"absent", playable->SetFloat(ID("Missing"), 1.0f), kParameterNotFound},
        {"wrong type", playable->SetInteger(ID("Flag"), 1), kParameterTypeMismatch},
        {"getter of wrong type", playable->GetInteger(ID("Flag"), integer), kParameterTypeMismatch},
        {"bool", playable->SetBool(ID("Flag"), true), kParameterSucceeded},
        {"trigger as bool", playable->SetBool(ID("Go"), true), kParameterSucceeded},
        {"reset trigger", playable->ResetTrigger(ID("Go")), kParameterSucceeded},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.status, c.expected) << c.what;
    // Still the default from the controller source: the refused SetFloat of 2 left the parameter
    // alone.
    EXPECT_EQ(value, 1.0f);
    // A getter that reports a type mismatch still writes its output, here 0 over the -1.
    EXPECT_EQ(integer, 0);
    // The layer mixer above the controller playable ORs the statuses through.
    AnimationMixerPlayable* above = arena.Make<AnimationMixerPlayable>();
    ConnectPlayables(playable, above, 0, -1);
    EXPECT_EQ(above->SetFloat(ID("Missing"), 1.0f), UInt32(kParameterSucceeded | kParameterNotFound));
    AnimatorControllerPlayable* empty = arena.Make<AnimatorControllerPlayable>();
    EXPECT_EQ(empty->GetFloat(ID("Speed"), value), UInt32(kParameterControllerInvalid));
    // A playable with no controller also writes zero, over the 1 read earlier.
    EXPECT_EQ(value, 0.0f);
}

TEST_F(AnimatorControllerPlayableTest, GotoStateWarnings)
{
    Build({{0, 0, kLayerBlendingOverride, 1.0f}, {0, 1, kLayerBlendingOverride, 1.0f}});
    struct Case
    {
        int layer;
        const char* state;
        // Layer -1 asks for a search by state. For an unknown state the index stays -1, so the
        // second warning follows the first; for "Spin" the search finds layer 0 and nothing is
        // logged.
        std::vector<std::string> warnings;
    } cases[] = {
        {3, "Spin", {"Invalid Layer Index '3'"}},
        {1, "Spin", {"Calling Animator.GotoState on Synchronize layer"}},
        {-1, "Nowhere", {"Animator.GotoState: State could not be found", "Invalid Layer Index '-1'"}},
        {-1, "Spin", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layer);
        AnimationLog log;
        playable->GotoState(c.layer, ID(c.state), 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(log.Texts(kLogTypeWarning), c.warnings);
    }
    // No frame has run, so the request left by the last row is still waiting on layer 0.
    EXPECT_TRUE(playable->GetLayerStateMachineMemory(0)->m_ActiveGotoState);
    EXPECT_EQ(playable->GetGotoRequest(0).stateID, ID("Spin"));

    // A layer naming a state machine the controller does not have.
    LayerConstant& layer = *const_cast<ControllerConstant*>(controller->GetControllerConstant())->m_LayerArray[0];
    // The controller has one state machine, so index 9 is out of range. This writes into the live
    // constant the playable reads, hence the index is put back at the end.
    layer.m_StateMachineIndex = 9;
    AnimationLog log;
    playable->GotoState(0, ID("Spin"), 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(log.Texts(kLogTypeWarning), std::vector<std::string>{"Animator.GotoState: Cannot find statemachine"});
    layer.m_StateMachineIndex = 0;
}

TEST_F(AnimatorControllerPlayableTest, GotoStateWithoutATime)
{
    Build();
    // Minus infinity means that no time was given. For the state already current the call then
    // does nothing; for another state it makes a request starting at 0.
    playable->GotoState(0, ID("Idle"), -INFINITY, 0.0f, 0.0f);
    EXPECT_FALSE(playable->GetLayerStateMachineMemory(0)->m_ActiveGotoState);
    playable->GotoState(0, ID("Spin"), -INFINITY, 0.0f, 0.0f);
    EXPECT_TRUE(playable->GetLayerStateMachineMemory(0)->m_ActiveGotoState);
    EXPECT_EQ(playable->GetGotoRequest(0).normalizedTime, 0.0f);
    Frame(0.0);
    Frame(0.1);
    EXPECT_EQ(CurrentState(), 1u);
}

TEST_F(AnimatorControllerPlayableTest, StateInfoAndControllerChange)
{
    Build();
    Frame(0.0);
    Frame(0.1);
    AnimatorStateQuery state;
    ASSERT_TRUE(playable->GetStateInfo(0, AnimatorControllerPlayable::kCurrentState, state));
    EXPECT_EQ(state.nameHash, ID("Idle"));
    EXPECT_FALSE(playable->GetStateInfo(0, AnimatorControllerPlayable::kNextState, state));
    std::vector<const AnimationClip*> clips;
    playable->CollectAnimationClips(clips);
    // All clips of the controller are counted, including the curve clip that no state plays.
    EXPECT_EQ(clips.size(), 3u);
    ObjectUserList users(nullptr, kMemAnimation);
    playable->RegisterUsers(users);
    EXPECT_EQ(users.size(), 1u);
    users.Clear();
    // Taking the controller away also tears down the sub-graph: input 0 becomes null and the layer
    // count drops to 0.
    playable->SetController(nullptr);
    EXPECT_FALSE(playable->IsValid());
    EXPECT_EQ(playable->GetAnimationInput(0), nullptr);
    EXPECT_EQ(playable->GetLayerCount(), 0);
}
TEST_F(AnimatorControllerPlayableTest, CompactedAndRestoredMemoryPlaysTheRecordedState)
{
    Build();
    EXPECT_TRUE(playable->IsMemoryOneBlock());  // laid out as one block when made
    Frame(0.0);
    Frame(0.1);
    ASSERT_EQ(playable->SetBool(ID("Flag"), true), UInt32(kParameterSucceeded));
    playable->CompactMemory();
    EXPECT_TRUE(playable->IsMemoryOneBlock());
    bool flag = false;
    EXPECT_EQ(playable->GetBool(ID("Flag"), flag), UInt32(kParameterSucceeded));
    EXPECT_TRUE(flag);
    // A separate copy, so the changes that follow do not reach the record. It lives on the
    // evaluation's heap and has to be freed there at the end of the test.
    ControllerMemory* recorded = CopyBlob(const_cast<ControllerMemory&>(*playable->GetControllerMemory()), evaluation.heap);

    // Moves both the state and Flag away from what was recorded, so that the restore has something
    // to bring back in each.
    playable->SetTrigger(ID("Go"));
    playable->SetBool(ID("Flag"), false);
    Frame(0.1);
    ASSERT_EQ(CurrentState(), 1u);
    ASSERT_NE(CurrentClip(), nullptr);
    ASSERT_TRUE(playable->RestoreMemory(*recorded));
    EXPECT_EQ(CurrentState(), 0u);
    EXPECT_EQ(CurrentClip(), nullptr);  // torn down with the state it played
    EXPECT_EQ(playable->GetBool(ID("Flag"), flag), UInt32(kParameterSucceeded));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(playable->GetControllerMemory()->m_InPlayback);
    playable->SetTrigger(ID("Go"));
    Frame(0.1);  // played back: the state machines do not advance
    EXPECT_EQ(CurrentState(), 0u);
    evaluation.heap.Deallocate(recorded);
}
// The layer mixer a frame reads is kept; it follows the controller
// playable's input 0 as that is taken away and replaced.
TEST_F(AnimatorControllerPlayableTest, TheLayerMixerFollowsTheFirstInput)
{
    Build();
    AnimationLayerMixerPlayable* built = playable->GetLayerMixer();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built, playable->GetAnimationInput(0));
    AnimationPlayable::Disconnect(playable, 0);
    EXPECT_EQ(playable->GetLayerMixer(), nullptr);
    AnimationLayerMixerPlayable* other = arena.Make<AnimationLayerMixerPlayable>();
    // The last argument names the input to fill, here the one just emptied; -1, used elsewhere,
    // adds a new input instead.
    ASSERT_TRUE(AnimationPlayable::Connect(other, playable, 0, 0));
    EXPECT_EQ(playable->GetLayerMixer(), other);
    AnimationPlayable::Disconnect(playable, 0);
    ASSERT_TRUE(AnimationPlayable::Connect(built, playable, 0, 0));
    EXPECT_EQ(playable->GetLayerMixer(), built);
    Frame(0.1);  // the update finds its layer mixer again
    EXPECT_EQ(playable->GetLayerMixer()->GetLayer(0).weight, 1.0f);
}

// The layer weights the update keeps giving its layer mixer reach a layer
// mixer put in its place, and its old one again when it comes back with
// its layers cleared.
TEST_F(AnimatorControllerPlayableTest, TheLayerWeightsFollowTheLayerMixer)
{
    Build({{0, 0, kLayerBlendingOverride, 1.0f}, {0, 1, kLayerBlendingAdditive, 0.4f}});
    Frame(0.1);
    Frame(0.1);
    AnimationLayerMixerPlayable* built = playable->GetLayerMixer();
    ASSERT_EQ(built->GetLayerCount(), 2);
    // Kept as read and compared exactly later, so the test asks for the same weight on each mixer
    // without fixing its value.
    const float upper = built->GetLayer(1).weight;
    EXPECT_GT(upper, 0.0f);
    AnimationLayerMixerPlayable* other = arena.Make<AnimationLayerMixerPlayable>();
    // The replacement needs an input for each of the two layers, since GetLayer(1) is read from it
    // below. Empty mixers are enough, as no values are checked.
    for (int layer = 0; layer < 2; ++layer)
        ASSERT_TRUE(AnimationPlayable::Connect(arena.Make<AnimationMixerPlayable>(), other, 0, -1));
    AnimationPlayable::Disconnect(playable, 0);
    ASSERT_TRUE(AnimationPlayable::Connect(other, playable, 0, 0));
    Frame(0.1);
    for (AnimationLayerMixerPlayable* mixer : {other, built})
    {
        EXPECT_EQ(mixer->GetLayer(0).weight, 1.0f);
        EXPECT_EQ(mixer->GetLayer(1).weight, upper);
        EXPECT_TRUE(mixer->GetLayer(1).additive);
        // Clearing the layer after its check means that the final comparison can pass only if the
        // update writes weight and blending again, not because the old mixer still held them.
        mixer->GetLayer(1) = AnimationLayerInfo{};
    }
    AnimationPlayable::Disconnect(playable, 0);
    ASSERT_TRUE(AnimationPlayable::Connect(built, playable, 0, 0));
    Frame(0.1);
    EXPECT_EQ(built->GetLayer(1).weight, upper);
    EXPECT_TRUE(built->GetLayer(1).additive);
}
} // namespace playabletest

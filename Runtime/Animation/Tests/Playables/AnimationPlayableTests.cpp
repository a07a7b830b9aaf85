// The clip, mixer and layer mixer playables: clip time and its mapping
// into the clip, weighted blends, skipped layers, the walk before an
// evaluation, finished outputs, the slots a clip's samples go to and the event
// times.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Runtime/HumanPoseOperations.h"
#include "Runtime/Animation/Tests/Playables/PlayableTestSupport.h"

namespace playabletest
{
class AnimationPlayableTest : public testing::Test
{
protected:
    void SetUp() override { InitializeAnimatorAttributeTable(); }
    void TearDown() override { ClipBindingSet::Destroy(set, heap); }

    // Clip playables over the given clips, bound as one set.
    std::vector<AnimationClipPlayable*> Bind(const std::vector<const AnimationClip*>& clips)
    {
        set = ClipBindingSet::BuildForClips(clips, heap);
        evaluation.Bind(*set->clipSet);
        std::vector<AnimationClipPlayable*> playables;
        for (const AnimationClip* clip : clips)
        {
            playables.push_back(arena.Make<AnimationClipPlayable>());
            playables.back()->SetClip(const_cast<AnimationClip*>(clip));
        }
        return playables;
    }

    memory::TorvaneAllocator heap{kMemAnimation};
    ClipBindingSet* set = nullptr;
    Evaluation evaluation;
    PlayableArena arena;
};

TEST_F(AnimationPlayableTest, ClipTimeAdvancesOncePerFrameAndNotWhilePaused)
{
    ClipPtr clip = RampClip([](float t) { return t; });
    AnimationClipPlayable* playable = Bind({clip.get()})[0];
    FrameData frame;
    frame.frameID = 5;
    frame.lastTime = 1.0;
    frame.time = 1.25;
    playable->PrepareFrame(frame, nullptr);
    playable->PrepareFrame(frame, nullptr);
    EXPECT_FLOAT_EQ(playable->GetTime(), 0.25f);
    EXPECT_FLOAT_EQ(playable->GetPreviousTime(), 0.0f);
    playable->SetPlayState(Playable::kPaused);
    frame.frameID = 6;
    playable->PrepareFrame(frame, nullptr);
    EXPECT_FLOAT_EQ(playable->GetTime(), 0.25f);
}

TEST_F(AnimationPlayableTest, NormalizedTimeMapsIntoTheClip)
{
    ClipPtr looping = RampClip([](float t) { return t; });
    ClipPtr once = RampClip([](float t) { return t; }, false);
    const std::vector<AnimationClipPlayable*> playables = Bind({looping.get(), once.get()});
    struct Case
    {
        int clip;
        float normalized, speed, cycleOffset, mapped;
    } cases[] = {
        {0, -0.25f, 1.0f, 0.0f, 0.75f},  // a negative time wraps to the end
        {0, 0.2f, -1.0f, 0.0f, 0.8f},    // playing backwards mirrors
        {0, 0.1f, 1.0f, -0.3f, 0.8f},    // a negative offset never falls before the start
        {0, 1.25f, 1.0f, 0.0f, 0.25f},
        {1, 1.25f, 1.0f, 0.0f, 1.0f},    // not looping: clamped
        {1, -0.5f, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.normalized);
        AnimationClipPlayable& playable = *playables[size_t(c.clip)];
        playable.SetSpeed(c.speed);
        playable.SetCycleOffset(c.cycleOffset);
        EXPECT_NEAR(playable.MapNormalizedTime(c.normalized), c.mapped, 1e-6f);
    }
}

TEST_F(AnimationPlayableTest, ClipSamplesItsCurveAtTheMappedTime)
{
    ClipPtr clip = RampClip([](float t) { return 2.0f * t + 1.0f; });
    AnimationClipPlayable* playable = Bind({clip.get()})[0];
    playable->SetTime(1.4);  // loops to 0.4
    evaluation.Run(*playable);
    EXPECT_NEAR(evaluation.Float(), 1.8f, 1e-5f);
    EXPECT_TRUE(evaluation.Animated());
}

TEST_F(AnimationPlayableTest, AdditiveAndLoopPoseCorrectedValues)
{
    ClipPtr clip = RampClip([](float t) { return 2.0f * t + 1.0f; });
    AnimationClipPlayable* playable = Bind({clip.get()})[0];
    auto& muscle = const_cast<ClipMuscleConstant&>(*clip->GetRuntimeMuscleClip());
    playable->SetTime(0.4);
    struct Case
    {
        bool additive, loopBlend;
        float expected;
    } cases[] = {
        {false, false, 1.8f},
        {true, false, 0.8f},   // the difference from the first frame (1)
        {false, true, 1.0f},   // 1.8 + 0.4 x (1 - 3)
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.additive);
        evaluation.input.additive = c.additive;
        muscle.m_LoopBlend = c.loopBlend;
        evaluation.Run(*playable);
        EXPECT_NEAR(evaluation.Float(), c.expected, 1e-5f);
    }
}

TEST_F(AnimationPlayableTest, MixerBlendsByTheInputWeights)
{
    ClipPtr a = RampClip([](float) { return 2.0f; });
    ClipPtr b = RampClip([](float) { return 4.0f; });
    std::vector<AnimationClipPlayable*> clips = Bind({a.get(), b.get()});
    AnimationMixerPlayable* mixer = arena.Make<AnimationMixerPlayable>();
    ConnectPlayables(clips[0], mixer, 0, -1);
    ConnectPlayables(clips[1], mixer, 0, -1);
    struct Case
    {
        float weightA, weightB, expected;
    } cases[] = {
        {0.5f, 0.5f, 3.0f},
        {0.5f, 0.0f, 1.0f},  // a lone input below 1 is blended toward the default 0
        {1.0f, 0.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.weightA);
        mixer->SetInputWeight(0, c.weightA);
        mixer->SetInputWeight(1, c.weightB);
        evaluation.Run(*mixer);
        EXPECT_NEAR(evaluation.Float(), c.expected, 1e-5f);
    }
}

// The share of the vertical motion a clip leaves to gravity (what a body
// or a character controller moved by the root motion falls by): the clip's
// own gravity weight curve; with a root-motion node, 1 when the clip bakes
// its height into the pose and 0 when its motion carries it; else 1.
TEST_F(AnimationPlayableTest, ClipMotionCarriesItsGravityWeight)
{
    struct Case
    {
        const char* name;
        bool curve, rootMotionNode, heightBaked;
        float expected;
    } const cases[] = {{"generic", false, false, false, 1.0f},
                       {"root-motion node", false, true, false, 0.0f},
                       {"root-motion node, height baked", false, true, true, 1.0f},
                       {"curve", true, true, true, 0.25f}};
    std::vector<ClipPtr> clips;  // kept while the arena's playables refer to them
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        clips.push_back(c.curve ? RampClip([](float) { return 0.25f; }, true, 1.0f, {FloatBinding("GravityWeight", 95)})
                                : RampClip([](float) { return 2.0f; }));
        const ClipPtr& clip = clips.back();
        const_cast<ClipMuscleConstant*>(clip->GetRuntimeMuscleClip())->m_LoopBlendPositionY = c.heightBaked;
        ClipBindingSet::Destroy(set, heap);
        AnimationClipPlayable* playable = Bind({clip.get()})[0];
        evaluation.Bind(*set->clipSet, true);
        evaluation.constant.rootMotionNode = c.rootMotionNode;
        evaluation.Run(*playable);
        EXPECT_EQ(evaluation.output->motion->verticalBakeWeight, c.expected);
        evaluation.Unbind();
    }
}

TEST_F(AnimationPlayableTest, MixerAveragesMotionOverTheWeightSum)
{
    ClipPtr a = RampClip([](float) { return 2.0f; });
    std::vector<AnimationClipPlayable*> clips = Bind({a.get(), a.get()});
    evaluation.Bind(*set->clipSet, true);
    AnimationMixerPlayable* mixer = arena.Make<AnimationMixerPlayable>();
    AnimationPosePlayable* first = arena.Make<AnimationPosePlayable>();
    AnimationPosePlayable* second = arena.Make<AnimationPosePlayable>();
    ConnectPlayables(first, mixer, 0, -1);
    ConnectPlayables(second, mixer, 0, -1);
    mixer->SetInputWeight(0, 0.5f);
    mixer->SetInputWeight(1, 0.5f);
    AllocateAnimationMemoryRecursive(mixer, evaluation.constant);
    // Each pose plays a captured output with its own velocity.
    for (auto [pose, speed] : {std::pair{first, 2.0f}, std::pair{second, 4.0f}})
    {
        InitPlayableMotionOutput(*evaluation.output->motion);
        evaluation.output->motion->linearVelocity = math::float4(speed, 0, 0, 0);
        pose->RequestCapture();
        pose->OnBindingsRebuilt(evaluation.constant, evaluation.output);
    }
    evaluation.Run(*mixer);
    EXPECT_NEAR(evaluation.output->motion->linearVelocity.x, 3.0f, 1e-5f);
}

// An input that moves at 2 units a second over 0.1 s of its clip (or as
// set), or stands still covering no clip time (as a state whose clip has no
// motion curves).
class MotionPlayable : public AnimationPlayable
{
public:
    bool moving = true;
    float deltaTime = 0.1f;
    float speed = 2.0f;
    void ProcessAnimation(const AnimationEvaluationConstant&, const AnimationEvaluationInput&,
                          PlayableEvalOutput& output) override
    {
        if (!moving || output.motion == nullptr)
            return;
        output.motion->deltaTime = deltaTime;
        output.motion->linearVelocity = math::float4(speed, 0, 0, 0);
    }
};

// A blend that moves, a cross-fade from a still state into a walking one
// or layers over a walking base, moves by the inputs' deltas blended: the
// walking input's 0.2 units times its share, never nothing.
TEST_F(AnimationPlayableTest, BlendedMotionCoversItsInputsClipTime)
{
    ClipPtr a = RampClip([](float) { return 2.0f; });
    Bind({a.get()});
    evaluation.Bind(*set->clipSet, true);
    auto input = [&](bool moving) {
        MotionPlayable* playable = arena.Make<MotionPlayable>();
        playable->moving = moving;
        return playable;
    };
    struct Case
    {
        const char* name;
        bool layers;
        float stillWeight, walkWeight, expectedDelta;
    } const cases[] = {{"mixer, a quarter into the fade", false, 0.75f, 0.25f, 0.05f},
                       {"mixer, half way", false, 0.5f, 0.5f, 0.1f},
                       {"mixer, walking alone below full weight", false, 0.0f, 0.5f, 0.1f},
                       {"layers, a still upper layer at half weight", true, 0.5f, 1.0f, 0.1f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationPlayable* root = nullptr;
        if (c.layers)
        {
            AnimationLayerMixerPlayable* layers = arena.Make<AnimationLayerMixerPlayable>();
            ConnectPlayables(input(true), layers, 0, -1);
            ConnectPlayables(input(false), layers, 0, -1);
            layers->GetLayer(0).weight = c.walkWeight;
            layers->GetLayer(1).weight = c.stillWeight;
            layers->GetLayer(0).takeRootMotion = layers->GetLayer(1).takeRootMotion = true;
            root = layers;
        }
        else
        {
            AnimationMixerPlayable* mixer = arena.Make<AnimationMixerPlayable>();
            ConnectPlayables(input(false), mixer, 0, -1);
            ConnectPlayables(input(true), mixer, 0, -1);
            mixer->SetInputWeight(0, c.stillWeight);
            mixer->SetInputWeight(1, c.walkWeight);
            root = mixer;
        }
        evaluation.Run(*root);
        EXPECT_NEAR(MotionDeltaTranslation(*evaluation.output->motion).x, c.expectedDelta, 1e-5f);
    }
}

// A blend tree's children play different spans of their clips in one
// frame: a walk 0.1 s of its clip at 2 units a second and a run 0.025 s at
// 8 both move 0.2, so half of each moves 0.2, not the summed speed (5)
// times the mean time (0.0625).
TEST_F(AnimationPlayableTest, BlendedMotionMovesAsFarAsItsInputsMove)
{
    ClipPtr a = RampClip([](float) { return 2.0f; });
    Bind({a.get()});
    evaluation.Bind(*set->clipSet, true);
    MotionPlayable* walk = arena.Make<MotionPlayable>();
    MotionPlayable* run = arena.Make<MotionPlayable>();
    run->deltaTime = 0.025f;
    run->speed = 8.0f;
    AnimationMixerPlayable* mixer = arena.Make<AnimationMixerPlayable>();
    ConnectPlayables(walk, mixer, 0, -1);
    ConnectPlayables(run, mixer, 0, -1);
    mixer->SetInputWeight(0, 0.5f);
    mixer->SetInputWeight(1, 0.5f);
    evaluation.Run(*mixer);
    EXPECT_NEAR(MotionDeltaTranslation(*evaluation.output->motion).x, 0.2f, 1e-5f);
    EXPECT_NEAR(evaluation.output->motion->deltaTime, 0.0625f, 1e-6f);
}

TEST_F(AnimationPlayableTest, HumanPosesBlendInMixersAndLayers)
{
    ClipPtr a = RampClip([](float) { return 2.0f; });
    Bind({a.get()});
    evaluation.Bind(*set->clipSet, false, true);
    // A pose playable holding a human pose with its first muscle at `muscle`.
    auto pose = [&](float muscle) {
        AnimationPosePlayable* playable = arena.Make<AnimationPosePlayable>();
        playable->AllocateAnimationMemory(evaluation.constant);
        ResetHumanPose(*evaluation.output->humanPose);
        evaluation.output->humanPose->m_DoFArray[0] = muscle;
        playable->RequestCapture();
        playable->OnBindingsRebuilt(evaluation.constant, evaluation.output);
        return playable;
    };
    auto muscle = [&] { return evaluation.output->humanPose->m_DoFArray[0]; };

    AnimationMixerPlayable* mixer = arena.Make<AnimationMixerPlayable>();
    ConnectPlayables(pose(0.2f), mixer, 0, -1);
    ConnectPlayables(pose(0.6f), mixer, 0, -1);
    mixer->SetInputWeight(0, 0.5f);
    mixer->SetInputWeight(1, 0.5f);
    evaluation.Run(*mixer);
    EXPECT_NEAR(muscle(), 0.4f, 1e-5f);

    AnimationLayerMixerPlayable* layers = arena.Make<AnimationLayerMixerPlayable>();
    ConnectPlayables(pose(0.2f), layers, 0, -1);
    evaluation.Run(*layers);
    EXPECT_NEAR(muscle(), 0.2f, 1e-5f);  // a lone layer, in place
    ConnectPlayables(pose(0.6f), layers, 0, -1);
    layers->ReleaseResources();
    layers->GetLayer(0).weight = 1.0f;
    layers->GetLayer(1).weight = 0.5f;
    evaluation.Run(*layers);
    EXPECT_NEAR(muscle(), 0.4f, 1e-5f);  // the override layer takes half the way
    layers->GetLayer(1).additive = true;
    evaluation.Run(*layers);
    EXPECT_NEAR(muscle(), 0.5f, 1e-5f);  // 0.2 + 0.5 x 0.6
}

// An input that counts its evaluations.
class CountingPlayable : public AnimationPlayable
{
public:
    int evaluations = 0;
    void ProcessAnimation(const AnimationEvaluationConstant&, const AnimationEvaluationInput&,
                          PlayableEvalOutput&) override
    {
        ++evaluations;
    }
};

TEST_F(AnimationPlayableTest, LayerOfWeightZeroIsNotEvaluatedAndALoneLayerIgnoresItsWeight)
{
    ClipPtr a = RampClip([](float) { return 2.0f; });
    AnimationClipPlayable* clip = Bind({a.get()})[0];
    AnimationLayerMixerPlayable* layers = arena.Make<AnimationLayerMixerPlayable>();
    CountingPlayable* counted = arena.Make<CountingPlayable>();
    ConnectPlayables(clip, layers, 0, -1);
    layers->GetLayer(0).weight = 0.25f;
    evaluation.Run(*layers);
    EXPECT_NEAR(evaluation.Float(), 2.0f, 1e-5f);

    ConnectPlayables(counted, layers, 0, -1);
    ASSERT_EQ(layers->GetLayerCount(), 2);
    EXPECT_EQ(layers->GetLayer(1).weight, 0.0f);
    layers->GetLayer(0).weight = 1.0f;
    layers->ReleaseResources();
    evaluation.Run(*layers);
    EXPECT_EQ(counted->evaluations, 0);
    EXPECT_NEAR(evaluation.Float(), 2.0f, 1e-5f);
    layers->GetLayer(1).weight = 0.5f;
    evaluation.Run(*layers);
    EXPECT_EQ(counted->evaluations, 1);
}

TEST_F(AnimationPlayableTest, OutsideWiringAsksForRebindingRuntimeWiringDoesNot)
{
    AnimationMixerPlayable* mixer = arena.Make<AnimationMixerPlayable>();
    AnimationMixerPlayable* child = arena.Make<AnimationMixerPlayable>();
    AnimationPlayable::Connect(child, mixer, 0, -1);
    EXPECT_FALSE(mixer->NeedsBindingRebuild());
    AnimationPlayable::Disconnect(mixer, 0);
    EXPECT_FALSE(mixer->NeedsBindingRebuild());
    ConnectPlayables(child, mixer, 0, 0);
    EXPECT_TRUE(mixer->NeedsBindingRebuild());
    mixer->OnBindingsRebuilt(evaluation.constant, nullptr);
    EXPECT_FALSE(mixer->NeedsBindingRebuild());
}

// Finishing an output gives every unanimated value its default and leaves
// every animated one alone, wherever the unanimated ones lie among twenty
// values (none, in the first eight, past them, only in the last few).
TEST_F(AnimationPlayableTest, FinishingAnOutputFillsEveryUnanimatedValueWithItsDefault)
{
    constexpr UInt32 kValues = 20;
    static const char* const kNames[kValues] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j",
                                                "k", "l", "m", "n", "o", "p", "q", "r", "s", "t"};
    std::vector<GenericBinding> bindings;
    for (const char* name : kNames)
        bindings.push_back(FloatBinding(name));
    ClipPtr clip = RampClip([](float) { return 0.0f; }, true, 1.0f, bindings);
    Bind({clip.get()});
    ASSERT_EQ(evaluation.output->values->m_FloatValues.size(), kValues);
    for (UInt32 slot = 0; slot < kValues; ++slot)
        evaluation.defaults->m_FloatValues[slot] = 100.0f + float(slot);
    const std::vector<UInt32> cases[] = {{}, {3}, {0, 7, 8}, {12}, {16, 19}, {5, 9, 10, 17}};
    for (const std::vector<UInt32>& unanimated : cases)
    {
        SCOPED_TRACE(unanimated.size());
        for (UInt32 slot = 0; slot < kValues; ++slot)
        {
            evaluation.output->values->m_FloatValues[slot] = float(slot);
            evaluation.output->mask->m_FloatValues[slot] = true;
        }
        for (UInt32 slot : unanimated)
            evaluation.output->mask->m_FloatValues[slot] = false;
        FinishAnimationOutput(evaluation.constant, evaluation.input, *evaluation.output);
        for (UInt32 slot = 0; slot < kValues; ++slot)
        {
            const bool isDefault = std::find(unanimated.begin(), unanimated.end(), slot) != unanimated.end();
            EXPECT_EQ(evaluation.output->values->m_FloatValues[slot], isDefault ? 100.0f + float(slot) : float(slot))
                << "slot " << slot;
        }
    }
}

// The one walk before an evaluation against the rebinding walk followed by
// the events walk, on twin graphs: a mixer over a clip with events, a pose
// waiting to capture and a mixer over a clip with events and one without,
// wired from outside (so every node asks to be rebound). Both must capture
// the same pose, clear every mark and find the same events at the same
// weights, in the same order; a walk that does only one of the two also
// leaves the other undone.
TEST_F(AnimationPlayableTest, OneWalkBeforeTheEvaluationRebindsAndCollectsAsTheTwoWalks)
{
    // Per twin: a clip with events, another with events, one without.
    std::vector<ClipPtr> made;
    for (int twin = 0; twin < 2; ++twin)
        for (int clip = 0; clip < 3; ++clip)
        {
            made.push_back(RampClip([clip](float t) { return float(clip) * t; }));
            if (clip < 2)
                made.back()->m_Events.push_back(AnimationEvent{});
        }
    std::vector<const AnimationClip*> bound;
    for (const ClipPtr& clip : made)
        bound.push_back(clip.get());
    const std::vector<AnimationClipPlayable*> clips = Bind(bound);
    struct Twin
    {
        AnimationMixerPlayable* root;
        AnimationPosePlayable* pose;
    };
    auto makeTwin = [&](size_t first) {
        Twin twin{arena.Make<AnimationMixerPlayable>(), arena.Make<AnimationPosePlayable>()};
        AnimationMixerPlayable* inner = arena.Make<AnimationMixerPlayable>();
        ConnectPlayables(clips[first], twin.root, 0, -1);
        ConnectPlayables(twin.pose, twin.root, 0, -1);
        ConnectPlayables(inner, twin.root, 0, -1);
        ConnectPlayables(clips[first + 1], inner, 0, -1);
        ConnectPlayables(clips[first + 2], inner, 0, -1);
        twin.root->SetInputWeight(0, 0.25f);
        twin.root->SetInputWeight(1, 0.125f);
        twin.root->SetInputWeight(2, 0.75f);
        inner->SetInputWeight(0, 0.5f);
        inner->SetInputWeight(1, 0.5f);
        clips[first]->SetTime(0.2);
        clips[first]->SetTime(0.3);
        clips[first + 1]->SetTime(0.6);
        AllocateAnimationMemoryRecursive(twin.root, evaluation.constant);
        twin.pose->RequestCapture();
        return twin;
    };
    const Twin apart = makeTwin(0);
    const Twin together = makeTwin(3);
    ASSERT_TRUE(apart.root->NeedsBindingRebuild());
    ASSERT_TRUE(together.root->NeedsBindingRebuild());
    ClearAnimationOutput(evaluation.constant, *evaluation.output);
    evaluation.output->values->m_FloatValues[0] = 3.5f;  // the pose to capture
    evaluation.output->mask->m_FloatValues[0] = true;
    const PlayableEvalOutput& reference = *evaluation.output;

    std::vector<AnimationClipEventInfo> eventsApart, eventsTogether;
    apart.root->OnBindingsRebuilt(evaluation.constant, &reference);
    apart.root->CollectAnimationEvents(eventsApart, 1.0f);
    AnimationEvaluationWalk walk;
    walk.constant = &evaluation.constant;
    walk.events = &eventsTogether;
    together.root->WalkBeforeEvaluation(walk, &reference, 1.0f);

    EXPECT_FALSE(apart.root->NeedsBindingRebuild());
    EXPECT_FALSE(together.root->NeedsBindingRebuild());
    ASSERT_EQ(eventsApart.size(), 2u);
    ASSERT_EQ(eventsTogether.size(), eventsApart.size());
    EXPECT_EQ(eventsApart[0].weight, 0.25f);
    EXPECT_EQ(eventsApart[1].weight, 0.375f);
    for (size_t i = 0; i < eventsApart.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(eventsApart[i].clip, made[i].get());
        EXPECT_EQ(eventsTogether[i].clip, made[3 + i].get());
        EXPECT_EQ(eventsTogether[i].weight, eventsApart[i].weight);
        EXPECT_EQ(eventsTogether[i].time, eventsApart[i].time);
        EXPECT_EQ(eventsTogether[i].previousTime, eventsApart[i].previousTime);
        EXPECT_EQ(eventsTogether[i].speed, eventsApart[i].speed);
    }
    for (AnimationPosePlayable* pose : {apart.pose, together.pose})
    {
        evaluation.output->values->m_FloatValues[0] = 0.0f;
        evaluation.Run(*pose);
        EXPECT_EQ(evaluation.Float(), 3.5f);
    }
}

// The events a clip's playable reports after its time moves from
// `previous` to `current`, at that weight.
static std::vector<AnimationClipEventInfo> EventsOfAStep(AnimationClipPlayable& playable, double previous, double current,
                                                         float weight)
{
    playable.SetTime(previous);
    playable.SetTime(current);
    std::vector<AnimationClipEventInfo> events;
    playable.CollectAnimationEvents(events, weight);
    return events;
}

TEST_F(AnimationPlayableTest, EventTimesAtTheClipEnds)
{
    ClipPtr clip = RampClip([](float t) { return t; }, false);
    clip->m_Events.push_back(AnimationEvent{});
    AnimationClipPlayable* playable = Bind({clip.get()})[0];
    playable->SetEventFlags(AnimationClipPlayable::kEventFlagEnds);
    struct Case
    {
        double previous, current;
        float expectedPrevious;
    } cases[] = {
        {0.9, 1.0, 1.000001f},
        {0.0, 0.5, -1e-6f},
        {0.25, 0.5, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.current);
        const std::vector<AnimationClipEventInfo> events = EventsOfAStep(*playable, c.previous, c.current, 0.5f);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_FLOAT_EQ(events[0].previousTime, c.expectedPrevious);
        EXPECT_FLOAT_EQ(events[0].time, float(c.current));
        EXPECT_EQ(events[0].weight, 0.5f);
    }
}

// A looping clip entered this frame starts from before its first frame: the
// window opens at the start, not near the loop's end, so an event at the
// clip's end does not fire as the state starts. Leaving the first frame
// crosses the events at 0; a wrap keeps its end events.
TEST_F(AnimationPlayableTest, EventWindowOfALoopStartsAtItsFirstFrame)
{
    ClipPtr clip = RampClip([](float t) { return t; }, true);
    clip->m_Events.push_back(AnimationEvent{});
    AnimationClipPlayable* playable = Bind({clip.get()})[0];
    struct Case
    {
        double previous, current;
        float expectedPrevious;
    } cases[] = {
        {-0.02, 0.0, 0.0f},     // entered: nothing crossed yet
        {-0.02, 0.03, -1e-6f},  // entered with its first step: from the start
        {0.0, 0.02, -1e-6f},    // leaving the first frame
        {0.98, 1.01, 0.98f},    // a wrap: the end's events, then the start's
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.previous);
        const std::vector<AnimationClipEventInfo> events = EventsOfAStep(*playable, c.previous, c.current, 1.0f);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_NEAR(events[0].previousTime, c.expectedPrevious, 1e-6f);
    }
}

// A clip's samples into the output's slots: a slot the clip has no curve
// for keeps its default, marked animated only when the state does not
// write defaults; an object-reference curve's sample selects an entry of
// the clip's referenced objects (its instance ID), and a sample naming no
// entry gives no object.
TEST_F(AnimationPlayableTest, SampledValuesTakeTheClipsObjectsAndTheDefaultsWhereNoCurve)
{
    GenericBinding reference = FloatBinding("m_Sprite");
    reference.isPPtrCurve = 1;
    ClipPtr clip = RampClip([](float) { return 0.0f; }, true, 1.0f, {FloatBinding("x"), reference});
    ClipPtr first = RampClip([](float) { return 0.0f; });
    ClipPtr second = RampClip([](float) { return 0.0f; });
    Bind({clip.get()});
    ValueArray& values = *evaluation.output->values;
    ValueArrayMask& mask = *evaluation.output->mask;
    ASSERT_EQ(values.m_FloatValues.size(), 1u);
    ASSERT_EQ(values.m_IntValues.size(), 1u);
    evaluation.defaults->m_FloatValues[0] = 7.0f;
    evaluation.defaults->m_IntValues[0] = 77;
    dynamic_array<PPtr<Object>> objects(kMemDynamicArray);
    objects.push_back(PPtr<Object>(first.get()));
    objects.push_back(PPtr<Object>(second.get()));

    UInt16 floatCurve = 0;
    UInt16 intCurve = 1;
    AnimationClipSetEntry entry;
    entry.floatCurves = &floatCurve;
    entry.intCurves = &intCurve;
    entry.objectReferenceMapping = &objects;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Sample
    {
        float index;
        SInt32 instanceID;
    } samples[] = {
        {0.0f, first->GetInstanceID()}, {1.0f, second->GetInstanceID()}, {2.0f, 0},
        {-1.0f, 0},                     {nan, 0},                       {3e9f, 0},
    };
    for (const Sample& sample : samples)
    {
        SCOPED_TRACE(sample.index);
        const float sampled[] = {0.5f, sample.index};
        WriteClipSampledValues(entry, sampled, 2, evaluation.defaults, true, *evaluation.output);
        EXPECT_EQ(values.m_IntValues[0], sample.instanceID);
        EXPECT_TRUE(mask.m_IntValues[0]);
        EXPECT_EQ(values.m_FloatValues[0], 0.5f);
    }
    entry.objectReferenceMapping = nullptr;
    const float sampled[] = {0.5f, 1.0f};
    WriteClipSampledValues(entry, sampled, 2, evaluation.defaults, true, *evaluation.output);
    EXPECT_EQ(values.m_IntValues[0], 0) << "a clip without referenced objects";

    // No curve for either slot: the defaults, with the caller's mask flag.
    floatCurve = intCurve = kNoClipCurve;
    for (bool writeDefaultValues : {true, false})
    {
        SCOPED_TRACE(writeDefaultValues);
        WriteClipSampledValues(entry, sampled, 2, evaluation.defaults, writeDefaultValues, *evaluation.output);
        EXPECT_EQ(values.m_FloatValues[0], 7.0f);
        EXPECT_EQ(values.m_IntValues[0], 77);
        EXPECT_EQ(mask.m_FloatValues[0], !writeDefaultValues);
        EXPECT_EQ(mask.m_IntValues[0], !writeDefaultValues);
    }
}
} // namespace playabletest

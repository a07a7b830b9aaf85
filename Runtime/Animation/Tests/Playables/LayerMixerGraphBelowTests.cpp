// The layer mixer's description of the graph below it against the graph
// read node by node: two twin graphs, the second with the description off,
// play frame by frame; a change to the graph below comes at one frame and
// is undone at a later one, and every frame both must collect the same
// events (clip, weight, times) and evaluate the same values and mask to the
// bit, on the same path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>

#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayables.h"
#include "Runtime/Animation/Tests/Playables/PlayableTestSupport.h"

namespace graphbelowtest
{
using namespace playabletest;

// root -(0.5)-> layers; layer 0: mixerA -> clipA; layer 1 (weight 0.5):
// mixerB -> stateB -> clipB. clipC and mixerC wait to be connected.
struct Twin
{
    AnimationMixerPlayable* root = nullptr;
    AnimationLayerMixerPlayable* layers = nullptr;
    AnimationMixerPlayable* mixerA = nullptr;
    AnimationMixerPlayable* mixerB = nullptr;
    AnimationMixerPlayable* stateB = nullptr;
    AnimationMixerPlayable* mixerC = nullptr;
    AnimationClipPlayable* clips[3] = {};  // A, B, C
    Evaluation evaluation;
};

struct Case
{
    const char* name;
    std::function<void(Twin&)> change;  // at frame 3
    std::function<void(Twin&)> undo;    // at frame 6
};

void PrintTo(const Case& row, std::ostream* stream)
{
    *stream << row.name;
}

void SwapClip(Twin& twin, int to)
{
    AnimationPlayable::Disconnect(twin.mixerA, 0);
    AnimationPlayable::Connect(twin.clips[to], twin.mixerA, 0, 0);
}

const Case kCases[] = {
    {"AConnectionChangedFromOutside",
     [](Twin& twin) {
         ConnectPlayables(twin.clips[2], twin.stateB, 0, -1);
         twin.stateB->SetInputWeight(1, 0.5f);
     },
     [](Twin& twin) { twin.stateB->DisconnectInput(1); }},
    {"AWeightSetToZeroAndBack", [](Twin& twin) { twin.mixerB->SetInputWeight(0, 0.0f); },
     [](Twin& twin) { twin.mixerB->SetInputWeight(0, 1.0f); }},
    {"AClipSwapped", [](Twin& twin) { SwapClip(twin, 2); }, [](Twin& twin) { SwapClip(twin, 0); }},
    {"ALayerAdded",
     [](Twin& twin) {
         AnimationPlayable::Connect(twin.clips[2], twin.mixerC, 0, -1);
         AnimationPlayable::Connect(twin.mixerC, twin.layers, 0, -1);
         twin.layers->GetLayer(2).weight = 0.25f;
         twin.layers->ReleaseResources();  // a kept output for the new layer
     },
     [](Twin& twin) { twin.layers->GetLayer(2).weight = 0.0f; }},
};

struct Frame
{
    std::vector<AnimationClipEventInfo> events;
    bool described = false;  // the walk came from the description
    bool flat = false;
    float value = 0.0f;
    bool animated = false;
};
} // namespace graphbelowtest

class LayerMixerGraphBelowTest : public testing::TestWithParam<graphbelowtest::Case>
{
protected:
    void SetUp() override
    {
        torvane::InitializeAnimatorAttributeTable();
        for (int clip = 0; clip < 3; ++clip)
        {
            clips.push_back(playabletest::RampClip([clip](float t) { return float(clip + 1) * t + 0.125f; }));
            AnimationEvent event;
            event.time = 0.1f * float(clip + 1);
            clips.back()->m_Events.push_back(event);
        }
        set = ClipBindingSet::BuildForClips({clips[0].get(), clips[1].get(), clips[2].get()}, heap);
        for (graphbelowtest::Twin* twin : {&described, &walked})
            Make(*twin);
        walked.layers->SetDescribesGraphBelow(false);
    }
    void TearDown() override { ClipBindingSet::Destroy(set, heap); }

    void Make(graphbelowtest::Twin& twin)
    {
        twin.evaluation.Bind(*set->clipSet);
        twin.root = arena.Make<AnimationMixerPlayable>();
        twin.layers = arena.Make<AnimationLayerMixerPlayable>();
        twin.mixerA = arena.Make<AnimationMixerPlayable>();
        twin.mixerB = arena.Make<AnimationMixerPlayable>();
        twin.stateB = arena.Make<AnimationMixerPlayable>();
        twin.mixerC = arena.Make<AnimationMixerPlayable>();
        for (int clip = 0; clip < 3; ++clip)
        {
            twin.clips[clip] = arena.Make<AnimationClipPlayable>();
            twin.clips[clip]->SetClip(clips[size_t(clip)].get());
        }
        AnimationPlayable::Connect(twin.layers, twin.root, 0, -1);
        twin.root->SetInputWeight(0, 0.5f);
        AnimationPlayable::Connect(twin.mixerA, twin.layers, 0, -1);
        AnimationPlayable::Connect(twin.mixerB, twin.layers, 0, -1);
        AnimationPlayable::Connect(twin.clips[0], twin.mixerA, 0, -1);
        AnimationPlayable::Connect(twin.stateB, twin.mixerB, 0, -1);
        AnimationPlayable::Connect(twin.clips[1], twin.stateB, 0, -1);
        twin.layers->GetLayer(0).weight = 1.0f;
        twin.layers->GetLayer(1).weight = 0.5f;
    }

    // One frame: the clips' times move on, the walk before the evaluation
    // (from the description where it serves, as the controller playable
    // takes it), then the evaluation.
    graphbelowtest::Frame Run(graphbelowtest::Twin& twin, int frame)
    {
        for (int clip = 0; clip < 3; ++clip)
            twin.clips[clip]->SetTime(0.07 * frame * (clip + 1));
        graphbelowtest::Frame result;
        AnimationEvaluationWalk walk;
        walk.constant = &twin.evaluation.constant;
        walk.events = &result.events;
        result.described = twin.layers->WalkBelowFromDescription(walk, *twin.root, 0, 1.0f);
        if (!result.described)
        {
            twin.root->WalkBeforeEvaluation(walk, nullptr, 1.0f);
            twin.layers->MarkWalkedBelow();
        }
        EXPECT_FALSE(twin.root->NeedsBindingRebuild());
        twin.evaluation.Run(*twin.root);
        result.flat = twin.layers->WasLastEvaluationFlat();
        result.value = twin.evaluation.Float();
        result.animated = twin.evaluation.Animated();
        return result;
    }

    static uint32_t Bits(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    torvane::memory::TorvaneAllocator heap{kMemAnimation};
    std::vector<playabletest::ClipPtr> clips;
    ClipBindingSet* set = nullptr;
    playabletest::PlayableArena arena;
    graphbelowtest::Twin described;
    graphbelowtest::Twin walked;
};

TEST_P(LayerMixerGraphBelowTest, FollowsTheGraphBelowAsTheWalkReadsIt)
{
    int describedFrames = 0;
    for (int frame = 0; frame < 9; ++frame)
    {
        SCOPED_TRACE(frame);
        for (graphbelowtest::Twin* twin : {&described, &walked})
        {
            if (frame == 3)
                GetParam().change(*twin);
            if (frame == 6)
                GetParam().undo(*twin);
        }
        const graphbelowtest::Frame mine = Run(described, frame);
        const graphbelowtest::Frame theirs = Run(walked, frame);
        EXPECT_FALSE(theirs.described);
        describedFrames += mine.described ? 1 : 0;
        EXPECT_EQ(mine.flat, theirs.flat);
        EXPECT_EQ(Bits(mine.value), Bits(theirs.value));
        EXPECT_EQ(mine.animated, theirs.animated);
        ASSERT_EQ(mine.events.size(), theirs.events.size());
        for (size_t i = 0; i < mine.events.size(); ++i)
        {
            EXPECT_EQ(mine.events[i].clip, theirs.events[i].clip);
            EXPECT_EQ(Bits(mine.events[i].weight), Bits(theirs.events[i].weight));
            EXPECT_EQ(Bits(mine.events[i].time), Bits(theirs.events[i].time));
            EXPECT_EQ(Bits(mine.events[i].previousTime), Bits(theirs.events[i].previousTime));
        }
        EXPECT_FALSE(mine.events.empty());
    }
    // Only a frame after wiring from outside walks node by node (to clear
    // its marks); every other frame reads the description.
    EXPECT_GE(describedFrames, 8);
}

INSTANTIATE_TEST_SUITE_P(Changes, LayerMixerGraphBelowTest, testing::ValuesIn(graphbelowtest::kCases),
                         [](const testing::TestParamInfo<graphbelowtest::Case>& info) { return std::string(info.param.name); });

TEST(InputWeightClassTest, TellsWhatADescriptionMayTakeAWeightToMean)
{
    struct Row
    {
        float weight;
        InputWeightClass expected;
    };
    const Row rows[] = {
        {0.0f, InputWeightClass::kNotPositive},
        {-0.0f, InputWeightClass::kNotPositive},
        {-0.5f, InputWeightClass::kNotPositive},
        {-std::numeric_limits<float>::quiet_NaN(), InputWeightClass::kNotPositive},
        {1.0f, InputWeightClass::kOne},
        {0.5f, InputWeightClass::kPositive},
        {std::nextafter(1.0f, 2.0f), InputWeightClass::kPositive},
        {0x1p-30f, InputWeightClass::kPositive},
        {0x1p-31f, InputWeightClass::kUnsettled},
        {std::numeric_limits<float>::infinity(), InputWeightClass::kUnsettled},
        {std::numeric_limits<float>::quiet_NaN(), InputWeightClass::kUnsettled},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ClassifyInputWeight(row.weight), row.expected) << row.weight;
}

// Blending legacy states: layer precedence and normalisation, quaternion
// signs, additive states, the switch to the per-target blend past 32
// states, and rebinding after a bound object went away.
#include "Runtime/Animation/Legacy/LayeredBlendWeights.h"
#include "Runtime/Animation/Tests/Legacy/LegacyTestSupport.h"
#include "Runtime/Lighting/Light.h"

using namespace legacytest;

namespace
{
// Builds clips, most of which hold one constant value, plays them on an Animation component and
// reads the blend back from the transforms. The order matters: clips are made first, SetClips
// gives the component a state for each, Play sets such a state up directly, and SampleAndApply
// then blends at the states' current times and writes the result. The fixture owns the clips while
// the component gets raw pointers to them. The weights of layered states are also checked on their
// own, on bare states without a component.
class AnimationBlendingTest : public testing::Test
{
protected:
    LegacyClassScope m_Classes;
    void SetUp() override { m_Root = &CreateGameObject("Blended", "Transform", "Animation", nullptr); }
    void TearDown() override
    {
        // The component and its states go first, while the clips they point to still exist.
        DestroyGameObjectHierarchy(*m_Root);
        m_Clips.clear();
    }
    Animation& Component() { return *m_Root->QueryComponent<Animation>(); }
    Transform& Root() { return TransformOf(*m_Root); }

    // A clip holding x = value on `path` (blend mode, layer and weight set on its state).
    AnimationClip* ConstantClip(const char* name, float value, const char* path = "")
    {
        m_Clips.push_back(MakeClip(name, kWrapLoop, [&](AnimationClip& clip) {
            // Two equal keys give the same value at whatever time is sampled, so the blended
            // result depends on the weights alone.
            clip.m_PositionCurves.push_back(PositionCurve(path, {{0.0f, value}, {1.0f, value}}));
        }));
        return m_Clips.back().get();
    }
    // Needs SetClips to have run with this clip, since the state found for it is dereferenced at
    // once. It bypasses the component's own Play, so that weight, layer and blend mode can be set
    // freely.
    AnimationState& Play(AnimationClip* clip, float weight, int layer = 0, int blendMode = 0)
    {
        AnimationState& state = *Component().GetStateWithClip(clip);
        state.SetEnabled(true);
        state.SetWeight(weight);
        state.SetLayer(layer);
        state.SetBlendMode(blendMode);
        // Layer and blend mode were set behind the component's back, so it has to be told. The
        // last test starts states without this call to keep the list order as it is.
        Component().MarkStatesChanged();
        return state;
    }
    void SetClips()
    {
        std::vector<AnimationClip*> clips;
        for (const ClipPtr& clip : m_Clips)
            clips.push_back(clip.get());
        Component().SetClips(clips);
    }

    Kyvex::GameObject* m_Root = nullptr;
    std::vector<ClipPtr> m_Clips;
};
} // namespace

TEST(LayeredBlendWeights, HigherLayersTakeTheirShareAndTheRestIsNormalised)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, float>> states;  // (layer, weight), in blend order
        // Bit k is set when state k has the curve: 5 is binary 101, so states 0 and 2 take part
        // and state 1 gets 0.
        UInt32 mask;
        std::vector<float> expected;
    };
    // An upper layer takes its weight from the whole and the layer below shares what is left: 0.6
    // leaves 0.4. In the fourth case A takes 0.5, B is masked out, and C takes the remaining 0.5.
    // Within one layer, weights 1 and 3 become 1/4 and 3/4. A total weight of 0 has to give 0, not
    // 0/0.
    const Case cases[] = {
        {"a lone state drives fully", {{0, 0.3f}}, 1, {1.0f}},
        {"layer 2 at 0.6 over layer 1 at 1", {{2, 0.6f}, {1, 1.0f}}, 3, {0.6f, 0.4f}},
        {"a full upper layer hides the lower", {{2, 1.0f}, {1, 1.0f}}, 3, {1.0f, 0.0f}},
        {"A, B without the curve, C", {{3, 0.5f}, {2, 0.7f}, {2, 1.0f}}, 5, {0.5f, 0.0f, 0.5f}},
        {"one layer shares by weight", {{0, 1.0f}, {0, 3.0f}}, 3, {0.25f, 0.75f}},
        {"nothing weighs", {{0, 0.0f}}, 1, {0.0f}},
    };
    for (const Case& c : cases)
    {
        // The states live on the heap, so the raw pointers gathered below stay valid when this
        // vector grows.
        std::vector<std::unique_ptr<AnimationState>> owned;
        std::vector<AnimationState*> states;
        for (auto [layer, weight] : c.states)
        {
            owned.push_back(std::make_unique<AnimationState>());
            owned.back()->SetLayer(layer);
            owned.back()->SetWeight(weight);
            states.push_back(owned.back().get());
        }
        std::vector<float> weights(states.size());
        ComputeLayeredBlendWeights(states.data(), states.size(), c.mask, weights.data());
        for (size_t k = 0; k < weights.size(); ++k)
            EXPECT_NEAR(weights[k], c.expected[k], 1e-6f) << c.what << " state " << k;
    }
}

TEST_F(AnimationBlendingTest, LayersAndWeightsShapeTheWrittenValue)
{
    AnimationClip* upper = ConstantClip("Upper", 10.0f);
    AnimationClip* lower = ConstantClip("Lower", 0.0f);
    SetClips();
    Play(lower, 0.3f);
    Component().SampleAndApply();
    EXPECT_NEAR(Root().GetLocalPosition().x, 0.0f, 1e-5f);
    Play(lower, 1.0f, 1);
    // Layer 2 takes 0.6 and leaves 0.4 to layer 1: 10 * 0.6 + 0 * 0.4 = 6.
    Play(upper, 0.6f, 2);
    Component().SampleAndApply();
    EXPECT_NEAR(Root().GetLocalPosition().x, 6.0f, 1e-4f);
    Component().GetStateWithClip(lower)->Stop();
    Component().SampleAndApply();
    EXPECT_NEAR(Root().GetLocalPosition().x, 10.0f, 1e-4f) << "0.6 alone is normalised to 1";
}

// q and -q are the same rotation, but a plain weighted sum gives 0.5q - 0.5q = 0, which cannot be
// normalised. The blend therefore has to bring the signs into line first. The result may have
// either sign, hence the absolute value of the dot product.
TEST_F(AnimationBlendingTest, OppositeQuaternionsBlendToTheSameRotation)
{
    const Quaternionf q(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    for (Quaternionf value : {q, q * -1.0f})
        m_Clips.push_back(MakeClip(value.w > 0 ? "Plus" : "Minus", kWrapLoop, [&](AnimationClip& clip) {
            clip.m_RotationCurves.push_back(RotationCurve("", {{0.0f, value}, {1.0f, value}}));
        }));
    SetClips();
    Play(m_Clips[0].get(), 0.5f);
    Play(m_Clips[1].get(), 0.5f);
    Component().SampleAndApply();
    const Quaternionf result = Root().GetLocalRotation();
    EXPECT_NEAR(std::fabs(Dot(result, q)), 1.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(result), 1.0f, 1e-5f);
}

TEST_F(AnimationBlendingTest, AdditiveStatesAddTheirChangeFromTheFirstKeyWithWeightAtMostOne)
{
    AnimationClip* base = ConstantClip("Base", 1.0f);
    // Clamping keeps time 1 on the last key, where a looping clip could wrap round to the first.
    m_Clips.push_back(MakeClip("Lean", kWrapClampForever, [](AnimationClip& clip) {
        clip.m_PositionCurves.push_back(PositionCurve("", {{0.0f, 5.0f}, {1.0f, 6.0f}}));
    }));
    AnimationClip* lean = m_Clips.back().get();
    SetClips();
    Play(base, 1.0f);
    // Blend mode 1 makes the state additive. At time 1 it adds (6 - 5) * min(2, 1) = 1 to the base
    // value 1, giving 2; an unlimited weight would give 3.
    AnimationState& additive = Play(lean, 2.0f, 0, 1);
    Component().SampleAndApply();
    EXPECT_NEAR(Root().GetLocalPosition().x, 1.0f, 1e-5f) << "at the first key an additive state adds nothing";
    additive.SetTime(1.0);
    Component().SampleAndApply();
    EXPECT_NEAR(Root().GetLocalPosition().x, 2.0f, 1e-5f) << "weight 2 acts as 1";
}

// The state mask has 32 bits, one for each blended state, so 32 states fill it and a 33rd has no
// bit. The mask is then 0 and the blend goes target by target. Both ways must give the plain mean:
// 496 / 32 = 15.5 and 528 / 33 = 16.
TEST_F(AnimationBlendingTest, MoreThanThirtyTwoStatesBlendPerTarget)
{
    for (int count : {32, 33})
    {
        m_Clips.clear();
        float sum = 0.0f;
        for (int i = 0; i < count; ++i)
        {
            // Counting from 100 gives names of equal length, so their text order is also their
            // number order.
            ConstantClip(("Clip" + std::to_string(100 + i)).c_str(), float(i));
            sum += float(i);
        }
        SetClips();
        for (const ClipPtr& clip : m_Clips)
            Play(clip.get(), 1.0f);
        Component().SampleAndApply();
        EXPECT_NEAR(Root().GetLocalPosition().x, sum / float(count), 1e-3f) << count;
        // The clips all animate the root's position, so they share one target.
        ASSERT_EQ(Component().GetCurveTargets().size(), 1u);
        EXPECT_EQ(Component().GetCurveTargets()[0].stateMask, count == 32 ? 0xFFFFFFFFu : 0u) << count;
    }
}

TEST_F(AnimationBlendingTest, ADestroyedTargetMakesTheNextBlendRebindEverything)
{
    Kyvex::GameObject* arm = &AddChild(*m_Root, "Arm");
    AnimationClip* clip = MakeClip("Swing", kWrapLoop, [](AnimationClip& c) {
        c.m_PositionCurves.push_back(PositionCurve("Arm", {{0.0f, 4.0f}, {1.0f, 4.0f}}));
        c.m_PositionCurves.push_back(PositionCurve("", {{0.0f, 2.0f}, {1.0f, 2.0f}}));
    }).release();
    m_Clips.emplace_back(clip);
    SetClips();
    Play(clip, 1.0f);
    Component().SampleAndApply();
    EXPECT_FLOAT_EQ(TransformOf(*arm).GetLocalPosition().x, 4.0f);
    DestroyGameObjectHierarchy(*arm);
    arm = &AddChild(*m_Root, "Arm");
    // Nothing tells the component about the new Arm: the blend itself has to notice that its old
    // target is gone and look the path up again. The root curve checks that the rebinding keeps
    // the other targets too.
    Component().SampleAndApply();
    EXPECT_FLOAT_EQ(TransformOf(*arm).GetLocalPosition().x, 4.0f) << "the new Arm is bound";
    EXPECT_FLOAT_EQ(Root().GetLocalPosition().x, 2.0f);
    EXPECT_EQ(Component().GetAnimatedChannelMask(), kAnimatedPosition);
}

// A blend of more than 32 states refills the active slots; a later blend of
// as few states as the one before it gets masks made for the states it blends
// (with stale masks the root was left alone and the arm was zeroed).
TEST_F(AnimationBlendingTest, FewerStatesAfterThePerTargetBlendGetFreshMasks)
{
    Kyvex::GameObject& arm = AddChild(*m_Root, "Arm");
    for (int i = 0; i < 33; ++i)
    {
        const bool armOnly = i == 10 || i == 11;  // two states late in the list
        ConstantClip(("Clip" + std::to_string(100 + i)).c_str(), armOnly ? 5.0f : 2.0f, armOnly ? "Arm" : "");
    }
    SetClips();
    Play(m_Clips[10].get(), 1.0f);
    Play(m_Clips[11].get(), 1.0f);
    Component().SampleAndApply();
    ASSERT_FLOAT_EQ(TransformOf(arm).GetLocalPosition().x, 5.0f);

    // Started as the component's own operations start them: the list order stays.
    for (const ClipPtr& clip : m_Clips)
    {
        AnimationState& state = *Component().GetStateWithClip(clip.get());
        state.SetEnabled(true);
        state.SetWeight(1.0f);
    }
    Component().SampleAndApply();

    // The states first in the list (Clip132 and Clip131, root curves only) stay.
    for (size_t i = 0; i < 31; ++i)
        Component().GetStateWithClip(m_Clips[i].get())->Stop();
    // Both positions are moved off the values the clips would write, so a write that is missing or
    // one too many shows up. Two states are left, as many as in the first blend, but they animate
    // the root instead of the arm.
    TransformOf(arm).SetLocalPosition(Vector3f(7.0f, 0.0f, 0.0f));
    Root().SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
    Component().SampleAndApply();
    EXPECT_FLOAT_EQ(Root().GetLocalPosition().x, 2.0f);
    EXPECT_FLOAT_EQ(TransformOf(arm).GetLocalPosition().x, 7.0f) << "no playing state animates the arm";
}

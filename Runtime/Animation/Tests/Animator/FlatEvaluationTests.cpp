// The layer mixer's flat evaluation against the walk over the playables:
// two Animators play one controller frame by frame through the director,
// the second with the walk forced, and every frame their values, masks,
// layer outputs and written transforms must be the same to the bit. A row
// per kind of controller, with the path each frame is expected to take.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayables.h"
#include "Runtime/Animation/Tests/Animator/AnimatorTestSupport.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/Playables/PlayableTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"

namespace flattest
{
using namespace torvane;
using playabletest::ClipPtr;

// A one-second looping clip of the local positions and rotations of "Arm"
// and "Arm/Hand", each curve its own wave shifted by `phase`; with
// `streamedArm` the arm's position curves are streamed keys (every sixth of
// a second) instead of dense frames; without `withArm` only the hand's;
// with `constantHandRotation` the hand's rotation is held by constant curves.
// `fingers` more bones below the hand ("Arm/Hand/F0", ...) are animated
// alike, except where they meet the other layer's rotations at the
// hemisphere boundary and past it: F0 holds no rotation, or with
// `otherHemisphere` a half turn about x (the two exactly at right angles),
// and with `otherHemisphere` the odd ones turn the other way round (their
// w negated).
ClipPtr PoseClip(float phase, bool streamedArm = false, bool withArm = true, bool constantHandRotation = false,
                 int fingers = 0, bool otherHemisphere = false)
{
    ClipPtr clip = MakeTestObject<AnimationClip>(AnimationClip::kClassID);
    cliptest::MuscleClipSource source;
    auto& bindings = clip->m_ClipBindingConstant.genericBindings;
    // The hand last: its constant rotation is then the clip's last curves.
    struct Bone
    {
        std::string path;
        int finger;  // -1 for the arm and the hand
    };
    std::vector<Bone> bones;
    if (withArm)
        bones.push_back({"Arm", -1});
    for (int finger = 0; finger < fingers; ++finger)
        bones.push_back({"Arm/Hand/F" + std::to_string(finger), finger});
    bones.push_back({"Arm/Hand", -1});
    for (const auto& [path, finger] : bones)
        for (UInt32 attribute : {UInt32(kTransformAttributePosition), UInt32(kTransformAttributeRotation)})
        {
            bindings.push_back(animatortest::Binding(path.c_str(), attribute));
            const int components = attribute == kTransformAttributePosition ? 3 : 4;
            const size_t first = source.dense.size();
            if (constantHandRotation && components == 4 && path == "Arm/Hand")
            {
                source.constants = {0.28f, 0.0f, 0.0f, 0.96f};  // the last binding: the clip's last curves
                continue;
            }
            if (streamedArm && source.streamed.empty())
            {
                for (int i = 0; i < 3; ++i)
                {
                    AnimationCurve curve;
                    for (int key = 0; key <= 6; ++key)
                        curve.AddKey(Keyframe(float(key) / 6.0f, std::sin(6.2831853f * float(key) / 6.0f + phase + float(i))));
                    source.streamed.push_back(curve);
                }
                continue;
            }
            source.dense.resize(first + size_t(components));
            for (int frame = 0; frame <= 30; ++frame)
            {
                const float t = 6.2831853f * float(frame) / 30.0f + phase + float(first);
                if (components == 3)
                    for (int i = 0; i < 3; ++i)
                        source.dense[first + size_t(i)].push_back(std::sin(t + float(i)));
                else if (finger == 0)
                {
                    const float rotation[4] = {otherHemisphere ? 1.0f : 0.0f, 0, 0, otherHemisphere ? 0.0f : 1.0f};
                    for (int i = 0; i < 4; ++i)
                        source.dense[first + size_t(i)].push_back(rotation[i]);
                }
                else
                {
                    const float half = 0.4f * std::sin(t);
                    const float turn = float(std::max(finger, 0));
                    const float axis[3] = {0.48f, 0.6f * std::cos(turn), 0.6f * std::sin(turn) + 0.64f};
                    const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
                    for (int i = 0; i < 3; ++i)
                        source.dense[first + size_t(i)].push_back(std::sin(half) * axis[i] / length);
                    const float sign = finger % 2 == 1 && otherHemisphere ? -1.0f : 1.0f;
                    source.dense[first + 3].push_back(sign * std::cos(half));
                }
            }
        }
    source.stopTime = 1.0f;
    source.loopTime = true;
    cliptest::CompileMuscleClip(*clip, source);
    return clip;
}

// Which path the flat side's frames take.
enum class Path
{
    kFlat,      // every frame
    kWalk,      // every frame
    kBoth,      // some of each, ending flat
};

struct Case
{
    const char* name;
    std::function<cliptest::ControllerSource()> controller;  // plays clips 0 and 1
    bool maskUpperLayer;  // layer 1 keeps only one bone's position and rotation
    bool eventOnClip;     // clip 0 carries an animation event
    Path path;
    bool transitions = false;  // the base layer passes through a transition
    bool streamedCurves = false;  // clip 0 has streamed curves beside its dense ones
    int clipWithoutTheArm = -1;   // this clip (0 or 1) animates only the hand
    bool constantUpperHand = false;  // clip 1 holds the hand's rotation in constant curves
    double frameSeconds = 0.1;       // every frame after the first
    bool leavesMaskWhole = false;    // the flat side's frames write every value and say so
    int fingers = 0;                 // bones below the hand, each animated by both clips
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

cliptest::ControllerSource TwoLayers(SInt32 upperMode, float upperWeight)
{
    cliptest::ControllerSource source;
    source.stateMachines.push_back({"Base", {ClipState("Walk", 0)}, {}, {}, 0});
    source.stateMachines.push_back({"Upper", {ClipState("Wave", 1)}, {}, {}, 0});
    source.layers = {{0, 0, kLayerBlendingOverride, 1.0f}, {1, 0, upperMode, upperWeight}};
    return source;
}

// TwoLayers with a third override layer at 0.5 above, playing clip 0.
cliptest::ControllerSource ThreeLayers()
{
    cliptest::ControllerSource source = TwoLayers(kLayerBlendingOverride, 0.6f);
    source.stateMachines.push_back({"Third", {ClipState("Again", 0)}, {}, {}, 0});
    source.layers.push_back({2, 0, kLayerBlendingOverride, 0.5f});
    return source;
}

cliptest::ControllerSource OneLayer()
{
    cliptest::ControllerSource source;
    source.stateMachines.push_back({"Base", {ClipState("Walk", 0)}, {}, {}, 0});
    source.layers = {{0, 0, kLayerBlendingOverride, 1.0f}};
    return source;
}

// Walk blends into Run over 0.45 s from exit time 0.2; with `upperLayer`
// the settled upper layer of TwoLayers beside it.
cliptest::ControllerSource Transition(bool upperLayer)
{
    cliptest::ControllerSource source = upperLayer ? TwoLayers(kLayerBlendingOverride, 0.4f) : OneLayer();
    cliptest::TransitionSource run;
    run.destination = 1;
    run.hasExitTime = true;
    run.exitTime = 0.2f;
    run.duration = 0.45f;
    cliptest::StateSource walk = ClipState("Walk", 0);
    walk.transitions = {run};
    source.stateMachines[0].states = {walk, ClipState("Run", 1)};
    return source;
}

// A one-dimensional blend of both clips on "Blend" (0.3).
cliptest::ControllerSource BlendTree()
{
    cliptest::ControllerSource source;
    source.parameters = {{"Blend", kFloatType, 0.3f}};
    cliptest::StateSource blend{"Blend", {}, {}};
    blend.motion.kind = cliptest::MotionSource::kBlend1D;
    blend.motion.parameter = "Blend";
    blend.motion.childClips = {0, 1};
    blend.motion.thresholds = {0.0f, 1.0f};
    source.stateMachines.push_back({"Base", {blend}, {}, {}, 0});
    source.layers = {{0, 0, kLayerBlendingOverride, 1.0f}};
    return source;
}

const Case kCases[] = {
    {"OneLayer", OneLayer, false, false, Path::kFlat},
    {"OverrideLayerWithMaskAndWeight", [] { return TwoLayers(kLayerBlendingOverride, 0.6f); }, true, false, Path::kFlat},
    {"AdditiveLayerWithMaskAndWeight", [] { return TwoLayers(kLayerBlendingAdditive, 0.7f); }, true, false, Path::kFlat},
    {"OverrideLayerAtPartWeight", [] { return TwoLayers(kLayerBlendingOverride, 0.6f); }, false, false, Path::kFlat,
     false, false, -1, false, 0.1, true},
    // At full weight the upper layer replaces what the base layer wrote.
    {"OverrideLayerAtFullWeight", [] { return TwoLayers(kLayerBlendingOverride, 1.0f); }, false, false, Path::kFlat},
    {"TransitionInProgress", [] { return Transition(false); }, false, false, Path::kBoth, true},
    // The transition's frames walk the base layer on its own.
    {"TransitionBesideASettledLayer", [] { return Transition(true); }, true, false, Path::kFlat, true},
    {"BlendTreeState", BlendTree, false, false, Path::kWalk},
    {"EventClip", OneLayer, false, true, Path::kFlat},
    {"StreamedClip", [] { return TwoLayers(kLayerBlendingOverride, 0.6f); }, false, false, Path::kFlat, false, true},
    // One layer's clip samples every value, the other's leaves the arm to
    // the defaults: each way round, at part and at full weight.
    {"BaseClipWithoutTheArm", [] { return TwoLayers(kLayerBlendingOverride, 0.6f); }, false, false, Path::kFlat, false,
     false, 0},
    {"UpperClipWithoutTheArm", [] { return TwoLayers(kLayerBlendingOverride, 0.6f); }, false, false, Path::kFlat, false,
     false, 1},
    {"FullWeightUpperClipWithoutTheArm", [] { return TwoLayers(kLayerBlendingOverride, 1.0f); }, false, false,
     Path::kFlat, false, false, 1},
    // An upper layer at weight 0 is not evaluated; the base alone is laid.
    {"OverrideLayerAtZeroWeight", [] { return TwoLayers(kLayerBlendingOverride, 0.0f); }, false, false, Path::kFlat},
    // ... and with the base clip leaving the arm to the defaults, the
    // output's mask is partial: the arm's values must still be the defaults.
    {"BaseClipWithoutTheArmBelowAZeroWeightLayer", [] { return TwoLayers(kLayerBlendingOverride, 0.0f); }, false,
     false, Path::kFlat, false, false, 0},
    {"AdditiveLayerAtPartWeight", [] { return TwoLayers(kLayerBlendingAdditive, 0.7f); }, false, false, Path::kFlat},
    // The first two layers laid as a pair, a third laid over what they wrote.
    {"ThirdLayerOverThePair", ThreeLayers, false, false, Path::kFlat},
    // A clip with constant curves beside its dense ones: the pair reads
    // its samples rather than its dense frames.
    {"UpperClipWithConstantCurves", [] { return TwoLayers(kLayerBlendingOverride, 0.6f); }, false, false, Path::kFlat,
     false, false, -1, true},
    // Frames that reach the clips' last dense frame (0.975 s of 1).
    {"OverrideLayerAtPartWeightToTheClipsEnd", [] { return TwoLayers(kLayerBlendingOverride, 0.6f); }, false, false,
     Path::kFlat, false, false, -1, false, 0.0975},
    // The pair over more bones than two, laid four at a time and the rest
    // one by one: 4 = 4, 7 = 4 + 3 and 9 = 4 + 4 + 1, with rotations at
    // the hemisphere boundary and beyond it among them.
    {"PairOverFourBones", [] { return TwoLayers(kLayerBlendingOverride, 0.6f); }, false, false, Path::kFlat, false,
     false, -1, false, 0.1, true, 2},
    {"PairOverSevenBones", [] { return TwoLayers(kLayerBlendingOverride, 0.3f); }, false, false, Path::kFlat, false,
     false, -1, false, 0.0975, true, 5},
    {"PairOverNineBones", [] { return TwoLayers(kLayerBlendingOverride, 0.6f); }, false, false, Path::kFlat, false,
     false, -1, false, 0.1, true, 7},
    // ... and the two alone, at weights 0 and 1 of the upper layer.
    {"ZeroWeightOverNineBones", [] { return TwoLayers(kLayerBlendingOverride, 0.0f); }, false, false, Path::kFlat,
     false, false, -1, false, 0.1, false, 7},
    {"FullWeightOverNineBones", [] { return TwoLayers(kLayerBlendingOverride, 1.0f); }, false, false, Path::kFlat,
     false, false, -1, false, 0.1, false, 7},
    // The pair reading samples rather than dense frames, over nine bones.
    {"UpperClipWithConstantCurvesOverNineBones", [] { return TwoLayers(kLayerBlendingOverride, 0.6f); }, false, false,
     Path::kFlat, false, false, -1, true, 0.1, true, 7},
};

// Every clip playable at or below `node`.
void CollectClips(AnimationPlayable* node, std::vector<AnimationClipPlayable*>& clips)
{
    if (node == nullptr)
        return;
    if (node->GetKind() == kAnimationClipPlayableKind)
        clips.push_back(static_cast<AnimationClipPlayable*>(node));
    for (int port = 0; port < node->GetInputCount(); ++port)
        CollectClips(node->GetAnimationInput(port), clips);
}

// Every value of an output set to `value`.
void FillValues(ValueArray& values, float value)
{
    for (float& v : values.m_FloatValues)
        v = value;
    for (OffsetPtrArray<torvane::math::float4>* kind :
         {&values.m_PositionValues, &values.m_QuaternionValues, &values.m_ScaleValues})
        for (torvane::math::float4& v : *kind)
            v = torvane::math::float4{value, value, value, value};
}

bool EveryFlagSet(const ValueArrayMask& mask)
{
    for (const OffsetPtrArray<bool>* kind : {&mask.m_IntValues, &mask.m_FloatValues, &mask.m_PositionValues,
                                             &mask.m_QuaternionValues, &mask.m_ScaleValues})
        for (bool flag : *kind)
            if (!flag)
                return false;
    return true;
}

// Every value and mask flag of an output, in one list.
std::vector<float> Flatten(const ValueArray& values, const ValueArrayMask& mask)
{
    std::vector<float> all;
    for (SInt32 v : values.m_IntValues)
        all.push_back(float(v));
    for (float v : values.m_FloatValues)
        all.push_back(v);
    for (const OffsetPtrArray<math::float4>* kind :
         {&values.m_PositionValues, &values.m_QuaternionValues, &values.m_ScaleValues})
        for (const math::float4& v : *kind)
            all.insert(all.end(), {v.x, v.y, v.z, v.w});
    for (const OffsetPtrArray<bool>* kind : {&mask.m_IntValues, &mask.m_FloatValues, &mask.m_PositionValues,
                                             &mask.m_QuaternionValues, &mask.m_ScaleValues})
        for (bool flag : *kind)
            all.push_back(flag ? 1.0f : 0.0f);
    return all;
}

struct Rig : animatortest::ArmAndHand
{
    std::vector<Transform*> fingers;  // below the hand: F0, F1, ...

    // The values are compared after each frame: the Animator keeps them.
    explicit Rig(int fingerCount) : ArmAndHand(animatortest::MakeArmAndHand())
    {
        animator->SetCullingMode(Animator::kCullingAlwaysAnimate);
        animator->SetKeepsEvaluatedValues(true);
        for (int finger = 0; finger < fingerCount; ++finger)
        {
            const std::string name = "F" + std::to_string(finger);
            fingers.push_back(CreateGameObject(name.c_str(), "Transform", nullptr).QueryComponent<Transform>());
            fingers.back()->SetParent(hand);
        }
    }
    ~Rig() { DestroyGameObjectHierarchy(*root); }

    AnimationLayerMixerPlayable& Mixer() const { return *animator->GetControllerPlayable()->GetLayerMixer(); }
    std::vector<float> Values() const
    {
        const AvatarEvalOutput& output = *animator->GetEvaluationOutput();
        return Flatten(*output.values, *output.mask);
    }
    std::vector<float> Pose() const
    {
        std::vector<float> pose;
        std::vector<const Transform*> bones = {arm, hand};
        bones.insert(bones.end(), fingers.begin(), fingers.end());
        for (const Transform* transform : bones)
        {
            const Vector3f p = transform->GetLocalPosition();
            const Quaternionf q = transform->GetLocalRotation();
            pose.insert(pose.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return pose;
    }
};
} // namespace flattest

class FlatEvaluationTest : public AnimatorMessagesTest, public testing::WithParamInterface<flattest::Case>
{
protected:
    void TearDown() override
    {
        flat.reset();
        walk.reset();
        torvane::DestroyValueArrayMask(mask, heap);
        GetDirectorManager().FlushGraphRemovals();
    }

    void Build()
    {
        using namespace flattest;
        const Case& row = GetParam();
        clips.push_back(PoseClip(0.0f, row.streamedCurves, row.clipWithoutTheArm != 0, false, row.fingers));
        clips.push_back(PoseClip(1.3f, false, row.clipWithoutTheArm != 1, row.constantUpperHand, row.fingers, true));
        if (row.eventOnClip)
        {
            AnimationEvent event;
            event.time = 0.25f;
            clips[0]->m_Events.push_back(event);
        }
        controller = playabletest::MakeController(row.controller(), {clips[0].get(), clips[1].get()});
        for (Rig* rig : {flat.get(), walk.get()})
        {
            rig->animator->SetControllerReference(controller.get());
            rig->animator->Rebind();
            ASSERT_TRUE(rig->animator->EnsureBound());
        }
        walk->Mixer().SetFlatEvaluation(false);
        // ... and reads the graph node by node, without its descriptions.
        walk->Mixer().SetDescribesGraphBelow(false);
        walk->animator->GetControllerPlayable()->SetDescribesPrepareWalk(false);
        if (!row.maskUpperLayer)
            return;
        mask = torvane::CreateValueArrayMask(*flat->animator->GetEvaluationConstant().values, heap);
        torvane::SetValueArrayMask(*mask, true);
        mask->m_PositionValues[1] = false;
        mask->m_QuaternionValues[1] = false;
        for (Rig* rig : {flat.get(), walk.get()})
            rig->Mixer().GetLayer(1).valueMask = mask;
    }

    // Each clip that animates both bones samples every position and rotation
    // slot once bound (by the first evaluation); one without the arm does not.
    void ExpectEverySlotSampled(const flattest::Case& row)
    {
        std::vector<AnimationClipPlayable*> clipPlayables;
        flattest::CollectClips(&flat->Mixer(), clipPlayables);
        int bound = 0;
        for (AnimationClipPlayable* playable : clipPlayables)
        {
            if (!playable->IsBound())
                continue;
            ++bound;
            const bool withArm =
                row.clipWithoutTheArm < 0 || playable->GetClip() != clips[size_t(row.clipWithoutTheArm)].get();
            const AnimationClipPlayable::EverySlotSampled& every = playable->GetEverySlotSampled();
            EXPECT_EQ(every.positions, withArm);
            EXPECT_EQ(every.rotations, withArm);
            EXPECT_FALSE(every.scales || every.floats || every.ints);  // no slots of these kinds
        }
        EXPECT_GT(bound, 0);
    }

    // Values, masks and pose alike; the layer outputs too, once the flat
    // side has written the ones it deferred. Those are written after the
    // clips' times have moved on (as the next frame's state update moves
    // them before a capture asks), and must still be this frame's.
    void ExpectSame(int frame)
    {
        EXPECT_EQ(flat->Values(), walk->Values()) << "frame " << frame;
        EXPECT_EQ(flat->Pose(), walk->Pose()) << "frame " << frame;
        const AnimationEvaluationConstant& constant = flat->animator->GetEvaluationConstant();
        std::vector<AnimationClipPlayable*> clipPlayables;
        flattest::CollectClips(&flat->Mixer(), clipPlayables);
        std::vector<float> times;
        for (AnimationClipPlayable* clip : clipPlayables)
        {
            times.push_back(clip->GetParameters().clipTime);
            clip->GetParameters().clipTime += 0.37f;
        }
        flat->Mixer().WriteDeferredLayerOutputs(constant);
        for (size_t i = 0; i < clipPlayables.size(); ++i)
            clipPlayables[i]->GetParameters().clipTime = times[i];
        for (int layer = 0; layer < flat->Mixer().GetLayerCount(); ++layer)
        {
            const torvane::PlayableEvalOutput* mine = flat->Mixer().GetLayerOutput(layer);
            const torvane::PlayableEvalOutput* theirs = walk->Mixer().GetLayerOutput(layer);
            ASSERT_TRUE(mine != nullptr && theirs != nullptr);
            EXPECT_EQ(flattest::Flatten(*mine->values, *mine->mask), flattest::Flatten(*theirs->values, *theirs->mask))
                << "layer " << layer << ", frame " << frame;
        }
    }

    torvane::memory::TorvaneAllocator heap{kMemAnimation};
    ManualClock clock;
    std::vector<flattest::ClipPtr> clips;
    TestObjectPtr<AnimatorController> controller;
    torvane::ValueArrayMask* mask = nullptr;
    std::unique_ptr<flattest::Rig> flat = std::make_unique<flattest::Rig>(GetParam().fingers);
    std::unique_ptr<flattest::Rig> walk = std::make_unique<flattest::Rig>(GetParam().fingers);
};

TEST_P(FlatEvaluationTest, GivesTheWalksValuesAndPoseEveryFrame)
{
    Build();
    ASSERT_FALSE(HasFatalFailure());
    int flatFrames = 0;
    int walkedFrames = 0;
    int transitionFrames = 0;
    int wholeMaskFrames = 0;
    for (int frame = 0; frame < 12; ++frame)
    {
        // A frame's mask and values are its own whatever the output held
        // before: the flat side's mask is scribbled over, all set or all
        // clear in turn, and its values too (an unanimated one must still
        // come back as its default).
        if (frame > 0)
        {
            torvane::SetValueArrayMask(*flat->animator->GetEvaluationOutput()->mask, frame % 2 == 0);
            flattest::FillValues(*flat->animator->GetEvaluationOutput()->values, frame % 2 == 0 ? 7.5f : -3.25f);
        }
        RunDirectorFrame(clock, frame == 0 ? 0.0 : GetParam().frameSeconds);
        // The mixer says it left the mask whole only when it did.
        if (flat->Mixer().LeftMaskWhole())
        {
            ++wholeMaskFrames;
            EXPECT_TRUE(flattest::EveryFlagSet(*flat->animator->GetEvaluationOutput()->mask)) << "frame " << frame;
        }
        EXPECT_FALSE(walk->Mixer().WasLastEvaluationFlat());
        (flat->Mixer().WasLastEvaluationFlat() ? flatFrames : walkedFrames)++;
        transitionFrames += flat->animator->GetControllerPlayable()->IsInTransition(0) ? 1 : 0;
        ExpectSame(frame);
        if (frame == 0)
            ExpectEverySlotSampled(GetParam());
    }
    EXPECT_EQ(transitionFrames > 0, GetParam().transitions);
    if (GetParam().leavesMaskWhole)
    {
        EXPECT_GT(wholeMaskFrames, 0);
    }
    switch (GetParam().path)
    {
        case flattest::Path::kFlat: EXPECT_EQ(walkedFrames, 0); break;
        case flattest::Path::kWalk: EXPECT_EQ(flatFrames, 0); break;
        case flattest::Path::kBoth:
            EXPECT_GT(walkedFrames, 0);
            EXPECT_GT(flatFrames, 0);
            EXPECT_TRUE(flat->Mixer().WasLastEvaluationFlat());
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Controllers, FlatEvaluationTest, testing::ValuesIn(flattest::kCases),
                         [](const testing::TestParamInfo<flattest::Case>& info) { return std::string(info.param.name); });

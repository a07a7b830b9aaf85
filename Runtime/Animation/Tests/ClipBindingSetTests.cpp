// The merged bindings of a controller's clips: value slots shared across
// clips, constant transforms after the animated ones, per-clip curve maps,
// layer masks, and the clips that cannot take part.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Animation/Clips/ClipBindingSet.h"
#include "Runtime/Animation/Runtime/AnimatorAttributeNames.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/ClipCompiler.h"
#include "Runtime/Animation/Tests/ClipCompiler/ControllerCompiler.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Objects/CreateObjectFromCode.h"

namespace bindingset
{
using namespace torvane;

using ClipPtr = TestObjectPtr<AnimationClip>;

// The attribute is stored as the hash of its name, so tests look a binding up again with
// CRC32OfText.
GenericBinding Float(UInt32 path, const char* attribute, UInt16 classID = 114)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = CRC32OfText(attribute);
    binding.classID = classID;
    return binding;
}

// Here the attribute is a number and not a hashed name.
GenericBinding Transform(UInt32 path, UInt32 attribute)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = attribute;
    binding.classID = 4;
    return binding;
}

// A muscle clip of `animated` dense curves (value 0.5 each) and the given
// constants, driven by `bindings` in order.
ClipPtr MakeClip(const std::vector<GenericBinding>& bindings, size_t animated, const std::vector<float>& constants,
                 std::vector<std::pair<int, int>> muscles = {})
{
    ClipPtr clip = MakeTestObject<AnimationClip>(AnimationClip::kClassID);
    cliptest::MuscleClipSource source;
    // Each dense curve has two equal samples. Dense curves are numbered first and the constants
    // follow, so with 3 dense curves the first constant is curve 3.
    source.dense.assign(animated, std::vector<float>{0.5f, 0.5f});
    source.constants = constants;
    source.muscleCurves = std::move(muscles);
    cliptest::CompileMuscleClip(*clip, source);
    // Order matters: bindings claim curves one after another, one for a float, three for a
    // position or scale and four for a rotation. The counts given to MakeClip have to add up to
    // that unless a test wants a mismatch.
    for (const GenericBinding& binding : bindings)
        clip->m_ClipBindingConstant.genericBindings.push_back(binding);
    return clip;
}

// A null map becomes an empty vector, so a missing map shows up as a failed comparison and not as
// a crash.
std::vector<UInt16> Map(const UInt16* map, UInt32 count)
{
    return map ? std::vector<UInt16>(map, map + count) : std::vector<UInt16>();
}

// Holds one set at a time, allocated from heap and destroyed through it. A test that calls a
// static builder directly must store the result in set, or TearDown will not free it.
class ClipBindingSetTest : public testing::Test
{
protected:
    void SetUp() override { InitializeAnimatorAttributeTable(); }
    // Runs after the test body's locals, the clip pointers among them, have gone out of scope.
    void TearDown() override { ClipBindingSet::Destroy(set, heap); }

    ClipBindingSet* Build(const std::vector<const AnimationClip*>& clips)
    {
        // On the first call set is still null, so Destroy has to accept that. After a second call,
        // pointers and references into the earlier set are dead.
        ClipBindingSet::Destroy(set, heap);
        set = ClipBindingSet::BuildForClips(clips, heap);
        return set;
    }

    memory::TorvaneAllocator heap{kMemAnimation};
    ClipBindingSet* set = nullptr;
};

TEST_F(ClipBindingSetTest, ClipsAnimatingOneFloatShareItsSlot)
{
    // Clip A: X, then a position; clip B: Y, then X.
    ClipPtr a = MakeClip({Float(7, "x"), Transform(7, kTransformAttributePosition)}, 4, {});
    ClipPtr b = MakeClip({Float(7, "y"), Float(7, "x")}, 2, {});
    ASSERT_NE(Build({a.get(), b.get()}), nullptr);
    ASSERT_EQ(set->floatBindingCount, 2u);
    // The order of the two float slots is left open, so the test finds the slot of x and takes 1 -
    // x for y.
    const int x = set->floatBindings[0].attribute == CRC32OfText("x") ? 0 : 1;
    EXPECT_EQ(set->floatBindings[1 - x].attribute, CRC32OfText("y"));
    const AnimationClipSet& clips = *set->clipSet;
    // The map goes from shared slot to the clip's own curve: x is curve 0 in clip A, but curve 1
    // in clip B, where y comes first.
    EXPECT_EQ(clips.entries[0].floatCurves[x], 0);
    EXPECT_EQ(clips.entries[1].floatCurves[x], 1);
    EXPECT_EQ(clips.entries[1].floatCurves[1 - x], 0);
    EXPECT_EQ(clips.entries[0].floatCurves[1 - x], kNoClipCurve);
    // Only the first of a position's three curves is stored. In A, x takes curve 0 and the
    // position takes 1 to 3, which also gives the curve count of 4.
    EXPECT_EQ(Map(clips.entries[0].positionCurves, 1), std::vector<UInt16>{1});
    EXPECT_EQ(Map(clips.entries[1].positionCurves, 1), std::vector<UInt16>{kNoClipCurve});
    EXPECT_EQ(clips.entries[0].curveCount, 4u);
    EXPECT_EQ(clips.entries[1].curveCount, 2u);
    EXPECT_EQ(clips.integerConstant, 4);
    // Built from clips alone there is no controller to supply layers or parameters, so the set has
    // a single layer without a mask.
    EXPECT_EQ(clips.layerCount, 1u);
    EXPECT_EQ(clips.parameterCount, 0u);
    EXPECT_EQ(clips.layerMasks[0], nullptr);
    // The value slots: floats, then the position (by its path hash).
    ASSERT_EQ(clips.values->m_ValueArray.size(), 3u);
    EXPECT_EQ(clips.values->m_ValueArray[2].m_ID, 7u);
    EXPECT_EQ(clips.values->m_ValueArray[2].m_Type, UInt32(kPositionType));
    EXPECT_EQ(clips.values->m_ValueArray[x].m_Index, UInt32(x));
}

TEST_F(ClipBindingSetTest, ConstantTransformsFollowTheAnimatedOnes)
{
    // The position is constant (curves 3-5, after 3 animated scale curves) in both clips.
    ClipPtr a = MakeClip({Transform(9, kTransformAttributeScale), Transform(5, kTransformAttributePosition)}, 3,
                         {1, 2, 3});
    // With no dense curves the same position takes curves 0 to 2 here, and 3 to 5 in clip A.
    ClipPtr b = MakeClip({Transform(5, kTransformAttributePosition)}, 0, {1, 2, 3});
    ASSERT_NE(Build({a.get(), b.get()}), nullptr);
    ASSERT_EQ(set->transformBindingCount, 2u);
    EXPECT_EQ(set->animatedTransformCount, 1u);
    EXPECT_EQ(set->transformBindings[0].attribute, UInt32(kTransformAttributeScale));
    EXPECT_EQ(set->transformBindings[1].path, 5u);
    // Both clips hold the same three numbers, so they are stored once for the set.
    EXPECT_EQ(std::vector<float>(set->constantValues, set->constantValues + set->constantValueCount),
              (std::vector<float>{1, 2, 3}));
    // A constant binding still maps to the clip's own curves, which differ between the two clips.
    EXPECT_EQ(set->clipSet->entries[0].positionCurves[0], 3);
    EXPECT_EQ(set->clipSet->entries[1].positionCurves[0], 0);
    // Clip A has 6 curves, but its last animated binding, the scale, ends at curve 2.
    EXPECT_EQ(set->clipSet->entries[0].curveCount, 3u);  // past the last animated binding

    // Another constant value in one clip makes it animated.
    ClipPtr c = MakeClip({Transform(5, kTransformAttributePosition)}, 0, {1, 2, 4});
    // The z values 3 and 4 disagree, so no single constant can stand for both clips.
    ASSERT_NE(Build({a.get(), c.get()}), nullptr);
    EXPECT_EQ(set->animatedTransformCount, 2u);
    EXPECT_EQ(set->constantValueCount, 0u);
    // With both bindings animated the position comes before the scale; in the first build the
    // scale led only because the position was constant.
    EXPECT_EQ(set->transformBindings[0].attribute, UInt32(kTransformAttributePosition));
}

TEST_F(ClipBindingSetTest, MissingClipsAndUnusableClipsTakeNoPart)
{
    ClipPtr a = MakeClip({Float(1, "x")}, 1, {});
    // Bindings that need more curves than the clip holds.
    ClipPtr tooFew = MakeClip({Float(1, "x"), Transform(2, kTransformAttributeRotation)}, 2, {});
    // 65,535 curves: a curve number that reads as "none".
    ClipPtr tooMany = MakeClip({Float(1, "z")}, 0, std::vector<float>(0xFFFF, 1.0f));
    // Not run through CompileMuscleClip, so it has neither muscle data nor bindings.
    ClipPtr noMuscle = MakeTestObject<AnimationClip>(AnimationClip::kClassID);
    // The second clip needs 1 + 4 = 5 curves and has 2. Its x would share the first clip's slot
    // anyway, so the null maps below are what show that it was left out.
    ASSERT_NE(Build({a.get(), nullptr, tooFew.get(), tooMany.get(), noMuscle.get()}), nullptr);
    // Missing and unusable clips keep their entries, so entry j still belongs to clip j of the
    // input.
    EXPECT_EQ(set->clipSet->clipCount, 5u);
    EXPECT_EQ(set->floatBindingCount, 1u);
    for (UInt32 j : {1u, 2u, 3u, 4u})
    {
        const AnimationClipSetEntry& entry = set->clipSet->entries[j];
        EXPECT_EQ(entry.floatCurves, nullptr) << j;
        EXPECT_EQ(entry.positionCurves, nullptr) << j;
        EXPECT_EQ(entry.objectReferenceMapping, nullptr) << j;
        EXPECT_EQ(entry.curveCount, 0u) << j;
    }
    EXPECT_EQ(set->clipSet->entries[1].clip, nullptr);
    // An unusable clip keeps its pointer in the entry; only its maps are withheld.
    EXPECT_EQ(set->clipSet->entries[2].clip, tooFew.get());
    // The first clip has no object reference either, yet its mapping is not null. A null mapping
    // therefore marks a clip that takes no part, not one without references.
    EXPECT_NE(set->clipSet->entries[0].objectReferenceMapping, nullptr);
}

TEST_F(ClipBindingSetTest, OtherTransformAttributesTakeOneCurveAndNoSlot)
{
    ClipPtr clip = MakeClip({Transform(3, 5), Float(3, "x")}, 2, {});
    ASSERT_NE(Build({clip.get()}), nullptr);
    // The transform binding with attribute 5 uses up curve 0, which pushes the float to curve 1.
    // Skipping it without counting its curve would make the float read the wrong one.
    EXPECT_EQ(set->clipSet->entries[0].floatCurves[0], 1);
    ASSERT_EQ(set->transformBindingCount, 1u);
    EXPECT_EQ(set->transformBindings[0].attribute, 5u);
    EXPECT_EQ(set->clipSet->values->m_ValueArray.size(), 1u);  // the float alone
}

TEST_F(ClipBindingSetTest, AnimatorCurvesObjectReferencesGravityAndRootMotion)
{
    GenericBinding reference = Float(4, "m_Sprite", 212);
    // This flag sends the binding to the object reference list, not to the float list.
    reference.isPPtrCurve = 1;
    reference.customType = 23;
    GenericBinding unlisted = Float(0, "IKGoal", 95);
    unlisted.customType = 8;
    GenericBinding gravity = Float(0, "GravityWeight", 95);
    // Four bindings of one curve each: Speed 0, the reference 1, the custom-type-8 curve 2 and
    // GravityWeight 3.
    ClipPtr clip = MakeClip({Float(0, "Speed", 95), reference, unlisted, gravity}, 4, {}, {{0, 3}, {20, 1}});
    ClipBindingSet::Destroy(set, heap);
    ValueArrayConstant parameters;
    memory::TorvaneAllocator scratch(kMemAnimation);
    parameters.m_ValueArray.Resize(2, scratch);
    parameters.m_ValueArray[0] = {CRC32OfText("Other"), 0, kFloatType, 0};
    // Speed is the second parameter on purpose, so a parameter's index cannot pass for the index
    // of a float binding by matching at 0.
    parameters.m_ValueArray[1] = {CRC32OfText("Speed"), 0, kFloatType, 1};
    set = ClipBindingSet::Build({clip.get()}, 1, &parameters, heap);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->floatBindingCount, 2u);  // Speed and GravityWeight; the custom-type-8 curve has no slot
    ASSERT_EQ(set->objectReferenceBindingCount, 1u);
    const AnimationClipSet& clips = *set->clipSet;
    // -1 marks a parameter that no clip animates.
    EXPECT_EQ(clips.parameterToFloatBinding[0], -1);
    const SInt32 speed = clips.parameterToFloatBinding[1];
    // Must hold before the next line uses the value as an index.
    ASSERT_GE(speed, 0);
    EXPECT_EQ(set->floatBindings[speed].attribute, CRC32OfText("Speed"));
    ASSERT_GE(clips.gravityWeightIndex, 0);
    EXPECT_EQ(set->floatBindings[clips.gravityWeightIndex].attribute, GetValueNameID(kValueNameGravityWeight));
    // The reference is found among the integer curves, and its value slot follows the two floats
    // as an Int32.
    EXPECT_EQ(clips.entries[0].intCurves[0], 1);
    EXPECT_EQ(clips.values->m_ValueArray[2].m_Type, UInt32(kInt32Type));
    EXPECT_EQ(clips.hasRootMotionCurves, 1u);
    EXPECT_EQ(clips.entries[0].curveCount, 4u);
    // The array came from scratch, not from heap, and goes back to it once the set has been
    // checked.
    scratch.Deallocate(parameters.m_ValueArray.data());
}

TEST_F(ClipBindingSetTest, LayerMasksFollowTheSkeletonMasks)
{
    cliptest::ControllerSource source;
    source.stateMachines.push_back({"Base", {{"Idle", {}}}, {}, {}, 0});
    source.layers = {{0}, {0, 0}, {0, 0}};
    memory::ChainedAllocator constantMemory;
    cliptest::CompiledController compiled = cliptest::CompileController(source, constantMemory);
    // Layer 1: one element of weight 0; layer 2: the position's path weighted.
    for (auto [layer, weight] : {std::pair{1u, 0.0f}, std::pair{2u, 1.0f}})
    {
        SkeletonMask* mask = compiled.constant->m_LayerArray[layer]->m_SkeletonMask.Get();
        // The compiled layer may have no skeleton mask yet. A new one comes from the same memory
        // as the controller, so it lives as long as the constant that points to it.
        if (mask == nullptr)
        {
            mask = memory::NewRecord<SkeletonMask>(constantMemory);
            compiled.constant->m_LayerArray[layer]->m_SkeletonMask.Set(mask);
        }
        mask->m_Data.Resize(1, constantMemory);
        mask->m_Data[0] = {8, weight};
    }
    // 1 + 3 + 4 = 8 curves. The mask element names path 8, the position; path 9 appears in no
    // element.
    ClipPtr clip = MakeClip({Float(1, "x"), Transform(8, kTransformAttributePosition),
                             Transform(9, kTransformAttributeRotation)},
                            8, {});
    dynamic_array<PPtr<AnimationClip>> clips(kMemDynamicArray);
    clips.push_back(PPtr<AnimationClip>(clip.get()));
    ClipBindingSet::Destroy(set, heap);
    set = ClipBindingSet::BuildForController(compiled.constant, clips, heap);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->clipSet->layerCount, 3u);
    auto flags = [&](UInt32 layer) {
        // Each kind has one binding, so slot 0 stands for the float, the position at path 8 and
        // the rotation at path 9.
        const ValueArrayMask& m = *set->clipSet->layerMasks[layer];
        return std::vector<bool>{m.m_FloatValues[0], m.m_PositionValues[0], m.m_QuaternionValues[0]};
    };
    EXPECT_EQ(flags(0), (std::vector<bool>{true, true, true}));
    // The weight of 0 shuts out the position. The float stays on, because skeleton masks act on
    // transforms only.
    EXPECT_EQ(flags(1), (std::vector<bool>{true, false, false}));
    // Path 8 is let in by its weight of 1; the rotation stays out because its path is not listed.
    EXPECT_EQ(flags(2), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(ClipBindingSet::BuildForController(nullptr, clips, heap), nullptr);
}
} // namespace bindingset

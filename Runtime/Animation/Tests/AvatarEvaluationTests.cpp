// The avatar steps around an evaluation on a small humanoid (Root > Hips >
// Spine, with a "Prop" beside) and on the same rig as a generic avatar:
// the feet pivot, root motion, the foot stabilisation and the feet spacing.
// Then the value transfers on hand-made records: value arrays to skeleton
// poses and back, whole and along one chain, and a clip's start and stop
// values.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Animator/Avatar.h"
#include "Runtime/Animation/Runtime/AvatarEvaluation.h"
#include "Runtime/Animation/Runtime/ClipMuscle.h"
#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/AvatarCompiler.h"

namespace avatarevaluationtest
{
using namespace torvane;
using math::float4;
using math::xform;

void ExpectNear(const float4& actual, const float4& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

xform At(float x, float y, float z)
{
    xform result;
    result.t = float4{x, y, z, 0.0f};
    return result;
}

// The records of one avatar's evaluation.
class AvatarEvaluationTest : public testing::Test
{
protected:
    void Build(bool human)
    {
        avatar = MakeTestObject<Avatar>(Avatar::kClassID);
        cliptest::RigSource rig;
        rig.nodes = {{"Root", -1, {}}, {"Hips", 0, At(0.0f, 1.0f, 0.0f)}, {"Spine", 1, At(0.0f, 0.2f, 0.0f)},
                     {"Prop", 0, {}}};
        if (human)
            rig.humanBones = {{0, "Hips"}, {7, "Spine"}};
        cliptest::CompileAvatar(*avatar, rig);
        constant = avatar->GetAsset();
        ASSERT_EQ(constant->IsHuman(), human);
        input = CreateAvatarEvalInput(*constant, heap);
        output = CreateAvatarEvalOutput(*constant, true, true, heap);
        workspace = CreateAvatarEvalWorkspace(*constant, heap);
        memory = memory::NewRecord<AvatarMemory>(heap);
        ASSERT_TRUE(input && output && workspace && memory);
        ASSERT_EQ(output->humanPose != nullptr, human);
    }
    void TearDown() override
    {
        DestroyAvatarEvalWorkspace(workspace, heap);
        DestroyAvatarEvalOutput(output, heap);
        heap.Deallocate(input);
        heap.Deallocate(memory);
    }
    HumanGoal& Goal(int index) { return output->humanPose->m_GoalArray[size_t(index)]; }
    Human& HumanOf() { return *const_cast<Human*>(constant->m_Human.Get()); }

    memory::TorvaneAllocator heap{kMemAnimation};
    TestObjectPtr<Avatar> avatar;
    const AvatarConstant* constant = nullptr;
    AvatarEvalInput* input = nullptr;
    AvatarEvalOutput* output = nullptr;
    AvatarEvalWorkspace* workspace = nullptr;
    AvatarMemory* memory = nullptr;
};

TEST_F(AvatarEvaluationTest, FeetPivotIsWeighedByTheFeetSpeeds)
{
    Build(true);
    struct Case
    {
        const char* what;
        float deltaTime;
        float pivotBlend;      // the motion output's feet-pivot weight
        xform previousLeft;    // where the clip had the feet before
        float pivotWeight;
    } cases[] = {
        {"no time: both still", 0.0f, 1.0f, At(-0.1f, 0.0f, 0.0f), 0.5f},
        {"both still", 0.1f, 1.0f, At(-0.1f, 0.0f, 0.0f), 0.5f},
        {"only the left moves: the pivot goes to it", 0.1f, 1.0f, At(-0.1f, 0.0f, -0.3f), 0.0f},
        {"left moves, pivot weight off", 0.1f, 0.0f, At(-0.1f, 0.0f, -0.3f), 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Goal(0).m_X = At(-0.1f, 0.0f, 0.0f);
        Goal(1).m_X = At(0.1f, 0.0f, 0.2f);
        InitPlayableMotionOutput(*output->motion);
        output->motion->deltaTime = c.deltaTime;
        output->motion->horizontalMotionWeight = c.pivotBlend;
        output->motion->previousLeftFootX = c.previousLeft;
        output->motion->previousRightFootX = At(0.1f, 0.0f, 0.2f);
        memory->m_FirstEval = true;
        ComputeFeetPivot(*constant, *input, *memory, *workspace, *output);
        EXPECT_FLOAT_EQ(memory->m_PivotWeight, c.pivotWeight);
        ExpectNear(memory->m_Pivot, float4{-0.1f + 0.2f * c.pivotWeight, 0.0f, 0.2f * c.pivotWeight, 0.0f});
    }
}

TEST_F(AvatarEvaluationTest, RootMotionMovesTheAvatarInItsOwnFrameAndScale)
{
    Build(true);
    HumanOf().m_Scale = 2.0f;
    memory->m_AvatarX.t = float4{1.0f, 0.0f, 0.0f, 0.0f};
    memory->m_AvatarX.q = float4{0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)};  // 90 degrees about y
    InitPlayableMotionOutput(*output->motion);
    output->motion->deltaTime = 0.5f;
    output->motion->linearVelocity = float4{0.0f, 0.0f, 1.0f, 0.0f};  // 0.5 forward
    IntegrateRootMotion(*constant, *output, *memory);
    // Forward (z) in the avatar's frame is +x; 0.5 x human scale 2.
    ExpectNear(memory->m_AvatarX.t, float4{2.0f, 0.0f, 0.0f, 0.0f});
}

TEST_F(AvatarEvaluationTest, AGenericAvatarKeepsItsPivotAndRunsNoIK)
{
    Build(false);
    memory->m_Pivot = float4{3.0f, 0.0f, 1.0f, 0.0f};
    memory->m_PivotWeight = 0.25f;
    memory->m_FirstEval = false;
    ComputeFeetPivot(*constant, *input, *memory, *workspace, *output);
    EvaluateAvatarIK(*constant, *input, *output, *memory, *workspace, true);
    ExpectNear(memory->m_Pivot, float4{3.0f, 0.0f, 1.0f, 0.0f});
    EXPECT_EQ(memory->m_PivotWeight, 0.25f);
    EXPECT_TRUE(memory->m_LeftFootX == xform());
    EXPECT_EQ(AvatarHumanScale(*constant), 1.0f);
}

TEST_F(AvatarEvaluationTest, StabilisedFeetFollowTheBodyOnlyWhenItMoves)
{
    Build(true);
    input->stabilizeFeet = true;
    input->timeStep = 0.1f;
    struct Case
    {
        const char* what;
        float bodyMove;  // this evaluation, over 0.1 s
        float4 left;     // where the left goal ends
    } cases[] = {
        {"body at 0.05 per second: the feet stay", 0.005f, float4{-0.1f, 0.0f, 0.0f, 0.0f}},
        {"body at 2 per second: the feet catch up", 0.2f, float4{-0.1f, 0.0f, 0.05f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        memory->m_FirstEval = false;
        memory->m_AvatarX = xform();
        memory->m_LeftFootX = At(-0.1f, 0.0f, 0.0f);
        memory->m_RightFootX = At(0.1f, 0.0f, 0.0f);
        workspace->scratch = At(0.0f, 0.0f, c.bodyMove);
        Goal(0).m_X = At(-0.1f, 0.0f, 0.05f);
        Goal(0).m_X.q = math::QuatNormalize(float4{0.0f, 0.05f, 0.0f, 1.0f});  // turned a little
        StabilizeFoot(kLeftFoot, *constant, *input, *output, *memory, *workspace);
        ExpectNear(Goal(0).m_X.t, c.left);
        ExpectNear(memory->m_LeftFootX.t, c.left);
        EXPECT_EQ(Goal(0).m_WeightT, 1.0f);
        EXPECT_EQ(Goal(0).m_WeightR, 1.0f);
    }
    // Neither body turns, so the foot keeps the memory foot's rotation.
    EXPECT_TRUE(memory->m_LeftFootX.q == math::QuatIdentity());
}

TEST_F(AvatarEvaluationTest, FeetSpacingMovesEachGoalSidewaysOnly)
{
    Build(true);
    HumanOf().m_Scale = 1.0f;
    HumanOf().m_FeetSpacing = 0.1f;
    const float4 tilt = math::QuatNormalize(float4{0.0f, 0.0f, 0.2588190f, 0.9659258f});  // 30 degrees about z
    struct Case
    {
        AvatarFoot foot;
        int goal;
        float4 rotation;
        float4 expected;
    } cases[] = {
        {kLeftFoot, 0, math::QuatIdentity(), float4{-0.2f, 0.0f, 0.0f, 0.0f}},
        {kRightFoot, 1, math::QuatIdentity(), float4{0.2f, 0.0f, 0.0f, 0.0f}},
        {kLeftFoot, 0, tilt, float4{-0.1f - 0.1f * 0.8660254f, 0.0f, 0.0f, 0.0f}},  // no vertical change
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.goal);
        memory->m_FirstEval = true;
        Goal(c.goal).m_X = At(c.goal == 0 ? -0.1f : 0.1f, 0.0f, 0.0f);
        Goal(c.goal).m_X.q = c.rotation;
        StabilizeFoot(c.foot, *constant, *input, *output, *memory, *workspace);
        ExpectNear(Goal(c.goal).m_X.t, c.expected);
    }
}

// The human root of the human skeleton's pose is the body's transform in
// the avatar's space: the hips are placed under it, not under the avatar's
// root, and a node beside the human bones keeps its own pose.
TEST_F(AvatarEvaluationTest, HumanNodesKeepTheirPlaceUnderTheBody)
{
    Build(true);
    ASSERT_EQ(HumanOf().m_Skeleton->GetNodeCount(), 3u);  // Root, Hips, Spine: Prop is the rig's own
    ASSERT_NE(output->skeletonPose, nullptr);
    SkeletonPose& human = *workspace->humanPoses[0];
    const float4 quarterTurnY = math::QuatNormalize(float4{0.0f, 0.7071068f, 0.0f, 0.7071068f});
    human.m_X[0] = At(0.5f, 1.2f, 0.0f);
    human.m_X[0].q = quarterTurnY;
    human.m_X[1] = At(0.0f, 0.0f, -0.1f);  // the hips 0.1 behind the body's centre
    human.m_X[2] = At(0.0f, 0.2f, 0.0f);
    const xform root = At(2.0f, 0.0f, 0.0f);
    HumanSkeletonToAvatarSkeleton(*constant, *output->skeletonPose, root, *workspace);
    const SkeletonPose& pose = *output->skeletonPose;
    ASSERT_EQ(pose.m_X.size(), 4u);
    ExpectNear(pose.m_X[0].t, root.t);
    // Turned a quarter about y, "behind" is -x: the hips at (0.4, 1.2, 0), from the root at x 2.
    ExpectNear(pose.m_X[1].t, float4{-1.6f, 1.2f, 0.0f, 0.0f});
    ExpectNear(pose.m_X[1].q, quarterTurnY);
    ExpectNear(pose.m_X[2].t, float4{0.0f, 0.2f, 0.0f, 0.0f});
    ExpectNear(pose.m_X[3].t, float4{});
}

TEST_F(AvatarEvaluationTest, TheIKPassHoldsTheFeetAndClearsTheOtherWeights)
{
    Build(true);
    input->feetPass = true;
    for (int goal = 0; goal < 4; ++goal)
        Goal(goal).m_WeightT = Goal(goal).m_HintWeightT = 0.7f;
    output->humanPose->m_LookAtWeight = float4{1.0f, 1.0f, 1.0f, 1.0f};
    EvaluateAvatarIK(*constant, *input, *output, *memory, *workspace, true);
    for (int goal = 0; goal < 4; ++goal)
    {
        SCOPED_TRACE(goal);
        EXPECT_EQ(Goal(goal).m_WeightT, goal < 2 ? 1.0f : 0.0f);
        EXPECT_EQ(Goal(goal).m_HintWeightT, 0.0f);
        EXPECT_TRUE(std::isfinite(Goal(goal).m_X.t.x) && std::isfinite(Goal(goal).m_X.q.w));
    }
    EXPECT_EQ(output->humanPose->m_LookAtWeight.x, 0.0f);
    // The first evaluation plants each memory foot at its goal (before the spacing).
    ExpectNear(memory->m_LeftFootX.t, Goal(0).m_X.t);
}
TEST(AvatarCurveDrivenParameters, TakeTheEvaluatedValueOfTheSameKind)
{
    memory::TorvaneAllocator heap{kMemAnimation};
    // The clip set's values: two floats; the controller's: a float, an int
    // and an unmapped float, all three mapped or not through the set.
    ValueArrayConstant* evaluated = CreateValueArrayConstant(kFloatType, 2, heap);
    ValueArrayConstant* parameters = CreateValueArrayConstant(kFloatType, 3, heap);
    parameters->m_ValueArray[1] = {0, 0, kInt32Type, 0};
    parameters->m_ValueArray[2].m_Index = 1;
    ValueArray* values = CreateValueArray(*evaluated, heap);
    values->m_FloatValues[0] = 0.75f;
    values->m_FloatValues[1] = 4.0f;
    ControllerConstant controller;
    controller.m_Values.Set(parameters);
    ControllerMemory memory;
    ValueArray* current = CreateValueArray(*parameters, heap);
    current->m_FloatValues[1] = 9.0f;
    memory.m_Values.Set(current);
    AnimationClipSet set;
    SInt32 map[3] = {0, 1, -1};
    set.values = evaluated;
    set.parameterCount = 3;
    set.parameterToFloatBinding = map;

    ApplyCurveDrivenControllerValues(set, *values, controller, memory);
    EXPECT_EQ(current->m_FloatValues[0], 0.75f);  // driven
    EXPECT_EQ(current->m_IntValues[0], 0);        // an int is not driven by a float
    EXPECT_EQ(current->m_FloatValues[1], 9.0f);   // unmapped
    set.parameterCount = 2;  // a map that does not fit the controller is not used
    values->m_FloatValues[0] = 0.5f;
    ApplyCurveDrivenControllerValues(set, *values, controller, memory);
    EXPECT_EQ(current->m_FloatValues[0], 0.75f);

    set.values = nullptr;  // the set does not own them here
    DestroyValueArray(current, heap);
    DestroyValueArray(values, heap);
    DestroyValueArrayConstant(parameters, heap);
    DestroyValueArrayConstant(evaluated, heap);
}
TEST(AvatarValuesAndSkeletonPoses, BoundComponentsComeFromTheValuesAndGoBack)
{
    memory::ChainedAllocator heap;  // frees everything at the end
    Skeleton* skeleton = CreateSkeleton(3, 0, heap);
    SkeletonPose* defaults = CreateSkeletonPose(*skeleton, heap);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, heap);
    for (UInt32 node = 0; node < 3; ++node)
        defaults->m_X[node] = At(float(node), 0.0f, 0.0f);
    ValueArrayConstant* constant = CreateValueArrayConstant(kPositionType, 3, heap);
    constant->m_ValueArray[1] = {0, 0, kQuaternionType, 0};
    constant->m_ValueArray[2] = {0, 0, kScaleType, 0};
    ValueArray* values = CreateValueArray(*constant, heap);
    values->m_PositionValues[0] = float4{5.0f, 6.0f, 7.0f, 0.0f};
    values->m_QuaternionValues[0] = float4{0.0f, 1.0f, 0.0f, 0.0f};
    values->m_ScaleValues[0] = float4{2.0f, 2.0f, 2.0f, 1.0f};
    const NodeValueIndices table[3] = {{-1, -1, -1}, {0, -1, 2}, {-1, 1, -1}};

    struct Case
    {
        const char* what;
        const SInt32* humanIndex;
        bool nodeTwoWritten;
    };
    const SInt32 humanNodes[3] = {-1, -1, 4};
    for (const Case& c : {Case{"generic", nullptr, true}, Case{"node 2 is human", humanNodes, false}})
    {
        SCOPED_TRACE(c.what);
        for (UInt32 node = 0; node < 3; ++node)
            pose->m_X[node] = At(-1.0f, -1.0f, -1.0f);
        ValuesToSkeletonPose(*skeleton, *defaults, *constant, *values, table, c.humanIndex, 1, *pose);
        ExpectNear(pose->m_X[0].t, float4{-1.0f, -1.0f, -1.0f, 0.0f});  // before the first node
        ExpectNear(pose->m_X[1].t, float4{5.0f, 6.0f, 7.0f, 0.0f});
        EXPECT_TRUE(pose->m_X[1].q == math::QuatIdentity());  // unbound: the default's
        ExpectNear(pose->m_X[1].s, float4{2.0f, 2.0f, 2.0f, 0.0f});
        EXPECT_EQ(pose->m_X[2].t.x, c.nodeTwoWritten ? 2.0f : -1.0f);
        EXPECT_EQ(pose->m_X[2].q.y, c.nodeTwoWritten ? 1.0f : 0.0f);
    }

    pose->m_X[1].t = float4{8.0f, 0.0f, 0.0f, 0.0f};
    pose->m_X[2].q = math::QuatIdentity();
    SkeletonPoseToValues(*skeleton, *pose, *constant, table, *values);
    EXPECT_EQ(values->m_PositionValues[0].x, 8.0f);
    EXPECT_TRUE(values->m_QuaternionValues[0] == math::QuatIdentity());
    EXPECT_EQ(values->m_ScaleValues[0].x, 2.0f);
}

// Root(0) > A(1) > B(2) > C(3), and D(4) beside A. Position value v is
// (10 + v, 0, 0); binding-table entry e binds position value e, except
// entry 4, which binds nothing; the default pose's entry e is at x = 100 + e.
class AvatarChainTest : public testing::Test
{
protected:
    void SetUp() override
    {
        skeleton = CreateSkeleton(5, 0, heap);
        const SInt32 parents[5] = {-1, 0, 1, 2, 0};
        for (UInt32 node = 0; node < 5; ++node)
            skeleton->m_Node[node].m_ParentId = parents[node];
        defaults = CreateSkeletonPose(*skeleton, heap);
        pose = CreateSkeletonPose(*skeleton, heap);
        constant = CreateValueArrayConstant(kPositionType, 5, heap);
        for (UInt32 value = 0; value < 5; ++value)
            constant->m_ValueArray[value].m_Index = value;
        values = CreateValueArray(*constant, heap);
        for (UInt32 entry = 0; entry < 5; ++entry)
        {
            defaults->m_X[entry] = At(100.0f + float(entry), 0.0f, 0.0f);
            values->m_PositionValues[entry] = float4{10.0f + float(entry), 0.0f, 0.0f, 0.0f};
        }
    }
    // Every node's x before a write.
    void FillPose(float x)
    {
        for (UInt32 node = 0; node < 5; ++node)
            pose->m_X[node] = At(x, 0.0f, 0.0f);
    }

    memory::ChainedAllocator heap;  // frees everything at the end
    Skeleton* skeleton = nullptr;
    SkeletonPose* defaults = nullptr;
    SkeletonPose* pose = nullptr;
    ValueArrayConstant* constant = nullptr;
    ValueArray* values = nullptr;
    const NodeValueIndices table[5] = {{0, -1, -1}, {1, -1, -1}, {2, -1, -1}, {3, -1, -1}, {-1, -1, -1}};
};

// Only the chain's nodes are written (-1: left alone), each from its entry
// of the table and the default pose.
TEST_F(AvatarChainTest, ValuesReachOnlyTheNodesBelowTheAncestor)
{
    struct Case
    {
        const char* what;
        SInt32 node;
        SInt32 ancestor;
        const SInt32* entryOf;
        const SInt32* humanIndex;
        float expected[5];
    };
    const SInt32 mapped[5] = {-1, 3, 4, 0, 1};
    const SInt32 humanB[5] = {-1, -1, 6, -1, -1};
    for (const Case& c : {Case{"up to the ancestor", 3, 1, nullptr, nullptr, {-1, -1, 12, 13, -1}},
                          Case{"up to the root", 3, -1, nullptr, nullptr, {10, 11, 12, 13, -1}},
                          Case{"through the entry map", 3, -1, mapped, nullptr, {-1, 13, 104, 10, -1}},
                          Case{"a human node is left", 3, -1, nullptr, humanB, {10, 11, -1, 13, -1}},
                          Case{"the node is the ancestor", 2, 2, nullptr, nullptr, {-1, -1, -1, -1, -1}},
                          Case{"a node outside the skeleton", 7, -1, nullptr, nullptr, {-1, -1, -1, -1, -1}}})
    {
        SCOPED_TRACE(c.what);
        FillPose(-1.0f);
        ValuesToSkeletonPoseChain(*skeleton, *defaults, *constant, *values, table, c.entryOf, c.humanIndex, c.node,
                                  c.ancestor, *pose);
        for (UInt32 node = 0; node < 5; ++node)
            EXPECT_EQ(pose->m_X[node].t.x, c.expected[node]) << "node " << node;
    }
}

// B and C share one entry, so one value: the chain is written from its top
// down and C, nearest the node, stands; the ancestor writes nothing.
TEST_F(AvatarChainTest, PosesGoBackToTheValuesFromTheTopOfTheChainDown)
{
    for (UInt32 node = 0; node < 5; ++node)
        pose->m_X[node] = At(50.0f + float(node), 0.0f, 0.0f);
    const SInt32 sharedByBAndC[5] = {0, 1, 2, 2, 4};
    SkeletonPoseToValuesChain(*skeleton, *pose, *constant, table, sharedByBAndC, 3, 1, *values);
    EXPECT_EQ(values->m_PositionValues[2].x, 53.0f);
    EXPECT_EQ(values->m_PositionValues[1].x, 11.0f) << "the ancestor's value";
    EXPECT_EQ(values->m_PositionValues[0].x, 10.0f);

    // A parent loop in stored data ends the walk.
    skeleton->m_Node[1].m_ParentId = 2;
    SkeletonPoseToValuesChain(*skeleton, *pose, *constant, table, nullptr, 3, -1, *values);
    EXPECT_EQ(values->m_PositionValues[3].x, 53.0f);
}

// Curve c starts at c and stops at 100 + c. Only masked slots with curves
// inside the table take them; ints are not start-stop values.
TEST(ClipStartStopValues, MaskedSlotsTakeTheirCurvesFirstAndLastValues)
{
    memory::ChainedAllocator heap;  // frees everything at the end
    ClipMuscleConstant clip;
    ASSERT_TRUE(clip.m_ValueArrayDelta.Resize(14, heap));
    for (UInt32 curve = 0; curve < 14; ++curve)
        clip.m_ValueArrayDelta[curve] = {float(curve), 100.0f + float(curve)};
    const UInt32 kinds[8] = {kPositionType, kPositionType, kPositionType, kQuaternionType,
                             kScaleType,    kFloatType,    kFloatType,    kInt32Type};
    ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, 8, heap);
    const UInt32 indices[8] = {0, 1, 2, 0, 0, 0, 1, 0};
    for (UInt32 value = 0; value < 8; ++value)
        constant->m_ValueArray[value] = {0, 0, kinds[value], indices[value]};
    ValueArrayMask* mask = CreateValueArrayMask(*constant, heap);
    ValueArray* start = CreateValueArray(*constant, heap);
    ValueArray* stop = CreateValueArray(*constant, heap);
    const float4 untouched{-5.0f, -5.0f, -5.0f, -5.0f};
    for (ValueArray* values : {start, stop})
    {
        for (UInt32 slot = 0; slot < 3; ++slot)
            values->m_PositionValues[slot] = untouched;
        values->m_FloatValues[1] = -5.0f;
        values->m_IntValues[0] = -5;
    }
    for (OffsetPtrArray<bool>* kind : {&mask->m_PositionValues, &mask->m_QuaternionValues, &mask->m_ScaleValues,
                                       &mask->m_FloatValues, &mask->m_IntValues})
        for (bool& marked : *kind)
            marked = true;
    mask->m_FloatValues[1] = false;
    UInt16 positions[3] = {0, kNoClipCurve, 12};  // 12: its three curves run past the table
    UInt16 rotations[1] = {3};
    UInt16 scales[1] = {7};
    UInt16 floats[2] = {10, 11};
    UInt16 ints[1] = {13};
    AnimationClipSetEntry entry;
    entry.positionCurves = positions;
    entry.rotationCurves = rotations;
    entry.scaleCurves = scales;
    entry.floatCurves = floats;
    entry.intCurves = ints;

    ClipStartStopValues(clip, entry, *mask, *start, *stop);
    struct Expected
    {
        const char* which;
        const ValueArray* values;
        float base;
    };
    for (const Expected& e : {Expected{"start", start, 0.0f}, Expected{"stop", stop, 100.0f}})
    {
        SCOPED_TRACE(e.which);
        const float b = e.base;
        EXPECT_TRUE(e.values->m_PositionValues[0] == (float4{b, b + 1.0f, b + 2.0f, 0.0f}));
        EXPECT_TRUE(e.values->m_PositionValues[1] == untouched) << "no curve";
        EXPECT_TRUE(e.values->m_PositionValues[2] == untouched) << "curves past the table";
        EXPECT_TRUE(e.values->m_QuaternionValues[0] == (float4{b + 3.0f, b + 4.0f, b + 5.0f, b + 6.0f}));
        EXPECT_TRUE(e.values->m_ScaleValues[0] == (float4{b + 7.0f, b + 8.0f, b + 9.0f, 1.0f}));
        EXPECT_EQ(e.values->m_FloatValues[0], b + 10.0f);
        EXPECT_EQ(e.values->m_FloatValues[1], -5.0f) << "not masked";
        EXPECT_EQ(e.values->m_IntValues[0], -5);
    }
}
} // namespace avatarevaluationtest

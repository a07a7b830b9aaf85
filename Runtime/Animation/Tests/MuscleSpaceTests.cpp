// Muscle space: muscle values to a node's rotation and back through its
// axes, the folding of missing bones' muscles and the muscles of a whole
// pose applied to the humanoid.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Runtime/MuscleSpace.h"
#include "Runtime/Animation/Tests/HumanoidTestSupport.h"

namespace muscle_space_tests
{
using namespace torvane;
using humanoidtest::AxisAngle;
using humanoidtest::ExpectSameRotation;
using humanoidtest::Humanoid;
using math::float4;

namespace
{
// The turn polynomial's tangent is good to a few 1e-4 rad.
constexpr float kAngleTolerance = 5e-4f;

Axes ZAxes(float min, float max)
{
    Axes axes;
    axes.m_Type = kAxesSwingTwist;
    axes.m_Limit.m_Min = {-1, -1, min, 0};
    axes.m_Limit.m_Max = {1, 1, max, 0};
    return axes;
}

// The signed angle of a rotation about z.
float AngleAboutZ(const float4& q)
{
    return 2.0f * std::atan2(q.z, q.w);
}
} // namespace

TEST(MuscleSpaceTest, AMuscleValueTurnsItsLaneByItsLimit)
{
    const float kTwoPi = 6.2831853f;
    struct Case
    {
        float value, min, max, angle;
    };
    for (const Case& c : {Case{1, -1, 1.2f, 1.2f}, Case{-1, -0.5f, 1, -0.5f}, Case{-1, 0, 1, 0}, Case{0.5f, -1, 0, 0},
                          Case{4, -1, 1, 4 - kTwoPi}, Case{-4, -1, 1, kTwoPi - 4}, Case{0.5f, -1, -2, 0.5f}})
    {
        SCOPED_TRACE(testing::Message() << c.value << " in [" << c.min << ", " << c.max << "]");
        const Axes axes = ZAxes(c.min, c.max);
        const float4 q = AxesMusclesToRotation(axes, float4{0, 0, c.value, 0});
        EXPECT_NEAR(AngleAboutZ(q), c.angle, kAngleTolerance);
    }
}

TEST(MuscleSpaceTest, ANegativeSignMirrorsItsLaneWhateverItsMagnitude)
{
    // Only the sign bit of m_Sgn counts: -0 mirrors like -1, +0 keeps like 1.
    for (float sign : {-1.0f, -0.0f, -2.5f, 0.0f, 1.0f})
    {
        SCOPED_TRACE(sign);
        Axes axes = ZAxes(-1, 1);
        axes.m_Sgn = {1, 1, sign, 1};
        const float expected = std::signbit(sign) ? -0.5f : 0.5f;
        EXPECT_NEAR(AngleAboutZ(AxesMusclesToRotation(axes, float4{0, 0, 0.5f, 0})), expected, kAngleTolerance);
        EXPECT_NEAR(AxesRotationToMuscles(axes, AxisAngle({0, 0, 1, 0}, expected)).z, 0.5f, kAngleTolerance);
    }
}

TEST(MuscleSpaceTest, ZeroMusclesGiveTheReferenceRotationAndNothingClamps)
{
    Axes axes = ZAxes(-1, 1);
    axes.m_PreQ = AxisAngle({1, 2, 0, 0}, 0.7f);
    axes.m_PostQ = AxisAngle({0, 1, 1, 0}, -0.4f);
    ExpectSameRotation(AxesMusclesToRotation(axes, float4{}),
                       math::QuatNormalize(math::QuatMul(axes.m_PreQ, math::QuatConj(axes.m_PostQ))));
    EXPECT_EQ(ZeroMuscleRotation(axes), AxesMusclesToRotation(axes, float4{}));

    // 1.5 rad against a limit of 1 reads as 1.5, beyond the range.
    const Axes plain = ZAxes(-1, 1);
    EXPECT_NEAR(AxesRotationToMuscles(plain, AxisAngle({0, 0, 1, 0}, 1.5f)).z, 1.5f, 1e-5f);
    // A half turn has w exactly 0 in axes space: w is taken as 0.000001.
    const float4 halfTurn{0, 0, 1, 0};
    EXPECT_NEAR(AxesRotationToMuscles(plain, halfTurn).z, 2.0f * atanf(1e6f), 1e-6f);

    // A node without axes: (a, b, c) <-> normalize(a, b, c, 1), w 0 taken as 0.000001.
    memory::ChainedAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(1, 0, allocator);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    MusclesToBoneRotation(*skeleton, *pose, float4{0.2f, -0.1f, 0.3f, 9}, 0);
    ExpectSameRotation(pose->m_X[0].q, math::QuatNormalize(float4{0.2f, -0.1f, 0.3f, 1}));
    humanoidtest::ExpectNear3(BoneRotationToMuscles(*skeleton, *pose, 0), float4{0.2f, -0.1f, 0.3f, 0});
    pose->m_X[0].q = halfTurn;
    EXPECT_FLOAT_EQ(BoneRotationToMuscles(*skeleton, *pose, 0).z, 1e6f);
}

TEST(MuscleSpaceTest, MusclesRoundTripOnEveryKindOfAxes)
{
    Humanoid humanoid({.hands = true});
    Skeleton& skeleton = *humanoid.human->m_Skeleton;
    const float4 muscles{0.35f, -0.6f, 0.8f, 0};
    for (UInt32 kind : {kAxesSwingTwist, kAxesTwistSwing, kAxesEuler, 0u})
        for (UInt32 node = 1; node < skeleton.GetNodeCount(); ++node)
        {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " node " << node);
            Axes& axes = skeleton.m_AxesArray[skeleton.m_Node[node].m_AxesId];
            axes.m_Type = kind;
            axes.m_Sgn = {1, -1, 1, 1};
            axes.m_PreQ = AxisAngle({0, 0, 1, 0}, 0.1f * float(node));
            MusclesToBoneRotation(skeleton, *humanoid.local, muscles, SInt32(node));
            const float4 back = BoneRotationToMuscles(skeleton, *humanoid.local, SInt32(node));
            const float tolerance = kind == kAxesEuler ? 1e-5f : kAngleTolerance;
            EXPECT_NEAR(back.x, muscles.x, tolerance);
            EXPECT_NEAR(back.y, muscles.y, tolerance);
            EXPECT_NEAR(back.z, muscles.z, tolerance);
        }
}

TEST(MuscleSpaceTest, MissingBonesFoldTheirMusclesOntoTheirNeighbours)
{
    struct Case
    {
        cliptest::HumanoidOptions options;
        std::vector<std::pair<int, float>> expected; // muscle, value after folding
    };
    // Every muscle m starts at (m + 1) / 100.
    auto start = [](int m) { return float(m + 1) / 100.0f; };
    const Case cases[] = {
        {{.chest = false, .neck = false},
         {{6, 0},
          {7, 0},
          {8, 0},
          {9, start(9) + start(6)},
          {11, start(11) + start(8)},
          {3, 0},
          {5, 0},
          {0, start(0) + start(3)},
          {2, start(2) + start(5)},
          {34, start(34)}}},
        {{.leftShoulder = false},
         {{34, 0},
          {35, 0},
          {36, start(36) + 0.15f * start(34)},
          {37, start(37) + 0.28125f * start(35)},
          {43, start(43)},
          {6, start(6)}}},
    };
    for (const Case& c : cases)
    {
        Humanoid humanoid(c.options);
        HumanPose pose;
        for (int m = 0; m < 52; ++m)
            pose.m_DoFArray[size_t(m)] = start(m);
        FoldMissingBoneMuscles(*humanoid.human, pose);
        for (auto [muscle, value] : c.expected)
            EXPECT_FLOAT_EQ(pose.m_DoFArray[size_t(muscle)], value) << "muscle " << muscle;
    }
}

TEST(MuscleSpaceTest, BodyMusclesSetTheirBonesAndFingersHaveNoTwist)
{
    Humanoid humanoid({.hands = true});
    const Human& human = *humanoid.human;
    HumanPose pose;
    pose.m_DoFArray[36] = 0.5f;   // "Left Arm Down-Up": the z lane of LeftUpperArm
    pose.m_DoFArray[21] = -0.25f; // "Left Lower Leg Stretch"
    for (float& value : pose.m_LeftHandPose.m_DoFArray)
        value = 0.5f;
    humanoid.LocalRotation(human::kHips) = AxisAngle({0, 1, 0, 0}, 0.3f);
    ApplyBodyMuscles(human, pose, *humanoid.local);
    ExpectSameRotation(humanoid.LocalRotation(human::kLeftUpperArm), AxisAngle({0, 0, 1, 0}, 0.5f), kAngleTolerance);
    ExpectSameRotation(humanoid.LocalRotation(human::kLeftLowerLeg), AxisAngle({0, 0, 1, 0}, -0.25f), kAngleTolerance);
    // Hips are never set here.
    ExpectSameRotation(humanoid.LocalRotation(human::kHips), AxisAngle({0, 1, 0, 0}, 0.3f));
    const Skeleton& skeleton = humanoid.Skeleton();
    for (size_t phalanx = 0; phalanx < 3; ++phalanx)
    {
        const SInt32 node = human.m_LeftHand->m_HandBoneIndex[3 + phalanx]; // the index finger
        const float4 muscles = BoneRotationToMuscles(skeleton, *humanoid.local, node);
        EXPECT_NEAR(muscles.x, 0.0f, 1e-6f);
        EXPECT_NEAR(muscles.y, phalanx == 0 ? 0.5f : 0.0f, kAngleTolerance) << "spread moves the proximal only";
        EXPECT_NEAR(muscles.z, 0.5f, kAngleTolerance);
        // The right hand's fingers stay as they were.
        ExpectSameRotation(humanoid.local->m_X[human.m_RightHand->m_HandBoneIndex[3 + phalanx]].q,
                           math::QuatIdentity());
    }
}
} // namespace muscle_space_tests

// Goal inverse kinematics: weights, the two-bone solve of a hand and a
// foot, the weight blend of both joints, limb stretch, hints and goal
// rotations.
#include <gtest/gtest.h>

#include "Runtime/Animation/Runtime/HumanIK.h"
#include "Runtime/Animation/Runtime/MuscleSpace.h"
#include "Runtime/Animation/Tests/HumanoidTestSupport.h"

namespace human_ik_tests
{
using namespace torvane;
using humanoidtest::AxisAngle;
using humanoidtest::ExpectNear3;
using humanoidtest::ExpectSameRotation;
using humanoidtest::Humanoid;
using math::float4;

// The humanoid with its elbows and knees bent by half their range, so that
// every limb has a bending plane.
struct BentHumanoid : Humanoid
{
    BentHumanoid()
    {
        for (int bone : {human::kLeftLowerArm, human::kRightLowerArm, human::kLeftLowerLeg, human::kRightLowerLeg})
            MusclesToBoneRotation(Skeleton(), *local, float4{0, 0, bone < human::kLeftLowerArm ? -0.5f : 0.5f, 0},
                                  Node(bone));
        UpdateGlobal();
    }
    void Solve(const HumanPose& pose)
    {
        SolveHumanIK(*human, pose, *local, *global);
        UpdateGlobal();
    }
    std::vector<math::xform> Local() const { return {local->m_X.begin(), local->m_X.end()}; }
};

HumanPose GoalPose(int goal, const float4& position, float weight)
{
    HumanPose pose;
    pose.m_GoalArray[size_t(goal)].m_X.t = position;
    pose.m_GoalArray[size_t(goal)].m_WeightT = weight;
    return pose;
}

TEST(HumanIKTest, AFullWeightPutsTheEndOnAReachableGoal)
{
    struct Case
    {
        int goal, end;
        float4 offset;
    };
    for (const Case& c :
         {Case{2, human::kLeftHand, {0.1f, -0.15f, 0.1f, 0}}, Case{1, human::kRightFoot, {0.05f, 0.1f, 0.15f, 0}}})
    {
        SCOPED_TRACE(human::kHumanBoneNames[c.end]);
        BentHumanoid h;
        const float4 goal = h.Position(c.end) + c.offset;
        h.Solve(GoalPose(c.goal, goal, 1.0f));
        ExpectNear3(h.Position(c.end), goal, 1e-3f);
    }
}

TEST(HumanIKTest, AGoalWhereTheEndIsKeepsTheEndButDropsTheSideBend)
{
    // The elbow twisted, bent and bent sideways; the goal is where the hand is.
    BentHumanoid h;
    const SInt32 elbow = h.Node(human::kLeftLowerArm);
    MusclesToBoneRotation(h.Skeleton(), *h.local, float4{0.2f, 0.3f, 0.5f, 0}, elbow);
    h.UpdateGlobal();
    const float4 goal = h.Position(human::kLeftHand);
    h.Solve(GoalPose(2, goal, 1.0f));
    ExpectNear3(h.Position(human::kLeftHand), goal, 1e-3f);
    const float4 muscles = BoneRotationToMuscles(h.Skeleton(), *h.local, elbow);
    EXPECT_NEAR(0.2f, muscles.x, 1e-3f);  // the twist stays
    EXPECT_NEAR(0.0f, muscles.y, 1e-3f);  // the side bend is gone
    EXPECT_GT(muscles.z, 0.5f);           // the bend alone now spans the same reach
}

TEST(HumanIKTest, WeightsAreClampedAndNegativeMeansNoGoal)
{
    BentHumanoid full, over, negative;
    const float4 goal = full.Position(human::kLeftHand) + float4{0.1f, -0.15f, 0.1f, 0};
    full.Solve(GoalPose(2, goal, 1.0f));
    over.Solve(GoalPose(2, goal, 1.5f));
    EXPECT_EQ(over.Local(), full.Local());
    const std::vector<math::xform> before = negative.Local();
    HumanPose pose = GoalPose(2, goal, -0.5f);
    pose.m_GoalArray[2].m_WeightR = -1.0f;
    pose.m_GoalArray[2].m_HintWeightT = -1.0f;
    negative.Solve(pose);
    EXPECT_EQ(negative.Local(), before);
}

TEST(HumanIKTest, HalfAWeightMovesTheMiddleHalfwayAndTheUpperMostOfTheWay)
{
    BentHumanoid h, solved;
    const SInt32 upper = h.Node(human::kLeftUpperArm), middle = h.Node(human::kLeftLowerArm),
                 end = h.Node(human::kLeftHand);
    const float4 goal = h.Position(human::kLeftHand) + float4{0.1f, -0.15f, 0.1f, 0};
    const float4 oldUpper = h.local->m_X[upper].q, oldMiddle = h.local->m_X[middle].q;
    SolveLimb(solved.Skeleton(), upper, middle, end, goal, *solved.local, *solved.global, 1.0f);
    SolveLimb(h.Skeleton(), upper, middle, end, goal, *h.local, *h.global, 0.5f);
    const float4 fullMiddle = math::QuatAlign(solved.local->m_X[middle].q, oldMiddle);
    ExpectSameRotation(h.local->m_X[middle].q, math::QuatNormalize(oldMiddle + (fullMiddle - oldMiddle) * 0.5f), 1e-5f);

    // The upper joint's own solve for this middle joint: the arc that turns the end onto the goal.
    const float4 blendedUpper = h.local->m_X[upper].q;
    h.local->m_X[upper].q = oldUpper;
    ChainLocalToGlobal(h.Skeleton(), *h.local, *h.global, end, upper);
    const float4& top = h.global->m_X[upper].t;
    const float4 arc = math::QuatArc(h.global->m_X[end].t - top, goal - top);
    const float4 parent = h.global->m_X[h.Skeleton().m_Node[upper].m_ParentId].q;
    const float4 newUpper =
        math::QuatNormalize(math::QuatMul(math::QuatConj(parent), math::QuatMul(arc, h.global->m_X[upper].q)));
    // (1 - 0.5)^4 = 0.0625 of the old rotation stays.
    ExpectSameRotation(blendedUpper,
                       math::QuatNormalize(newUpper + (math::QuatAlign(oldUpper, newUpper) - newUpper) * 0.0625f),
                       1e-5f);
}

TEST(HumanIKTest, AGoalBeyondReachStretchesTheLowerSegments)
{
    BentHumanoid h;
    const SInt32 upper = h.Node(human::kLeftUpperLeg), middle = h.Node(human::kLeftLowerLeg),
                 end = h.Node(human::kLeftFoot);
    const float length = math::Length3(h.Position(human::kLeftLowerLeg) - h.Position(human::kLeftUpperLeg)) +
                         math::Length3(h.Position(human::kLeftFoot) - h.Position(human::kLeftLowerLeg));
    const float4 middleT = h.local->m_X[middle].t, endT = h.local->m_X[end].t;
    struct Case
    {
        float reach, scale;
    };
    // m_LegStretch 0.05: nothing up to 0.95 of the length, 1.05 from 1.05 on.
    for (const Case& c : {Case{0.9f, 1.0f}, Case{1.0f, 1.0f + 0.05f * 0.25f}, Case{1.1f, 1.05f}})
    {
        SCOPED_TRACE(c.reach);
        h.local->m_X[middle].t = middleT;
        h.local->m_X[end].t = endT;
        const float4 target = h.Position(human::kLeftUpperLeg) + float4{0, -c.reach * length, 0, 0};
        StretchLimb(h.Skeleton(), upper, middle, end, target, h.human->m_LegStretch, *h.local, *h.global);
        ExpectNear3(h.local->m_X[middle].t, middleT * c.scale);
        ExpectNear3(h.local->m_X[end].t, endT * c.scale);
    }
}

TEST(HumanIKTest, AHintTurnsTheBendByHowFarTheLimbIsBent)
{
    const float kPi = 3.14159265f;
    struct Case
    {
        float bendFraction; // the middle joint's offset from the line, in limb lengths
        float turn;         // radians the bend turns towards a hint at 90 degrees
    };
    for (const Case& c :
         {Case{0.04f, 0.0f}, Case{0.075f, 2.0f * std::atan(0.5f)}, Case{0.15f, kPi / 2}, Case{0.0f, 0.0f}})
    {
        SCOPED_TRACE(c.bendFraction);
        memory::ChainedAllocator allocator;
        Skeleton* skeleton = CreateSkeleton(3, 0, allocator);
        skeleton->m_Node[1].m_ParentId = 0;
        skeleton->m_Node[2].m_ParentId = 1;
        SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
        SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
        // Upper at the origin, end at (1, 0, 0), the middle joint off the line by p along y:
        // p = f x 2 sqrt(0.25 + p^2).
        const float f = c.bendFraction;
        const float p = std::sqrt(f * f * 4.0f * 0.25f / (1.0f - 4.0f * f * f));
        local->m_X[1].t = {0.5f, p, 0, 0};
        local->m_X[2].t = {0.5f, -p, 0, 0};
        SkeletonPoseLocalToGlobal(*skeleton, *local, *global);
        ApplyLimbHint(*skeleton, 0, 1, 2, float4{0.5f, 0, 1, 0}, *local, *global, 1.0f, 0.05f);
        SkeletonPoseLocalToGlobal(*skeleton, *local, *global);
        const float4 bend = global->m_X[1].t;
        const float angle = std::atan2(bend.z, bend.y);
        EXPECT_NEAR(angle, p > 0 ? c.turn : 0.0f, 1e-4f);
        ExpectNear3(global->m_X[2].t, {1, 0, 0, 0});
    }
}

TEST(HumanIKTest, AGoalRotationGivesTheEndBoneExactlyThatRotation)
{
    BentHumanoid h;
    HumanPose pose;
    pose.m_GoalArray[3].m_X.q = AxisAngle({0.3f, 1, -0.5f, 0}, 0.9f);
    pose.m_GoalArray[3].m_WeightR = 1.0f;
    h.Solve(pose);
    const SInt32 hand = h.Node(human::kRightHand);
    ExpectSameRotation(ToAxesFrame(*h.human, hand, h.global->m_X[hand].q), pose.m_GoalArray[3].m_X.q, 1e-5f);
    // Its twist beyond 0.05 degree went to the forearm.
    EXPECT_NEAR(BoneRotationToMuscles(h.Skeleton(), *h.local, hand).x, 0.0f, 1e-3f);
}

TEST(HumanIKTest, TheDefaultHintIsTheElbowOrTheKneeMovedForward)
{
    BentHumanoid h;
    ExpectNear3(DefaultGoalHint(*h.human, *h.global, 2), h.Position(human::kLeftLowerArm));
    // Identity foot frame: 0.25 x m_Scale against its y axis.
    h.human->m_Scale = 2.0f;
    ExpectNear3(DefaultGoalHint(*h.human, *h.global, 0),
                h.Position(human::kLeftLowerLeg) -
                    math::QuatMulVec(h.global->m_X[h.Node(human::kLeftFoot)].q, float4{0, 0.5f, 0, 0}));
}
} // namespace human_ik_tests

// The limb twist fix-up on the humanoid's left arm: restricting a bone to
// its muscle space, moving twist into the parent bone, goal rotations.
#include <gtest/gtest.h>

#include "Runtime/Animation/Runtime/LimbTwist.h"
#include "Runtime/Animation/Runtime/MuscleSpace.h"
#include "Runtime/Animation/Tests/HumanoidTestSupport.h"

namespace limb_twist_tests
{
using namespace torvane;
using humanoidtest::AxisAngle;
using humanoidtest::ExpectNear3;
using humanoidtest::ExpectSameRotation;
using humanoidtest::Humanoid;
using math::float4;

// The x axis of a rotation (identity post rotations: the bone's direction).
float4 XAxis(const float4& q)
{
    return math::QuatMulVec(q, float4{1, 0, 0, 0});
}

// The hand's rotation relative to the upper arm, the lower arm's parent.
float4 HandBelowUpperArm(Humanoid& h)
{
    // The product is parent times child, so a rotation taken out of one factor and put into the
    // other leaves it unchanged. The tests below rely on this to show that the hand stays where it
    // was while the elbow changes.
    return math::QuatMul(h.LocalRotation(human::kLeftLowerArm), h.LocalRotation(human::kLeftHand));
}

TEST(LimbTwistTest, ABoneInsideItsMuscleSpaceKeepsItsRotation)
{
    Humanoid h;
    // The elbow is built from muscle values well inside -1 to 1, so the restriction has nothing to
    // take away from it.
    MusclesToBoneRotation(h.Skeleton(), *h.local, float4{0.3f, -0.2f, 0.5f, 0}, h.Node(human::kLeftLowerArm));
    h.LocalRotation(human::kLeftHand) = AxisAngle({1, 1, 0, 0}, 0.3f);
    const float4 elbow = h.LocalRotation(human::kLeftLowerArm);
    const float4 hand = h.LocalRotation(human::kLeftHand);
    RestrictBoneRotation(*h.human, *h.local, *h.global, human::kLeftLowerArm, human::kLeftHand);
    // Unchanged to the turn polynomial's accuracy (the muscle round trip).
    ExpectSameRotation(h.LocalRotation(human::kLeftLowerArm), elbow, 5e-4f);
    ExpectSameRotation(h.LocalRotation(human::kLeftHand), hand, 5e-4f);
}

TEST(LimbTwistTest, AnElbowWithoutASecondLaneLosesItAndKeepsItsDirection)
{
    Humanoid h;
    Axes& axes = h.AxesOf(human::kLeftLowerArm);
    // Equal limits of 0 leave the elbow no range in the y lane, so that part of the rotation set
    // below cannot survive.
    axes.m_Limit.m_Min.y = axes.m_Limit.m_Max.y = 0.0f;
    h.LocalRotation(human::kLeftLowerArm) = math::QuatMul(AxisAngle({0, 0, 1, 0}, 0.5f), AxisAngle({0, 1, 0, 0}, 0.4f));
    h.LocalRotation(human::kLeftHand) = AxisAngle({0, 1, 0, 0}, -0.2f);
    // Both references are taken before the call, which rewrites the local pose in place.
    const float4 elbow = h.LocalRotation(human::kLeftLowerArm);
    const float4 hand = HandBelowUpperArm(h);
    RestrictBoneRotation(*h.human, *h.local, *h.global, human::kLeftLowerArm, human::kLeftHand);
    // Proves that the elbow did change; without this check the two below would also pass if the
    // call did nothing.
    EXPECT_GT(humanoidtest::RotationAngle(h.LocalRotation(human::kLeftLowerArm), elbow), 0.01f);
    // With the x axis kept, the change can be a roll about the bone's own length but not a swing.
    ExpectNear3(XAxis(h.LocalRotation(human::kLeftLowerArm)), XAxis(elbow));
    // The hand takes up what the elbow lost, so its rotation below the upper arm stays the same.
    ExpectSameRotation(HandBelowUpperArm(h), hand);
}

TEST(LimbTwistTest, TwistMovesIntoTheParentBoneAboveTheTolerance)
{
    // The two angles lie on either side of the 0.05 degree tolerance: 0.04 has to stay in the
    // hand, 10 has to move.
    for (float degrees : {0.04f, 10.0f})
    {
        SCOPED_TRACE(degrees);
        Humanoid h;
        const float4 twist = AxisAngle({1, 0, 0, 0}, degrees * 0.017453292f);
        h.LocalRotation(human::kLeftHand) = twist;
        MoveTwistToParentBone(*h.human, *h.local, *h.global, human::kLeftLowerArm, human::kLeftHand, 1, 0.05f);
        const bool moved = degrees > 0.05f;
        ExpectSameRotation(h.LocalRotation(human::kLeftLowerArm), moved ? twist : math::QuatIdentity(), 1e-5f);
        ExpectSameRotation(h.LocalRotation(human::kLeftHand), moved ? math::QuatIdentity() : twist, 1e-5f);
        // Holds in both cases: the product is identity times twist when nothing moved, and twist
        // times identity when it did.
        ExpectSameRotation(HandBelowUpperArm(h), twist, 1e-5f);
    }
}

TEST(LimbTwistTest, AGoalRotationIsTheEndBonesRotationAfterTheTwistMove)
{
    Humanoid h;
    // Bends the elbow first, so that the hand's parent is not at rest and a goal mistaken for a
    // local rotation would show.
    MusclesToBoneRotation(h.Skeleton(), *h.local, float4{0, 0, 0.6f, 0}, h.Node(human::kLeftLowerArm));
    h.UpdateGlobal();
    const float4 goal = AxisAngle({1, 0.5f, 0.2f, 0}, 0.8f);
    ApplyGoalRotation(*h.human, goal, 2, *h.local, *h.global);
    // The goal is compared with a global rotation, so the globals have to be rebuilt from the
    // solved local pose first.
    h.UpdateGlobal();
    ExpectSameRotation(h.global->m_X[h.Node(human::kLeftHand)].q, goal, 1e-5f);
    // The hand's twist went to the forearm.
    const float4 handMuscles = BoneRotationToMuscles(h.Skeleton(), *h.local, h.Node(human::kLeftHand));
    EXPECT_NEAR(handMuscles.x, 0.0f, 1e-3f);
}
} // namespace limb_twist_tests

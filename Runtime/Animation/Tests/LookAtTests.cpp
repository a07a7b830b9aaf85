// Look-at on the humanoid: the weights' shares of spine, chest, neck, head
// and eyes, the gaze clamp and the eye centre.
#include <gtest/gtest.h>

#include "Runtime/Animation/Runtime/LookAt.h"
#include "Runtime/Animation/Runtime/MuscleSpace.h"
#include "Runtime/Animation/Tests/HumanoidTestSupport.h"

namespace look_at_tests
{
using namespace torvane;
using humanoidtest::ExpectNear3;
using humanoidtest::ExpectSameRotation;
using humanoidtest::Humanoid;
using math::float4;

const float4 kHeadLook{0, 1, 0, 0};

// A head looks along -y: this target lies ahead of the gaze and to the side.
float4 TargetFor(const Humanoid& h)
{
    // The offset is 0.43 across for 1 ahead, about 23 degrees off the gaze. It is measured from
    // the current global pose, so callers take the target before solving.
    return EyeCentre(*h.human, *h.global) + float4{0.25f, -1.0f, 0.35f, 0};
}

// The weight lanes, as the tests use them, are x for the clamp, y for the body, z for the head and
// w for the eyes.
HumanPose LookAtPose(const float4& target, const float4& weights)
{
    HumanPose pose;
    pose.m_LookAtPosition = target;
    pose.m_LookAtWeight = weights;
    return pose;
}

// The rotation a node's global rotation went through (parents unchanged).
float4 Turn(const Humanoid& after, const math::xform& before, int bone)
{
    // If after is T times before, multiplying by the conjugate of before leaves T. For a bone
    // whose parents also turned, T would include their turn.
    return math::QuatMul(after.global->m_X[after.Node(bone)].q, math::QuatConj(before.q));
}

// Look axes are given in this frame, not in the bone's raw global rotation, so an axis has to go
// through it before it is compared with a world direction.
float4 Frame(const Humanoid& h, int bone)
{
    return ToAxesFrame(*h.human, h.Node(bone), h.global->m_X[h.Node(bone)].q);
}

void Solve(Humanoid& h, const HumanPose& pose)
{
    SolveLookAt(*h.human, pose, *h.local, *h.global);
    // Turn, Frame and EyeCentre read the global pose, so it is rebuilt from the solved local one
    // before any check.
    h.UpdateGlobal();
}

// Negative weights have to behave like zero. The whole local pose is compared with ==, not with a
// rotation tolerance.
TEST(LookAtTest, NoPositiveWeightChangesNothing)
{
    for (float weight : {0.0f, -1.0f})
    {
        Humanoid h;
        const std::vector<math::xform> before(h.local->m_X.begin(), h.local->m_X.end());
        Solve(h, LookAtPose(TargetFor(h), {weight, weight, weight, weight}));
        EXPECT_EQ(std::vector<math::xform>(h.local->m_X.begin(), h.local->m_X.end()), before);
    }
}

TEST(LookAtTest, TheBodyWeightIsSharedBetweenSpineAndChest)
{
    for (bool chest : {true, false})
    {
        SCOPED_TRACE(chest ? "with chest" : "without chest");
        Humanoid h({.chest = chest});
        const float4 target = TargetFor(h);
        const math::xform spine = h.global->m_X[h.Node(human::kSpine)];
        // Computed before the solve, from the rest pose. With a chest the body weight of 1 is
        // halved, so the spine turns by 0.5; without one the spine takes all of it.
        const float4 expected = LookAtRotation(spine.t, h.Position(human::kHead), Frame(h, human::kHead), kHeadLook,
                                               target, chest ? 0.5f : 1.0f);
        Solve(h, LookAtPose(target, {0, 1, 0, 0}));
        ExpectSameRotation(Turn(h, spine, human::kSpine), expected, 1e-5f);
        if (chest)
        {
            // The chest's share is checked just for being there, while the spine's is checked
            // against an exact rotation.
            EXPECT_GT(humanoidtest::RotationAngle(h.LocalRotation(human::kChest), math::QuatIdentity()), 0.01f);
        }
        // With a head weight of 0 the head keeps its local rotation and is carried along by the
        // body.
        ExpectSameRotation(h.LocalRotation(human::kHead), math::QuatIdentity(), 1e-6f);
    }
}

TEST(LookAtTest, TheHeadWeightTurnsTheNeckByHalfAndTheHeadByItsSquare)
{
    Humanoid h;
    const float4 target = TargetFor(h);
    const math::xform neck = h.global->m_X[h.Node(human::kNeck)];
    // A head weight of 0.5 gives the neck 0.5 * 0.5 = 0.25, and the head's squared weight is 0.25
    // as well, so both expected rotations use the same number.
    const float4 expectedNeck =
        LookAtRotation(neck.t, EyeCentre(*h.human, *h.global), Frame(h, human::kHead), kHeadLook, target, 0.25f);
    // The first head pass turns by 0.25 from the head's transform before the neck turned.
    const math::xform head = h.global->m_X[h.Node(human::kHead)];
    const float4 firstPass =
        LookAtRotation(head.t, EyeCentre(*h.human, *h.global), Frame(h, human::kHead), kHeadLook, target, 0.25f);
    Solve(h, LookAtPose(target, {0, 0, 0.5f, 0}));
    ExpectSameRotation(Turn(h, neck, human::kNeck), expectedNeck, 1e-5f);
    // Three passes of the squared weight turn the head further than one.
    const float headTurn = humanoidtest::RotationAngle(h.global->m_X[h.Node(human::kHead)].q, head.q);
    EXPECT_GT(headTurn, humanoidtest::RotationAngle(firstPass, math::QuatIdentity()));
    // The body weight is 0, so the spine must not help the head to reach the target.
    ExpectSameRotation(h.LocalRotation(human::kSpine), math::QuatIdentity(), 1e-6f);
}

TEST(LookAtTest, AFullHeadWeightAimsTheGazeWithinTheMuscleLimits)
{
    Humanoid h;
    const float4 target = TargetFor(h);
    Solve(h, LookAtPose(target, {0, 0, 1, 0}));
    const float4 gaze = math::QuatMulVec(Frame(h, human::kHead), float4{0, -1, 0, 0});
    // The eye centre moved with the head, so the direction to the target is taken again from the
    // solved pose.
    const float4 toTarget = math::Normalize3(target - EyeCentre(*h.human, *h.global));
    // Rounding can push the dot product just above 1, where acos gives NaN and the comparison
    // would fail; min prevents that. The bound of 1e-3 radians is about 0.06 degrees.
    EXPECT_LT(std::acos(std::min(1.0f, math::Dot3(gaze, toTarget))), 1e-3f);
    for (int bone : {human::kNeck, human::kHead})
    {
        // A muscle value of 1 or -1 is an end of the lane's range, so staying within them means
        // that no limit was passed to reach the target.
        const float4 muscles = BoneRotationToMuscles(h.Skeleton(), *h.local, h.Node(bone));
        for (float value : {muscles.x, muscles.y, muscles.z})
            EXPECT_LE(std::fabs(value), 1.0f) << human::kHumanBoneNames[bone];
    }
}

TEST(LookAtTest, EyesAimTheirOwnAxisAndTheirCentreIsTheHeadWithoutThem)
{
    Humanoid h;
    const float4 target = TargetFor(h);
    // The eyes' midpoint sits 0.1 above and 0.08 before the head.
    ExpectNear3(EyeCentre(*h.human, *h.global), h.Position(human::kHead) + float4{0, 0.1f, 0.08f, 0});
    Solve(h, LookAtPose(target, {0, 0, 0, 1}));
    for (int eye : {human::kLeftEye, human::kRightEye})
    {
        // An eye looks along the x axis of its frame, where the head looks along minus y.
        const float4 look = math::QuatMulVec(Frame(h, eye), float4{1, 0, 0, 0});
        // The direction starts at each eye's own position, so the two eyes converge on the target
        // instead of staying parallel.
        ExpectNear3(look, math::Normalize3(target - h.Position(eye)));
    }
    // An index of -1 marks the bone as absent. One missing eye is enough for the centre to fall
    // back to the head. This edits the humanoid itself, so it comes last.
    h.human->m_HumanBoneIndex[human::kLeftEye] = -1;
    ExpectNear3(EyeCentre(*h.human, *h.global), h.Position(human::kHead));
}

TEST(LookAtTest, TheClampKeepsTargetsInsideItsConeAndPullsOthersIn)
{
    struct Case
    {
        float clamp;
        float sideways; // the target's offset across the gaze, 1 m ahead
        bool moved;
    };
    // A larger clamp means a narrower cone. At 0.5 a target 45 degrees to the side is left alone,
    // at 0.9 the same target is pulled in, and at 1 even one at about 27 degrees is.
    for (const Case& c : {Case{0.5f, 1.0f, false}, Case{1.0f, 0.5f, true}, Case{0.9f, 1.0f, true}})
    {
        SCOPED_TRACE(testing::Message() << "clamp " << c.clamp << " sideways " << c.sideways);
        Humanoid clamped, free;
        const float4 target = EyeCentre(*free.human, *free.global) + float4{c.sideways, -1.0f, 0, 0};
        Solve(clamped, LookAtPose(target, {c.clamp, 0, 1, 0}));
        // The second humanoid solves for the same target with a clamp of 0, so a difference
        // between the heads comes from the clamp alone.
        Solve(free, LookAtPose(target, {0, 0, 1, 0}));
        const float difference =
            humanoidtest::RotationAngle(clamped.LocalRotation(human::kHead), free.LocalRotation(human::kHead));
        if (c.moved)
            EXPECT_GT(difference, 1e-4f);
        else
            EXPECT_LT(difference, 1e-6f);
    }
}
TEST(LookAtTest, ATargetAtThePivotLeavesTheBonesAsTheyAre)
{
    // At distance 0 the look point is the pivot itself, already on the line
    // to the target: no turn, and nothing undefined.
    const float4 bone{0, 0, 0, 0}, pivot{0.1f, 0.5f, 0, 0};
    const float4 frame = humanoidtest::AxisAngle({0, 0, 1, 0}, 0.3f);
    // The weight is 1, so the identity result comes from the geometry and not from a missing
    // weight.
    ExpectSameRotation(LookAtRotation(bone, pivot, frame, kHeadLook, pivot, 1.0f), math::QuatIdentity());

    // The spine and chest turn about the head's position.
    Humanoid h;
    const std::vector<math::xform> before(h.local->m_X.begin(), h.local->m_X.end());
    // The target is the very point that the body's turn aims, which brings the degenerate case
    // above into the full solve.
    Solve(h, LookAtPose(h.Position(human::kHead), {0, 1, 0, 0}));
    for (int part : {human::kSpine, human::kChest})
        ExpectSameRotation(h.local->m_X[h.Node(part)].q, before[size_t(h.Node(part))].q);
}
} // namespace look_at_tests

// Retargeting a human pose onto the humanoid: the body transform, goals,
// bone rotations, centre of mass and translation degrees of freedom.
#include <gtest/gtest.h>

#include "Runtime/Animation/Runtime/HumanRetargeting.h"
#include "Runtime/Animation/Runtime/MuscleSpace.h"
#include "Runtime/Animation/Tests/HumanoidTestSupport.h"

namespace human_retargeting_tests
{
using namespace torvane;
using humanoidtest::AxisAngle;
using humanoidtest::ExpectNear3;
using humanoidtest::ExpectSameRotation;
using humanoidtest::Humanoid;
using math::float4;
using math::xform;

// Keeps the humanoid and the output pose together, so a test can fill output fields before Run and
// see afterwards which of them were written.
struct Retargeted
{
    Humanoid humanoid;
    HumanPose output;

    explicit Retargeted(const cliptest::HumanoidOptions& options = {}) : humanoid(options) {}
    void Run(const HumanPose& pose, const HumanPose* musclePose = nullptr, const xform& avatarX = xform())
    {
        // With a null musclePose, the pose supplies the muscles and goals too. The global pose is
        // rebuilt afterwards so that the checks read transforms that match the local pose.
        HumanPoseToSkeletonPose(*humanoid.human, pose, musclePose, avatarX, output, *humanoid.local, *humanoid.global);
        humanoid.UpdateGlobal();
    }
};

TEST(HumanRetargetingTest, TheReferencePoseCentresTheBodyOnTheRoot)
{
    Retargeted r;
    r.humanoid.AxesOf(human::kLeftLowerArm).m_PreQ = AxisAngle({0, 1, 0, 0}, 0.4f);
    r.Run(HumanPose());
    const Human& human = *r.humanoid.human;
    const SkeletonPose& defaults = *human.m_SkeletonPose;
    EXPECT_EQ(r.humanoid.local->m_X[0], xform());
    // The loop starts at bone 1. These bones keep their default translations exactly, so the shift
    // that centres the body has to sit above them and not in their own offsets.
    for (int bone = 1; bone < int(kHumanBoneCount); ++bone)
    {
        const SInt32 node = r.humanoid.Node(bone);
        EXPECT_EQ(r.humanoid.local->m_X[node].t, defaults.m_X[node].t) << human::kHumanBoneNames[bone];
        ExpectSameRotation(r.humanoid.local->m_X[node].q, ZeroMuscleRotation(r.humanoid.AxesOf(bone)));
    }
    // The root of the pose is the identity, so the centre of mass has to land on the origin and
    // the body rotation has to be the identity.
    ExpectNear3(BodyCenterOfMass(human, *r.humanoid.global), float4{});
    ExpectSameRotation(BodyRotation(human, *r.humanoid.global), math::QuatIdentity());
}

TEST(HumanRetargetingTest, TheAvatarScaleMovesBodyAndGoalsNotBones)
{
    Retargeted r;
    r.humanoid.human->m_Scale = 2.0f;
    HumanPose pose;
    pose.m_RootX.t = {0.1f, 0.2f, 0.3f, 0};
    pose.m_GoalArray[2].m_X.t = {1, 2, 3, 0};
    pose.m_GoalArray[2].m_WeightT = 0.7f;
    // These values are set before the run as markers. The pose carries 0.7 for the same goal
    // weight, so a copied weight would read 0.7 instead of 0.25.
    r.output.m_GoalArray[2].m_WeightT = 0.25f;
    r.output.m_LookAtWeight = {1, 1, 1, 1};
    r.Run(pose);
    ExpectNear3(r.output.m_RootX.t, {0.2f, 0.4f, 0.6f, 0});
    ExpectNear3(r.output.m_GoalArray[2].m_X.t, {2, 4, 6, 0});
    // A foot goal at the origin moves back along its x axis by the foot's length (0.1 x 1).
    ExpectNear3(r.output.m_GoalArray[0].m_X.t, {-0.1f, 0, 0, 0});
    EXPECT_EQ(r.output.m_GoalArray[2].m_WeightT, 0.25f) << "weights are not written";
    EXPECT_EQ(r.output.m_LookAtWeight.x, 1.0f) << "look-at fields are not written";
    const SInt32 forearm = r.humanoid.Node(human::kLeftLowerArm);
    // The forearm keeps its unscaled default offset: the scale moves the body as a whole and
    // leaves the proportions of the skeleton alone.
    EXPECT_EQ(r.humanoid.local->m_X[forearm].t, r.humanoid.human->m_SkeletonPose->m_X[forearm].t);
    // The body's centre of mass lands on the scaled body position.
    ExpectNear3(BodyCenterOfMass(*r.humanoid.human, *r.humanoid.global), {0.2f, 0.4f, 0.6f, 0});
}

TEST(HumanRetargetingTest, AMusclePoseGivesTheRotationsAndGoalsTheBodyComesFromThePose)
{
    Retargeted r;
    HumanPose pose;
    pose.m_RootX.t = {0.5f, 0, 0, 0};
    HumanPose muscles;
    // A decoy: the body transform has to come from the first pose, so a 9 in the output root would
    // mean that the wrong pose was read.
    muscles.m_RootX.t = {9, 9, 9, 0};
    muscles.m_DoFArray[39] = 0.5f; // "Left Forearm Stretch"
    muscles.m_GoalArray[3].m_X.t = {0, 1, 0, 0};
    r.Run(pose, &muscles);
    ExpectNear3(r.output.m_RootX.t, {0.5f, 0, 0, 0});
    ExpectNear3(r.output.m_GoalArray[3].m_X.t, {0, 1, 0, 0});
    EXPECT_EQ(r.output.m_DoFArray[39], 0.5f);
    // On this humanoid a muscle value of 0.5 turns the forearm by an angle of 0.5 about z. The
    // check has a wider tolerance than the default one.
    ExpectSameRotation(r.humanoid.LocalRotation(human::kLeftLowerArm), AxisAngle({0, 0, 1, 0}, 0.5f), 5e-4f);
}

TEST(HumanRetargetingTest, WithoutChestTheSpineSegmentLeansOnTheUpperArms)
{
    Humanoid humanoid({.chest = false});
    Human& human = *humanoid.human;
    // With all the mass on the spine, the centre of mass of the body is that of the spine segment
    // alone, so its weighting can be read off directly.
    std::fill(human.m_HumanBoneMass.begin(), human.m_HumanBoneMass.end(), 0.0f);
    human.m_HumanBoneMass[human::kSpine] = 1.0f;
    // The factors add up to 1: 0.1 for the spine and 0.45 for each upper arm, which places the
    // centre nine tenths of the way from the spine to the midpoint of the arms.
    const float4 expected =
        humanoid.Position(human::kSpine) * 0.1f +
        (humanoid.Position(human::kLeftUpperArm) + humanoid.Position(human::kRightUpperArm)) * 0.45f;
    ExpectNear3(BodyCenterOfMass(human, *humanoid.global), expected);
}

TEST(HumanRetargetingTest, TranslationsApplyOnlyWhenTheAvatarHasThem)
{
    for (bool hasTranslations : {false, true})
    {
        Retargeted r;
        r.humanoid.human->m_HasTDoF = hasTranslations;
        HumanPose pose;
        pose.m_TDoFArray[0] = {0.1f, 0, 0, 0}; // Spine in the Hips' frame
        r.Run(pose);
        const SInt32 spine = r.humanoid.Node(human::kSpine);
        // The pose asks for the same shift in both rounds, so the flag alone decides whether 0.1
        // is added to the default x.
        const float4 expected =
            r.humanoid.human->m_SkeletonPose->m_X[spine].t + float4{hasTranslations ? 0.1f : 0.0f, 0, 0, 0};
        ExpectNear3(r.humanoid.local->m_X[spine].t, expected);
    }
}
TEST(HumanRetargetingTest, ATranslationWhoseBoneOrReferenceIsMissingIsSkipped)
{
    // Entries 2, 5 and 6 are measured in the Chest's frame: without a Chest
    // the neck and the shoulders keep their default places.
    for (bool chest : {true, false})
    {
        SCOPED_TRACE(chest);
        Retargeted r({.chest = chest});
        // The flag has to be on: without it no translation would apply, and the round with a chest
        // would fail.
        r.humanoid.human->m_HasTDoF = true;
        HumanPose pose;
        for (int entry : {2, 5, 6})
            pose.m_TDoFArray[entry] = {0.1f, 0.05f, 0, 0};
        r.Run(pose);
        for (int bone : {human::kNeck, human::kLeftShoulder, human::kRightShoulder})
        {
            const SInt32 node = r.humanoid.Node(bone);
            const float4 offset = r.humanoid.local->m_X[node].t - r.humanoid.human->m_SkeletonPose->m_X[node].t;
            // The requested shift is about 0.112 long, sqrt(0.1^2 + 0.05^2), well clear of the
            // 0.01 limit. Comparing with chest checks both directions: the bone has to move with a
            // chest and stay put without one.
            EXPECT_EQ(chest, math::Length3(offset) > 0.01f) << human::kHumanBoneNames[bone];
        }
    }
}

} // namespace human_retargeting_tests

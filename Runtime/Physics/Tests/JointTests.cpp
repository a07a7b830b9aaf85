// The joint components over the kit's joints: frames from anchors and
// axes, break limits and flags, the spring settings, re-creation on
// activation, bodies that go away, and a joint that breaks in the step.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "Kits/Physics3D/DistanceJoint.h"
#include "Kits/Physics3D/Joint.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"

namespace
{
// Compared one component at a time, so a failure names the axis that is off. The tolerance is
// absolute, so it suits the coordinates of a few metres used here.
void ExpectNear(const Vector3f& expected, const physics3d::Vec3& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// q and -q are the same rotation, so the absolute value of the dot product is compared with 1. For
// unit quaternions it is the cosine of half the angle between them, so 1e-5 lets through about
// 0.009 radians, or half a degree.
void ExpectSameRotation(const Quaternionf& expected, const physics3d::Quat& actual)
{
    const float dot = expected.x * actual.x + expected.y * actual.y + expected.z * actual.z + expected.w * actual.w;
    EXPECT_NEAR(1.0f, std::fabs(dot), 1e-5f);
}

class JointTest : public PhysicsSceneTest
{
protected:
    // A unit box with a body at position, turned by rotation.
    Rigidbody& Body(const char* name, const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity())
    {
        // The Transform is posed before the collider and the body are added, so both are added to
        // an object that is already in place.
        Kyvex::GameObject& gameObject = NewGameObject(name);
        TransformOf(gameObject).SetPosition(position);
        TransformOf(gameObject).SetRotation(rotation);
        Add<BoxCollider>(gameObject);
        return Add<Rigidbody>(gameObject);
    }
    // The connected body is set before the explicit awake, so the joint is set up with it. Null
    // leaves the second side on the world.
    template<class J>
    J& JointOn(Rigidbody& body, Rigidbody* connected = nullptr)
    {
        J& joint = Add<J>(*body.GetGameObject());
        joint.SetConnectedBody(connected);
        joint.AwakeAfterLoad(0);
        return joint;
    }
    // Index 0 is the joint's own body and 1 the connected one, null when the joint holds against
    // the world. The kit joint is dereferenced unchecked, so a caller must know that one exists.
    static physics3d::RigidActor* Actor(const Kyvex::Joint& joint, int index)
    {
        physics3d::RigidActor* actors[2];
        joint.GetKitJoint()->getActors(actors[0], actors[1]);
        return actors[index];
    }
};

TEST_F(JointTest, ADefaultJointHoldsItsAnchorAgainstTheWorld)
{
    const Quaternionf turned = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f);
    Rigidbody& body = Body("Box", Vector3f(1, 2, 3), turned);
    auto& joint = JointOn<Kyvex::SpringJoint>(body);
    ASSERT_NE(nullptr, joint.GetKitJoint());
    joint.SetAnchor(Vector3f(0, 0, 1));
    EXPECT_EQ(body.GetActor(), Actor(joint, 0));
    EXPECT_EQ(nullptr, Actor(joint, 1));
    // With no second actor, pose 1 is given in world space. Its position must therefore equal the
    // anchor carried through the body's Transform, including the turn.
    const Vector3f anchorWorld = TransformOf(*body.GetGameObject()).TransformPoint(joint.m_Anchor);
    const physics3d::Pose pose0 = joint.GetKitJoint()->getLocalPose(0), pose1 = joint.GetKitJoint()->getLocalPose(1);
    ExpectNear(anchorWorld, pose1.p);
    // Pose 0 is local to the body, so multiplying by the body's rotation brings its frame into
    // world space. The two frames must agree there, or the joint would start with an error to
    // correct.
    ExpectSameRotation(turned * FromKit(pose0.q), pose1.q);
    // The auto-configured connected anchor follows later anchor changes.
    EXPECT_NEAR(0.0f, Magnitude(anchorWorld - joint.m_ConnectedAnchor), 1e-5f);
    joint.SetAnchor(Vector3f(0, 0, 2));
    const Vector3f moved = TransformOf(*body.GetGameObject()).TransformPoint(Vector3f(0, 0, 2));
    EXPECT_NEAR(0.0f, Magnitude(moved - joint.m_ConnectedAnchor), 1e-5f);
    ExpectNear(moved, joint.GetKitJoint()->getLocalPose(1).p);
}

TEST_F(JointTest, VectorAndRotationFieldsAreMarkedInTheTypeTree)
{
    Rigidbody& body = Body("Body", Vector3f::zero);
    // The order matters: Case::joint below indexes this array, with 0 for hinge, 1 for spring, 2
    // for character and 3 for configurable.
    Object* joints[] = {&JointOn<Kyvex::HingeJoint>(body), &JointOn<Kyvex::SpringJoint>(body),
                        &JointOn<Kyvex::CharacterJoint>(body), &JointOn<Kyvex::ConfigurableJoint>(body)};
    struct Case
    {
        int joint;
        const char* field;
        UInt32 metaFlags;
    } const cases[] = {
        {0, "m_Anchor", 0x200800},          {0, "m_Axis", 0x200800},          {0, "m_ConnectedAnchor", 0x200800},
        {1, "m_Anchor", 0x200800},          {1, "m_ConnectedAnchor", 0x200800}, {2, "m_SwingAxis", 0x200000},
        {3, "m_SecondaryAxis", 0x200000},   {3, "m_TargetPosition", 0x200000}, {3, "m_TargetVelocity", 0x200000},
        {3, "m_TargetRotation", 0x200000},  {3, "m_TargetAngularVelocity", 0x200000},
    };
    for (const Case& c : cases)
    {
        const RunningField field = FindRunningField(*joints[c.joint], c.field);
        ASSERT_TRUE(field.found) << joints[c.joint]->GetClassName() << "." << c.field;
        // The whole flag word is compared, so an extra bit fails as well as a missing one. The
        // expected words differ in 0x800, which the anchor fields and the hinge's axis carry and
        // the other listed fields do not.
        EXPECT_EQ(c.metaFlags, field.metaFlags) << joints[c.joint]->GetClassName() << "." << c.field;
    }
}

TEST_F(JointTest, AnAnchorOnTheAxisFallsBackToTheUpNormal)
{
    Rigidbody& body = Body("Box", Vector3f::zero);
    auto& joint = JointOn<Kyvex::SpringJoint>(body);
    // An anchor along the axis (1, 0, 0) has no part at right angles to it, so it cannot supply a
    // normal. The body sits unturned at the origin, so the world frame can be compared with local
    // values directly.
    joint.m_Anchor = Vector3f(2, 0, 0);
    Vector3f anchor, axis, normal;
    joint.CalculateWorldFrame(anchor, axis, normal);
    EXPECT_EQ(Vector3f(1, 0, 0), axis);
    EXPECT_EQ(Vector3f(0, 1, 0), normal);
    EXPECT_EQ(Vector3f(2, 0, 0), anchor);
}

TEST_F(JointTest, ResetPutsTheAnchorOnTopOfTheRendererBounds)
{
    Kyvex::GameObject& gameObject = NewGameObject("Box");
    // The box is given as centre and extent, so its top is at 0.5 + 0.5 = 1, which is the anchor
    // height expected after the reset. The renderer has to be there before the reset runs.
    Add<BoundsRenderer>(gameObject).SetLocalBounds(AABB(Vector3f(0, 0.5f, 0), Vector3f(1, 0.5f, 1)));
    Add<Rigidbody>(gameObject);
    auto& joint = Add<Kyvex::SpringJoint>(gameObject);
    joint.ResetToDefaults();
    EXPECT_EQ(Vector3f(0, 1, 0), joint.m_Anchor);
}

TEST_F(JointTest, BreakLimitsAndFlagsReachTheKit)
{
    Rigidbody& body = Body("Box", Vector3f::zero);
    auto& joint = JointOn<Kyvex::FixedJoint>(body);
    float force, torque;
    joint.GetKitJoint()->getBreakForce(force, torque);
    EXPECT_EQ(FLT_MAX, force);
    EXPECT_EQ(FLT_MAX, torque);
    // The field is written directly, so the joint is awakened again to carry the new limit to the
    // kit.
    joint.m_BreakForce = 12.5f;
    joint.AwakeAfterLoad(0);
    joint.GetKitJoint()->getBreakForce(force, torque);
    EXPECT_EQ(12.5f, force);
    joint.SetEnablePreprocessing(false);
    // The kit's flag is the inverse of the setting: false sets bit 512, true clears it. The
    // minimum response threshold changes along with it, to 1e-8 and back to 0.
    EXPECT_EQ(physics3d::kConstraintDisablePreprocessing, joint.GetKitJoint()->getConstraintFlags() & 512);
    EXPECT_FLOAT_EQ(1e-8f, joint.GetKitJoint()->getMinResponseThreshold());
    joint.SetEnablePreprocessing(true);
    EXPECT_EQ(0, joint.GetKitJoint()->getConstraintFlags() & 512);
    EXPECT_EQ(0.0f, joint.GetKitJoint()->getMinResponseThreshold());
    joint.SetEnableCollision(true);
    EXPECT_TRUE(joint.GetKitJoint()->getConstraintFlags() & physics3d::kConstraintCollisionEnabled);
}

TEST_F(JointTest, AFixedJointBreaksUnderGravityOnceAndIsDestroyed)
{
    Rigidbody& body = Body("Box", Vector3f(0, 5, 0));
    body.SetMass(2.0f);
    auto& joint = JointOn<Kyvex::FixedJoint>(body);
    // Holding 2 kg against gravity takes about 2 * 9.81 = 19.6 N, well over this limit, so the
    // joint gives way without any other load.
    joint.m_BreakForce = 10.0f;
    joint.AwakeAfterLoad(0);
    // Taken before stepping, because the break destroys the joint and the reference must not be
    // used afterwards. The lookup by ID then shows that it is gone.
    const int jointID = joint.GetInstanceID();
    MessageRecorder& log = RecorderOn(*body.GetGameObject());
    Step(10);
    ASSERT_EQ(1u, log.lines.size());
    ASSERT_EQ(0u, log.lines[0].rfind("OnJointBreak ", 0));
    // The prefix "OnJointBreak " is 13 characters long, so the rest of the line is the reported
    // force, which must exceed the limit of 10.
    EXPECT_GT(std::stof(log.lines[0].substr(13)), 10.0f);
    EXPECT_EQ(nullptr, FindLoadedObject(jointID));
    EXPECT_LT(TransformOf(*body.GetGameObject()).GetPosition().y, 5.0f);
}

TEST_F(JointTest, SpringSettingsReachTheKit)
{
    Rigidbody& body = Body("Box", Vector3f::zero);
    auto& joint = JointOn<Kyvex::SpringJoint>(body);
    auto* distance = static_cast<physics3d::DistanceJoint*>(joint.GetKitJoint());
    EXPECT_EQ(0.0f, distance->getMinDistance());
    EXPECT_EQ(0.0f, distance->getMaxDistance());
    EXPECT_EQ(10.0f, distance->getStiffness());
    EXPECT_FLOAT_EQ(0.2f, distance->getDamping());
    // All three bits of 0xE must be set; other flags are ignored.
    EXPECT_EQ(0xE, distance->getDistanceJointFlags() & 0xE);
    EXPECT_EQ(nullptr, Actor(joint, 1));
    joint.m_MinDistance = 3.0f;
    joint.m_MaxDistance = 4.0f;
    joint.AwakeAfterLoad(0);
    // The new maximum of 1 lies below the old minimum of 3. Handing the limits over one by one,
    // maximum first, would pass through a state with the minimum above the maximum.
    joint.m_MinDistance = 0.5f;
    joint.m_MaxDistance = 1.0f;
    joint.AwakeAfterLoad(0);
    // The second awake updates the existing kit joint in place, which also keeps the pointer taken
    // above usable for the checks that follow.
    EXPECT_EQ(distance, joint.GetKitJoint());
    EXPECT_EQ(0.5f, distance->getMinDistance());
    EXPECT_EQ(1.0f, distance->getMaxDistance());
    joint.m_Spring = -1.0f;
    joint.m_MinDistance = 5.0f;
    joint.CheckConsistency();
    EXPECT_EQ(0.0f, joint.m_Spring);
    EXPECT_EQ(5.0f, joint.m_MinDistance);  // nothing orders the two distances
}

TEST_F(JointTest, ASpringJointSettlesAtItsRestLength)
{
    Rigidbody& anchor = Body("Anchor", Vector3f(0, 5, 0));
    // Kinematic, so neither gravity nor the pull of the spring moves the upper end.
    anchor.SetIsKinematic(true);
    Rigidbody& body = Body("Box", Vector3f(0, 3, 0));
    // Added without JointOn, so that the spring settings are in place before the first awake.
    auto& joint = Add<Kyvex::SpringJoint>(*body.GetGameObject());
    joint.m_Spring = 1000.0f;
    joint.m_Damper = 50.0f;
    joint.m_MaxDistance = 1.0f;
    joint.SetConnectedBody(&anchor);
    joint.AwakeAfterLoad(0);
    // The anchors coincide at set-up; moved 1 m away the box sits at the
    // maximum distance, the spring giving m g / k under gravity.
    TransformOf(*body.GetGameObject()).SetPosition(Vector3f(0, 2, 0));
    body.SetPoseFromTransform();
    Step(150);
    const float length = 5.0f - TransformOf(*body.GetGameObject()).GetPosition().y;
    // The 2 is the distance from the anchor body down to the box at set-up (5 - 3), 1 is the
    // maximum distance, and the last term is the stretch for a mass of 1. Together they give
    // 3.0098, so the box rests near y = 1.99.
    EXPECT_NEAR(2.0f + 1.0f + 9.81f / 1000.0f, length, 0.02f);
}

TEST_F(JointTest, AFixedJointToAnInactiveBodyHoldsAgainstTheWorld)
{
    Rigidbody& other = Body("Other", Vector3f(3, 0, 0));
    // Deactivated before the joint is made, so there is no active body to attach to. The joint
    // then holds at the box's own position, not at the other body's.
    other.GetGameObject()->Deactivate(Kyvex::kNormalDeactivate);
    Rigidbody& body = Body("Box", Vector3f(0, 2, 0));
    auto& joint = JointOn<Kyvex::FixedJoint>(body, &other);
    ASSERT_NE(nullptr, joint.GetKitJoint());
    EXPECT_EQ(nullptr, Actor(joint, 1));
    ExpectNear(Vector3f(0, 2, 0), joint.GetKitJoint()->getLocalPose(1).p);
    Step(20);
    EXPECT_NEAR(2.0f, TransformOf(*body.GetGameObject()).GetPosition().y, 0.01f);
}

TEST_F(JointTest, ReactivationRecreatesTheKitJointFromTheCurrentTransforms)
{
    Rigidbody& body = Body("Box", Vector3f(0, 2, 0));
    auto& joint = JointOn<Kyvex::FixedJoint>(body);
    Kyvex::GameObject& gameObject = *body.GetGameObject();
    gameObject.Deactivate(Kyvex::kNormalDeactivate);
    EXPECT_EQ(nullptr, joint.GetKitJoint());
    // Moved while no kit joint exists, so only the re-creation can pick up the new place. A frame
    // kept from before would still say (0, 2, 0).
    TransformOf(gameObject).SetPosition(Vector3f(4, 1, 0));
    gameObject.Activate();
    ASSERT_NE(nullptr, joint.GetKitJoint());
    EXPECT_EQ(body.GetActor(), Actor(joint, 0));
    ExpectNear(Vector3f(4, 1, 0), joint.GetKitJoint()->getLocalPose(1).p);
}

TEST_F(JointTest, AJointWithoutItsOwnBodyMakesNoKitJointAndLogs)
{
    Kyvex::GameObject& gameObject = NewGameObject("Loose");
    LogCapture log;
    auto& joint = Add<Kyvex::FixedJoint>(gameObject);
    joint.AwakeAfterLoad(0);
    EXPECT_EQ(nullptr, joint.GetKitJoint());
    // Only the last message is compared, so it does not matter whether adding the component has
    // already logged.
    ASSERT_FALSE(log.messages.empty());
    EXPECT_EQ("A joint needs a Rigidbody on its own game object; no joint is made.", log.messages.back());
}

TEST_F(JointTest, DestroyingTheConnectedBodyLeavesTheJointOnTheWorld)
{
    Rigidbody& other = Body("Other", Vector3f(1, 2, 0));
    Rigidbody& body = Body("Box", Vector3f(0, 2, 0));
    auto& joint = JointOn<Kyvex::FixedJoint>(body, &other);
    EXPECT_EQ(other.GetActor(), Actor(joint, 1));
    DestroyObjectWithChecks(other.GetGameObject());
    // Read before any step, so the joint must let go of the actor during the destruction itself,
    // while its kit joint lives on. The later awake must not bring the body back either.
    EXPECT_EQ(nullptr, Actor(joint, 1));
    Step(5);
    joint.AwakeAfterLoad(0);
    EXPECT_EQ(nullptr, Actor(joint, 1));
    EXPECT_EQ(body.GetActor(), Actor(joint, 0));
}
} // namespace

// The configurable joint: what its settings give the kit's six-axis
// joint, older drives, stored values brought into range, world-space
// frames and swapped bodies.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>

#include "Kits/Physics3D/D6Joint.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace
{
// Body places a boxed rigidbody, Joint puts a configured joint on it, and Kit gives access to the
// six-axis joint behind it. The tests write the joint's fields directly, so those values count for
// the kit once AwakeAfterLoad has run.
class ConfigurableJointTest : public PhysicsSceneTest
{
protected:
    Rigidbody& Body(const char* name, const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity())
    {
        Kyvex::GameObject& gameObject = NewGameObject(name);
        TransformOf(gameObject).SetPosition(position);
        TransformOf(gameObject).SetRotation(rotation);
        Add<BoxCollider>(gameObject);
        return Add<Rigidbody>(gameObject);
    }
    // The order matters: defaults first, then the connected body, then the case's own settings, so
    // that configure has the last word. AwakeAfterLoad comes at the end because plain field writes
    // do not reach the kit joint by themselves.
    Kyvex::ConfigurableJoint& Joint(Rigidbody& body, const std::function<void(Kyvex::ConfigurableJoint&)>& configure,
                                    Rigidbody* connected = nullptr)
    {
        auto& joint = Add<Kyvex::ConfigurableJoint>(*body.GetGameObject());
        joint.ResetToDefaults();
        joint.SetConnectedBody(connected);
        configure(joint);
        joint.AwakeAfterLoad(0);
        return joint;
    }
    // The cast is unchecked and the pointer is dereferenced, so GetKitJoint must not be null when
    // this is called.
    static physics3d::D6Joint& Kit(Kyvex::ConfigurableJoint& joint)
    {
        return *static_cast<physics3d::D6Joint*>(joint.GetKitJoint());
    }
};

// Each case pairs a change to the joint's fields with a check on the kit joint, so a new setting
// needs just one more entry in the table.
TEST_F(ConfigurableJointTest, SettingsReachTheKit)
{
    using physics3d::D6Joint;
    struct Case
    {
        const char* name;
        std::function<void(Kyvex::ConfigurableJoint&)> configure;
        std::function<void(D6Joint&)> check;
    };
    const Case cases[] = {
        {"defaults", [](auto&) {},
         [](D6Joint& d6) {
             for (int axis = 0; axis < 6; ++axis)
                 EXPECT_EQ(physics3d::kD6Free, d6.getMotion(physics3d::D6Axis(axis)));
             for (int drive = 0; drive < 6; ++drive)
             {
                 EXPECT_EQ(0.0f, d6.getDrive(physics3d::D6Drive(drive)).stiffness);
                 EXPECT_EQ(0.0f, d6.getDrive(physics3d::D6Drive(drive)).damping);
                 // A default drive has no spring and no damping, but its force limit is the
                 // largest float, not 0. Projection is off and its angular tolerance reads as pi,
                 // a half turn.
                 EXPECT_EQ(3.4028235e38f, d6.getDrive(physics3d::D6Drive(drive)).forceLimit);
             }
             EXPECT_FALSE(d6.getConstraintFlags() & physics3d::kConstraintProjection);
             EXPECT_FLOAT_EQ(3.1415927f, d6.getProjectionAngularTolerance());
         }},
        {"limited X without a limit locks", [](auto& j) { j.m_XMotion = 1; },
         [](D6Joint& d6) { EXPECT_EQ(physics3d::kD6Locked, d6.getMotion(physics3d::kD6X)); }},
        {"limited swing 1 without a limit locks", [](auto& j) { j.m_AngularYMotion = 1; },
         [](D6Joint& d6) {
             // A limited motion whose limit is 0 leaves no room to move, so it reaches the kit as
             // locked. The swing limit angle still reads a quarter turn, 1.5707964, and not 0.
             EXPECT_EQ(physics3d::kD6Locked, d6.getMotion(physics3d::kD6Swing1));
             EXPECT_FLOAT_EQ(1.5707964f, d6.getSwingLimit().yAngle);
         }},
        {"velocity drive: damper only",
         [](auto& j) { j.m_XDrive = {JointDrive::kVelocity, 50.0f, 7.0f, 100.0f}; },
         [](D6Joint& d6) {
             // A velocity drive ignores the spring: the 50 set above arrives as stiffness 0, while
             // the damper of 7 passes through.
             EXPECT_EQ(0.0f, d6.getDrive(physics3d::kD6DriveX).stiffness);
             EXPECT_EQ(7.0f, d6.getDrive(physics3d::kD6DriveX).damping);
         }},
        {"slerp mode sets only the slerp drive",
         [](auto& j) {
             j.m_RotationDriveMode = 1;
             // The three drives get the same values, so the drive mode alone decides which one
             // reaches the kit. The slerp drive reads 9, and twist and swing stay at 0.
             j.m_SlerpDrive = j.m_AngularXDrive = j.m_AngularYZDrive = {JointDrive::kPosition, 9.0f, 0.0f, 10.0f};
         },
         [](D6Joint& d6) {
             EXPECT_EQ(9.0f, d6.getDrive(physics3d::kD6DriveSlerp).stiffness);
             EXPECT_EQ(0.0f, d6.getDrive(physics3d::kD6DriveTwist).stiffness);
             EXPECT_EQ(0.0f, d6.getDrive(physics3d::kD6DriveSwing).stiffness);
         }},
    };
    float x = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // x grows before it is used, so the bodies stand at 3, 6, 9 and so on, too far apart for
        // their unit boxes to touch.
        Rigidbody& body = Body("Part", Vector3f(x += 3.0f, 3, 0));
        Kyvex::ConfigurableJoint& joint = Joint(body, c.configure);
        ASSERT_NE(nullptr, joint.GetKitJoint());
        c.check(Kit(joint));
    }
}

// A drive of the first version: position-only drives had no force limit.
struct OldDrive
{
    int mode = JointDrive::kPosition;
    float positionSpring = 1.0f, positionDamper = 0.0f, maximumForce = 5.0f;
    // The stored type name has to be that of the present drive struct, and the field names below
    // have to match too, because the safe read pairs old data with new fields through them.
    static const char* GetTypeString() { return "JointDrive"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(mode, "mode");
        transfer.Transfer(positionSpring, "positionSpring");
        transfer.Transfer(positionDamper, "positionDamper");
        transfer.Transfer(maximumForce, "maximumForce");
    }
};

// This stands in for an old file that holds a single field. Joint fields other than m_XDrive have
// no stored value here.
struct OldConfigurableJoint
{
    OldDrive drive;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(drive, "m_XDrive");
    }
};

// The spring of 1 is read as stored, but the force limit of 5 is replaced by the largest float. A
// position-only drive of version 1 did not use its limit, so keeping 5 would weaken the joint
// after loading.
TEST_F(ConfigurableJointTest, AnOldPositionDriveLosesItsForceLimit)
{
    auto& joint = New<Kyvex::ConfigurableJoint>();
    OldConfigurableJoint stored;
    SafeReadStored(stored, joint);
    EXPECT_EQ(1.0f, joint.m_XDrive.positionSpring);
    EXPECT_EQ(3.4028235e38f, joint.m_XDrive.maximumForce);
}

// The fields are first given values that differ from the defaults. The reset does not simply zero
// everything: the drive's force limit becomes the largest float and the X motion becomes 2, which
// the kit sees as free.
TEST_F(ConfigurableJointTest, ResetClearsTheLimitsAndDrives)
{
    auto& joint = New<Kyvex::ConfigurableJoint>();
    joint.m_LinearLimit = {2.0f, 0.5f, 0.1f};
    joint.m_AngularYZLimitSpring = {5.0f, 1.0f};
    joint.m_HighAngularXLimit.limit = 45.0f;
    joint.m_SlerpDrive = {JointDrive::kPosition, 10.0f, 2.0f, 50.0f};
    joint.m_XMotion = 0;
    joint.ResetToDefaults();
    EXPECT_EQ(0.0f, joint.m_LinearLimit.limit);
    EXPECT_EQ(0.0f, joint.m_LinearLimit.bounciness);
    EXPECT_EQ(0.0f, joint.m_AngularYZLimitSpring.spring);
    EXPECT_EQ(0.0f, joint.m_HighAngularXLimit.limit);
    EXPECT_EQ(0, joint.m_SlerpDrive.mode);
    EXPECT_EQ(0.0f, joint.m_SlerpDrive.positionSpring);
    EXPECT_EQ(3.4028235e38f, joint.m_SlerpDrive.maximumForce);
    EXPECT_EQ(2, joint.m_XMotion);
}

TEST_F(ConfigurableJointTest, StoredValuesAreBroughtIntoRange)
{
    auto& joint = New<Kyvex::ConfigurableJoint>();
    // A rotation with an infinite part cannot be normalised, so the whole quaternion is replaced
    // by identity.
    joint.m_TargetRotation = Quaternionf(INFINITY, 0, 0, 1);
    joint.m_TargetVelocity = Vector3f(NAN, -INFINITY, 1);
    joint.m_AngularZMotion = 5;
    joint.m_YMotion = -1;
    LogCapture log;
    joint.CheckConsistency();
    EXPECT_EQ(Quaternionf::identity(), joint.m_TargetRotation);
    // Components are handled one at a time. NaN becomes a value just under the largest float,
    // minus infinity becomes its negative, and the valid 1 is kept.
    EXPECT_EQ(Vector3f(3.4028233e38f, -3.4028233e38f, 1), joint.m_TargetVelocity);
    EXPECT_EQ(2, joint.m_AngularZMotion);
    EXPECT_EQ(0, joint.m_YMotion);
    // Four fields are corrected but two messages are logged, so part of the clamping is silent.
    // The motions are clamped to the nearer end: 5 becomes 2 and -1 becomes 0.
    EXPECT_EQ(2u, log.messages.size());
}

TEST_F(ConfigurableJointTest, WorldSpaceAxesIgnoreTheBodysRotation)
{
    // A turn about Z leaves the Z axis where it was, so the secondary axis X is the one that would
    // show the body's 0.7 radians leaking into the world frame.
    const Quaternionf turned = AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.7f);
    Rigidbody& body = Body("Part", Vector3f(0, 3, 0), turned);
    Kyvex::ConfigurableJoint& joint = Joint(body, [](auto& j) {
        j.m_ConfiguredInWorldSpace = true;
        j.m_Axis = Vector3f(0, 0, 1);
        j.m_SecondaryAxis = Vector3f(1, 0, 0);
    });
    joint.SetAxis(joint.m_Axis);  // the frames were set up when the joint was added
    // Frame 1 (the world) has the world directions given.
    const Quaternionf frame1 = FromKit(Kit(joint).getLocalPose(1).q);
    const Vector3f x = RotateVectorByQuat(frame1, Vector3f(1, 0, 0)), y = RotateVectorByQuat(frame1, Vector3f(0, 1, 0));
    EXPECT_NEAR(0.0f, Magnitude(x - Vector3f(0, 0, 1)), 1e-5f);
    EXPECT_NEAR(0.0f, Magnitude(y - Vector3f(1, 0, 0)), 1e-5f);
    // Frame 0 gives the same world axis through the body.
    const Vector3f x0 = RotateVectorByQuat(turned * FromKit(Kit(joint).getLocalPose(0).q), Vector3f(1, 0, 0));
    EXPECT_NEAR(0.0f, Magnitude(x0 - Vector3f(0, 0, 1)), 1e-5f);
}

TEST_F(ConfigurableJointTest, SwappedBodiesStaySwappedAcrossRecreation)
{
    Rigidbody& other = Body("Other", Vector3f(2, 3, 0));
    Rigidbody& body = Body("Part", Vector3f(0, 3, 0));
    Kyvex::ConfigurableJoint& joint = Joint(body, [](auto& j) { j.m_SwapBodies = true; }, &other);
    // The first pass checks the joint as first built. The next two check it after an anchor change
    // and another AwakeAfterLoad, with anchors at x = 0.1 and 0.2.
    for (int i = 0; i < 3; ++i)
    {
        physics3d::RigidActor *actor0, *actor1;
        // The kit joint is fetched anew in each pass, since a pointer kept from before
        // AwakeAfterLoad might refer to a joint that has been replaced.
        joint.GetKitJoint()->getActors(actor0, actor1);
        EXPECT_EQ(other.GetActor(), actor0) << i;
        EXPECT_EQ(body.GetActor(), actor1) << i;
        // This body's frame sits at its anchor, in index 1.
        const physics3d::Vec3 own = joint.GetKitJoint()->getLocalPose(1).p;
        EXPECT_NEAR(joint.m_Anchor.x, own.x, 1e-5f) << i;
        joint.SetAnchor(Vector3f(0.1f * float(i + 1), 0, 0));
        joint.AwakeAfterLoad(0);
    }
}
} // namespace

#include <cmath>
#include <vector>

#include "Kits/Physics3D/D6Joint.h"
#include "Kits/Physics3D/DistanceJoint.h"
#include "Kits/Physics3D/FixedJoint.h"
#include "Kits/Physics3D/RevoluteJoint.h"
#include "Kits/Physics3D/SimulationEvents.h"
#include "Kits/Physics3D/Tests/KitFixture.h"

namespace physics3d::testing
{
namespace
{
constexpr float kDegree = 3.1415927f / 180.0f;

float Length(const Vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float Separation(const Vec3& a, const Vec3& b)
{
    return Length({a.x - b.x, a.y - b.y, a.z - b.z});
}

Quat AxisAngle(Vec3 axis, float angle)
{
    const float s = std::sin(angle / 2) / Length(axis);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)};
}

// Angle (radians) of the rotation between two unit quaternions.
float AngleBetween(const Quat& a, const Quat& b)
{
    const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * std::acos(std::fmin(dot, 1.0f));
}

class BreakLog : public SimulationEventCallback
{
public:
    void onConstraintBreak(ConstraintInfo* constraints, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            broken.push_back(constraints[i]);
    }
    void onContact(const ContactPairHeader&, const ContactPair*, uint32_t) override {}
    void onTrigger(TriggerPair*, uint32_t) override {}
    void onWake(RigidActor**, uint32_t) override {}
    void onSleep(RigidActor**, uint32_t) override {}
    std::vector<ConstraintInfo> broken;
};

class JointTest : public KitTest
{
protected:
    void TearDown() override
    {
        for (Joint* joint : joints)
            joint->release();
        KitTest::TearDown();
    }
    template <class J>
    J* Keep(J* joint)
    {
        EXPECT_NE(nullptr, joint);
        joints.push_back(joint);
        return joint;
    }
    Pose PoseWith(Vec3 p, Quat q)
    {
        Pose pose;
        pose.p = p;
        pose.q = q;
        return pose;
    }
    std::vector<Joint*> joints;
};

TEST_F(JointTest, FixedJointHoldsABoxToTheWorldAndASecondBoxToTheFirst)
{
    RigidDynamic* first = Box(At(0, 2, 0));
    RigidDynamic* second = Box(At(1, 2, 0));
    Keep(FixedJointCreate(*physics, first, Pose(), nullptr, At(0, 2, 0)));
    Keep(FixedJointCreate(*physics, first, At(0.5f, 0, 0), second, At(-0.5f, 0, 0)));
    Step(100);
    EXPECT_LT(Separation(first->getGlobalPose().p, {0, 2, 0}), 0.01f);
    EXPECT_LT(Separation(second->getGlobalPose().p, {1, 2, 0}), 0.03f);
    EXPECT_EQ(2u, scene->getNbSolvedJoints());
}

// A 1 kg box held by a fixed joint 2 m from its centre weighs 19.6 N m on
// the joint, whichever side of the joint the box is on; about the box's own
// centre the joint's force and torque cancel out, which is not what breaks
// it. The same box swinging on a hinge about z puts no torque on the hinge.
TEST_F(JointTest, AJointHoldingALeverByItsEndBreaksAboveItsBreakTorque)
{
    struct Case
    {
        float breakTorque;
        bool boxFirst;
        bool hinge;
        bool breaks;
        float torque;  // borne while it holds, N m
    };
    for (const Case& c : {Case{10.0f, true, false, true, 0.0f}, Case{10.0f, false, false, true, 0.0f},
                          Case{30.0f, true, false, false, 19.62f}, Case{5.0f, true, true, false, 0.0f}})
    {
        BreakLog log;
        scene->setSimulationEventCallback(&log);
        RigidDynamic* box = Box(At(0, 5, 0));
        // The hinge's frame turns its x axis (the hinge's) onto z.
        const Quat turn = c.hinge ? Quat{0, -0.70710677f, 0, 0.70710677f} : Quat{};
        const Pose end{turn, Vec3{-2, 0, 0}}, world{turn, Vec3{-2, 5, 0}};
        Joint* joint = c.hinge ? static_cast<Joint*>(Keep(RevoluteJointCreate(*physics, box, end, nullptr, world)))
                       : c.boxFirst ? static_cast<Joint*>(Keep(FixedJointCreate(*physics, box, end, nullptr, world)))
                                    : static_cast<Joint*>(Keep(FixedJointCreate(*physics, nullptr, world, box, end)));
        joint->setBreakForce(FLT_MAX, c.breakTorque);
        Step(10);
        EXPECT_EQ(c.breaks ? 1u : 0u, log.broken.size()) << c.breakTorque << " " << c.boxFirst << " " << c.hinge;
        if (!c.breaks)
        {
            Vec3 force, torque;
            joint->getForce(force, torque);
            EXPECT_NEAR(c.torque, Length(torque), 1.0f) << c.breakTorque;
        }
        scene->setSimulationEventCallback(nullptr);
        scene->removeActor(*box);
    }
}

TEST_F(JointTest, AJointBreaksOnceAboveItsBreakForceAndKeepsItsLastForce)
{
    struct Case
    {
        float breakForce;
        bool breaks;
    };
    for (const Case& c : {Case{10.0f, true}, Case{100.0f, false}})
    {
        BreakLog log;
        scene->setSimulationEventCallback(&log);
        RigidDynamic* box = Box(At(c.breakForce, 5, 0));
        box->setMass(2.0f);
        FixedJoint* joint = Keep(FixedJointCreate(*physics, box, Pose(), nullptr, At(c.breakForce, 5, 0)));
        joint->userData = &log;
        joint->setBreakForce(c.breakForce, FLT_MAX);
        Step(10);
        ASSERT_EQ(c.breaks ? 1u : 0u, log.broken.size()) << c.breakForce;
        Vec3 force, torque;
        joint->getForce(force, torque);
        if (c.breaks)
        {
            EXPECT_EQ(joint, log.broken[0].externalReference);
            EXPECT_EQ(&log, log.broken[0].userData);
            EXPECT_TRUE(joint->getConstraintFlags() & kConstraintBroken);
            EXPECT_FALSE(joint->isSolved());
            EXPECT_GT(Length(force), 10.0f);
            EXPECT_LT(box->getGlobalPose().p.y, 4.9f);
        }
        else
        {
            EXPECT_TRUE(joint->isSolved());
            EXPECT_NEAR(2.0f * 9.81f, Length(force), 1.0f);
        }
        scene->setSimulationEventCallback(nullptr);
    }
}

TEST_F(JointTest, ReleasingAnActorDetachesItFromItsJoints)
{
    RigidDynamic* first = Box(At(0, 2, 0));
    RigidDynamic* second = Box(At(1, 2, 0));
    Joint* joint = Keep(FixedJointCreate(*physics, first, At(0.5f, 0, 0), second, At(-0.5f, 0, 0)));
    Step(2);
    actors.pop_back();
    second->release();
    RigidActor *actor0, *actor1;
    joint->getActors(actor0, actor1);
    EXPECT_EQ(first, actor0);
    EXPECT_EQ(nullptr, actor1);
    EXPECT_TRUE(joint->isSolved());  // now against the world
    Step(5);
    actors.pop_back();
    first->release();
    joint->getActors(actor0, actor1);
    EXPECT_EQ(nullptr, actor0);
    EXPECT_FALSE(joint->isSolved());
    Step(1);
}

TEST_F(JointTest, AJointIsSolvedOnlyWhileItsActorsShareAScene)
{
    RigidDynamic* box = physics->createRigidDynamic(At(0, 2, 0));
    Joint* joint = Keep(FixedJointCreate(*physics, box, Pose(), nullptr, At(0, 2, 0)));
    EXPECT_FALSE(joint->isSolved());
    scene->addActor(*box);
    actors.push_back(box);
    EXPECT_TRUE(joint->isSolved());
    scene->removeActor(*box);
    EXPECT_FALSE(joint->isSolved());
    EXPECT_EQ(0u, scene->getNbSolvedJoints());
    scene->addActor(*box);
    EXPECT_TRUE(joint->isSolved());
}

TEST_F(JointTest, RevoluteLimitsHoldUnderLoad)
{
    // A box hinged about x at its centre to the world, turned hard each way.
    struct Case
    {
        float torque;
        float bound;  // the limit the load drives the angle to
    };
    const float lower = -60.0f * kDegree, upper = 30.0f * kDegree;
    for (const Case& c : {Case{20.0f, lower}, Case{-20.0f, upper}})
    {
        RigidDynamic* box = Box(At(c.torque, 3, 0));
        RevoluteJoint* hinge = Keep(RevoluteJointCreate(*physics, box, Pose(), nullptr, At(c.torque, 3, 0)));
        JointAngularLimitPair limit;
        limit.lower = lower;
        limit.upper = upper;
        limit.contactDistance = 0.2f;
        hinge->setLimit(limit);
        hinge->setRevoluteJointFlag(kRevoluteLimitEnabled, true);
        float least = 10, most = -10;
        for (int i = 0; i < 300; ++i)
        {
            box->addTorque({c.torque, 0, 0});
            Step(1);
            least = std::fmin(least, hinge->getAngle());
            most = std::fmax(most, hinge->getAngle());
        }
        EXPECT_GT(least, lower - 0.5f * kDegree) << c.torque;
        EXPECT_LT(most, upper + 0.5f * kDegree) << c.torque;
        EXPECT_NEAR(c.bound, hinge->getAngle(), 0.5f * kDegree) << c.torque;
        EXPECT_LT(Separation(box->getGlobalPose().p, {c.torque, 3, 0}), 0.01f);
    }
}

// A box on a 2 m arm let go level falls 30 degrees (1 m) onto the hinge's
// limit and swings back as high as the limit's restitution gives: all the
// way with 1, a quarter of the metre with 0.5 (asin(0.75 / 2) = 22 degrees
// below level), not at all with 0.
TEST_F(JointTest, ARevoluteLimitBouncesByItsRestitution)
{
    struct Case
    {
        float restitution;
        float backTo;  // the least angle after the first touch, degrees
    };
    for (const Case& c : {Case{1.0f, 0.0f}, Case{0.5f, 22.0f}, Case{0.0f, 30.0f}})
    {
        const float x = 10.0f * c.restitution;
        RigidDynamic* box = Box(At(x, 3, 2));
        RevoluteJoint* hinge = Keep(RevoluteJointCreate(*physics, nullptr, At(x, 3, 0), box, At(0, 0, -2)));
        JointAngularLimitPair limit;
        limit.lower = -30.0f * kDegree;
        limit.upper = 30.0f * kDegree;
        limit.restitution = c.restitution;
        limit.bounceThreshold = 0.2f;
        limit.contactDistance = c.restitution > 0 ? 1e-5f : 0.2f;
        hinge->setLimit(limit);
        hinge->setRevoluteJointFlag(kRevoluteLimitEnabled, true);
        bool touched = false;
        float least = 90, most = -90;
        for (int i = 0; i < 80; ++i)
        {
            Step(1);
            const float angle = hinge->getAngle() / kDegree;
            touched = touched || angle > 28.0f;  // a bounce may come within a step of the limit
            most = std::fmax(most, angle);
            if (touched)
                least = std::fmin(least, angle);
        }
        EXPECT_TRUE(touched) << c.restitution;
        EXPECT_LT(most, 30.5f) << c.restitution;
        EXPECT_NEAR(c.backTo, least, 2.5f) << c.restitution;
        scene->removeActor(*box);
    }
}

TEST_F(JointTest, RevoluteDriveReachesItsVelocity)
{
    RigidDynamic* box = Box(At(0, 3, 0));
    RevoluteJoint* hinge = Keep(RevoluteJointCreate(*physics, box, Pose(), nullptr, At(0, 3, 0)));
    hinge->setDriveVelocity(2.0f);
    hinge->setDriveForceLimit(100.0f);
    hinge->setRevoluteJointFlag(kRevoluteDriveEnabled, true);
    Step(50);
    const Vec3 spin = box->getAngularVelocity();
    EXPECT_NEAR(2.0f, spin.x, 0.05f);
    EXPECT_NEAR(0.0f, spin.y, 0.01f);
}

TEST_F(JointTest, DistanceJointKeepsAHangingBoxAtItsMaximum)
{
    // The box starts 0.5 m below the anchor and falls to the 1 m bound.
    struct Case
    {
        bool spring;
        float settled;  // a stiff spring gives a little: m g / k
    };
    for (const Case& c : {Case{false, 1.0f}, Case{true, 1.0f + 9.81f / 1000.0f}})
    {
        const float x = c.spring ? 5.0f : 0.0f;
        RigidDynamic* box = Box(At(x, 4.5f, 0));
        DistanceJoint* joint = Keep(DistanceJointCreate(*physics, nullptr, At(x, 5, 0), box, Pose()));
        joint->setMinDistance(0.5f);
        joint->setMaxDistance(1.0f);
        joint->setStiffness(1000.0f);
        joint->setDamping(60.0f);
        joint->setDistanceJointFlag(kDistanceMinEnabled, true);
        joint->setDistanceJointFlag(kDistanceSpringEnabled, c.spring);
        float most = 0;
        for (int i = 0; i < 200; ++i)
        {
            Step(1);
            most = std::fmax(most, joint->getDistance());
        }
        EXPECT_NEAR(c.settled, joint->getDistance(), 0.02f) << c.spring;
        if (!c.spring)
        {
            EXPECT_LT(most, 1.02f);
        }
    }
}

TEST_F(JointTest, ASpringHangingFromItsAnchorSagsByItsLoadOverItsStiffness)
{
    // A 1 kg box on a spring of rest length 0, released at the anchor and
    // damped critically: it settles m g / k below it, however soft.
    for (const float stiffness : {10.0f, 100.0f, 1000.0f})
    {
        const float x = stiffness / 10.0f;
        RigidDynamic* box = Box(At(x, 5, 0));
        DistanceJoint* joint = Keep(DistanceJointCreate(*physics, nullptr, At(x, 5, 0), box, Pose()));
        joint->setMaxDistance(0.0f);
        joint->setStiffness(stiffness);
        joint->setDamping(2.0f * std::sqrt(stiffness));
        joint->setDistanceJointFlag(kDistanceMaxEnabled, true);
        joint->setDistanceJointFlag(kDistanceSpringEnabled, true);
        Step(300);
        const float sag = 9.81f / stiffness;
        EXPECT_NEAR(5.0f - sag, box->getGlobalPose().p.y, 0.05f * sag) << stiffness;
    }
}

TEST_F(JointTest, AHingeSpringHoldsAnArmAtTheAngleWhereItsTorqueMeetsTheLoad)
{
    // A small 1 kg bob on a massless arm of length L, hinged to the world
    // about z and released with the arm level, on a twist spring k towards
    // a target angle (or a soft limit there) with a damper of 0.3 of
    // critical for the bob turning about the hinge. It settles where
    // k (target - angle) = m g L cos(angle): the spring and the damper act
    // on the bob about the hinge, lever arm included, not about the bob's
    // own centre.
    struct Case
    {
        float stiffness;  // N m / rad
        float arm;        // metres
        float target;     // radians
        bool limit;       // the spring is a soft twist limit at the target (the arm free above it)
    };
    const float mass = 1.0f, ownInertia = 0.016f, g = 9.81f;
    const Quat hingeAlongZ = AxisAngle({0, 1, 0}, -90.0f * kDegree);
    float z = 0;
    for (const Case& c : {Case{20, 2, 0, false}, Case{100, 2, 0, false}, Case{1000, 2, 0, false}, Case{100, 0.5f, 0, false},
                          Case{100, 2, 0.5f, false}, Case{100, 2, 0, true}})
    {
        z += 5;
        RigidDynamic* bob = Box(At(c.arm, 5, z), 0.1f);
        bob->setMass(mass);
        bob->setMassSpaceInertiaTensor({ownInertia, ownInertia, ownInertia});
        D6Joint* hinge = Keep(D6JointCreate(*physics, nullptr, PoseWith({0, 5, z}, hingeAlongZ), bob,
                                            PoseWith({-c.arm, 0, 0}, hingeAlongZ)));
        const float damping = 2.0f * 0.3f * std::sqrt(c.stiffness * (ownInertia + mass * c.arm * c.arm));
        if (c.limit)
        {
            hinge->setMotion(kD6Twist, kD6Limited);
            JointAngularLimitPair limit;
            limit.lower = c.target;
            limit.upper = c.target + 1.0f;
            limit.stiffness = c.stiffness;
            limit.damping = damping;
            hinge->setTwistLimit(limit);
        }
        else
        {
            hinge->setMotion(kD6Twist, kD6Free);
            D6JointDrive drive;
            drive.stiffness = c.stiffness;
            drive.damping = damping;
            hinge->setDrive(kD6DriveTwist, drive);
            hinge->setDrivePosition(PoseWith({0, 0, 0}, AxisAngle({1, 0, 0}, c.target)));
        }

        float settled = c.target;  // Newton on k (target - a) - m g L cos(a) = 0
        for (int i = 0; i < 50; ++i)
            settled -= (c.stiffness * (c.target - settled) - mass * g * c.arm * std::cos(settled)) /
                       (-c.stiffness + mass * g * c.arm * std::sin(settled));
        // Released level, it swings past the settled angle by about
        // exp(-pi z / sqrt(1 - z^2)) of its release offset for the damping
        // ratio z about the settled angle (where the load stiffens or
        // softens the spring by -m g L sin(angle)); the step's implicit
        // spring damps somewhat more, the stiffer the more. After nine
        // seconds the swing is gone.
        const float sag = std::fabs(settled - c.target), released = settled;
        const float inertia = ownInertia + mass * c.arm * c.arm;
        const float stiffness = c.stiffness - mass * g * c.arm * std::sin(settled);
        const float ratio = damping / (2.0f * std::sqrt(stiffness * inertia));
        const float overshoot = std::exp(-3.1415927f * ratio / std::sqrt(1.0f - ratio * ratio));
        float farthest = 0, lastSwing = 0;
        for (int i = 0; i < 500; ++i)
        {
            Step(1);
            const float past = (hinge->getTwist() - settled) / released;  // > 0 beyond the settled angle
            farthest = std::fmax(farthest, past);
            if (i >= 450)
                lastSwing = std::fmax(lastSwing, std::fabs(past));
        }
        SCOPED_TRACE(::testing::Message() << c.stiffness << (c.limit ? " limit" : " drive") << " at " << c.arm);
        EXPECT_NEAR(settled, hinge->getTwist(), 0.03f * sag);
        EXPECT_GT(farthest, 0.4f * overshoot);
        EXPECT_LT(farthest, 1.1f * overshoot);
        EXPECT_LT(lastSwing, 0.02f);
        EXPECT_NEAR(c.arm, Separation(bob->getGlobalPose().p, {0, 5, z}), 0.01f);
    }
}

TEST_F(JointTest, AHardLimitHoldsAgainstASpringPullingPastIt)
{
    // A small box hinged about the vertical (so that gravity does not load
    // it), at its centre or at the end of a 2 m arm, its twist limited to +-0.3 rad, on springs of every
    // strength towards 1 rad: it rests at the bound.
    const Quat hingeUpright = AxisAngle({0, 0, 1}, 90.0f * kDegree);
    float z = 0;
    for (const float arm : {0.0f, 2.0f})
        for (const float stiffness : {10.0f, 1000.0f, 100000.0f})
        {
            RigidDynamic* box = Box(At(arm, 3, z += 3), 0.1f);
            box->setMassSpaceInertiaTensor({0.016f, 0.016f, 0.016f});
            D6Joint* joint = Keep(D6JointCreate(*physics, nullptr, PoseWith({0, 3, z}, hingeUpright), box,
                                                PoseWith({-arm, 0, 0}, hingeUpright)));
            joint->setMotion(kD6Twist, kD6Limited);
            JointAngularLimitPair limit;
            limit.lower = -0.3f;
            limit.upper = 0.3f;
            limit.contactDistance = 0.05f;
            joint->setTwistLimit(limit);
            D6JointDrive drive;
            drive.stiffness = stiffness;
            drive.damping = 0.1f * stiffness;
            joint->setDrive(kD6DriveTwist, drive);
            joint->setDrivePosition(PoseWith({0, 0, 0}, AxisAngle({1, 0, 0}, 1.0f)));
            Step(100);
            EXPECT_NEAR(0.3f, joint->getTwist(), 0.5f * kDegree) << stiffness << " at " << arm;
        }
}

TEST_F(JointTest, SixAxisDefaultsLockEveryAxis)
{
    RigidDynamic* box = Box(At(0, 2, 0));
    Keep(D6JointCreate(*physics, box, At(0.5f, 0, 0), nullptr, At(0.5f, 2, 0)));
    Step(100);
    EXPECT_LT(Separation(box->getGlobalPose().p, {0, 2, 0}), 0.01f);
    EXPECT_LT(AngleBetween(box->getGlobalPose().q, Quat()), 0.5f * kDegree);
}

TEST_F(JointTest, SixAxisConeHoldsUnderASidewaysLoad)
{
    // A pendulum whose twist axis (frame x) points down from the anchor.
    const Quat down = AxisAngle({0, 0, 1}, -90.0f * kDegree);
    RigidDynamic* box = Box(At(0, 4, 0), 0.2f);
    D6Joint* joint = Keep(D6JointCreate(*physics, nullptr, PoseWith({0, 5, 0}, down), box, PoseWith({0, 1, 0}, down)));
    joint->setMotion(kD6Twist, kD6Free);
    joint->setMotion(kD6Swing1, kD6Limited);
    joint->setMotion(kD6Swing2, kD6Limited);
    JointLimitCone cone;
    cone.yAngle = cone.zAngle = 40.0f * kDegree;
    cone.contactDistance = 0.1f;
    joint->setSwingLimit(cone);
    float most = 0;
    for (int i = 0; i < 300; ++i)
    {
        box->addForce({30, 0, 10});
        Step(1);
        const Vec3 p = box->getGlobalPose().p;
        most = std::fmax(most, std::acos(std::fmin((5.0f - p.y) / Separation(p, {0, 5, 0}), 1.0f)));
    }
    EXPECT_LT(most, 41.0f * kDegree);
    EXPECT_GT(most, 38.0f * kDegree);
    EXPECT_NEAR(1.0f, Separation(box->getGlobalPose().p, {0, 5, 0}), 0.01f);
}

TEST_F(JointTest, SixAxisLimitsHoldTheirRangesUnderLoad)
{
    // Twist between -20 and 45 degrees (other angles locked) and the
    // linear radius of 0.5 m (angles free), each pushed past its bound.
    RigidDynamic* twisted = Box(At(0, 3, 0));
    D6Joint* twist = Keep(D6JointCreate(*physics, nullptr, At(0, 3, 0), twisted, Pose()));
    twist->setMotion(kD6Twist, kD6Limited);
    JointAngularLimitPair pair;
    pair.lower = -20.0f * kDegree;
    pair.upper = 45.0f * kDegree;
    pair.contactDistance = 0.1f;
    twist->setTwistLimit(pair);
    RigidDynamic* hanging = Box(At(5, 3, 0), 0.2f);
    D6Joint* radius = Keep(D6JointCreate(*physics, nullptr, At(5, 3, 0), hanging, Pose()));
    for (D6Axis axis : {kD6X, kD6Y, kD6Z})
        radius->setMotion(axis, kD6Limited);
    JointLinearLimit linear;
    linear.value = 0.5f;
    linear.contactDistance = 0.05f;
    radius->setLinearLimit(linear);
    float most = 0;
    for (int i = 0; i < 200; ++i)
    {
        twisted->addTorque({i < 100 ? 30.0f : -30.0f, 0, 0});
        hanging->addForce({10, 0, 0});
        Step(1);
        most = std::fmax(most, Separation(hanging->getGlobalPose().p, {5, 3, 0}));
        if (i == 99)
        {
            EXPECT_NEAR(45.0f * kDegree, twist->getTwist(), 1.0f * kDegree);
        }
    }
    EXPECT_NEAR(-20.0f * kDegree, twist->getTwist(), 1.0f * kDegree);
    EXPECT_LT(most, 0.51f);
    EXPECT_GT(most, 0.48f);
}

TEST_F(JointTest, SixAxisDrivesReachTheirTargets)
{
    // Slerp towards a rotation; a linear drive along y holds against gravity.
    const Quat target = AxisAngle({0, 1, 1}, 60.0f * kDegree);
    RigidDynamic* spun = Box(At(0, 3, 0));
    D6Joint* slerp = Keep(D6JointCreate(*physics, nullptr, At(0, 3, 0), spun, Pose()));
    for (D6Axis axis : {kD6Twist, kD6Swing1, kD6Swing2})
        slerp->setMotion(axis, kD6Free);
    D6JointDrive drive;
    drive.stiffness = 200.0f;
    drive.damping = 20.0f;
    slerp->setDrive(kD6DriveSlerp, drive);
    slerp->setDrivePosition(PoseWith({0, 0, 0}, target));

    RigidDynamic* lifted = Box(At(5, 3, 0));
    D6Joint* lift = Keep(D6JointCreate(*physics, nullptr, At(5, 3, 0), lifted, Pose()));
    lift->setMotion(kD6Y, kD6Free);
    drive.stiffness = 5000.0f;
    drive.damping = 200.0f;
    lift->setDrive(kD6DriveY, drive);
    lift->setDrivePosition(At(0, 1, 0));
    Step(200);
    EXPECT_LT(AngleBetween(spun->getGlobalPose().q, target), 1.0f * kDegree);
    EXPECT_NEAR(4.0f - 9.81f / 5000.0f, lifted->getGlobalPose().p.y, 0.01f);
}

TEST_F(JointTest, InvalidJointSettingsAreRefused)
{
    RigidDynamic* box = Box(At(0, 3, 0));
    EXPECT_EQ(nullptr, FixedJointCreate(*physics, box, Pose(), box, Pose()));
    EXPECT_EQ(nullptr, D6JointCreate(*physics, nullptr, Pose(), nullptr, Pose()));
    D6Joint* joint = Keep(D6JointCreate(*physics, box, Pose(), nullptr, At(0, 3, 0)));
    RevoluteJoint* hinge = Keep(RevoluteJointCreate(*physics, box, Pose(), nullptr, At(0, 3, 0)));
    errors.codes.clear();
    JointLimitCone flat;
    flat.yAngle = 0;
    joint->setSwingLimit(flat);
    joint->setMotion(kD6X, D6Motion(3));
    joint->setBreakForce(0.0f, 1.0f);
    JointAngularLimitPair reversed;
    reversed.lower = 1.0f;
    reversed.upper = -1.0f;
    hinge->setLimit(reversed);
    joint->setConstraintFlag(kConstraintBroken, true);
    EXPECT_EQ(5u, errors.codes.size());
    EXPECT_EQ(kD6Locked, joint->getMotion(kD6X));
    EXPECT_FLOAT_EQ(1.5707964f, joint->getSwingLimit().yAngle);
    EXPECT_EQ(0, joint->getConstraintFlags());
}
} // namespace
} // namespace physics3d::testing

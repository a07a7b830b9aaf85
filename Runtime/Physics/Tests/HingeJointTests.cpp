// The hinge joint: which kit joint each setting builds and what reaches
// it, older bounce data, and limits that hold under load.
#include <gtest/gtest.h>

#include <functional>

#include "Kits/Physics3D/D6Joint.h"
#include "Kits/Physics3D/RevoluteJoint.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace
{
// Several checks compare the result exactly with the kit's value, so the order of the operations
// matters: another order could round differently. For 90 degrees this gives 0.25 x 2 x 3.1415927,
// about 1.5707964.
float Rad(float degrees)
{
    return degrees / 360.0f * 2.0f * 3.1415927f;
}

class HingeJointTest : public PhysicsSceneTest
{
protected:
    // No connected body is set, so the box hangs on the world. The fields written by configure
    // reach the kit joint through AwakeAfterLoad, which therefore has to come last. Callers pass
    // different x values to keep several doors apart.
    Kyvex::HingeJoint& Hinge(const std::function<void(Kyvex::HingeJoint&)>& configure, float x = 0.0f)
    {
        Kyvex::GameObject& gameObject = NewGameObject("Door");
        TransformOf(gameObject).SetPosition(Vector3f(x, 3, 0));
        Add<BoxCollider>(gameObject);
        Add<Rigidbody>(gameObject);
        auto& hinge = Add<Kyvex::HingeJoint>(gameObject);
        configure(hinge);
        hinge.AwakeAfterLoad(0);
        return hinge;
    }
};

// The settings decide the kind of kit joint as well as its values. A motor or plain limits give a
// revolute joint, a spring without a motor gives a six-axis joint, and with both spring and motor
// the motor wins.
TEST_F(HingeJointTest, SettingsPickTheKitJointAndReachIt)
{
    using physics3d::D6Joint;
    using physics3d::RevoluteJoint;
    struct Case
    {
        const char* name;
        std::function<void(Kyvex::HingeJoint&)> configure;
        std::function<void(physics3d::Joint&)> check;
    };
    const Case cases[] = {
        {"spring and motor: revolute with motor",
         [](auto& h) { h.m_UseSpring = h.m_UseMotor = true; },
         [](auto& j) {
             auto* revolute = dynamic_cast<RevoluteJoint*>(&j);
             ASSERT_NE(nullptr, revolute);
             EXPECT_TRUE(revolute->getRevoluteJointFlags() & physics3d::kRevoluteDriveEnabled);
         }},
        {"spring without limits: six-axis, twist free and driven",
         [](auto& h) {
             h.m_UseSpring = true;
             h.m_Spring.spring = 7.0f;
         },
         [](auto& j) {
             auto* d6 = dynamic_cast<D6Joint*>(&j);
             ASSERT_NE(nullptr, d6);
             EXPECT_EQ(physics3d::kD6Free, d6->getMotion(physics3d::kD6Twist));
             // With the other five axes locked and the twist left free, the six-axis joint behaves
             // as a hinge, and the spring acts as its twist drive.
             for (auto axis : {physics3d::kD6X, physics3d::kD6Y, physics3d::kD6Z, physics3d::kD6Swing1, physics3d::kD6Swing2})
                 EXPECT_EQ(physics3d::kD6Locked, d6->getMotion(axis));
             EXPECT_EQ(7.0f, d6->getDrive(physics3d::kD6DriveTwist).stiffness);
         }},
        {"limits -30/60",
         [](auto& h) {
             h.m_UseLimits = true;
             h.m_Limits.min = -30.0f;
             h.m_Limits.max = 60.0f;
         },
         [](auto& j) {
             const auto limit = dynamic_cast<RevoluteJoint&>(j).getLimit();
             // The kit's angle runs opposite to the hinge's, so the limits are negated and change
             // places: a minimum of -30 becomes the upper limit of 30, and a maximum of 60 becomes
             // the lower limit of -60.
             EXPECT_EQ(Rad(30.0f), limit.upper);
             EXPECT_EQ(-Rad(60.0f), limit.lower);
             EXPECT_FLOAT_EQ(0.2f, limit.contactDistance);
         }},
        {"min = max = 45 locks the twist",
         [](auto& h) {
             h.m_UseSpring = h.m_UseLimits = true;
             // Equal limits leave no range to turn in, so the twist is locked and not given an
             // empty limit. The spring makes this a six-axis joint, which is what the cast
             // expects.
             h.m_Limits.min = h.m_Limits.max = 45.0f;
         },
         [](auto& j) { EXPECT_EQ(physics3d::kD6Locked, dynamic_cast<D6Joint&>(j).getMotion(physics3d::kD6Twist)); }},
        {"beyond 177",
         [](auto& h) {
             h.m_UseLimits = true;
             h.m_Limits.min = -200.0f;
             h.m_Limits.max = 190.0f;
         },
         [](auto& j) {
             const auto limit = dynamic_cast<RevoluteJoint&>(j).getLimit();
             // Limits are cut to 177 degrees either way before they reach the kit: -200 ends as an
             // upper limit of 177 and 190 as a lower limit of -177.
             EXPECT_EQ(Rad(177.0f), limit.upper);
             EXPECT_EQ(-Rad(177.0f), limit.lower);
         }},
        {"bounciness 0.5",
         [](auto& h) {
             h.m_UseLimits = true;
             h.m_Limits.max = 10.0f;
             h.m_Limits.bounciness = 0.5f;
             h.m_Limits.contactDistance = 3.0f;
         },
         [](auto& j) { EXPECT_EQ(1e-5f, dynamic_cast<RevoluteJoint&>(j).getLimit().contactDistance); }},
        {"motor 90 degrees per second",
         [](auto& h) {
             h.m_UseMotor = true;
             h.m_Motor.targetVelocity = 90.0f;
         },
         [](auto& j) { EXPECT_EQ(1.5707964f, dynamic_cast<RevoluteJoint&>(j).getDriveVelocity()); }},
    };
    float x = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Kyvex::HingeJoint& hinge = Hinge(c.configure, x += 3.0f);
        ASSERT_NE(nullptr, hinge.GetKitJoint());
        c.check(*hinge.GetKitJoint());
    }
}

// Older limits: a bounce for each end and no bounciness.
struct OldHingeLimits
{
    // The two bounces differ, so the test can tell which one was taken.
    float min = 0.0f, max = 0.0f, minBounce = 0.3f, maxBounce = 0.7f;
    static const char* GetTypeString() { return "JointLimits"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min");
        transfer.Transfer(max, "max");
        transfer.Transfer(minBounce, "minBounce");
        transfer.Transfer(maxBounce, "maxBounce");
    }
};

// Only the limits are written, under the field name of the present hinge, so that the safe read
// finds them.
struct OldHinge
{
    OldHingeLimits limits;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limits, "m_Limits");
    }
};

// The present limits have one bounciness for both ends. From 0.3 and 0.7 it takes 0.7, so neither
// the first value nor the average is used.
TEST_F(HingeJointTest, OlderLimitsTakeTheLargerBounce)
{
    auto& hinge = New<Kyvex::HingeJoint>();
    OldHinge stored;
    SafeReadStored(stored, hinge);
    EXPECT_FLOAT_EQ(0.7f, hinge.m_Limits.bounciness);
}

// The torque pushes one way for 150 steps and then the other way for 150, so one run tests both
// ends. In the kit's sense the allowed range is -60 to 30 degrees.
TEST_F(HingeJointTest, LimitsHoldUnderLoad)
{
    Kyvex::HingeJoint& hinge = Hinge([](auto& h) {
        h.m_UseLimits = true;
        h.m_Limits.min = -30.0f;
        h.m_Limits.max = 60.0f;
    });
    Rigidbody& body = *hinge.GetGameObject()->QueryComponent<Rigidbody>();
    auto& revolute = static_cast<physics3d::RevoluteJoint&>(*hinge.GetKitJoint());
    // The starting values lie outside the range the hinge can reach, so the first angle read
    // replaces both of them.
    float least = 10.0f, most = -10.0f;
    for (int i = 0; i < 300; ++i)
    {
        body.AddTorque(Vector3f(i < 150 ? 30.0f : -30.0f, 0, 0), Rigidbody::kForce);
        Step();
        least = std::min(least, revolute.getAngle());
        most = std::max(most, revolute.getAngle());
    }
    const float halfDegree = Rad(0.5f);
    EXPECT_GT(least, -Rad(60.0f) - halfDegree);
    EXPECT_LT(most, Rad(30.0f) + halfDegree);
    // Without these two checks a hinge that hardly moved would pass as well. Together with the
    // half degree of slack above, they hold the extremes to about -60 and 30 degrees.
    EXPECT_LT(least, -Rad(59.0f));  // both limits were reached
    EXPECT_GT(most, Rad(29.0f));
}

TEST_F(HingeJointTest, ASpringTurnsTheBodyToItsTargetInTheSenseOfTheLimitsAndTheMotor)
{
    // A box hinged at its centre (no load), on a spring towards 40
    // degrees: with limits of 20 to 60 around the target it settles inside
    // them, and free it turns the way a motor of +90 degrees a second
    // turns. The kit's twist is the hinge angle negated, as the limits
    // above read.
    const auto spring = [](bool limited) {
        // The inner lambda is returned and called later, so it has to capture the flag by value; a
        // reference to the parameter would dangle.
        return [limited](Kyvex::HingeJoint& h) {
            h.m_UseSpring = true;
            h.m_Spring.spring = 50.0f;
            h.m_Spring.damper = 5.0f;
            h.m_Spring.targetPosition = 40.0f;
            h.m_UseLimits = limited;
            // The limits are filled in even for the free hinge. With m_UseLimits false they must
            // have no effect.
            h.m_Limits.min = 20.0f;
            h.m_Limits.max = 60.0f;
        };
    };
    auto& limited = static_cast<physics3d::D6Joint&>(*Hinge(spring(true), 0.0f).GetKitJoint());
    auto& free = static_cast<physics3d::D6Joint&>(*Hinge(spring(false), 3.0f).GetKitJoint());
    const auto motorOf90 = [](Kyvex::HingeJoint& h) {
        h.m_UseMotor = true;
        h.m_Motor.targetVelocity = 90.0f;
        h.m_Motor.force = 100.0f;
    };
    auto& motor = static_cast<physics3d::RevoluteJoint&>(*Hinge(motorOf90, 6.0f).GetKitJoint());
    // The motor is read early because it keeps turning, and its angle would say little after many
    // turns. Ten steps of 0.02 s at 90 degrees a second allow at most about 18 degrees, so a
    // threshold of 5 leaves room for the start.
    Step(10);
    EXPECT_LT(motor.getAngle(), -Rad(5.0f));
    // The springs get 200 steps in total to come to rest. Both must stand within one degree of
    // -40, the negated target, so adding limits changes neither the target nor its sign.
    Step(190);
    EXPECT_NEAR(-Rad(40.0f), limited.getTwist(), Rad(1.0f));
    EXPECT_NEAR(-Rad(40.0f), free.getTwist(), Rad(1.0f));
}

// A motor's target velocity keeps its sign through the load's checks: a
// motor of -90 degrees a second turns the body the other way from one of
// +90 (a negative velocity made 0 would leave the motor holding still).
TEST_F(HingeJointTest, AMotorOfNegativeVelocityTurnsTheOtherWay)
{
    const auto motorOf = [](float velocity) {
        return [velocity](Kyvex::HingeJoint& h) {
            h.m_UseMotor = true;
            h.m_Motor.targetVelocity = velocity;
            h.m_Motor.force = 100.0f;
            // The check is run by hand before Hinge calls AwakeAfterLoad, so the velocity that
            // reaches the kit has already been through it.
            h.CheckConsistency();
        };
    };
    auto& forward = static_cast<physics3d::RevoluteJoint&>(*Hinge(motorOf(90.0f), 0.0f).GetKitJoint());
    auto& backward = static_cast<physics3d::RevoluteJoint&>(*Hinge(motorOf(-90.0f), 3.0f).GetKitJoint());
    Step(10);
    EXPECT_LT(forward.getAngle(), -Rad(5.0f));
    // The kit's angle has the opposite sign to the motor's velocity, so +90 gives a negative angle
    // and -90 a positive one. A motor holding still would stay near 0 and fail.
    EXPECT_GT(backward.getAngle(), Rad(5.0f));
}
} // namespace

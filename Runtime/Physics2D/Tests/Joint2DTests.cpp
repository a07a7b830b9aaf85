/*
 * Attaches joint components to rigidbodies and checks what they become in the physics world: which
 * bodies are joined, where the anchors lie, and how limits and motors behave once stepped. Adding
 * a component already tries to create its world joint; a test then writes fields, asks for a
 * rebuild and reads the result through the world joint, cast to the Box2D type it expects. World
 * joints are replaced when a body moves, scales or changes its active state, so they are fetched
 * anew after such a change. Other tests cover the clamping of fields and the loading of older
 * records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Physics2D/World/DistanceJoint.h"
#include "Runtime/Physics2D/World/PrismaticJoint.h"
#include "Runtime/Physics2D/World/RevoluteJoint.h"
#include "Runtime/Physics2D/World/RopeJoint.h"
#include "Runtime/Physics2D/World/WheelJoint.h"
#include "Runtime/Physics2D/World/World.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"

namespace joint2d_tests
{
// Serves as bad input, as the answer for a missing joint and as the mark for an angle without an
// expected value. It equals nothing, not even itself, so it has to be found with std::isnan.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// π / 180, from the degrees of the components to the radians of the world joints.
constexpr float kRadians = 0.017453292f;

class Joint2DTest : public Physics2DTest
{
protected:
    // An active object at (x, y) with a weightless (no gravity) rigidbody.
    Rigidbody2D& Body(const char* name, float x = 0.0f, float y = 0.0f)
    {
        Kyvex::GameObject& gameObject = NewGameObject(name);
        TransformOf(gameObject).SetPosition(Vector3f(x, y, 0.0f));
        // No collider is added, so bodies that share a place, such as two created at the origin,
        // do not push each other apart.
        Rigidbody2D& rigidbody = Add<Rigidbody2D>(gameObject);
        rigidbody.SetGravityScale(0.0f);
        return rigidbody;
    }
    template<class T>
    T& Joint(Rigidbody2D& rigidbody)
    {
        // The world joint is made at once from the default fields, tied to the ground, except for
        // a wheel, which needs a connected body. Fields written later reach it through Rebuild or
        // a setter.
        return Add<T>(*rigidbody.GetGameObject());
    }
    // New field values reach the world joint (state forgotten).
    static void Rebuild(Joint2D& joint)
    {
        // The check runs first, so that the world joint is built from values already brought into
        // range. The old joint is replaced, so a pointer taken before this call must not be used
        // afterwards.
        joint.CheckConsistency();
        joint.RecreateWorldJoint(true);
    }
    void Steps(int count)
    {
        time->SetFixedDeltaTime(0.02f);
        for (int i = 0; i < count; ++i)
            manager->FixedUpdate();
    }
};

TEST_F(Joint2DTest, AnchorsScaleWithTheOwnObjectAndTheGroundAnchorIsAWorldPoint)
{
    // The anchor (1, 1) is multiplied by the scale for each axis, so a scale of −2 mirrors it: the
    // world anchor lies at x = 10 − 2 = 8. The connected anchor (5, 6) stays as it is, since no
    // connected object is there to scale it.
    struct Case
    {
        Vector3f scale;
        b2Vec2 anchorA;
    } const cases[] = {
        {Vector3f(1, 1, 1), b2Vec2(1, 1)},
        {Vector3f(2, 3, 1), b2Vec2(2, 3)},
        {Vector3f(-2, 3, 1), b2Vec2(-2, 3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale.x);
        Rigidbody2D& rigidbody = Body("Hinged", 10.0f, 20.0f);
        TransformOf(*rigidbody.GetGameObject()).SetLocalScale(c.scale);
        auto& hinge = Joint<HingeJoint2D>(rigidbody);
        // The field alone does not change the existing world joint. The setter on the next line
        // brings both anchors into it, so it has to come second.
        hinge.m_Anchor = Vector2f(1.0f, 1.0f);
        hinge.SetConnectedAnchor(Vector2f(5.0f, 6.0f));
        b2Joint* joint = hinge.GetWorldJoint();
        ASSERT_NE(nullptr, joint);
        EXPECT_EQ(rigidbody.GetBody(), joint->GetBodyA());
        EXPECT_EQ(Physics2DWorld::Get()->GetGroundBody(), joint->GetBodyB());
        EXPECT_FLOAT_EQ(10.0f + c.anchorA.x, joint->WorldAnchorA().x);
        EXPECT_FLOAT_EQ(20.0f + c.anchorA.y, joint->WorldAnchorA().y);
        EXPECT_FLOAT_EQ(5.0f, joint->WorldAnchorB().x);
        EXPECT_FLOAT_EQ(6.0f, joint->WorldAnchorB().y);
        // A later scale change rebuilds the joint with the new scale.
        TransformOf(*rigidbody.GetGameObject()).SetLocalScale(Vector3f(4, 1, 1));
        // The joint is asked for again because the rebuild replaced the earlier one. Its anchor
        // now lies at 10 + 4 × 1 = 14.
        ASSERT_NE(nullptr, hinge.GetWorldJoint());
        EXPECT_FLOAT_EQ(14.0f, hinge.GetWorldJoint()->WorldAnchorA().x);
        // The joint goes with its object, so the next case starts from an empty world without a
        // new SetUp.
        DestroyGameObjectHierarchy(*rigidbody.GetGameObject());
        EXPECT_EQ(0, World().GetJointCount());
    }
}

TEST_F(Joint2DTest, ConnectedAnchorScalesWithTheConnectedObject)
{
    Rigidbody2D& own = Body("Own");
    Rigidbody2D& other = Body("Other", 4.0f, 0.0f);
    TransformOf(*other.GetGameObject()).SetLocalScale(Vector3f(2, 3, 1));
    auto& spring = Joint<SpringJoint2D>(own);
    spring.m_ConnectedRigidBody = &other;
    spring.SetConnectedAnchor(Vector2f(1.0f, 1.0f));  // no world joint yet to the right body: stored only
    Rebuild(spring);
    b2Joint* joint = spring.GetWorldJoint();
    ASSERT_NE(nullptr, joint);
    EXPECT_EQ(other.GetBody(), joint->GetBodyB());
    // The connected object's own position and scale apply: 4 + 2 × 1 = 6 and 0 + 3 × 1 = 3.
    EXPECT_FLOAT_EQ(6.0f, joint->WorldAnchorB().x);
    EXPECT_FLOAT_EQ(3.0f, joint->WorldAnchorB().y);
    EXPECT_FALSE(joint->GetCollideConnected());
    auto* distance = static_cast<b2DistanceJoint*>(joint);
    // The length is the spring's own setting and is not measured between the anchors, which here
    // lie more than 6 apart.
    EXPECT_EQ(1.0f, distance->GetLength());
    EXPECT_EQ(1.0f, distance->GetFrequency());
}

TEST_F(Joint2DTest, AMissingConnectedBodyJoinsTheGroundAndAnInactiveOneJoinsNothing)
{
    Rigidbody2D& own = Body("Own");
    Rigidbody2D& other = Body("Other");
    auto& hinge = Joint<HingeJoint2D>(own);
    // An ID that leads to no object counts as no connection at all, so the hinge falls back to the
    // ground body.
    hinge.m_ConnectedRigidBody.SetInstanceID(987654);  // no such object
    Rebuild(hinge);
    ASSERT_NE(nullptr, hinge.GetWorldJoint());
    EXPECT_EQ(Physics2DWorld::Get()->GetGroundBody(), hinge.GetWorldJoint()->GetBodyB());

    hinge.m_ConnectedRigidBody = &other;
    // Unlike a missing body, this one still exists but is out of the world while inactive. The
    // hinge then gets no joint, rather than one to the ground, and the log stays empty, as this is
    // an ordinary state and not a mistake.
    other.GetGameObject()->SetActive(false);
    LogCapture log;
    Rebuild(hinge);
    EXPECT_EQ(nullptr, hinge.GetWorldJoint());
    EXPECT_TRUE(log.messages.empty());

    // The wheel alone needs a connected body.
    auto& wheel = Joint<WheelJoint2D>(own);
    EXPECT_EQ(nullptr, wheel.GetWorldJoint());
}

TEST_F(Joint2DTest, NoRigidbodyMeansNoJointAndJoiningItselfWarns)
{
    Kyvex::GameObject& bare = NewGameObject("Bare");
    auto& lonely = Add<DistanceJoint2D>(bare);
    // A joint needs a body on its own object. Without one nothing is built, and the component
    // simply has no world joint.
    EXPECT_EQ(nullptr, lonely.GetWorldJoint());
    EXPECT_EQ(0, World().GetJointCount());

    Rigidbody2D& own = Body("Selfish");
    LogCapture log;
    auto& hinge = Joint<HingeJoint2D>(own);
    hinge.m_ConnectedRigidBody = &own;
    // The hinge was tied to the ground when it was added, so this call has to remove that joint as
    // well as refuse the new one. The message names the object, while the logged ID is that of the
    // joint component.
    Rebuild(hinge);
    EXPECT_EQ(nullptr, hinge.GetWorldJoint());
    ASSERT_FALSE(log.messages.empty());
    EXPECT_EQ("Cannot create 2D joint on 'Selfish' as it connects to itself.\n", log.messages.back());
    EXPECT_EQ(hinge.GetInstanceID(), log.instanceIDs.back());
    EXPECT_EQ(0x200, log.modes.back());
}

TEST_F(Joint2DTest, RebuildsKeepTheHingeAndSliderReferenceAngleUntilDestruction)
{
    Rigidbody2D& own = Body("Own");
    TransformOf(*own.GetGameObject()).SetRotation(AboutZ(30.0f));
    auto& hinge = Joint<HingeJoint2D>(own);
    auto& slider = Joint<SliderJoint2D>(own);
    // Meant for hinges and sliders only, since a joint that is not revolute is cast to prismatic.
    // Without a world joint it returns NaN, which makes the EXPECT_NEAR calls below fail instead
    // of passing by chance.
    auto reference = [&](Joint2D& joint) {
        b2Joint* world = joint.GetWorldJoint();
        if (world && world->GetType() == e_revoluteJoint)
            return static_cast<b2RevoluteJoint*>(world)->GetReferenceAngle();
        return world ? static_cast<b2PrismaticJoint*>(world)->GetReferenceAngle() : kNaN;
    };
    // The reference is the angle of body B less that of body A, here the ground's 0 less 30.
    EXPECT_NEAR(-30.0f * kRadians, reference(hinge), 1e-5f);
    EXPECT_NEAR(-30.0f * kRadians, reference(slider), 1e-5f);

    // A script turns the body: the joints are rebuilt at the kept angle.
    TransformOf(*own.GetGameObject()).SetRotation(AboutZ(60.0f));
    // Measured afresh, the reference would now be −60. Keeping −30 means that the turn counts as
    // movement of the joint and not as its new zero.
    EXPECT_NEAR(-30.0f * kRadians, reference(hinge), 1e-5f);
    hinge.SetEnabled(false);
    EXPECT_EQ(nullptr, hinge.GetWorldJoint());
    hinge.SetEnabled(true);
    EXPECT_NEAR(-30.0f * kRadians, reference(hinge), 1e-5f);
    // The body leaves the world and both world joints go with it, so the reference angle can only
    // survive in the components.
    own.GetGameObject()->SetActive(false);
    EXPECT_EQ(0, World().GetJointCount());
    own.GetGameObject()->SetActive(true);
    EXPECT_NEAR(-30.0f * kRadians, reference(hinge), 1e-5f);
    EXPECT_NEAR(-30.0f * kRadians, reference(slider), 1e-5f);

    // A new hinge takes the current relative angle.
    DestroyObjectWithChecks(&hinge);
    auto& fresh = Joint<HingeJoint2D>(own);
    // The kept angle went with the destroyed component, so the new one measures 0 − 60.
    EXPECT_NEAR(-60.0f * kRadians, reference(fresh), 1e-5f);
}

TEST_F(Joint2DTest, ReleasingAConnectedBodyDestroysTheJointAndFreezeJointsAreSkipped)
{
    Rigidbody2D& own = Body("Own");
    Rigidbody2D& other = Body("Other", 2.0f, 0.0f);
    auto& distance = Joint<DistanceJoint2D>(own);
    distance.m_ConnectedRigidBody = &other;
    Rebuild(distance);
    ASSERT_NE(nullptr, distance.GetWorldJoint());
    // Frozen bodies carry joints without a component; moving one rebuilds
    // only the component's joint.
    own.SetConstraints(Rigidbody2D::kFreezePositionX);
    ASSERT_EQ(2, World().GetJointCount());
    TransformOf(*own.GetGameObject()).SetPosition(Vector3f(-1.0f, 0.0f, 0.0f));
    ASSERT_NE(nullptr, distance.GetWorldJoint());
    // The anchor at −1 shows that the joint was rebuilt at the new place. The count below stays at
    // 2, so the freeze joint was neither doubled nor lost.
    EXPECT_FLOAT_EQ(-1.0f, distance.GetWorldJoint()->WorldAnchorA().x);
    EXPECT_EQ(2, World().GetJointCount());
    // Box2D destroys a body's joints together with the body, so the component on the other side
    // has to let go of its pointer. The one joint left is the freeze on Own.
    other.GetGameObject()->SetActive(false);
    EXPECT_EQ(nullptr, distance.GetWorldJoint());
    EXPECT_EQ(1, World().GetJointCount());
}

TEST_F(Joint2DTest, ConsistencyChecksClampRangesAndResetNonFiniteAnchors)
{
    Rigidbody2D& own = Body("Own");
    auto& slider = Joint<SliderJoint2D>(own);
    // One bad coordinate resets the whole anchor: (NaN, 1) becomes (0, 0) and not (0, 1).
    slider.m_Anchor = Vector2f(kNaN, 1.0f);
    slider.m_ConnectedAnchor = Vector2f(2.0f, INFINITY);
    // The upper limit is raised to the lower one, from −1 to 2; the two are not swapped. A
    // negative motor force becomes 0.
    slider.m_TranslationLimits.m_LowerTranslation = 2.0f;
    slider.m_TranslationLimits.m_UpperTranslation = -1.0f;
    slider.m_Motor.m_MaximumMotorForce = -5.0f;
    slider.CheckConsistency();
    EXPECT_EQ(0.0f, slider.m_Anchor.x);
    EXPECT_EQ(0.0f, slider.m_Anchor.y);
    EXPECT_EQ(0.0f, slider.m_ConnectedAnchor.x);
    EXPECT_EQ(0.0f, slider.m_ConnectedAnchor.y);
    EXPECT_EQ(2.0f, slider.m_TranslationLimits.m_LowerTranslation);
    EXPECT_EQ(2.0f, slider.m_TranslationLimits.m_UpperTranslation);
    EXPECT_EQ(0.0f, slider.m_Motor.m_MaximumMotorForce);

    auto& distance = Joint<DistanceJoint2D>(own);
    // A distance of 0 is raised to 0.005, so a checked joint keeps a small positive length.
    distance.m_Distance = 0.0f;
    distance.CheckConsistency();
    EXPECT_EQ(0.005f, distance.m_Distance);
    auto& hinge = Joint<HingeJoint2D>(own);
    EXPECT_EQ(0.0f, hinge.m_AngleLimits.m_LowerAngle);
    EXPECT_EQ(359.0f, hinge.m_AngleLimits.m_UpperAngle);
    auto& wheel = Joint<WheelJoint2D>(own);
    wheel.m_Suspension.m_DampingRatio = 3.0f;
    wheel.CheckConsistency();
    EXPECT_EQ(1.0f, wheel.m_Suspension.m_DampingRatio);
}

// Older records: the joint base's old collision name, slider versions 1 and
// 2, wheel suspensions of version 1 with an axis vector.
struct StoredSlider
{
    // The stored values can stay the same from case to case, because the version alone changes how
    // the reader takes them.
    int version = 3;
    bool collideConnected = true;
    float angle = 90.0f;
    float motorSpeed = 180.0f;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(collideConnected, "m_CollideConnected");
        // Pads after the single-byte flag so that the next float starts on an aligned offset.
        transfer.Align();
        transfer.Transfer(angle, "m_Angle");
        JointMotor2D motor;
        motor.m_MotorSpeed = motorSpeed;
        transfer.Transfer(motor, "m_Motor");
    }
};

struct StoredSuspension
{
    Vector2f axis;
    static const char* GetTypeString() { return "JointSuspension2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // This version belongs to the nested record only. The wheel around it is written as
        // version 3, so the suspension is upgraded by its own number and not by that of its owner.
        transfer.SetVersion(1);
        float damping = 0.25f, frequency = 3.0f;
        transfer.Transfer(damping, "m_DampingRatio");
        transfer.Transfer(frequency, "m_Frequency");
        transfer.Transfer(axis, "m_LocalAxis");
    }
};

struct StoredWheel
{
    StoredSuspension suspension;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(suspension, "m_Suspension");
    }
};

TEST_F(Joint2DTest, OlderRecordsLoadUpgraded)
{
    // Each case stores the angle 90 and the speed 180. Version 1 loads the angle as 0; versions 1
    // and 2 turn the speed from degrees into radians, 180 into π; version 3 loads both unchanged.
    struct SliderCase
    {
        int version;
        float angle, motorSpeed;
    } const sliders[] = {{1, 0.0f, 3.1415927f}, {2, 90.0f, 3.1415927f}, {3, 90.0f, 180.0f}};
    for (const SliderCase& c : sliders)
    {
        SCOPED_TRACE(c.version);
        StoredSlider stored;
        stored.version = c.version;
        auto& slider = New<SliderJoint2D>();
        SafeReadWithRenames(stored, slider);
        EXPECT_TRUE(slider.m_EnableCollision);
        EXPECT_FLOAT_EQ(c.angle, slider.m_Angle);
        EXPECT_FLOAT_EQ(c.motorSpeed, slider.m_Motor.m_MotorSpeed);
    }
    // The axis vector becomes an angle in degrees: (1, 1) gives 45 and (−1, 0) gives 180. An axis
    // with NaN has no direction and gives 90, which is also where a new wheel's axis points.
    struct WheelCase
    {
        Vector2f axis;
        float angle;
    } const wheels[] = {{Vector2f(1, 1), 45.0f}, {Vector2f(kNaN, 1), 90.0f}, {Vector2f(-1, 0), 180.0f}};
    for (const WheelCase& c : wheels)
    {
        StoredWheel stored;
        stored.suspension.axis = c.axis;
        auto& wheel = New<WheelJoint2D>();
        SafeReadWithRenames(stored, wheel);
        EXPECT_FLOAT_EQ(c.angle, wheel.m_Suspension.m_Angle);
        EXPECT_EQ(0.25f, wheel.m_Suspension.m_DampingRatio);
        EXPECT_EQ(3.0f, wheel.m_Suspension.m_Frequency);
    }
}

TEST_F(Joint2DTest, HingeLimitsInEitherOrderAndMotorsDriveInTheWorld)
{
    // The limits 30 and −30 come in reverse order, and the world joint must receive them as −30 to
    // 30. At 180° a second a limit is reached in about 0.17 s, so after 2 s the joint rests
    // against the one its motor drives towards.
    struct Case
    {
        float lower, upper, speed;
        bool limits;
        float angle;  // degrees after 2 s, or NaN for "turning freely"
    } const cases[] = {
        {30.0f, -30.0f, 180.0f, true, 30.0f},
        {30.0f, -30.0f, -180.0f, true, -30.0f},
        {0.0f, 359.0f, 180.0f, false, kNaN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.speed);
        Rigidbody2D& own = Body("Wheel");
        auto& hinge = Joint<HingeJoint2D>(own);
        hinge.m_UseMotor = true;
        hinge.m_Motor.m_MotorSpeed = c.speed;
        hinge.m_UseLimits = c.limits;
        hinge.m_AngleLimits.m_LowerAngle = c.lower;
        hinge.m_AngleLimits.m_UpperAngle = c.upper;
        Rebuild(hinge);
        auto* revolute = static_cast<b2RevoluteJoint*>(hinge.GetWorldJoint());
        ASSERT_NE(nullptr, revolute);
        if (c.limits)
        {
            EXPECT_FLOAT_EQ(-30.0f * kRadians, revolute->GetLowerLimit());
            EXPECT_FLOAT_EQ(30.0f * kRadians, revolute->GetUpperLimit());
        }
        EXPECT_FLOAT_EQ(c.speed * kRadians, revolute->GetMotorSpeed());
        Steps(100);
        // The joint turns the ground (body B) relative to the wheel, so
        // the wheel itself turns the other way.
        if (std::isnan(c.angle))
            EXPECT_NEAR(-3.1415927f, own.GetBody()->GetAngularVelocity(), 1e-4f);
        else
            EXPECT_NEAR(c.angle * kRadians, revolute->GetJointAngle(), 0.04f);  // the solver's slop
        DestroyGameObjectHierarchy(*own.GetGameObject());
    }
}

TEST_F(Joint2DTest, SliderAndWheelAxesAndLimitsInTheWorld)
{
    Rigidbody2D& carriage = Body("Carriage");
    auto& slider = Joint<SliderJoint2D>(carriage);
    slider.m_Angle = 90.0f;
    slider.m_UseMotor = true;
    slider.m_Motor.m_MotorSpeed = 2.0f;
    slider.m_UseLimits = true;
    slider.m_TranslationLimits.m_LowerTranslation = 1.5f;
    slider.m_TranslationLimits.m_UpperTranslation = -1.0f;  // either order
    Rebuild(slider);
    // Rebuild has run the check, which raises the upper limit from −1 to 1.5. The pair is written
    // again and the joint made without the check, so that the reversed values reach it and it has
    // to order them itself, as −1 to 1.5.
    slider.m_TranslationLimits.m_LowerTranslation = 1.5f;  // unchecked: limits given in either order
    slider.m_TranslationLimits.m_UpperTranslation = -1.0f;
    slider.RecreateWorldJoint(true);
    auto* prismatic = static_cast<b2PrismaticJoint*>(slider.GetWorldJoint());
    ASSERT_NE(nullptr, prismatic);
    EXPECT_NEAR(0.0f, prismatic->GetLocalAxisA().x, 1e-6f);
    EXPECT_NEAR(1.0f, prismatic->GetLocalAxisA().y, 1e-6f);
    // Ten steps are 0.2 s, a way of 0.4 at speed 2, so the velocity is read well before the limit
    // stops the carriage.
    Steps(10);
    EXPECT_NEAR(-2.0f, carriage.GetBody()->GetLinearVelocity().y, 1e-3f);  // anchor B moves against the axis
    EXPECT_NEAR(0.0f, carriage.GetBody()->GetLinearVelocity().x, 1e-4f);
    // Another 4 s are ample to reach the limit. The translation is that of the ground relative to
    // the carriage, so +1.5 leaves the carriage itself at −1.5.
    Steps(200);
    EXPECT_NEAR(-1.5f, carriage.GetBody()->GetPosition().y, 0.01f);  // held at the upper limit, 1.5

    Rigidbody2D& car = Body("Car");
    Rigidbody2D& tyre = Body("Tyre", 1.0f, 0.0f);
    auto& wheel = Joint<WheelJoint2D>(car);
    wheel.m_ConnectedRigidBody = &tyre;
    // The wheel had no world joint until now, as it was added without a connected body. Its angle
    // is left at the default, which points the axis straight up.
    Rebuild(wheel);
    auto* world = static_cast<b2WheelJoint*>(wheel.GetWorldJoint());
    ASSERT_NE(nullptr, world);
    EXPECT_NEAR(0.0f, world->GetLocalAxisA().x, 1e-6f);
    EXPECT_NEAR(1.0f, world->GetLocalAxisA().y, 1e-6f);
}

TEST_F(Joint2DTest, DistanceJointHoldsRigidlyOrAsARope)
{
    for (bool rope : {false, true})
    {
        SCOPED_TRACE(rope);
        Rigidbody2D& weight = Body("Weight", 0.0f, -1.0f);
        weight.SetGravityScale(1.0f);
        auto& distance = Joint<DistanceJoint2D>(weight);
        // The weight starts 1 below the anchor and is to end at 2. A rigid joint must push it out,
        // while a rope has 1 of slack to use up first. Both move along y only, so the height alone
        // tells the distance.
        distance.m_Distance = 2.0f;
        distance.m_MaxDistanceOnly = rope;
        Rebuild(distance);
        ASSERT_NE(nullptr, distance.GetWorldJoint());
        // The same component makes either of two kinds of world joint, so a cast has to follow
        // m_MaxDistanceOnly.
        EXPECT_EQ(rope ? e_ropeJoint : e_distanceJoint, distance.GetWorldJoint()->GetType());
        // The ground anchor is the world origin; the weight starts 1 below.
        Steps(5);
        if (rope)
            EXPECT_LT(weight.GetBody()->GetPosition().y, -1.0f);  // falls freely within the rope
        else
            EXPECT_NEAR(-2.0f, weight.GetBody()->GetPosition().y, 0.05f);  // pushed out to the length
        // By now the rope has run taut, so both kinds hold the weight at the same height.
        Steps(200);
        EXPECT_NEAR(-2.0f, weight.GetBody()->GetPosition().y, 0.05f);
        DestroyGameObjectHierarchy(*weight.GetGameObject());
    }
}
} // namespace joint2d_tests

/*
 * Builds small 2D scenes around an effector, steps them by hand and compares contacts, forces,
 * velocities and poses with values worked out beforehand. A static box carries the effector,
 * dynamic bodies meet it, and each manager step lets the effector act on the contacts recorded so
 * far. Some tests call the effector's own step directly after one world step, so that they can
 * read an applied force before the solver uses it up. Loops that build a scene per case tear the
 * world down and set it up again, so that no contact or random state carries over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/Fixture.h"
#include "Runtime/Physics2D/World/Settings.h"
#include "Runtime/Physics2D/World/World.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"

namespace effector2d_tests
{
// A force of 10 on a body of mass 1 adds 10 × 0.02 = 0.2 to its speed in one step, which is the
// arithmetic behind the expected velocities.
constexpr float kDt = 0.02f;

class Effector2DTest : public Physics2DTest
{
protected:
    // A static (ground-body) box of the given size used by an effector of
    // type T on the same object.
    template<class T>
    T& EffectorBox(float x, float y, const Vector2f& size, bool trigger)
    {
        Kyvex::GameObject& gameObject = NewGameObject("Effector");
        TransformOf(gameObject).SetPosition(Vector3f(x, y, 0.0f));
        // The collider's fields are written directly, so Recreate has to follow for its fixture to
        // be built from them. The effector comes last, when the collider it works through is
        // already marked as used by one. With no Rigidbody2D on the object the fixture hangs on
        // the world's ground body, which is why contacts are later looked up there.
        auto& box = Add<BoxCollider2D>(gameObject);
        box.m_Size = size;
        box.m_IsTrigger = trigger;
        box.m_UsedByEffector = true;
        box.Recreate(false, nullptr);
        return Add<T>(gameObject);
    }
    // A dynamic unit box (a circle of radius `radius` when above 0).
    Rigidbody2D& Dynamic(float x, float y, float gravityScale = 0.0f, float radius = 0.0f, int layer = 0)
    {
        Kyvex::GameObject& gameObject = NewGameObject("Body");
        gameObject.SetLayer(layer);
        TransformOf(gameObject).SetPosition(Vector3f(x, y, 0.0f));
        Rigidbody2D& rigidbody = Add<Rigidbody2D>(gameObject);
        // Gravity is off unless a test asks for it, so a velocity read later comes from the
        // effector or from the test itself.
        rigidbody.SetGravityScale(gravityScale);
        // The circle needs Recreate because its radius changes after it is added; the box keeps
        // its default size and does not.
        if (radius > 0.0f)
        {
            auto& circle = Add<CircleCollider2D>(gameObject);
            circle.m_Radius = radius;
            circle.Recreate(false, nullptr);
        }
        else
            Add<BoxCollider2D>(gameObject);
        return rigidbody;
    }
    // The step length is set on each call, so it also holds after a test has gone through TearDown
    // and SetUp. A contact that begins during a step gets its first push in the next one, since
    // the effector acts on the contacts it already has.
    void Steps(int count)
    {
        time->SetFixedDeltaTime(kDt);
        for (int i = 0; i < count; ++i)
            manager->FixedUpdate();
    }
    // The world contact between the two bodies' fixtures, or null.
    static b2Contact* ContactOf(const b2Body* a, const b2Body* b)
    {
        // Either fixture may come first in a contact, so both orders match. The result may exist
        // without touching, because Box2D keeps contacts for pairs whose bounding boxes overlap; a
        // caller that cares must also ask IsTouching.
        for (b2Contact* c = World().GetContactList(); c; c = c->GetNext())
        {
            const b2Body* bodyA = c->GetFixtureA()->GetBody();
            const b2Body* bodyB = c->GetFixtureB()->GetBody();
            if ((bodyA == a && bodyB == b) || (bodyA == b && bodyB == a))
                return c;
        }
        return nullptr;
    }
    static b2Body* FindGround() { return Physics2DWorld::Get()->GetGroundBody(); }
};

TEST_F(Effector2DTest, EffectorRandomStartsFromTheSameSeedForEveryInstance)
{
    for (int instance = 0; instance < 2; ++instance)
    {
        // A fresh generator in each round must repeat the same values. Later tests build their
        // expected forces on the first one, 0.58414, so a change of seed or algorithm shifts those
        // too.
        EffectorRandom random;
        EXPECT_NEAR(0.58414f, random.Next(), 5e-6f);
        EXPECT_NEAR(0.58408f, random.Next(), 5e-6f);
        EXPECT_NEAR(0.67361f, random.Next(), 5e-6f);
    }
}

TEST_F(Effector2DTest, TheColliderMaskRefusesStaticCollidersAndOtherLayersBothWays)
{
    // With all mask bits set the static wall is still refused and only the layer 3 body counts,
    // giving 1 contact. With bit 3 cleared neither counts, giving 0. The last row has that same
    // mask switched off, and both touch, giving 2.
    struct Case
    {
        bool useMask;
        unsigned mask;
        bool staticTouches, layer3Touches;
    } const cases[] = {
        {true, 0xFFFFFFFFu, false, true},
        {true, ~(1u << 3), false, false},
        {false, ~(1u << 3), true, true},  // without the mask the layer matrix decides
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        auto& area = EffectorBox<AreaEffector2D>(0, 0, Vector2f(4, 4), true);
        // Moved onto a kinematic body of its own, so that it can meet the
        // static collider on the ground body at all.
        Add<Rigidbody2D>(*area.GetGameObject()).SetIsKinematic(true);
        area.m_UseColliderMask = c.useMask;
        area.m_ColliderMask = c.mask;
        Kyvex::GameObject& wall = NewGameObject("Wall");
        Add<BoxCollider2D>(wall);  // static, overlapping the trigger
        Rigidbody2D& body = Dynamic(1, 0, 0, 0, 3);
        Steps(1);
        const size_t expected = size_t(c.staticTouches) + size_t(c.layer3Touches);
        EXPECT_EQ(expected, area.GetContacts().size());
        // The filter gives one answer whichever fixture comes first.
        ContactFilter2D filter;
        // The filter is asked directly about the effector's fixture and the layer 3 body, so this
        // answer does not depend on the contacts the world happened to make.
        b2Fixture* own = static_cast<BoxCollider2D&>(*area.GetGameObject()->QueryComponentExact(BoxCollider2D::kClassID))
                             .GetFixtures()
                             .front();
        b2Fixture* other = body.GetBody()->GetFixtureList();
        EXPECT_EQ(c.layer3Touches, filter.ShouldCollide(own, other));
        EXPECT_EQ(c.layer3Touches, filter.ShouldCollide(other, own));
        // Colliders left over at the same place would add contacts to the next case's count. The
        // references taken above are dead after this.
        TearDown();
        SetUp();
    }
}

TEST_F(Effector2DTest, ADisabledAreaEffectorRecordsContactsAndPushesOnceEnabled)
{
    auto& area = EffectorBox<AreaEffector2D>(0, 0, Vector2f(4, 4), true);
    // Disabling stops the push but not the recording: three steps leave one record and no
    // velocity. The push can therefore start in the first step after enabling, without the contact
    // having to begin again.
    area.SetEnabled(false);
    Rigidbody2D& body = Dynamic(0, 0);
    Steps(3);
    ASSERT_EQ(1u, area.GetContacts().size());
    EXPECT_EQ(0.0f, body.GetVelocity().x);
    area.SetEnabled(true);
    Steps(1);
    EXPECT_NEAR(10.0f * kDt, body.GetVelocity().x, 1e-5f);  // magnitude 10 along angle 0, mass 1
    // The record ends with the contact.
    TransformOf(*body.GetGameObject()).SetPosition(Vector3f(20, 0, 0));
    Steps(1);
    EXPECT_TRUE(area.GetContacts().empty());

    // An effector destroyed while bodies touch its collider leaves nothing
    // behind that the next contacts would reach.
    TransformOf(*body.GetGameObject()).SetPosition(Vector3f(0, 0, 0));
    Steps(1);
    ASSERT_EQ(1u, area.GetContacts().size());
    Kyvex::GameObject& effectorObject = *area.GetGameObject();
    DestroyObjectWithChecks(&area);
    EXPECT_EQ(nullptr, effectorObject.QueryComponentOfClass(Effector2D::kClassID));
    TransformOf(*body.GetGameObject()).SetPosition(Vector3f(20, 0, 0));
    Steps(2);
    TransformOf(*body.GetGameObject()).SetPosition(Vector3f(0, 0, 0));
    // The body still drifts with the speed it gained earlier, so the check is for an unchanged
    // velocity and not for zero.
    const float velocity = body.GetVelocity().x;
    Steps(2);
    EXPECT_EQ(velocity, body.GetVelocity().x);
}

TEST_F(Effector2DTest, AreaEffectorAngleVariationAndDrag)
{
    auto& area = EffectorBox<AreaEffector2D>(0, 0, Vector2f(6, 6), true);
    // The object is turned by 90° and the force angle is 90° as well, so the push points along
    // 180°. A newly added effector takes its angle relative to its object.
    TransformOf(*area.GetGameObject()).SetRotation(AboutZ(90.0f));
    area.m_ForceAngle = 90.0f;
    area.m_ForceVariation = 5.0f;
    Rigidbody2D& first = Dynamic(-1, 0);
    Rigidbody2D& second = Dynamic(1, 0);
    // This step only makes the contacts. The effector had none to act on, so it has not drawn a
    // random value yet.
    Steps(1);
    ASSERT_EQ(2u, area.GetContacts().size());
    area.FixedStep(kDt);  // the generator's first value, 0.58414, for both records
    // 10 + 5 × 0.58414 is 12.9207. The force is read before any further world step, because Box2D
    // clears the gathered forces once it has stepped.
    const float magnitude = 10.0f + 5.0f * 0.58414f;
    for (Rigidbody2D* body : {&first, &second})
    {
        EXPECT_NEAR(-magnitude, body->GetBody()->GetForce().x, 1e-3f);  // 90° + 90°: along -x
        EXPECT_NEAR(0.0f, body->GetBody()->GetForce().y, 1e-3f);
    }

    // Drag divides a velocity by 1 + drag × step: 1 / (1 + 1 × 0.02) is about 0.98. The push made
    // in the same call does not disturb the result, since a force is only gathered on the body and
    // changes its velocity in the next world step.
    area.m_Drag = 1.0f;
    area.m_AngularDrag = 1.0f;
    first.GetBody()->SetLinearVelocity(b2Vec2(1.0f, 0.0f));
    first.GetBody()->SetAngularVelocity(1.0f);
    // With its rotation frozen the second body is passed over by the angular drag, so its angular
    // velocity stays exactly 1.
    second.SetConstraints(Rigidbody2D::kFreezeRotation);
    second.GetBody()->SetAngularVelocity(1.0f);
    area.FixedStep(kDt);
    EXPECT_FLOAT_EQ(1.0f / 1.02f, first.GetBody()->GetLinearVelocity().x);
    EXPECT_FLOAT_EQ(1.0f / 1.02f, first.GetBody()->GetAngularVelocity());
    EXPECT_EQ(1.0f, second.GetBody()->GetAngularVelocity());
}

// The manager steps an effector only while it has contacts: steps spent
// empty do not use up its random values, so the first push after a body
// enters takes the sequence's first value.
TEST_F(Effector2DTest, AnEffectorWithoutContactsIsNotStepped)
{
    auto& area = EffectorBox<AreaEffector2D>(0, 0, Vector2f(6, 6), true);
    area.m_ForceVariation = 5.0f;
    Rigidbody2D& body = Dynamic(20, 0);
    Steps(5);
    ASSERT_TRUE(area.GetContacts().empty());
    TransformOf(*body.GetGameObject()).SetPosition(Vector3f(0, 0, 0));
    // Stops at the very step that records the contact, so the step after the loop is the first
    // with something to push. The limit of five ends the wait if no contact comes, and the
    // assertion then reports it.
    for (int step = 0; step < 5 && area.GetContacts().empty(); ++step)
        Steps(1);
    ASSERT_EQ(1u, area.GetContacts().size());
    const float before = body.GetVelocity().x;
    Steps(1);
    // 12.9207 × 0.02 is 0.258414. Had the empty steps drawn values, a later number of the sequence
    // would decide the push.
    EXPECT_NEAR((10.0f + 5.0f * 0.58414f) * kDt, body.GetVelocity().x - before, 1e-4f);
}

TEST_F(Effector2DTest, PointEffectorFallsOffWithTheScaledDistance)
{
    // Distances are first multiplied by the scale 0.5. A distance of 4 becomes 2, so the inverse
    // square gives 10 / 4 and the inverse linear 10 / 2. A distance of 1.5 becomes 0.75, where 10
    // / 0.5625 would be about 17.8; the expected 10 means that a scaled distance below 1 counts as
    // 1. At 0 there is no direction to push in, hence no force.
    struct Case
    {
        UInt8 mode;
        float distance;
        float expected;  // x force on a body on the +x axis
    } const cases[] = {
        {PointEffector2D::kInverseSquared, 4.0f, 10.0f / 4.0f},
        {PointEffector2D::kInverseSquared, 1.5f, 10.0f},
        {PointEffector2D::kInverseLinear, 4.0f, 10.0f / 2.0f},
        {PointEffector2D::kConstant, 4.0f, 10.0f},
        {PointEffector2D::kInverseSquared, 0.0f, 0.0f},  // at the source, in every mode
        {PointEffector2D::kInverseLinear, 0.0f, 0.0f},
        {PointEffector2D::kConstant, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        auto& point = EffectorBox<PointEffector2D>(0, 0, Vector2f(12, 12), true);
        point.m_ForceMagnitude = 10.0f;  // pushes away from the source
        point.m_DistanceScale = 0.5f;
        point.m_ForceMode = c.mode;
        // The small circle lies fully inside the 12 × 12 box even at distance 4, as the edge is at
        // 6. Nothing pushes it during the first step, so the distance is still exact when
        // FixedStep uses it.
        Rigidbody2D& body = Dynamic(c.distance, 0, 0, 0.25f);
        Steps(1);
        ASSERT_EQ(1u, point.GetContacts().size());
        point.FixedStep(kDt);
        EXPECT_NEAR(c.expected, body.GetBody()->GetForce().x, 1e-4f);
        EXPECT_EQ(0.0f, body.GetBody()->GetForce().y);
        TearDown();
        SetUp();
    }
}

// An area effector of version 1 under the angle's old name, and a platform
// under the old names of its switches.
struct StoredArea
{
    float angle = 45.0f;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(angle, "m_ForceDirection");
    }
};

struct StoredPlatform
{
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Stored as false, one-way differs from what a new platform starts with, so an old name
        // that was not recognised would show in the loaded value.
        bool oneWay = false, sideFriction = true, sideBounce = true;
        transfer.Transfer(oneWay, "m_OneWay");
        transfer.Transfer(sideFriction, "m_SideFriction");
        transfer.Transfer(sideBounce, "m_SideBounce");
    }
};

TEST_F(Effector2DTest, OlderAreaAndPlatformRecordsLoad)
{
    StoredArea area;
    auto& loadedArea = New<AreaEffector2D>();
    SafeReadWithRenames(area, loadedArea);
    EXPECT_EQ(45.0f, loadedArea.m_ForceAngle);
    // The record holds no such flag. Reading version 1 turns it on, while a newly added effector
    // turns its angle with the object.
    EXPECT_TRUE(loadedArea.m_UseGlobalAngle);

    StoredPlatform platform;
    auto& loadedPlatform = New<PlatformEffector2D>();
    SafeReadWithRenames(platform, loadedPlatform);
    EXPECT_FALSE(loadedPlatform.m_UseOneWay);
    EXPECT_TRUE(loadedPlatform.m_UseSideFriction);
    EXPECT_TRUE(loadedPlatform.m_UseSideBounce);
}

// The height 0.75 is half the platform's thickness plus half the unit box, 0.25 + 0.5; from below
// the two meet at −0.75 in the same way. Platform leaves the one-way switch alone and so relies on
// its being on by default.
class PlatformTest : public Effector2DTest
{
protected:
    // A static 4 × 0.5 one-way platform at the origin; the unit box rests
    // on it at y = 0.75 plus both polygons' skins, less the slop the solver
    // leaves.
    static float RestHeight() { return 0.75f + 2.0f * b2PolygonRadius - b2LinearSlop; }
    // The arc, in degrees, decides from which directions the platform is solid: at 180 a box
    // passes from below and is held from above, at 360 it is stopped from below as well.
    PlatformEffector2D& Platform(float arc = 180.0f)
    {
        auto& platform = EffectorBox<PlatformEffector2D>(0, 0, Vector2f(4, 0.5f), false);
        platform.m_SurfaceArc = arc;
        return platform;
    }
    // Steps until the box rests, returning the highest y it reached.
    float Run(Rigidbody2D& box, int steps)
    {
        // Counting the starting height means that a box which only falls returns the height it
        // began at.
        float highest = box.GetBody()->GetPosition().y;
        for (int i = 0; i < steps; ++i)
        {
            Steps(1);
            highest = std::max(highest, box.GetBody()->GetPosition().y);
        }
        return highest;
    }
};

TEST_F(PlatformTest, ABoxDroppedFromAboveLandsAndRests)
{
    Platform();
    Rigidbody2D& box = Dynamic(0, 3, 1.0f);
    Run(box, 120);
    EXPECT_NEAR(RestHeight(), box.GetBody()->GetPosition().y, 0.01f);
}

TEST_F(PlatformTest, ABoxThrownFromBelowPassesThroughThenLandsOnTop)
{
    Platform();
    Rigidbody2D& box = Dynamic(0, -2, 1.0f);
    box.GetBody()->SetLinearVelocity(b2Vec2(0.0f, 10.0f));
    bool sawDisabled = false;
    for (int i = 0; i < 40; ++i)
    {
        Steps(1);
        // The platform has no body of its own, so its contact is found through the ground body.
        // Each touching step has to be refused, also while the box is halfway through; one step
        // with the contact enabled would let the solver push the box out.
        if (b2Contact* contact = ContactOf(box.GetBody(), FindGround()); contact && contact->IsTouching())
        {
            EXPECT_FALSE(contact->IsEnabled());
            EXPECT_TRUE(contact->IsKeptDisabled());
            sawDisabled = true;
        }
    }
    // The checks in the loop run only while the two touch, so without this the test would pass
    // even if no contact was ever found.
    EXPECT_TRUE(sawDisabled);
    EXPECT_GT(box.GetBody()->GetPosition().y, 0.75f);
    // The refusal belongs to the contact made from below and must not outlive it, or the box would
    // fall through on its way down.
    Run(box, 200);
    EXPECT_NEAR(RestHeight(), box.GetBody()->GetPosition().y, 0.01f);
}

TEST_F(PlatformTest, AnArcOf360RefusesNothing)
{
    Platform(360.0f);
    Rigidbody2D& box = Dynamic(0, -2, 1.0f);
    box.GetBody()->SetLinearVelocity(b2Vec2(0.0f, 10.0f));
    // The highest point of the whole run is compared and not the last one, because the box falls
    // away again after it hits the underside.
    EXPECT_LT(Run(box, 60), -0.7f);  // stopped under the platform
}

TEST_F(PlatformTest, SideContactsLoseFrictionUnlessSideFrictionIsOn)
{
    for (bool sideFriction : {false, true})
    {
        SCOPED_TRACE(sideFriction);
        // With one-way off, side friction alone decides the outcome. The wall's face is at x =
        // 0.5, so the unit box centred at 1.0 just meets it.
        auto& wall = EffectorBox<PlatformEffector2D>(0, 0, Vector2f(1, 20), false);
        wall.m_UseOneWay = false;
        wall.m_UseSideFriction = sideFriction;
        Rigidbody2D& box = Dynamic(1.0f, 0, 1.0f);
        for (int i = 0; i < 50; ++i)
        {
            // A force lasts for one step, so it is applied anew each time. At a friction of 0.4 it
            // can hold up to 40, well above the weight of mass 1 under ordinary gravity.
            box.AddForce(Vector2f(-100.0f, 0.0f), Rigidbody2D::kForce);  // pressed against the wall
            Steps(1);
        }
        if (sideFriction)
            EXPECT_GT(box.GetBody()->GetPosition().y, -0.1f);  // held by friction
        else
            EXPECT_LT(box.GetBody()->GetPosition().y, -1.0f);  // slides down
        TearDown();
        SetUp();
    }
}

// A scene of every effector kind, stepped; the same poses come out each run.
TEST_F(PlatformTest, SensorContactsAreSkippedAndTheSceneIsDeterministic)
{
    auto run = [&]() {
        auto& sensorPlatform = EffectorBox<PlatformEffector2D>(-5, 0, Vector2f(2, 2), true);
        auto& sensorSurface = EffectorBox<SurfaceEffector2D>(5, 0, Vector2f(2, 2), true);
        Platform();
        auto& point = EffectorBox<PointEffector2D>(0, 5, Vector2f(3, 3), true);
        // The variation makes the scene depend on random values, so equal runs also need equal
        // sequences. The faller starts at (0.3, 6), inside this field but off its centre, and so
        // gets a sideways force on its way to the platform.
        point.m_ForceVariation = 3.0f;
        Rigidbody2D& inPlatform = Dynamic(-5, 0);
        Rigidbody2D& inSurface = Dynamic(5, 0);
        Rigidbody2D& faller = Dynamic(0.3f, 6, 1.0f);
        Steps(30);
        // Sensor contacts have no manifold: neither effector acts on them.
        EXPECT_EQ(0.0f, inSurface.GetVelocity().x);
        EXPECT_EQ(1u, sensorSurface.GetContacts().size());
        b2Contact* contact = ContactOf(inPlatform.GetBody(), FindGround());
        EXPECT_TRUE(contact && contact->IsEnabled());
        (void)sensorPlatform;
        Steps(90);
        // The bit patterns are folded in, not rounded values, so a difference in the last bit
        // counts. The XOR and the multiplication by an odd number can both be undone, so runs that
        // differ in just one of the nine values cannot end in the same hash.
        unsigned hash = 2166136261u;
        for (Rigidbody2D* body : {&inPlatform, &inSurface, &faller})
            for (float value : {body->GetBody()->GetPosition().x, body->GetBody()->GetPosition().y,
                                body->GetBody()->GetAngle()})
            {
                unsigned bits;
                std::memcpy(&bits, &value, sizeof bits);
                hash = (hash ^ bits) * 16777619u;
            }
        TearDown();
        SetUp();
        return hash;
    };
    const unsigned first = run();
    EXPECT_EQ(first, run());
}

class SurfaceTest : public Effector2DTest
{
};

TEST_F(SurfaceTest, TheConveyorDrivesARestingBodyTowardsItsSpeed)
{
    auto& surface = EffectorBox<SurfaceEffector2D>(0, 0, Vector2f(40, 0.5f), false);
    surface.m_Speed = 2.0f;
    // Friction must be off before the first step, because a contact takes the setting when it
    // begins. Otherwise the static box would brake the body while the drive pulls it.
    surface.m_UseFriction = false;
    Rigidbody2D& box = Dynamic(0, 0.75f, 1.0f);
    Steps(1);
    ASSERT_EQ(1u, surface.GetContacts().size());
    // Clears what the first step left behind, so the next velocity comes from a single drive. It
    // closes a tenth of the gap to the speed 2: 0.1 × 2 = 0.2.
    box.GetBody()->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    surface.FixedStep(kDt);
    EXPECT_NEAR(0.2f, box.GetBody()->GetLinearVelocity().x, 1e-6f);
    EXPECT_EQ(0.0f, box.GetBody()->GetLinearVelocity().y);
    EXPECT_EQ(0.0f, box.GetBody()->GetAngularVelocity());  // driven at the centre of mass
    // Driven at the contact point instead, below the centre, it also turns.
    surface.m_UseContactForce = true;
    box.GetBody()->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    surface.FixedStep(kDt);
    // The impulse of 0.2 along +x acts about 0.5 below the centre, so its moment is 0.5 × 0.2 =
    // 0.1, positive and thus counter-clockwise.
    EXPECT_GT(box.GetBody()->GetAngularVelocity(), 0.0f);
    surface.m_UseContactForce = false;
    box.GetBody()->SetAngularVelocity(0.0f);
    // Each step leaves nine tenths of the gap, so after 100 steps a gap of 2 has shrunk to about
    // 0.00005.
    Steps(100);
    EXPECT_NEAR(2.0f, box.GetBody()->GetLinearVelocity().x, 1e-3f);
}

TEST_F(SurfaceTest, TheDriveConvergesForEveryTangent)
{
    const b2Vec2 tangents[] = {b2Vec2(1, 0), b2Vec2(-1, 0), b2Vec2(0, 1), b2Vec2(0, -1)};
    for (const b2Vec2& t : tangents)
    {
        // Gives each tangent a number of its own in the trace: 1, −1, 2 and −2.
        SCOPED_TRACE(t.x + 2 * t.y);
        b2Vec2 v(0.5f, 0.5f);
        b2Vec2 specified = v;  // the per-component form: J = (t.x (v* − v.x), t.y (v* − v.y)) × scale × M
        for (int i = 0; i < 200; ++i)
        {
            // For the tangent (−1, 0) the speed along it starts at −0.5, so the gap is 2.5 and the
            // first impulse is 0.25 towards −x. Each pass leaves 0.9 of the gap.
            const b2Vec2 j = SurfaceEffector2D::DriveImpulse(t, v, 2.0f, 0.1f, 1.0f);
            v = b2Vec2(v.x + j.x, v.y + j.y);
            specified = b2Vec2(specified.x + t.x * (2.0f - specified.x) * 0.1f,
                               specified.y + t.y * (2.0f - specified.y) * 0.1f);
        }
        EXPECT_NEAR(2.0f, b2Dot(v, t), 1e-4f);
        // The component across the tangent is not touched.
        EXPECT_NEAR(0.5f, t.x != 0.0f ? v.y : v.x, 1e-6f);
        // With the tangent (−1, 0) the per-component form turns x into 1.1x − 0.2, so its distance
        // from 2 grows by a tenth each pass, from 1.5 to far beyond 1000. With a positive tangent
        // it settles, and the sum ends near 2.5.
        const bool runsAway = t.x < 0.0f || t.y < 0.0f;
        EXPECT_EQ(runsAway, std::fabs(specified.x) + std::fabs(specified.y) > 1000.0f);
    }
}

TEST_F(SurfaceTest, FrictionAndBounceSwitchesActWhenAContactBegins)
{
    auto& surface = EffectorBox<SurfaceEffector2D>(0, 0, Vector2f(40, 0.5f), false);
    surface.m_UseFriction = false;
    surface.m_UseBounce = false;
    Rigidbody2D& box = Dynamic(0, 0.75f, 1.0f);
    Steps(1);
    b2Contact* contact = ContactOf(box.GetBody(), FindGround());
    ASSERT_NE(nullptr, contact);
    EXPECT_EQ(0.0f, contact->GetFriction());
    // The switch must not reach a contact already in progress. The box stays on the surface, so
    // the same pointer can be read again.
    surface.m_UseFriction = true;
    Steps(1);
    EXPECT_EQ(0.0f, contact->GetFriction());
    // A new contact takes the new setting.
    TransformOf(*box.GetGameObject()).SetPosition(Vector3f(0, 5, 0));
    Steps(1);
    TransformOf(*box.GetGameObject()).SetPosition(Vector3f(0, 0.75f, 0));
    Steps(1);
    // The earlier contact ended when the box was moved up to 5, so its pointer must not be used
    // any more and the new one is looked up.
    contact = ContactOf(box.GetBody(), FindGround());
    ASSERT_NE(nullptr, contact);
    EXPECT_NEAR(0.4f, contact->GetFriction(), 1e-6f);
}
} // namespace effector2d_tests

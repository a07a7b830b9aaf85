// Scenes through the fixed step that hold what a user sees of the
// simulation: a sleeping box falls in the step its support goes, shrinks
// or moves away; a jointed body stays where it was when its connected
// body is destroyed; a chain whose joints are connected after they were
// made keeps its links; balls of bounciness 1 keep their energy; a light
// pendulum keeps its length and swings with its period.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"

namespace
{
constexpr float kStep = 0.02f;  // the fixed step of the default time settings
constexpr float kGravity = 9.81f;

class PhysicsSceneTableTest : public PhysicsSceneTest
{
protected:
    // A box collider of size at position, with a body when dynamic.
    BoxCollider& Box(const Vector3f& position, const Vector3f& size, bool dynamic)
    {
        Kyvex::GameObject& gameObject = NewGameObject(dynamic ? "Box" : "Ground");
        TransformOf(gameObject).SetPosition(position);
        BoxCollider& box = Add<BoxCollider>(gameObject);
        box.SetSize(size);
        if (dynamic)
            Add<Rigidbody>(gameObject);
        return box;
    }
    Rigidbody& Ball(const Vector3f& position, float radius, PhysicMaterial* material = nullptr)
    {
        Kyvex::GameObject& gameObject = NewGameObject("Ball");
        TransformOf(gameObject).SetPosition(position);
        SphereCollider& sphere = Add<SphereCollider>(gameObject);
        sphere.SetRadius(radius);
        sphere.SetMaterial(material);
        return Add<Rigidbody>(gameObject);
    }
    static Rigidbody& BodyOf(Collider& collider)
    {
        return *collider.GetGameObject()->QueryComponent<Rigidbody>();
    }
    // A hinge about z on the body's game object, its anchor at the world
    // point, made unconnected: the connection comes later, as a script's.
    static Kyvex::HingeJoint& HingeAt(Rigidbody& body, const Vector3f& worldAnchor)
    {
        Kyvex::GameObject& gameObject = *body.GetGameObject();
        auto& hinge = *static_cast<Kyvex::HingeJoint*>(
            AddComponentUnchecked(gameObject, Kyvex::HingeJoint::kClassID, nullptr, nullptr));
        hinge.SetAxis(Vector3f(0, 0, 1));
        hinge.SetAnchor(TransformOf(gameObject).InverseTransformPoint(worldAnchor));
        return hinge;
    }
};

// The box has gone to sleep on its support; then the support goes in one
// of four ways, and the box falls in the very next step.
TEST_F(PhysicsSceneTableTest, ASleepingBoxFallsTheStepItsSupportGoes)
{
    struct Case
    {
        const char* name;
        std::function<void(BoxCollider&)> takeAway;
    };
    const Case cases[] = {
        {"destroyed", [](BoxCollider& ground) { DestroyObjectWithChecks(&ground); }},
        {"disabled", [](BoxCollider& ground) { ground.SetEnabled(false); }},
        {"moved away",
         [](BoxCollider& ground) {
             Transform& transform = TransformOf(*ground.GetGameObject());
             transform.SetPosition(transform.GetPosition() + Vector3f(0, 0, 10));
         }},
        {"shrunk", [](BoxCollider& ground) { ground.SetSize(Vector3f(4, 0.5f, 4)); }},
    };
    float x = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BoxCollider& ground = Box(Vector3f(x, 0, 0), Vector3f(4, 1, 4), false);
        Rigidbody& box = BodyOf(Box(Vector3f(x, 1, 0), Vector3f(1, 1, 1), true));
        x += 20.0f;
        Step(200);
        ASSERT_TRUE(box.IsSleeping());
        const float resting = box.GetPosition().y;
        c.takeAway(ground);
        Step();
        EXPECT_FALSE(box.IsSleeping());
        EXPECT_LT(box.GetPosition().y, resting - 0.5f * kGravity * kStep * kStep * 0.9f);
    }
}

// A box hangs on a fixed joint from a kinematic body; that body is
// destroyed, and the joint holds the box where it hung.
TEST_F(PhysicsSceneTableTest, AJointedBodyStaysWhereItWasWhenItsConnectedBodyIsDestroyed)
{
    Rigidbody& holder = BodyOf(Box(Vector3f(3, 4, 1), Vector3f(1, 1, 1), true));
    holder.SetIsKinematic(true);
    Rigidbody& box = BodyOf(Box(Vector3f(3, 2, 1), Vector3f(1, 1, 1), true));
    auto& joint = *static_cast<Kyvex::FixedJoint*>(
        AddComponentUnchecked(*box.GetGameObject(), Kyvex::FixedJoint::kClassID, nullptr, nullptr));
    joint.SetConnectedBody(&holder);
    joint.AwakeAfterLoad(0);
    Step(20);
    const Vector3f hung = box.GetPosition();
    DestroyObjectWithChecks(holder.GetGameObject());
    Step(50);
    EXPECT_NEAR(0.0f, Magnitude(box.GetPosition() - hung), 1e-3f);
}

// Ten links made in a horizontal line, each with a hinge at the centre of
// the link before it (the first at a world point), connected only after
// all of them exist; the chain falls and swings for six seconds.
TEST_F(PhysicsSceneTableTest, AChainConnectedLateKeepsItsLinks)
{
    constexpr int kLinks = 10;
    constexpr float kSpacing = 0.25f;
    const Vector3f top(0, 10, 0);
    std::vector<Rigidbody*> links;
    std::vector<Kyvex::HingeJoint*> hinges;
    for (int i = 0; i < kLinks; ++i)
    {
        links.push_back(&BodyOf(Box(top + Vector3f(kSpacing * float(i + 1), 0, 0), Vector3f(0.2f, 0.05f, 0.05f), true)));
        hinges.push_back(&HingeAt(*links.back(), top + Vector3f(kSpacing * float(i), 0, 0)));
    }
    for (int i = 1; i < kLinks; ++i)
    {
        hinges[size_t(i)]->SetConnectedBody(links[size_t(i - 1)]);
        hinges[size_t(i)]->AwakeAfterLoad(0);
    }
    float worst = 0.0f;
    for (int step = 0; step < 300; ++step)
    {
        Step();
        for (int i = 1; i < kLinks; ++i)
        {
            const float length = Magnitude(links[size_t(i)]->GetPosition() - links[size_t(i - 1)]->GetPosition());
            worst = std::max(worst, std::fabs(length - kSpacing) / kSpacing);
        }
    }
    EXPECT_LT(worst, 0.01f);
    EXPECT_LT(links.back()->GetPosition().y, top.y - 1.0f);  // it fell and hangs
}

// Two balls of bounciness 1 between two walls of bounciness 1, held to the
// x axis, meet head-on again and again (each between its wall and the
// other, never touching both at once): the kinetic energy never grows and
// stays within 2 % of where it started.
TEST_F(PhysicsSceneTableTest, BouncinessOneKeepsTheEnergyOfHeadOnBalls)
{
    PhysicMaterial& bouncy = New<PhysicMaterial>();
    bouncy.bounciness = 1.0f;
    bouncy.dynamicFriction = bouncy.staticFriction = 0.0f;
    bouncy.AwakeAfterLoad(0);
    for (float x : {-3.0f, 3.0f})
        Box(Vector3f(x, 0, 0), Vector3f(1, 4, 4), false).SetMaterial(&bouncy);
    Rigidbody* balls[2] = {&Ball(Vector3f(-1, 0, 0), 0.5f, &bouncy), &Ball(Vector3f(1, 0, 0), 0.5f, &bouncy)};
    for (Rigidbody* ball : balls)
    {
        ball->SetUseGravity(false);
        ball->SetAngularDrag(0.0f);
        ball->SetConstraints(Rigidbody::kFreezePositionY | Rigidbody::kFreezePositionZ | Rigidbody::kFreezeRotation);
    }
    balls[0]->SetVelocity(Vector3f(5, 0, 0));
    balls[1]->SetVelocity(Vector3f(-5, 0, 0));
    auto energy = [&] { return 0.5f * (SqrMagnitude(balls[0]->GetVelocity()) + SqrMagnitude(balls[1]->GetVelocity())); };
    const float start = energy();
    float least = start, most = start;
    int bounces = 0;
    float direction = balls[0]->GetVelocity().x;
    for (int step = 0; step < 3000 && bounces < 100; ++step)
    {
        Step();
        least = std::min(least, energy());
        most = std::max(most, energy());
        if ((balls[0]->GetVelocity().x > 0.0f) != (direction > 0.0f))
        {
            direction = balls[0]->GetVelocity().x;
            ++bounces;
        }
    }
    EXPECT_EQ(100, bounces);
    EXPECT_LE(most, start * (1.0f + 1e-5f));
    EXPECT_GE(least, start * 0.98f);
}

// A ball of radius 5 cm on a hinge 2 m above it, let go at 5 degrees: the
// hinge keeps the length and the swing has the period 2 pi sqrt(L / g).
TEST_F(PhysicsSceneTableTest, ALightPendulumKeepsItsLengthAndPeriod)
{
    constexpr float kLength = 2.0f;
    const float angle = 5.0f / 180.0f * 3.1415927f;
    const Vector3f pivot(0, 3, 0);
    Rigidbody& ball = Ball(pivot + kLength * Vector3f(std::sin(angle), -std::cos(angle), 0), 0.05f);
    HingeAt(ball, pivot);
    float worst = 0.0f, previousX = 0.0f, firstCrossing = -1.0f, lastCrossing = -1.0f;
    int crossings = 0;
    for (int step = 0; step < 600; ++step)
    {
        Step();
        const Vector3f offset = ball.GetPosition() - pivot;
        worst = std::max(worst, std::fabs(Magnitude(offset) - kLength) / kLength);
        const float time = float(step + 1) * kStep;
        if (step > 0 && (offset.x < 0.0f) != (previousX < 0.0f))
        {
            // When it passed the bottom, between the two steps.
            lastCrossing = time - kStep * offset.x / (offset.x - previousX);
            if (firstCrossing < 0.0f)
                firstCrossing = lastCrossing;
            ++crossings;
        }
        previousX = offset.x;
    }
    ASSERT_GE(crossings, 6);
    const float period = 2.0f * (lastCrossing - firstCrossing) / float(crossings - 1);
    const float expected = 2.0f * 3.1415927f * std::sqrt(kLength / kGravity);
    EXPECT_LT(worst, 0.01f);
    EXPECT_NEAR(expected, period, 0.02f * expected);
}
} // namespace

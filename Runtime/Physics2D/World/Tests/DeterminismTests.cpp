#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Physics2D/World/ChainShape.h"
#include "Runtime/Physics2D/World/EdgeShape.h"
#include "Runtime/Physics2D/World/FrictionJoint.h"
#include "Runtime/Physics2D/World/GearJoint.h"
#include "Runtime/Physics2D/World/MotorJoint.h"
#include "Runtime/Physics2D/World/MouseJoint.h"
#include "Runtime/Physics2D/World/PulleyJoint.h"
#include "Runtime/Physics2D/World/RevoluteJoint.h"
#include "Runtime/Physics2D/World/RopeJoint.h"
#include "Runtime/Physics2D/World/WeldJoint.h"
#include "Runtime/Physics2D/World/Tests/JointTestSupport.h"
#include "Runtime/Physics2D/World/Tests/SimulationTestSupport.h"

namespace
{
using namespace physics2d_test;

class DeterminismTest : public SimulationTest
{
};

struct Fnv1a
{
    void Add(const void* data, size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
        {
            hash ^= bytes[i];
            hash *= 0x100000001B3ull;
        }
    }
    void Add(float value) { Add(&value, sizeof(value)); }
    uint64_t hash = 0xCBF29CE484222325ull;
};

// The hash of every body's state and the contact count every 100 of 600
// steps.
std::vector<uint64_t> HashSteps(b2World& world, const std::vector<b2Body*>& bodies)
{
    std::vector<uint64_t> hashes;
    for (int step = 1; step <= 600; ++step)
    {
        world.Step(1.0f / 60.0f, 8, 3);
        if (step % 100 != 0)
            continue;
        Fnv1a fnv;
        for (const b2Body* body : bodies)
        {
            fnv.Add(body->GetPosition().x);
            fnv.Add(body->GetPosition().y);
            fnv.Add(body->GetAngle());
            fnv.Add(body->GetLinearVelocity().x);
            fnv.Add(body->GetLinearVelocity().y);
            fnv.Add(body->GetAngularVelocity());
            const unsigned char awake = body->IsAwake() ? 1 : 0;
            fnv.Add(&awake, 1);
        }
        const int contacts = world.GetContactCount();
        fnv.Add(&contacts, sizeof(contacts));
        hashes.push_back(fnv.hash);
    }
    return hashes;
}

// A chain of boxes on revolute joints hanging from a static body, starting
// out level, and a ball on a rope that falls until the rope is taut.
void AddChainAndRope(b2World& world, Owners& owners, std::vector<b2Body*>& bodies)
{
    b2Body* hook = AddBareBody(world, b2Vec2(50.0f, 15.0f));
    bodies.push_back(hook);
    b2Body* previous = hook;
    for (int i = 0; i < 10; ++i)
    {
        b2Body* link = AddBox(world, owners, b2Vec2(50.5f + i, 15.0f), 0.5f, 0.1f, 0.5f);
        b2RevoluteJointDef def;
        def.bodyA = previous;
        def.bodyB = link;
        def.localAnchorA = b2MulT(previous->GetTransform(), b2Vec2(50.0f + i, 15.0f));
        def.localAnchorB.Set(-0.5f, 0.0f);
        world.CreateJoint(&def);
        bodies.push_back(link);
        previous = link;
    }

    b2Body* ball = AddCircle(world, owners, b2Vec2(65.0f, 15.0f), 0.3f);
    b2RopeJointDef rope;
    rope.bodyA = hook;
    rope.bodyB = ball;
    rope.localAnchorA.Set(13.0f, 0.0f);
    rope.maxLength = 4.0f;
    world.CreateJoint(&rope);
    bodies.push_back(ball);
}

// A ground chain, a 20-row pyramid, a row of circles, a bullet shot at a thin
// edge, a box left alone that falls asleep, a revolute chain and a rope.
std::vector<uint64_t> RunScenario()
{
    auto world = MakeWorld();
    Owners owners;
    std::vector<b2Body*> bodies; // in creation order

    b2BodyDef groundDef;
    b2Body* ground = world->CreateBody(&groundDef);
    const b2Vec2 points[] = {{-40, 4}, {-30, 0}, {-10, 0}, {10, 0}, {30, 0}, {40, 4}};
    b2ChainShape chain;
    chain.CreateChain(points, 6);
    b2FixtureDef chainFixture;
    chainFixture.shape = &chain;
    chainFixture.friction = 0.6f;
    ground->CreateFixture(&chainFixture);
    b2EdgeShape thin;
    thin.Set(b2Vec2(25.0f, 0.0f), b2Vec2(25.0f, 6.0f));
    b2FixtureDef thinFixture;
    thinFixture.shape = &thin;
    ground->CreateFixture(&thinFixture);
    bodies.push_back(ground);

    const int rows = 20;
    for (int row = 0; row < rows; ++row)
        for (int i = 0; i < rows - row; ++i)
            bodies.push_back(AddBox(*world, owners,
                                    b2Vec2(-5.0f + (i - 0.5f * (rows - row - 1)) * 1.05f, 0.52f + row * 1.02f),
                                    0.5f, 0.5f));
    for (int i = 0; i < 8; ++i)
        bodies.push_back(AddCircle(*world, owners, b2Vec2(-25.0f + 1.3f * i, 3.0f + 0.7f * i), 0.4f, 0.5f));

    b2Body* bullet = AddBox(*world, owners, b2Vec2(12.0f, 2.0f), 0.1f, 0.1f, 0.2f);
    bullet->SetBullet(true);
    bullet->SetLinearVelocity(b2Vec2(400.0f, 10.0f));
    bodies.push_back(bullet);

    bodies.push_back(AddBox(*world, owners, b2Vec2(18.0f, 0.5f + 0.015f), 0.5f, 0.5f));
    AddChainAndRope(*world, owners, bodies);

    const std::vector<uint64_t> hashes = HashSteps(*world, bodies);
    // The bullet stopped at the thin edge, and the lone box sleeps.
    EXPECT_LT(bullet->GetPosition().x, 25.0f);
    EXPECT_FALSE(bodies[bodies.size() - 13]->IsAwake());
    EXPECT_TRUE(AllFinite(*world));
    return hashes;
}

// One joint of each of the further types: a welded arm, a puck held by
// friction, a body driven by a motor joint, one dragged by a mouse joint, a
// pulley pair and two geared discs.
std::vector<uint64_t> RunFurtherJointsScenario()
{
    auto world = MakeWorld();
    Owners owners;
    std::vector<b2Body*> bodies;
    b2Body* ground = AddBareBody(*world, b2Vec2(0.0f, 0.0f));
    bodies.push_back(ground);

    b2Body* arm = AddBox(*world, owners, b2Vec2(1.0f, 10.0f), 1.0f, 0.1f, 1.0f, 0.2f);
    b2WeldJointDef weld;
    weld.bodyA = ground;
    weld.bodyB = arm;
    weld.localAnchorA.Set(0.0f, 10.0f);
    weld.localAnchorB.Set(-1.0f, 0.0f);
    weld.frequencyHz = 3.0f;
    weld.dampingRatio = 0.2f;
    world->CreateJoint(&weld);
    bodies.push_back(arm);

    b2Body* puck = AddCircle(*world, owners, b2Vec2(5.0f, 10.0f), 0.3f);
    puck->SetLinearVelocity(b2Vec2(4.0f, 2.0f));
    puck->SetAngularVelocity(5.0f);
    b2FrictionJointDef friction;
    friction.bodyA = ground;
    friction.bodyB = puck;
    friction.localAnchorA.Set(5.0f, 10.0f);
    friction.maxForce = 8.0f;
    friction.maxTorque = 1.0f;
    world->CreateJoint(&friction);
    bodies.push_back(puck);

    b2Body* driven = AddBox(*world, owners, b2Vec2(10.0f, 10.0f), 0.4f, 0.4f);
    b2MotorJointDef motor;
    motor.bodyA = ground;
    motor.bodyB = driven;
    motor.linearOffset.Set(12.0f, 12.0f);
    motor.angularOffset = 1.0f;
    motor.maxForce = 50.0f;
    motor.maxTorque = 5.0f;
    motor.correctionFactor = 0.3f;
    world->CreateJoint(&motor);
    bodies.push_back(driven);

    b2Body* dragged = AddBox(*world, owners, b2Vec2(15.0f, 10.0f), 0.5f, 0.3f, 2.0f);
    b2MouseJointDef mouse;
    mouse.bodyA = ground;
    mouse.bodyB = dragged;
    mouse.target.Set(15.2f, 10.1f);
    mouse.maxForce = 200.0f;
    mouse.frequencyHz = 4.0f;
    mouse.dampingRatio = 0.5f;
    static_cast<b2MouseJoint*>(world->CreateJoint(&mouse))->SetTarget(b2Vec2(17.0f, 12.0f));
    bodies.push_back(dragged);

    b2Body* left = AddBox(*world, owners, b2Vec2(20.0f, 5.0f), 0.3f, 0.3f, 2.0f);
    b2Body* right = AddBox(*world, owners, b2Vec2(24.0f, 6.0f), 0.3f, 0.3f, 1.0f);
    b2PulleyJointDef pulley;
    pulley.bodyA = left;
    pulley.bodyB = right;
    pulley.groundAnchorA.Set(20.0f, 10.0f);
    pulley.groundAnchorB.Set(24.0f, 10.0f);
    pulley.lengthA = 5.0f;
    pulley.lengthB = 4.0f;
    pulley.ratio = 1.5f;
    world->CreateJoint(&pulley);
    bodies.push_back(left);
    bodies.push_back(right);

    b2Body* discA = AddCircle(*world, owners, b2Vec2(30.0f, 10.0f), 1.0f);
    b2Body* discB = AddCircle(*world, owners, b2Vec2(33.0f, 10.0f), 0.5f);
    discA->SetAngularVelocity(2.0f);
    b2RevoluteJointDef hingeA;
    hingeA.bodyA = ground;
    hingeA.bodyB = discA;
    hingeA.localAnchorA.Set(30.0f, 10.0f);
    b2RevoluteJointDef hingeB = hingeA;
    hingeB.bodyB = discB;
    hingeB.localAnchorA.Set(33.0f, 10.0f);
    b2GearJointDef gear;
    gear.joint1 = world->CreateJoint(&hingeA);
    gear.joint2 = world->CreateJoint(&hingeB);
    gear.ratio = 2.0f;
    world->CreateJoint(&gear);
    bodies.push_back(discA);
    bodies.push_back(discB);

    const std::vector<uint64_t> hashes = HashSteps(*world, bodies);
    EXPECT_TRUE(AllFinite(*world));
    return hashes;
}

// Recorded on Debian 12 (g++ 12, glibc's libm); the library is built
// without contracted or fast floating-point arithmetic, so the release and
// sanitizer builds agree. Change them only with a stated reason (the first
// scenario's were re-recorded when it gained its revolute chain and rope,
// and when the position solve began to push a contact's points together).
const std::vector<uint64_t> kGolden = {
    0xBB07E06DF3B83248ull, 0x041B7D044384B1F8ull, 0xA6C2FF3AF9880551ull,
    0x6191113F607FBCD5ull, 0xB41B14F335258172ull, 0x702038233795B336ull,
};

const std::vector<uint64_t> kFurtherJointsGolden = {
    0x3B12F17021558C91ull, 0x93586ED9B6B368CEull, 0xBFBDE0890069F2F8ull,
    0xE080B052DFE232EEull, 0x5F1ADC6EC8FE55BEull, 0x85652E1866C51648ull,
};

TEST_F(DeterminismTest, TheScenarioMatchesItsGoldenHashesEveryTime)
{
    const std::vector<uint64_t> first = RunScenario();
    EXPECT_EQ(kGolden, first);

    // Another world made and destroyed in between changes nothing.
    {
        auto other = MakeWorld();
        Owners owners;
        AddGround(*other);
        for (int i = 0; i < 30; ++i)
            AddBox(*other, owners, b2Vec2(0.3f * i, 1.0f + i), 0.5f, 0.5f);
        StepMany(*other, 50);
    }
    EXPECT_EQ(first, RunScenario());
}

TEST_F(DeterminismTest, TheFurtherJointsScenarioMatchesItsGoldenHashesEveryTime)
{
    const std::vector<uint64_t> first = RunFurtherJointsScenario();
    EXPECT_EQ(kFurtherJointsGolden, first);
    EXPECT_EQ(first, RunFurtherJointsScenario());
}
} // namespace

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Physics2D/World/ChainShape.h"
#include "Runtime/Physics2D/World/EdgeShape.h"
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

// A ground chain, a 20-row pyramid, a row of circles, a bullet shot at a thin
// edge, and a box left alone that falls asleep; the hash of every body's
// state and the contact count every 100 of 600 steps.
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

    std::vector<uint64_t> hashes;
    for (int step = 1; step <= 600; ++step)
    {
        world->Step(1.0f / 60.0f, 8, 3);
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
        const int contacts = world->GetContactCount();
        fnv.Add(&contacts, sizeof(contacts));
        hashes.push_back(fnv.hash);
    }
    // The bullet stopped at the thin edge, and the lone box sleeps.
    EXPECT_LT(bullet->GetPosition().x, 25.0f);
    EXPECT_FALSE(bodies.back()->IsAwake());
    return hashes;
}

// Recorded on Debian 12 (g++ 12, glibc's libm); the library is built
// without contracted or fast floating-point arithmetic, so the release and
// sanitizer builds agree. Change them only with a stated reason.
const std::vector<uint64_t> kGolden = {
    0x1149B4938AD9A462ull, 0x4886DE0EFE725839ull, 0xCCF795114B70A6E3ull,
    0xCCF795114B70A6E3ull, 0xCCF795114B70A6E3ull, 0xCCF795114B70A6E3ull,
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
} // namespace

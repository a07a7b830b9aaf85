/*
 * Runs WorldParticleCollider against a raycast service that records its rays and knows one floor
 * at height 0 on layer 3. The tests set the collider's fields, pass one particle through Collide
 * and look at the survivor, the recorded rays or the messages heard. info belongs to the fixture,
 * so its space setting and bounds carry over between calls within a test.
 */
#include "Runtime/Particles/Legacy/Tests/LegacyParticleTestSupport.h"

namespace
{
class WorldColliderTest : public LegacyParticleTest
{
protected:
    void SetUp() override
    {
        LegacyParticleTest::SetUp();
        SetIRaycast(&raycast);
        floorObject = &NewGameObject("CollisionProbe");
        raycast.floors.push_back({0.0f, 3, floorObject});
        particleObject = &NewGameObject("EllipsoidParticleEmitter", "WorldParticleCollider", "CollisionProbe");
        collider = &Get<WorldParticleCollider>(*particleObject);
        info.useWorldSpace = true;
    }
    // A particle that has just stepped 0.2 below y = 0.1 at 10 per second.
    static LegacyParticle Falling(float size = 0.2f)
    {
        LegacyParticle p{};
        p.position = Vector3f(0, -0.1f, 0);
        p.velocity = Vector3f(0, -10, 0);
        p.size = size;
        p.energy = p.startEnergy = 1.0f;
        return p;
    }
    // Works on a copy and returns the survivors, so an empty result means that the particle died.
    // The 0.02 s step matches the 0.2 that Falling has just covered.
    std::vector<LegacyParticle> Collide(const LegacyParticle& particle)
    {
        std::vector<LegacyParticle> particles{particle};
        collider->UpdateCollider(particles, info, 0.02f);
        return particles;
    }

    Kyvex::GameObject* floorObject = nullptr;
    Kyvex::GameObject* particleObject = nullptr;
    WorldParticleCollider* collider = nullptr;
    LegacyParticleUpdateInfo info;
};

TEST_F(WorldColliderTest, AParticleAtRestIsNeverTested)
{
    // A step of length 0 is passed over before the cast, so the service counts none.
    LegacyParticle resting = Falling();
    resting.velocity = Vector3f(0, 0, 0);
    EXPECT_EQ(Collide(resting).size(), 1u);
    EXPECT_EQ(raycast.casts, 0);
}

TEST_F(WorldColliderTest, ABounceMirrorsDampsAndLiftsOffTheSurface)
{
    const std::vector<LegacyParticle> after = Collide(Falling(0.2f));
    ASSERT_EQ(after.size(), 1u);
    // -10 * 0.5 = -5 is mirrored to +5, and the centre ends 0.51 * 0.2 = 0.102 above the floor.
    EXPECT_NEAR(after[0].velocity.y, 5.0f, 1e-5f);
    EXPECT_NEAR(after[0].position.y, 0.51f * 0.2f, 1e-6f);
    ASSERT_EQ(raycast.rays.size(), 1u);
    EXPECT_NEAR(raycast.rays[0].first.origin.y, 0.1f, 1e-6f) << "cast from one step back";
    EXPECT_NEAR(raycast.rays[0].second, 0.1f + 0.2f, 1e-6f) << "half the size plus the step";
    EXPECT_NEAR(info.bounds.m_Max.y, 0.51f * 0.2f, 1e-6f);
}

TEST_F(WorldColliderTest, SpentOrSlowParticlesDieAtTheHit)
{
    struct Row
    {
        const char* what;
        float bounce, minKill, energyLoss;
        size_t survivors;
    };
    // Squared speeds are compared: row one has 0 < 0.01 and dies, row three has 25 against 24.01
    // and lives with 0.5 energy left. Row two ends at 1 - 2 = -1.
    const Row rows[] = {
        {"bounce 0 is slower than the kill speed", 0.0f, 0.1f, 0.0f, 0},
        {"the hit takes more life than is left", 0.5f, 0.0f, 2.0f, 0},
        {"fast enough and alive", 0.5f, 4.9f, 0.5f, 1},
    };
    for (const Row& row : rows)
    {
        collider->m_BounceFactor = row.bounce;
        collider->m_MinKillVelocity = row.minKill;
        collider->m_CollisionEnergyLoss = row.energyLoss;
        EXPECT_EQ(Collide(Falling()).size(), row.survivors) << row.what;
    }
}

TEST_F(WorldColliderTest, LayersOutsideTheMaskArePassedThrough)
{
    collider->m_CollidesWith = ~(1u << 3);
    const std::vector<LegacyParticle> after = Collide(Falling());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].velocity, Vector3f(0, -10, 0));
    // The ray is still cast; the mask passed along with it rules the floor out.
    EXPECT_EQ(raycast.casts, 1);
}

TEST_F(WorldColliderTest, BothObjectsHearOfTheCollisionBeforeTheParticleDies)
{
    collider->m_SendCollisionMessage = true;
    collider->m_CollisionEnergyLoss = 5.0f;
    std::vector<std::pair<Kyvex::GameObject*, Kyvex::GameObject*>> heard;
    LegacyCollisionHook() = [&](Kyvex::GameObject& receiver, Kyvex::GameObject* other) {
        heard.emplace_back(&receiver, other);
    };
    EXPECT_TRUE(Collide(Falling()).empty());
    using Pair = std::pair<Kyvex::GameObject*, Kyvex::GameObject*>;
    // The particle's own object hears first, then the floor. Both messages arrive although the
    // loss of 5 exceeds the life of 1.
    EXPECT_EQ(heard, (std::vector<Pair>{{particleObject, floorObject}, {floorObject, particleObject}}));
}

TEST_F(WorldColliderTest, LocalSpaceParticlesBounceInWorldSpace)
{
    info.useWorldSpace = false;
    TransformOf(*particleObject).SetPosition(Vector3f(0, 5, 0));
    LegacyParticle p = Falling();
    // -5.1 under an object at height 5 is world height -0.1, as in the other tests; the result,
    // 0.102 - 5 = -4.898, is local again.
    p.position = Vector3f(0, -5.1f, 0);
    const std::vector<LegacyParticle> after = Collide(p);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NEAR(after[0].position.y, 0.51f * 0.2f - 5.0f, 1e-5f);
    EXPECT_NEAR(after[0].velocity.y, 5.0f, 1e-5f);
}
} // namespace

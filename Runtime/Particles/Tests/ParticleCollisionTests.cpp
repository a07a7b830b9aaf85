// The collision module: a floor plane's responses, planes in the emitter's
// space, a fake physics world answering batch casts against analytic
// colliders, the ray budget with the plane cache, events for the messages
// and collision sub-emitters.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Particles/ParticleSystemManager.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"

namespace
{
// A world of one floor at y = 0, made of two colliders of one body: x < 0
// is collider 101, x >= 0 collider 102, both of body 500. Answers batches
// from any number of threads at once.
class FakeFloorWorld : public IRaycast
{
public:
    size_t BatchIntersect(const dynamic_array<RaySegment>& segments, dynamic_array<RaySegmentHit>& hits, uint32_t mask,
                          bool staticOnly, int) const override
    {
        calls.fetch_add(1);
        rays.fetch_add(segments.size());
        size_t found = 0;
        for (size_t k = 0; k < segments.size(); ++k)
        {
            const RaySegment& s = segments[k];
            if (!(s.from.y > 0.0f && s.to.y <= 0.0f))
                continue;
            const float t = s.from.y / (s.from.y - s.to.y);
            const Vector3f point = s.from + (s.to - s.from) * t;
            hits.push_back(RaySegmentHit{int(k), Vector3f(point.x, 0.0f, point.z), normal, point.x < 0.0f ? 101 : 102,
                                         500});
            ++found;
        }
        return found;
    }
    Vector3f normal{0.0f, 1.0f, 0.0f};
    mutable std::atomic<size_t> calls{0};
    mutable std::atomic<size_t> rays{0};
};

class ParticleCollisionTest : public ParticleTest
{
protected:
    void TearDown() override
    {
        if (GetIRaycast() == &world)
            SetIRaycast(nullptr);
        ParticleTest::TearDown();
    }

    // A playing system that emits nothing by itself, in local space at
    // `position`, with the collision module on.
    ParticleSystem& Colliding(int type, const Vector3f& position = Vector3f::zero, const Configure& configure = {})
    {
        ParticleSystem& system = NewPlainSystem(0.0f, 10.0f, 0.0f, [&](ParticleSystem& s) {
            s.GetCollisionModule().enabled = true;
            s.GetCollisionModule().type = type;
            if (configure)
                configure(s);
        });
        TransformOf(system).SetPosition(position);
        system.Play();
        return system;
    }

    // A floor transform at the origin (up is +y).
    Transform& Floor()
    {
        Kyvex::GameObject& gameObject = CreateGameObject("Floor", "Transform", nullptr);
        gameObjects.push_back(gameObject.GetInstanceID());
        return *static_cast<Transform*>(gameObject.QueryTransform());
    }

    // One particle, in the system's space, aged `age` percent of 10 s.
    static void Place(ParticleSystem& system, const Vector3f& position, const Vector3f& velocity, float age = 0.0f)
    {
        ParticleBuffer& buffer = system.GetParticles();
        const size_t i = buffer.GetParticleCount();
        buffer.SetSize(i + 1);
        buffer.position[i] = position;
        buffer.velocity[i] = velocity;
        buffer.animatedVelocity[i] = Vector3f::zero;
        buffer.agePercent[i] = age;
        buffer.invStartLifetime[i] = 0.1f;
        buffer.randomSeed[i] = 1;
        buffer.rotation[i] = 0.0f;
        buffer.size[i] = 1.0f;
    }

    FakeFloorWorld world;
};

bool Near(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
{
    return Magnitude(a - b) <= tolerance;
}
} // namespace

// One step of 0.02 s from 0.015 above the floor, moving (1, -1, 0): the
// particle crosses the floor in this step.
TEST_F(ParticleCollisionTest, FloorPlaneResponses)
{
    struct Case
    {
        const char* name;
        float bounce, dampen, energyLoss, minKillSpeed, age;
        bool survives;
        Vector3f velocity;
    };
    const Case cases[] = {
        {"mirror at 45 degrees, same speed", 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, true, {1.0f, 1.0f, 0.0f}},
        {"no bounce slides", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true, {1.0f, 0.0f, 0.0f}},
        {"half bounce", 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, true, {1.0f, 0.5f, 0.0f}},
        {"full damping stops", 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, true, {0.0f, 0.0f, 0.0f}},
        {"full damping and a kill speed kill", 1.0f, 1.0f, 0.0f, 0.1f, 0.0f, false, {}},
        {"half the life lost at 60 % kills", 1.0f, 0.0f, 0.5f, 0.0f, 60.0f, false, {}},
        {"no loss at 60 % lives", 1.0f, 0.0f, 0.0f, 0.0f, 60.0f, true, {1.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        Transform& floor = Floor();
        ParticleSystem& system = Colliding(0, Vector3f::zero, [&](ParticleSystem& s) {
            CollisionModule& m = s.GetCollisionModule();
            m.planes[0] = &floor;
            m.bounce = c.bounce;
            m.dampen = c.dampen;
            m.energyLossOnCollision = c.energyLoss;
            m.minKillSpeed = c.minKillSpeed;
            m.collisionMessages = true;
        });
        Place(system, Vector3f(0.0f, 0.015f, 0.0f), Vector3f(1.0f, -1.0f, 0.0f), c.age);
        Frame(system, 0.02f);
        ASSERT_EQ(system.GetParticleCount(), c.survives ? 1u : 0u) << c.name;
        if (c.survives)
        {
            EXPECT_TRUE(Near(system.GetParticles().velocity[0], c.velocity)) << c.name;
            EXPECT_GE(system.GetParticles().position[0].y, 0.01f - 1e-5f) << c.name;
        }
        // Planes are no colliders: no events, messages or not.
        EXPECT_TRUE(system.GetParticles().collisionEvents[0].empty()) << c.name;
        EXPECT_TRUE(system.GetParticles().collisionEvents[1].empty()) << c.name;
        TearDown();
        SetUp();
    }
}

// Particles that die on impact, among others that miss: each death moves the
// last particle into the dead one's slot, where it is answered next (the
// last two particles here both hit). Exactly the missing ones survive, with
// transform planes and with exact world queries.
TEST_F(ParticleCollisionTest, ParticlesKilledOnImpactLeaveExactlyTheMissingOnes)
{
    const bool hitsFloor[] = {true, false, true, true, false, true, true, true, true};
    for (const int type : {0, 1})
    {
        Transform& floor = Floor();
        ParticleSystem& system = Colliding(type, Vector3f::zero, [&](ParticleSystem& s) {
            s.GetCollisionModule().planes[0] = &floor;
            s.GetCollisionModule().minKillSpeed = 1000.0f;
        });
        SetIRaycast(&world);
        std::vector<float> missing;
        for (size_t k = 0; k < std::size(hitsFloor); ++k)
        {
            const float marker = float(k);
            Place(system, Vector3f(marker, hitsFloor[k] ? 0.015f : 1.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
            if (!hitsFloor[k])
                missing.push_back(marker);
        }
        Frame(system, 0.02f);
        std::vector<float> survivors;
        for (size_t i = 0; i < system.GetParticleCount(); ++i)
            survivors.push_back(system.GetParticles().position[i].x);
        std::sort(survivors.begin(), survivors.end());
        EXPECT_EQ(missing, survivors) << "type " << type;
        TearDown();
        SetUp();
    }
}

TEST_F(ParticleCollisionTest, PlanesThatDoNotResolveChangeNothing)
{
    Transform& floor = Floor();
    ParticleSystem& system = Colliding(0, Vector3f::zero, [&](ParticleSystem& s) { s.GetCollisionModule().planes[1] = &floor; });
    DestroyGameObjectHierarchy(*floor.GetGameObject());
    Place(system, Vector3f(0.0f, 0.015f, 0.0f), Vector3f(1.0f, -1.0f, 0.0f));
    Frame(system, 0.02f);
    ASSERT_EQ(system.GetParticleCount(), 1u);
    EXPECT_TRUE(Near(system.GetParticles().position[0], Vector3f(0.02f, -0.005f, 0.0f)));
    EXPECT_TRUE(Near(system.GetParticles().velocity[0], Vector3f(1.0f, -1.0f, 0.0f)));
}

// The emitter stands 5 above the world floor, simulating in its own space:
// the plane is carried into that space, and the particle stays above the
// floor in the world.
TEST_F(ParticleCollisionTest, LocalSpaceKeepsPlanesInTheEmittersSpace)
{
    Transform& floor = Floor();
    ParticleSystem& system =
        Colliding(0, Vector3f(0.0f, 5.0f, 0.0f), [&](ParticleSystem& s) { s.GetCollisionModule().planes[0] = &floor; });
    TransformOf(system).SetLocalRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), float(M_PI)));
    // Upside down: local +y points down the world, so the floor is 5 up.
    Place(system, Vector3f(0.0f, 4.985f, 0.0f), Vector3f(1.0f, 1.0f, 0.0f));
    Frame(system, 0.02f);
    ASSERT_EQ(system.GetCollisionModule().GetFramePlaneCount(), 0); // released after the frame
    ASSERT_EQ(system.GetParticleCount(), 1u);
    EXPECT_TRUE(Near(system.GetParticles().velocity[0], Vector3f(1.0f, -1.0f, 0.0f)));
    EXPECT_LE(system.GetParticles().position[0].y, 4.99f + 1e-5f);
}

TEST_F(ParticleCollisionTest, WorldQueriesAndEventsAreInWorldSpaceAndResultsInTheEmitters)
{
    SetIRaycast(&world);
    ParticleSystem& system = Colliding(1, Vector3f(0.0f, 5.0f, 0.0f), [](ParticleSystem& s) {
        s.GetCollisionModule().collisionMessages = true;
    });
    // World y 0.015 and 0.015, on either collider of the one body.
    Place(system, Vector3f(-1.0f, -4.985f, 0.0f), Vector3f(1.0f, -1.0f, 0.0f));
    Place(system, Vector3f(1.0f, -4.985f, 0.0f), Vector3f(1.0f, -1.0f, 0.0f));
    Frame(system, 0.02f);
    ASSERT_EQ(world.rays.load(), 2u);
    ASSERT_EQ(system.GetParticleCount(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(Near(system.GetParticles().velocity[i], Vector3f(1.0f, 1.0f, 0.0f))) << i;
        EXPECT_GE(system.GetParticles().position[i].y, -5.0f) << i;
    }
    const ParticleBuffer& buffer = system.GetParticles();
    const auto& events = buffer.collisionEvents[buffer.currentCollisionEventList];
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].colliderInstanceID, 101);
    EXPECT_EQ(events[1].colliderInstanceID, 102);
    for (const ParticleCollisionEvent& event : events)
    {
        EXPECT_EQ(event.bodyInstanceID, 500);
        EXPECT_NEAR(event.point.y, 0.00001f, 1e-5f);
        EXPECT_TRUE(Near(event.normal, Vector3f(0.0f, 1.0f, 0.0f)));
        EXPECT_TRUE(Near(event.velocity, Vector3f(1.0f, -1.0f, 0.0f)));
    }
}

TEST_F(ParticleCollisionTest, TheColliderWordPacksTheExactFlagInBitZero)
{
    EXPECT_EQ(PackCollisionColliderID(5, true), 11u);
    EXPECT_EQ(PackCollisionColliderID(5, false), 10u);
    EXPECT_EQ(PackCollisionColliderID(-1, true), 0xFFFFFFFFu);
    EXPECT_EQ(PackCollisionColliderID(-1, false), 0xFFFFFFFEu);
}

// Quality 1 with nothing left of the frame's budget: no ray; a cached plane
// counts only when the particle crosses it within the step.
TEST_F(ParticleCollisionTest, ABudgetOfZeroCastsNoRayAndOnlyCrossedCachedPlanesCount)
{
    SetIRaycast(&world);
    ParticleSystem& system = Colliding(1, Vector3f::zero, [](ParticleSystem& s) { s.GetCollisionModule().quality = 1; });
    CollisionCache& cache = system.GetCollisionModule().voxelCache;
    const Vector3f down(1.0f, -1.0f, 0.0f);
    // Crossing: y 0.015 -> -0.005 over a floor at 0. Not crossing: a floor
    // at -1 in a cell of its own.
    Place(system, Vector3f(0.0f, 0.015f, 0.0f), down);
    Place(system, Vector3f(10.0f, 0.015f, 10.0f), down);
    const float step = 0.02f;
    cache.Store(Vector3f(0.0f, 0.015f, 0.0f), down * step, Plane(Vector3f(0, 1, 0), 0.0f), 102, 500, 0.5f);
    cache.Store(Vector3f(10.0f, 0.015f, 10.0f), down * step, Plane(Vector3f(0, 1, 0), 1.0f), 102, 500, 0.5f);
    Frame(system, step);
    EXPECT_EQ(world.rays.load(), 0u);
    ASSERT_EQ(system.GetParticleCount(), 2u);
    EXPECT_TRUE(Near(system.GetParticles().velocity[0], Vector3f(1.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(Near(system.GetParticles().velocity[1], down));
}

// A hit whose plane is parallel to the motion is no crossing: nothing
// changes, and nothing becomes NaN.
TEST_F(ParticleCollisionTest, AGrazingExactHitIsSkipped)
{
    SetIRaycast(&world);
    world.normal = Vector3f(0.0f, 0.0f, 1.0f); // perpendicular to the motion below
    ParticleSystem& system = Colliding(1);
    Place(system, Vector3f(0.0f, 0.015f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
    Frame(system, 0.02f);
    ASSERT_EQ(world.rays.load(), 1u);
    ASSERT_EQ(system.GetParticleCount(), 1u);
    const Vector3f p = system.GetParticles().position[0];
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_TRUE(Near(system.GetParticles().velocity[0], Vector3f(0.0f, -1.0f, 0.0f)));
}

TEST_F(ParticleCollisionTest, StoredLimitsAreClampedAndACellSizeOfZeroOrLessIsRaised)
{
    CollisionModule module;
    module.particleRadius = 0.001f;
    module.bounce = 3.0f;
    module.voxelSize = 0.0f;
    module.CheckConsistency();
    EXPECT_EQ(module.particleRadius, 0.01f);
    EXPECT_EQ(module.bounce, 2.0f);
    EXPECT_GT(module.voxelSize, 0.0f);
    for (const float size : {-1.0f, NAN})
    {
        module.voxelSize = size;
        module.CheckConsistency();
        EXPECT_GT(module.voxelSize, 0.0f);
    }
}

TEST_F(ParticleCollisionTest, CollisionSubEmittersFireAtTheHit)
{
    SetIRaycast(&world);
    ParticleSystem& target = NewPlainSystem(0.0f, 5.0f, 1.0f, [](ParticleSystem& s) {
        s.GetSettings().playOnAwake = false;
        s.GetEmissionModule().m_BurstCount = 1;
        s.GetEmissionModule().burstCounts[0] = 5;
    });
    ParticleSystem& system = Colliding(1, Vector3f::zero, [&](ParticleSystem& s) {
        s.GetSubModule().enabled = true;
        s.GetSubModule().subEmitterCollision = &target;
    });
    Place(system, Vector3f(0.5f, 0.015f, 0.0f), Vector3f(1.0f, -1.0f, 0.0f));
    Frame(system, 0.02f);
    // Outside the frame's jobs the particles go to the target at once, where
    // the bounced particle is: the rest of its step mirrored off the contact
    // at (0.515, 0).
    const ParticleBuffer& staged = target.GetStagingParticles();
    ASSERT_EQ(staged.GetParticleCount(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(Near(staged.position[i], Vector3f(0.52f, 0.005f, 0.0f), 1e-4f)) << i;
}

// Eight colliding systems through the manager give the same particles with
// no workers and with seven.
TEST_F(ParticleCollisionTest, CollidingSystemsGiveTheSameParticlesWithNoneAndSevenWorkers)
{
    ASSERT_FALSE(IsJobSchedulerCreated());
    auto run = [&](int workers) {
        CreateJobScheduler(workers);
        SetIRaycast(&world);
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < 8; ++i)
        {
            ParticleSystem& system = NewPlainSystem(200.0f, 2.0f, 3.0f, [&](ParticleSystem& s) {
                s.GetSettings().randomSeed = 77 + i;
                s.GetShapeModule().enabled = true;
                s.GetInitialModule().gravityModifier = 1.0f;
                s.GetCollisionModule().enabled = true;
                s.GetCollisionModule().type = 1;
                s.GetCollisionModule().quality = i % 3;
                s.GetCollisionModule().bounce = 0.5f;
            });
            TransformOf(system).SetPosition(Vector3f(float(i) - 4.0f, 1.0f, 0.0f));
            system.Play();
            systems.push_back(&system);
        }
        for (int frame = 0; frame < 60; ++frame)
        {
            GetParticleSystemManagerPtr()->BeginUpdateAll();
            GetParticleSystemManagerPtr()->EndUpdateAll();
        }
        std::vector<float> all;
        for (ParticleSystem* system : systems)
        {
            const ParticleBuffer& b = system->GetParticles();
            for (size_t i = 0; i < b.GetParticleCount(); ++i)
                all.insert(all.end(), {b.position[i].x, b.position[i].y, b.position[i].z, b.velocity[i].y});
        }
        TearDown();
        SetUp();
        DestroyJobScheduler();
        return all;
    };
    const std::vector<float> none = run(0);
    const std::vector<float> seven = run(7);
    ASSERT_GT(none.size(), 400u);
    ASSERT_EQ(none.size(), seven.size());
    EXPECT_EQ(0, std::memcmp(none.data(), seven.data(), none.size() * sizeof(float)));
    EXPECT_GT(world.rays.load(), 0u);
}

// The particle-system bindings over real systems, driven from script code
// (ParticleBindingScripts.cs): stopping, playing again, the hierarchy walk
// and a system whose native side is gone.
#include <gtest/gtest.h>

#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Particles/ParticleSystemManager.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"

namespace
{
// Fixture that steps real particle systems by hand while script calls act on them. Root objects
// are remembered by instance ID, not by pointer, because a test may destroy one before TearDown
// runs.
class ParticleSystemBindingsTest : public MonoBehaviourTest
{
protected:
    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        // A manager that already exists is reused; ownsManager then stays false and TearDown
        // leaves that manager alone.
        if (!GetParticleSystemManagerPtr())
        {
            CreateParticleSystemManager();
            ownsManager = true;
        }
    }
    void TearDown() override
    {
        // Each ID is looked up afresh, so an object the test already destroyed gives null and is
        // skipped. The objects go before the manager does.
        for (int id : made)
            if (auto* gameObject = static_cast<Kyvex::GameObject*>(FindLoadedObject(id)))
                DestroyGameObjectHierarchy(*gameObject);
        if (ownsManager)
            DestroyParticleSystemManager();
        MonoBehaviourTest::TearDown();
    }

    // A system that emits 100 particles a second of 5 s, not yet playing.
    ParticleSystem& System(const char* name, Kyvex::GameObject* parent = nullptr)
    {
        Kyvex::GameObject& gameObject = NewPlacedGameObject(name, parent);
        // Only roots are recorded: destroying a root's hierarchy takes its children along.
        if (!parent)
            made.push_back(gameObject.GetInstanceID());
        auto& system = *static_cast<ParticleSystem*>(Object::CreateByClassID(ParticleSystem::kClassID, 0, kMemBaseObject));
        system.ResetToDefaults();
        // Set before AwakeAfterLoad below, so that waking the system does not start it.
        system.GetSettings().playOnAwake = false;
        system.GetShapeModule().enabled = false;
        system.GetEmissionModule().rate.SetScalar(100.0f);
        // Outlasts every run here, the longest being 100 frames of 0.02 s, or 2 s, so no particle
        // dies of age.
        system.GetInitialModule().startLifetime.SetScalar(5.0f);
        gameObject.AppendComponentRaw(&system);
        system.AwakeAfterLoad(kDidLoadFromFile);
        return system;
    }

    // Advances this one system without the manager's own update. At 100 particles a second, a 0.02
    // s frame adds about 2.
    static void Frames(ParticleSystem& system, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            system.PreUpdate(false, 0.02f);
            system.Update(system.GetParticles(), false, false, 0, 0.02f);
            system.PostUpdate(false);
        }
    }

    std::vector<int> made;
    bool ownsManager = false;
};
} // namespace

TEST_F(ParticleSystemBindingsTest, RegistersPlayAndStopByTheirNames)
{
    EXPECT_NE(nullptr, ScriptingLookupInternalCall("KyvexEngine.ParticleSystem::Internal_Play()"));
    EXPECT_NE(nullptr, ScriptingLookupInternalCall("KyvexEngine.ParticleSystem::Internal_Stop()"));
    // Together with the two lookups, the count fails the test if a further binding appears under
    // this prefix.
    EXPECT_EQ(2u, ScriptingInternalCallCount("KyvexEngine.ParticleSystem::"));
}

TEST_F(ParticleSystemBindingsTest, StopEndsEmissionAndPlayingAgainRestartsTheCycleKeepingTheParticles)
{
    ParticleSystem& fountain = System("Fountain");
    fountain.Play();
    Frames(fountain, 10);
    const size_t live = fountain.GetParticleCount();
    ASSERT_GT(live, 0u);

    EXPECT_EQ(CallStaticForString("ParticleCalls", "StopFountain"), "stopped");
    Frames(fountain, 10);
    EXPECT_EQ(fountain.GetParticleCount(), live); // none born, none died yet
    EXPECT_TRUE(fountain.GetState().stopEmitting);

    EXPECT_EQ(CallStaticForString("ParticleCalls", "PlayFountain"), "played");
    EXPECT_EQ(fountain.GetParticleCount(), live);
    // Read before the next Frames call, which would move the time on from zero.
    EXPECT_EQ(fountain.GetState().timeInCycle, 0.0f);
    EXPECT_FALSE(fountain.GetState().stopEmitting);
    Frames(fountain, 5);
    EXPECT_GT(fountain.GetParticleCount(), live);
}

TEST_F(ParticleSystemBindingsTest, PlayReachesSystemsBelowThroughSystemsOnly)
{
    // Root(system) > Plain > Child(system): the walk ends at the plain object.
    ParticleSystem& root = System("Root");
    Kyvex::GameObject& plain = NewPlacedGameObject("Plain", root.GetGameObject());
    ParticleSystem& child = System("Child", &plain);
    // Top > A > B, all systems: Play(false) starts the top one only.
    ParticleSystem& top = System("Top");
    ParticleSystem& a = System("A", top.GetGameObject());
    ParticleSystem& b = System("B", a.GetGameObject());

    EXPECT_EQ(CallStaticForString("ParticleCalls", "PlayWithChildren"), "played");
    EXPECT_TRUE(root.GetState().playing);
    EXPECT_FALSE(child.GetState().playing);
    EXPECT_EQ(CallStaticForString("ParticleCalls", "PlayAlone"), "played");
    // PlayAlone has to run before PlayTop, or A and B would already be playing and the checks
    // below would fail.
    EXPECT_TRUE(top.GetState().playing);
    EXPECT_FALSE(a.GetState().playing);
    EXPECT_FALSE(b.GetState().playing);
    EXPECT_EQ(CallStaticForString("ParticleCalls", "PlayTop"), "played");
    EXPECT_TRUE(a.GetState().playing);
    // B hangs below A, so this shows the walk goes deeper than direct children.
    EXPECT_TRUE(b.GetState().playing);
}

TEST_F(ParticleSystemBindingsTest, ASystemWhoseNativeSideIsGoneRaisesNullReferenceException)
{
    ParticleSystem& gone = System("Gone");
    // The script must take its reference while the system still exists; the managed object then
    // outlives the native one. After the destruction the C++ reference dangles and must not be
    // used either.
    EXPECT_EQ(CallStaticForString("ParticleCalls", "Keep"), "kept");
    DestroyGameObjectHierarchy(*gone.GetGameObject());
    EXPECT_EQ(CallStaticForString("ParticleCalls", "CallsOnTheKept"), "NullReferenceException NullReferenceException");
}

// The collision module over the physics kit's batch casts: particles falling
// onto a box collider bounce off its top and never pass below it.
TEST_F(ParticleSystemBindingsTest, ParticlesBounceOffABoxColliderOfThePhysicsWorld)
{
    PhysicsWorld world(*this);
    ASSERT_NE(nullptr, GetIRaycast());
    Kyvex::GameObject& ground = NewPlacedGameObject("Ground");
    AddComponentsByName(ground, "BoxCollider", nullptr); // the unit box: its top at y = 0.5
    ParticleSystem& fountain = System("Fountain");
    static_cast<Transform*>(fountain.GetGameObject()->QueryTransform())->SetPosition(Vector3f(0.0f, 2.0f, 0.0f));
    // With no starting speed and gravity pulling down, an upward velocity can only come from a
    // bounce.
    fountain.GetInitialModule().startSpeed.SetScalar(0.0f);
    fountain.GetInitialModule().gravityModifier = 1.0f;
    fountain.GetCollisionModule().enabled = true;
    fountain.GetCollisionModule().type = 1;
    fountain.GetCollisionModule().collisionMessages = true;
    fountain.Play();
    float lowest = 2.0f;
    bool bounced = false;
    size_t events = 0;
    // One frame per pass, so that a dip below the surface or a short rebound is seen in the frame
    // it happens. The fall of 1.5 units takes about 0.55 s at 9.81 units/s², some 28 frames.
    for (int frame = 0; frame < 100; ++frame)
    {
        Frames(fountain, 1);
        const ParticleBuffer& buffer = fountain.GetParticles();
        // Events are read from the list the buffer marks as current, after each frame; only
        // whether the sum is above zero matters.
        events += buffer.collisionEvents[buffer.currentCollisionEventList].size();
        for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
        {
            // A particle on the box top has local y -1.5, which gives 0.5 here.
            lowest = std::min(lowest, buffer.position[i].y + 2.0f); // local space, 2 up
            bounced = bounced || buffer.velocity[i].y > 0.0f;
        }
    }
    // Guards against an empty pass: with no particles, lowest would keep its initial 2 and the
    // bound below would hold.
    ASSERT_GT(fountain.GetParticleCount(), 50u);
    EXPECT_GE(lowest, 0.5f - 1e-3f);
    EXPECT_TRUE(bounced);
    EXPECT_GT(events, 0u);
}

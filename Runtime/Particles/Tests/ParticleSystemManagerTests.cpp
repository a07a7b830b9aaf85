// The manager's frame: preparation, the two job groups, finishing,
// unlisting, the world-collision budget and time that stands still.
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Particles/ParticleSystemManager.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"

namespace
{
// Fixture for tests that drive the manager's frame by hand, either whole through ManagerFrame or
// split, with the test acting between the two halves.
class ParticleManagerTest : public ParticleTest
{
protected:
    // Bound while the fixture is constructed, before SetUp runs, so the manager has to exist by
    // then and has to outlast the TearDown and SetUp calls that some tests make midway.
    ParticleSystemManager& manager = *GetParticleSystemManagerPtr();

    void ManagerFrame()
    {
        manager.BeginUpdateAll();
        manager.EndUpdateAll();
    }

    // Packs x, y, z and agePercent of each particle into one flat list in buffer order, so
    // comparing two lists also compares the particle count and order.
    static std::vector<float> Positions(ParticleSystem& system)
    {
        const ParticleBuffer& buffer = system.GetParticles();
        std::vector<float> out;
        for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
        {
            const Vector3f& p = buffer.position[i];
            out.insert(out.end(), {p.x, p.y, p.z, buffer.agePercent[i]});
        }
        return out;
    }
};

// A quality level with the given ray budget, current until the test ends.
class BudgetScope
{
public:
    // The levels are changed in a copy and stored back under the same index. The slot is switched
    // last, so the manager context gets the settings only once the budget is in them.
    explicit BudgetScope(int budget) : quality(kMemBaseObject, kCreateObjectDefault)
    {
        quality.ResetToDefaults();
        std::vector<QualitySetting> levels = quality.GetLevels();
        levels[size_t(quality.GetCurrentIndex())].particleRaycastBudget = budget;
        quality.SetLevels(levels, quality.GetCurrentIndex());
        saved = GetManagerContext().GetManager(kQualitySettingsSlot);
        GetManagerContext().SetManager(kQualitySettingsSlot, &quality);
    }
    // The body runs before the quality member is destroyed, so the slot lets go of the object
    // while it still exists.
    ~BudgetScope() { GetManagerContext().SetManager(kQualitySettingsSlot, saved); }

private:
    QualitySettings quality;
    // The previous occupant of the slot, borrowed and not owned; it has to stay alive as long as
    // the scope does.
    Object* saved = nullptr;
};

// Sets the particle count directly and lists the system without Play, so its rays follow from
// quality, count and budget alone. Quality 0 stands outside the budget, 1 shares it, and 2 gets
// rays only every fifth frame.
void WorldCollision(ParticleSystem& system, int quality, size_t particles)
{
    CollisionModule& collision = system.GetCollisionModule();
    collision.enabled = true;
    collision.type = 1;
    collision.quality = quality;
    system.GetParticles().SetSize(particles);
    system.AddToManager();
}
} // namespace

TEST_F(ParticleManagerTest, ATimeScaleOfZeroChangesNothing)
{
    ParticleSystem& system = NewPlainSystem(100.0f, 5.0f, 1.0f);
    system.Play();
    for (int i = 0; i < 5; ++i)
        ManagerFrame();
    const std::vector<float> before = Positions(system);
    ASSERT_FALSE(before.empty());
    const float timeInCycle = system.GetState().timeInCycle;

    timeManager->ResetTime(false);
    ASSERT_EQ(timeManager->GetDeltaTime(), 0.0f);
    manager.BeginUpdateAll();
    // With a delta time of zero no update goes in flight, so the two calls that follow must cope
    // with having nothing to finish.
    EXPECT_FALSE(manager.IsUpdateInFlight());
    manager.SyncJobs();
    manager.EndUpdateAll();
    EXPECT_EQ(Positions(system), before);
    EXPECT_EQ(system.GetState().timeInCycle, timeInCycle);
}

TEST_F(ParticleManagerTest, AStoppedSystemUpdatesUntilItsLastParticleDiesAndLeavesInThatFrame)
{
    ParticleSystem& system = NewPlainSystem(100.0f, 0.2f, 1.0f);
    system.Play();
    for (int i = 0; i < 5; ++i)
        ManagerFrame();
    ASSERT_GT(system.GetParticleCount(), 0u);
    system.Stop();
    int frames = 0;
    // The limit of 100 frames ends the loop with a failed check, instead of hanging, if the
    // particles never die.
    while (system.GetParticleCount() > 0 && frames < 100)
    {
        // Checked before each frame, so it also covers the frame in which the last particle dies.
        // No further frame runs after that one, which is why the -1 below proves that the system
        // left within it.
        EXPECT_GE(system.managerIndex, 0);
        ManagerFrame();
        ++frames;
    }
    EXPECT_EQ(system.GetParticleCount(), 0u);
    EXPECT_GT(frames, 5); // the particles lived on after the stop
    EXPECT_EQ(system.managerIndex, -1);
    EXPECT_FALSE(system.GetState().playing);
}

TEST_F(ParticleManagerTest, TheSystemMovedIntoARemovedOnesPlaceIsStillPrepared)
{
    ParticleSystem& first = NewPlainSystem(100.0f, 5.0f, 1.0f);
    ParticleSystem& gone = NewPlainSystem(100.0f, 5.0f, 1.0f);
    first.Play();
    gone.Play();
    gone.GetGameObject()->SetActive(false);
    gone.AddToManager(); // listed, with an inactive game object
    ParticleSystem& moved = NewPlainSystem(100.0f, 5.0f, 1.0f);
    moved.Play();
    ASSERT_EQ(gone.managerIndex, 1);
    ASSERT_EQ(moved.managerIndex, 2);

    // Removing the system at index 1 brings the last one, at index 2, into its place. Preparation
    // has to look at index 1 again; stepping on to 2 would leave the moved system without an
    // update in this frame.
    ManagerFrame();
    EXPECT_EQ(gone.managerIndex, -1);
    EXPECT_EQ(moved.managerIndex, 1);
    EXPECT_TRUE(moved.GetState().inThreadedUpdate);
    // Both systems have the same settings and have had one frame, so equal counts show that the
    // moved one missed nothing.
    EXPECT_EQ(moved.GetParticleCount(), first.GetParticleCount());
    EXPECT_GT(moved.GetParticleCount(), 0u);
}

// Time paused after the jobs started: the systems are finished all the same.
TEST_F(ParticleManagerTest, PausingTimeAfterTheJobsStartedStillFinishesEverySystem)
{
    ParticleSystem& system = NewPlainSystem(100.0f, 5.0f, 1.0f);
    system.Play();
    ManagerFrame();
    const size_t count = system.GetParticleCount();
    manager.BeginUpdateAll();
    ASSERT_TRUE(manager.IsUpdateInFlight());
    const size_t afterJob = system.GetParticleCount();
    ASSERT_GE(afterJob, count);
    // A particle handed in from outside waits in the staging buffer for the
    // finishing step.
    system.GetStagingParticles().SetSize(1);
    timeManager->ResetTime(false);
    // The delta time is zero by now, so finishing has to depend on the update being in flight and
    // not on the current time step.
    manager.SyncJobs();
    EXPECT_FALSE(manager.IsUpdateInFlight());
    // Finishing moves the staged particle over to the system's own particles: one more there, none
    // left in staging.
    EXPECT_EQ(system.GetParticleCount(), afterJob + 1);
    EXPECT_EQ(system.GetStagingParticles().GetParticleCount(), 0u);
}

// Systems are served in the order they were listed, each taking what it wants from what is left.
// In the first case 300 - 100 = 200, then 200 - 10 = 190, and the third wants 1000 but gets 190.
// In the second the 500 are not deducted, so the last one gets 300 - 100 = 200.
TEST_F(ParticleManagerTest, TheRayBudgetIsSharedAmongTheLimitedSystemsInListOrder)
{
    struct Case
    {
        std::vector<int> qualities;
        std::vector<size_t> counts;
        int budget;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{1, 1, 1}, {100, 10, 1000}, 300, {100, 10, 190}},
        // High quality takes its full count outside the budget.
        {{1, 0, 1}, {100, 500, 1000}, 300, {100, 500, 200}},
        {{0}, {700}, 0, {700}},
        {{1, 1}, {5, 5}, 300, {5, 5}},
        // Nothing to share: no rays at all.
        {{1, 1}, {50, 50}, 0, {0, 0}},
    };
    for (const Case& c : cases)
    {
        BudgetScope scope(c.budget);
        std::vector<ParticleSystem*> systems;
        for (size_t i = 0; i < c.qualities.size(); ++i)
        {
            ParticleSystem& system = NewPlainSystem(0.0f, 5.0f, 1.0f);
            WorldCollision(system, c.qualities[i], c.counts[i]);
            systems.push_back(&system);
        }
        manager.DistributeCollisionBudget();
        for (size_t i = 0; i < systems.size(); ++i)
            EXPECT_EQ(systems[i]->collisionBudget, c.expected[i]) << "budget " << c.budget << ", system " << i;
        // Drops this case's systems, since any still listed would take a share of the next case's
        // budget.
        TearDown();
        SetUp();
    }
}

TEST_F(ParticleManagerTest, LowQualityQueriesEveryFifthFrameFromACountdownOfFour)
{
    BudgetScope scope(300);
    ParticleSystem& system = NewPlainSystem(0.0f, 5.0f, 1.0f);
    WorldCollision(system, 2, 50);
    std::vector<int> colliding;
    for (int frame = 0; frame < 12; ++frame)
    {
        // Counting down from 4, the countdown stands at 3 after frame 0 and reaches 0 after frame
        // 3, so frame 4 is the first to get rays. It then starts again from 4, which makes frame 9
        // the next.
        manager.DistributeCollisionBudget();
        if (frame == 0)
        {
            EXPECT_EQ(system.collisionCountdown, 3);
        }
        if (system.collisionBudget > 0)
            colliding.push_back(frame);
    }
    EXPECT_EQ(colliding, (std::vector<int>{4, 9}));
    // The last frame, 11, is not a querying one, so the rays granted in frame 9 must not linger in
    // the budget.
    EXPECT_EQ(system.collisionBudget == 0, true);
}

// Byte-identical particles whatever the number of workers.
TEST_F(ParticleManagerTest, AThousandSystemsGiveTheSameParticlesWithNoneAndSevenWorkers)
{
    // Each run creates and destroys a scheduler of its own, so none may exist beforehand.
    ASSERT_FALSE(IsJobSchedulerCreated());
    auto run = [&](int workers) {
        CreateJobScheduler(workers);
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < 1000; ++i)
        {
            ParticleSystem& system = NewPlainSystem(50.0f + float(i % 7), 1.0f, 2.0f, [&](ParticleSystem& s) {
                // A fixed seed for each system makes both runs draw the same random numbers, which
                // leaves the number of workers as the only difference.
                s.GetSettings().randomSeed = 1000 + i;
            });
            system.Play();
            systems.push_back(&system);
        }
        for (int frame = 0; frame < 20; ++frame)
            ManagerFrame();
        std::vector<float> all;
        for (ParticleSystem* system : systems)
        {
            const std::vector<float> own = Positions(*system);
            all.insert(all.end(), own.begin(), own.end());
        }
        // The systems go while the scheduler still exists, and the next run starts from an empty
        // list.
        TearDown();
        SetUp();
        DestroyJobScheduler();
        return all;
    };
    const std::vector<float> none = run(0);
    const std::vector<float> seven = run(7);
    ASSERT_EQ(none.size(), seven.size());
    ASSERT_GT(none.size(), 1000u);
    // Compares bits and not values, so even 0.0f against -0.0f would count as a difference. The
    // size check above has to come first, because the length is taken from one list only.
    EXPECT_EQ(0, std::memcmp(none.data(), seven.data(), none.size() * sizeof(float)));
}

namespace
{
// Each "OnParticleCollision": the receiving game object and its parameter.
struct Delivery
{
    int receiver;
    int other;
    bool operator==(const Delivery& o) const { return receiver == o.receiver && other == o.other; }
};

ParticleSystem& WithMessages(ParticleSystem& system)
{
    system.GetCollisionModule().enabled = true;
    system.GetCollisionModule().collisionMessages = true;
    system.Play();
    return system;
}

// Records a hit as if the simulation had found it. Events stay in the order they are added until
// SortCollisionEvents is called.
void Hit(ParticleSystem& system, int colliderID, int bodyID)
{
    ParticleCollisionEvent event;
    event.colliderInstanceID = colliderID;
    event.bodyInstanceID = bodyID;
    system.GetParticles().AddCollisionEvent(event);
}

int ObjectOf(ParticleSystem& system)
{
    return system.GetGameObject()->GetInstanceID();
}
} // namespace

TEST_F(ParticleManagerTest, EachBodyHitInAFrameGetsOneMessagePairWhateverTheParticlesAndColliders)
{
    std::vector<Delivery> deliveries;
    // Called for each message with the system that receives it. The bodies are particle systems
    // too, so their half of a pair also arrives here.
    ParticleCollisionHook() = [&](ParticleSystem& receiver, MessageData& data) {
        deliveries.push_back({ObjectOf(receiver), data.data.object ? data.data.object->GetInstanceID() : 0});
    };
    ParticleSystem& system = WithMessages(NewPlainSystem(10.0f, 5.0f, 1.0f));
    // The bodies: components on game objects of their own (systems that
    // never play stand in for rigid bodies here).
    ParticleSystem& body = NewPlainSystem(0.0f, 1.0f, 1.0f);
    ParticleSystem& other = NewPlainSystem(0.0f, 1.0f, 1.0f);
    const int unknown = 0x7FFFFFF0;

    // The hits go in between the two halves because EndUpdateAll sends the messages, and a later
    // frame does not send them again.
    manager.BeginUpdateAll();
    // Two colliders of one body, two particles on one of them; an ID that
    // names nothing; a second body.
    Hit(system, 11, body.GetInstanceID());
    Hit(system, 12, body.GetInstanceID());
    Hit(system, 12, body.GetInstanceID());
    Hit(system, 13, other.GetInstanceID());
    Hit(system, 14, unknown);
    // Brings the hits of one body together and orders the bodies by ID, which the expected list
    // relies on.
    system.GetParticles().SortCollisionEvents();
    manager.EndUpdateAll();

    // Five hits give four messages: the three on the first body make one pair, the one on the
    // second body another, and the unknown ID none. Within a pair the particle system is told
    // first, then the body.
    std::vector<Delivery> expected = {{ObjectOf(system), ObjectOf(body)}, {ObjectOf(body), ObjectOf(system)},
                                      {ObjectOf(system), ObjectOf(other)}, {ObjectOf(other), ObjectOf(system)}};
    // Pairs come in order of body ID, and creation order does not settle which of the two IDs is
    // lower.
    if (other.GetInstanceID() < body.GetInstanceID())
        std::swap(expected[0], expected[2]), std::swap(expected[1], expected[3]);
    EXPECT_EQ(deliveries, expected);

    // The next frame's messages come from that frame's hits only.
    deliveries.clear();
    ManagerFrame();
    EXPECT_TRUE(deliveries.empty());
}

// A handler that deactivates or destroys a system: the others still get
// their messages, and nothing of the gone system is read.
TEST_F(ParticleManagerTest, AHandlerThatRemovesASystemNeitherSkipsAnothersMessagesNorReadsItsEvents)
{
    for (const bool destroy : {false, true})
    {
        std::vector<Delivery> deliveries;
        ParticleSystem& first = WithMessages(NewPlainSystem(10.0f, 5.0f, 1.0f));
        ParticleSystem& second = WithMessages(NewPlainSystem(10.0f, 5.0f, 1.0f));
        ParticleSystem& third = WithMessages(NewPlainSystem(10.0f, 5.0f, 1.0f));
        ParticleSystem& body = NewPlainSystem(0.0f, 1.0f, 1.0f);
        // Read up front, because the hook compares against them and the expected list needs them
        // after a system may be gone.
        const int firstObject = ObjectOf(first);
        const int thirdObject = ObjectOf(third);
        const int bodyObject = ObjectOf(body);
        Kyvex::GameObject* secondObject = second.GetGameObject();
        ParticleCollisionHook() = [&](ParticleSystem& receiver, MessageData& data) {
            deliveries.push_back({ObjectOf(receiver), data.data.object->GetInstanceID()});
            // Acts once only, on the first message to the first system. The pointer is set to null
            // below, so later messages do not touch the removed object.
            if (ObjectOf(receiver) != firstObject || !secondObject)
                return;
            if (destroy)
                DestroyGameObjectHierarchy(*secondObject);
            else
                secondObject->SetActive(false);
            secondObject = nullptr;
        };
        manager.BeginUpdateAll();
        // Fifty different colliders but a single body, so each system that is still there sends
        // one pair. With one body the events need no sorting.
        for (ParticleSystem* system : {&first, &second, &third})
            for (int i = 0; i < 50; ++i)
                Hit(*system, 20 + i, body.GetInstanceID());
        manager.EndUpdateAll();

        // The second system is removed during the very first message, before its turn, so it
        // appears in no pair, while the first system's pair is still completed.
        const std::vector<Delivery> expected = {{firstObject, bodyObject}, {bodyObject, firstObject},
                                                {thirdObject, bodyObject}, {bodyObject, thirdObject}};
        EXPECT_EQ(deliveries, expected) << (destroy ? "destroyed" : "deactivated");
        TearDown();
        SetUp();
    }
}

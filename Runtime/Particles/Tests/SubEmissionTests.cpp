// Sub-emission: death and birth sub-emitters through the manager's frame,
// where the particles land and which way they leave, targets that are
// inactive or gone, separate birth accumulators, the target's delay and
// duration, and chains that lead back.
#include <cmath>
#include <vector>

#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Particles/ParticleSystemManager.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"

namespace
{
class SubEmissionTest : public ParticleTest
{
protected:
    ParticleSystemManager& manager = *GetParticleSystemManagerPtr();

    void ManagerFrame()
    {
        manager.BeginUpdateAll();
        manager.EndUpdateAll();
    }

    // A system that emits `burst` particles at the start of its cycle and
    // nothing else.
    ParticleSystem& BurstSystem(int burst, float lifetime, float speed, const Configure& configure = {})
    {
        return NewPlainSystem(0.0f, lifetime, speed, [&](ParticleSystem& system) {
            system.GetEmissionModule().m_BurstCount = burst > 0 ? 1 : 0;
            system.GetEmissionModule().burstCounts[0] = UInt16(burst);
            system.GetEmissionModule().burstTimes[0] = 0.0f;
            if (configure)
                configure(system);
        });
    }

    // A target that waits: it plays only when a parent emits into it.
    ParticleSystem& Target(int burst, float rate, float lifetime, const Configure& configure = {})
    {
        return BurstSystem(burst, lifetime, 1.0f, [&](ParticleSystem& system) {
            system.GetEmissionModule().rate.SetScalar(rate);
            system.GetSettings().playOnAwake = false;
            if (configure)
                configure(system);
        });
    }

    static void Drive(ParticleSystem& parent, PPtr<ParticleSystem> SubModule::*slot, ParticleSystem& target)
    {
        parent.GetSubModule().enabled = true;
        parent.GetSubModule().*slot = &target;
    }
};

bool Near(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
{
    return Magnitude(a - b) <= tolerance;
}
} // namespace

TEST_F(SubEmissionTest, ADeathBurstOfTenEmitsTenPerDyingParentWhereItDiesAlongItsVelocity)
{
    ParticleSystem& target = Target(10, 0.0f, 5.0f);
    // The parent faces +x: its particles fly along +x in the world.
    ParticleSystem& parent = BurstSystem(3, 0.1f, 2.0f);
    TransformOf(parent).SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    TransformOf(parent).SetLocalRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), float(M_PI) / 2.0f));
    Drive(parent, &SubModule::subEmitterDeath, target);
    parent.Play();
    ASSERT_FALSE(target.GetState().playing);

    int frames = 0;
    while ((parent.GetParticleCount() > 0 || frames == 0) && frames < 50)
    {
        ManagerFrame();
        ++frames;
        if (target.GetParticleCount() > 0)
            break;
    }
    ASSERT_EQ(parent.GetParticleCount(), 0u);
    ASSERT_EQ(target.GetParticleCount(), 30u);
    // Started by the emission, as a sub-emitter: it does not emit itself.
    EXPECT_TRUE(target.GetState().playing);
    EXPECT_TRUE(target.GetState().stopEmitting);
    EXPECT_GE(target.managerIndex, 0);
    const ParticleBuffer& children = target.GetParticles();
    for (size_t i = 0; i < children.GetParticleCount(); ++i)
    {
        // On the parent's path, past its start; leaving along +x.
        EXPECT_NEAR(children.position[i].y, 2.0f, 1e-4f);
        EXPECT_NEAR(children.position[i].z, 3.0f, 1e-4f);
        EXPECT_GT(children.position[i].x, 1.1f);
        EXPECT_TRUE(Near(children.velocity[i], Vector3f(1.0f, 0.0f, 0.0f))) << i;
    }
}

TEST_F(SubEmissionTest, AParentAtRestGivesTheIdentityOrientation)
{
    ParticleSystem& target = Target(4, 0.0f, 5.0f);
    ParticleSystem& parent = BurstSystem(1, 0.05f, 0.0f);
    Drive(parent, &SubModule::subEmitterDeath, target);
    parent.Play();
    for (int i = 0; i < 10 && target.GetParticleCount() == 0; ++i)
        ManagerFrame();
    ASSERT_EQ(target.GetParticleCount(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(target.GetParticles().velocity[i], Vector3f(0.0f, 0.0f, 1.0f))) << i;
}

TEST_F(SubEmissionTest, AnInactiveEmptyTargetReceivesParticlesButIsNotStarted)
{
    ParticleSystem& target = Target(5, 0.0f, 5.0f);
    target.GetGameObject()->SetActive(false);
    ParticleSystem& parent = BurstSystem(2, 0.05f, 1.0f);
    Drive(parent, &SubModule::subEmitterDeath, target);
    parent.Play();
    for (int i = 0; i < 10 && target.GetParticleCount() == 0; ++i)
        ManagerFrame();
    EXPECT_EQ(target.GetParticleCount(), 10u);
    EXPECT_FALSE(target.GetState().playing);
    EXPECT_EQ(target.managerIndex, -1);
}

TEST_F(SubEmissionTest, TwoBirthTargetsCarryTheirFractionsSeparately)
{
    ParticleSystem& slow = Target(0, 3.0f, 100.0f);
    ParticleSystem& fast = Target(0, 7.0f, 100.0f);
    ParticleSystem& parent = BurstSystem(1, 10.0f, 0.0f);
    Drive(parent, &SubModule::subEmitterBirth, slow);
    Drive(parent, &SubModule::subEmitterBirth1, fast);
    parent.Play();
    for (int i = 0; i < 50; ++i) // one second
        ManagerFrame();
    ASSERT_EQ(parent.GetParticleCount(), 1u);
    EXPECT_EQ(parent.GetParticles().numEmitAccumulators, 2);
    EXPECT_NEAR(double(slow.GetParticleCount()), 3.0, 1.0);
    EXPECT_NEAR(double(fast.GetParticleCount()), 7.0, 1.0);
    EXPECT_NE(parent.GetParticles().emitAccumulator[0][0], parent.GetParticles().emitAccumulator[1][0]);
}

TEST_F(SubEmissionTest, ABirthTargetWithDelayTwoAndDurationOneEmitsFromParentAgeTwoToThree)
{
    ParticleSystem& target = Target(0, 10.0f, 100.0f, [](ParticleSystem& system) {
        system.GetSettings().looping = false;
        system.GetSettings().lengthInSec = 1.0f;
        system.GetSettings().startDelay = 2.0f;
    });
    ParticleSystem& parent = BurstSystem(1, 5.0f, 0.0f);
    Drive(parent, &SubModule::subEmitterBirth, target);
    parent.Play();
    float firstAge = -1.0f, lastAge = -1.0f;
    size_t before = 0;
    for (int i = 0; i < 240 && (i == 0 || parent.GetParticleCount() > 0); ++i)
    {
        ManagerFrame();
        if (parent.GetParticleCount() == 0)
            break;
        const float age = parent.GetParticles().agePercent[0] * 0.05f; // lifetime 5 s
        if (target.GetParticleCount() > before)
        {
            if (firstAge < 0.0f)
                firstAge = age;
            lastAge = age;
        }
        before = target.GetParticleCount();
    }
    EXPECT_GE(firstAge, 2.0f - 1e-3f);
    EXPECT_LE(firstAge, 2.0f + 0.15f);
    EXPECT_LE(lastAge, 3.0f + 0.03f);
    EXPECT_GE(lastAge, 2.8f);
    EXPECT_NEAR(double(target.GetParticleCount()), 10.0, 1.0);
}

// A looping target, the only birth target and held in the second slot:
// it is the birth list's one entry, its fractions go to the first
// accumulator array, and it emits from the delay on for the whole rest of
// the parent's life (1 s to 3 s at 10 a second).
TEST_F(SubEmissionTest, ALoopingBirthTargetInTheSecondSlotEmitsFromItsDelayForTheParentsWholeLife)
{
    ParticleSystem& target = Target(0, 10.0f, 100.0f, [](ParticleSystem& system) {
        system.GetSettings().looping = true;
        system.GetSettings().lengthInSec = 0.5f;
        system.GetSettings().startDelay = 1.0f;
    });
    ParticleSystem& parent = BurstSystem(1, 3.0f, 0.0f);
    Drive(parent, &SubModule::subEmitterBirth1, target);
    parent.Play();
    float firstAge = -1.0f, lastAge = -1.0f;
    size_t before = 0;
    for (int i = 0; i < 200 && (i == 0 || parent.GetParticleCount() > 0); ++i)
    {
        ManagerFrame();
        if (parent.GetParticleCount() == 0)
            break;
        EXPECT_EQ(parent.GetParticles().numEmitAccumulators, 1);
        const float age = parent.GetParticles().agePercent[0] * 0.03f; // lifetime 3 s
        if (target.GetParticleCount() > before)
        {
            if (firstAge < 0.0f)
                firstAge = age;
            lastAge = age;
        }
        before = target.GetParticleCount();
    }
    EXPECT_GE(firstAge, 1.0f - 1e-3f);
    EXPECT_LE(firstAge, 1.0f + 0.15f);
    EXPECT_GE(lastAge, 2.85f);
    EXPECT_NEAR(double(target.GetParticleCount()), 20.0, 1.0);
}

// Requests go to the target of the snapshot they were made for: a target
// destroyed during the frame takes its requests with it.
TEST_F(SubEmissionTest, ATargetGoneDuringTheFrameDoesNotPassItsRequestsToTheOther)
{
    ParticleSystem& first = Target(10, 0.0f, 5.0f);
    ParticleSystem& second = Target(3, 0.0f, 5.0f);
    ParticleSystem& parent = BurstSystem(2, 0.05f, 1.0f);
    Drive(parent, &SubModule::subEmitterDeath, first);
    Drive(parent, &SubModule::subEmitterDeath1, second);
    parent.Play();
    bool died = false;
    for (int i = 0; i < 20 && !died; ++i)
    {
        const size_t alive = parent.GetParticleCount();
        manager.BeginUpdateAll();
        if (alive > 0 && parent.GetParticleCount() == 0)
        {
            died = true;
            DestroyGameObjectHierarchy(*first.GetGameObject());
        }
        manager.EndUpdateAll();
    }
    ASSERT_TRUE(died);
    EXPECT_EQ(second.GetParticleCount(), 6u);
}

TEST_F(SubEmissionTest, ChainsThatLeadBackEndAndASystemNamingItselfIsSkipped)
{
    ParticleSystem& a = BurstSystem(1, 1.0f, 1.0f);
    ParticleSystem& b = BurstSystem(1, 2.0f, 1.0f);
    Drive(a, &SubModule::subEmitterDeath, b);
    Drive(b, &SubModule::subEmitterBirth, a);
    // Each link adds the target's lifetime: 1 + 2, and the way back to a ends.
    EXPECT_FLOAT_EQ(a.GetLongestSubEmitterLifetime(1.0f), 3.0f);
    EXPECT_FLOAT_EQ(b.GetLongestSubEmitterLifetime(2.0f), 3.0f);

    ParticleSystem& self = BurstSystem(2, 0.05f, 1.0f);
    Drive(self, &SubModule::subEmitterDeath, self);
    Drive(self, &SubModule::subEmitterBirth1, self);
    EXPECT_EQ(self.GetLongestSubEmitterLifetime(1.0f), 0.0f);
    self.Play();
    for (int i = 0; i < 10; ++i)
        ManagerFrame();
    EXPECT_EQ(self.GetSubModule().GetSubEmitterCount(SubModule::kDeath, &self), 0);
    EXPECT_EQ(self.GetSubModule().GetSubEmitterCount(SubModule::kBirth, &self), 0);
    EXPECT_EQ(self.GetParticleCount(), 0u);
    EXPECT_FALSE(self.GetState().isSubEmitter);
}

// A frame of 0.1 s runs as four steps of 0.025 s. The parent's particle is
// born at the end of the first and dies in the second; its request then
// waits through two more steps (0.05 s) for the frame's end, and is carried
// out with the whole fixed steps of that wait: two of 0.02 s, which move the
// target's new particles 0.04 units along their way. Emitted outside the
// jobs, a death goes straight into the target and waits for nothing.
TEST_F(SubEmissionTest, RequestsQueuedEarlyInTheFrameCatchUpInFixedSteps)
{
    struct Case
    {
        bool queued;
        float expectedTravel;
    } const cases[] = {{true, 0.04f}, {false, 0.0f}};
    for (const Case& c : cases)
    {
        ParticleSystem& target = Target(3, 0.0f, 5.0f);
        ParticleSystem& parent = BurstSystem(1, 0.01f, 2.0f);
        Drive(parent, &SubModule::subEmitterDeath, target);
        parent.Play();
        parent.GetState().inThreadedUpdate = c.queued;
        Frame(parent, 0.1f);
        ASSERT_EQ(parent.GetParticleCount(), 0u) << c.queued;
        ParticleBuffer& children = c.queued ? target.GetParticles() : target.GetStagingParticles();
        ASSERT_EQ(children.GetParticleCount(), 3u) << c.queued;
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(Near(children.velocity[i], Vector3f(0.0f, 0.0f, 1.0f))) << c.queued << " " << i;
            EXPECT_NEAR(children.position[i].z, c.expectedTravel, 1e-5f) << c.queued << " " << i;
        }
    }
}

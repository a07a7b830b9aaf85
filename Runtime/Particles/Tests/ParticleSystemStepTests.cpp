// Stepping, emission, ageing and the end of a cycle, through the system's
// frame update as the manager runs it.
#include <cmath>
#include <vector>

#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
// Frames of 2^-6 s are one step each and add up exactly.
constexpr float kExactFrame = 1.0f / 64.0f;

using ParticleSystemStepTest = ParticleTest;

TEST_F(ParticleSystemStepTest, AFrameIsSplitIntoStepsOfAtMostThreeHundredths)
{
    struct Case
    {
        float speed, dt;
        int steps;
    } const cases[] = {
        {1.0f, 0.1f, 4},   // four steps of 0.025 s
        {1.0f, 0.02f, 1},
        {1.0f, 0.03f, 1},
        {2.0f, 0.1f, 7},   // 0.2 s scaled
        {0.5f, 0.1f, 2},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = NewPlainSystem(0.0f, 1.0f, 1.0f, [&](ParticleSystem& s) { s.GetSettings().speed = c.speed; });
        Frame(system, c.dt);
        EXPECT_EQ(c.steps, system.GetState().lastUpdateSteps) << c.speed << " " << c.dt;
        EXPECT_NEAR(c.speed * c.dt, system.GetState().timeInCycle, 1e-6f) << c.speed << " " << c.dt;
    }
    EXPECT_FLOAT_EQ(0.025f, ParticleSystem::ComputeStepSize(false, 0.1f));
    timeManager->SetFixedDeltaTime(0.01f);
    EXPECT_FLOAT_EQ(0.01f, ParticleSystem::ComputeStepSize(true, 0.1f));
}

TEST_F(ParticleSystemStepTest, AtSpeedZeroNothingMovesAndTheBoundsStay)
{
    ParticleSystem& system = NewPlainSystem(50.0f, 5.0f, 1.0f);
    for (int i = 0; i < 10; ++i)
        Frame(system, 0.02f);
    const size_t count = system.GetParticleCount();
    ASSERT_GT(count, 0u);
    const MinMaxAABB bounds = system.GetState().bounds;
    const Vector3f first = system.GetParticles().position[0];
    system.GetSettings().speed = 0.0f;
    Frame(system, 0.02f);
    EXPECT_EQ(0, system.GetState().lastUpdateSteps);
    EXPECT_EQ(count, system.GetParticleCount());
    EXPECT_EQ(first, system.GetParticles().position[0]);
    EXPECT_EQ(bounds.m_Min, system.GetState().bounds.m_Min);
    EXPECT_EQ(bounds.m_Max, system.GetState().bounds.m_Max);
}

TEST_F(ParticleSystemStepTest, LargeBacklogsAreWorkedOffInLongSteps)
{
    struct Case
    {
        float accumulated, length, step, expected;
    } const cases[] = {
        {250.0f, 5.0f, 0.03f, 1.0f},   {100.5f, 5.0f, 0.03f, 1.0f}, {100.0f, 5.0f, 0.03f, 0.03f},
        {1000.5f, 5.0f, 0.03f, 5.0f},  {1500.0f, 20.0f, 0.03f, 10.0f}, {150.0f, 0.5f, 0.03f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ParticleSystem::BacklogStepLength(c.accumulated, c.length, c.step)) << c.accumulated;

    // 250 s at speed 1000: 150 steps of 1 s, then 100 s in steps of 0.03.
    ParticleSystem& fast = NewPlainSystem(0.0f, 1.0f, 1.0f, [](ParticleSystem& s) { s.GetSettings().speed = 1000.0f; });
    Frame(fast, 0.25f);
    EXPECT_NEAR(150 + 3334, fast.GetState().lastUpdateSteps, 2);
    // 1500 s: 100 steps of 5 s, 900 of 1 s, then the normal steps.
    ParticleSystem& faster = NewPlainSystem(0.0f, 1.0f, 1.0f, [](ParticleSystem& s) { s.GetSettings().speed = 1000.0f; });
    Frame(faster, 1.5f);
    EXPECT_NEAR(100 + 900 + 3334, faster.GetState().lastUpdateSteps, 2);
    EXPECT_NEAR(300, faster.GetState().loopCount, 1);
}

TEST_F(ParticleSystemStepTest, TheStartDelayHoldsTheFirstFrames)
{
    ParticleSystem& system = NewPlainSystem(100.0f, 1.0f, 1.0f, [](ParticleSystem& s) { s.GetSettings().startDelay = 0.5f; });
    const ParticleSystemRuntimeState& state = system.GetState();
    for (int frame = 0; frame < 2; ++frame)
    {
        Frame(system, 0.2f);
        EXPECT_EQ(0.0f, state.timeInCycle) << frame;
        EXPECT_EQ(0.0f, state.accumulatedTime) << frame;
        EXPECT_EQ(0u, system.GetParticleCount()) << frame;
    }
    Frame(system, 0.2f);
    // 0.1 s outlasts the delay; three steps of 0.2 / 7 fit, the rest waits.
    EXPECT_NEAR(0.1f, state.timeInCycle + state.accumulatedTime, 1e-6f);
    EXPECT_EQ(3, state.lastUpdateSteps);
    EXPECT_GT(system.GetParticleCount(), 0u);
}

TEST_F(ParticleSystemStepTest, AOneShotEndsWithoutEmittingInItsLastStepAndPlaysAgainFromTheStart)
{
    // 64 particles a second: one at the end of every step of 1/64 s; each
    // lives 32 steps.
    ParticleSystem& system = NewPlainSystem(64.0f, 0.5f, 1.0f, [](ParticleSystem& s) {
        s.GetSettings().looping = false;
        s.GetSettings().lengthInSec = 1.0f;
    });
    const ParticleSystemRuntimeState& state = system.GetState();
    for (int step = 1; step <= 63; ++step)
        Frame(system, kExactFrame);
    EXPECT_EQ(33u, system.GetParticleCount());  // born in steps 31 to 63
    EXPECT_FALSE(state.stopEmitting);
    Frame(system, kExactFrame);
    // The step that reaches the end: one death, no birth.
    EXPECT_EQ(32u, system.GetParticleCount());
    EXPECT_EQ(1.0f, state.timeInCycle);
    EXPECT_TRUE(state.stopEmitting);
    EXPECT_TRUE(state.needRestart);
    EXPECT_TRUE(state.playing);

    for (int step = 0; step < 40; ++step)
        Frame(system, kExactFrame);
    EXPECT_EQ(0u, system.GetParticleCount());
    EXPECT_EQ(1.0f, state.timeInCycle);

    system.GetSettings().startDelay = 0.25f;
    system.Play();
    EXPECT_EQ(0.0f, state.timeInCycle);
    EXPECT_FALSE(state.stopEmitting);
    EXPECT_EQ(0.25f, state.startDelayRemaining);
    EXPECT_EQ(0.0f, state.accumulatedTime);
    EXPECT_GE(system.managerIndex, 0);
}

TEST_F(ParticleSystemStepTest, ALoopingCycleWrapsOnceAndCountsTheLoop)
{
    ParticleSystem& system = NewPlainSystem(0.0f, 1.0f, 1.0f, [](ParticleSystem& s) { s.GetSettings().lengthInSec = 1.0f; });
    for (int step = 0; step < 64; ++step)
        Frame(system, kExactFrame);
    EXPECT_EQ(1.0f, system.GetState().timeInCycle);
    EXPECT_EQ(0, system.GetState().loopCount);
    Frame(system, kExactFrame);
    EXPECT_EQ(kExactFrame, system.GetState().timeInCycle);
    EXPECT_EQ(1, system.GetState().loopCount);
    EXPECT_FALSE(system.GetState().stopEmitting);
}

TEST_F(ParticleSystemStepTest, TheCapacityLimitsBurstsAndCutsABufferAboveIt)
{
    ParticleSystem& system = NewPlainSystem(0.0f, 5.0f, 1.0f, [](ParticleSystem& s) {
        s.GetInitialModule().maxNumParticles = 10;
        s.GetEmissionModule().m_BurstCount = 1;
        s.GetEmissionModule().burstCounts[0] = 50;
        s.GetEmissionModule().burstTimes[0] = 0.0f;
    });
    Frame(system, 0.02f);
    EXPECT_EQ(10u, system.GetParticleCount());
    system.GetInitialModule().maxNumParticles = 4;
    Frame(system, 0.02f);
    EXPECT_EQ(10u, system.GetParticleCount());  // no emission yet
    system.GetEmissionModule().rate.SetScalar(100.0f);
    Frame(system, 0.02f);
    EXPECT_EQ(4u, system.GetParticleCount());
}

TEST_F(ParticleSystemStepTest, ContinuousParticlesAreSpreadThroughTheStepBurstsStartAtItsEnd)
{
    ParticleSystem& system = NewPlainSystem(0.0f, 10.0f, 1.0f);
    ParticleBuffer& buffer = system.GetParticles();
    const size_t first = system.ReserveNewParticles(buffer, 4);
    ASSERT_EQ(0u, first);
    // Spacing 0.3 and carry 0.5: fractions 0.15, 0.45 and 0.75 of a 1 s step.
    system.StartParticles(EmissionAccumulator{0.3f, 0.5f}, Vector3f::zero, Matrix4x4f(), buffer, first, 1.0f, 0.0f,
                          0.0f, 3);
    ASSERT_EQ(4u, buffer.GetParticleCount());
    const float fractions[] = {0.15f, 0.45f, 0.75f, 0.0f};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(fractions[i] * 10.0f, buffer.agePercent[i]) << i;  // percent of a 10 s life
        EXPECT_FLOAT_EQ(fractions[i], buffer.position[i].z) << i;
    }
}

TEST_F(ParticleSystemStepTest, NewParticlesAreMovedBackAlongTheEmittersPath)
{
    ParticleSystem& system = NewPlainSystem(0.0f, 10.0f, 0.0f);
    ParticleBuffer& buffer = system.GetParticles();
    const size_t first = system.ReserveNewParticles(buffer, 2);
    // Emitter moving at (2, 0, 0); one continuous particle at half the 0.5 s
    // step and a burst, with one more step waiting.
    system.StartParticles(EmissionAccumulator{1.0f, 0.5f}, Vector3f(2, 0, 0), Matrix4x4f(), buffer, first, 0.5f,
                          0.0f, 1.0f, 1);
    EXPECT_FLOAT_EQ(-1.5f, buffer.position[0].x);  // (0.5 + 1) x 2 x 0.5 back
    EXPECT_FLOAT_EQ(-1.0f, buffer.position[1].x);  // (0 + 1) x 2 x 0.5 back
    EXPECT_FLOAT_EQ(2.5f, buffer.agePercent[0]);   // 0.25 s of 10 s
    EXPECT_FLOAT_EQ(0.0f, buffer.agePercent[1]);
}

TEST_F(ParticleSystemStepTest, AZeroLifetimeDiesInTheFirstRealStep)
{
    struct Case
    {
        float lifetime, inverse;
    } const cases[] = {{0.0f, 100000.0f}, {1e-6f, 100000.0f}, {1e-5f, 100000.0f}, {2e-5f, 50000.0f}, {0.5f, 2.0f}};
    ParticleSystem& system = NewPlainSystem(0.0f, 1.0f, 1.0f);
    ParticleBuffer& buffer = system.GetParticles();
    for (const Case& c : cases)
    {
        system.GetInitialModule().startLifetime.SetScalar(c.lifetime);  // as if never clamped
        buffer.SetSize(0);
        const size_t first = system.ReserveNewParticles(buffer, 1);
        system.GetInitialModule().Start(system.GetSettings(), buffer, Matrix4x4f(), first, 0.0f);
        EXPECT_FLOAT_EQ(c.inverse, buffer.invStartLifetime[0]) << c.lifetime;
    }
    system.GetInitialModule().startLifetime.SetScalar(0.0f);
    system.GetEmissionModule().m_BurstCount = 1;
    system.GetEmissionModule().burstTimes[0] = 0.5f;
    system.GetEmissionModule().burstCounts[0] = 5;
    buffer.SetSize(0);
    system.GetState().timeInCycle = 0.49f;
    Frame(system, 0.02f);  // born at the step's end
    EXPECT_EQ(5u, system.GetParticleCount());
    Frame(system, 0.02f);
    EXPECT_EQ(0u, system.GetParticleCount());
}

TEST_F(ParticleSystemStepTest, ParticlesAgeMoveAndDieAtTheEndOfTheirLife)
{
    ParticleSystem& system = NewPlainSystem(0.0f, 0.5f, 2.0f, [](ParticleSystem& s) {
        s.GetEmissionModule().m_BurstCount = 1;
        s.GetEmissionModule().burstCounts[0] = 3;
    });
    Frame(system, kExactFrame);
    ASSERT_EQ(3u, system.GetParticleCount());
    for (int step = 0; step < 16; ++step)
        Frame(system, kExactFrame);
    // 0.25 s at speed 2 along the emitter's forward axis: half their life.
    EXPECT_FLOAT_EQ(0.5f, system.GetParticles().position[0].z);
    EXPECT_FLOAT_EQ(50.0f, system.GetParticles().agePercent[0]);
    // A procedural system's bounds come from its settings: the farthest a
    // particle gets in its life, and the start size's margin.
    const MinMaxAABB& bounds = system.GetState().bounds;
    ASSERT_TRUE(system.IsProcedural());
    EXPECT_FLOAT_EQ(1.0f + 0.71f, bounds.m_Max.z);
    EXPECT_FLOAT_EQ(-0.71f, bounds.m_Min.x);
    EXPECT_FLOAT_EQ(-0.71f, bounds.m_Min.z);
    // Otherwise from the particles.
    system.GetState().supportsProcedural = false;
    Frame(system, 2e-5f);
    EXPECT_NEAR(0.5f + 0.71f, bounds.m_Max.z, 1e-4f);
    EXPECT_NEAR(0.5f - 0.71f, bounds.m_Min.z, 1e-4f);
    Frame(system, kExactFrame - 2e-5f);
    for (int step = 0; step < 17; ++step)
        Frame(system, kExactFrame);
    EXPECT_EQ(0u, system.GetParticleCount());
    EXPECT_EQ(Vector3f::zero, system.GetState().bounds.m_Max);
}

// The step clears the animated velocities only where they may not be zero:
// after the velocity module has run, the next step without it clears them
// all again and moves the particles by their own velocity only.
TEST_F(ParticleSystemStepTest, AStepAfterTheVelocityModuleWasSwitchedOffMovesByTheOwnVelocityOnly)
{
    ParticleSystem& system = NewPlainSystem(0.0f, 10.0f, 1.0f, [](ParticleSystem& s) {
        s.GetEmissionModule().m_BurstCount = 1;
        s.GetEmissionModule().burstCounts[0] = 3;
        s.GetVelocityModule().enabled = true;
        s.GetVelocityModule().x.SetScalar(2.0f);
    });
    system.GetState().supportsProcedural = false;
    Frame(system, kExactFrame);
    Frame(system, kExactFrame);
    ParticleBuffer& particles = system.GetParticles();
    ASSERT_EQ(3u, particles.GetParticleCount());
    ASSERT_EQ(2.0f, particles.animatedVelocity[2].x);
    const Vector3f before = particles.position[2];
    system.GetVelocityModule().enabled = false;
    Frame(system, kExactFrame);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Vector3f::zero, particles.animatedVelocity[i]) << i;
    EXPECT_EQ(before + particles.velocity[2] * kExactFrame, particles.position[2]);
}

TEST_F(ParticleSystemStepTest, AWorldSpaceSystemEmitsFromTheMovingEmitterAndInheritsItsVelocity)
{
    ParticleSystem& system = NewPlainSystem(0.0f, 5.0f, 0.0f, [](ParticleSystem& s) {
        s.GetSettings().moveWithTransform = false;
        s.GetInitialModule().inheritVelocity = 0.5f;
        s.GetEmissionModule().m_BurstCount = 1;
        s.GetEmissionModule().burstTimes[0] = 0.1f;
        s.GetEmissionModule().burstCounts[0] = 1;
    });
    Frame(system, kExactFrame);
    for (int step = 0; step < 6; ++step)
    {
        TransformOf(system).SetPosition(Vector3f(float(step + 1) * 0.0625f, 0.0f, 0.0f));  // 4 units a second
        Frame(system, kExactFrame);
    }
    ASSERT_EQ(1u, system.GetParticleCount());
    EXPECT_FLOAT_EQ(4.0f, system.GetState().emitterVelocity.x);
    EXPECT_FLOAT_EQ(2.0f, system.GetParticles().velocity[0].x);
    EXPECT_FLOAT_EQ(0.375f, system.GetParticles().position[0].x);  // a burst starts at the emitter
}
} // namespace

namespace
{
TEST_F(ParticleSystemStepTest, AParticleDyingInItsPreSimulationGivesItsSlotToTheLastWithTheSameShare)
{
    // Four continuous particles over a 1 s step (shares 0, 0.25, 0.5, 0.75),
    // lives random between 0.2 s and 10 s. A seed where the second dies in
    // its share and the last outlives that share shows the last particle
    // taking the second slot with the second share.
    auto lifetimes = [](uint32_t seed) {
        XorShiftRandom random(seed);
        std::vector<float> lives;
        for (int i = 0; i < 4; ++i)
        {
            random.Get();
            random.Get();
            const float r = RandomUnit(random.Get());
            random.Get();
            random.Get();
            lives.push_back((1.0f - r) * 0.2f + r * 10.0f);
        }
        return lives;
    };
    uint32_t seed = 1;
    for (; seed < 10000; ++seed)
    {
        const std::vector<float> lives = lifetimes(seed);
        if (lives[1] < 0.25f && lives[2] > 0.5f && lives[3] > 0.75f)
            break;
    }
    ASSERT_LT(seed, 10000u);
    ParticleSystem& system = NewPlainSystem(0.0f, 1.0f, 0.0f, [seed](ParticleSystem& s) {
        s.GetSettings().randomSeed = seed;
        MinMaxCurve& life = s.GetInitialModule().startLifetime;
        life.minMaxState = kMinMaxTwoScalars;
        const Keyframe low[1] = {Keyframe(0.0f, 0.2f)};
        const Keyframe high[1] = {Keyframe(0.0f, 10.0f)};
        life.minCurve.Assign(low, low + 1);
        life.maxCurve.Assign(high, high + 1);
        life.SetScalar(1.0f);
    });
    ParticleBuffer& buffer = system.GetParticles();
    const size_t first = system.ReserveNewParticles(buffer, 4);
    system.StartParticles(EmissionAccumulator{0.25f, 0.0f}, Vector3f::zero, Matrix4x4f(), buffer, first, 1.0f, 0.0f,
                          0.0f, 4);
    ASSERT_EQ(3u, buffer.GetParticleCount());
    const float lastLife = lifetimes(seed)[3];
    EXPECT_FLOAT_EQ(1.0f / lastLife, buffer.invStartLifetime[1]);
    EXPECT_FLOAT_EQ(0.25f * 100.0f / lastLife, buffer.agePercent[1]);
    EXPECT_FLOAT_EQ(0.5f * 100.0f * buffer.invStartLifetime[2], buffer.agePercent[2]);
}

TEST_F(ParticleSystemStepTest, ABatchParticleAlreadyDeadIsSkippedWithoutItsSeedDraw)
{
    ParticleSystem& system = NewPlainSystem(0.0f, 1.0f, 0.0f, [](ParticleSystem& s) { s.GetSettings().randomSeed = 5; });
    system.GetInitialModule().ResetSeed(system.GetSettings());
    EmissionBatch batch;
    batch.age = 0.5f;
    batch.spacing = 0.6f;
    batch.count = 4;
    batch.continuousCount = 2;  // lived 0.5, 1.1 (dead), then two bursts of 0.5
    ParticleBuffer& buffer = system.GetParticles();
    system.GetInitialModule().StartFromBatch(system.GetSettings(), system.GetState(), buffer, batch);
    ASSERT_EQ(3u, buffer.GetParticleCount());
    XorShiftRandom random(5);
    std::vector<uint32_t> draws;
    for (int i = 0; i < 19; ++i)
        draws.push_back(random.Get());
    // Draws 1-5 the first particle, 6-9 the dead one, 10-14 and 15-19 the bursts.
    EXPECT_EQ(draws[4], buffer.randomSeed[0]);
    EXPECT_EQ(draws[13], buffer.randomSeed[1]);
    EXPECT_EQ(draws[18], buffer.randomSeed[2]);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(50.0f, buffer.agePercent[i]) << i;
        EXPECT_FLOAT_EQ(1.0f, buffer.invStartLifetime[i]) << i;
    }
}
} // namespace

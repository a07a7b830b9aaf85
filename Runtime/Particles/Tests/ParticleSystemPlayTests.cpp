// Play, prewarm, the procedural sleep of an unseen system, seeds, gravity,
// and the guards against endless or unbounded work.
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Testing/PeakMemory.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
using ParticleSystemPlayTest = ParticleTest;

// Gives the greatest agePercent, on a scale where 100 is the end of a particle's life. An empty
// buffer gives 0, so a check for an age above 90 also fails when there are no particles at all.
float OldestAge(const ParticleBuffer& buffer)
{
    float oldest = 0.0f;
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
        oldest = std::max(oldest, buffer.agePercent[i]);
    return oldest;
}

TEST_F(ParticleSystemPlayTest, ALoopingPrewarmStartsAtTimeZeroWithParticlesInFlight)
{
    ParticleSystem& system = NewPlainSystem(10.0f, 2.0f, 1.0f, [](ParticleSystem& s) {
        s.GetSettings().prewarm = true;
        s.GetSettings().startDelay = 1.0f;
    });
    // The state is a reference into the system, read here before any frame has run, so what it
    // shows was done while the system was being set up. The prewarm has used up the start delay of
    // 1 s and left the cycle at its beginning.
    const ParticleSystemRuntimeState& state = system.GetState();
    EXPECT_EQ(0.0f, state.timeInCycle);
    EXPECT_EQ(0.0f, state.startDelayRemaining);
    EXPECT_TRUE(state.playing);
    // A playing system has an index in the manager's list, from 0 up; -1 means it is not listed.
    EXPECT_GE(system.managerIndex, 0);
    // Two seconds of life at ten a second.
    EXPECT_NEAR(20.0, double(system.GetParticleCount()), 1.0);
    // Births are 0.1 s apart and a life is 2 s, so ages lie 5 percent apart and the oldest of a
    // full set is at 95 percent or more.
    EXPECT_GT(OldestAge(system.GetParticles()), 90.0f);
    // It goes on emitting without a delay.
    const size_t before = system.GetParticleCount();
    // Ten frames make 0.2 s, in which about two particles are born and two die, so a full system
    // keeps its count.
    for (int i = 0; i < 10; ++i)
        Frame(system, 0.02f);
    EXPECT_NEAR(double(before), double(system.GetParticleCount()), 2.0);
}

TEST_F(ParticleSystemPlayTest, ANonLoopingPrewarmStartsEmptyAndWithoutDelay)
{
    ParticleSystem& system = NewPlainSystem(128.0f, 2.0f, 1.0f, [](ParticleSystem& s) {
        s.GetSettings().prewarm = true;
        s.GetSettings().looping = false;
        s.GetSettings().startDelay = 1.0f;
    });
    // Without looping there is no earlier cycle to fill in, so prewarm leaves the buffer empty. It
    // still cancels the start delay, which the next frame proves: with 1 s to wait, it would emit
    // nothing.
    EXPECT_EQ(0u, system.GetParticleCount());
    EXPECT_EQ(0.0f, system.GetState().timeInCycle);
    // 128 particles a second over 1/64 s is exactly 2. Both numbers are exact in binary, so the
    // count can be compared without a tolerance.
    Frame(system, 1.0f / 64.0f);
    EXPECT_EQ(2u, system.GetParticleCount());
}

TEST_F(ParticleSystemPlayTest, PlayingAPlayingSystemRestartsItsCycleAndKeepsItsParticles)
{
    ParticleSystem& system = NewPlainSystem(50.0f, 5.0f, 1.0f);
    // This runs 0.4 s, far less than the 5 s lifetime, so no particle is near its end and the
    // count before and after Play can be compared exactly.
    for (int i = 0; i < 20; ++i)
        Frame(system, 0.02f);
    const size_t count = system.GetParticleCount();
    system.Play();
    EXPECT_EQ(0.0f, system.GetState().timeInCycle);
    EXPECT_EQ(count, system.GetParticleCount());
}

TEST_F(ParticleSystemPlayTest, StopEndsEmissionAndTheParticlesLiveOn)
{
    ParticleSystem& system = NewPlainSystem(50.0f, 0.2f, 1.0f);
    for (int i = 0; i < 5; ++i)
        Frame(system, 0.02f);
    // The system has run 0.1 s of the particles' 0.2 s, so all of them are still alive when
    // emission ends.
    system.Stop();
    const size_t count = system.GetParticleCount();
    Frame(system, 0.02f);
    EXPECT_LE(system.GetParticleCount(), count);
    // With the frame above this makes 0.32 s since Stop, longer than the 0.2 s that the youngest
    // particle can live.
    for (int i = 0; i < 15; ++i)
        Frame(system, 0.02f);
    EXPECT_EQ(0u, system.GetParticleCount());
    system.Clear(false);
    EXPECT_FALSE(system.GetState().playing);
    EXPECT_EQ(-1, system.managerIndex);
}

TEST_F(ParticleSystemPlayTest, AnUnseenProceduralSystemCatchesUpWhenSeenAgain)
{
    // Both systems get the same seed. It must not be 0, since a system with seed 0 takes its own
    // from a counter and the two would then differ.
    auto configure = [](ParticleSystem& s) {
        s.GetSettings().randomSeed = 7;
        s.GetInitialModule().startLifetime.SetScalar(1.5f);
    };
    ParticleSystem& watched = NewPlainSystem(10.0f, 1.5f, 1.0f, configure);
    ParticleSystem& unseen = NewPlainSystem(10.0f, 1.5f, 1.0f, configure);
    // The catch-up on Uncull is tested for a procedural system, so the rest of the test means
    // nothing if this fails.
    ASSERT_TRUE(unseen.IsProcedural());
    unseen.Cull();
    EXPECT_TRUE(unseen.GetState().culled);
    // Culling takes the system off the manager's list but leaves it playing, which is how Uncull
    // knows to bring it back rather than leave it stopped.
    EXPECT_TRUE(unseen.GetState().playing);
    EXPECT_EQ(-1, unseen.managerIndex);

    // 175 frames of 0.02 s are 3.5 s, the time the clock is set to below. The watched system gets
    // there step by step, the unseen one in a single call.
    for (int i = 0; i < 175; ++i)
        Frame(watched, 0.02f);
    timeManager->SetFrameTime(3.5);
    unseen.Uncull();
    EXPECT_FALSE(unseen.GetState().culled);
    EXPECT_TRUE(unseen.GetState().playing);
    EXPECT_GE(unseen.managerIndex, 0);
    // The tolerance is a little more than one 0.02 s step, as the catch-up need not end on the
    // same step boundary as the watched system.
    EXPECT_NEAR(watched.GetState().timeInCycle, unseen.GetState().timeInCycle, 0.03f);
    EXPECT_NEAR(double(watched.GetParticleCount()), double(unseen.GetParticleCount()), 1.0);
    // An equal count alone could come from particles that were all just born. Births 0.1 s apart
    // in a life of 1.5 s put the oldest at about 93 percent or more.
    EXPECT_GT(OldestAge(unseen.GetParticles()), 90.0f);
    // Both go on alike.
    for (int i = 0; i < 25; ++i)
    {
        // Half a second more, in which about five particles die and five are born. Ages rebuilt
        // wrongly would show here as a count that drifts from the watched system's.
        Frame(watched, 0.02f);
        Frame(unseen, 0.02f);
    }
    EXPECT_NEAR(double(watched.GetParticleCount()), double(unseen.GetParticleCount()), 1.0);
}

// The start delay holds a system back once, from its start: an unseen
// system that caught up when seen again runs on at once.
TEST_F(ParticleSystemPlayTest, ASystemSeenAgainRunsOnWithoutWaitingForItsStartDelay)
{
    ParticleSystem& system = NewPlainSystem(10.0f, 1.5f, 1.0f, [](ParticleSystem& s) {
        s.GetSettings().startDelay = 0.5f;
    });
    ASSERT_TRUE(system.IsProcedural());
    system.Cull();
    timeManager->SetFrameTime(2.0);
    system.Uncull();
    ASSERT_TRUE(system.GetState().playing);
    // The time is read and not assumed, so the test does not depend on how the delay was counted
    // against the time off screen.
    const float resumedAt = system.GetState().timeInCycle;
    for (int i = 0; i < 10; ++i)
        Frame(system, 0.02f);
    // Ten frames must move the cycle by the full 0.2 s. With the delay of 0.5 s still pending, the
    // time would not have moved at all.
    EXPECT_NEAR(resumedAt + 0.2f, system.GetState().timeInCycle, 1e-3f);
    EXPECT_EQ(0.0f, system.GetState().startDelayRemaining);

    // Played afresh, it waits for its delay again.
    system.Stop();
    system.Play();
    for (int i = 0; i < 10; ++i)
        Frame(system, 0.02f);
    EXPECT_EQ(0.0f, system.GetState().timeInCycle);
    // Of the 0.5 s delay, 0.2 s have passed, and the cycle has not yet begun.
    EXPECT_NEAR(0.3f, system.GetState().startDelayRemaining, 1e-4f);
}

TEST_F(ParticleSystemPlayTest, AnUnseenOneShotThatWouldHaveFinishedIsClearedAndStopped)
{
    ParticleSystem& system = NewPlainSystem(10.0f, 1.0f, 1.0f, [](ParticleSystem& s) {
        s.GetSettings().looping = false;
        s.GetSettings().lengthInSec = 2.0f;
    });
    for (int i = 0; i < 10; ++i)
        Frame(system, 0.02f);
    system.Cull();
    // The last particle can be born at 2 s and lives 1 s, so nothing is left after 3 s.
    timeManager->SetFrameTime(3.5);  // 3.5 + 0.2 > 2 + 1
    system.Uncull();
    EXPECT_EQ(0u, system.GetParticleCount());
    // An empty buffer is not enough: the system must also be stopped and off the manager's list,
    // or it would go on being updated with nothing to show.
    EXPECT_FALSE(system.GetState().playing);
    EXPECT_TRUE(system.GetState().stopEmitting);
    EXPECT_TRUE(system.GetState().needRestart);
    EXPECT_EQ(-1, system.managerIndex);
}

TEST_F(ParticleSystemPlayTest, ADayOffScreenAndAnImmenseSpeedCostABoundedNumberOfSteps)
{
    ParticleSystem& unseen = NewPlainSystem(10.0f, 1.0f, 1.0f);
    unseen.Cull();
    // A day in steps of 0.02 s would be 4,320,000 steps. The particles alive at its end depend
    // only on the last second, the length of a life.
    timeManager->SetFrameTime(86400.0);
    const auto start = std::chrono::steady_clock::now();
    unseen.Uncull();
    EXPECT_NEAR(10.0, double(unseen.GetParticleCount()), 1.0);
    // A day is a whole number of 5 s cycles.
    const float phase = std::fmod(unseen.GetState().timeInCycle, 5.0f);
    // The distance is taken to the nearer end of the cycle, since rounding may leave the time just
    // before a cycle's end as well as just after its start: a phase of 4.98 counts as 0.02 off.
    EXPECT_LT(std::min(phase, 5.0f - phase), 0.05f);

    // At 1e6 a frame of 0.02 s already stands for 20000 s of simulated time. The largest float
    // gives about 6.8e36 s, still finite but far beyond what can be stepped through.
    for (float speed : {1e6f, 1e9f, std::numeric_limits<float>::max()})
    {
        ParticleSystem& fast = NewPlainSystem(10.0f, 1.0f, 1.0f, [speed](ParticleSystem& s) { s.GetSettings().speed = speed; });
        // Several frames are run because time left over from one is carried into the next, and
        // must not pile up from frame to frame.
        for (int frame = 0; frame < 3; ++frame)
        {
            Frame(fast, 0.02f);
            EXPECT_LE(fast.GetState().lastUpdateSteps, ParticleSystem::kMaxStepsPerUpdate) << speed;
            EXPECT_TRUE(std::isfinite(fast.GetState().accumulatedTime)) << speed;
            EXPECT_LE(fast.GetState().accumulatedTime, 2000.0f) << speed;
            EXPECT_GE(fast.GetState().timeInCycle, 0.0f) << speed;
            EXPECT_LE(fast.GetState().timeInCycle, 5.0f) << speed;
        }
        // Cutting the work short must not mean doing none: the system still emits.
        EXPECT_GT(fast.GetParticleCount(), 0u) << speed;
    }
    // One time limit covers the day off screen and all three speeds, so a loop that grows with the
    // simulated time fails here even where its step count is not looked at.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(ParticleSystemPlayTest, APrewarmThatFloatsCannotHoldEndsWithItsError)
{
    // Infinity is caught by any test for finite values; 1e30 is finite, but adding a step of 0.02
    // to a float of that size leaves it unchanged, so a loop counting up to it would never end.
    for (float lifetime : {std::numeric_limits<float>::infinity(), 1e30f})
    {
        // The capture must exist before the system does, as the prewarm runs and logs while the
        // system is set up. A new one for each lifetime keeps the message count at one.
        LogCapture log;
        ParticleSystem& system = NewPlainSystem(10.0f, 1.0f, 1.0f, [lifetime](ParticleSystem& s) {
            s.GetSettings().prewarm = true;
            // Curve keys are stored as they are; only the scalar is clamped.
            MinMaxCurve& curve = s.GetInitialModule().startLifetime;
            curve.minMaxState = kMinMaxCurve;
            // Two equal keys make the curve flat at the lifetime, and the scalar of 1 leaves their
            // values as they are.
            const Keyframe keys[2] = {Keyframe(0.0f, lifetime), Keyframe(1.0f, lifetime)};
            curve.maxCurve.Assign(keys, keys + 2);
            curve.SetScalar(1.0f);
        });
        ASSERT_EQ(1u, log.messages.size()) << lifetime;
        EXPECT_EQ("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too "
                  "large value.",
                  log.messages[0]);
        EXPECT_EQ(system.GetInstanceID(), log.instanceIDs[0]);
        EXPECT_EQ(kObjectLogError, log.modes[0]);
        EXPECT_EQ(0u, system.GetParticleCount());
        EXPECT_TRUE(system.GetState().stopEmitting);
    }
}

TEST_F(ParticleSystemPlayTest, SeedZeroSystemsTakeTheCountersNextSeedsInitialModuleFirst)
{
    // The counter is raised before it is used, so from 0x1337 the first seed handed out is 0x1338.
    // Each system takes two, one for each of the modules checked, so the second system starts at
    // 0x133A.
    SetAutomaticParticleSeedCounter(0x1337u);
    ParticleSystem& first = NewSystem();
    ParticleSystem& second = NewSystem();
    struct Case
    {
        // A reference to the module's own generator, not a copy; both systems must stay alive
        // while the cases are read.
        const XorShiftRandom& random;
        uint32_t seed;
    } const cases[] = {
        {first.GetInitialModule().random, 0x1338u},
        {first.GetShapeModule().random, 0x1339u},
        {second.GetInitialModule().random, 0x133Au},
        {second.GetShapeModule().random, 0x133Bu},
    };
    for (const Case& c : cases)
    {
        const XorShiftRandom expected(c.seed);
        // The generators' inner words are compared and not their draws, so the check does not move
        // either of them on.
        EXPECT_EQ(expected.x, c.random.x) << std::hex << c.seed;
        EXPECT_EQ(expected.w, c.random.w) << std::hex << c.seed;
    }
}

TEST_F(ParticleSystemPlayTest, EqualSeedsGiveEqualStartValuesAndSeedZeroDiffers)
{
    auto startValues = [this](uint32_t seed) {
        // Each call builds a new system, so equal results can only come from the seed. The rate is
        // 0, so the only particles are the eight made by hand below.
        ParticleSystem& system = NewPlainSystem(0.0f, 1.0f, 1.0f, [seed](ParticleSystem& s) {
            s.GetSettings().randomSeed = seed;
            s.GetInitialModule().startSize.minMaxState = kMinMaxTwoScalars;
            const Keyframe low[1] = {Keyframe(0.0f, 0.5f)};
            const Keyframe high[1] = {Keyframe(0.0f, 2.0f)};
            s.GetInitialModule().startSize.minCurve.Assign(low, low + 1);
            s.GetInitialModule().startSize.maxCurve.Assign(high, high + 1);
            s.GetInitialModule().startSize.SetScalar(1.0f);
        });
        ParticleBuffer& buffer = system.GetParticles();
        // The generator must be set back to the seed just before Start; draws made since the
        // system was set up would otherwise shift the sequence.
        system.GetInitialModule().ResetSeed(system.GetSettings());
        // The new particles are added at the end of the buffer and the index of the first is
        // returned. The buffer is empty here, so the loop below can read from 0.
        const size_t first = system.ReserveNewParticles(buffer, 8);
        system.GetInitialModule().Start(system.GetSettings(), buffer, Matrix4x4f(), first, 0.0f);
        std::vector<float> values;
        for (size_t i = 0; i < 8; ++i)
        {
            values.push_back(buffer.size[i]);
            values.push_back(float(buffer.randomSeed[i]));
        }
        return values;
    };
    EXPECT_EQ(startValues(42), startValues(42));
    EXPECT_NE(startValues(42), startValues(43));
    // With seed 0 each new system takes the counter's next seed, so two calls must not agree.
    EXPECT_NE(startValues(0), startValues(0));
}

TEST_F(ParticleSystemPlayTest, EachParticleTakesFiveDrawsColourSizeLifetimeRotationSeed)
{
    ParticleSystem& system = NewPlainSystem(0.0f, 1.0f, 1.0f, [](ParticleSystem& s) { s.GetSettings().randomSeed = 99; });
    InitialModule& initial = system.GetInitialModule();
    // Random between two constants for every value, so each draw shows.
    auto twoConstants = [](MinMaxCurve& curve, float low, float high) {
        curve.minMaxState = kMinMaxTwoScalars;
        const Keyframe lowKey[1] = {Keyframe(0.0f, low)};
        const Keyframe highKey[1] = {Keyframe(0.0f, high)};
        curve.minCurve.Assign(lowKey, lowKey + 1);
        curve.maxCurve.Assign(highKey, highKey + 1);
        curve.SetScalar(1.0f);
    };
    // The ranges make each draw easy to recover: size is the unit value itself, rotation three
    // times it, and lifetime starts at 1 so that its inverse stays finite.
    twoConstants(initial.startSize, 0.0f, 1.0f);
    twoConstants(initial.startLifetime, 1.0f, 2.0f);
    twoConstants(initial.startRotation, 0.0f, 3.0f);
    initial.startColor.minMaxState = kGradientTwoColors;
    initial.startColor.minColor = ColorRGBA32(0, 0, 0, 0);
    initial.startColor.maxColor = ColorRGBA32(255, 255, 255, 255);
    initial.ResetSeed(system.GetSettings());
    ParticleBuffer& buffer = system.GetParticles();
    const size_t first = system.ReserveNewParticles(buffer, 2);
    initial.Start(system.GetSettings(), buffer, Matrix4x4f(), first, 0.0f);

    // A second generator with the same seed follows the module draw for draw. A draw added,
    // dropped or swapped shifts everything after it, and the second particle, which starts at the
    // sixth draw, pins the number at five for each.
    XorShiftRandom random(99);
    for (size_t i = 0; i < 2; ++i)
    {
        // Variables in one declaration are set from left to right, so the order of the names here
        // is the order of the draws.
        const uint32_t colour = random.Get(), size = random.Get(), lifetime = random.Get(), rotation = random.Get();
        // The blend multiplies by the byte and shifts by 8, so it falls just short of the upper
        // colour: a byte of 255 gives 65025 >> 8 = 254, and 128 gives 127.
        EXPECT_EQ(RandomByte(colour) * 255 >> 8, buffer.color[i].r) << i;
        EXPECT_FLOAT_EQ(RandomUnit(size), buffer.size[i]) << i;
        // The buffer holds the inverse of the lifetime: a unit value of 0.5 means a life of 1.5 s
        // and is stored as about 0.667.
        EXPECT_FLOAT_EQ(1.0f / (1.0f + RandomUnit(lifetime)), buffer.invStartLifetime[i]) << i;
        EXPECT_FLOAT_EQ(3.0f * RandomUnit(rotation), buffer.rotation[i]) << i;
        EXPECT_EQ(random.Get(), buffer.randomSeed[i]) << i;
    }
}

TEST_F(ParticleSystemPlayTest, GravityComesFromThePhysicsModuleScaledAndCarriedIntoTheEmittersSpace)
{
    struct Case
    {
        const char* name;
        bool local;
        float modifier;
        Vector3f expected;  // velocity after one step of 1/64 s
    } const cases[] = {
        {"world space", false, 2.0f, Vector3f(0.0f, -4.0f / 64.0f, 0.0f)},
        // The emitter is turned 90 degrees about z: world down is local -x.
        {"local space", true, 2.0f, Vector3f(-4.0f / 64.0f, 0.0f, 0.0f)},
        {"no modifier", false, 0.0f, Vector3f::zero},
    };
    // Gravity of -2 with a modifier of 2 makes -4, and a step of 1/64 s turns that into a velocity
    // of -0.0625.
    InstallPhysics(Vector3f(0.0f, -2.0f, 0.0f));
    for (const Case& c : cases)
    {
        ParticleSystem& system = NewPlainSystem(0.0f, 5.0f, 0.0f, [&c](ParticleSystem& s) {
            s.GetSettings().moveWithTransform = c.local;
            s.GetInitialModule().gravityModifier = c.modifier;
            // One burst of one particle with no rate gives exactly one particle to look at.
            s.GetEmissionModule().m_BurstCount = 1;
            s.GetEmissionModule().burstCounts[0] = 1;
        });
        TransformOf(system).SetRotation(AxisAngleToQuaternion(Vector3f::zAxis, 1.57079637f));
        // The first frame gives birth to the particle and the second moves it. The expected
        // velocities hold a single step of gravity, so none may be applied in the frame of birth.
        Frame(system, 1.0f / 64.0f);
        ASSERT_EQ(1u, system.GetParticleCount());
        Frame(system, 1.0f / 64.0f);
        const Vector3f v = system.GetParticles().velocity[0];
        EXPECT_NEAR(c.expected.x, v.x, 1e-6f) << c.name;
        EXPECT_NEAR(c.expected.y, v.y, 1e-6f) << c.name;
        EXPECT_NEAR(c.expected.z, v.z, 1e-6f) << c.name;
    }
}

TEST_F(ParticleSystemPlayTest, TheMissingPhysicsWarningIsGivenOncePerProcessFromAnyThread)
{
    // The warning is remembered for the whole process, so an earlier test may already have used it
    // up.
    InitialModule::ResetGravityWarning();
    LogCapture log;
    ParticleSystem& still = NewPlainSystem(10.0f, 1.0f, 1.0f);
    Frame(still, 0.02f);
    EXPECT_TRUE(log.messages.empty());  // no modifier, no warning

    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 4; ++i)
        systems.push_back(&NewPlainSystem(100.0f, 1.0f, 1.0f, [](ParticleSystem& s) { s.GetInitialModule().gravityModifier = 1.0f; }));
    std::vector<std::thread> jobs;
    // Each thread updates a system and a buffer of its own; what the four have in common is the
    // warning, which they may all reach at once.
    for (ParticleSystem* system : systems)
        jobs.emplace_back([system] { system->Update(system->GetParticles(), false, false, 0, 0.02f); });
    // All threads must have ended before the main thread touches their systems again and reads the
    // log.
    for (std::thread& job : jobs)
        job.join();
    // One more frame for each on the main thread must not add a second message.
    for (ParticleSystem* system : systems)
        Frame(*system, 0.02f);
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_EQ("The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default value "
              "for gravity. Disable stripping in Player Settings to fix this.",
              log.messages[0]);
    EXPECT_EQ(kObjectLogScriptWarning, log.modes[0]);
    // The default gravity pulls them all the same.
    EXPECT_LT(systems[0]->GetParticles().velocity[0].y, 0.0f);
}

// A system that asks for 2^31 - 1 particles at a billion a second grows by
// the engine's emission limit a step up to its limit of particles and no
// further, in memory as in count (84 MB at most for the arrays); each limit
// it meets is named once in a warning that names the system.
TEST_F(ParticleSystemPlayTest, ASystemAskingForUnboundedParticlesStaysWithinTheEngineLimits)
{
    // The capture is opened before the system is made, so a warning given during its setup is
    // counted as well.
    LogCapture log;
    ParticleSystem& system = NewPlainSystem(1e9f, 100.0f, 1.0f, [](ParticleSystem& s) {
        s.GetInitialModule().maxNumParticles = std::numeric_limits<SInt32>::max();
    });
    Frame(system, 0.02f);
    // At 1e9 a second, a frame of 0.02 s asks for 20,000,000 particles and gets 100,000.
    EXPECT_EQ(InitialModule::kMaxParticlesEmittedPerStep, system.GetParticleCount());
    const size_t limit = size_t(InitialModule::kMaxParticlesPerSystem);
    // Twelve frames could emit 1,200,000, so the limit of 1,000,000 is met after the tenth. With a
    // life of 100 s none die in between.
    for (int frame = 1; frame < 12; ++frame)
        Frame(system, 0.02f);
    EXPECT_EQ(limit, system.GetParticleCount());
    // The capacity has to stop at the limit too. Growth by doubling would break this: from 800,000
    // it would go to 1,600,000.
    EXPECT_LE(system.GetParticles().position.capacity(), limit + 64);
    // At its limit the system takes no more memory, frame after frame.
    PeakMemoryGrowth growth;
    for (int frame = 0; frame < 20; ++frame)
        Frame(system, 0.02f);
    EXPECT_EQ(limit, system.GetParticleCount());
    if (growth.Supported())
    {
        // 16 MB is well below a second set of the full arrays, so a frame that reallocated or
        // copied them would show.
        EXPECT_LT(growth.Bytes(), 16u << 20);
    }
    // 32 frames have run against the limits, yet each of the two is named only once.
    ASSERT_EQ(2u, log.messages.size());
    EXPECT_EQ("ParticleSystem 'Emitter' asks for 2147483647 particles; the engine keeps at most 1000000 in one system.",
              log.messages[0]);
    EXPECT_EQ("ParticleSystem 'Emitter' asks to emit 20000000 particles in one step; the engine emits at most 100000.",
              log.messages[1]);
    for (size_t i = 0; i < log.messages.size(); ++i)
    {
        EXPECT_EQ(kObjectLogScriptWarning, log.modes[i]);
        EXPECT_EQ(system.GetInstanceID(), log.instanceIDs[i]);
    }
}

TEST_F(ParticleSystemPlayTest, TheCapacityEstimateHoldsUnderNonFiniteRatesAndLifetimes)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float lifetime, rate;
        size_t expected;  // bursts of 10 and 20 at 0 and 0.5 s are added
    } const cases[] = {
        {"plain", 2.0f, 10.0f, 20 + 30},
        {"infinite rate", 2.0f, inf, 50000 + 30},
        {"NaN rate", 2.0f, nan, 0 + 30},
        {"infinite life", inf, 10.0f, 50000 + 30},
        {"huge product", 1e20f, 1e20f, 50000 + 30},
        {"short life: the bursts do not overlap", 0.25f, 0.0f, 0 + 20},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = NewPlainSystem(0.0f, 1.0f, 1.0f, [&c](ParticleSystem& s) {
            s.GetEmissionModule().rate.SetScalar(c.rate);
            s.GetInitialModule().startLifetime.SetScalar(c.lifetime);
            s.GetEmissionModule().m_BurstCount = 2;
            s.GetEmissionModule().burstCounts[0] = 10;
            s.GetEmissionModule().burstCounts[1] = 20;
            s.GetEmissionModule().burstTimes[1] = 0.5f;
            // This lies above the largest expected value, 50030, so the system's own limit does
            // not hide the estimate.
            s.GetInitialModule().maxNumParticles = 100000;
        });
        EXPECT_EQ(c.expected, system.EstimateMaxParticles()) << c.name;
        // The reservation on listing stays within the capacity and 50000.
        EXPECT_LE(system.GetParticles().position.capacity(), 50000u + 64u) << c.name;
        Frame(system, 0.02f);
        EXPECT_LE(system.GetParticleCount(), 100000u) << c.name;
    }
}
} // namespace

namespace
{
TEST_F(ParticleSystemPlayTest, ASystemWhoseRendererCannotBeAddedSaysWhyAndWorksOn)
{
    ParticleSystem& system = NewPlainSystem(100.0f, 1.0f, 1.0f);
    // A generated prefab takes no new components.
    Kyvex::GameObject& gameObject = *system.GetGameObject();
    // Both flags are set only around the call and put back before the first ASSERT, which may
    // leave the function; the teardown then finds an ordinary object.
    gameObject.SetPersistentFlag(true);
    gameObject.SetHideFlags(kHideFlagGeneratedPrefab);
    LogCapture log;
    system.ResetUsingContext();
    gameObject.SetHideFlags(0);
    gameObject.SetPersistentFlag(false);
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_NE(std::string::npos, log.messages[0].find("Can't add component")) << log.messages[0];
    EXPECT_EQ(kObjectLogPlain, log.modes[0]);
    EXPECT_EQ(system.GetInstanceID(), log.instanceIDs[0]);
    EXPECT_EQ(nullptr, system.GetGameObject()->QueryComponentOfClass(ParticleSystem::kRendererClassID));
    Frame(system, 0.02f);
    // 100 a second for 0.02 s is 2 particles: the simulation does not need a renderer.
    EXPECT_EQ(2u, system.GetParticleCount());
}
} // namespace

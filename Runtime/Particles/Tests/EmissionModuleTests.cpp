/*
 * Checks how many particles an emission module releases in one time step, from a rate over time, a
 * rate over distance and timed bursts. The tests set up a module, pass a step to CalculateEmission
 * and compare the returned counts with sums worked out by hand. The fraction of a particle that is
 * not yet due stays in an EmissionAccumulator, so tests that run many steps pass the same one to
 * each call. A step whose time is below its prevTime has wrapped past the end of the cycle. The
 * last test covers CheckConsistency, which brings stored settings into range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Particles/Modules/EmissionModule.h"

namespace
{
// Cycle length in seconds; a step from 4.99 to 0.01 crosses its end.
constexpr float kDuration = 5.0f;

EmissionModule RateOnly(float rate)
{
    EmissionModule emission;
    emission.rate.SetScalar(rate);
    return emission;
}

TEST(EmissionModuleTest, BurstsFireInTheStepThatReachesTheirTime)
{
    // A burst belongs to the step when prevTime <= burst time < time, so of two adjoining steps
    // only the later one fires a burst on their border. A wrap from 4.99 to 0.01 covers 4.99 up to
    // the cycle's end plus a small tolerance, then 0 up to 0.01.
    struct Case
    {
        const char* name;
        float burstTimes[4];
        int burstCount;
        float prevTime, time;
        int64_t expected;  // burst particles (10, 20, 40, 80 per burst)
    } const cases[] = {
        {"inside the step", {1.0f}, 1, 0.9f, 1.1f, 10},
        {"at the step's start", {1.0f}, 1, 1.0f, 1.1f, 10},
        {"at the step's end: the next one", {1.0f}, 1, 0.9f, 1.0f, 0},
        {"two bursts at one time", {2.0f, 2.0f}, 2, 1.99f, 2.01f, 30},
        {"only the bursts in use count", {2.0f, 2.0f}, 1, 1.99f, 2.01f, 10},
        {"time 0 fires after a wrap", {0.0f}, 1, 4.99f, 0.01f, 10},
        {"the cycle's end fires in the wrapping step", {5.0f}, 1, 4.99f, 0.01f, 10},
        {"just within the wrap's tolerance", {5.00009f}, 1, 4.99f, 0.01f, 10},
        {"beyond duration + 1e-4 never", {5.0002f}, 1, 4.99f, 0.01f, 0},
        {"beyond duration + 1e-4 never, without a wrap", {5.0002f}, 1, 4.0f, 5.0f, 0},
        {"the start of the new cycle and the end of the old", {0.005f, 4.995f, 2.0f}, 3, 4.99f, 0.01f, 30},
    };
    for (const Case& c : cases)
    {
        // With a rate of 0 only bursts can count, so the fixed step length of 0.02 need not match
        // the times in the table.
        EmissionModule emission = RateOnly(0.0f);
        for (int i = 0; i < 4; ++i)
        {
            // All four slots are filled whatever the case's count, and times left out of the table
            // are 0. In the case of time 0 after a wrap, counting the unused slots too would give
            // 10 + 20 + 40 + 80 = 150 instead of 10.
            emission.burstTimes[i] = c.burstTimes[i];
            // The doubling sizes let a sum tell which bursts fired: 30 can only be the first two.
            emission.burstCounts[i] = UInt16(10 << i);
        }
        emission.m_BurstCount = UInt8(c.burstCount);
        EmissionAccumulator pair;
        const EmissionCounts counts =
            emission.CalculateEmission(pair, c.prevTime, c.time, 0.02f, kDuration, Vector3f::zero);
        EXPECT_EQ(c.expected, counts.total) << c.name;
        EXPECT_EQ(0, counts.continuous) << c.name;
    }
}

TEST(EmissionModuleTest, AWrappingStepTakesTheEndRateBeforeAndTheNewRateAfter)
{
    // The rate rises from 0 to 100 over the cycle.
    EmissionModule emission;
    emission.rate.minMaxState = kMinMaxCurve;
    const Keyframe keys[2] = {Keyframe(0.0f, 0.0f, 100.0f, 100.0f), Keyframe(1.0f, 100.0f, 100.0f, 100.0f)};
    emission.rate.maxCurve.Assign(keys, keys + 2);
    // SetScalar has to follow the keys, because it also rebuilds the curve's fast form from them.
    emission.rate.SetScalar(1.0f);
    EmissionAccumulator pair;
    // 0.1 s before the wrap at rate 100, 0.1 s after it at rate 2.
    const EmissionCounts counts = emission.CalculateEmission(pair, 4.9f, 0.1f, 0.2f, kDuration, Vector3f::zero);
    EXPECT_EQ(10, counts.total);
    // 10 + 0.2 = 10.2 particles are due: 10 come out, 0.2 is carried, and the spacing is one
    // particle's share of the step, 1 / 10.2.
    EXPECT_NEAR(0.2f, pair.carry, 1e-3f);
    EXPECT_NEAR(1.0f / 10.2f, pair.spacing, 1e-4f);
}

// 100 steps of 0.01 s make 1 s, so the upper rate gives 50 particles, where an even blend of 10
// and 50 would give 30. One particle is allowed for rounding.
TEST(EmissionModuleTest, TwoConstantRatesAlwaysEmitTheUpperOne)
{
    EmissionModule emission;
    emission.rate.minMaxState = kMinMaxTwoScalars;
    const Keyframe low[1] = {Keyframe(0.0f, 10.0f)};
    const Keyframe high[1] = {Keyframe(0.0f, 50.0f)};
    emission.rate.minCurve.Assign(low, low + 1);
    emission.rate.maxCurve.Assign(high, high + 1);
    emission.rate.SetScalar(1.0f);
    EmissionAccumulator pair;
    int64_t total = 0;
    float time = 0.0f;
    for (int step = 0; step < 100; ++step, time += 0.01f)
        total += emission.CalculateEmission(pair, time, time + 0.01f, 0.01f, kDuration, Vector3f::zero).total;
    EXPECT_NEAR(50, total, 1);
}

TEST(EmissionModuleTest, ASlowRateCarriesItsFractionUntilAParticleIsDue)
{
    EmissionModule emission = RateOnly(0.3f);
    EmissionAccumulator pair;
    const float dt = 1.0f / 60.0f;
    float time = 0.0f;
    int firstStep = -1;
    for (int step = 0; step < 400; ++step, time += dt)
    {
        // The cycle is 100 s here so that 400 steps, about 6.7 s, stay clear of a wrap.
        const EmissionCounts counts = emission.CalculateEmission(pair, time, time + dt, dt, 100.0f, Vector3f::zero);
        // A carry of 1 or more would mean that a due particle was held back.
        ASSERT_GE(pair.carry, 0.0f);
        ASSERT_LT(pair.carry, 1.0f);
        if (counts.total > 0 && firstStep < 0)
            firstStep = step;
    }
    // 0.3 / 60 per step reaches 1 in step 200 (the 201st).
    EXPECT_NEAR(200, firstStep, 1);
}

TEST(EmissionModuleTest, DistanceEmissionNeedsAMovingEmitterAndHasNoBursts)
{
    EmissionModule emission = RateOnly(2.0f);
    emission.m_Type = kEmissionOverDistance;
    emission.m_BurstCount = 1;
    emission.burstTimes[0] = 0.5f;
    EmissionAccumulator pair;
    // The burst at 0.5 lies inside this step yet adds nothing, and without velocity no distance is
    // covered.
    EXPECT_EQ(0, emission.CalculateEmission(pair, 0.0f, 1.0f, 1.0f, kDuration, Vector3f::zero).total);
    // 3 units a second for 1 s at 2 per unit.
    const EmissionCounts counts = emission.CalculateEmission(pair, 0.0f, 1.0f, 1.0f, kDuration, Vector3f(0, 3, 0));
    EXPECT_EQ(6, counts.total);
    EXPECT_EQ(6, counts.continuous);
}

TEST(EmissionModuleTest, NonFiniteAmountsAreLimitedBeforeTheyBecomeCounts)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float rate, dt;
        Vector3f velocity;
    } const cases[] = {
        {"infinite rate", inf, 0.02f, Vector3f(1, 0, 0)},
        {"NaN rate", nan, 0.02f, Vector3f(1, 0, 0)},
        {"infinite speed", 1.0f, 0.02f, Vector3f(inf, 0, 0)},
        {"NaN speed", 1.0f, 0.02f, Vector3f(nan, 0, 0)},
        {"huge rate", 3e38f, 1.0f, Vector3f(1e10f, 0, 0)},
    };
    for (int type : {kEmissionOverTime, kEmissionOverDistance})
        for (const Case& c : cases)
        {
            EmissionModule emission;
            emission.rate.scalar = c.rate;  // as stored, before any clamp
            emission.m_Type = type;
            EmissionAccumulator pair;
            const EmissionCounts counts = emission.CalculateEmission(pair, 0.0f, c.dt, c.dt, kDuration, c.velocity);
            EXPECT_GE(counts.total, 0) << c.name << " " << type;
            // Converting a NaN or an out-of-range float to an integer is undefined in C++, so the
            // limit must apply while the amount is still a float. 3e38 is finite, but times a
            // speed of 1e10 it overflows to infinity.
            EXPECT_LE(counts.total, int64_t(1) << 30) << c.name << " " << type;
            // The accumulator lives on into the next step, where a NaN carry would spoil the sums
            // that follow.
            EXPECT_TRUE(std::isfinite(pair.carry)) << c.name << " " << type;
            EXPECT_TRUE(std::isfinite(pair.spacing)) << c.name << " " << type;
        }
}

TEST(EmissionModuleTest, ConsistencyClampsTheRateTheBurstsAndTheType)
{
    EmissionModule emission;
    emission.rate.scalar = -3.0f;
    emission.m_BurstCount = 200;
    emission.burstTimes[0] = -1.0f;
    // NaN fails every ordered comparison, so a plain check for values below 0 would let it
    // through.
    emission.burstTimes[3] = std::numeric_limits<float>::quiet_NaN();
    emission.m_Type = 7;
    emission.CheckConsistency();
    EXPECT_EQ(0.0f, emission.rate.scalar);
    EXPECT_EQ(0.0f, emission.rate.Evaluate(0.5f, 1.0f));
    EXPECT_EQ(4, emission.m_BurstCount);
    EXPECT_EQ(0.0f, emission.burstTimes[0]);
    EXPECT_EQ(0.0f, emission.burstTimes[3]);
    // Type 7 is clamped to the upper end of the range, not reset to emission over time.
    EXPECT_EQ(kEmissionOverDistance, emission.m_Type);

    emission.rate.scalar = std::numeric_limits<float>::quiet_NaN();
    emission.CheckConsistency();
    EXPECT_EQ(0.0f, emission.rate.scalar);
}
} // namespace

/*
 * Drives a TimeManager with a fake host clock and checks the frame clock, the fixed-step clock and
 * the limits put on stored settings. Frame() moves the host clock, calls Update() once and then
 * runs fixed steps until none is due, so each test reads as a series of frames. SetUp resets the
 * settings before the clocks, so every test starts from the same state at host time 100. The last
 * test covers the random number generator and needs no clock.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/Tests/Managers/ManagerTestSupport.h"

namespace
{
double gHostNow = 0.0;  // seconds; the host clock the tests drive

class TimeManagerTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        gHostNow = 100.0;
        // The lambda reads the global on each call, so changing gHostNow is enough to move time.
        TimeManager::SetHostClock([] { return gHostNow; });
        Time().ResetToDefaults();
        Time().AwakeAfterLoad(0);
        Time().ResetTime(true);
    }
    void TearDown() override
    {
        TimeManager::SetHostClock(nullptr);
        ManagerTest::TearDown();
    }

    // One frame as the loop runs it, `seconds` of host time after the last;
    // answers the fixed-step times it ran.
    std::vector<double> Frame(double seconds)
    {
        gHostNow += seconds;
        Time().Update();
        std::vector<double> steps;
        // Has to run until the answer is false: that call also leaves the fixed-step state, which
        // the check after the loop expects.
        while (Time().StepFixedTime())
        {
            EXPECT_TRUE(Time().IsInsideFixedStep());
            // Inside a fixed step the current time is the fixed clock, not the frame clock.
            steps.push_back(Time().GetCurTime());
        }
        EXPECT_FALSE(Time().IsInsideFixedStep());
        return steps;
    }
};

TEST_F(TimeManagerTest, TheFirstFrameAfterAResetStaysAtZeroWithOneFixedStepAtZero)
{
    EXPECT_EQ(Frame(0.5), std::vector<double>{0.0});
    EXPECT_EQ(Time().GetFrameTime(), 0.0);
    EXPECT_EQ(Time().GetFrameCount(), 1);
    // Real time counts the half second that the frame clock leaves out.
    EXPECT_DOUBLE_EQ(Time().GetRealtimeSinceStartup(), 0.5);
    EXPECT_EQ(Time().GetDynamicTimeRecord().deltaTime, 0.02f);  // as the reset left it
}

TEST_F(TimeManagerTest, FrameClockAdvancesByTheClampedScaledRealTime)
{
    struct Case
    {
        const char* what;
        float timeScale;
        double frameSeconds;   // host time the second frame took
        double expectedAdvance;
        size_t fixedSteps;
    };
    const Case cases[] = {
        {"a 2 s frame advances 1/3 s, then 16 fixed steps", 1.0f, 2.0, double(1.0f / 3.0f), 16},
        {"time scale 1 is real time in double precision", 1.0f, 0.0123456789012345, 0.0123456789012345, 0},
        {"time scale 2 doubles a frame, in float", 2.0f, 0.05, double(2.0f * float(0.05)), 5},
        {"time scale 0: the clock stands, no fixed step", 0.0f, 0.5, 0.0, 0},
        {"a frame shorter than 0.00001 s advances that much", 1.0f, 0.0, double(0.00001f), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Time().SetTimeScale(c.timeScale);
        Time().ResetTime(true);
        Frame(0.01);                                     // first frame: time stays 0
        Frame(0.02);                                     // the nominal step after the pause flag
        const double before = Time().GetFrameTime();
        // In the first case the clocks stand at 0.02 here. The frame adds 1/3 s and ends near
        // 0.3533, so fixed steps run at 0.04, 0.06 and so on up to 0.34, which makes 16. At time
        // scale 2 they stand at 0.04 and go to 0.14, which makes 5.
        std::vector<double> steps = Frame(c.frameSeconds);
        EXPECT_NEAR(Time().GetFrameTime() - before, c.expectedAdvance, 1e-12);  // a float would miss by ~1e-9
        EXPECT_EQ(steps.size(), c.fixedSteps);
        // The fixed clock may lag behind the frame clock but must not pass it.
        EXPECT_LE(Time().GetFixedTime(), Time().GetFrameTime());
    }
}

TEST_F(TimeManagerTest, AFrameAfterAPauseChangeAdvancesOneNominalStep)
{
    Frame(0.01);
    Frame(0.01);
    Time().SetTimeScale(0.5f);
    Time().SetFirstFrameAfterPause();
    const double before = Time().GetFrameTime();
    Frame(30.0);  // the time spent paused is not played
    // The nominal step is still scaled: 0.5 * 0.02 = 0.01 s, whatever the host clock says.
    EXPECT_DOUBLE_EQ(Time().GetFrameTime() - before, double(0.5f * 0.02f));
    EXPECT_EQ(Time().GetDynamicTimeRecord().smoothingWeight, 0.0f);
}

TEST_F(TimeManagerTest, ALevelLoadRestartsLevelTimeAndKeepsItsFirstFrame)
{
    Frame(0.01);
    Frame(0.5);
    const double atLoad = Time().GetFrameTime();
    Time().DidLoadLevel();
    Frame(0.25);
    // The quarter second after the load is not played, so the new level's first frame sees level
    // time 0.
    EXPECT_EQ(Time().GetFrameTime(), atLoad);
    EXPECT_DOUBLE_EQ(Time().GetTimeSinceLevelLoad(), 0.0);
}

TEST_F(TimeManagerTest, CheckConsistencyClampsTheFixedStep)
{
    struct Case
    {
        float fixed, maximum;
        float expectedFixed, expectedMaximum;
    };
    // The fixed step is held between 0.0001 and 10, and the maximum is then raised to at least the
    // fixed step: 20 becomes 10 and lifts the maximum from 0.33 to 10.
    const Case cases[] = {
        {0.0f, 0.33f, 0.0001f, 0.33f},
        {20.0f, 0.33f, 10.0f, 10.0f},
        {0.5f, 0.1f, 0.5f, 0.5f},
        {0.02f, 0.33f, 0.02f, 0.33f},
    };
    for (const Case& c : cases)
    {
        // The maximum goes in first, and the fixed step's setter then checks the pair. In the last
        // case the fixed step is still 0.5 at this point, so raising the maximum here already
        // would leave 0.5 and not 0.33.
        Time().SetMaximumAllowedTimestep(c.maximum);
        Time().SetFixedDeltaTime(c.fixed);
        EXPECT_EQ(Time().GetFixedDeltaTime(), c.expectedFixed) << c.fixed;
        EXPECT_EQ(Time().GetMaximumAllowedTimestep(), c.expectedMaximum) << c.fixed;
    }
}

// Stored settings that are no number, infinite or out of range would stop
// the clocks, run them backwards or run the fixed loop without end: after
// the check a two-second frame ends with its fixed steps counted.
TEST_F(TimeManagerTest, CheckConsistencyKeepsTheClocksRunningForAnyStoredValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float fixed, maximum, scale;
        float expectedFixed, expectedMaximum, expectedScale;
    };
    // A NaN is replaced by 0.02, 1/3 or 1, depending on the setting. Infinite and out-of-range
    // values move to the nearest limit, so a scale of -1 becomes 0 and 1e30 becomes 100.
    const Case cases[] = {
        {nan, 0.33f, 1.0f, 0.02f, 0.33f, 1.0f},
        {0.02f, nan, 1.0f, 0.02f, 1.0f / 3.0f, 1.0f},
        {0.02f, 0.33f, nan, 0.02f, 0.33f, 1.0f},
        {0.02f, 0.33f, -1.0f, 0.02f, 0.33f, 0.0f},
        {0.02f, 0.33f, inf, 0.02f, 0.33f, 100.0f},
        {0.02f, 0.33f, 1e30f, 0.02f, 0.33f, 100.0f},
        {0.02f, 0.33f, 0.5f, 0.02f, 0.33f, 0.5f},
        {inf, 0.33f, 1.0f, 10.0f, 10.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fixed << " " << c.maximum << " " << c.scale);
        Time().SetTimeScale(c.scale);
        Time().SetMaximumAllowedTimestep(c.maximum);
        Time().SetFixedDeltaTime(c.fixed);
        EXPECT_EQ(Time().GetFixedDeltaTime(), c.expectedFixed);
        EXPECT_EQ(Time().GetMaximumAllowedTimestep(), c.expectedMaximum);
        EXPECT_EQ(Time().GetTimeScale(), c.expectedScale);
        if (HasFailure())
            return;  // unchecked settings may never end the fixed loop below
        // Puts the clocks back to the start, so time played in the previous case does not count.
        Time().ResetTime(true);
        Frame(0.01);
        Frame(0.01);
        const size_t steps = Frame(2.0).size();
        // The frame can advance by at most the maximum times the scale. With 0.33, 100 and 0.02
        // that is about 1650 steps; the extra one allows for time left over from earlier frames.
        EXPECT_LE(steps, size_t(c.expectedMaximum * c.expectedScale / c.expectedFixed) + 1);
        EXPECT_GE(Time().GetFrameTime(), 0.0);
    }
}

TEST(GlobalRandomStateTest, EqualSeedsDrawEqualRowsInRange)
{
    GlobalRandomState a, b;
    a.Seed(1234);
    b.Seed(1234);
    // Unsigned arithmetic wraps modulo 2^32, so the product is well defined although it does not
    // fit.
    EXPECT_EQ(a.y, 1234u * 1812433253u + 1u);
    for (int i = 0; i < 100; ++i)
    {
        float value = a.NextFloat();
        EXPECT_EQ(value, b.NextFloat());
        EXPECT_GE(value, 0.0f);
        EXPECT_LT(value, 1.0f);
    }
    // The xorshift128 step by hand, from the state {1, 2, 3, 4}.
    GlobalRandomState known{1, 2, 3, 4};
    // Here t is 1 ^ 2048 = 2049 and t >> 8 is 8, while 4 >> 19 is 0, so the draw is 4 ^ 2049 ^ 8 =
    // 2061.
    const uint32_t t = 1u ^ (1u << 11);
    EXPECT_EQ(known.NextU32(), 4u ^ (4u >> 19) ^ t ^ (t >> 8));
    // Each draw moves the state down one place, so x now holds the former y.
    EXPECT_EQ(known.x, 2u);
}
} // namespace

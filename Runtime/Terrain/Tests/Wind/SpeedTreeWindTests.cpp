// The wind simulation on its own: the first step, repeated and disabled
// steps, the easing of direction and strength (reversals and empty change
// windows), the strength buckets, the twitch frequency and a long run.
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Terrain/Wind/SpeedTreeWind.h"

namespace
{
// A wind whose oscillation rate of channel i in bucket j is i + 0.1 j + 1,
// so every step moves every phase.
SpeedTreeWind RatedWind()
{
    SpeedTreeWind wind;
    for (int i = 0; i < kWindPhaseCount; ++i)
        for (int j = 0; j < kWindBucketCount; ++j)
            wind.GetParams().oscillation[i][j] = float(i) + 0.1f * float(j) + 1.0f;
    return wind;
}

std::vector<float> Phases(const SpeedTreeWind& wind)
{
    return std::vector<float>(wind.GetPhases(), wind.GetPhases() + kWindPhaseCount);
}

void ExpectVector(const Vector4f& v, float x, float y, float z, float w)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
    EXPECT_EQ(v.w, w);
}
} // namespace

TEST(SpeedTreeWind, TheFirstStepMovesNoPhaseButFillsTheTable)
{
    SpeedTreeWind wind = RatedWind();
    wind.GetRecord().maxBranchLevel1Length = 2.0f;
    wind.StepTo(true, 7.0);
    EXPECT_EQ(Phases(wind), std::vector<float>(kWindPhaseCount, 0.0f));
    const Vector4f* table = wind.GetShaderTable();
    ExpectVector(table[kWindVector], 1, 0, 0, 0);                // direction (1, 0, 0), strength 0
    ExpectVector(table[kWindVectorGlobal], 0, 0, 1.0f / 50, 2);  // 1 / height, exponent
    ExpectVector(table[kWindVectorBranchTwitch], 0.75f, 0.3f, 0.75f, 0.3f);
    ExpectVector(table[kWindVectorBranchAnchor], 1, 0, 0, 2);    // along the wind, length 2
    ExpectVector(table[kWindVectorTurbulences], 0.3f, 0.3f, 0, 0);
    ExpectVector(table[kWindVectorFrondRipple], 0, 0, 10, 1);
    EXPECT_EQ(table[kWindVectorLeaf1Twitch].y, 10.0f * 20.0f / 6.0f); // sharpness over channel 5's rate
}

TEST(SpeedTreeWind, TwoStepsAtOneTimeAddNothingTheSecondTime)
{
    SpeedTreeWind wind = RatedWind();
    wind.StepTo(true, 1.0);
    wind.StepTo(true, 2.0);
    const std::vector<float> phases = Phases(wind);
    EXPECT_EQ(phases[0], 1.0f); // one second at channel 0's bucket-0 rate
    wind.StepTo(true, 2.0);
    EXPECT_EQ(Phases(wind), phases);
    EXPECT_EQ(wind.GetPhaseIncrements()[3], 0.0f);
}

TEST(SpeedTreeWind, ADisabledStepKeepsPhasesAndIncrementsAndWritesTheIdleTable)
{
    SpeedTreeWind wind = RatedWind();
    wind.GetRecord().maxBranchLevel1Length = 3.0f;
    wind.StepTo(true, 1.0);
    wind.StepTo(true, 1.5);
    const std::vector<float> phases = Phases(wind);
    const std::vector<float> increments(wind.GetPhaseIncrements(), wind.GetPhaseIncrements() + kWindPhaseCount);
    wind.StepTo(false, 4.0);
    EXPECT_EQ(Phases(wind), phases);
    EXPECT_EQ(std::vector<float>(wind.GetPhaseIncrements(), wind.GetPhaseIncrements() + kWindPhaseCount), increments);
    EXPECT_EQ(wind.GetLastStepTime(), 4.0);
    const Vector4f* table = wind.GetShaderTable();
    ExpectVector(table[kWindVector], 1, 0, 0, 0);
    ExpectVector(table[kWindVectorGlobal], 0, 0, 1, 1);
    ExpectVector(table[kWindVectorBranch], 0, 0, 0, 0);
    ExpectVector(table[kWindVectorBranchTwitch], 0, 0, 0, 0);
    ExpectVector(table[kWindVectorBranchAnchor], 0, 0, 0, 3); // the anchor length stays
    ExpectVector(table[kWindVectorLeaf1Ripple], 0, 0, 1, 0);
    ExpectVector(table[kWindVectorLeaf1Twitch], 0, 0, 0, 0);
    ExpectVector(table[kWindVectorLeaf2Ripple], 0, 0, 1, 0);
    ExpectVector(table[kWindVectorFrondRipple], 0, 0, 0, 1);
}

TEST(SpeedTreeWind, ChangesWithoutDurationTakeEffectAtTheNextStep)
{
    SpeedTreeWind wind;
    wind.GetParams().directionResponse = 0.0f;
    wind.GetParams().strengthResponse = 0.0f;
    wind.StepTo(true, 1.0);
    wind.SetTargetVector(Vector4f(0, 0, 1, 0.5f));
    EXPECT_TRUE(wind.IsInTransition());
    wind.StepTo(true, 1.0);
    EXPECT_EQ(wind.GetCurrentDirection(), Vector3f(0, 0, 1));
    // An empty strength window has ended: the strength is the target.
    EXPECT_EQ(wind.GetCurrentStrength(), 0.5f);
    EXPECT_FALSE(wind.IsInTransition());
}

TEST(SpeedTreeWind, AReversalKeepsTheOldHeadingPassesThroughZeroAtHalfwayThenTakesTheNewOne)
{
    struct Case
    {
        double time;
        Vector3f direction;
    };
    // Direction response 2: a reversal takes 2 s, from t = 10 to t = 12; h = 0.5 at t = 11.
    for (Case c : {Case{10.5, Vector3f(1, 0, 0)}, Case{11.0, Vector3f(0, 0, 0)}, Case{11.5, Vector3f(-1, 0, 0)},
                   Case{13.0, Vector3f(-1, 0, 0)}})
    {
        SCOPED_TRACE(c.time);
        SpeedTreeWind wind;
        wind.GetParams().directionResponse = 2.0f;
        wind.StepTo(true, 10.0);
        wind.SetTargetVector(Vector4f(-1, 0, 0, 0));
        wind.StepTo(true, c.time);
        EXPECT_EQ(wind.GetCurrentDirection(), c.direction);
    }
}

TEST(SpeedTreeWind, StrengthSamplesTheBucketTables)
{
    struct Case
    {
        float strength;
        float rate;       // channel 0: 10 + bucket
        float adherence;  // global direction adherence: 100 x bucket
    };
    // A = 1 uses bucket 9 alone; A = 0.5 blends buckets 4 and 5 half and half;
    // strengths above 1 are clamped.
    for (Case c : {Case{1.0f, 19.0f, 900.0f}, Case{0.5f, 14.5f, 450.0f}, Case{0.0f, 10.0f, 0.0f},
                   Case{3.0f, 19.0f, 900.0f}})
    {
        SCOPED_TRACE(c.strength);
        SpeedTreeWind wind;
        SpeedTreeWindParams& params = wind.GetParams();
        params.strengthResponse = 0.0f;
        for (int j = 0; j < kWindBucketCount; ++j)
        {
            params.oscillation[0][j] = 10.0f + float(j);
            params.globalDirectionAdherence[j] = 100.0f * float(j);
        }
        wind.StepTo(true, 0.0);
        wind.SetTargetVector(Vector4f(1, 0, 0, c.strength));
        wind.StepTo(true, 1.0);
        EXPECT_EQ(wind.GetPhaseIncrements()[0], c.rate); // dt = 1
        EXPECT_EQ(wind.GetShaderTable()[kWindVectorBranchAdherences].x, c.adherence);
        EXPECT_EQ(wind.GetShaderTable()[kWindVector].w, std::min(c.strength, 1.0f));
    }
}

TEST(SpeedTreeWind, DirectionalBranchesScaleTheirAdherenceByTheBranchLength)
{
    SpeedTreeWind wind;
    SpeedTreeWindRecord& record = wind.GetRecord();
    record.maxBranchLevel1Length = 4.0f;
    for (int j = 0; j < kWindBucketCount; ++j)
        record.params.branchLevel1.directionAdherence[j] = record.params.branchLevel2.directionAdherence[j] = 0.5f;
    record.options[kWindBranchDirectional2] = true;
    wind.StepTo(true, 0.0);
    EXPECT_EQ(wind.GetShaderTable()[kWindVectorBranchAdherences].y, 0.5f);
    EXPECT_EQ(wind.GetShaderTable()[kWindVectorBranchAdherences].z, 2.0f);
}

TEST(SpeedTreeWind, AZeroOscillationRateGivesTwitchFrequencyZero)
{
    SpeedTreeWind wind;
    wind.StepTo(true, 0.0); // every rate 0
    EXPECT_EQ(wind.GetShaderTable()[kWindVectorLeaf1Twitch].y, 0.0f);
    EXPECT_EQ(wind.GetShaderTable()[kWindVectorLeaf2Twitch].y, 0.0f);
}

TEST(SpeedTreeWind, AZeroGlobalHeightGivesAnInverseHeightOfOne)
{
    SpeedTreeWind wind;
    wind.GetParams().globalHeight = 0.0f;
    wind.StepTo(true, 0.0);
    EXPECT_EQ(wind.GetShaderTable()[kWindVectorGlobal].z, 1.0f);
}

TEST(SpeedTreeWind, PhasesStayFiniteOverALongRun)
{
    // A day of frames at 30 per second, with the time narrowed to float as
    // the wind manager hands it over.
    SpeedTreeWind wind = RatedWind();
    wind.SetTargetVector(Vector4f(0, 0, 1, 1));
    for (int frame = 0; frame <= 24 * 3600 * 30; frame += 7)
        wind.StepTo(true, double(static_cast<float>(frame / 30.0)));
    for (float phase : Phases(wind))
        EXPECT_TRUE(std::isfinite(phase));
    EXPECT_GT(wind.GetPhases()[9], 1e5f);
    for (int i = 0; i < kWindShaderVectorCount; ++i)
        EXPECT_TRUE(std::isfinite(wind.GetShaderTable()[i].x + wind.GetShaderTable()[i].y +
                                  wind.GetShaderTable()[i].z + wind.GetShaderTable()[i].w));
}

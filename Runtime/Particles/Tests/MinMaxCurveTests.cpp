/*
 * Checks the value, range, integrals and stored form of a curve that is a scalar times one or two
 * key curves, blended by a random factor. A curve whose keys fit has a second, polynomial form
 * with the scalar already multiplied in, and isOptimized tells whether it is in use. That form is
 * derived data: the tests change keys first and then call SetScalar, which rebuilds it, and
 * reading from a stream rebuilds it as well. Several tests clear isOptimized by hand to compare
 * the slower path over the keys with the fast one.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Particles/MinMaxCurve.h"

namespace
{
void SetKeys(AnimationCurve& curve, std::initializer_list<Keyframe> keys)
{
    curve.Assign(keys.begin(), keys.end());
}

TEST(MinMaxCurveTest, TheDefaultIsOneTimesTheScalarInEveryState)
{
    for (SInt16 state : {kMinMaxScalar, kMinMaxCurve, kMinMaxTwoCurves, kMinMaxTwoScalars})
    {
        MinMaxCurve curve;
        curve.minMaxState = state;
        curve.SetScalar(2.5f);
        // The lower bound of the two-valued states is the zero curve: r = 1 is the upper.
        EXPECT_FLOAT_EQ(2.5f, curve.Evaluate(0.3f, 1.0f)) << state;
        // A range needs no random factor: the two-valued states report both bounds, here 0 and
        // 2.5, and the others report one value twice.
        float low, high;
        curve.GetMinMax(low, high);
        EXPECT_FLOAT_EQ(state == kMinMaxTwoCurves || state == kMinMaxTwoScalars ? 0.0f : 2.5f, low) << state;
        EXPECT_FLOAT_EQ(2.5f, high) << state;
    }
    MinMaxCurve constant;
    EXPECT_TRUE(constant.isOptimized);
    EXPECT_EQ(1.0f, constant.Evaluate(0.7f, 0.0f));
    // The polynomials are read directly, to show that a new curve has a valid fast form before
    // SetScalar is called.
    EXPECT_EQ(1.0f, constant.maxPolynomial.Evaluate(0.5f));
    EXPECT_EQ(0.0f, constant.minPolynomial.Evaluate(0.5f));
    // The particle system's curves keep their keys as plain arrays, copies too.
    MinMaxCurve copy(constant);
    for (const MinMaxCurve* c : {&constant, &copy})
    {
        EXPECT_EQ(c->maxCurve.GetKeys().get_memory_label(), kMemDynamicArray);
        EXPECT_EQ(c->minCurve.GetKeys().get_memory_label(), kMemDynamicArray);
    }
}

TEST(MinMaxCurveTest, KeysWithinATenThousandthOfTheEndsAreOptimized)
{
    MinMaxCurve fits, misses;
    for (MinMaxCurve* curve : {&fits, &misses})
        curve->minMaxState = kMinMaxCurve;
    // The last key may miss 1 by 0.00005 and still count as the end, while a first key at 0.001 is
    // ten times too far in.
    SetKeys(fits.maxCurve, {{0.0f, 1.0f, 2.0f, 2.0f}, {1.00005f, 3.0f, 2.0f, 2.0f}});
    SetKeys(misses.maxCurve, {{0.001f, 1.0f, 2.0f, 2.0f}, {1.0f, 3.0f, 2.0f, 2.0f}});
    fits.SetScalar(1.0f);
    misses.SetScalar(1.0f);
    EXPECT_TRUE(fits.isOptimized);
    EXPECT_FALSE(misses.isOptimized);
    // Both curves are close to 1 + 2t but are shifted in time by 0.001, which moves the value by
    // about 0.002, so the tolerance is 0.005.
    for (float t : {0.1f, 0.5f, 0.9f})
        EXPECT_NEAR(fits.Evaluate(t, 0.5f), misses.Evaluate(t, 0.5f), 5e-3f) << t;
}

TEST(MinMaxCurveTest, TwoConstantsBlendTheirFirstKeysByTheRandomFactor)
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxTwoScalars;
    // Only the first keys, 2 and 5, may count. The second keys, 9 and -9, would show up at t = 0.8
    // if the curves were sampled over time.
    SetKeys(curve.minCurve, {{0.0f, 2.0f}, {1.0f, 9.0f}});
    SetKeys(curve.maxCurve, {{0.0f, 5.0f}, {1.0f, -9.0f}});
    curve.SetScalar(2.0f);
    EXPECT_FLOAT_EQ(4.0f, curve.Evaluate(0.8f, 0.0f));
    EXPECT_FLOAT_EQ(10.0f, curve.Evaluate(0.8f, 1.0f));
    // Halfway between 2 and 5 is 3.5, times the scalar 2 gives 7.
    EXPECT_FLOAT_EQ(7.0f, curve.Evaluate(0.8f, 0.5f));
}

TEST(MinMaxCurveTest, TwoCurvesBlendTheirValuesWithOrWithoutTheFastForm)
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxTwoCurves;
    SetKeys(curve.minCurve, {{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}});
    SetKeys(curve.maxCurve, {{0.0f, 4.0f}, {1.0f, 4.0f}});
    curve.SetScalar(0.5f);
    ASSERT_TRUE(curve.isOptimized);
    // At t = 0.6 the lower curve gives 0.5 * 0.6 = 0.3 and the upper 0.5 * 4 = 2, so a factor of
    // 0.75 gives 0.075 + 1.5 = 1.575.
    EXPECT_FLOAT_EQ(0.25f * 0.5f * 0.6f + 0.75f * 2.0f, curve.Evaluate(0.6f, 0.75f));
    curve.isOptimized = false;
    EXPECT_FLOAT_EQ(0.25f * 0.5f * 0.6f + 0.75f * 2.0f, curve.Evaluate(0.6f, 0.75f));
}

TEST(MinMaxCurveTest, TheRangeIncludesTheTurningPointsOfTheSegments)
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxCurve;
    // Up to 1 at 0.5, down to -0.5 at 1: the top is the key, the low the end.
    SetKeys(curve.maxCurve, {{0.0f, 0.0f, 4.0f, 4.0f}, {0.5f, 1.0f, 0.0f, 0.0f}, {1.0f, -0.5f, 0.0f, 0.0f}});
    curve.SetScalar(-2.0f);
    float low, high;
    curve.GetMinMax(low, high);
    // The keys span -0.5 to 1; times -2 the top becomes -2 and the bottom 1, so the bounds must be
    // swapped to keep low <= high.
    EXPECT_FLOAT_EQ(-2.0f, low) << "a negative scalar turns the range over";
    EXPECT_FLOAT_EQ(1.0f, high);
    // A hump inside one segment: slopes up at both ends of a flat pair.
    SetKeys(curve.maxCurve, {{0.0f, 0.0f, 3.0f, 3.0f}, {1.0f, 0.0f, -3.0f, -3.0f}});
    curve.SetScalar(1.0f);
    curve.GetMinMax(low, high);
    EXPECT_EQ(0.0f, low);
    // The segment is 3t(1 - t), with its peak of 0.75 at t = 0.5. Looking at the keys alone would
    // give 0 for both bounds.
    EXPECT_NEAR(0.75f, high, 1e-5f);
}

TEST(MinMaxCurveTest, IntegralRangesOfTheConstantOne)
{
    MinMaxCurve curve;
    float low, high;
    // The integral of 1 from 0 to t is t, at most 1 over the life; integrated again it is t * t /
    // 2, at most 0.5.
    curve.GetIntegratedMinMax(low, high);
    EXPECT_EQ(0.0f, low);
    EXPECT_FLOAT_EQ(1.0f, high);
    curve.GetDoubleIntegratedMinMax(low, high);
    EXPECT_EQ(0.0f, low);
    EXPECT_NEAR(0.5f, high, 1e-5f);
    // Without the fast form the many-segment forms give the same.
    curve.isOptimized = false;
    curve.GetIntegratedMinMax(low, high);
    EXPECT_FLOAT_EQ(1.0f, high);
    curve.GetDoubleIntegratedMinMax(low, high);
    EXPECT_NEAR(0.5f, high, 1e-5f);
}

// A stored curve comes back with its fast form rebuilt for its scalar, and
// a state outside 0..3 is brought into it.
TEST(MinMaxCurveTest, ReadsRebuildTheFastFormAndClampTheState)
{
    MinMaxCurve stored;
    stored.minMaxState = kMinMaxCurve;
    SetKeys(stored.maxCurve, {{0.0f, 1.0f}, {1.0f, 3.0f}});
    // The scalar is written straight to the field, so the value checked after reading depends on
    // the rebuild in Transfer. A new curve's polynomial gives 1, while the stored one must give 2
    // * 3 = 6 at t = 1.
    stored.scalar = 2.0f;
    for (SInt16 state : {SInt16(1), SInt16(7), SInt16(-3)})
    {
        stored.minMaxState = state;
        const std::vector<UInt8> bytes = WriteStream(stored);
        MinMaxCurve read;
        MemoryCacheReader reader(bytes);
        StreamReadTransfer transfer(0);
        transfer.GetReader().InitRead(reader, 0, bytes.size());
        read.Transfer(transfer);
        // The reader must end exactly at the last byte, so reading and writing agree on the
        // layout.
        EXPECT_EQ(bytes.size(), transfer.GetReader().EndRead());
        // 7 goes to the highest state and -3 to the lowest, while 1 stays as it is.
        EXPECT_EQ(state == 1 ? kMinMaxCurve : state > 3 ? kMinMaxTwoScalars : kMinMaxScalar, read.minMaxState);
        EXPECT_TRUE(read.isOptimized);
        EXPECT_FLOAT_EQ(2.0f * stored.maxCurve.Evaluate(1.0f), read.maxPolynomial.Evaluate(1.0f));
    }
}
} // namespace

/*
 * Exercises keyframe curves from the shape of a single segment up to their stored bytes. Most
 * curves come from MakeCurve, which feeds AddKey, and the duplicate-time test uses Assign to place
 * keys directly. Three ways of evaluating are compared: Evaluate, which wraps and caches a
 * segment; EvaluateClamp, which ignores the wrap modes and has its own cache; and
 * EvaluateWithoutCache. Expected values are either worked out by hand or read from a clamped
 * reference curve. The storage test sends a curve through Transfer with a byte-stream writer and
 * then a reader, in both byte orders.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Tests/Curves/ByteStreamTransfer.h"

namespace
{
const float kInf = std::numeric_limits<float>::infinity();

// The result of AddKey is ignored, so a second key at a time already in the list is dropped
// without a failure. Give each key its own time, or use Assign when equal times are the point of
// the test.
AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys, CurveWrapMode pre = kCurveWrapClamp,
                         CurveWrapMode post = kCurveWrapClamp)
{
    AnimationCurve curve;
    for (const Keyframe& key : keys)
        curve.AddKey(key);
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

// Keys at 0, 1 and 2 with distinct values and slopes: a shape where every
// wrapped time is distinguishable.
AnimationCurve WavyCurve(CurveWrapMode mode)
{
    // The arguments of a key are time, value, incoming slope and outgoing slope. The end values 0
    // and 1 differ, so clamping to the wrong end shows up as well.
    return MakeCurve({Keyframe(0, 0, 0, 2), Keyframe(1, 3, -1, -1), Keyframe(2, 1, 0.5f, 0.5f)}, mode, mode);
}
}

TEST(AnimationCurve, HermiteSegments)
{
    struct Case { const char* name; float slope; float t; float expected; };
    // With zero slopes the segment is 3t^2 - 2t^3, so t = 0.25 gives 0.1875 - 0.03125 = 0.15625.
    // With both slopes at 1 it is the straight line between the keys.
    const Case cases[] = {
        {"linear slopes", 1.0f, 0.5f, 0.5f},
        {"flat slopes at the midpoint", 0.0f, 0.5f, 0.5f},
        {"flat slopes (smoothstep)", 0.0f, 0.25f, 0.15625f},
        {"start", 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve = MakeCurve({Keyframe(0, 0, c.slope, c.slope), Keyframe(1, 1, c.slope, c.slope)});
        EXPECT_FLOAT_EQ(curve.Evaluate(c.t), c.expected) << c.name;
        EXPECT_FLOAT_EQ(curve.EvaluateClamp(c.t), c.expected) << c.name;
        EXPECT_FLOAT_EQ(curve.EvaluateWithoutCache(c.t), c.expected) << c.name;
    }
}

TEST(AnimationCurve, InfiniteSlopeMakesAStep)
{
    // The infinite incoming slope of the right key is enough to turn the whole segment into a
    // step. The left value 2 holds right up to time 1, and the right value 5 starts exactly there.
    AnimationCurve curve = MakeCurve({Keyframe(0, 2, 0, 0), Keyframe(1, 5, kInf, 0)});
    for (float t : {0.0f, 0.3f, 0.999f})
    {
        EXPECT_EQ(curve.Evaluate(t), 2.0f);
        EXPECT_EQ(curve.EvaluateClamp(t), 2.0f);
        EXPECT_EQ(curve.EvaluateWithoutCache(t), 2.0f);
    }
    EXPECT_EQ(curve.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurve, WrapModes)
{
    struct Case { const char* name; CurveWrapMode mode; float t; float equivalent; };
    // Each row names a time inside the keys that must give the same value. The keys span 0 to 2,
    // so repeat has a period of 2 (5 becomes 1, -1 becomes 1) and ping-pong a period of 4, running
    // backwards in its second half (3.5 becomes 4 - 3.5 = 0.5).
    const Case cases[] = {
        {"clamp after", kCurveWrapClamp, 7.0f, 2.0f},
        {"clamp before", kCurveWrapClamp, -3.0f, 0.0f},
        {"repeat after", kCurveWrapRepeat, 5.0f, 1.0f},
        {"repeat at the last key starts again", kCurveWrapRepeat, 2.0f, 0.0f},
        {"repeat before", kCurveWrapRepeat, -1.0f, 1.0f},
        {"repeat mid-segment", kCurveWrapRepeat, 4.5f, 0.5f},
        {"ping-pong 3", kCurveWrapPingPong, 3.0f, 1.0f},
        {"ping-pong 5", kCurveWrapPingPong, 5.0f, 1.0f},
        {"ping-pong 4", kCurveWrapPingPong, 4.0f, 0.0f},
        {"ping-pong 3.5", kCurveWrapPingPong, 3.5f, 0.5f},
        {"ping-pong before", kCurveWrapPingPong, -0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        // Equivalent times lie within the keys, so the clamped reference reads them with no
        // wrapping involved.
        AnimationCurve reference = WavyCurve(kCurveWrapClamp);
        AnimationCurve wrapped = WavyCurve(c.mode);
        float expected = reference.Evaluate(c.equivalent);
        EXPECT_NEAR(wrapped.Evaluate(c.t), expected, 1e-5f) << c.name;
        // Asks for the same time again, so that an answer drawn from the segment kept by the first
        // call is checked too.
        EXPECT_NEAR(wrapped.Evaluate(c.t), expected, 1e-5f) << c.name << " (cached)";
        // The uncached form wraps only times strictly outside the keys.
        if (c.t != 2.0f)
        {
            // At exactly 2 the uncached form returns the last key's value 1, where Evaluate in
            // repeat mode starts over and returns 0.
            EXPECT_NEAR(wrapped.EvaluateWithoutCache(c.t), expected, 1e-5f) << c.name;
        }
    }
}

TEST(AnimationCurve, ClampedEvaluationIgnoresWrapModes)
{
    AnimationCurve curve = WavyCurve(kCurveWrapRepeat);
    // Past the last key the clamped form holds its value 1, and before the first key it holds 0,
    // although the curve is set to repeat.
    EXPECT_EQ(curve.EvaluateClamp(5.0f), 1.0f);
    EXPECT_EQ(curve.EvaluateClamp(-5.0f), 0.0f);
    // The two caches are independent.
    float wrapped = curve.Evaluate(4.5f);
    // At 4.5 the clamped answer is 1 while the repeating one belongs to time 0.5. If both forms
    // shared a cache, one of these two calls would pick up the other's segment.
    EXPECT_EQ(curve.EvaluateClamp(4.5f), 1.0f);
    EXPECT_EQ(curve.Evaluate(4.5f), wrapped);
}

TEST(AnimationCurve, DegenerateKeyCounts)
{
    // With no keys the value is 0 and the range comes back inverted, first at plus infinity and
    // last at minus infinity, so a caller taking the minimum and maximum over several curves can
    // include it unchanged.
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(1.0f), 0.0f);
    EXPECT_EQ(empty.EvaluateClamp(1.0f), 0.0f);
    float first, last;
    empty.GetRange(first, last);
    EXPECT_EQ(first, kInf);
    EXPECT_EQ(last, -kInf);

    // One key spans no time, so there is no period to wrap by. The key's value must come back at
    // any distance, whatever the wrap modes.
    AnimationCurve single = MakeCurve({Keyframe(3, 7)}, kCurveWrapRepeat, kCurveWrapPingPong);
    for (float t : {-100.0f, 0.0f, 3.0f, 1e6f})
    {
        EXPECT_EQ(single.Evaluate(t), 7.0f);
        EXPECT_EQ(single.EvaluateClamp(t), 7.0f);
    }
}

TEST(AnimationCurve, NearlyCoincidentKeysUseAMinimumSegmentLength)
{
    // The keys are 0.00001 apart, a tenth of the minimum length used for the coefficients.
    AnimationCurve curve = MakeCurve({Keyframe(0, 0, 0, 0), Keyframe(0.00001f, 1, 0, 0)});
    AnimationCurveCache<float> cache;
    curve.CalculateCacheData(cache, 0, 1, 0.0f);
    // dy = 1, dx raised to 0.0001: a = -2 / dx^3, b = 3 / dx^2.
    EXPECT_NEAR(cache.coefficients[0], -2.0f / (0.0001f * 0.0001f * 0.0001f), 1e6f);
    // Floats near 3e8 are 32 apart, so a tolerance of 1 demands an exact match here. The first
    // coefficient, near -2e12, is allowed a few rounding steps.
    EXPECT_NEAR(cache.coefficients[1], 3.0f / (0.0001f * 0.0001f), 1.0f);
    EXPECT_TRUE(std::isfinite(curve.Evaluate(0.000005f)));
}

TEST(AnimationCurve, DuplicateKeyTimesFromStoredDataStayFinite)
{
    // Stored keys bypass AddKey, so they may share one time; every wrap mode
    // must still give a finite value.
    const Keyframe keys[] = {Keyframe(1, 4, 0, 0), Keyframe(1, 6, 0, 0)};
    // Both keys sit at time 1, which makes the span zero. Repeat and ping-pong are the delicate
    // modes, since wrapping by a zero period would divide by zero.
    for (CurveWrapMode mode : {kCurveWrapPingPong, kCurveWrapRepeat, kCurveWrapClamp})
    {
        AnimationCurve curve;
        curve.Assign(keys, keys + 2);
        curve.SetPreInfinity(mode);
        curve.SetPostInfinity(mode);
        for (float t : {-3.0f, 0.5f, 1.0f, 2.5f, 100.0f})
        {
            EXPECT_TRUE(std::isfinite(curve.Evaluate(t))) << mode << " " << t;
            EXPECT_TRUE(std::isfinite(curve.EvaluateClamp(t))) << mode << " " << t;
            EXPECT_TRUE(std::isfinite(curve.EvaluateWithoutCache(t))) << mode << " " << t;
        }
    }
}

TEST(AnimationCurve, EditingKeys)
{
    AnimationCurve curve = MakeCurve({Keyframe(0, 0), Keyframe(2, 2)});
    // AddKey returns the index at which the key was inserted in time order. A time that is already
    // taken gives -1 and leaves the existing key alone, so the value stays 5 and not 9.
    EXPECT_EQ(curve.AddKey(Keyframe(1, 5)), 1);
    EXPECT_EQ(curve.AddKey(Keyframe(1, 9)), -1);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(1).value, 5.0f);
    // This call also leaves a segment next to the middle key in the cache, which the evaluation
    // after RemoveKeys depends on to detect a stale answer.
    EXPECT_EQ(curve.Evaluate(1.0f), 5.0f);

    // The range is half open: (1, 2) removes index 1 only.
    curve.RemoveKeys(1, 2);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(1).time, 2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 1.0f); // the edit invalidated the cached segment

    AnimationCurve scaled = MakeCurve({Keyframe(0, 0, 2, 2), Keyframe(1, 1, 4, 4)});
    // Values stay put while times double, so each slope halves: 2 becomes 1 and 4 becomes 2.
    scaled.ScaleTime(2.0f);
    EXPECT_EQ(scaled.GetKey(1).time, 2.0f);
    EXPECT_EQ(scaled.GetKey(0).outSlope, 1.0f);
    EXPECT_EQ(scaled.GetKey(1).inSlope, 2.0f);
    // Slopes are divided by the factor, not multiplied by its rounded reciprocal.
    AnimationCurve tenfold = MakeCurve({Keyframe(0, 0, 0.1f, 0.1f), Keyframe(1, 1, 0.7f, 0.7f)});
    tenfold.ScaleTime(10.0f);
    EXPECT_EQ(tenfold.GetKey(0).outSlope, 0.1f / 10.0f);
    EXPECT_EQ(tenfold.GetKey(1).inSlope, 0.7f / 10.0f);
    float first, last;
    scaled.GetRange(first, last);
    EXPECT_EQ(first, 0.0f);
    EXPECT_EQ(last, 2.0f);
}

TEST(AnimationCurve, VectorAndQuaternionCurvesClampPerComponent)
{
    Vector3Curve vectors;
    vectors.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 0)));
    // Only y has an infinite incoming slope. At 0.5, x follows its straight line, y still holds 0,
    // and z with flat slopes is halfway from 0 to 4.
    vectors.AddKey(KeyframeTpl<Vector3f>(1, Vector3f(1, 1, 4), Vector3f(1, kInf, 0), Vector3f(0, 0, 0)));
    Vector3f mid = vectors.EvaluateClamp(0.5f);
    EXPECT_FLOAT_EQ(mid.x, 0.5f);
    EXPECT_EQ(mid.y, 0.0f); // this component steps
    EXPECT_FLOAT_EQ(mid.z, 2.0f);
    EXPECT_EQ(vectors.EvaluateClamp(3.0f), Vector3f(1, 1, 4));

    QuaternionCurve rotations;
    // An empty rotation curve yields the all-zero quaternion, not the identity.
    EXPECT_EQ(rotations.EvaluateClamp(0.0f), Quaternionf(0, 0, 0, 0));
    Quaternionf zero(0, 0, 0, 0);
    // Here the infinite slope is the outgoing one of the left key, so a step can be requested from
    // either end of a segment.
    rotations.AddKey(KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1), zero, Quaternionf(0, 0, kInf, 0)));
    rotations.AddKey(KeyframeTpl<Quaternionf>(1, Quaternionf(1, 0, 0, 0), zero, zero));
    EXPECT_EQ(rotations.EvaluateClamp(0.5f), Quaternionf(0, 0, 0, 1)); // one infinite component steps all four
    EXPECT_EQ(rotations.EvaluateClamp(2.0f), Quaternionf(1, 0, 0, 0));
}

namespace
{
// Writes the curve, reads the bytes into a second curve and returns that one. Reaching the end of
// the bytes shows that the reader consumed exactly what the writer produced.
template <bool kSwap>
AnimationCurve RoundTrip(AnimationCurve& curve, std::vector<uint8_t>& bytes)
{
    ByteStreamTransfer<false, kSwap> writer(bytes);
    curve.Transfer(writer);
    EXPECT_EQ(writer.GetVersion(), 2);
    AnimationCurve read;
    read.Evaluate(0.5f); // a stale cache must not survive the read
    ByteStreamTransfer<true, kSwap> reader(bytes);
    read.Transfer(reader);
    EXPECT_TRUE(reader.AtEnd());
    return read;
}
}

TEST(AnimationCurve, SerializedFormInBothByteOrders)
{
    AnimationCurve curve = MakeCurve({Keyframe(0, 1, 0.5f, 0.25f), Keyframe(2, 3, -1, 4)}, kCurveWrapPingPong, kCurveWrapRepeat);
    std::vector<uint8_t> native, swapped;
    AnimationCurve fromNative = RoundTrip<false>(curve, native);
    AnimationCurve fromSwapped = RoundTrip<true>(curve, swapped);
    // A 4-byte count, two keys of four floats each, and two 4-byte wrap modes make 44 bytes.
    ASSERT_EQ(native.size(), 4u + 2 * 16 + 4 + 4);
    EXPECT_EQ(native[0], 2); // the key count, native order
    // The count 2 is stored as 02 00 00 00 on a little-endian host, so swapping moves the 2 to the
    // fourth byte.
    EXPECT_EQ(swapped[3], 2); // the key count, reversed
    for (const AnimationCurve* read : {&fromNative, &fromSwapped})
    {
        ASSERT_EQ(read->GetKeyCount(), 2);
        EXPECT_EQ(read->GetKey(1).time, 2.0f);
        EXPECT_EQ(read->GetKey(1).outSlope, 4.0f);
        EXPECT_EQ(read->GetKey(0).inSlope, 0.5f);
        EXPECT_EQ(read->GetPreInfinity(), kCurveWrapPingPong);
        EXPECT_EQ(read->GetPostInfinity(), kCurveWrapRepeat);
        // Uses the same time, 0.5, that RoundTrip evaluated before reading, when the curve was
        // still empty. A cache kept across the read would return 0 here.
        EXPECT_EQ(read->Evaluate(0.5f), curve.Evaluate(0.5f));
    }
}

/*
 * Turns a step between two playback times of a clip into a motion delta and hands it on for the
 * velocities. Both normalised times become clip seconds plus a cycle number. Seven curves at a
 * time are read as a transform, sampled at both times and taken from stored values for the cycle
 * ends, and these four transforms are composed into one delta that the bake settings then reduce.
 * Sampling goes through the caller's ClipSamplingState, which moves with each time asked for, so
 * the previous time is sampled before the current one.
 */
#include "Runtime/Animation/Runtime/ClipRootMotion.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/GenericBindings.h"

namespace torvane
{
namespace rootmotion
{
using math::float4;
using math::xform;

constexpr float kSmallestDeltaW = 1e-6f;

// Seven components from the curves at m_IndexArray[first .. first + 6];
// `read` gives the value of a curve index.
template<class Read>
xform TransformFromCurves(const ClipMuscleConstant& muscleConstant, int first, Read&& read)
{
    // The values for absent curves form an identity: no translation and the rotation (0, 0, 0, 1).
    // A clip that carries just some of the seven therefore still gives a usable transform.
    static constexpr float kDefaults[7] = {0, 0, 0, 0, 0, 0, 1};
    float lanes[7];
    for (int i = 0; i < 7; ++i)
    {
        // A negative entry means that the clip has no such curve; the sign is tested before the
        // cast, which would turn -1 into a huge index.
        const SInt32 curve = muscleConstant.m_IndexArray[size_t(first + i)];
        lanes[i] = curve < 0 ? kDefaults[i] : read(UInt32(curve));
    }
    xform x;
    x.t = float4{lanes[0], lanes[1], lanes[2], 0.0f};
    x.q = math::QuatNormalize(float4{lanes[3], lanes[4], lanes[5], lanes[6]});
    return x;
}

// All seven reads pass the same clipTime, so the streamed data is sought on the first streamed
// read and the later ones find the state already there. Without a clip a bound curve reads 0,
// while an unbound Q.w still reads 1.
xform SampleTransform(const ClipMuscleConstant& muscleConstant, ClipSamplingState& state, int first, float clipTime)
{
    const Clip* clip = muscleConstant.m_Clip.Get();
    return TransformFromCurves(muscleConstant, first, [&](UInt32 curve) {
        return clip ? SampleClipCurve(*clip, clipTime, state, curve) : 0.0f;
    });
}

// Takes the same curve indices as sampling does but leaves the sampling state alone, so the cycle
// ends can be fetched at any point without moving the stream. A curve index past the stored pairs
// reads 0.
xform StoredTransform(const ClipMuscleConstant& muscleConstant, int first, bool stop)
{
    const auto& pairs = muscleConstant.m_ValueArrayDelta;
    return TransformFromCurves(muscleConstant, first, [&](UInt32 curve) {
        if (curve >= pairs.size())
            return 0.0f;
        return stop ? pairs[curve].m_Stop : pairs[curve].m_Start;
    });
}

bool AnyCurve(const ClipMuscleConstant& muscleConstant, int first)
{
    for (int i = 0; i < 7; ++i)
        if (muscleConstant.m_IndexArray[size_t(first + i)] != -1)
            return true;
    return false;
}

// The motion transforms of one generic evaluation: the cycle ends, the
// previous and the current time.
struct GenericMotionPoints
{
    // The order matters: ComputeGenericRootMotion fills this by position, and the initialisers run
    // left to right, which puts the previous sample before the current one.
    xform first, last, previous, current;
};

// Root curves seen on the ground: the turn about y only, then the
// orientation offset and the level, without the start's position or
// heading when the clip asks.
void ProjectRootOntoGround(const ClipMuscleConstant& muscleConstant, GenericMotionPoints& points)
{
    xform* all[] = {&points.first, &points.last, &points.previous, &points.current};
    for (xform* x : all)
        x->q = math::QuatTwistY(x->q);
    float4 orientation = OrientationOffsetRotation(muscleConstant.m_OrientationOffsetY);
    // The offsets are worked out before the loop below, because points.first is itself one of the
    // transforms the loop changes. With a level of 0.1 and a start height of 0.9, offset.y is
    // -0.8: the start lands at 0.1 and a current height of 1.0 at 0.2.
    float4 offset{0.0f, muscleConstant.m_Level, 0.0f, 0.0f};
    if (muscleConstant.m_KeepOriginalPositionY)
        offset.y -= points.first.t.y;
    if (muscleConstant.m_KeepOriginalPositionXZ)
    {
        offset.x -= points.first.t.x;
        offset.z -= points.first.t.z;
    }
    // Multiplying by the conjugate of the start's turn cancels it, so the first transform ends up
    // with just the orientation offset and the others with their turn relative to the start.
    if (muscleConstant.m_KeepOriginalOrientation)
        orientation = math::QuatNormalize(math::QuatMul(orientation, math::QuatConj(points.first.q)));
    for (xform* x : all)
    {
        x->t = x->t + offset;
        x->q = math::QuatNormalize(math::QuatMul(orientation, x->q));
    }
}

// A float cycle difference as a count in [-kMaxMotionCycles, kMaxMotionCycles],
// truncated; no cycle for NaN (a stored or scripted cycle offset can be
// one), which no clamp turns into a number.
int CycleCount(float difference)
{
    if (std::isnan(difference))
        return 0;
    // Clamping comes before the cast because converting an infinite or oversized float to int is
    // undefined. The limit, 2^24, is exact as a float.
    return int(std::clamp(difference, -float(kMaxMotionCycles), float(kMaxMotionCycles)));
}
} // namespace rootmotion

ClipMotionTime ComputeClipMotionTime(const ClipMuscleConstant& muscleConstant, const ClipEvaluationInput& input,
                                     float normalizedTime, std::optional<bool> raise)
{
    ClipMotionTime time;
    // std::modf truncates toward zero and gives both parts the sign of the sum: 2.25 splits into 2
    // and 0.25, -1.25 into -1 and -0.25. The cycle number is filled in for clips that do not loop
    // as well.
    const float fraction = std::modf(normalizedTime + muscleConstant.m_CycleOffset + input.cycleOffset, &time.whole);
    // Without looping, the two cycle offsets have no effect on the sampled time.
    if (!muscleConstant.m_LoopTime)
        time.normalized = std::clamp(normalizedTime, 0.0f, 1.0f);
    else
        time.normalized = raise.value_or(std::signbit(fraction)) ? fraction + 1.0f : fraction;
    // The reversal follows the wrapping. For a clip from 1 s to 3 s, u = 0.25 gives 1.5 s forward
    // and, turned into 0.75, 2.5 s in reverse.
    if (std::signbit(input.speed))
        time.normalized = 1.0f - time.normalized;
    time.clipTime =
        muscleConstant.m_StartTime + (muscleConstant.m_StopTime - muscleConstant.m_StartTime) * time.normalized;
    return time;
}

ClipMotionTimes ComputeClipMotionTimes(const ClipMuscleConstant& muscleConstant, const ClipEvaluationInput& input)
{
    float whole;
    const float currentFraction =
        std::modf(input.normalizedTime + muscleConstant.m_CycleOffset + input.cycleOffset, &whole);
    // The current time falls back on its own sign, which is the one passed for the previous time,
    // so either both are raised or neither is.
    return {ComputeClipMotionTime(muscleConstant, input, input.previousNormalizedTime, std::signbit(currentFraction)),
            ComputeClipMotionTime(muscleConstant, input, input.normalizedTime)};
}

bool ClipEvaluationInputIsFinite(const ClipEvaluationInput& input)
{
    // The cycle offset is not among the fields tested here; a NaN from it reaches the cycle
    // numbers, where CycleCount reads it as no cycle.
    return std::isfinite(input.normalizedTime) && std::isfinite(input.previousNormalizedTime) &&
           std::isfinite(input.targetNormalizedTime) && std::isfinite(input.speed);
}

math::xform SampleMotionX(const ClipMuscleConstant& muscleConstant, ClipSamplingState& state, float clipTime)
{
    return rootmotion::SampleTransform(muscleConstant, state, kBindingMotionT, clipTime);
}
math::xform SampleRootX(const ClipMuscleConstant& muscleConstant, ClipSamplingState& state, float clipTime)
{
    return rootmotion::SampleTransform(muscleConstant, state, kBindingRootT, clipTime);
}
math::xform SampleGoalX(const ClipMuscleConstant& muscleConstant, ClipSamplingState& state, int goal, float clipTime)
{
    // Each goal takes seven consecutive entries, so goal 1 starts 7 after goal 0. A goal out of
    // range reads the nearest valid one.
    return rootmotion::SampleTransform(muscleConstant, state, kBindingGoalFirst + 7 * std::clamp(goal, 0, kGoalCount - 1), clipTime);
}
math::xform MotionStartX(const ClipMuscleConstant& muscleConstant) { return rootmotion::StoredTransform(muscleConstant, kBindingMotionT, false); }
math::xform MotionStopX(const ClipMuscleConstant& muscleConstant) { return rootmotion::StoredTransform(muscleConstant, kBindingMotionT, true); }
math::xform RootStartX(const ClipMuscleConstant& muscleConstant) { return rootmotion::StoredTransform(muscleConstant, kBindingRootT, false); }
math::xform RootStopX(const ClipMuscleConstant& muscleConstant) { return rootmotion::StoredTransform(muscleConstant, kBindingRootT, true); }
bool HasMotionCurves(const ClipMuscleConstant& muscleConstant) { return rootmotion::AnyCurve(muscleConstant, kBindingMotionT); }
bool HasRootCurves(const ClipMuscleConstant& muscleConstant) { return rootmotion::AnyCurve(muscleConstant, kBindingRootT); }

// Walks the bits of n from the lowest, keeping x^1, x^2, x^4 and so on in `square`. For n = 5
// (binary 101) the result takes x, skips x^2 and takes x^4. Powers of one transform commute, so
// the order of the products does not matter.
math::xform XformPower(const math::xform& x, int n)
{
    math::xform result;
    math::xform square = x;
    for (; n > 0; n >>= 1)
    {
        if (n & 1)
            result = math::XformMulNoScale(result, square);
        // The last bit needs no further square, which saves a product.
        if (n > 1)
            square = math::XformMulNoScale(square, square);
    }
    return result;
}

math::xform LoopingMotionDelta(const math::xform& current, const math::xform& previous, const math::xform& first, const math::xform& last, int n)
{
    if (n < 1)
        return math::XformInvMulNoScale(previous, current);
    // Three stretches are chained: previous to the cycle's end, the n - 1 whole cycles between,
    // and the start to current. Along one axis with a cycle from 0 to 10, previous 8, current 3
    // and n = 2, that is 2 + 10 + 3 = 15.
    const math::xform cycle = math::XformInvMulNoScale(first, last);
    const math::xform toEnd = math::XformInvMulNoScale(previous, last);
    const math::xform fromStart = math::XformInvMulNoScale(first, current);
    return math::XformMulNoScale(math::XformMulNoScale(toEnd, XformPower(cycle, n - 1)), fromStart);
}

math::xform LoopingStepDelta(const math::xform& current, const math::xform& previous, const math::xform& start, const math::xform& stop,
                       float wPrevious, float wCurrent, float speed)
{
    const float difference = wCurrent - wPrevious;
    // With speed 1 and cycle numbers going from 2 to 1, the step leaves through the start and
    // comes back in at the stop. On a cycle from 0 to 10, previous 1 and current 9 then give -1 +
    // -1 = -2. When the cycle number stays the same n is 0 and the ends are not used, whatever
    // this flag says.
    const bool exchanged = (difference < 0.0f) != (speed < 0.0f);
    const int n = std::abs(rootmotion::CycleCount(difference));
    return exchanged ? LoopingMotionDelta(current, previous, stop, start, n)
                     : LoopingMotionDelta(current, previous, start, stop, n);
}

math::float4 OrientationOffsetRotation(float degrees)
{
    // std::fmod keeps the sign of its first argument, hence the correction below. 270 gives 90 and
    // then -90 degrees; -270 gives -90, is raised to 270 and ends as 90.
    float wrapped = std::fmod(degrees + 180.0f, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    const float half = 0.5f * (wrapped - 180.0f) * 0.017453292f;
    return math::QuatNormalize(math::float4{0.0f, math::PolySin(half), 0.0f, math::PolyCos(half)});
}

void BakeMotionDelta(const ClipMuscleConstant& muscleConstant, bool groundOnly, math::xform& delta)
{
    // Dividing by w makes q and -q come out alike: (0, 0.6, 0, -0.8) gives r.y = -0.75, which is
    // rebuilt below as (0, -0.6, 0, 0.8), the same rotation. A w of exactly zero, a half turn,
    // would divide by zero.
    const float w = delta.q.w == 0.0f ? rootmotion::kSmallestDeltaW : delta.q.w;
    math::float4 r = delta.q * math::Reciprocal(w);
    if (groundOnly)
    {
        // Clearing components of r before the rebuild leaves a valid rotation, since the final
        // normalisation restores unit length around w = 1.
        r.x = r.z = 0.0f;
        if (muscleConstant.m_LoopBlendPositionY)
            delta.t.y = 0.0f;
        if (muscleConstant.m_LoopBlendPositionXZ)
            delta.t.x = delta.t.z = 0.0f;
        if (muscleConstant.m_LoopBlendOrientation)
            r.y = 0.0f;
    }
    delta.q = math::QuatNormalize(math::float4{r.x, r.y, r.z, 1.0f});
}

float ClipMotionDeltaTime(const ClipMuscleConstant& muscleConstant, const ClipEvaluationInput& input)
{
    // The division below needs a speed other than zero. With a 2 s clip, a step of 0.25 and speed
    // 0.5, the result is 1 s of playback; a step back in time gives a negative value.
    if (input.speed == 0.0f)
        return 0.0f;
    return (input.normalizedTime - input.previousNormalizedTime) *
           (muscleConstant.m_StopTime - muscleConstant.m_StartTime) / std::fabs(input.speed);
}

void ComputeGenericRootMotion(const ClipMuscleConstant& muscleConstant, const ClipEvaluationInput& input,
                              PlayableMotionOutput& output, ClipSamplingState& state)
{
    // These are cleared first so that both early returns below leave no motion from an earlier
    // evaluation.
    output.linearVelocity = math::float4{};
    output.angularVelocity = math::float4{};
    output.motionX = math::xform();
    const bool motionCurves = HasMotionCurves(muscleConstant);
    const bool rootCurves = HasRootCurves(muscleConstant);
    if (!motionCurves && !rootCurves)
        return;
    // This test precedes all sampling, so a refused time does not move the sampling state.
    if (!ClipEvaluationInputIsFinite(input))
    {
        output.deltaTime = 0.0f;
        output.motionStartX = output.motionStopX = math::xform();
        return;
    }
    const auto [previous, current] = ComputeClipMotionTimes(muscleConstant, input);
    rootmotion::GenericMotionPoints points;
    // Motion curves take precedence when the clip has both sets, and they are used without the
    // ground projection.
    if (motionCurves)
        points = {MotionStartX(muscleConstant), MotionStopX(muscleConstant),
                  SampleMotionX(muscleConstant, state, previous.clipTime),
                  SampleMotionX(muscleConstant, state, current.clipTime)};
    else
    {
        points = {RootStartX(muscleConstant), RootStopX(muscleConstant),
                  SampleRootX(muscleConstant, state, previous.clipTime),
                  SampleRootX(muscleConstant, state, current.clipTime)};
        rootmotion::ProjectRootOntoGround(muscleConstant, points);
    }
    output.motionX = points.current;
    output.motionStartX = points.first;
    output.motionStopX = points.last;

    // A clip that does not loop and whose time has not changed keeps this identity, without the
    // rounding of a product of a transform with its own inverse.
    math::xform delta;
    if (muscleConstant.m_LoopTime)
        delta = LoopingStepDelta(points.current, points.previous, points.first, points.last, previous.whole,
                                 current.whole, input.speed);
    else if (input.normalizedTime != input.previousNormalizedTime)
        delta = math::XformInvMulNoScale(points.previous, points.current);
    // The flag tells whether the clip has root curves, not which set was sampled: a clip with both
    // is reduced to the ground here too.
    BakeMotionDelta(muscleConstant, rootCurves, delta);

    output.deltaTime = ClipMotionDeltaTime(muscleConstant, input);
    SetVelocitiesFromDelta(output, delta);
}

void SampleHumanMotionAtPrevious(const ClipMuscleConstant& muscleConstant, const ClipEvaluationInput& input,
                                 PlayableMotionOutput& output, ClipSamplingState& state)
{
    if (!ClipEvaluationInputIsFinite(input))
    {
        output.previousMotionX = output.previousRootX = math::xform();
        output.previousLeftFootX = output.previousRightFootX = math::xform();
        return;
    }
    // Both times are computed although one is sampled, because the current time's sign decides how
    // the previous one wraps.
    const float time = ComputeClipMotionTimes(muscleConstant, input).previous.clipTime;
    output.previousMotionX = SampleMotionX(muscleConstant, state, time);
    output.previousRootX = SampleRootX(muscleConstant, state, time);
    output.previousLeftFootX = SampleGoalX(muscleConstant, state, 0, time);
    output.previousRightFootX = SampleGoalX(muscleConstant, state, 1, time);
}
} // namespace torvane

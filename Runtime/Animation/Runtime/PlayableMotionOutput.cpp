/*
 * Resets, copies and blends root motion records, and converts between their velocities and the
 * move of one step. Blending has two routes: clear, accumulate each input and normalise by the
 * total weight, or blend pairwise in place. SelectGroups decides from the flags and mask which
 * fields take part, so every call of one accumulation must pass the same ones. Neither route
 * writes deltaTime; MotionTimeBlend gathers it separately, and its ApplyTo replaces the
 * accumulated velocities, so it belongs after the accumulation.
 */
#include "Runtime/Animation/Runtime/PlayableMotionOutput.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/HumanPoseOperations.h"

namespace torvane
{
namespace motionoutput
{
using math::float4;
using math::xform;

// Which parts of a motion output an operation touches.
struct MotionGroups
{
    bool velocity = false;   // velocities and the vertical bake weight
    bool motion = false;     // motionX, motionStartX, motionStopX
    bool human = false;      // the horizontal weight and the feet speeds
    bool root = false;       // previousRootX and targetX
    bool leftFoot = false;   // previousLeftFootX
    bool rightFoot = false;  // previousRightFootX
};

// The feet depend on their own mask bits and not on the root bit, so a human output with the root
// masked out still carries its feet. Without human, root motion selects just the velocity and
// motion groups.
MotionGroups SelectGroups(bool rootMotion, bool human, const HumanPoseMask& mask)
{
    MotionGroups groups;
    const bool root = HumanPoseMaskHas(mask, kHumanPoseMaskRootBit);
    groups.velocity = rootMotion || (human && root);
    groups.motion = rootMotion;
    groups.human = human;
    groups.root = human && root;
    groups.leftFoot = human && MaskHasLeftFootGoal(mask);
    groups.rightFoot = human && MaskHasRightFootGoal(mask);
    return groups;
}

// Calls visit(member pointer) for each selected transform.
template<class Visit>
void ForEachSelectedTransform(const MotionGroups& groups, Visit&& visit)
{
    if (groups.motion)
        for (xform PlayableMotionOutput::*x :
             {&PlayableMotionOutput::motionX, &PlayableMotionOutput::motionStartX, &PlayableMotionOutput::motionStopX})
            visit(x);
    if (groups.root)
    {
        visit(&PlayableMotionOutput::previousRootX);
        visit(&PlayableMotionOutput::targetX);
    }
    if (groups.leftFoot)
        visit(&PlayableMotionOutput::previousLeftFootX);
    if (groups.rightFoot)
        visit(&PlayableMotionOutput::previousRightFootX);
}

// The transforms that a reset writes whatever the flags; previousMotionX is left out on purpose so
// that it survives.
constexpr xform PlayableMotionOutput::*kSevenTransforms[] = {
    &PlayableMotionOutput::motionX,           &PlayableMotionOutput::motionStartX,
    &PlayableMotionOutput::motionStopX,       &PlayableMotionOutput::previousRootX,
    &PlayableMotionOutput::previousLeftFootX, &PlayableMotionOutput::previousRightFootX,
    &PlayableMotionOutput::targetX};

// Speeds are not weighted, so an input with a small weight still contributes its full foot speed.
void MaxFootSpeeds(float* into, const float* other)
{
    for (int i = 0; i < 4; ++i)
        into[i] = std::max(into[i], other[i]);
}

float Lerp(float a, float b, float x) { return a + x * (b - a); }
float4 Lerp(const float4& a, const float4& b, float x) { return a + (b - a) * x; }

// 2 asin(a) for a in [0, 1]: pi/2 - sqrt(1 - a) (c0 - c1 a + c2 a^2), doubled.
float AngleFromHalfSine(float a)
{
    // Rounding can push the length of a unit quaternion's vector part just above 1, which would
    // make the square root below negative.
    const float clamped = std::min(a, 1.0f);
    const float root = std::sqrt(1.0f - clamped);
    // For a = 0.5, a 60 degree turn, this gives about 1.0466 where the exact value is 1.0472.
    return 2.0f * (1.57046f - root * (1.57046f - 0.202755f * clamped + 0.0472596f * clamped * clamped));
}
} // namespace motionoutput

void InitPlayableMotionOutput(PlayableMotionOutput& output)
{
    output.deltaTime = 0.0f;
    output.linearVelocity = math::float4{};
    output.angularVelocity = math::float4{};
    for (math::xform PlayableMotionOutput::*x : motionoutput::kSevenTransforms)
        output.*x = math::xform();
    output.verticalBakeWeight = 0.0f;
    output.horizontalMotionWeight = 0.0f;
}

void CopyPlayableMotionOutput(PlayableMotionOutput& destination, const PlayableMotionOutput& source, bool rootMotion,
                              bool human, const HumanPoseMask& mask)
{
    const motionoutput::MotionGroups groups = motionoutput::SelectGroups(rootMotion, human, mask);
    if (groups.velocity)
    {
        destination.linearVelocity = source.linearVelocity;
        destination.angularVelocity = source.angularVelocity;
        destination.verticalBakeWeight = source.verticalBakeWeight;
    }
    motionoutput::ForEachSelectedTransform(groups, [&](math::xform PlayableMotionOutput::*x) { destination.*x = source.*x; });
    if (!groups.human)
        return;
    destination.horizontalMotionWeight = source.horizontalMotionWeight;
    std::copy_n(source.footSpeeds, 4, destination.footSpeeds);
}

void MotionTimeBlend::Add(const PlayableMotionOutput& input, float inputWeight)
{
    // An input without time is kept out of the weight as well as the sum. Weights 0.5 and 0.5 with
    // times 0.1 and 0 thus give a mean of 0.1, not 0.05.
    if (input.deltaTime == 0.0f)
        return;
    sum += inputWeight * input.deltaTime;
    weight += inputWeight;
    // Adds the distance moved, not the speed. At weights of 0.5, speed 1 over 0.2 s and speed 3
    // over 0.1 s add up to 0.1 + 0.15 = 0.25.
    linear = linear + input.linearVelocity * (inputWeight * input.deltaTime);
    angular = angular + input.angularVelocity * (inputWeight * input.deltaTime);
}

void MotionTimeBlend::ApplyTo(PlayableMotionOutput& output) const
{
    // Continuing those numbers, the mean time is 0.15 and the velocity 0.25 / 0.15, about 1.667,
    // so velocity x time gives 0.25 again. When no input covers time, the velocities already in
    // output stay.
    output.deltaTime = Mean();
    if (!(output.deltaTime > 0.0f))
        return;
    const float scale = 1.0f / output.deltaTime;
    output.linearVelocity = linear * scale;
    output.angularVelocity = angular * scale;
}

void ClearPlayableMotionOutputForBlend(PlayableMotionOutput& output)
{
    output.linearVelocity = math::float4{};
    output.angularVelocity = math::float4{};
    // The rotation starts at all zeros, not the identity, because an identity start would pull the
    // sum towards no rotation. Scale starts at 1 because accumulation never adds to it.
    // Normalising restores only the selected groups, so do not read a rotation outside them
    // afterwards.
    for (math::xform PlayableMotionOutput::*x : motionoutput::kSevenTransforms)
        output.*x = math::xform{math::float4{}, math::float4{}, math::float4{1.0f, 1.0f, 1.0f, 1.0f}};
    output.verticalBakeWeight = 0.0f;
    output.horizontalMotionWeight = 0.0f;
    std::fill_n(output.footSpeeds, 4, 0.0f);
}

void AccumulatePlayableMotionOutput(PlayableMotionOutput& sum, const PlayableMotionOutput& input, bool rootMotion,
                                    bool human, const HumanPoseMask& mask, float weight)
{
    const motionoutput::MotionGroups groups = motionoutput::SelectGroups(rootMotion, human, mask);
    if (groups.velocity)
    {
        sum.linearVelocity = sum.linearVelocity + input.linearVelocity * weight;
        sum.angularVelocity = sum.angularVelocity + input.angularVelocity * weight;
        sum.verticalBakeWeight += weight * input.verticalBakeWeight;
    }
    motionoutput::ForEachSelectedTransform(groups, [&](math::xform PlayableMotionOutput::*x) {
        math::xform& into = sum.*x;
        const math::xform& from = input.*x;
        into.t = into.t + from.t * weight;
        // q and -q are the same rotation; without the alignment two nearly equal inputs of
        // opposite sign would cancel out.
        into.q = into.q + math::QuatAlign(from.q, into.q) * weight;
    });
    if (!groups.human)
        return;
    // This is a weighted sum that becomes a mean only after NormalizePlayableMotionOutput.
    sum.horizontalMotionWeight += weight * input.horizontalMotionWeight;
    motionoutput::MaxFootSpeeds(sum.footSpeeds, input.footSpeeds);
}

void NormalizePlayableMotionOutput(PlayableMotionOutput& sum, bool rootMotion, bool human, const HumanPoseMask& mask,
                                   float totalWeight)
{
    const motionoutput::MotionGroups groups = motionoutput::SelectGroups(rootMotion, human, mask);
    // With a total weight of 0.6 the missing 0.4 goes into w as identity, so a partly weighted
    // rotation fades towards none, just as the undivided translation fades towards 0. A total
    // above 1 adds nothing.
    const float remainder = std::clamp(1.0f - totalWeight, 0.0f, 1.0f);
    motionoutput::ForEachSelectedTransform(groups, [&](math::xform PlayableMotionOutput::*x) {
        math::xform& into = sum.*x;
        into.q = math::QuatNormalize(into.q + math::float4{0.0f, 0.0f, 0.0f, remainder});
    });
    // Rotations are finished before this return because they need no division. Below it a weight
    // summed to 0.3 at total 0.6 becomes 0.5.
    if (!(totalWeight > 0.0f))
        return;
    if (groups.velocity)
        sum.verticalBakeWeight /= totalWeight;
    if (groups.human)
        sum.horizontalMotionWeight /= totalWeight;
}

void BlendPlayableMotionOutput(PlayableMotionOutput& destination, const PlayableMotionOutput& source, bool rootMotion,
                               bool human, const HumanPoseMask& mask, float weight)
{
    // The copy takes rotations over as they are, without the normalising of the path below, and
    // replaces the foot speeds instead of taking the maximum.
    if (weight >= 1.0f)
    {
        CopyPlayableMotionOutput(destination, source, rootMotion, human, mask);
        return;
    }
    const motionoutput::MotionGroups groups = motionoutput::SelectGroups(rootMotion, human, mask);
    if (groups.velocity)
    {
        destination.linearVelocity = motionoutput::Lerp(destination.linearVelocity, source.linearVelocity, weight);
        destination.angularVelocity = motionoutput::Lerp(destination.angularVelocity, source.angularVelocity, weight);
        destination.verticalBakeWeight = motionoutput::Lerp(destination.verticalBakeWeight, source.verticalBakeWeight, weight);
    }
    motionoutput::ForEachSelectedTransform(groups, [&](math::xform PlayableMotionOutput::*x) {
        math::xform& into = destination.*x;
        const math::xform& from = source.*x;
        into.t = motionoutput::Lerp(into.t, from.t, weight);
        into.s = motionoutput::Lerp(into.s, from.s, weight);
        // Aligning first makes the blend take the shorter way round, and normalising restores the
        // length that a straight-line mix of two rotations loses.
        into.q = math::QuatNormalize(motionoutput::Lerp(into.q, math::QuatAlign(from.q, into.q), weight));
    });
    if (!groups.human)
        return;
    destination.horizontalMotionWeight = motionoutput::Lerp(destination.horizontalMotionWeight, source.horizontalMotionWeight, weight);
    // The maximum is taken whatever the weight, so even a small weight brings in the full source
    // speeds.
    motionoutput::MaxFootSpeeds(destination.footSpeeds, source.footSpeeds);
}

math::float4 MotionDeltaTranslation(const PlayableMotionOutput& output)
{
    return output.linearVelocity * output.deltaTime;
}

math::float4 MotionDeltaRotation(const PlayableMotionOutput& output)
{
    // The direction of v is the axis and its length the angle in radians. An angular velocity of
    // (0, 2, 0) over 0.5 s gives (0, 1, 0) and the rotation (0, 0.479, 0, 0.878).
    const math::float4 v = output.angularVelocity * output.deltaTime;
    const float angle = math::Length3(v);
    // The test is written to catch NaN as well as 0, and it keeps the division by angle below from
    // seeing either.
    if (!(angle > 0.0f))
        return math::QuatIdentity();
    const float half = 0.5f * angle;
    const math::float4 axis = v * (math::PolySin(half) / angle);
    return math::float4{axis.x, axis.y, axis.z, math::PolyCos(half)};
}

math::xform MotionDeltaX(const PlayableMotionOutput& output)
{
    return math::xform{math::Vector3(MotionDeltaTranslation(output)), MotionDeltaRotation(output),
                 math::float4{1.0f, 1.0f, 1.0f, 1.0f}};
}

void SetLinearVelocityFromDelta(PlayableMotionOutput& output, const math::float4& translation)
{
    // A negative deltaTime flips the velocity, so MotionDeltaTranslation still returns the
    // original translation.
    output.linearVelocity =
        output.deltaTime == 0.0f ? math::float4{} : math::Vector3(translation) * math::Reciprocal(output.deltaTime);
}

void SetAngularVelocityFromDelta(PlayableMotionOutput& output, const math::float4& rotation)
{
    const math::float4 q = math::QuatNormalize(rotation);
    // The length of the vector part is the sine of half the angle. It is the same for a turn and
    // for the rest of the full circle, and w is not consulted, which is why the caller has to pass
    // w >= 0.
    const float a = math::Length3(q);
    if (a == 0.0f || output.deltaTime == 0.0f)
    {
        output.angularVelocity = math::float4{};
        return;
    }
    // Dividing by a turns the vector part into a unit axis. For (0, 0.5, 0, 0.866) over 0.5 s the
    // scale is 1.0466 / 0.25, about 4.186, and the velocity about 2.093 radians per second around
    // y.
    const float scale = motionoutput::AngleFromHalfSine(a) / (a * output.deltaTime);
    output.angularVelocity = math::Vector3(q) * scale;
}

void SetVelocitiesFromDelta(PlayableMotionOutput& output, const math::xform& delta)
{
    // Both calls divide by output.deltaTime, so it must be set before this function runs.
    SetLinearVelocityFromDelta(output, delta.t);
    SetAngularVelocityFromDelta(output, delta.q);
}
} // namespace torvane

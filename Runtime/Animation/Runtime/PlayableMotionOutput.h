#pragma once
// The motion part of an animation playable's output: the root motion of one
// evaluation as an elapsed clip time with linear and angular velocities,
// the motion curves' transforms at the current, start, stop and previous
// times, the target transform, the bake weights and the feet speeds. The
// playables reset, copy and blend it (mixers clear, accumulate and
// normalise; layer mixers blend pairwise); the clip root motion and the
// human clip evaluation fill it.
//
// Groups, the same for copy, accumulate, normalise and blend: velocities
// and the vertical bake weight with root motion, or human with mask bit 0;
// the motion transforms with root motion; with human, the previous root and
// the target (bit 0), the previous feet (bits 53 and 54), the horizontal
// weight and the feet speeds. Rotations are added hemisphere-aligned with
// the accumulator.
//
// The velocity conversions use fixed polynomial sine, cosine (math::PolySin,
// PolyCos) and arcsine forms, not the C library, so that every platform and thread
// turns a delta into the same velocity.
//
// Threading: one per graph node output, used by one evaluation at a time.
#include "Runtime/Animation/Runtime/ControllerConstant.h"
#include "Runtime/Animation/Runtime/Xform.h"

namespace torvane
{
struct alignas(16) PlayableMotionOutput
{
    float deltaTime = 0.0f;          // seconds of clip time covered, signed
    math::float4 linearVelocity;     // w 0
    math::float4 angularVelocity;    // axis x angle per second, w 0
    math::xform previousMotionX;     // never reset, copied or blended
    math::xform motionX;
    math::xform motionStartX;
    math::xform motionStopX;
    math::xform previousRootX;
    math::xform previousLeftFootX;
    math::xform previousRightFootX;
    math::xform targetX;
    float verticalBakeWeight = 0.0f;
    float horizontalMotionWeight = 0.0f;
    float footSpeeds[4] = {};  // left linear, left angular, right linear, right angular
};

// No time, no velocities, the seven transforms from motionX to targetX the
// identity, both weights 0; previousMotionX and footSpeeds are kept.
void InitPlayableMotionOutput(PlayableMotionOutput& output);
// The groups the flags and mask select, as they are (never deltaTime nor
// previousMotionX): velocities and the vertical bake weight with root
// motion, or human with mask bit 0; the motion transforms with root motion;
// with human, the previous root and the target (bit 0), the previous feet
// (bits 53 and 54), the horizontal weight and the feet speeds.
void CopyPlayableMotionOutput(PlayableMotionOutput& destination, const PlayableMotionOutput& source, bool rootMotion,
                              bool human, const HumanPoseMask& mask);
// The start of an accumulation: velocities 0, the seven transforms t 0,
// q (0, 0, 0, 0), s 1, both weights and the feet speeds 0; deltaTime and
// previousMotionX are kept.
void ClearPlayableMotionOutputForBlend(PlayableMotionOutput& output);
// sum += weight x input over the selected groups: velocities, weights,
// translations and aligned rotations (scales are left); feet speeds take
// the element-wise maximum.
void AccumulatePlayableMotionOutput(PlayableMotionOutput& sum, const PlayableMotionOutput& input, bool rootMotion,
                                    bool human, const HumanPoseMask& mask, float weight);
// Finishes an accumulation of total weight W: each selected rotation gets
// the missing weight clamp(1 - W, 0, 1) as identity and is normalised (a
// rotation with no length left becomes the identity); the two weights are
// divided by W when W > 0; translations and velocities are not divided.
void NormalizePlayableMotionOutput(PlayableMotionOutput& sum, bool rootMotion, bool human, const HumanPoseMask& mask,
                                   float totalWeight);
// The clip time a blend of motions covers (the blend's deltaTime): the
// weighted mean of the inputs' deltaTime over the inputs that cover any (a
// still input, or one without motion curves, covers none; 0 when none
// does), so the blended velocities times it give the blended deltas.
struct MotionTimeBlend
{
    float sum = 0.0f;     // weight x deltaTime, seconds
    float weight = 0.0f;  // of the inputs that cover time
    math::float4 linear;  // weight x linearVelocity x deltaTime: the weighted moves
    math::float4 angular; // weight x angularVelocity x deltaTime
    void Add(const PlayableMotionOutput& input, float inputWeight);
    float Mean() const { return weight > 0.0f ? sum / weight : 0.0f; }
    // The blend's time and velocities such that velocity x time is the
    // weighted sum of the inputs' moves: inputs played over different spans
    // of their clips (a blend tree's children, each at its own length) move
    // the body as far as their clips do, where the summed velocity times
    // the mean time would not.
    void ApplyTo(PlayableMotionOutput& output) const;
};
// Moves destination `weight` of the way toward source over the selected
// groups (aligned, normalised rotations; feet speeds the maximum); a weight
// of 1 or more is a copy.
void BlendPlayableMotionOutput(PlayableMotionOutput& destination, const PlayableMotionOutput& source, bool rootMotion,
                               bool human, const HumanPoseMask& mask, float weight);

// linearVelocity x deltaTime.
math::float4 MotionDeltaTranslation(const PlayableMotionOutput& output);
// The rotation of the rotation vector angularVelocity x deltaTime; the
// identity for a zero vector.
math::float4 MotionDeltaRotation(const PlayableMotionOutput& output);
// {MotionDeltaTranslation, MotionDeltaRotation, scale 1}.
math::xform MotionDeltaX(const PlayableMotionOutput& output);
// linearVelocity = translation / deltaTime; 0 when deltaTime is 0.
void SetLinearVelocityFromDelta(PlayableMotionOutput& output, const math::float4& translation);
// angularVelocity = axis x angle / deltaTime of the (normalised) rotation,
// expected with w >= 0; 0 when deltaTime is 0 or the rotation has no axis.
void SetAngularVelocityFromDelta(PlayableMotionOutput& output, const math::float4& rotation);
void SetVelocitiesFromDelta(PlayableMotionOutput& output, const math::xform& delta);
} // namespace torvane

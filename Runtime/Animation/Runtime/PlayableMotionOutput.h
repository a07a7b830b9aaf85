#pragma once
// The motion part of an animation playable's output: the root motion of one
// evaluation as an elapsed clip time with linear and angular velocities,
// the motion curves' transforms at the current, start, stop and previous
// times, the target transform, the bake weights and the feet speeds. The
// playables reset, copy and blend it; the clip root motion and the human
// clip evaluation fill it.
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
} // namespace torvane

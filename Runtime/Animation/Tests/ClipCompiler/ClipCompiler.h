#pragma once
// A clip compiler for tests and fixtures: nothing in the engine compiles
// curves into a muscle clip, so tests (and later the data builder) build
// their clips here. Legacy clips come from keys; muscle clips from
// keyframed curves (streamed: one frame per key time holding each key's
// cubic segment, then a sentinel frame later than any sample time),
// per-frame samples (dense, stored frame-major) and constants, with the
// value array they drive, the muscle value table, the start and stop value
// of every curve, and the stored size of the blob as the blob writer lays
// it out.
//
// Threading: main thread, like the clips it fills.
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"

namespace cliptest
{
// A legacy clip's curves from keys.
struct LegacyCurves
{
    std::vector<std::pair<std::string, std::vector<KeyframeTpl<Quaternionf>>>> rotations; // (path, keys)
    std::vector<std::pair<std::string, std::vector<KeyframeTpl<Vector3f>>>> positions;
    std::vector<ClipFloatCurve> floats;
    std::vector<AnimationEvent> events;
};
// Fills `clip` as a legacy clip holding the curves.
void CompileLegacyClip(AnimationClip& clip, const LegacyCurves& curves);

struct MuscleClipSource
{
    std::vector<AnimationCurve> streamed;
    float denseBeginTime = 0.0f;
    float denseSampleRate = 30.0f;
    std::vector<std::vector<float>> dense; // per dense curve, one sample per frame (all the same length)
    std::vector<float> constants;
    // The values the curves drive, in clip curve order (streamed, dense, constant).
    std::vector<torvane::ValueConstant> values;
    // (clip muscle value, clip curve) pairs; the other entries stay -1.
    std::vector<std::pair<int, int>> muscleCurves;
    float startTime = 0.0f;
    float stopTime = 1.0f;
    bool loopTime = false;
};

// Builds the muscle clip of `clip` in the clip's allocator and sets its
// stored size.
void CompileMuscleClip(AnimationClip& clip, const MuscleClipSource& source);

// The stored streamed data of `curves`: frames of (time, key count, keys of
// curve index, a, b, c, d), then the sentinel frame.
std::vector<UInt32> CompileStreamedFrames(const std::vector<AnimationCurve>& curves);
} // namespace cliptest

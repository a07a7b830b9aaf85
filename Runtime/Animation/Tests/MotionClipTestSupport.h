#pragma once
// Shared by the root motion and human clip motion tests: muscle clips whose
// bound transforms (motion, root, goals) are functions of time, laid out as
// dense curves sampled at 30 frames a second from half a second before the
// start to half a second after the stop (so times just outside the clip
// sample the functions too), with each curve's start and stop value.
#include <functional>
#include <utility>
#include <vector>

#include "Runtime/Animation/Runtime/ClipRootMotion.h"
#include "Runtime/Animation/Runtime/GenericBindings.h"
#include "Runtime/Animation/Tests/ClipCompiler/ConstantBuilder.h"
#include "Runtime/Animation/Tests/HumanoidTestSupport.h"

namespace motiontest
{
using torvane::math::float4;
using torvane::math::xform;
using TransformOfTime = std::function<xform(float seconds)>;

inline xform MakeX(const float4& t, const float4& q = float4{0, 0, 0, 1})
{
    return xform{t, q, float4{1, 1, 1, 1}};
}
inline float4 TurnY(float radians) { return humanoidtest::AxisAngle(float4{0, 1, 0, 0}, radians); }
inline float4 TurnX(float radians) { return humanoidtest::AxisAngle(float4{1, 0, 0, 0}, radians); }

// Walks forward along x and a little up, turning about y.
inline xform Walk(float seconds)
{
    return MakeX(float4{0.5f * seconds, 0.1f * seconds, 0.25f * seconds, 0}, TurnY(0.6f * seconds));
}
// A body root one metre up that also sways about x.
inline xform SwayingRoot(float seconds)
{
    return MakeX(float4{0.5f * seconds, 1.0f + 0.1f * seconds, 0.25f * seconds, 0},
                 torvane::math::QuatMul(TurnY(0.6f * seconds), TurnX(0.2f * seconds)));
}

inline torvane::ClipEvaluationInput Times(float previous, float current, float speed = 1.0f)
{
    torvane::ClipEvaluationInput input;
    input.previousNormalizedTime = previous;
    input.normalizedTime = current;
    input.speed = speed;
    return input;
}

// The delta the output's velocities stand for.
inline void ExpectDelta(const torvane::PlayableMotionOutput& output, const xform& delta)
{
    humanoidtest::ExpectNear3(torvane::MotionDeltaTranslation(output), delta.t, 2e-5f);
    humanoidtest::ExpectSameRotation(torvane::MotionDeltaRotation(output), delta.q, 2e-3f);
}

inline void ExpectSameX(const xform& actual, const xform& expected, float tolerance = 1e-4f)
{
    humanoidtest::ExpectNear3(actual.t, expected.t, tolerance);
    humanoidtest::ExpectSameRotation(actual.q, expected.q, tolerance);
}

class MotionClipBuilder
{
public:
    static constexpr float kRate = 30.0f;
    static constexpr float kMargin = 0.5f;  // seconds sampled outside [start, stop]

    // (first binding of the seven, transform) pairs over [start, stop] seconds.
    torvane::ClipMuscleConstant* Make(const std::vector<std::pair<int, TransformOfTime>>& transforms,
                                      float start = 0.0f, float stop = 2.0f)
    {
        std::vector<std::function<float(float)>> curves;
        std::vector<std::pair<int, int>> bindings;
        for (const auto& [first, transform] : transforms)
            for (int lane = 0; lane < 7; ++lane)
            {
                bindings.push_back({first + lane, int(curves.size())});
                curves.push_back([transform, lane](float time) {
                    const xform x = transform(time);
                    return lane < 3 ? (&x.t.x)[lane] : (&x.q.x)[lane - 3];
                });
            }
        cliptest::ClipLayout layout;
        layout.denseCurveCount = UInt32(curves.size());
        layout.denseBeginTime = start - kMargin;
        layout.denseSampleRate = kRate;
        layout.denseFrameCount = SInt32((stop - start + 2.0f * kMargin) * kRate + 1.5f);
        for (SInt32 frame = 0; frame < layout.denseFrameCount; ++frame)
            for (const auto& curve : curves)
                layout.denseSamples.push_back(curve(layout.denseBeginTime + float(frame) / kRate));
        std::vector<torvane::ValueDelta> pairs;
        for (const auto& curve : curves)
            pairs.push_back({curve(start), curve(stop)});
        torvane::ClipMuscleConstant* clip = builder.MakeMuscleConstant(builder.MakeClip(layout), bindings, pairs);
        clip->m_StartTime = start;
        clip->m_StopTime = stop;
        clip->m_KeepOriginalPositionY = false;
        return clip;
    }
    torvane::ClipSamplingState& State(const torvane::ClipMuscleConstant& clip)
    {
        return *torvane::CreateClipSamplingState(*clip.m_Clip, UInt32(clip.m_Clip->GetCurveCount()),
                                                 builder.Allocator());
    }
    // Every curve of the clip at `seconds`.
    const float* Values(const torvane::ClipMuscleConstant& clip, float seconds)
    {
        torvane::ClipSampleBuffer* buffer = torvane::CreateClipSampleBuffer(*clip.m_Clip, builder.Allocator());
        torvane::SampleClip(*clip.m_Clip, seconds, State(clip), *buffer);
        return buffer->values;
    }
    // The motion (or root, or a goal's) transform as the clip samples it at
    // a normalised time of its range.
    xform At(const torvane::ClipMuscleConstant& clip, int first, float normalized)
    {
        const float seconds = clip.m_StartTime + (clip.m_StopTime - clip.m_StartTime) * normalized;
        torvane::ClipSamplingState& state = State(clip);
        if (first == torvane::kBindingMotionT)
            return torvane::SampleMotionX(clip, state, seconds);
        if (first == torvane::kBindingRootT)
            return torvane::SampleRootX(clip, state, seconds);
        return torvane::SampleGoalX(clip, state, (first - torvane::kBindingGoalFirst) / 7, seconds);
    }

    cliptest::ConstantBuilder builder;
};
} // namespace motiontest

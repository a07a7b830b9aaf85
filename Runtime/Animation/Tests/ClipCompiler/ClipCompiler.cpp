/*
 * Turns keyed curves, sampled tables and constants into the data an AnimationClip holds. The
 * legacy path copies curves and events into the clip's own lists; the muscle path builds one tree
 * of records in the clip's allocator and measures its stored size. One numbering ties the muscle
 * path together: clip curves count through the streamed, then the dense, then the constant ones,
 * and the index array and the value deltas both use it. Those two are filled before the body's
 * start is worked out from them, and the size is taken last.
 */
#include "Runtime/Animation/Tests/ClipCompiler/ClipCompiler.h"

#include <map>

#include "Runtime/Animation/Runtime/BlobCopy.h"
#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/GenericBindings.h"
#include "Runtime/Animation/Tests/ClipCompiler/ConstantBuilder.h"

namespace cliptest
{
namespace
{
template<class T>
void Fill(OffsetPtrArray<T>& array, const std::vector<T>& values, torvane::memory::Allocator& allocator)
{
    array.Resize(UInt32(values.size()), allocator);
    for (size_t i = 0; i < values.size(); ++i)
        array[i] = values[i];
}

// The clip curve's value at `time`.
float SampleCurve(const MuscleClipSource& source, size_t curve, float time)
{
    // The index is reduced group by group. With 2 streamed, 3 dense and 1 constant curve, curve 4
    // becomes dense 2, and curve 5 becomes 3, past the dense ones, so constant 0.
    if (curve < source.streamed.size())
        return source.streamed[curve].EvaluateClamp(time);
    curve -= source.streamed.size();
    if (curve < source.dense.size())
    {
        const std::vector<float>& samples = source.dense[curve];
        const float frame = (time - source.denseBeginTime) * source.denseSampleRate;
        // Holds the sample at or before the time, without blending: at 30 samples a second from 0,
        // time 0.05 gives frame 1.5 and sample 1. Times outside the table take its first or last
        // sample. For an empty curve size() - 1 wraps round, but the next line returns 0 before
        // indexing.
        const size_t index = frame <= 0.0f ? 0 : std::min(samples.size() - 1, size_t(frame));
        return samples.empty() ? 0.0f : samples[index];
    }
    return source.constants[curve - source.dense.size()];
}
// A clip that keys the body (RootT, RootQ) measures its motion from the
// body's transform at its start, and its loop from the body's change up to
// its stop (the stop is the start times the inverse of that change).
void SetBodyStart(torvane::ClipMuscleConstant& muscle, const std::vector<torvane::ValueDelta>& deltas)
{
    const auto keyed = [&](int value) { return muscle.m_IndexArray[size_t(value)] != -1; };
    bool body = false;
    // One keyed component of the position or rotation is enough to count as keying the body.
    for (int value = torvane::kBindingRootT; value < torvane::kBindingRootQ + 4; ++value)
        body = body || keyed(value);
    if (!body)
        return;
    // The stop pose is read through the same call as the start pose, so the copy carries each stop
    // value on its start side too.
    std::vector<torvane::ValueDelta> stops(deltas);
    for (torvane::ValueDelta& pair : stops)
        pair.m_Start = pair.m_Stop;
    torvane::HumanPose start, stop;
    torvane::HumanPoseFromValuePairs(muscle, deltas.data(), start);
    torvane::HumanPoseFromValuePairs(muscle, stops.data(), stop);
    muscle.m_StartX = start.m_RootX;
    // For an unturned body going from z = 0 to z = 2, the inverse of the stop times the start
    // gives z = -2.
    muscle.m_DeltaPose.m_RootX = torvane::math::XformMul(torvane::math::XformInverse(stop.m_RootX), start.m_RootX);
}
} // namespace

void CompileLegacyClip(AnimationClip& clip, const LegacyCurves& curves)
{
    // The lists are appended to, not cleared, so curves already in the clip stay there.
    clip.m_Legacy = true;
    for (const auto& [path, keys] : curves.rotations)
    {
        ClipQuaternionCurve record;
        record.path = path;
        record.curve.Assign(keys.data(), keys.data() + keys.size());
        clip.m_RotationCurves.push_back(record);
    }
    for (const auto& [path, keys] : curves.positions)
    {
        ClipVector3Curve record;
        record.path = path;
        record.curve.Assign(keys.data(), keys.data() + keys.size());
        clip.m_PositionCurves.push_back(record);
    }
    for (const ClipFloatCurve& curve : curves.floats)
        clip.m_FloatCurves.push_back(curve);
    for (const AnimationEvent& event : curves.events)
        clip.m_Events.push_back(event);
}

std::vector<UInt32> CompileStreamedFrames(const std::vector<AnimationCurve>& curves)
{
    // Per key time, the (curve, key) pairs starting a segment there.
    std::map<float, std::vector<std::pair<UInt32, int>>> frames;
    // The map sorts the frames by time, and keys share a frame only when their times are exactly
    // equal. Keys at 0 and 1 on curve 0 and at 0 and 0.5 on curve 1 give frames 0 (both curves),
    // 0.5 (curve 1) and 1 (curve 0).
    for (size_t c = 0; c < curves.size(); ++c)
        for (int k = 0; k < curves[c].GetKeyCount(); ++k)
            frames[curves[c].GetKey(k).time].push_back({UInt32(c), k});
    std::vector<StreamedFrame> stream;
    for (const auto& [time, keys] : frames)
    {
        StreamedFrame& frame = stream.emplace_back(StreamedFrame{time, {}});
        for (const auto& [c, k] : keys)
        {
            const AnimationCurve& curve = curves[c];
            // A curve's last key has no segment after it, so it keeps only the constant term and
            // holds its value from there on.
            float coefficients[4] = {0.0f, 0.0f, 0.0f, curve.GetKey(k).value};
            if (k + 1 < curve.GetKeyCount())
            {
                AnimationCurveCache<float> cache;
                curve.CalculateCacheData(cache, k, k + 1, 0.0f);
                std::copy(cache.coefficients, cache.coefficients + 4, coefficients);
            }
            frame.keys.push_back({c, coefficients[0], coefficients[1], coefficients[2], coefficients[3]});
        }
    }
    return StreamedWords(stream);
}

void CompileMuscleClip(AnimationClip& clip, const MuscleClipSource& source)
{
    torvane::memory::ChainedAllocator& allocator = clip.m_ClipAllocator;
    auto* muscle = new (allocator.Allocate(sizeof(torvane::ClipMuscleConstant), alignof(torvane::ClipMuscleConstant)))
        torvane::ClipMuscleConstant();
    auto* compiled = new (allocator.Allocate(sizeof(torvane::Clip), alignof(torvane::Clip))) torvane::Clip();
    muscle->m_Clip.Set(compiled);
    Fill(compiled->m_StreamedClip.data, CompileStreamedFrames(source.streamed), allocator);
    compiled->m_StreamedClip.curveCount = UInt32(source.streamed.size());

    torvane::DenseClip& dense = compiled->m_DenseClip;
    dense.m_CurveCount = UInt32(source.dense.size());
    // The first dense curve sets the frame count; the loop below reads that many samples from each
    // of the others.
    dense.m_FrameCount = source.dense.empty() ? 0 : SInt32(source.dense[0].size());
    dense.m_SampleRate = source.denseSampleRate;
    dense.m_BeginTime = source.denseBeginTime;
    std::vector<float> samples;
    // Turns per-curve samples into frame-major order: curves {1, 2} and {3, 4} are stored as 1, 3,
    // 2, 4.
    for (SInt32 f = 0; f < dense.m_FrameCount; ++f)
        for (const std::vector<float>& curve : source.dense)
            samples.push_back(curve[size_t(f)]);
    Fill(dense.m_SampleArray, samples, allocator);
    Fill(compiled->m_ConstantClip.data, source.constants, allocator);

    auto* values = new (allocator.Allocate(sizeof(torvane::ValueArrayConstant), alignof(torvane::ValueArrayConstant)))
        torvane::ValueArrayConstant();
    Fill(values->m_ValueArray, source.values, allocator);
    compiled->m_Binding.Set(values);

    // If a muscle value is listed twice, the later pair wins.
    for (const auto& [value, curve] : source.muscleCurves)
        muscle->m_IndexArray[size_t(value)] = curve;
    const size_t curves = source.streamed.size() + source.dense.size() + source.constants.size();
    std::vector<torvane::ValueDelta> deltas(curves);
    for (size_t c = 0; c < curves; ++c)
        deltas[c] = {SampleCurve(source, c, source.startTime), SampleCurve(source, c, source.stopTime)};
    Fill(muscle->m_ValueArrayDelta, deltas, allocator);
    // Needs the index array and the deltas already filled, as it rebuilds the body's poses from
    // both.
    SetBodyStart(*muscle, deltas);
    muscle->m_StartTime = source.startTime;
    muscle->m_StopTime = source.stopTime;
    muscle->m_LoopTime = source.loopTime;

    dynamic_array<UInt8> image(kMemTempAlloc);
    // The image is written only to learn its size; the clip keeps the records themselves. Anything
    // added to them after this point would be missing from the stored size.
    torvane::WriteBlobImage(*muscle, image);
    clip.m_MuscleClip = muscle;
    clip.m_MuscleClipSize = UInt32(image.size());
}
} // namespace cliptest

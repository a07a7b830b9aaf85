#pragma once
// Sampling of a muscle clip's compiled curves (Clip, ClipMuscle.h) at a clip
// time into one float per curve, in clip curve order: streamed curves
// (cubic segments read forward from the clip's word stream through a
// per-playable cache), dense curves (uniform frames, linearly
// interpolated) and constant curves. Also the conversion of a playable's
// normalised time into the clip time to sample (ComputeClipTime).
//
// Clips arrive in downloaded bundles, so the stream reader trusts nothing
// in the words: it stops at the end of the data or at a frame running past
// it, and skips keys naming a curve outside the cache; a dense section
// without frames, or with fewer samples than frames x curves, samples 0.
//
// Threading: a ClipSamplingState and a ClipSampleBuffer belong to one
// playable and are used by one thread at a time; the Clip is shared,
// read-only. No locks, no allocation while sampling.
// Ownership: the records come from, and go back to, the caller's allocator.
#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Runtime/ClipMuscle.h"

namespace torvane
{
// The current segment of one streamed curve: from `time` its value at t is
// ((c0 u + c1) u + c2) u + c3 with u = t - time. A fresh entry is all zero.
struct StreamedCacheEntry
{
    float time = 0.0f;
    float coefficients[4] = {};  // c0, c1, c2, c3
};

// The streamed read position of one clip playable.
struct ClipSamplingState
{
    StreamedCacheEntry* cache = nullptr;  // one entry per streamed curve; null without any
    UInt32 cacheCount = 0;                // the streamed curve count
    float lastTime = 0.0f;                // seconds the cache was brought to; -infinity when fresh
    SInt32 readOffset = 0;                // byte offset of the first frame not applied yet
    SInt32 constantCount = 0;             // constant curves SampleClip copies
};

// One evaluation's sampled values, one per clip curve, zero-filled at
// creation; null when the clip has no curve.
struct ClipSampleBuffer
{
    float* values = nullptr;
};

// How many of `curveCount` sampled curves of `clip` are constant ones (the
// rest are its streamed and dense curves), as a sampling state holds it.
inline SInt32 SampledConstantCurveCount(const Clip& clip, UInt32 curveCount)
{
    return SInt32(SInt64(curveCount) - clip.m_StreamedClip.curveCount - clip.m_DenseClip.m_CurveCount);
}

// The dense frames around a clip time, as SampleClip interpolates them:
// dense curve c samples first[c] + weight (second[c] - first[c]) (lane by
// lane in SSE, the same bits as in scalar code). Past the last frame both
// are the last; up to one frame before the begin time frames 0 and 1
// extrapolate, earlier both are frame 0. A section without frames, or with
// fewer samples than its frames need, has none (first null: it samples 0).
struct DenseFrames
{
    const float* first = nullptr;
    const float* second = nullptr;
    float weight = 0.0f;
};
// FindDenseFrames' frame of a frame time x (seconds past the begin time
// times the rate) at or past 2^23 in magnitude, infinite or not a number,
// and its weight, modf's fraction of x.
struct FarFrame
{
    SInt64 frame;
    float weight;
};
FarFrame FarDenseFrame(float x);
// Inline, as the evaluation asks for each clip's frames every frame and
// every sample it reads waits for them: below 2^23 one truncation gives the
// frame and the weight (x less its whole part is exact there: modf's
// fraction, with x's sign).
inline DenseFrames FindDenseFrames(const DenseClip& dense, float time)
{
    DenseFrames frames;
    if (dense.m_FrameCount <= 0 ||
        UInt64(dense.m_FrameCount) * dense.m_CurveCount > UInt64(dense.m_SampleArray.size()))
        return frames;
    const float x = (time - dense.m_BeginTime) * dense.m_SampleRate;
    SInt64 f;
    if (std::fabs(x) < 8388608.0f) [[likely]]
    {
        const SInt32 whole = SInt32(x);
        f = whole;
        frames.weight = std::copysign(x - float(whole), x);
    }
    else
    {
        const FarFrame far = FarDenseFrame(x);
        f = far.frame;
        frames.weight = far.weight;
    }
    const SInt64 last = dense.m_FrameCount - 1;
    const SInt64 f0 = std::min(std::max<SInt64>(f, 0), last);
    const SInt64 next = f + 1;
    const SInt64 f1 = next <= 0 ? 0 : std::min(next, last);
    const float* samples = dense.m_SampleArray.data();
    frames.first = samples + f0 * dense.m_CurveCount;
    frames.second = samples + f1 * dense.m_CurveCount;
    return frames;
}

// A state for `clip` that samples `curveCount` curves (at least its
// streamed and dense ones; fewer than all leaves trailing constant curves
// unsampled); null when the allocator gives nothing.
ClipSamplingState* CreateClipSamplingState(const Clip& clip, UInt32 curveCount, memory::Allocator& allocator);
void DestroyClipSamplingState(ClipSamplingState* state, memory::Allocator& allocator);  // null is ignored
// Makes the cache fresh: `cacheCount` zero entries, lastTime -infinity, readOffset 0.
bool InitStreamedCache(ClipSamplingState& state, UInt32 cacheCount, memory::Allocator& allocator);

ClipSampleBuffer* CreateClipSampleBuffer(const Clip& clip, memory::Allocator& allocator);
ClipSampleBuffer* AllocateClipSampleBuffer(UInt32 count, memory::Allocator& allocator);
void DestroyClipSampleBuffer(ClipSampleBuffer* buffer, memory::Allocator& allocator);  // null is ignored

// Every curve at `time` (seconds) into the buffer: streamed, dense, then the
// state's constantCount constants (at most the clip's); the constant slots
// past those keep what the buffer held.
void SampleClip(const Clip& clip, float time, ClipSamplingState& state, ClipSampleBuffer& buffer);
// One curve by clip curve index; a streamed curve moves the shared cache as
// SampleClip does. 0 for an index past the clip's curves.
float SampleClipCurve(const Clip& clip, float time, ClipSamplingState& state, UInt32 index);
// The curve count of the muscle constant's clip (0 without one).
UInt32 ClipMuscleConstantCurveCount(const ClipMuscleConstant& muscleConstant);

// Brings the cache to time t: the same time changes nothing, an earlier one
// rewinds to the first frame, then every frame at or before t is applied.
void SeekStreamedClip(const StreamedClip& streamed, ClipSamplingState& state, float time);

// The clip time to sample for a playable's normalised time: looping, the
// fraction of normalisedTime + cycleOffset, moved into [0, 1] when it is
// negative (its sign bit set: -1.0 gives 1); not looping, normalisedTime
// clamped to [0, 1]. A speed with its sign bit set plays backwards (1 - n).
// outNormalized gets n, outWhole the whole cycles of the sum; the result is
// startTime + (stopTime - startTime) n. negativeFlag, whether the caller's
// normalised time is below 0, is carried for the callers; the fraction's
// own sign decides. Inline: each clip playable maps its time this way every
// frame, mostly for n alone.
inline float ComputeClipTime(bool loop, float& outNormalized, float& outWhole, bool /*negativeFlag*/,
                             float normalizedTime, float startTime, float stopTime, float cycleOffset, float speed)
{
    const float fraction = std::modf(normalizedTime + cycleOffset, &outWhole);
    float n;
    if (!loop)
        n = std::clamp(normalizedTime, 0.0f, 1.0f);
    else
        n = std::signbit(fraction) ? fraction + 1.0f : fraction;
    if (std::signbit(speed))
        n = 1.0f - n;
    outNormalized = n;
    return startTime + (stopTime - startTime) * n;
}
} // namespace torvane

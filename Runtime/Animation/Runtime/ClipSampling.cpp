/*
 * Evaluates a clip's curves, whose indices run through streamed curves first, then dense ones,
 * then constants. Streamed curves depend on the state: SeekStreamedClip walks the key frames up to
 * the asked time and leaves each curve's latest cubic segment in a cache, from which values are
 * computed. Dense and constant curves need just the clip and the time. A whole clip can be sampled
 * into a buffer or a single curve read by index, and both move the same state. A state must be
 * initialised before its first seek and stay with one clip, since its cache and read offset
 * describe that clip's stream.
 */
#include "Runtime/Animation/Runtime/ClipSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <xmmintrin.h>
#include <emmintrin.h>

#include "Runtime/Animation/Runtime/Allocators.h"

namespace torvane
{
namespace
{
constexpr UInt32 kFrameHeaderWords = 2;  // time, key count
constexpr UInt32 kKeyWords = 5;          // curve index, c0, c1, c2, c3

float WordAsFloat(UInt32 word)
{
    // Copying the bytes reinterprets the bits without breaking the aliasing rules that a pointer
    // cast would.
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// c3 + u (c2 + u (c1 + u c0)), u = t - T, in every lane; the one-curve and
// four-curve paths both come here so that they agree bit for bit.
__m128 EvaluateSegments(__m128 t, __m128 start, __m128 c0, __m128 c1, __m128 c2, __m128 c3)
{
    // Time is measured from the segment's own start, so c3 is the value at the key. With start 1,
    // t 1.5, c2 = 2, c3 = 3 and the rest 0, u is 0.5 and the value 4.
    const __m128 u = _mm_sub_ps(t, start);
    return _mm_add_ps(c3, _mm_mul_ps(u, _mm_add_ps(c2, _mm_mul_ps(u, _mm_add_ps(c1, _mm_mul_ps(u, c0))))));
}

float EvaluateEntry(const StreamedCacheEntry& entry, float time)
{
    const float* c = entry.coefficients;
    return _mm_cvtss_f32(EvaluateSegments(_mm_set_ss(time), _mm_set_ss(entry.time), _mm_set_ss(c[0]),
                                          _mm_set_ss(c[1]), _mm_set_ss(c[2]), _mm_set_ss(c[3])));
}

// Four consecutive cache entries at once: their first four floats (time,
// c0, c1, c2) loaded as rows and transposed into lanes, c3 gathered.
void EvaluateFourEntries(const StreamedCacheEntry* entries, float time, float* out)
{
    // Each load relies on the coefficients following `time` directly in the entry. Until the
    // transpose, the four names hold one whole entry each; after it, lane k of every register
    // belongs to entry k.
    __m128 start = _mm_loadu_ps(&entries[0].time);
    __m128 c0 = _mm_loadu_ps(&entries[1].time);
    __m128 c1 = _mm_loadu_ps(&entries[2].time);
    __m128 c2 = _mm_loadu_ps(&entries[3].time);
    _MM_TRANSPOSE4_PS(start, c0, c1, c2);
    const __m128 c3 = _mm_setr_ps(entries[0].coefficients[3], entries[1].coefficients[3], entries[2].coefficients[3],
                                  entries[3].coefficients[3]);
    _mm_storeu_ps(out, EvaluateSegments(_mm_set1_ps(time), start, c0, c1, c2, c3));
}

void SampleStreamedClip(const StreamedClip& streamed, ClipSamplingState& state, float time, float* out)
{
    // The seek has to come first, since the loops below read nothing but the cache. Ten curves
    // take two steps of four and then two single ones.
    SeekStreamedClip(streamed, state, time);
    const UInt32 count = state.cacheCount;
    UInt32 i = 0;
    for (; i + 4 <= count; i += 4)
        EvaluateFourEntries(state.cache + i, time, out + i);
    for (; i < count; ++i)
        out[i] = EvaluateEntry(state.cache[i], time);
}


void SampleDenseClip(const DenseClip& dense, float time, float* out)
{
    const DenseFrames frames = FindDenseFrames(dense, time);
    const UInt32 count = dense.m_CurveCount;
    if (frames.first == nullptr)
    {
        // Without frames the range is still written, so the buffer does not keep values from an
        // earlier sample.
        std::fill_n(out, count, 0.0f);
        return;
    }
    const float* a = frames.first;
    const float* b = frames.second;
    const float w = frames.weight;
    // Four curves a step: the same a + w (b - a) per lane as the tail's.
    const __m128 weight = _mm_set1_ps(w);
    UInt32 j = 0;
    for (; j + 4 <= count; j += 4)
    {
        const __m128 first = _mm_loadu_ps(a + j);
        _mm_storeu_ps(out + j, _mm_add_ps(first, _mm_mul_ps(weight, _mm_sub_ps(_mm_loadu_ps(b + j), first))));
    }
    for (; j < count; ++j)
        out[j] = a[j] + w * (b[j] - a[j]);
}

// Uses the same blend as the whole-clip path: values 2 and 6 with weight 0.25 give 3.
float SampleDenseCurve(const DenseClip& dense, float time, UInt32 curve)
{
    const DenseFrames frames = FindDenseFrames(dense, time);
    if (frames.first == nullptr)
        return 0.0f;
    return frames.first[curve] + frames.weight * (frames.second[curve] - frames.first[curve]);
}

void CopyConstantClip(const ConstantClip& constants, SInt32 count, float* out)
{
    // The smaller of the two counts is copied, so a count beyond the stored constants does not
    // read past them; the rest of the output stays as it was.
    std::copy_n(constants.data.begin(), std::min<UInt32>(UInt32(count), constants.data.size()), out);
}
} // namespace

// Splits a frame position into whole frame and weight, with the whole part held within the SInt32
// range. Both parts keep the sign, so -2.25 gives -2 and -0.25. An infinite position gives the
// nearest limit with a weight of zero, and NaN gives frame 0 with a NaN weight.
FarFrame FarDenseFrame(float x)
{
    float whole = 0.0f;
    const float weight = std::modf(x, &whole);
    // 2^31 is exact as a float while the largest SInt32 is not, so comparing with >= catches every
    // value that would not fit.
    if (whole >= 2147483648.0f)
        return {std::numeric_limits<SInt32>::max(), weight};
    if (whole <= -2147483648.0f)
        return {std::numeric_limits<SInt32>::min(), weight};
    return {std::isnan(whole) ? 0 : SInt64(whole), weight};
}

bool InitStreamedCache(ClipSamplingState& state, UInt32 cacheCount, memory::Allocator& allocator)
{
    // The state is made empty before anything can fail, so a failed allocation leaves no dangling
    // cache and a count of 0.
    state.cache = nullptr;
    state.cacheCount = 0;
    // Every finite time is later than minus infinity, so the first seek walks from the start of
    // the data.
    state.lastTime = -std::numeric_limits<float>::infinity();
    state.readOffset = 0;
    if (cacheCount == 0)
        return true;
    // Widening before the multiplication keeps a large count from wrapping in 32 bits.
    void* memory = allocator.Allocate(UInt64(cacheCount) * sizeof(StreamedCacheEntry), alignof(StreamedCacheEntry));
    if (memory == nullptr)
        return false;
    state.cache = static_cast<StreamedCacheEntry*>(memory);
    std::uninitialized_fill_n(state.cache, cacheCount, StreamedCacheEntry{});
    state.cacheCount = cacheCount;
    return true;
}

ClipSamplingState* CreateClipSamplingState(const Clip& clip, UInt32 curveCount, memory::Allocator& allocator)
{
    ClipSamplingState* state = memory::NewRecord<ClipSamplingState>(allocator);
    if (state == nullptr)
        return nullptr;
    state->constantCount = SampledConstantCurveCount(clip, curveCount);
    if (!InitStreamedCache(*state, clip.m_StreamedClip.curveCount, allocator))
    {
        // The record is given back here, so a null result leaves the caller nothing to free.
        DestroyClipSamplingState(state, allocator);
        return nullptr;
    }
    return state;
}

void DestroyClipSamplingState(ClipSamplingState* state, memory::Allocator& allocator)
{
    if (state == nullptr)
        return;
    // The cache goes first because its pointer lives in the state. The allocator must be the one
    // that created both.
    allocator.Deallocate(state->cache);
    allocator.Deallocate(state);
}

ClipSampleBuffer* CreateClipSampleBuffer(const Clip& clip, memory::Allocator& allocator)
{
    return AllocateClipSampleBuffer(UInt32(clip.GetCurveCount()), allocator);
}

ClipSampleBuffer* AllocateClipSampleBuffer(UInt32 count, memory::Allocator& allocator)
{
    ClipSampleBuffer* buffer = memory::NewRecord<ClipSampleBuffer>(allocator);
    // A count of 0 succeeds with a record and no value array; a null result means that an
    // allocation failed.
    if (buffer == nullptr || count == 0)
        return buffer;
    void* memory = allocator.Allocate(UInt64(count) * sizeof(float), alignof(float));
    if (memory == nullptr)
    {
        DestroyClipSampleBuffer(buffer, allocator);
        return nullptr;
    }
    buffer->values = static_cast<float*>(memory);
    // Values that a sample does not write, such as constants left out by the state's count, read
    // as 0.
    std::fill_n(buffer->values, count, 0.0f);
    return buffer;
}

void DestroyClipSampleBuffer(ClipSampleBuffer* buffer, memory::Allocator& allocator)
{
    if (buffer == nullptr)
        return;
    allocator.Deallocate(buffer->values);
    allocator.Deallocate(buffer);
}

void SeekStreamedClip(const StreamedClip& streamed, ClipSamplingState& state, float time)
{
    // Reading several curves at one time costs a single walk thanks to this return.
    if (time == state.lastTime)
        return;
    // Frames can be walked forward only, so an earlier time starts again from the first frame. The
    // cache is not cleared; the walk overwrites entries as it meets their keys.
    if (time < state.lastTime)
    {
        state.lastTime = -std::numeric_limits<float>::infinity();
        state.readOffset = 0;
    }
    const UInt32* words = streamed.data.data();
    const UInt32 wordCount = streamed.data.size();
    // The state keeps its offset in bytes, while the walk counts 32-bit words.
    UInt32 position = UInt32(state.readOffset) / sizeof(UInt32);
    // Testing position first keeps the unsigned subtraction from wrapping.
    while (position <= wordCount && wordCount - position >= kFrameHeaderWords)
    {
        // A NaN frame time is never at or before t: it ends the walk.
        if (!(WordAsFloat(words[position]) <= time))
            break;
        const UInt32 keys = words[position + 1];
        const UInt32 keysStart = position + kFrameHeaderWords;
        // Dividing the remaining words avoids the overflow that multiplying a corrupt key count
        // could cause. With 12 words left, two keys fit and a count of 3 ends the walk.
        if (keys > (wordCount - keysStart) / kKeyWords)
            break;  // the frame runs past the data: nothing more can be read
        const float frameTime = WordAsFloat(words[position]);
        for (UInt32 k = 0; k < keys; ++k)
        {
            const UInt32* key = words + keysStart + k * kKeyWords;
            // A key for a curve outside the cache is passed over; the step to the next frame still
            // counts its words.
            if (key[0] >= state.cacheCount)
                continue;
            StreamedCacheEntry& entry = state.cache[key[0]];
            entry.time = frameTime;
            for (int c = 0; c < 4; ++c)
                entry.coefficients[c] = WordAsFloat(key[1 + c]);
        }
        // A frame with 3 keys takes 2 + 15 = 17 words, so from position 0 the next one starts at
        // 17.
        position = keysStart + keys * kKeyWords;
    }
    // The offset points at the first frame not yet applied, where a later time resumes.
    state.readOffset = SInt32(position * sizeof(UInt32));
    state.lastTime = time;
}

// Fills the buffer in index order: with 10 streamed and 4 dense curves, the constants start at 14.
// The state must belong to this clip, because the streamed part writes as many values as the
// state's cache holds.
void SampleClip(const Clip& clip, float time, ClipSamplingState& state, ClipSampleBuffer& buffer)
{
    const UInt32 streamed = clip.m_StreamedClip.curveCount;
    const UInt32 dense = clip.m_DenseClip.m_CurveCount;
    if (streamed > 0)
        SampleStreamedClip(clip.m_StreamedClip, state, time, buffer.values);
    if (dense > 0)
        SampleDenseClip(clip.m_DenseClip, time, buffer.values + streamed);
    if (state.constantCount > 0)
        CopyConstantClip(clip.m_ConstantClip, state.constantCount, buffer.values + streamed + dense);
}

float SampleClipCurve(const Clip& clip, float time, ClipSamplingState& state, UInt32 index)
{
    const UInt32 streamed = clip.m_StreamedClip.curveCount;
    if (index < streamed)
    {
        SeekStreamedClip(clip.m_StreamedClip, state, time);
        // The cache size is checked as well, for a state set up with fewer entries than the clip
        // has streamed curves.
        return index < state.cacheCount ? EvaluateEntry(state.cache[index], time) : 0.0f;
    }
    // Each subtraction follows a test that the index lies past the range before, so it cannot
    // wrap. With 10 streamed and 4 dense curves, index 12 is dense curve 2 and index 15 constant
    // 1. An index past all three ranges reads 0.
    const UInt32 dense = index - streamed;
    if (dense < clip.m_DenseClip.m_CurveCount)
        return SampleDenseCurve(clip.m_DenseClip, time, dense);
    const UInt32 constant = dense - clip.m_DenseClip.m_CurveCount;
    return constant < clip.m_ConstantClip.data.size() ? clip.m_ConstantClip.data[constant] : 0.0f;
}

UInt32 ClipMuscleConstantCurveCount(const ClipMuscleConstant& muscleConstant)
{
    // A muscle constant without a clip counts as having no curves.
    const Clip* clip = muscleConstant.m_Clip.Get();
    return clip ? UInt32(clip->GetCurveCount()) : 0;
}
} // namespace torvane

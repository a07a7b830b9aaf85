/*
 * Builds small clips in memory, samples them at chosen times and compares the results with values
 * worked out in the tests. Streamed curves come from key frames flattened into words, dense ones
 * from evenly spaced samples, and constants are plain values; a sampled buffer holds them in that
 * order. A sampling state carries cached segments, the last time and a read offset between calls,
 * so results can depend on whether a state is reused or fresh. Other tests cover the mapping from
 * normalised to clip time and streams whose words are cut or altered.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Animation/Runtime/ClipSampling.h"
#include "Runtime/Animation/Tests/ClipCompiler/ConstantBuilder.h"

using namespace torvane;
using cliptest::StreamedFrame;
using cliptest::StreamedKey;

namespace
{
// Curve c's key at a frame: a distinct cubic per (curve, frame).
StreamedKey KeyOf(UInt32 curve, int frame)
{
    // Counting from 1 keeps frame 0 from giving zero coefficients. Curve 2 at frame 1 has f = 2
    // and the key {2, 0.8, -0.5, 4, 22}.
    const float f = float(frame + 1);
    return StreamedKey{curve, 0.5f * f - 0.1f * curve, -1.0f + 0.25f * curve, 2.0f * f, 10.0f * curve + f};
}

// Evaluates the key by Horner's rule on the time since its own frame, so at t == frameTime the
// result is exactly c3. Nothing limits t to the segment: a time before the frame gives a negative
// u and extrapolates backward.
float Cubic(const StreamedKey& key, float frameTime, float t)
{
    const float u = t - frameTime;
    return key.c3 + u * (key.c2 + u * (key.c1 + u * key.c0));
}

// Streamed frames at 0 (every curve), 0.4 (the even curves) and 1.0 (the odd ones).
std::vector<StreamedFrame> ThreeFrames(UInt32 curves)
{
    std::vector<StreamedFrame> frames{{0.0f, {}}, {0.4f, {}}, {1.0f, {}}};
    for (UInt32 c = 0; c < curves; ++c)
    {
        frames[0].keys.push_back(KeyOf(c, 0));
        // The same parity test picks both the frame and the index given to KeyOf; they must agree
        // or Expected would look up other coefficients. Five curves give frames of 5, 3 and 2
        // keys.
        frames[c % 2 == 0 ? 1 : 2].keys.push_back(KeyOf(c, c % 2 == 0 ? 1 : 2));
    }
    return frames;
}

// The value of curve c at t from the frames, worked out here.
float Expected(const std::vector<StreamedFrame>& frames, UInt32 curve, float t)
{
    float value = 0.0f;
    // Relies on the frames being in rising time order: each later match overwrites the earlier
    // one, so the last key at or before t wins. A curve with no such key stays at 0, like a fresh
    // cache.
    for (const StreamedFrame& frame : frames)
        for (const StreamedKey& key : frame.keys)
            if (key.curve == curve && frame.time <= t)
                value = Cubic(key, frame.time, t);
    return value;
}

class ClipSamplingTest : public testing::Test
{
protected:
    cliptest::ConstantBuilder builder;
    // Bound to the builder's allocator, so builder must stay declared above it: members are
    // initialised in declaration order.
    memory::Allocator& allocator = builder.Allocator();

    Clip* StreamedClipOf(const std::vector<UInt32>& words, UInt32 curves)
    {
        cliptest::ClipLayout layout;
        layout.streamedWords = words;
        layout.streamedCurveCount = curves;
        return builder.MakeClip(layout);
    }
    // Makes a new buffer for each call, so the state is the only thing that carries over between
    // samples. The values are copied into a vector, which lets whole results be compared with ==.
    std::vector<float> Sample(const Clip& clip, ClipSamplingState& state, float time)
    {
        ClipSampleBuffer* buffer = CreateClipSampleBuffer(clip, allocator);
        SampleClip(clip, time, state, *buffer);
        const UInt32 count = UInt32(clip.GetCurveCount());
        return std::vector<float>(buffer->values, buffer->values + count);
    }
    // Passes the clip's full curve count, so the state covers all of its constants as well as its
    // streamed and dense curves.
    ClipSamplingState* Fresh(const Clip& clip)
    {
        return CreateClipSamplingState(clip, UInt32(clip.GetCurveCount()), allocator);
    }
};
} // namespace

TEST_F(ClipSamplingTest, FreshStateAndBufferRecords)
{
    const Clip* clip = StreamedClipOf(cliptest::StreamedWords(ThreeFrames(5)), 5);
    ClipSamplingState* state = Fresh(*clip);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->cacheCount, 5u);
    // Minus infinity lies before every finite time, so a first sample at a finite time is not a
    // step backward.
    EXPECT_EQ(state->lastTime, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(state->readOffset, 0);
    EXPECT_EQ(state->constantCount, 0);
    EXPECT_EQ(state->cache[4].time, 0.0f);
    EXPECT_EQ(state->cache[4].coefficients[3], 0.0f);

    // A clip without curves still gets a state and a buffer, but their arrays are null rather than
    // empty allocations.
    cliptest::ClipLayout empty;
    const Clip* none = builder.MakeClip(empty);
    ClipSamplingState* noCache = Fresh(*none);
    EXPECT_EQ(noCache->cache, nullptr);
    EXPECT_EQ(CreateClipSampleBuffer(*none, allocator)->values, nullptr);
    ClipSampleBuffer* three = AllocateClipSampleBuffer(3, allocator);
    EXPECT_EQ(std::vector<float>(three->values, three->values + 3), std::vector<float>(3, 0.0f));

    // Each record is destroyed through the allocator that made it. Both destroy functions must
    // also accept null.
    memory::TorvaneAllocator heap(kMemAnimation);
    DestroyClipSamplingState(CreateClipSamplingState(*clip, 5, heap), heap);
    DestroyClipSampleBuffer(CreateClipSampleBuffer(*clip, heap), heap);
    DestroyClipSamplingState(nullptr, heap);
    DestroyClipSampleBuffer(nullptr, heap);
}

TEST_F(ClipSamplingTest, StreamedCurvesFollowTheirSegments)
{
    const std::vector<StreamedFrame> frames = ThreeFrames(5);
    const Clip* clip = StreamedClipOf(cliptest::StreamedWords(frames), 5);
    ClipSamplingState* state = Fresh(*clip);
    // One state is used for rising times. 0.4 and 1.0 fall exactly on frames, which must already
    // apply there, and 3.5 lies past the last key, where the cubic runs on instead of being held.
    for (float t : {0.0f, 0.2f, 0.4f, 0.7f, 1.0f, 3.5f})
    {
        const std::vector<float> values = Sample(*clip, *state, t);
        for (UInt32 c = 0; c < 5; ++c)
            EXPECT_FLOAT_EQ(values[c], Expected(frames, c, t)) << "curve " << c << " at " << t;
    }
}

TEST_F(ClipSamplingTest, SamplingTheSameTimeTwiceAppliesNoFrame)
{
    const Clip* clip = StreamedClipOf(cliptest::StreamedWords(ThreeFrames(5)), 5);
    ClipSamplingState* state = Fresh(*clip);
    const std::vector<float> first = Sample(*clip, *state, 0.5f);
    const SInt32 offset = state->readOffset;
    // A frame is two header words, its time and key count, then five words per key: the curve and
    // four coefficients. At 0.5 the frames of 5 and 3 keys are consumed, 44 words or 176 bytes,
    // and the one at 1.0 is still ahead.
    EXPECT_EQ(offset, SInt32((2 + 5 * 5 + 2 + 5 * 3) * sizeof(UInt32)));
    // A frame applied again would overwrite the marked entry.
    state->cache[2].coefficients[3] = 1000.0f;
    const std::vector<float> second = Sample(*clip, *state, 0.5f);
    EXPECT_EQ(state->readOffset, offset);
    EXPECT_EQ(second[0], first[0]);
    // Curve 2 has a key in the 0.4 frame, so a second application would restore its coefficient.
    // The changed value shows that sampling reads the cache, while curve 0 stays as it was.
    EXPECT_NE(second[2], first[2]);
}

TEST_F(ClipSamplingTest, StepsBackwardRewindToWhatFreshStatesGive)
{
    const Clip* clip = StreamedClipOf(cliptest::StreamedWords(ThreeFrames(5)), 5);
    ClipSamplingState* state = Fresh(*clip);
    // Covers a step back within one segment, a step forward over the last frame and a step back
    // over both later frames. Every curve has a key at 0, so a rewind replaces each cached segment
    // and the match with a fresh state is exact.
    for (float t : {0.5f, 0.45f, 1.2f, 0.1f})
        EXPECT_EQ(Sample(*clip, *state, t), Sample(*clip, *Fresh(*clip), t)) << t;

    // Curve 1 has no key before 1.0: rewound to 0.1 it keeps the segment
    // that 1.2 left it, where a fresh state has none.
    const std::vector<StreamedFrame> late{{0.0f, {KeyOf(0, 0)}}, {1.0f, {KeyOf(0, 1), KeyOf(1, 1)}}};
    const Clip* lateClip = StreamedClipOf(cliptest::StreamedWords(late), 2);
    ClipSamplingState* used = Fresh(*lateClip);
    Sample(*lateClip, *used, 1.2f);
    const std::vector<float> rewound = Sample(*lateClip, *used, 0.1f);
    EXPECT_FLOAT_EQ(rewound[0], Expected(late, 0, 0.1f));
    // The kept segment is evaluated at u = 0.1 - 1.0 = -0.9 and gives about 7.14, where the fresh
    // state below gives 0.
    EXPECT_FLOAT_EQ(rewound[1], Cubic(KeyOf(1, 1), 1.0f, 0.1f));
    EXPECT_EQ(Sample(*lateClip, *Fresh(*lateClip), 0.1f)[1], 0.0f);
}

TEST_F(ClipSamplingTest, FourWideAndOneByOneAgree)
{
    // The counts cover fewer curves than one group of four, exactly one group, one group with a
    // curve left over, and two groups with one left over.
    for (UInt32 curves : {3u, 4u, 5u, 9u})
    {
        const Clip* clip = StreamedClipOf(cliptest::StreamedWords(ThreeFrames(curves)), curves);
        for (float t : {0.3f, 0.9f, 1.7f})
        {
            const std::vector<float> all = Sample(*clip, *Fresh(*clip), t);
            // Shared by all curves at this time: the first call brings the cache up to t and the
            // later ones read from it. The comparison is exact, so both paths must round alike.
            ClipSamplingState* single = Fresh(*clip);
            for (UInt32 c = 0; c < curves; ++c)
                EXPECT_EQ(all[c], SampleClipCurve(*clip, t, *single, c)) << curves << " curves, curve " << c;
        }
    }
}

TEST_F(ClipSamplingTest, DenseFramesInterpolateAndHoldTheEnds)
{
    // 6 frames at 30 frames a second from 0.1 s; curve 0 = 5 + 10 f, curve 1 = -f.
    cliptest::ClipLayout layout;
    layout.denseFrameCount = 6;
    layout.denseCurveCount = 2;
    layout.denseSampleRate = 30.0f;
    layout.denseBeginTime = 0.1f;
    // Samples are stored frame by frame with a frame's curves side by side, so frame 2 adds {25,
    // -2}.
    for (int f = 0; f < 6; ++f)
        layout.denseSamples.insert(layout.denseSamples.end(), {5.0f + 10.0f * f, -float(f)});
    const Clip* clip = builder.MakeClip(layout);
    struct Case
    {
        float time;
        float curve0, curve1;
        float tolerance;
    };
    // The frame position is (time - begin) x rate. The third case lands on 2.5, halfway between 25
    // and 35 for curve 0, hence 30. At 0.09 it is -0.3, giving 5 - 3 = 2. The times of 1e12 give
    // positions far outside the range of an integer and must still hold the end frames.
    for (const Case& c : {Case{0.1f, 5, 0, 0}, Case{10.0f, 55, -5, 0}, Case{0.1f + 2.5f / 30.0f, 30, -2.5f, 1e-4f},
                          Case{0.09f, 2, 0.3f, 1e-4f},  // weight -0.3 on frames 0 and 1
                          Case{0.0f, 5, 0, 0},          // more than a frame early: frame 0
                          Case{1e12f, 55, -5, 0}, Case{-1e12f, 5, 0, 0}})
    {
        const std::vector<float> values = Sample(*clip, *Fresh(*clip), c.time);
        EXPECT_NEAR(values[0], c.curve0, c.tolerance) << c.time;
        EXPECT_NEAR(values[1], c.curve1, c.tolerance) << c.time;
        ClipSamplingState* state = Fresh(*clip);
        EXPECT_EQ(SampleClipCurve(*clip, c.time, *state, 1), values[1]) << c.time;
    }
}

// The interpolation weight is std::modf's fraction of (t - begin) x rate to
// the bit, negative zeros and the far ranges included, and the frames are
// the ones its whole part names.
TEST_F(ClipSamplingTest, DenseFrameWeightIsTheFractionOfTheFrameTime)
{
    cliptest::ClipLayout layout;
    layout.denseFrameCount = 4;
    layout.denseCurveCount = 1;
    // One frame a second makes the clip time itself the frame time, so std::modf can be given
    // c.time directly.
    layout.denseSampleRate = 1.0f;
    layout.denseSamples = {1.0f, 2.0f, 3.0f, 4.0f};
    const Clip* clip = builder.MakeClip(layout);
    // With a single curve each frame is one float, so a frame number is also the offset from this
    // pointer.
    const float* samples = clip->m_DenseClip.m_SampleArray.data();
    struct Case
    {
        float time;
        int first, second;  // frames
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // From 8388608, which is 2^23, floats have no fraction left, and 8388607.5 is the last one
    // ending in a half. 3e9 exceeds a signed 32-bit integer. Whole parts truncate toward zero, so
    // -0.5 names frames 0 and 1 with weight -0.5, while -1.5 has whole part -1 and both frames are
    // held at 0.
    for (const Case& c : {Case{0.0f, 0, 1}, Case{-0.0f, 0, 1}, Case{1.25f, 1, 2}, Case{2.0f, 2, 3}, Case{-3.0f, 0, 0},
                          Case{-0.5f, 0, 1}, Case{-1.5f, 0, 0}, Case{8388607.5f, 3, 3}, Case{8388608.0f, 3, 3},
                          Case{-8388609.0f, 0, 0}, Case{3e9f, 3, 3}, Case{infinity, 3, 3}, Case{nan, 0, 1},
                          Case{-8388607.5f, 0, 0}, Case{1e-45f, 0, 1}, Case{-1e-45f, 0, 1}, Case{3.0f, 3, 3},
                          Case{2.9999998f, 2, 3}, Case{-infinity, 0, 0}, Case{-3e9f, 0, 0}})
    {
        float whole = 0.0f;
        const float fraction = std::modf(c.time, &whole);
        const DenseFrames frames = FindDenseFrames(clip->m_DenseClip, c.time);
        // Compared as bytes because == would accept 0 for -0 and would reject a NaN against
        // itself.
        EXPECT_EQ(std::memcmp(&frames.weight, &fraction, sizeof fraction), 0) << c.time;
        EXPECT_EQ(frames.first, samples + c.first) << c.time;
        EXPECT_EQ(frames.second, samples + c.second) << c.time;
    }
}

TEST_F(ClipSamplingTest, DenseSectionsWithoutTheirFramesSampleZero)
{
    // No frames, a negative count, and six frames of two curves that need 12 samples but have 3.
    for (auto [frames, samples] : {std::pair{0, 0}, std::pair{-3, 0}, std::pair{6, 3}})
    {
        cliptest::ClipLayout layout;
        layout.denseFrameCount = frames;
        layout.denseCurveCount = 2;
        layout.denseSamples.assign(size_t(samples), 4.0f);
        const Clip* clip = builder.MakeClip(layout);
        ClipSampleBuffer* buffer = CreateClipSampleBuffer(*clip, allocator);
        // Nonzero marks show that the sampler writes the zeros itself instead of leaving the slots
        // alone.
        buffer->values[0] = buffer->values[1] = 7.0f;
        SampleClip(*clip, 0.5f, *Fresh(*clip), *buffer);
        EXPECT_EQ(buffer->values[0], 0.0f) << frames;
        EXPECT_EQ(buffer->values[1], 0.0f) << frames;
        EXPECT_EQ(SampleClipCurve(*clip, 0.5f, *Fresh(*clip), 1), 0.0f);
    }
}

TEST_F(ClipSamplingTest, ConstantsFillTheSlotsTheStateWasMadeFor)
{
    // Curve 0 is streamed, curve 1 dense and curves 2 to 5 constant, six in all.
    cliptest::ClipLayout layout;
    layout.streamedWords = cliptest::StreamedWords({{0.0f, {StreamedKey{0, 0, 0, 0, 1.5f}}}});
    layout.streamedCurveCount = 1;
    layout.denseFrameCount = 1;
    layout.denseCurveCount = 1;
    layout.denseSamples = {2.5f};
    layout.constants = {10, 11, 12, 13};
    const Clip* clip = builder.MakeClip(layout);
    // Asking for four curves leaves two slots for constants after the streamed and the dense one.
    // This count, not the buffer's size, limits how many constants a sample copies.
    ClipSamplingState* state = CreateClipSamplingState(*clip, 1 + 1 + 2, allocator);
    EXPECT_EQ(state->constantCount, 2);
    ClipSampleBuffer* buffer = CreateClipSampleBuffer(*clip, allocator);
    // 99 marks the slots a sample leaves untouched: the last two must keep it here, since only
    // constants 10 and 11 are copied.
    std::fill_n(buffer->values, 6, 99.0f);
    SampleClip(*clip, 0.25f, *state, *buffer);
    EXPECT_EQ(std::vector<float>(buffer->values, buffer->values + 6), (std::vector<float>{1.5f, 2.5f, 10, 11, 99, 99}));
    // One curve by index reads any constant; past the last curve there is none.
    EXPECT_EQ(SampleClipCurve(*clip, 0.25f, *state, 5), 13.0f);
    EXPECT_EQ(SampleClipCurve(*clip, 0.25f, *state, 6), 0.0f);
    // A count above the clip's copies only the constants there are.
    ClipSamplingState* tooMany = CreateClipSamplingState(*clip, 40, allocator);
    std::fill_n(buffer->values, 6, 99.0f);
    SampleClip(*clip, 0.25f, *tooMany, *buffer);
    EXPECT_EQ(buffer->values[5], 13.0f);

    // The count is taken through the clip the constant holds; a default constant has none and
    // counts 0.
    ClipMuscleConstant* muscle = builder.MakeMuscleConstant(const_cast<Clip*>(clip), {});
    EXPECT_EQ(ClipMuscleConstantCurveCount(*muscle), 6u);
    EXPECT_EQ(ClipMuscleConstantCurveCount(ClipMuscleConstant()), 0u);
}

TEST_F(ClipSamplingTest, ClipTimeFromNormalisedTime)
{
    struct Case
    {
        bool loop;
        float normalized;
        float cycleOffset;
        float speed;
        float expectedNormalized;
        float expectedTime;
    };
    // Start 1 s, stop 3 s.
    for (const Case& c : {Case{false, 0.3f, 0, 1, 0.3f, 1.6f}, Case{false, 1.7f, 0, 1, 1, 3},
                          Case{false, -0.5f, 0.8f, 1, 0, 1}, Case{true, 1.7f, 0, 1, 0.7f, 2.4f},
                          Case{true, -0.2f, 0, 1, 0.8f, 2.6f}, Case{true, 0.3f, 0.5f, 1, 0.8f, 2.6f},
                          Case{true, -1.0f, 0, 1, 1, 3}, Case{true, 2.0f, 0, 1, 0, 1},
                          Case{false, 0.3f, 0, -1, 0.7f, 2.4f}, Case{true, 0.25f, 0, -0.0f, 0.75f, 2.5f},
                          // The fraction decides, not the time's sign: 0.3 of the cycle, not 1.3.
                          Case{true, -0.2f, 0.5f, 1, 0.3f, 1.6f}, Case{true, 0.2f, -0.5f, 1, 0.7f, 2.4f}})
    {
        float normalized = -9.0f, whole = -9.0f;
        // The fourth argument says whether the time is negative. It matters on whole cycles: -1
        // ends at 1, the stop time, while 2 wraps to 0, the start.
        const float time = ComputeClipTime(c.loop, normalized, whole, c.normalized < 0.0f, c.normalized, 1.0f, 3.0f,
                                           c.cycleOffset, c.speed);
        EXPECT_NEAR(normalized, c.expectedNormalized, 1e-6f) << c.loop << " " << c.normalized << " " << c.cycleOffset;
        EXPECT_NEAR(time, c.expectedTime, 1e-6f) << c.loop << " " << c.normalized << " " << c.cycleOffset;
    }
    // The second output is the whole number of cycles: 2 for 2.7, and -1 for a full cycle
    // backward.
    float normalized = 0.0f, whole = 0.0f;
    ComputeClipTime(true, normalized, whole, false, 2.7f, 0.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(whole, 2.0f);
    ComputeClipTime(true, normalized, whole, true, -1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(whole, -1.0f);
}

TEST_F(ClipSamplingTest, DamagedStreamsAreReadOnlyWithinTheirWords)
{
    const std::vector<StreamedFrame> frames = ThreeFrames(4);
    const std::vector<UInt32> whole = cliptest::StreamedWords(frames);
    auto sampleWords = [&](const std::vector<UInt32>& words, float t) {
        const Clip* clip = StreamedClipOf(words, 4);
        ClipSamplingState* state = Fresh(*clip);
        std::vector<float> values = Sample(*clip, *state, t);
        // Checked for every stream below: however the words are damaged, the read offset stays
        // within their size in bytes.
        EXPECT_LE(UInt32(state->readOffset), words.size() * sizeof(UInt32));
        return values;
    };
    // Without the terminating frame, and cut inside the second frame's keys:
    // the complete frames apply, the rest is never read.
    std::vector<UInt32> unterminated(whole.begin(), whole.end() - 2);
    // The two dropped words are the end frame's header, which brings no keys, so the values at 5.0
    // must not differ.
    EXPECT_EQ(sampleWords(unterminated, 5.0f), sampleWords(whole, 5.0f));
    // The first frame's length in words, 2 + 5 x 4 = 22, and so also the index of the second
    // frame's time.
    const size_t firstFrame = 2 + 5 * 4;
    // The cuts leave the second frame with only its time, with three words of its first key, or
    // one word short of its last key. The final cut leaves a single word, too little for even the
    // first header.
    for (size_t cut : {firstFrame + 1, firstFrame + 2 + 3, firstFrame + 2 + 5 * 2 - 1, size_t(1)})
    {
        std::vector<UInt32> truncated(whole.begin(), whole.begin() + long(cut));
        const std::vector<float> values = sampleWords(truncated, 5.0f);
        const std::vector<float> onlyFirst = sampleWords(std::vector<UInt32>(whole.begin(), whole.begin() + long(firstFrame)), 5.0f);
        // A frame applies whole or not at all: the cut one word short still holds a complete first
        // key, yet that key has no effect.
        EXPECT_EQ(values, cut > firstFrame ? onlyFirst : std::vector<float>(4, 0.0f)) << cut;
    }
    // A key count running past the data stops the walk.
    std::vector<UInt32> hugeCount = whole;
    // This word is the second frame's key count. Its size in words, five times the count, no
    // longer fits in 32 bits.
    hugeCount[firstFrame + 1] = 0xFFFFFFFFu;
    EXPECT_EQ(sampleWords(hugeCount, 5.0f), sampleWords(std::vector<UInt32>(whole.begin(), whole.begin() + long(firstFrame)), 5.0f));
    // A key naming a curve outside the cache is skipped; the frame's other keys apply.
    std::vector<UInt32> badCurve = whole;
    badCurve[firstFrame + 2] = 4000;  // the first key of the 0.4 s frame (curve 0)
    std::vector<float> expected = sampleWords(whole, 5.0f);
    // Curve 0 loses only its 0.4 key, so its segment from time 0 runs on to 5.0: 1 + 5 x (2 + 5 x
    // (-1 + 2.5)) = 48.5.
    expected[0] = Expected({frames[0]}, 0, 5.0f);
    EXPECT_EQ(sampleWords(badCurve, 5.0f), expected);
    // A NaN frame time ends the walk.
    std::vector<UInt32> nanTime = whole;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Words are integers, so the NaN's bits are copied in. NaN compares false with every time, and
    // the frames behind it are not reached either, leaving only the first frame's values.
    std::memcpy(&nanTime[firstFrame], &nan, sizeof nan);
    EXPECT_EQ(sampleWords(nanTime, 5.0f), sampleWords(std::vector<UInt32>(whole.begin(), whole.begin() + long(firstFrame)), 5.0f));
    // Streamed curves without any words sample the fresh cache.
    EXPECT_EQ(sampleWords({}, 1.0f), std::vector<float>(4, 0.0f));
}

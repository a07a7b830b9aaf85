// Clip sampling beside the plain loop doing the same job on the same floats,
// so one run gives the ratio: a dense clip of 200 curves x 600 frames sampled
// at random times against a direct frame lookup and linear interpolation,
// and a streamed clip read forward frame by frame against evaluating each
// curve's known cubic segment directly.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Animation/Runtime/ClipSampling.h"
#include "Runtime/Animation/Tests/ClipCompiler/ConstantBuilder.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"

namespace
{
constexpr UInt32 kDenseCurves = 200;
constexpr SInt32 kDenseFrames = 600;
constexpr float kRate = 30.0f;
constexpr UInt32 kStreamedCurves = 64;
constexpr int kStreamedSegments = 300;  // one key per curve every 1/30 s: 10 s
// The times are drawn before timing starts, so the random generator's cost stays out of the
// measured loops.
constexpr int kTimes = 1024;

// A clip of random samples and a table of times to read it at. The seed is fixed, so the two dense
// benchmarks, which each build their own fixture, work on equal data.
struct DenseFixture
{
    // Kept beside the clip because its allocator also serves the sampling state and buffer.
    cliptest::ConstantBuilder builder;
    torvane::Clip* clip = nullptr;
    std::vector<float> times;

    DenseFixture()
    {
        cliptest::ClipLayout layout;
        layout.denseFrameCount = kDenseFrames;
        layout.denseCurveCount = kDenseCurves;
        layout.denseSampleRate = kRate;
        std::mt19937 random(7);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        // One row of 200 curve values per frame, the layout BM_PlainLerp indexes: 120000 floats.
        layout.denseSamples.resize(size_t(kDenseFrames) * kDenseCurves);
        for (float& sample : layout.denseSamples)
            sample = value(random);
        clip = builder.MakeClip(layout);
        // The range ends at the last frame's time, 599 / 30 or about 19.97 s, so no sample is
        // asked for beyond the clip.
        std::uniform_real_distribution<float> time(0.0f, (kDenseFrames - 1) / kRate);
        for (int i = 0; i < kTimes; ++i)
            times.push_back(time(random));
    }
};

// The same random cubic coefficients are stored twice: as keys in the clip and as a flat array for
// the plain loop. The two must stay in step for the comparison to hold.
struct StreamedFixture
{
    cliptest::ConstantBuilder builder;
    torvane::Clip* clip = nullptr;
    // The same segments for the plain loop: coefficients[segment][curve][4].
    std::vector<float> coefficients;

    StreamedFixture()
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::vector<cliptest::StreamedFrame> frames;
        coefficients.resize(size_t(kStreamedSegments) * kStreamedCurves * 4);
        for (int s = 0; s < kStreamedSegments; ++s)
        {
            // The reference is good only within this pass, as the next emplace_back may move the
            // frames.
            cliptest::StreamedFrame& frame = frames.emplace_back(cliptest::StreamedFrame{s / kRate, {}});
            for (UInt32 c = 0; c < kStreamedCurves; ++c)
            {
                // Segment 2, curve 3 starts at (2 * 64 + 3) * 4 = 524.
                float* k = &coefficients[(size_t(s) * kStreamedCurves + c) * 4];
                for (int i = 0; i < 4; ++i)
                    k[i] = value(random);
                // The cubic term comes first and the constant last, the order BM_PlainCubic
                // evaluates.
                frame.keys.push_back({c, k[0], k[1], k[2], k[3]});
            }
        }
        cliptest::ClipLayout layout;
        layout.streamedWords = cliptest::StreamedWords(frames);
        layout.streamedCurveCount = kStreamedCurves;
        clip = builder.MakeClip(layout);
    }
};

// Times SampleClip at scattered times. The state and buffer are created once, outside the loop, so
// their allocation is not measured.
void BM_SampleDense(benchmark::State& state)
{
    DenseFixture fixture;
    auto& allocator = fixture.builder.Allocator();
    torvane::ClipSamplingState* sampling = torvane::CreateClipSamplingState(*fixture.clip, kDenseCurves, allocator);
    torvane::ClipSampleBuffer* buffer = torvane::CreateClipSampleBuffer(*fixture.clip, allocator);
    size_t next = 0;
    for (auto _ : state)
    {
        torvane::SampleClip(*fixture.clip, fixture.times[next++ % kTimes], *sampling, *buffer);
        // This and the clobber keep the compiler from dropping the sampled values as unused.
        benchmark::DoNotOptimize(buffer->values);
        benchmark::ClobberMemory();
    }
    // An item is one curve value, so the rates of SampleClip and its plain loop compare directly.
    state.SetItemsProcessed(state.iterations() * kDenseCurves);
}

// The baseline for BM_SampleDense: a direct frame lookup and a linear blend.
void BM_PlainLerp(benchmark::State& state)
{
    DenseFixture fixture;
    // Reads the clip's own array rather than a copy, so both loops work on the same layout.
    const float* samples = fixture.clip->m_DenseClip.m_SampleArray.data();
    std::vector<float> out(kDenseCurves);
    size_t next = 0;
    for (auto _ : state)
    {
        // A time of 1.25 s gives x = 37.5, so frames 37 and 38 are blended with w = 0.5.
        const float x = fixture.times[next++ % kTimes] * kRate;
        const int frame = std::min(int(x), kDenseFrames - 1);
        // On the last frame this is the frame itself, which keeps the read inside the array.
        const int following = std::min(frame + 1, kDenseFrames - 1);
        const float w = x - float(int(x));
        const float* a = samples + size_t(frame) * kDenseCurves;
        const float* b = samples + size_t(following) * kDenseCurves;
        for (UInt32 j = 0; j < kDenseCurves; ++j)
            out[j] = a[j] + w * (b[j] - a[j]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDenseCurves);
}

// Frame by frame at 60 frames a second over the clip, then from the start again.
constexpr int kStreamedSteps = 2 * kStreamedSegments;
// Two steps fall in each segment: step 3 is 0.05 s, halfway through segment 1.
float StepTime(int step) { return float(step) / (2.0f * kRate); }

// Passes the same sampling state to every call while time moves forward in small steps. The jump
// back to the start, once in 600 steps, is part of the measured time.
void BM_SampleStreamed(benchmark::State& state)
{
    StreamedFixture fixture;
    auto& allocator = fixture.builder.Allocator();
    torvane::ClipSamplingState* sampling = torvane::CreateClipSamplingState(*fixture.clip, kStreamedCurves, allocator);
    torvane::ClipSampleBuffer* buffer = torvane::CreateClipSampleBuffer(*fixture.clip, allocator);
    int step = 0;
    for (auto _ : state)
    {
        torvane::SampleClip(*fixture.clip, StepTime(step), *sampling, *buffer);
        step = (step + 1) % kStreamedSteps;
        benchmark::DoNotOptimize(buffer->values);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kStreamedCurves);
}

// The baseline for BM_SampleStreamed: it finds the segment by arithmetic instead of reading a
// stream.
void BM_PlainCubic(benchmark::State& state)
{
    StreamedFixture fixture;
    std::vector<float> out(kStreamedCurves);
    int step = 0;
    for (auto _ : state)
    {
        const float t = StepTime(step);
        const int segment = std::min(int(t * kRate), kStreamedSegments - 1);
        // Seconds since the segment's start, not a 0 to 1 fraction. Step 3 gives 0.05 - 1 / 30,
        // about 0.0167.
        const float u = t - float(segment) / kRate;
        const float* k = &fixture.coefficients[size_t(segment) * kStreamedCurves * 4];
        // Evaluates k[0]u^3 + k[1]u^2 + k[2]u + k[3] in nested form; k moves on four floats a
        // curve.
        for (UInt32 c = 0; c < kStreamedCurves; ++c, k += 4)
            out[c] = k[3] + u * (k[2] + u * (k[1] + u * k[0]));
        step = (step + 1) % kStreamedSteps;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kStreamedCurves);
}
} // namespace

// Each plain loop's name extends that of the benchmark it is measured against, so a filter on the
// shorter name runs the pair.
BENCHMARK(BM_SampleDense)->Name("SampleClip/Dense200x600");
BENCHMARK(BM_PlainLerp)->Name("SampleClip/Dense200x600/PlainLerpLoop");
BENCHMARK(BM_SampleStreamed)->Name("SampleClip/Streamed64Forward");
BENCHMARK(BM_PlainCubic)->Name("SampleClip/Streamed64Forward/PlainCubicLoop");

// The engine's runtime is left running at the end: the Animator crowd
// lives until the process ends.
int main(int argc, char** argv)
{
    // Comes before the benchmarks run, since their fixtures build clips in the engine's runtime.
    StartTestRuntime();
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows, so anything left is a mistake and ends
    // the run before any timing.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

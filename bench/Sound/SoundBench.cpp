// Mixer: one iteration mixes one 1,024-frame block at 48 kHz stereo of 32
// voices playing a looping 44.1 kHz mono clip, through the whole graph (channel
// units, the master group, the soundcard unit). The baseline is the plain
// loop the mixer must do anyway: per voice, linear interpolation and stereo
// gain accumulation into the block.
// Decoding: one iteration decodes a 10-second 44.1 kHz stereo PCM16 WAV in
// 4,096-frame reads through the kit's file source and decoder, against
// libsndfile's own sf_readf_float on the same file.

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "Kits/Sound/Decoder.h"
#include "Kits/Sound/System.h"

namespace
{
// Also the channel count given to init in MixerVoices, so each voice can hold a channel of its
// own.
constexpr int kVoices = 32;
// Frames per iteration of the plain loop. The comparison holds only while this equals the block
// that advanceClock(1) mixes.
constexpr unsigned kBlock = 1024;
constexpr int kClipRate = 44100;
constexpr int kOutputRate = 48000;

// One second holds exactly 440 periods of the sine, so the step from the last sample back to the
// first is an ordinary one and the loop has no jump.
std::vector<float> Clip()
{
    std::vector<float> clip(kClipRate);
    for (size_t i = 0; i < clip.size(); ++i)
        clip[i] = 0.5f * float(std::sin(2 * M_PI * 440.0 * double(i) / kClipRate));
    return clip;
}

// The samples are interleaved floats, which libsndfile converts to the requested format. The write
// counts frames, not floats: 441,000 stereo frames take 882,000 values.
std::string WriteWav(const char* name, int format, int channels, size_t frames)
{
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    SF_INFO info = {};
    info.samplerate = kClipRate;
    info.channels = channels;
    info.format = format;
    std::vector<float> data(frames * size_t(channels));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = 0.5f * float(std::sin(double(i) * 0.01));
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    sf_writef_float(file, data.data(), sf_count_t(frames));
    sf_close(file);
    return path;
}

void MixerVoices(benchmark::State& state)
{
    // The library may call this function several times while it settles on an iteration count; the
    // static makes the clip file get written once.
    static std::string clipPath = [] {
        std::string path = (std::filesystem::temp_directory_path() / "kyvex-bench-sound-clip.wav").string();
        std::vector<float> clip = Clip();
        SF_INFO info = {};
        info.samplerate = kClipRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        sf_writef_float(file, clip.data(), sf_count_t(clip.size()));
        sf_close(file);
        return path;
    }();
    ksound::System* system = nullptr;
    ksound::System_Create(&system);
    system->setOutput(ksound::OUTPUTTYPE_NOSOUND);
    // With the manual clock, mixing advances through the advanceClock calls in the timed loop.
    system->init(kVoices, ksound::INIT_MANUAL_CLOCK, nullptr);
    ksound::Sound* sound = nullptr;
    // A block lasts 1024 / 48000 s, about 21.3 ms, so the one-second clip wraps after some 47
    // iterations; without looping the voices would run out.
    system->createSound(clipPath.c_str(), ksound::MODE_CREATESAMPLE | ksound::MODE_LOOP_NORMAL, nullptr, &sound);
    for (int voice = 0; voice < kVoices; ++voice)
    {
        ksound::Channel channel;
        system->playSound(ksound::CHANNEL_FREE, sound, false, &channel);
        // Volumes run from 0.5 to 0.81 and pans from -1 to 0.9375. PlainMixLoop uses the same
        // formulas, so change both together.
        channel.setVolume(0.5f + 0.01f * float(voice));
        channel.setPan(float(voice) / kVoices * 2 - 1);
    }
    for (auto _ : state)
        system->advanceClock(1);
    state.SetItemsProcessed(int64_t(state.iterations()) * kVoices);
    system->release();
}

void PlainMixLoop(benchmark::State& state)
{
    std::vector<float> clip = Clip();
    std::vector<float> out(kBlock * 2);
    double positions[kVoices] = {};
    // Source samples per output frame: 44100 / 48000 = 0.91875, so a block moves each voice on by
    // 940.8 samples.
    const double step = double(kClipRate) / kOutputRate;
    const size_t length = clip.size();
    for (auto _ : state)
    {
        // The voices add into the block, so it has to start from silence.
        std::fill(out.begin(), out.end(), 0.0f);
        for (int voice = 0; voice < kVoices; ++voice)
        {
            float pan = float(voice) / kVoices * 2 - 1;
            float gain = 0.5f + 0.01f * float(voice);
            // The side panned towards keeps the full gain and the other falls linearly. Voice 24
            // has pan 0.5 and gain 0.74, which gives left 0.37 and right 0.74.
            float left = gain * std::min(1.0f, 1 - pan), right = gain * std::min(1.0f, 1 + pan);
            double position = positions[voice];
            for (unsigned frame = 0; frame < kBlock; ++frame)
            {
                size_t index = size_t(position);
                float fraction = float(position - double(index));
                // The last sample interpolates towards the first, as the clip loops.
                size_t next = index + 1 < length ? index + 1 : 0;
                float sample = clip[index] + (clip[next] - clip[index]) * fraction;
                out[frame * 2] += sample * left;
                out[frame * 2 + 1] += sample * right;
                position += step;
                // Subtracting the length keeps the fraction: 44100.3 becomes 0.3. Once is enough
                // because the step is below the length, and it keeps index inside the clip.
                if (position >= double(length))
                    position -= double(length);
            }
            // Kept between iterations, so the next block goes on where this one ended.
            positions[voice] = position;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVoices);
}

const std::string& StreamPath()
{
    static std::string path = WriteWav("kyvex-bench-sound-stream.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 10 * kClipRate);
    return path;
}

void StreamDecode(benchmark::State& state)
{
    std::vector<float> chunk(4096 * 2);
    for (auto _ : state)
    {
        std::unique_ptr<ksound::FileSource> source;
        ksound::FileSource::open(StreamPath().c_str(), {}, nullptr, 0, 0, &source);
        std::unique_ptr<ksound::Decoder> decoder;
        // The decoder takes ownership of the source. Opening both is timed, as sf_open is in
        // SndfileFloatRead.
        ksound::openSndfileDecoder(std::move(source), nullptr, &decoder);
        size_t got = 0;
        // Any result other than OK ends the loop, the end of the file included.
        while (decoder->read(chunk.data(), 4096, &got) == ksound::OK)
            benchmark::DoNotOptimize(chunk.data());
    }
}

void SndfileFloatRead(benchmark::State& state)
{
    std::vector<float> chunk(4096 * 2);
    for (auto _ : state)
    {
        SF_INFO info = {};
        SNDFILE* file = sf_open(StreamPath().c_str(), SFM_READ, &info);
        // A short read ends the loop: 441,000 frames make 107 full reads and a last one of 2,728
        // frames, which is decoded before the comparison fails.
        while (sf_readf_float(file, chunk.data(), 4096) == 4096)
            benchmark::DoNotOptimize(chunk.data());
        sf_close(file);
    }
}
}  // namespace

BENCHMARK(MixerVoices);
BENCHMARK(PlainMixLoop);
BENCHMARK(StreamDecode);
BENCHMARK(SndfileFloatRead);
BENCHMARK_MAIN();

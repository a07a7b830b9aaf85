/*
 * Supplies the mixer's built-in effects: a side-chain compressor, a receive, a send and a group
 * fader with a level meter. A lookup by name fills a definition with the matching callbacks, which
 * then process interleaved samples block by block. Send adds into its side-chain buffer, while the
 * compressor and the receive read theirs. What must survive from one block to the next, such as
 * the envelope or the gain a ramp ended on, is kept behind effectData. Send and fader read their
 * target once a block and ramp towards it.
 */
#include "Runtime/Audio/mixer/AudioMixerInternalEffects.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
// The array bound is the count handed out with the table. A parameter added without its row would
// compile and leave a zeroed row at the end.
AudioEffectParameterDefinition kDuckVolumeParameters[DuckVolumeData::kParameterCount] = {
    {"Threshold", "dB", "Sidechain threshold above which ducking is applied", -80.0f, 0.0f, -10.0f, 1.0f, 1.0f},
    {"Ratio", "%", "Ducking ratio", 0.2f, 10.0f, 2.0f, 1.0f, 1.0f},
    {"Attack Time", "s", "Attack time for sidechain level detector", 0.0f, 10.0f, 0.1f, 1.0f, 3.0f},
    {"Release Time", "s", "Release time for sidechain level detector", 0.0f, 10.0f, 0.3f, 1.0f, 3.0f},
    {"Make-up Gain", "dB", "Make-up gain", -80.0f, 40.0f, 0.0f, 1.0f, 1.0f},
    {"Knee", "dB", "Sharpness of compression curve knee", 0.0f, 50.0f, 10.0f, 1.0f, 1.0f},
    {"Sidechain Mix", "%",
     "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.", 0.0f, 1.0f,
     1.0f, 100.0f, 1.0f},
};

// A float the other thread writes as a whole, read without a lock.
float LoadShared(float& value)
{
    // Relaxed order is enough because the float stands alone: no other data is published through
    // it.
    return std::atomic_ref<float>(value).load(std::memory_order_relaxed);
}

DuckVolumeData* DuckData(AudioEffectState* state)
{
    return static_cast<DuckVolumeData*>(state->effectData);
}

// Four samples at a time, each lane the scalar operation, so the same bits.
typedef float FourSamples __attribute__((vector_size(16)));

// Copying through memcpy allows any float address; reading through a FourSamples pointer would
// demand 16-byte alignment, which a start in mid-buffer need not have.
FourSamples LoadFour(const float* samples)
{
    FourSamples four;
    std::memcpy(&four, samples, sizeof four);
    return four;
}

void StoreFour(float* samples, FourSamples four)
{
    std::memcpy(samples, &four, sizeof four);
}

// out[i] = in[i] x gain.
void ScaleSamples(const float* in, float* out, size_t count, float gain)
{
    const FourSamples gains = {gain, gain, gain, gain};
    size_t i = 0;
    // Ten samples take two rounds of four, then two single steps. Each four is loaded before it is
    // stored, so `in` and `out` may be the same buffer.
    for (; i + 4 <= count; i += 4)
        StoreFour(out + i, LoadFour(in + i) * gains);
    for (; i < count; ++i)
        out[i] = in[i] * gain;
}

// to[i] += gain x in[i].
void AddScaledSamples(const float* in, float* to, size_t count, float gain)
{
    const FourSamples gains = {gain, gain, gain, gain};
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
        StoreFour(to + i, LoadFour(to + i) + gains * LoadFour(in + i));
    for (; i < count; ++i)
        to[i] += gain * in[i];
}

// out[i] = in[i] + added[i], or in[i] + 0 without `added`.
void AddSamples(const float* in, const float* added, float* out, size_t count)
{
    const FourSamples zero = {0.0f, 0.0f, 0.0f, 0.0f};
    size_t i = 0;
    // Zero is added rather than the input copied, because -0 + 0 gives +0: a copy would differ in
    // that bit.
    for (; i + 4 <= count; i += 4)
        StoreFour(out + i, LoadFour(in + i) + (added ? LoadFour(added + i) : zero));
    for (; i < count; ++i)
        out[i] = in[i] + (added ? added[i] : 0.0f);
}

// Whether adding the step leaves the gain as it is (the step rounds away):
// a ramp's gain then holds for every later frame.
bool GainHolds(float gain, float step)
{
    // With gain 1 and step 1e-9 the sum rounds back to 1, and would do so again on each later
    // frame. Comparing bits also lets a NaN gain count as held, which == would not.
    return std::bit_cast<uint32_t>(gain + step) == std::bit_cast<uint32_t>(gain);
}

// Frames of `Channels` samples times a gain growing by `step` a frame; the
// gain after the last frame. The frames after the gain holds are scaled
// together.
template<int Channels>
float ApplyGainRamp(const float* in, float* out, unsigned frames, float gain, float step)
{
    // The gain is applied before it grows: four frames from 0 with step 0.25 use 0, 0.25, 0.5 and
    // 0.75, and 1 is returned for the next block to start from.
    unsigned frame = 0;
    for (; frame < frames && !GainHolds(gain, step); ++frame)
    {
        for (int channel = 0; channel < Channels; ++channel)
            out[size_t(frame) * Channels + size_t(channel)] = in[size_t(frame) * Channels + size_t(channel)] * gain;
        gain += step;
    }
    const size_t done = size_t(frame) * Channels;
    ScaleSamples(in + done, out + done, size_t(frames) * Channels - done, gain);
    return gain;
}

// The detector's coefficient for a time constant: 1 (follow at once) for no time.
float DetectorCoefficient(int channels, float seconds, uint32_t sampleRate)
{
    // Time is counted in interleaved samples because the envelope moves once per sample, not per
    // frame. After that many steps about 1% of the distance is left: 0.1 s of stereo at 48000 Hz
    // is 9600 steps and a coefficient near 0.00048.
    const double samples = double(channels) * double(seconds) * double(sampleRate);
    return samples > 0 ? float(1.0 - std::pow(0.00999999, 1.0 / samples)) : 1.0f;
}
} // namespace

bool FillInternalEffectDefinition(const char* name, AudioEffectDefinition& definition)
{
    const struct
    {
        const char* name;
        AudioEffectProcessCallback process;
        bool sideChainTarget;
    } effects[] = {
        {"Duck Volume", DuckVolume::Process, true},
        {"Receive", ProcessReceive, true},
        {"Send", ProcessSend, false},
        {"EmbeddedFader", ProcessGroupFader, false},
        {"VUFader", ProcessGroupFader, false},
    };
    for (const auto& effect : effects)
    {
        // The match is exact, case included. Without one the definition is left as it was.
        if (std::strcmp(effect.name, name) != 0)
            continue;
        // Clearing first leaves unset callbacks null and keeps a final zero behind the strncpy,
        // which copies at most size - 1 characters.
        definition = {};
        definition.recordSize = sizeof(AudioEffectDefinition);
        definition.parameterDefinitionSize = sizeof(AudioEffectParameterDefinition);
        definition.flags = effect.sideChainTarget ? kAudioEffectSideChainTarget : 0;
        std::strncpy(definition.name, effect.name, sizeof definition.name - 1);
        definition.process = effect.process;
        // Only this effect gets create and release callbacks; Send and the faders use an
        // effectData that these definitions do not allocate.
        if (effect.process == DuckVolume::Process)
        {
            definition.parameterCount = DuckVolumeData::kParameterCount;
            definition.create = DuckVolume::Create;
            definition.release = DuckVolume::Release;
            definition.parameterDefinitions = kDuckVolumeParameters;
            definition.setFloatParameter = DuckVolume::SetFloatParameter;
            definition.getFloatBuffer = DuckVolume::GetFloatBuffer;
        }
        return true;
    }
    return false;
}

namespace DuckVolume
{
int Create(AudioEffectState* state)
{
    void* data = KYVEX_MALLOC_ALIGNED(kMemAudio, sizeof(DuckVolumeData), 16);
    // The parameters start at 0, not at the table's defaults, so they must be set before Process,
    // which divides by the ratio.
    std::memset(data, 0, sizeof(DuckVolumeData));
    state->effectData = data;
    return 0;
}

int Release(AudioEffectState* state)
{
    KYVEX_FREE(kMemAudio, state->effectData);
    // Later calls then find no data and return early.
    state->effectData = nullptr;
    return 0;
}

int SetFloatParameter(AudioEffectState* state, int index, float value)
{
    if (DuckVolumeData* data = DuckData(state); data && index >= 0 && index < DuckVolumeData::kParameterCount)
        data->parameters[index] = value;
    return 0;
}

int GetFloatBuffer(AudioEffectState* state, const char*, float* buffer, int count)
{
    const DuckVolumeData* data = DuckData(state);
    if (!data || !buffer)
        return 0;
    // The envelope is a power, hence 10 x log10 (0.01 gives -20 dB); the gain is an amplitude,
    // hence 20 x log10 (0.5 gives about -6 dB). An envelope still at 0 reads as minus infinity.
    const float values[2] = {10.0f * std::log10(data->envelope), 20.0f * std::log10(data->currentGain)};
    // A count of 5 writes two values, a negative one writes none.
    std::copy(values, values + std::clamp(count, 0, 2), buffer);
    return 0;
}

int Process(AudioEffectState* state, float* in, float* out, unsigned frames, int inChannels, int)
{
    DuckVolumeData* data = DuckData(state);
    if (!data)
        return 0;
    const float* parameters = data->parameters;
    const float attack = DetectorCoefficient(inChannels, parameters[DuckVolumeData::kAttackTime], state->sampleRate);
    const float release = DetectorCoefficient(inChannels, parameters[DuckVolumeData::kReleaseTime], state->sampleRate);
    const float makeUp = std::pow(10.0f, parameters[DuckVolumeData::kMakeUpGain] * 0.05f);
    // The inverse of the threshold as a power: -10 dB gives 10, so q below is 1 when the envelope
    // is at 0.1, exactly the threshold.
    const float threshold = std::pow(10.0f, parameters[DuckVolumeData::kThreshold] * -0.1f);
    const float knee = parameters[DuckVolumeData::kKnee];
    // A knee of 10 dB gives 0.1, so the curve bends for q from 0.1 to 10, that is 10 dB either
    // side of the threshold.
    const float kneeFloor = std::pow(10.0f, knee * -0.1f);
    // Halved because q is a power and the gain an amplitude. Ratio 2 gives -0.25; a ratio below 1
    // gives a positive slope and raises the gain instead.
    const float slope = (1.0f / parameters[DuckVolumeData::kRatio] - 1.0f) * 0.5f;
    // At knee 0 the middle branch covers no q; the 1 merely keeps its divisor from being zero.
    const float kneeWidth = knee > 0 ? knee : 1.0f;
    const float mix = parameters[DuckVolumeData::kSidechainMix];
    const float* sideChain = state->sideChainBuffer;
    float envelope = data->envelope, gain = data->currentGain;
    const size_t samples = size_t(frames) * size_t(inChannels);
    for (size_t i = 0; i < samples; ++i)
    {
        const float x = in[i];
        // A mix of 1 listens to the side chain alone, 0 to the input alone. A missing side chain
        // counts as silence.
        const float detected = x + ((sideChain ? sideChain[i] : 0.0f) - x) * mix;
        const float power = detected * detected + 1e-11f;
        // Rises at the attack rate and falls at the release rate. The tiny constants keep the
        // envelope above zero in silence, so the logarithm stays finite.
        envelope += (power - envelope) * (power > envelope ? attack : release) + 1e-16f;
        const float q = threshold * envelope;
        if (q < kneeFloor)
            gain = makeUp;
        else if (q < 1.0f / kneeFloor)
        {
            // w runs from 0 to twice the knee, which joins both outer branches without a jump.
            // With knee 10, slope -0.25 and q = 10, w is 20 and the exponent 400 x -0.25 x 0.025 /
            // 10 = -0.25, the same as pow(10, -0.25) in the last branch.
            const float w = 10.0f * std::log10(q) + knee;
            gain = makeUp * std::pow(10.0f, w * w * slope * 0.025f / kneeWidth);
        }
        else
            gain = makeUp * std::pow(q, slope);
        out[i] = x * gain;
    }
    data->envelope = envelope;
    // Kept for GetFloatBuffer; the loop works out the gain afresh for each sample and carries on
    // only the envelope.
    data->currentGain = gain;
    return 0;
}
} // namespace DuckVolume

int ProcessReceive(AudioEffectState* state, float* in, float* out, unsigned frames, int inChannels, int)
{
    // Without a side-chain buffer the input passes through.
    AddSamples(in, state->sideChainBuffer, out, size_t(frames) * size_t(inChannels));
    return 0;
}

int ProcessSend(AudioEffectState* state, float* in, float* out, unsigned frames, int inChannels, int)
{
    auto* instance = static_cast<AudioMixerRuntime::EffectInstance*>(state->effectData);
    const size_t samples = size_t(frames) * size_t(inChannels);
    // The input passes on at full level whatever the send does, even when there is no instance.
    if (out != in)
        std::copy(in, in + samples, out);
    if (!instance || samples == 0)
        return 0;
    float* sideChain = state->sideChainBuffer;
    float gain = instance->sendRampLevel;
    // The step is per interleaved sample, so 512 stereo frames ramp in 1024 steps. The early
    // return on zero samples keeps this division valid.
    const float step = (LoadShared(instance->wetLevel) - gain) / float(samples);
    size_t i = 0;
    for (; i < samples && !GainHolds(gain, step); ++i)
    {
        // The gain advances even without a buffer, so the ramp state keeps following the wet
        // level.
        if (sideChain)
            sideChain[i] += gain * in[i];
        gain += step;
    }
    if (sideChain)
        AddScaledSamples(in + i, sideChain + i, samples - i, gain);
    // Stores the gain actually reached; the next block aims afresh from it, so rounding does not
    // pile up.
    instance->sendRampLevel = gain;
    return 0;
}

int ProcessGroupFader(AudioEffectState* state, float* in, float* out, unsigned frames, int inChannels,
                      int outChannels)
{
    auto* fader = static_cast<GroupFaderState*>(state->effectData);
    if (!fader || frames == 0)
        return 0;
    // Surplus input channels are dropped and surplus output channels are silenced.
    const int common = std::min(inChannels, outChannels);
    const float target = LoadShared(fader->targetGain);
    // A target within 0.001 of 1 counts as unity: 1.0005 is played at exactly 1, without a ramp.
    const bool ramps = (fader->flags & kGroupFaderApplyGain) && std::fabs(target - 1.0f) >= 0.001f;
    // After a block at unity the stored gain is stale, so the ramp starts from 1. Towards 0.5 over
    // four frames it uses 1, 0.875, 0.75 and 0.625.
    float gain = ramps && !fader->heldAtUnity ? fader->currentGain : 1.0f;
    const float step = ramps ? (target - gain) / float(frames) : 0.0f;
    if (inChannels == 2 && outChannels == 2)
        gain = ApplyGainRamp<2>(in, out, frames, gain, step);
    else
        for (unsigned frame = 0; frame < frames; ++frame)
        {
            const float* from = in + size_t(frame) * size_t(inChannels);
            float* to = out + size_t(frame) * size_t(outChannels);
            for (int channel = 0; channel < common; ++channel)
                to[channel] = from[channel] * gain;
            for (int channel = common; channel < outChannels; ++channel)
                to[channel] = 0.0f;
            gain += step;
        }
    if (ramps)
    {
        fader->currentGain = gain;
        fader->heldAtUnity = false;
    }
    else if (fader->flags & kGroupFaderApplyGain)
        fader->heldAtUnity = true;   // the current gain stays where the last ramp ended
    if (!(fader->flags & kGroupFaderMeasureLevel))
        return 0;
    float level = fader->level;
    // Measures the output, so the level includes the gain. Each frame contributes the squared peak
    // of its loudest channel, which makes the level a smoothed power.
    for (unsigned frame = 0; frame < frames; ++frame)
    {
        const float* samples = out + size_t(frame) * size_t(outChannels);
        float peak = 0.0f;
        for (int channel = 0; channel < outChannels; ++channel)
            peak = std::max(peak, std::fabs(samples[channel]));
        level += (peak * peak - level) * fader->smoothing + 1e-16f;
    }
    std::atomic_ref<float>(fader->level).store(level, std::memory_order_relaxed);
    // Reached only by a fader that measures its level. The clamp stops at 0: 300 frames left minus
    // a block of 512 gives 0, not -212.
    if (fader->suspendCountdown > 0)
        fader->suspendCountdown = std::max(0, fader->suspendCountdown - int32_t(frames));
    return 0;
}

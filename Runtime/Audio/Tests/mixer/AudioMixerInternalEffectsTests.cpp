// The mixer's own effects on blocks of samples, and their definitions as
// the plug-in host makes units of them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioEffectPlugin.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/mixer/AudioMixerInternalEffects.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

namespace
{
// Makes the smallest state the process functions here need, with everything else zero. The effect
// data and side chain are borrowed pointers, so they must outlive the state, and the data must be
// of the type the called effect expects.
AudioEffectState StateWith(void* effectData, float* sideChain = nullptr, uint32_t sampleRate = 48000)
{
    AudioEffectState state = {};
    state.recordSize = sizeof state;
    state.sampleRate = sampleRate;
    state.effectData = effectData;
    state.sideChainBuffer = sideChain;
    return state;
}

// Runs one block of interleaved samples through a fader. The fader is changed in place, so
// successive calls act as successive blocks. The output starts at -1 so that a sample left
// unwritten shows up.
std::vector<float> Fade(GroupFaderState& fader, std::vector<float> in, int channels)
{
    AudioEffectState state = StateWith(&fader);
    std::vector<float> out(in.size(), -1.0f);
    EXPECT_EQ(ProcessGroupFader(&state, in.data(), out.data(), unsigned(in.size() / size_t(channels)), channels,
                                channels),
              0);
    return out;
}

TEST(MixerInternalEffects, TheDefinitionsAreTheMixersFive)
{
    const struct
    {
        const char* name;
        uint32_t parameters;
        uint64_t flags;
        // Whether the effect has a create callback; of the five only Duck Volume does.
        bool create;
    } effects[] = {{"Duck Volume", 7, kAudioEffectSideChainTarget, true},
                   {"Receive", 0, kAudioEffectSideChainTarget, false},
                   {"Send", 0, 0, false},
                   {"EmbeddedFader", 0, 0, false},
                   {"VUFader", 0, 0, false}};
    for (const auto& effect : effects)
    {
        AudioEffectDefinition definition;
        ASSERT_TRUE(FillInternalEffectDefinition(effect.name, definition)) << effect.name;
        // The record sizes are fixed numbers, so a change to either struct's layout fails here
        // instead of reaching the host unnoticed.
        EXPECT_EQ(definition.recordSize, 136u);
        EXPECT_EQ(definition.parameterDefinitionSize, 64u);
        // Three unsigned fields expected to be 0, checked through their sum.
        EXPECT_EQ(definition.apiVersion + definition.pluginVersion + definition.channels, 0u);
        EXPECT_EQ(definition.parameterCount, effect.parameters) << effect.name;
        EXPECT_EQ(definition.flags, effect.flags) << effect.name;
        EXPECT_STREQ(definition.name, effect.name);
        EXPECT_NE(definition.process, nullptr);
        EXPECT_EQ(definition.create != nullptr, effect.create) << effect.name;
        EXPECT_EQ(definition.reset, nullptr);
        EXPECT_EQ(definition.getFloatParameter, nullptr);
    }
    AudioEffectDefinition unknown;
    EXPECT_FALSE(FillInternalEffectDefinition("Flanger", unknown));

    AudioEffectDefinition duck;
    FillInternalEffectDefinition("Duck Volume", duck);
    // The order counts: a parameter's place in this table is the index by which it is set. The
    // side-chain mix is stored from 0 to 1 and scaled by 100 for display as a percentage.
    const struct
    {
        const char* name;
        const char* unit;
        float minimum, maximum, defaultValue, scale, exponent;
    } parameters[] = {{"Threshold", "dB", -80, 0, -10, 1, 1},   {"Ratio", "%", 0.2f, 10, 2, 1, 1},
                      {"Attack Time", "s", 0, 10, 0.1f, 1, 3},  {"Release Time", "s", 0, 10, 0.3f, 1, 3},
                      {"Make-up Gain", "dB", -80, 40, 0, 1, 1}, {"Knee", "dB", 0, 50, 10, 1, 1},
                      {"Sidechain Mix", "%", 0, 1, 1, 100, 1}};
    for (size_t i = 0; i < std::size(parameters); ++i)
    {
        const AudioEffectParameterDefinition& p = duck.parameterDefinitions[i];
        EXPECT_STREQ(p.name, parameters[i].name);
        EXPECT_STREQ(p.unit, parameters[i].unit);
        EXPECT_EQ(p.minimum, parameters[i].minimum) << i;
        EXPECT_EQ(p.maximum, parameters[i].maximum) << i;
        EXPECT_EQ(p.defaultValue, parameters[i].defaultValue) << i;
        EXPECT_EQ(p.displayScale, parameters[i].scale) << i;
        EXPECT_EQ(p.displayExponent, parameters[i].exponent) << i;
    }
    EXPECT_STREQ(duck.parameterDefinitions[6].description,
                 "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.");
}

TEST(MixerInternalEffects, AFaderRampsToItsTargetOverOneBlock)
{
    // The fields begin with the target gain and the current gain. From 0 to 0.5 over four stereo
    // frames the step is 0.5 / 4 = 0.125, shared by both channels of a frame. The gain is applied
    // before it is stepped, so the last frame gets 0.375 and 0.5 is first heard in the next block.
    GroupFaderState fader = {0.5f, 0.0f, 0.0f, 0.0f, kGroupFaderApplyGain, 0};
    const std::vector<float> out = Fade(fader, std::vector<float>(8, 1.0f), 2);
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.0f, 0.125f, 0.125f, 0.25f, 0.25f, 0.375f, 0.375f}));
    EXPECT_FLOAT_EQ(fader.currentGain, 0.5f);
    EXPECT_EQ(Fade(fader, std::vector<float>(2, 1.0f), 2), (std::vector<float>{0.5f, 0.5f})) << "then holds";
}

TEST(MixerInternalEffects, AFaderAtATargetOfOneCopiesAndARampLaterStartsFromOne)
{
    // With a target of exactly 1 the samples are copied, although the current gain says 0.25.
    GroupFaderState fader = {1.0f, 0.25f, 0.0f, 0.0f, kGroupFaderApplyGain, 0};
    EXPECT_EQ(Fade(fader, {0.3f, 0.6f}, 1), (std::vector<float>{0.3f, 0.6f}));
    EXPECT_EQ(fader.currentGain, 0.25f) << "the current gain is kept";
    fader.targetGain = 0.5f;
    // The ramp starts from 1, the level last heard, not from the 0.25 still stored: the step is
    // (0.5 - 1) / 4 = -0.125. Starting at 0.25 would make the volume jump.
    EXPECT_EQ(Fade(fader, std::vector<float>(4, 1.0f), 1), (std::vector<float>{1.0f, 0.875f, 0.75f, 0.625f}))
        << "no click from a stale gain";

    // A meter that applies no gain keeps its gain alone.
    GroupFaderState meter = {0.25f, 0.75f, 0.0f, 0.0f, kGroupFaderMeasureLevel, 0};
    EXPECT_EQ(Fade(meter, {0.3f, 0.6f}, 1), (std::vector<float>{0.3f, 0.6f}));
    EXPECT_EQ(meter.currentGain, 0.75f);
}

// Faders and sends over whole blocks, ramping, settled on their target and
// a rounding away from it: every sample, the side chain and the gain left
// for the next block are those of a gain stepped frame by frame.
TEST(MixerInternalEffects, RampsAndHeldGainsGiveTheProductsOfAGainSteppedEveryFrame)
{
    const float settled = 0.70794576f;
    // Covers a ramp, a held gain, a gain one float away from its target, a rise from silence and a
    // fall. The frame counts 7, 1021 and 1023 are odd, so code that works on several frames at a
    // time must also get the remainder right.
    const struct
    {
        float current, target;
        unsigned frames;
    } cases[] = {{0.5f, settled, 1024}, {settled, settled, 1024}, {std::nextafter(settled, 1.0f), settled, 1023},
                 {0.0f, 0.25f, 7},     {settled, 0.1f, 1021}};
    for (const auto& c : cases)
    {
        std::vector<float> in(size_t(c.frames) * 2);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = std::sin(0.1f * float(i)) - 0.3f;

        GroupFaderState fader = {c.target, c.current, 0.0f, 0.0f, kGroupFaderApplyGain, 0};
        const std::vector<float> faded = Fade(fader, in, 2);
        float gain = c.current;
        // The fader steps once per frame. The expected gain is summed step by step, because
        // multiplying the step by the frame number would round differently.
        const float step = (c.target - c.current) / float(c.frames);
        std::vector<float> expected(in.size());
        for (unsigned frame = 0; frame < c.frames; ++frame, gain += step)
            for (size_t channel = 0; channel < 2; ++channel)
                expected[frame * 2 + channel] = in[frame * 2 + channel] * gain;
        // Compared as bytes, so even the last bit and the sign of a zero must agree.
        EXPECT_EQ(std::memcmp(faded.data(), expected.data(), in.size() * sizeof(float)), 0) << c.current;
        // The gain carried over is the summed value, which rounding may leave slightly off the
        // target; it is not snapped to it.
        EXPECT_EQ(std::memcmp(&fader.currentGain, &gain, sizeof gain), 0) << c.current;

        // The side chain starts at 0.25 rather than 0, so a send that overwrites instead of adding
        // is caught.
        std::vector<float> sideChain(in.size(), 0.25f), out(in.size());
        AudioMixerRuntime::EffectInstance send;
        send.sendRampLevel = c.current;
        send.wetLevel = c.target;
        AudioEffectState state = StateWith(&send, sideChain.data());
        ProcessSend(&state, in.data(), out.data(), c.frames, 2, 2);
        float level = c.current;
        // A send steps once per sample, not per frame, so the divisor is frames times channels.
        // For 7 stereo frames rising by 0.25 that is 0.25 / 14, half the fader's step of 0.25 / 7.
        const float sendStep = (c.target - c.current) / float(in.size());
        std::vector<float> sent(in.size(), 0.25f);
        for (size_t i = 0; i < in.size(); ++i, level += sendStep)
            sent[i] += level * in[i];
        EXPECT_EQ(std::memcmp(sideChain.data(), sent.data(), in.size() * sizeof(float)), 0) << c.current;
        EXPECT_EQ(std::memcmp(&send.sendRampLevel, &level, sizeof level), 0) << c.current;
        EXPECT_EQ(out, in) << c.current;
    }
}

TEST(MixerInternalEffects, AMeterSmoothsThePeakPowerAndCountsDown)
{
    // Smoothing is 0.5 and the level starts at 0. The frame peaks 1 and 0.5 have powers 1 and
    // 0.25, so the level goes halfway to 1, giving 0.5, then halfway to 0.25, giving 0.375.
    GroupFaderState meter = {1.0f, 1.0f, 0.5f, 0.0f, kGroupFaderMeasureLevel, 3};
    Fade(meter, {0.5f, -1.0f, 0.5f, 0.25f}, 2);   // frame peaks 1 and 0.5
    const float afterFirst = 0.5f + 1e-16f;
    EXPECT_FLOAT_EQ(meter.level, afterFirst + (0.25f - afterFirst) * 0.5f);
    // The countdown falls by one per frame, not per block: 3 - 2 = 1.
    EXPECT_EQ(meter.suspendCountdown, 1);
    Fade(meter, {0.0f, 0.0f}, 2);
    EXPECT_EQ(meter.suspendCountdown, 0) << "never below 0";
    // Without the measuring flag neither the level nor the countdown moves.
    GroupFaderState unmeasured = {1.0f, 1.0f, 0.5f, 0.0f, 0, 3};
    Fade(unmeasured, {1.0f}, 1);
    EXPECT_EQ(unmeasured.level, 0.0f);
    EXPECT_EQ(unmeasured.suspendCountdown, 3);
}

// A Duck Volume's data with its parameters.
DuckVolumeData Duck(float threshold, float ratio, float makeUp, float knee, float mix = 1.0f)
{
    // Zeroed first, so the envelope and gain start from nothing and parameters not set below are
    // 0.
    DuckVolumeData data = {};
    data.parameters[DuckVolumeData::kThreshold] = threshold;
    data.parameters[DuckVolumeData::kRatio] = ratio;
    data.parameters[DuckVolumeData::kMakeUpGain] = makeUp;
    data.parameters[DuckVolumeData::kKnee] = knee;
    data.parameters[DuckVolumeData::kSidechainMix] = mix;
    return data;   // attack and release 0: the detector follows at once
}

// Runs one mono block, so samples and frames are the same number. An empty side chain is passed as
// null; any other must be at least as long as the input.
std::vector<float> Duck(DuckVolumeData& data, std::vector<float> in, std::vector<float> sideChain)
{
    AudioEffectState state = StateWith(&data, sideChain.empty() ? nullptr : sideChain.data());
    std::vector<float> out(in.size());
    EXPECT_EQ(DuckVolume::Process(&state, in.data(), out.data(), unsigned(in.size()), 1, 1), 0);
    return out;
}

TEST(MixerInternalEffects, WithASilentSideChainTheCompressorAppliesOnlyTheMakeUpGain)
{
    // The mix is 1, so only the side chain drives the detector and the loud input causes no
    // reduction.
    DuckVolumeData data = Duck(-10.0f, 2.0f, 6.0f, 10.0f);
    const std::vector<float> in = {0.9f, -0.7f, 1.0f, 0.2f};
    const std::vector<float> out = Duck(data, in, std::vector<float>(4, 0.0f));
    // 6 dB as an amplitude factor: 10^(6 / 20), about 1.995.
    const float makeUp = std::pow(10.0f, 6.0f * 0.05f);
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_FLOAT_EQ(out[i], in[i] * makeUp) << i;
}

TEST(MixerInternalEffects, WithoutAKneeTheGainSwitchesAtTheThreshold)
{
    // A threshold of -10 dB is a power of 0.1, so q, the side chain's power over the threshold, is
    // ten times the squared sample. In the second case 10^-0.25 is about 0.562, or -5 dB: 10 dB
    // over the threshold at a ratio of 2 leaves 5 dB.
    const struct
    {
        float sideChain;
        float gain;
    } cases[] = {
        {0.1f, 1.0f},                                 // q = 10 x 0.01 = 0.1: below
        {1.0f, std::pow(10.0f, -0.25f)},              // q = 10: m x q^e, e = (1/2 - 1) / 2
    };
    for (const auto& c : cases)
    {
        DuckVolumeData data = Duck(-10.0f, 2.0f, 0.0f, 0.0f);
        const std::vector<float> out = Duck(data, {0.5f, 0.5f}, {c.sideChain, c.sideChain});
        EXPECT_NEAR(out[1], 0.5f * c.gain, 1e-5f) << c.sideChain;
        EXPECT_NEAR(data.currentGain, c.gain, 1e-5f);
    }
}

TEST(MixerInternalEffects, TheCompressorsReadingsAreAtMostTheRequestedCount)
{
    DuckVolumeData data = Duck(-10.0f, 2.0f, 0.0f, 0.0f);
    // One loud block first, so that envelope and gain are above 0 and their logarithms are finite.
    Duck(data, {0.5f}, {1.0f});
    AudioEffectState state = StateWith(&data);
    // The 7s mark slots that must stay untouched.
    float readings[3] = {7.0f, 7.0f, 7.0f};
    ASSERT_EQ(DuckVolume::GetFloatBuffer(&state, "Metering", readings, 1), 0);
    // The envelope is a power and takes 10 x log10; the gain below is an amplitude and takes 20 x
    // log10.
    EXPECT_NEAR(readings[0], 10.0f * std::log10(data.envelope), 1e-5f);
    EXPECT_EQ(readings[1], 7.0f) << "one value asked for, one written";
    ASSERT_EQ(DuckVolume::GetFloatBuffer(&state, "Metering", readings, 3), 0);
    EXPECT_NEAR(readings[1], 20.0f * std::log10(data.currentGain), 1e-5f);
    // There are only two readings, so asking for three leaves the third slot alone.
    EXPECT_EQ(readings[2], 7.0f);
}

TEST(MixerInternalEffects, SendsRampIntoTheirTargetAndReceivesAddIt)
{
    std::vector<float> sideChain(4, 0.0f);
    AudioMixerRuntime::EffectInstance silent;
    AudioEffectState state = StateWith(&silent, sideChain.data());
    std::vector<float> in = {1.0f, 1.0f, 1.0f, 1.0f}, out(4);
    ProcessSend(&state, in.data(), out.data(), 4, 1, 1);
    EXPECT_EQ(out, in) << "a send passes its input";
    EXPECT_EQ(sideChain, std::vector<float>(4, 0.0f)) << "a send at level 0 writes nothing";

    AudioMixerRuntime::EffectInstance rising;
    // Only the target level is set; the ramp starts from the instance's initial level of 0.
    rising.wetLevel = 1.0f;
    state.effectData = &rising;
    ProcessSend(&state, in.data(), out.data(), 2, 2, 2);
    // Two stereo frames are four samples, so the level rises by 1 / 4 per sample, and the two
    // channels of a frame get different levels.
    EXPECT_EQ(sideChain, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
    EXPECT_FLOAT_EQ(rising.sendRampLevel, 1.0f);

    std::vector<float> received(4);
    ProcessReceive(&state, in.data(), received.data(), 2, 2, 2);
    // The receive adds what the send has just left in the shared side chain to its own input: 1 +
    // 0.25 = 1.25 for the second sample.
    EXPECT_EQ(received, (std::vector<float>{1.0f, 1.25f, 1.5f, 1.75f}));
}

// The tests above call the process functions directly; this fixture brings a running manager for
// units made by the kit.
class MixerInternalEffectUnits : public AudioTest
{
};

TEST_F(MixerInternalEffectUnits, ADuckVolumeUnitFromTheHostTakesItsParametersThroughTheKit)
{
    StartManagerOnWav();
    AudioEffectDefinition definition;
    ASSERT_TRUE(FillInternalEffectDefinition("Duck Volume", definition));
    AudioEffectPlugin* transient = AudioEffectPlugin::Create(definition, false);
    std::vector<float> sideChain(2 * 1024, 0.0f);
    ksound::DSP* unit = transient->CreateInstance(*manager->GetFMODSystem(), nullptr, sideChain.data());
    // The plug-in object is destroyed before the unit is used, so the unit must not depend on it.
    // The side-chain buffer, by contrast, has to live until the unit is released.
    AudioEffectPlugin::Destroy(transient);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->setParameter(DuckVolumeData::kThreshold, -20.0f), ksound::OK);
    // Below the definition's minimum of -80, so the kit refuses it, and the check further down
    // finds the earlier -20 still in place.
    EXPECT_EQ(unit->setParameter(DuckVolumeData::kThreshold, -90.0f), ksound::ERR_INVALID_PARAM);
    auto* state = static_cast<AudioEffectState*>(nullptr);
    // The unit's user data is the effect state, through which the test reaches the values that
    // setParameter stored.
    unit->getUserData(reinterpret_cast<void**>(&state));
    ASSERT_NE(state, nullptr);
    const auto* data = static_cast<const DuckVolumeData*>(state->effectData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->parameters[DuckVolumeData::kThreshold], -20.0f);
    // The definition's default for the ratio is 2, but creating the unit does not apply it.
    EXPECT_EQ(data->parameters[DuckVolumeData::kRatio], 0.0f) << "zero until the mixer sets it";
    EXPECT_NE(state->flags & kAudioEffectStateSideChainTarget, 0u);
    // Released by the test itself, while the manager and its kit system are still running.
    unit->release();
}
} // namespace

#pragma once
// The mixer's own effects, written against the native audio effect
// interface like any plug-in: the group fader and meter ("VUFader"), the
// embedded group fader ("EmbeddedFader"), the send ("Send"), the receive
// ("Receive") and the side-chain ducking compressor ("Duck Volume"). The
// graph builder fills a definition for each on the stack and lets the
// plug-in host make a unit of it.
//
//   Send         passes its input, and adds it times a gain ramping to its
//                wet level into its target's side-chain buffer.
//   Receive      adds its side-chain buffer (the sum of its sends) to the input.
//   Duck Volume  a compressor with threshold, ratio and a soft knee, whose
//                level comes from its side-chain mixed with its input.
//   faders       ramp to their target gain over a block (bit 0), measure the
//                smoothed peak power and count down towards suspension (bit 2).
//
// Threading: the callbacks run on the sound kit's mixer thread; the target
// gains and wet levels they read are single floats that the main thread
// writes without a lock, and the main thread reads the faders' level and
// countdown the same way.

#include <cstdint>

#include "Runtime/Audio/AudioPluginInterface.h"

// A fader's effect data ("VUFader" and "EmbeddedFader").
struct GroupFaderState
{
    float targetGain;         // linear
    float currentGain;        // linear, where the last block's ramp ended
    float smoothing;          // mean-square smoothing coefficient per frame, 0..1
    float level;              // smoothed peak power of the output
    uint32_t flags;           // kGroupFaderApplyGain, kGroupFaderMeasureLevel
    int32_t suspendCountdown; // frames left before the mixer may suspend, >= 0
    // The last block was copied at unity gain (target within 0.001 of 1):
    // the next ramp starts from 1, the gain really applied, instead of the
    // older current gain. Kit mixer thread only.
    bool heldAtUnity = false;
};

constexpr uint32_t kGroupFaderApplyGain = 1u << 0;
constexpr uint32_t kGroupFaderMeasureLevel = 1u << 2;

// "Duck Volume"'s effect data: 64 bytes, zero at creation.
struct DuckVolumeData
{
    enum Parameter
    {
        kThreshold,      // dB
        kRatio,
        kAttackTime,     // s
        kReleaseTime,    // s
        kMakeUpGain,     // dB
        kKnee,           // dB
        kSidechainMix,   // 0..1
        kParameterCount
    };
    float envelope;      // power
    float currentGain;   // linear
    float parameters[kParameterCount];
    uint8_t reserved[64 - 9 * sizeof(float)];
};
static_assert(sizeof(DuckVolumeData) == 64);

// The definition of the internal effect of that name ("VUFader",
// "EmbeddedFader", "Send", "Receive", "Duck Volume"); false for any other name.
bool FillInternalEffectDefinition(const char* name, AudioEffectDefinition& definition);

namespace DuckVolume
{
int Create(AudioEffectState* state);
int Release(AudioEffectState* state);
int SetFloatParameter(AudioEffectState* state, int index, float value);
// The envelope in dB, then the current gain in dB: at most `count` values.
int GetFloatBuffer(AudioEffectState* state, const char* name, float* buffer, int count);
int Process(AudioEffectState* state, float* in, float* out, unsigned frames, int inChannels, int outChannels);
} // namespace DuckVolume

int ProcessReceive(AudioEffectState* state, float* in, float* out, unsigned frames, int inChannels, int outChannels);
// The effect data is the send's AudioMixerRuntime::EffectInstance.
int ProcessSend(AudioEffectState* state, float* in, float* out, unsigned frames, int inChannels, int outChannels);
// The effect data is a GroupFaderState.
int ProcessGroupFader(AudioEffectState* state, float* in, float* out, unsigned frames, int inChannels,
                      int outChannels);

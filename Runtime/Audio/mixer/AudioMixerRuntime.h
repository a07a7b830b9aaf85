#pragma once
// AudioMixerRuntime: the live processing graph of one mixer, built in the
// sound kit from a validated AudioMixerConstant, and its per-frame
// evaluation.
//
// The graph: one kit channel group per mixer group, arranged as the group
// tree, the master group's under the silent "MuteGroup" until the mixer's
// output is connected; each group's effects as units of its chain (the
// mixer's own effects through the plug-in host, the kit's built-in units,
// native plug-ins), then a "VUFader" meter unit unless an "EmbeddedFader"
// applies the group's gain; side-chain buffers from
// sends to their receivers; and a dry connection around every effect that
// has a wet level.
//
// Each update advances the transition towards the target snapshot, lays the
// exposed-parameter overrides over the result and pushes only the values
// that changed into the graph (group volumes and pitches, wet and dry
// levels, bypass states, effect parameters); then it decides whether the
// idle mixer may be suspended (its master head switched off).
//
// Ownership: every array of the record comes from the mixer's allocator in
// a fixed number of blocks; the record keeps a pointer to the constant it
// was built from, which must outlive it. Threading: built, updated and torn
// down on the main thread; the units run on the kit's mixer thread and read
// the fader target gains and wet levels (single floats, no lock), while the
// main thread reads the suspension meter's level and countdown the same way.

#include <cstdint>

#include "Runtime/Audio/mixer/AudioMixerInternalEffects.h"
#include "Runtime/Serialize/Transfer/BlobAllocator.h"

namespace ksound
{
class ChannelGroup;
class DSP;
class DSPConnection;
class System;
}

struct AudioMixerConstant;

class AudioMixerRuntime
{
public:
    struct EffectInstance
    {
        ksound::DSP* dsp = nullptr;                       // null when it could not be made
        ksound::DSPConnection* wetConnection = nullptr;   // from the effect to the unit it feeds
        ksound::DSPConnection* dryConnection = nullptr;   // around the effect
        float wetLevel = 0.0f;                            // linear; 1 once the unit exists
        float sendRampLevel = 0.0f;                       // where a send's ramp ended last block
        float* sideChainBuffer = nullptr;                 // into the side-chain pool, or null
    };

    ksound::ChannelGroup** groupChannelGroups = nullptr;   // one per group
    ksound::DSP** groupMeterUnits = nullptr;               // one per group: its "VUFader", or null
    GroupFaderState* faderStates = nullptr;                // one per group: its "EmbeddedFader"'s state
    GroupFaderState* meterStates = nullptr;                // one per group: its "VUFader"'s state
    EffectInstance* effectInstances = nullptr;             // one per effect
    uint64_t valueCount = 0;                               // N, snapshot 0's value count
    float* fromValues = nullptr;                           // N: where the running transition started
    float* currentValues = nullptr;                        // N: as the last update evaluated them
    float* appliedValues = nullptr;                        // N: as pushed into the graph (-inf before)
    uint8_t* changedFlags = nullptr;                       // N: differs from applied in this update
    float* exposedOverrides = nullptr;                     // one per exposed parameter; -inf for none
    float transitionProgress = 1.0f;                       // 0..1
    float transitionDuration = 0.0f;                       // seconds
    int32_t currentSnapshot = 0;                           // the target snapshot
    uint8_t* groupMuteFlags = nullptr;                     // one per group: effective mute
    ksound::ChannelGroup* muteGroup = nullptr;             // the silent "MuteGroup"
    float* sideChainPool = nullptr;                        // every side-chain buffer
    const AudioMixerConstant* constant = nullptr;
};

// Builds the record and graph of a validated constant, starting at snapshot
// `startSnapshot` (clamped into range), and runs one update; null when the
// allocator gives nothing.
AudioMixerRuntime* CreateAudioMixerRuntime(const AudioMixerConstant& constant, ksound::System* system,
                                           torvane::memory::Allocator& allocator, int startSnapshot,
                                           bool enableSuspend);
// Releases the units and groups, then gives every array back.
void DestroyAudioMixerRuntime(AudioMixerRuntime* runtime, const AudioMixerConstant& constant, ksound::System* system,
                              torvane::memory::Allocator& allocator);

// One frame of evaluation (see above); `thresholdPower` 0 never suspends.
void UpdateAudioMixerRuntime(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, ksound::System* system,
                             float deltaTime, float thresholdPower);
// Starts a transition to another snapshot from the current values;
// re-targeting the current one only changes the duration.
void SetTargetSnapshot(AudioMixerRuntime& runtime, int snapshotIndex, float duration);
// True when a channel of the group, or of a group below it, plays.
bool HasPlayingChannels(ksound::ChannelGroup* group);
// Switches the master head off, or on again (allowing one second before the
// mixer may suspend again).
void SetMixerSuspended(AudioMixerRuntime& runtime, bool suspend);
// The state whose level and countdown decide the mixer's suspension: the
// master's "VUFader" state, or its "EmbeddedFader" state when that applies
// the master's gain in place of a "VUFader".
GroupFaderState& MixerSuspensionMeter(AudioMixerRuntime& runtime);

// The level conversions, without the C library's power function: 2^y, and
// decibels to a linear gain (-80 dB or less gives 0).
float MixerFastPow2(float y);
float MixerDecibelToGain(float decibels);
// 10^(decibels / 10) the same way (the suspend threshold's power).
float MixerDecibelToPower(float decibels);

// Sets every effect unit's bypass state from its wet level and the group's
// and effect's bypass flags (the kit is called only for a state that differs).
void ApplyEffectBypassStates(const AudioMixerConstant& constant, AudioMixerRuntime& runtime);

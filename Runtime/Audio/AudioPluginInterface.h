#pragma once
// The native audio effect interface: the records an effect (the mixer's own
// effects, the audio manager's master unit, spatializers and effects of
// native plug-in libraries) shares with the engine. An effect describes
// itself with an AudioEffectDefinition; every unit made from it gets an
// AudioEffectState; all units read the one process-wide AudioHostState.
//
// These records are an ABI: their layouts and sizes never change (the
// static_asserts below hold them).
//
// Threading: an effect's callbacks run on the sound system's threads
// (process on the mixer thread); they touch only their own state and read
// the host state, whose tick the mixer thread advances without a lock
// (readers tolerate a value one block old).

#include <atomic>
#include <cstddef>
#include <cstdint>

// What the sound system tells every effect.
struct AudioHostState
{
    uint64_t dspTick;          // sample frames mixed since the system started
    uint32_t flags;            // kAudioHostSoundRunning, kAudioHostPlayerPaused
    uint32_t sampleRate;       // Hz of the mixer
    uint32_t dspBufferLength;  // sample frames of one mixer block
};

constexpr uint32_t kAudioHostSoundRunning = 1u << 0;
constexpr uint32_t kAudioHostPlayerPaused = 1u << 1;

// The process-wide record.
AudioHostState& GetAudioHostState();

// Reads and writes of the host state's fields between the mixer thread and
// the others: single atomic accesses, no ordering.
template<class T>
T LoadHostValue(T& field)
{
    return std::atomic_ref<T>(field).load(std::memory_order_relaxed);
}
template<class T>
void StoreHostValue(T& field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

struct AudioEffectState;

using AudioEffectCallback = int (*)(AudioEffectState* state);
using AudioEffectProcessCallback = int (*)(AudioEffectState* state, float* inBuffer, float* outBuffer,
                                           unsigned length, int inChannels, int outChannels);
using AudioEffectSetPositionCallback = int (*)(AudioEffectState* state, unsigned position);
using AudioEffectSetFloatParameterCallback = int (*)(AudioEffectState* state, int index, float value);
using AudioEffectGetFloatParameterCallback = int (*)(AudioEffectState* state, int index, float* value,
                                                     char* valueText);
using AudioEffectGetFloatBufferCallback = int (*)(AudioEffectState* state, const char* name, float* buffer,
                                                  int count);

struct AudioEffectParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float minimum;
    float maximum;
    float defaultValue;
    float displayScale;
    float displayExponent;
};
static_assert(sizeof(AudioEffectParameterDefinition) == 64);

constexpr uint64_t kAudioEffectSideChainTarget = 1u << 0;
constexpr uint64_t kAudioEffectSpatializer = 1u << 1;

struct AudioEffectDefinition
{
    uint32_t recordSize;               // 136
    uint32_t parameterDefinitionSize;  // 64
    uint32_t apiVersion;               // not read by the host
    uint32_t pluginVersion;            // not read by the host
    uint32_t channels;                 // not read by the host
    uint32_t parameterCount;
    uint64_t flags;                    // kAudioEffectSideChainTarget, kAudioEffectSpatializer
    char name[32];                     // unit name and registry key
    AudioEffectCallback create;
    AudioEffectCallback release;
    AudioEffectCallback reset;
    AudioEffectProcessCallback process;
    AudioEffectSetPositionCallback setPosition;
    AudioEffectParameterDefinition* parameterDefinitions;   // parameterCount records
    AudioEffectSetFloatParameterCallback setFloatParameter;
    AudioEffectGetFloatParameterCallback getFloatParameter;
    AudioEffectGetFloatBufferCallback getFloatBuffer;
};
static_assert(sizeof(AudioEffectDefinition) == 136);

constexpr uint32_t kAudioEffectInterfaceVersion = 0x10300;

constexpr uint32_t kAudioEffectStateMuted = 1u << 2;            // set by the mixer
constexpr uint32_t kAudioEffectStateSideChainTarget = 1u << 3;

// A spatializer unit's placement record: both matrices are identity at
// creation, the rest zero until the source writes them.
using AudioEffectDistanceAttenuationCallback = int (*)(AudioEffectState* state, float distance, float attenuation,
                                                       float* result);
struct AudioSpatializerData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reverbZoneMix;
    float spread;      // degrees
    float stereoPan;   // -1 .. 1
    AudioEffectDistanceAttenuationCallback distanceAttenuation;   // may be null
};
static_assert(sizeof(AudioSpatializerData) == 152);

// What one unit's effect sees. The fields end at 72 bytes; the record is
// padded to the 80 bytes its size field states, so that effects built
// against either reading agree on every offset.
struct AudioEffectState
{
    uint32_t recordSize;        // 80
    uint32_t sampleRate;        // Hz, refreshed before each create and process
    uint64_t currentDSPTick;    // refreshed from the host state
    uint64_t previousDSPTick;   // tick of the last processed block
    float* sideChainBuffer;     // from the creator, or null
    void* effectData;           // from the creator, or set by the effect's create
    uint32_t flags;             // host bits 0-1, kAudioEffectStateMuted, kAudioEffectStateSideChainTarget
    AudioHostState* hostState;
    AudioSpatializerData* spatializerData;   // for spatializers, else null
    uint32_t dspBufferLength;   // sample frames, refreshed from the host state
    uint32_t interfaceVersion;  // kAudioEffectInterfaceVersion
    uint8_t reserved[8];
};
// One layout whatever the platform's alignment rules: every offset an effect
// reads is fixed.
static_assert(offsetof(AudioEffectState, recordSize) == 0);
static_assert(offsetof(AudioEffectState, sampleRate) == 4);
static_assert(offsetof(AudioEffectState, currentDSPTick) == 8);
static_assert(offsetof(AudioEffectState, previousDSPTick) == 16);
static_assert(offsetof(AudioEffectState, sideChainBuffer) == 24);
static_assert(offsetof(AudioEffectState, effectData) == 32);
static_assert(offsetof(AudioEffectState, flags) == 40);
static_assert(offsetof(AudioEffectState, hostState) == 48);
static_assert(offsetof(AudioEffectState, spatializerData) == 56);
static_assert(offsetof(AudioEffectState, dspBufferLength) == 64);
static_assert(offsetof(AudioEffectState, interfaceVersion) == 68);
static_assert(offsetof(AudioEffectState, reserved) == 72);
static_assert(sizeof(AudioEffectState) == 80);

#pragma once
// Mixer constants for tests and benchmarks, built from a short description:
// the group tree and effects with their value indices, and each snapshot's
// whole value array. Group GUIDs are ones the tests can name.
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Audio/mixer/AudioMixerConstant.h"

struct MixerDescription
{
    struct Group
    {
        std::string name;
        SInt32 parent = -1;
        UInt32 volume = 0;   // value indices
        UInt32 pitch = 0;
        bool mute = false, solo = false, bypassEffects = false;
    };
    struct Effect
    {
        SInt32 type = -1;
        UInt32 group = 0;
        UInt32 wet = kMixerNoIndex;
        UInt32 sendTarget = kMixerNoIndex;
        UInt32 prev = kMixerNoIndex;
        std::vector<UInt32> parameters{};
        bool bypass = false;
    };
    struct Snapshot
    {
        std::string name;
        std::vector<float> values;
        std::vector<std::pair<UInt32, UInt32>> transitions;   // (value index, type)
    };
    std::vector<Group> groups;
    std::vector<Effect> effects;
    std::vector<Snapshot> snapshots;
    std::vector<std::pair<std::string, UInt32>> exposed;   // (name, value index)
    std::vector<std::string> plugins;
    UInt32 sideChainBuffers = 0;
};

// Group i's GUID (0x6D000000 + mixer tag, i, 0, 1).
GUID MixerGroupGUID(UInt32 mixerTag, UInt32 group);
AudioMixerConstant* BuildMixerConstant(const MixerDescription& description, torvane::memory::Allocator& allocator,
                                       UInt32 mixerTag = 0);

// Master (volume 0, pitch 1) with children A (2, 3) and B (4, 5); values
// 0 dB and pitch 1; snapshots "Start" and "Quiet" (A at -80 dB); A's volume
// exposed as "AVolume".
MixerDescription ThreeGroupMixer();


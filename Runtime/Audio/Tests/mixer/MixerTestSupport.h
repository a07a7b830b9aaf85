#pragma once
// Mixer test helpers: a constant built from a short description (the value
// array given whole per snapshot), GUIDs the tests can name, the unit names
// along a group's chain as the kit's graph holds them, and a fixture with
// a started audio manager (on the game-time WAV output) that makes mixers,
// groups and snapshots and destroys them after the test.
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Audio/Tests/SoundTestSupport.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

namespace ksound
{
class ChannelGroup;
}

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
        std::vector<UInt32> parameters;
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

// The names of the units from the group's head down its chain to its mix
// target (the head and the mix target left out).
std::vector<std::string> ChainNames(ksound::ChannelGroup& group);
std::string GroupName(ksound::ChannelGroup* group);

class MixerTest : public SoundTest
{
protected:
    void TearDown() override;
    // A mixer (awakened: listed by the manager) holding the description's constant.
    AudioMixer& NewMixer(const MixerDescription& description, const char* name = "Mixer", UInt32 tag = 0);
    AudioMixerGroup& NewGroup(AudioMixer& mixer, UInt32 index, UInt32 tag = 0);
    AudioMixerSnapshot& NewSnapshot(AudioMixer& mixer, const char* name);
    // The manager's update and `blocks` blocks mixed.
    void Frame(unsigned blocks = 1);

    std::vector<int> mixerObjects;
};

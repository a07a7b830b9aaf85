#pragma once
// Mixer test helpers: the unit names along a group's chain as the kit's
// graph holds them, and a fixture with a started audio manager (on the
// game-time WAV output) that makes mixers, groups and snapshots and
// destroys them after the test.
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Audio/Tests/SoundTestSupport.h"
#include "Runtime/Audio/Tests/mixer/MixerConstantBuilder.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

namespace ksound
{
class ChannelGroup;
}

// The names of the units from the group's head down its chain to its mix
// target (the head and the mix target left out).
std::vector<std::string> ChainNames(ksound::ChannelGroup& group);
std::string GroupName(ksound::ChannelGroup* group);
// Whether the group's head unit runs (a suspended mixer's master does not).
bool IsActive(ksound::ChannelGroup* group);

class MixerTest : public SoundTest
{
protected:
    void TearDown() override;
    // A mixer (awakened: listed by the manager) holding the description's constant.
    AudioMixer& NewMixer(const MixerDescription& description, const char* name = "Mixer", UInt32 tag = 0);
    AudioMixerGroup& NewGroup(AudioMixer& mixer, UInt32 index, UInt32 tag = 0);
    AudioMixerSnapshot& NewSnapshot(AudioMixer& mixer, const char* name);
    // The mixer's runtime, made when needed (a failure fails the test).
    AudioMixerRuntime& Runtime(AudioMixer& mixer);
    // The manager's update and `blocks` blocks mixed.
    void Frame(unsigned blocks = 1);

    std::vector<int> mixerObjects;
};

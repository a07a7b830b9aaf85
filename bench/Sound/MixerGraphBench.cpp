// Mixer graph: one iteration mixes one 1,024-frame block at 48 kHz stereo of
// 32 voices spread over the 10 groups of a mixer runtime (a meter fader on
// every group applying its gain, one send into a receive on the master).
// The baseline is the same voices on the plain tree of 10 channel groups
// without the mixer's units: what the mixer's graph adds is the difference.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Kits/Sound/Channel.h"
#include "Kits/Sound/ChannelGroup.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/Tests/mixer/MixerConstantBuilder.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

namespace
{
constexpr int kMixerVoices = 32;
constexpr UInt32 kGroups = 10;

class HeapAllocator : public torvane::memory::Allocator
{
public:
    void* Allocate(uint64_t size, uint64_t alignment) override
    {
        return std::aligned_alloc(alignment < 16 ? 16 : alignment, (size + 15) / 16 * 16);
    }
    void Deallocate(void* pointer) override { std::free(pointer); }
};

// Master, four children of the master, five grandchildren; every group at
// -3 dB (value 2i) and pitch 1 (value 2i + 1); group 5 sends at 0 dB (value
// 20) into a receive on the master.
MixerDescription TenGroups()
{
    MixerDescription d;
    std::vector<float> values;
    for (UInt32 g = 0; g < kGroups; ++g)
    {
        const SInt32 parent = g == 0 ? -1 : g < 5 ? 0 : SInt32(g) - 4;
        d.groups.push_back({"Group" + std::to_string(g), parent, 2 * g, 2 * g + 1});
        values.insert(values.end(), {-3.0f, 1.0f});
    }
    values.push_back(0.0f);
    d.effects = {{kMixerEffectSend, 5, 20, 1}, {kMixerEffectReceive, 0}};
    d.sideChainBuffers = 1;
    d.snapshots = {{"Start", values, {}}};
    return d;
}

ksound::System* StartSystem(ksound::Sound** sound)
{
    ksound::System* system = nullptr;
    ksound::System_Create(&system);
    system->setOutput(ksound::OUTPUTTYPE_NOSOUND);
    system->init(kMixerVoices, ksound::INIT_MANUAL_CLOCK, nullptr);
    // A looping 44.1 kHz mono sine, resampled to the mixer's rate.
    std::vector<float> clip(44100);
    for (size_t i = 0; i < clip.size(); ++i)
        clip[i] = 0.5f * float(std::sin(2 * M_PI * 440.0 * double(i) / 44100.0));
    ksound::CreateSoundExInfo info = {};
    info.cbsize = sizeof info;
    info.length = unsigned(clip.size() * sizeof(float));
    info.numchannels = 1;
    info.defaultfrequency = 44100;
    info.format = ksound::SOUND_FORMAT_PCMFLOAT;
    system->createSound(reinterpret_cast<const char*>(clip.data()),
                        ksound::MODE_OPENMEMORY | ksound::MODE_OPENRAW | ksound::MODE_CREATESAMPLE |
                            ksound::MODE_LOOP_NORMAL,
                        &info, sound);
    return system;
}

void PlayVoices(ksound::System& system, ksound::Sound* sound, ksound::ChannelGroup* const* groups)
{
    for (int voice = 0; voice < kMixerVoices; ++voice)
    {
        ksound::Channel channel;
        system.playSound(ksound::CHANNEL_FREE, sound, true, &channel);
        channel.setChannelGroup(groups[voice % int(kGroups)]);
        channel.setVolume(0.5f + 0.01f * float(voice));
        channel.setPan(float(voice) / kMixerVoices * 2 - 1);
        channel.setPaused(false);
    }
}

void MixerGraphVoices(benchmark::State& state)
{
    ksound::Sound* sound = nullptr;
    ksound::System* system = StartSystem(&sound);
    HeapAllocator allocator;
    AudioMixerConstant* constant = BuildMixerConstant(TenGroups(), allocator);
    AudioMixerRuntime* runtime = CreateAudioMixerRuntime(*constant, system, allocator, 0, false);
    ksound::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    master->addGroup(runtime->groupChannelGroups[0]);
    PlayVoices(*system, sound, runtime->groupChannelGroups);
    for (auto _ : state)
        system->advanceClock(1);
    state.SetItemsProcessed(int64_t(state.iterations()) * kMixerVoices);
    DestroyAudioMixerRuntime(runtime, *constant, system, allocator);
    FreeAudioMixerConstant(constant, allocator);
    system->release();
}

void PlainGroupTreeVoices(benchmark::State& state)
{
    ksound::Sound* sound = nullptr;
    ksound::System* system = StartSystem(&sound);
    const MixerDescription tree = TenGroups();
    std::vector<ksound::ChannelGroup*> groups(kGroups);
    for (UInt32 g = 0; g < kGroups; ++g)
    {
        system->createChannelGroup(tree.groups[g].name.c_str(), &groups[g]);
        if (g > 0)
            groups[size_t(tree.groups[g].parent)]->addGroup(groups[g]);
        groups[g]->setVolume(0.7079f);
    }
    PlayVoices(*system, sound, groups.data());
    for (auto _ : state)
        system->advanceClock(1);
    state.SetItemsProcessed(int64_t(state.iterations()) * kMixerVoices);
    system->release();
}
} // namespace

BENCHMARK(MixerGraphVoices);
BENCHMARK(PlainGroupTreeVoices);

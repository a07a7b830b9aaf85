/*
 * Gives mixer tests their objects and lets them inspect the resulting sound graph. A test calls
 * NewMixer first, then passes that mixer to NewGroup and NewSnapshot; each of the three notes the
 * new object's instance id in one shared list. Runtime and Frame then bring the mixer to life and
 * move time on, and TearDown destroys the listed objects that still exist.
 */
#include "Runtime/Audio/Tests/mixer/MixerTestSupport.h"

#include <cstring>

#include "Kits/Sound/ChannelGroup.h"
#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Objects/ObjectServices.h"

std::string GroupName(ksound::ChannelGroup* group)
{
    char name[64] = {};
    if (group)
        group->getName(name, sizeof name);
    return name;
}

std::vector<std::string> ChainNames(ksound::ChannelGroup& group)
{
    std::vector<std::string> names;
    ksound::DSP* unit = nullptr;
    group.getDSPHead(&unit);
    // getInput overwrites unit with the next unit down, so the head is stepped past before a name
    // is taken. The walk stops on an error, a missing input or the mix target.
    while (unit && unit->getInput(0, &unit, nullptr) == ksound::OK && unit)
    {
        char name[64] = {};
        unit->getInfo(name, nullptr, nullptr, nullptr, nullptr);
        if (std::strcmp(name, "Mix target") == 0)
            break;
        names.push_back(name);
    }
    return names;
}

bool IsActive(ksound::ChannelGroup* group)
{
    ksound::DSP* head = nullptr;
    bool active = false;
    group->getDSPHead(&head);
    head->getActive(&active);
    return active;
}

AudioMixerRuntime& MixerTest::Runtime(AudioMixer& mixer)
{
    EXPECT_TRUE(mixer.EnsureRuntime());
    return *mixer.GetRuntime();
}

void MixerTest::TearDown()
{
    // Newest first, so groups and snapshots go before the mixer they point to. Ids are looked up
    // again because an object may already be gone.
    for (auto id = mixerObjects.rbegin(); id != mixerObjects.rend(); ++id)
        if (Object* object = FindLoadedObject(*id))
            DeleteSingleObject(object);
    mixerObjects.clear();
    SoundTest::TearDown();
}

AudioMixer& MixerTest::NewMixer(const MixerDescription& description, const char* name, UInt32 tag)
{
    auto* mixer = CreateObjectFromCode<AudioMixer>(kDidLoadFromFile);
    mixer->SetName(name);
    mixer->SetConstant(BuildMixerConstant(description, mixer->GetAllocator(), tag));
    mixerObjects.push_back(mixer->GetInstanceID());
    return *mixer;
}

AudioMixerGroup& MixerTest::NewGroup(AudioMixer& mixer, UInt32 index, UInt32 tag)
{
    auto* group = CreateObjectFromCode<AudioMixerGroup>(kDidLoadFromFile);
    group->m_AudioMixer = PPtr<AudioMixer>(&mixer);
    group->m_GroupID = MixerGroupGUID(tag, index);
    mixerObjects.push_back(group->GetInstanceID());
    return *group;
}

AudioMixerSnapshot& MixerTest::NewSnapshot(AudioMixer& mixer, const char* name)
{
    auto* snapshot = CreateObjectFromCode<AudioMixerSnapshot>(kDidLoadFromFile);
    // The name must equal one in the mixer's description, as a snapshot is found in the constant
    // by the hash of its name.
    snapshot->SetName(name);
    snapshot->m_AudioMixer = PPtr<AudioMixer>(&mixer);
    mixer.m_Snapshots.push_back(PPtr<AudioMixerSnapshot>(snapshot));
    mixerObjects.push_back(snapshot->GetInstanceID());
    return *snapshot;
}

void MixerTest::Frame(unsigned blocks)
{
    manager->Update();
    manager->GetFMODSystem()->advanceClock(blocks);
    sounds->Update();
}

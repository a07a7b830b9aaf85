#include "Runtime/Audio/Tests/mixer/MixerTestSupport.h"

#include <cstring>

#include "Kits/Sound/ChannelGroup.h"
#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Objects/ObjectServices.h"

namespace
{
template<class T>
void Fill(OffsetPtrArray<T>& array, const std::vector<T>& values, torvane::memory::Allocator& allocator)
{
    array.Resize(UInt32(values.size()), allocator);
    std::copy(values.begin(), values.end(), array.begin());
}

std::vector<char> NameBuffer(const std::vector<std::string>& names)
{
    std::vector<char> buffer;
    for (const std::string& name : names)
    {
        buffer.insert(buffer.end(), name.begin(), name.end());
        buffer.push_back('\0');
    }
    return buffer;
}
} // namespace

GUID MixerGroupGUID(UInt32 mixerTag, UInt32 group)
{
    GUID guid;
    guid.data[0] = 0x6D000000u + mixerTag;
    guid.data[1] = group;
    guid.data[3] = 1;
    return guid;
}

AudioMixerConstant* BuildMixerConstant(const MixerDescription& d, torvane::memory::Allocator& allocator, UInt32 tag)
{
    AudioMixerConstant* c = CreateAudioMixerConstant(allocator);
    c->groups.Resize(UInt32(d.groups.size()), allocator);
    c->groupGUIDs.Resize(UInt32(d.groups.size()), allocator);
    std::vector<std::string> groupNames, snapshotNames;
    for (size_t i = 0; i < d.groups.size(); ++i)
    {
        const MixerDescription::Group& in = d.groups[i];
        c->groups[i] = GroupConstant{in.parent, in.volume, in.pitch, in.mute, in.solo, in.bypassEffects};
        c->groupGUIDs[i] = MixerGroupGUID(tag, UInt32(i));
        groupNames.push_back(in.name);
    }
    c->effects.Resize(UInt32(d.effects.size()), allocator);
    c->effectGUIDs.Resize(UInt32(d.effects.size()), allocator);
    for (size_t k = 0; k < d.effects.size(); ++k)
    {
        const MixerDescription::Effect& in = d.effects[k];
        EffectConstant& out = c->effects[k];
        out.type = in.type;
        out.groupConstantIndex = in.group;
        out.sendTargetEffectIndex = in.sendTarget;
        out.wetMixLevelIndex = in.wet;
        out.prevEffectIndex = in.prev;
        out.bypass = in.bypass;
        Fill(out.parameterIndices, in.parameters, allocator);
        c->effectGUIDs[k].data[0] = 0xEF000000u + UInt32(k);
    }
    c->numSideChainBuffers = d.sideChainBuffers;
    c->snapshots.Resize(UInt32(d.snapshots.size()), allocator);
    c->snapshotGUIDs.Resize(UInt32(d.snapshots.size()), allocator);
    for (size_t s = 0; s < d.snapshots.size(); ++s)
    {
        const MixerDescription::Snapshot& in = d.snapshots[s];
        SnapshotConstant& out = c->snapshots[s];
        out.nameHash = MixerNameHash(in.name.c_str());
        Fill(out.values, in.values, allocator);
        std::vector<UInt32> types, indices;
        for (const auto& [index, type] : in.transitions)
        {
            indices.push_back(index);
            types.push_back(type);
        }
        Fill(out.transitionTypes, types, allocator);
        Fill(out.transitionIndices, indices, allocator);
        c->snapshotGUIDs[s].data[0] = 0x5A000000u + UInt32(s);
        snapshotNames.push_back(in.name);
    }
    Fill(c->groupNameBuffer, NameBuffer(groupNames), allocator);
    Fill(c->snapshotNameBuffer, NameBuffer(snapshotNames), allocator);
    Fill(c->pluginEffectNameBuffer, NameBuffer(d.plugins), allocator);
    std::vector<UInt32> hashes, indices;
    for (const auto& [name, index] : d.exposed)
    {
        hashes.push_back(MixerNameHash(name.c_str()));
        indices.push_back(index);
    }
    Fill(c->exposedParameterNames, hashes, allocator);
    Fill(c->exposedParameterIndices, indices, allocator);
    return c;
}

MixerDescription ThreeGroupMixer()
{
    MixerDescription d;
    d.groups = {{"Master", -1, 0, 1}, {"A", 0, 2, 3}, {"B", 0, 4, 5}};
    d.snapshots = {{"Start", {0, 1, 0, 1, 0, 1}, {}}, {"Quiet", {0, 1, -80, 1, 0, 1}, {}}};
    d.exposed = {{"AVolume", 2}};
    return d;
}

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

void MixerTest::TearDown()
{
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

/*
 * Turns a plain test description into a finished mixer constant and supplies a ready three-group
 * description. The arrays are allocated from the caller's allocator, so the constant can be handed
 * to a mixer that frees it with that same allocator. Groups, effects and snapshots keep their
 * order, so an index in the description is also the index in the constant. Parents and value
 * indices are copied unchecked, which lets a test describe a malformed mixer too.
 */
#include "Runtime/Audio/Tests/mixer/MixerConstantBuilder.h"

#include <algorithm>

namespace
{
template<class T>
void Fill(OffsetPtrArray<T>& array, const std::vector<T>& values, torvane::memory::Allocator& allocator)
{
    array.Resize(UInt32(values.size()), allocator);
    std::copy(values.begin(), values.end(), array.begin());
}

// Packs the names end to end, each closed by a zero byte: "Master" and "A" give 9 bytes, 7 + 2. An
// empty list gives an empty buffer, without a lone terminator.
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

// The tag keeps equal group indices of two mixers apart. NewGroup calls this too, so a group
// object matches its entry in the constant only when made with the same tag and index.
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
        // The braces fill GroupConstant by position, so this order must follow its field order.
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
        // Each pair is split over two parallel arrays; entry n of both must describe the same
        // transition.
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
    // Values sit at the indices the groups name: A's volume index is 2, so the third value of
    // "Quiet", -80, is A's level, and the exposed name below points at that same slot.
    d.snapshots = {{"Start", {0, 1, 0, 1, 0, 1}, {}}, {"Quiet", {0, 1, -80, 1, 0, 1}, {}}};
    d.exposed = {{"AVolume", 2}};
    return d;
}


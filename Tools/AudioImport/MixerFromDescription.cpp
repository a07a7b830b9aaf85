/*
 * Compiles a described audio mixer into one constant of groups, effects and snapshots, and writes
 * the mixer, its groups and its snapshots as objects of a serialized file. Volumes, pitches, wet
 * levels and effect parameters live in a flat float array, of which every snapshot has its own
 * copy, while groups and effects hold indices into it. MixerCompiler hands out those indices in
 * LayOutValues, which has to run before snapshots are filled or the layouts are read.
 * CompileConstant drives this and copies the result into the mixer's allocator; the finished
 * constant is validated before the first object is added, so a refused description adds nothing to
 * the writer.
 */
#include "Tools/AudioImport/MixerFromDescription.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "Kits/Sound/EffectUnits.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Audio/mixer/AudioMixerInternalEffects.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectTransfer.h"

namespace
{
struct MixerObjectDeleter
{
    void operator()(Object* object) const { DestroyAndFreeObject(object); }
};
template<class T>
using ObjectPtr = std::unique_ptr<T, MixerObjectDeleter>;

// One parameter of an effect as its definition publishes it.
struct EffectParameter
{
    std::string name;   // normalised (NormaliseName)
    float minimum, maximum, defaultValue;
};

// "Cutoff freq" and "cutoff-freq" alike: lower case, words joined by '-'.
std::string NormaliseName(const std::string& name)
{
    std::string normalised;
    for (char c : name)
        normalised += c == ' ' || c == '_' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
    return normalised;
}

// The parameters of an effect type: the sound kit's unit's, "Duck
// Volume"'s; none for the other internal effects.
std::vector<EffectParameter> ParametersOf(SInt32 type)
{
    // The order of this list matters: an entry's place in it is its offset from the effect's
    // firstParameter in the value array, and its place in parameterIndices. A type that matches
    // neither branch gives an empty list.
    std::vector<EffectParameter> parameters;
    ksound::DSPDescription unit = {};
    AudioEffectDefinition duck = {};
    if (type > 0 && ksound::builtInUnitDescription(ksound::DSPType(type), &unit))
        for (int i = 0; i < unit.numparameters; ++i)
        {
            const ksound::DSPParameterDesc& p = unit.paramdesc[i];
            parameters.push_back({NormaliseName(p.name), p.min, p.max, p.defaultval});
        }
    else if (type == kMixerEffectDuckVolume && FillInternalEffectDefinition("Duck Volume", duck))
        for (uint32_t i = 0; i < duck.parameterCount; ++i)
        {
            const AudioEffectParameterDefinition& p = duck.parameterDefinitions[i];
            parameters.push_back({NormaliseName(p.name), p.minimum, p.maximum, p.defaultValue});
        }
    return parameters;
}

// A value as a message shows it: 9000, 0.5, -80.
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

std::string Names(const std::vector<EffectParameter>& parameters)
{
    std::string names;
    for (const EffectParameter& p : parameters)
        names += (names.empty() ? "" : ", ") + p.name;
    return names.empty() ? "none" : names;
}

// Where each described value lives in the mixer's value array.
struct EffectLayout
{
    // Stays kMixerNoIndex for an effect described without a wet level, which then takes no slot in
    // the array.
    UInt32 wet = kMixerNoIndex;
    UInt32 firstParameter = 0;
    std::vector<EffectParameter> parameters;
};
struct GroupLayout
{
    UInt32 volume = 0, pitch = 0;
    std::vector<EffectLayout> effects;
};

// m_Defaults holds the values and m_Groups the slots they were given; m_Groups runs parallel to
// the mixer's group list, so one index serves both. The description and the error string are kept
// by reference and must outlive the compiler.
class MixerCompiler
{
public:
    MixerCompiler(const DescribedMixer& mixer, std::string& error) : m_Mixer(mixer), m_Error(error) {}

    // The value array the group lines give (every snapshot's starting point);
    // false with the error for a parameter its effect lacks or out of range.
    bool LayOutValues()
    {
        // Slots are given in the order of the pushes. A first group with one effect that has a wet
        // level and three parameters gets volume 0, pitch 1, wet 2 and parameters 3 to 5
        // (firstParameter is 3); the next group's volume is then 6.
        for (const DescribedMixerGroup& group : m_Mixer.groups)
        {
            GroupLayout layout;
            layout.volume = Push(group.volume);
            layout.pitch = Push(group.pitch);
            for (const DescribedMixerEffect& effect : group.effects)
            {
                EffectLayout e;
                if (effect.hasWet)
                    e.wet = Push(effect.wet);
                e.parameters = ParametersOf(effect.type);
                e.firstParameter = UInt32(m_Defaults.size());
                for (const EffectParameter& p : e.parameters)
                    Push(p.defaultValue);
                // The definition's defaults are already in their slots, so a parameter that the
                // line does not name keeps its default.
                for (const auto& [name, value] : effect.parameters)
                    if (!SetParameter(e, effect.kind, name, value, effect.line, m_Defaults))
                        return false;
                layout.effects.push_back(std::move(e));
            }
            m_Groups.push_back(std::move(layout));
        }
        return true;
    }

    // A snapshot's whole value array.
    bool SnapshotValues(const DescribedMixerSnapshot& snapshot, std::vector<float>& values)
    {
        // Starts from a copy, so whatever the snapshot does not set keeps the value of the group
        // lines, and the defaults stay unchanged for the next snapshot.
        values = m_Defaults;
        for (const DescribedSnapshotValue& set : snapshot.values)
        {
            const size_t g = GroupIndex(set.group);
            const GroupLayout& group = m_Groups[g];
            switch (set.kind)
            {
            case DescribedSnapshotValue::kVolume:
                values[group.volume] = set.value;
                break;
            case DescribedSnapshotValue::kPitch:
                values[group.pitch] = set.value;
                break;
            case DescribedSnapshotValue::kWet:
                values[group.effects[size_t(set.effect)].wet] = set.value;
                break;
            case DescribedSnapshotValue::kParameter:
                // The kind comes from the description, since the layout does not keep it, and a
                // fault is reported at the snapshot's line, not the effect's.
                if (!SetParameter(group.effects[size_t(set.effect)], m_Mixer.groups[g].effects[size_t(set.effect)].kind,
                                  set.parameter, set.value, snapshot.line, values))
                    return false;
                break;
            }
        }
        return true;
    }

    const std::vector<GroupLayout>& Groups() const { return m_Groups; }

    // Finds the group by a linear search; an ID that no group has gives 0, the first group.
    size_t GroupIndex(SInt64 localIdentifier) const
    {
        for (size_t g = 0; g < m_Mixer.groups.size(); ++g)
            if (m_Mixer.groups[g].localIdentifier == localIdentifier)
                return g;
        return 0;
    }

private:
    UInt32 Push(float value)
    {
        m_Defaults.push_back(value);
        return UInt32(m_Defaults.size() - 1);
    }

    // Writes into the array it is given: m_Defaults during the layout, a snapshot's own copy
    // later. Nothing is written when the name is unknown or the value is out of range.
    bool SetParameter(const EffectLayout& effect, const std::string& kind, const std::string& name, float value,
                      int line, std::vector<float>& values)
    {
        const std::string wanted = NormaliseName(name);
        for (size_t j = 0; j < effect.parameters.size(); ++j)
        {
            const EffectParameter& p = effect.parameters[j];
            if (p.name != wanted)
                continue;
            // Both ends are allowed: in a range of 0 to 10, the value 10 passes and 10.5 fails
            // with "is outside 0..10".
            if (value < p.minimum || value > p.maximum)
                return Fail(line, kind + " parameter " + p.name + " " + Number(value) + " is outside " +
                                      Number(p.minimum) + ".." + Number(p.maximum));
            values[effect.firstParameter + j] = value;
            return true;
        }
        return Fail(line, kind + " has no parameter '" + name + "' (its parameters: " + Names(effect.parameters) + ")");
    }

    bool Fail(int line, const std::string& problem)
    {
        m_Error = "line " + std::to_string(line) + ": mixer '" + m_Mixer.name + "': " + problem;
        return false;
    }

    const DescribedMixer& m_Mixer;
    std::string& m_Error;
    std::vector<float> m_Defaults;
    std::vector<GroupLayout> m_Groups;
};

// GUIDs of the mixer's groups (kind 1), effects (2) and snapshots (3): the
// mixer's local ID, the kind and the index, the same every build.
GUID MixerGUID(SInt64 mixer, UInt32 kind, size_t index)
{
    GUID guid;
    // The 64-bit ID is split into its low and high halves: mixer 4294967301 (2^32 + 5) gives 5
    // here and 1 in the next word. The kind keeps a group and a snapshot of equal index apart.
    guid.data[0] = UInt32(UInt64(mixer));
    guid.data[1] = UInt32(UInt64(mixer) >> 32);
    guid.data[2] = kind;
    guid.data[3] = UInt32(index);
    return guid;
}

template<class T>
void Fill(OffsetPtrArray<T>& array, const std::vector<T>& values, torvane::memory::Allocator& allocator)
{
    array.Resize(UInt32(values.size()), allocator);
    std::copy(values.begin(), values.end(), array.begin());
}

// Joins the names in item order, each with its terminating zero: "Master" and "SFX" fill 7 + 4 =
// 11 characters. The position of a string is the index of its item, and an empty name still takes
// one zero, so later names do not shift.
template<class Named>
std::vector<char> NameBuffer(const std::vector<Named>& items)
{
    std::vector<char> buffer;
    for (const Named& item : items)
        buffer.insert(buffer.end(), item.name.c_str(), item.name.c_str() + item.name.size() + 1);
    return buffer;
}

// Works in two passes. The first fills the groups and lists every effect as a (group, effect)
// pair, whose place in the list becomes its index in the constant; the second fills the effects. A
// send may point to an effect of a later group, so the list has to be complete before any target
// is looked up.
void FillGroupsAndEffects(const DescribedMixer& mixer, const MixerCompiler& compiler, AudioMixerConstant& c,
                          torvane::memory::Allocator& allocator)
{
    const size_t groupCount = mixer.groups.size();
    c.groups.Resize(UInt32(groupCount), allocator);
    c.groupGUIDs.Resize(UInt32(groupCount), allocator);
    std::vector<std::pair<size_t, size_t>> effects;   // (group, effect on it), in chain order
    for (size_t g = 0; g < groupCount; ++g)
    {
        const DescribedMixerGroup& group = mixer.groups[g];
        const GroupLayout& layout = compiler.Groups()[g];
        // The first group is the root and gets -1 whatever parent its line gives; for the others
        // the parent's local ID becomes an index.
        const SInt32 parent = g == 0 ? -1 : SInt32(compiler.GroupIndex(group.parent));
        c.groups[g] = GroupConstant{parent, layout.volume, layout.pitch, group.mute, group.solo, group.bypassEffects};
        c.groupGUIDs[g] = MixerGUID(mixer.localIdentifier, 1, g);
        for (size_t k = 0; k < group.effects.size(); ++k)
            effects.emplace_back(g, k);
    }
    c.effects.Resize(UInt32(effects.size()), allocator);
    c.effectGUIDs.Resize(UInt32(effects.size()), allocator);
    // Turns a group and a place in its chain into an index over all effects: with 2, 0 and 3
    // effects on three groups, effect 1 of group 2 has index 3.
    const auto effectIndex = [&](size_t g, size_t k) {
        return UInt32(std::find(effects.begin(), effects.end(), std::make_pair(g, k)) - effects.begin());
    };
    for (size_t e = 0; e < effects.size(); ++e)
    {
        const auto [g, k] = effects[e];
        const DescribedMixerEffect& described = mixer.groups[g].effects[k];
        const EffectLayout& layout = compiler.Groups()[g].effects[k];
        EffectConstant& out = c.effects[e];
        out.type = described.type;
        out.groupConstantIndex = UInt32(g);
        out.wetMixLevelIndex = layout.wet;
        // The effects of one group lie next to each other in the list, so the one before in the
        // chain is e - 1; the first of a chain has none, even when another group's effect precedes
        // it.
        out.prevEffectIndex = k == 0 ? kMixerNoIndex : UInt32(e - 1);
        out.bypass = described.bypass;
        if (described.type == kMixerEffectSend)
            out.sendTargetEffectIndex = effectIndex(compiler.GroupIndex(described.sendGroup), size_t(described.sendEffect));
        std::vector<UInt32> parameters(layout.parameters.size());
        for (size_t j = 0; j < parameters.size(); ++j)
            parameters[j] = layout.firstParameter + UInt32(j);
        Fill(out.parameterIndices, parameters, allocator);
        c.effectGUIDs[e] = MixerGUID(mixer.localIdentifier, 2, e);
        // Receives and duck volumes each add a side chain buffer; the sends that feed them add
        // none.
        if (described.type == kMixerEffectReceive || described.type == kMixerEffectDuckVolume)
            ++c.numSideChainBuffers;
    }
    Fill(c.groupNameBuffer, NameBuffer(mixer.groups), allocator);
}

// The mixer's constant from its lines; null with the error when a line is at fault.
AudioMixerConstant* CompileConstant(const DescribedMixer& mixer, torvane::memory::Allocator& allocator,
                                    std::string& error)
{
    MixerCompiler compiler(mixer, error);
    std::vector<std::vector<float>> snapshots(mixer.snapshots.size());
    // The layout comes first because the snapshots copy its defaults and use its slots. Every line
    // is checked before the constant is allocated, so a faulty one leaves nothing half filled.
    if (!compiler.LayOutValues())
        return nullptr;
    for (size_t s = 0; s < snapshots.size(); ++s)
        if (!compiler.SnapshotValues(mixer.snapshots[s], snapshots[s]))
            return nullptr;
    AudioMixerConstant* c = CreateAudioMixerConstant(allocator);
    FillGroupsAndEffects(mixer, compiler, *c, allocator);
    c->snapshots.Resize(UInt32(snapshots.size()), allocator);
    c->snapshotGUIDs.Resize(UInt32(snapshots.size()), allocator);
    for (size_t s = 0; s < snapshots.size(); ++s)
    {
        c->snapshots[s].nameHash = MixerNameHash(mixer.snapshots[s].name.c_str());
        // Each snapshot's array was copied from the same defaults and never resized, so the
        // indices held by groups and effects fit all of them.
        Fill(c->snapshots[s].values, snapshots[s], allocator);
        c->snapshotGUIDs[s] = MixerGUID(mixer.localIdentifier, 3, s);
    }
    Fill(c->snapshotNameBuffer, NameBuffer(mixer.snapshots), allocator);
    return c;
}

// The pointer carries the described local ID itself as its instance ID, so the object it names
// need not exist yet: the mixer can refer to groups and snapshots that are created and added after
// it.
template<class T>
PPtr<T> Reference(SInt64 localIdentifier)
{
    return PPtr<T>::FromInstanceID(int(localIdentifier));
}

template<class T>
void AddObject(SerializedFileWriter& writer, SInt64 localIdentifier, T& object)
{
    ObjectTransferTarget target(object);
    writer.AddObject(localIdentifier, T::kClassID, target);
}
} // namespace

bool WriteAudioMixer(const DescribedMixer& described, SerializedFileWriter& writer, std::string& error)
{
    if (FindClassInfo(AudioMixer::kClassID) == nullptr)
        RegisterAudioMixerClasses();
    ObjectPtr<AudioMixer> mixer(NewObject<AudioMixer>(kMemDefault, 0));
    mixer->ResetToDefaults();
    mixer->SetName(described.name.c_str());
    AudioMixerConstant* constant = CompileConstant(described, mixer->GetAllocator(), error);
    if (constant == nullptr)
        return false;
    mixer->SetConstant(constant);
    std::string reason;
    // Checks the graph as a whole, after the single values have passed, and so reports the mixer's
    // own line. It has to stay ahead of the first AddObject.
    if (!ValidateAudioMixerConstant(*constant, reason))
    {
        error = "line " + std::to_string(described.line) + ": mixer '" + described.name +
                "': its compiled graph is refused: " + reason;
        return false;
    }
    // The master is the first group, the same one that got parent -1 in the constant, so the
    // description needs at least one group.
    mixer->m_MasterGroup = Reference<AudioMixerGroup>(described.groups.front().localIdentifier);
    for (const DescribedMixerSnapshot& snapshot : described.snapshots)
        mixer->m_Snapshots.push_back(Reference<AudioMixerSnapshot>(snapshot.localIdentifier));
    // A start snapshot of 0 means none was named, and the first one described is taken; the list
    // must then not be empty.
    mixer->m_StartSnapshot = Reference<AudioMixerSnapshot>(
        described.startSnapshot != 0 ? described.startSnapshot : described.snapshots.front().localIdentifier);
    if (described.outputGroup != 0)
        mixer->m_OutputGroup = Reference<AudioMixerGroup>(described.outputGroup);
    mixer->m_EnableSuspend = described.enableSuspend;
    mixer->m_SuspendThreshold = described.suspendThreshold;
    AddObject(writer, described.localIdentifier, *mixer);

    for (size_t g = 0; g < described.groups.size(); ++g)
    {
        const DescribedMixerGroup& in = described.groups[g];
        ObjectPtr<AudioMixerGroup> group(NewObject<AudioMixerGroup>(kMemDefault, 0));
        group->SetName(in.name.c_str());
        group->m_AudioMixer = Reference<AudioMixer>(described.localIdentifier);
        // Kind and index are those used for the constant's groupGUIDs, so the object and its entry
        // there carry the same GUID. Change both places together; the snapshots below follow the
        // same rule with kind 3.
        group->m_GroupID = MixerGUID(described.localIdentifier, 1, g);
        // The description stores only parents, so the children are collected by a pass over all
        // groups and keep the order of their lines. The address test keeps a group that names
        // itself as parent from becoming its own child.
        for (const DescribedMixerGroup& child : described.groups)
            if (&child != &in && child.parent == in.localIdentifier)
                group->m_Children.push_back(Reference<AudioMixerGroup>(child.localIdentifier));
        AddObject(writer, in.localIdentifier, *group);
    }
    for (size_t s = 0; s < described.snapshots.size(); ++s)
    {
        const DescribedMixerSnapshot& in = described.snapshots[s];
        ObjectPtr<AudioMixerSnapshot> snapshot(NewObject<AudioMixerSnapshot>(kMemDefault, 0));
        snapshot->SetName(in.name.c_str());
        snapshot->m_AudioMixer = Reference<AudioMixer>(described.localIdentifier);
        snapshot->m_SnapshotID = MixerGUID(described.localIdentifier, 3, s);
        AddObject(writer, in.localIdentifier, *snapshot);
    }
    return true;
}

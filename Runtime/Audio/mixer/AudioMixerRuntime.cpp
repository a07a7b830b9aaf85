/*
 * Builds and tears down the playing form of a mixer: the sound kit's channel groups and effect
 * units, plus a record of flat arrays indexed like the constant's groups, effects and values.
 * Creation allocates the zeroed arrays, lets GraphBuilder wire the graph, then runs a first update
 * for the start snapshot. The units keep pointers into those arrays and the runtime keeps one to
 * the constant, so the constant must outlive the runtime and the units must be released before the
 * memory goes. A unit that cannot be made leaves a null entry, which the later steps skip.
 */
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Kits/Sound/ChannelGroup.h"
#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioEffectPlugin.h"
#include "Runtime/Audio/SoundKitErrors.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"

namespace
{
// `count` zero-filled elements from the allocator; null for none.
template<class T>
T* ZeroedArray(torvane::memory::Allocator& allocator, uint64_t count, uint64_t alignment = alignof(T))
{
    // A failed allocation also gives null, so callers have to look at the count to tell the two
    // apart. No constructors run: the element types must be valid as all zero bytes, as
    // GroupFaderState is.
    if (count == 0)
        return nullptr;
    void* memory = allocator.Allocate(count * sizeof(T), alignment);
    if (memory != nullptr)
        std::memset(memory, 0, count * sizeof(T));
    return static_cast<T*>(memory);
}

// A unit of one of the mixer's own effects, made through a transient host entry.
ksound::DSP* InstantiateInternalEffect(const char* name, ksound::System& system, void* effectData, float* sideChain)
{
    // The entry lives only for this call, while the unit lives on. effectData and sideChain point
    // into the runtime's arrays at each call here, so those must stay in place until the unit is
    // released.
    AudioEffectDefinition definition;
    FillInternalEffectDefinition(name, definition);
    AudioEffectPlugin* entry = AudioEffectPlugin::Create(definition, false);
    ksound::DSP* dsp = entry->CreateInstance(system, effectData, sideChain);
    AudioEffectPlugin::Destroy(entry);
    return dsp;
}

// The registered plug-in definition of that name, or null.
AudioEffectPlugin* FindPluginDefinition(const char* name)
{
    int count = 0;
    AudioEffectPlugin** plugins = RefreshEffectPlugins(&count);
    // The comparison is bounded by the size of the name field, so a name that fills it without a
    // terminator is not read past its end. The first match wins.
    for (int i = 0; i < count; ++i)
        if (std::strncmp(plugins[i]->GetDefinition().name, name, sizeof(AudioEffectDefinition::name)) == 0)
            return plugins[i];
    return nullptr;
}

// Type 0 takes the plug-in path too, though it has no entry in the plug-in name buffer.
bool IsPluginType(SInt32 type)
{
    return type >= kMixerEffectFirstPlugin || type == 0;
}

const char* PluginEffectName(const AudioMixerConstant& constant, SInt32 type)
{
    // Plug-in types count up from kMixerEffectFirstPlugin, so that value plus 2 takes the name at
    // index 2.
    return type >= kMixerEffectFirstPlugin ? MixerNameAt(constant.pluginEffectNameBuffer, UInt32(type - kMixerEffectFirstPlugin))
                                           : "";
}

// The smoothing coefficient of a mean square reaching 99 % of a step in 0.3 s.
float MeterSmoothing(int sampleRate)
{
    // After n frames a share of (1 - a)^n of a step is left, and this solves for 0.01 at n = 0.3
    // s. At 48000 Hz n is 14400 and a is about 0.00032. The power is so close to 1 that the
    // subtraction is done in double to keep its digits.
    return float(1.0 - std::pow(0.01, 1.0 / (0.3 * double(sampleRate))));
}

// Used once per runtime, on a record whose arrays are already allocated; it fills them in place
// and owns nothing itself.
class GraphBuilder
{
public:
    GraphBuilder(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, ksound::System& system)
        : c(constant), r(runtime), m_System(system)
    {
    }

    // The order matters. Side-chain buffers come before effects, because a unit gets its buffer at
    // creation and a send looks up its target's. Meters come after effects, because an embedded
    // fader cancels its group's meter. Dry paths need every unit in place to find its neighbours,
    // and the bypass is lifted last, so the mixer's own units do not process a half-wired graph.
    // If the pool cannot be allocated, the groups stay without effects and meters.
    void Build(torvane::memory::Allocator& allocator, bool enableSuspend)
    {
        CreateGroups();
        if (!AllocateSideChains(allocator))
            return;
        for (UInt32 k = 0; k < c.effects.size(); ++k)
            CreateEffect(k);
        CreateMeterUnits();
        BuildDryPaths();
        UnbypassAll();
        if (enableSuspend)
            MixerSuspensionMeter(r).flags |= kGroupFaderMeasureLevel;
    }

private:
    void CreateGroups()
    {
        CheckMixerKitCall(m_System.createChannelGroup("MuteGroup", &r.muteGroup));
        if (r.muteGroup)
            CheckMixerKitCall(r.muteGroup->setMute(true));
        // These defaults stand if the kit's query fails.
        int channels = 8;
        m_SampleRate = 48000;
        CheckMixerKitCall(m_System.getSoftwareFormat(&m_SampleRate, nullptr, &channels, nullptr, nullptr, nullptr));
        CheckMixerKitCall(m_System.getDSPBufferSize(&m_BufferLength, nullptr));
        // Room for one block in the output format: 1024 frames of 8 channels make 8192 floats. If
        // the buffer size query fails the length stays 0 and no receiver gets a slice.
        m_SliceLength = uint64_t(m_BufferLength) * uint64_t(channels);
        const float smoothing = MeterSmoothing(m_SampleRate);
        // Each group starts with its meter applying the gain. CreateEffect moves that flag to the
        // fader state when it meets an embedded fader, so one of the two states applies the gain
        // and never both.
        for (UInt32 i = 0; i < c.groups.size(); ++i)
        {
            // Meters smooth over 0.3 s, so an idle mixer suspends once its tail has died away.
            r.meterStates[i].flags |= kGroupFaderApplyGain;
            r.meterStates[i].smoothing = smoothing;
            r.faderStates[i].smoothing = smoothing;
            CheckMixerKitCall(m_System.createChannelGroup(MixerNameAt(c.groupNameBuffer, i), &r.groupChannelGroups[i]));
        }
        // Sources of muted groups are routed into this muted group, which hangs under the master
        // like the rest of the graph.
        if (r.muteGroup && r.groupChannelGroups[0])
            CheckMixerKitCall(r.muteGroup->addGroup(r.groupChannelGroups[0]));
        // Group 0 is the master and has no parent here. All groups were created in the loop
        // before, so a parent may have a higher index than its child.
        for (UInt32 i = 1; i < c.groups.size(); ++i)
            if (ksound::ChannelGroup* parent = r.groupChannelGroups[c.groups[i].parentConstantIndex])
                if (r.groupChannelGroups[i])
                    CheckMixerKitCall(parent->addGroup(r.groupChannelGroups[i]));
    }

    // Sends are not receivers: they own no slice and borrow their target's.
    bool IsSideChainReceiver(const EffectConstant& effect) const
    {
        if (effect.type == kMixerEffectDuckVolume || effect.type == kMixerEffectReceive)
            return true;
        if (!IsPluginType(effect.type))
            return false;
        const AudioEffectPlugin* plugin = FindPluginDefinition(PluginEffectName(c, effect.type));
        return plugin && (plugin->GetDefinition().flags & kAudioEffectSideChainTarget);
    }

    // Receivers beyond the constant's buffer count get no slice.
    bool AllocateSideChains(torvane::memory::Allocator& allocator)
    {
        const uint64_t slices = c.numSideChainBuffers;
        r.sideChainPool = ZeroedArray<float>(allocator, m_SliceLength * slices, 4);
        if (slices != 0 && m_SliceLength != 0 && r.sideChainPool == nullptr)
            return false;
        uint64_t next = 0;
        // Slices go out in effect order. With 8192 floats each, the third receiver's buffer starts
        // at float 16384. Effects without one keep the null from the zeroed array.
        for (UInt32 k = 0; k < c.effects.size() && next < slices && m_SliceLength != 0; ++k)
            if (IsSideChainReceiver(c.effects[k]))
                r.effectInstances[k].sideChainBuffer = r.sideChainPool + m_SliceLength * next++;
        return true;
    }

    void AddBypassed(ksound::DSP* dsp, UInt32 group)
    {
        if (!dsp)
            return;
        // Bypassed before it joins the group, because the mixer thread may run it as soon as it is
        // in the graph.
        CheckMixerKitCall(dsp->setBypass(true));
        if (ksound::ChannelGroup* channelGroup = r.groupChannelGroups[group])
            CheckMixerKitCall(channelGroup->addDSP(dsp, nullptr));
    }

    // kitType serves only the error message at the end. The early returns skip that message: a
    // send with nowhere to send is no failure, and a missing plug-in has already been reported.
    void CreateEffect(UInt32 k)
    {
        const EffectConstant& effect = c.effects[k];
        AudioMixerRuntime::EffectInstance& instance = r.effectInstances[k];
        const UInt32 g = effect.groupConstantIndex;
        int kitType = 1;
        switch (effect.type)
        {
        case kMixerEffectDuckVolume:
        case kMixerEffectReceive:
            instance.dsp = InstantiateInternalEffect(effect.type == kMixerEffectDuckVolume ? "Duck Volume" : "Receive",
                                                     m_System, &instance, instance.sideChainBuffer);
            AddBypassed(instance.dsp, g);
            break;
        case kMixerEffectSend:
        {
            const UInt32 target = effect.sendTargetEffectIndex;
            // Without a target buffer the send gets no unit. All slices were handed out before the
            // first effect was created, so a send may come before its target in the list.
            if (target == kMixerNoIndex || r.effectInstances[target].sideChainBuffer == nullptr)
                return;
            instance.sideChainBuffer = r.effectInstances[target].sideChainBuffer;
            instance.dsp = InstantiateInternalEffect("Send", m_System, &instance, instance.sideChainBuffer);
            AddBypassed(instance.dsp, g);
            break;
        }
        case kMixerEffectEmbeddedFader:
            instance.dsp = InstantiateInternalEffect("EmbeddedFader", m_System, &r.faderStates[g], nullptr);
            // The gain moves from the meter to this fader. With both flags set it would be applied
            // twice, and the cleared meter flag makes CreateMeterUnits skip the group.
            r.faderStates[g].flags |= kGroupFaderApplyGain;
            r.meterStates[g].flags &= ~kGroupFaderApplyGain;
            AddBypassed(instance.dsp, g);
            break;
        default:
            if (IsPluginType(effect.type))
            {
                if (!CreatePluginEffect(k))
                    return;
                kitType = 0;
            }
            else
            {
                kitType = effect.type < 0 ? 1 : effect.type;
                CreateKitEffect(instance, ksound::DSPType(kitType), g);
            }
        }
        if (!instance.dsp)
            ErrorString(FormatString("AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does "
                               "not seem to support it.\n",
                               kitType));
    }

    // Unlike the mixer's own units, a kit effect is added without a bypass and can run at once.
    void CreateKitEffect(AudioMixerRuntime::EffectInstance& instance, ksound::DSPType type, UInt32 g)
    {
        if (m_System.createDSPByType(type, &instance.dsp) != ksound::OK || !instance.dsp)
        {
            // Whatever a failed call left in the pointer is cleared, since later steps and the
            // teardown take any non-null unit as usable.
            instance.dsp = nullptr;
            ErrorString("Could not initialise internal audio effect");
            return;
        }
        if (ksound::ChannelGroup* channelGroup = r.groupChannelGroups[g])
            CheckMixerKitCall(channelGroup->addDSP(instance.dsp, nullptr));
    }

    // False when the plug-in is not registered (reported here, nothing more).
    bool CreatePluginEffect(UInt32 k)
    {
        static const char* const kMissing =
            "Audio effect %s could not be found. Check that the project contains the correct native audio plugin "
            "libraries and that the importer settings are set up correctly.";
        const EffectConstant& effect = c.effects[k];
        AudioMixerRuntime::EffectInstance& instance = r.effectInstances[k];
        const char* name = PluginEffectName(c, effect.type);
        AudioEffectPlugin* plugin = FindPluginDefinition(name);
        if (!plugin)
        {
            ErrorString(FormatString(kMissing, name));
            return false;
        }
        // The side-chain buffer is null unless the plug-in's definition marks it as a side-chain
        // target and a slice was left for it.
        instance.dsp = plugin->CreateInstance(m_System, nullptr, instance.sideChainBuffer);
        if (!instance.dsp)
            ErrorString(FormatString(kMissing, plugin->GetDefinition().name));
        else if (ksound::ChannelGroup* channelGroup = r.groupChannelGroups[effect.groupConstantIndex])
            CheckMixerKitCall(channelGroup->addDSP(instance.dsp, nullptr));
        // Also true when the instance could not be made; the caller then sees the null unit and
        // adds its own message.
        return true;
    }

    // Every group that applies its gain through its meter gets a "VUFader";
    // one with an "EmbeddedFader" gets none.
    void CreateMeterUnits()
    {
        for (UInt32 i = 0; i < c.groups.size(); ++i)
        {
            if (!(r.meterStates[i].flags & kGroupFaderApplyGain))
                continue;
            r.groupMeterUnits[i] = InstantiateInternalEffect("VUFader", m_System, &r.meterStates[i], nullptr);
            AddBypassed(r.groupMeterUnits[i], i);
        }
    }

    // Gives an effect with a wet mix a second path around it. In a chain A, E, B the connection
    // from E to B becomes the wet one, and a new connection from A straight to B the dry one, so
    // the two levels can be set apart. An effect without a unit gets wet level 0.
    void BuildDryPaths()
    {
        for (UInt32 k = 0; k < c.effects.size(); ++k)
        {
            const EffectConstant& effect = c.effects[k];
            AudioMixerRuntime::EffectInstance& instance = r.effectInstances[k];
            instance.wetConnection = instance.dryConnection = nullptr;
            instance.wetLevel = instance.dsp ? 1.0f : 0.0f;
            // The mixer's own three do their mixing inside their callbacks; a send reads its wet
            // level from the instance, not from a connection.
            if (!instance.dsp || effect.wetMixLevelIndex == kMixerNoIndex || effect.type == kMixerEffectDuckVolume ||
                effect.type == kMixerEffectReceive || effect.type == kMixerEffectSend)
                continue;
            ksound::DSP* feeder = nullptr;
            ksound::DSP* fed = nullptr;
            // If either neighbour cannot be read there is no dry path, and dryConnection stays
            // null.
            if (!CheckMixerKitCall(instance.dsp->getInput(0, &feeder, nullptr)) ||
                !CheckMixerKitCall(instance.dsp->getOutput(0, &fed, &instance.wetConnection)))
                continue;
            CheckMixerKitCall(fed->addInput(feeder, &instance.dryConnection));
        }
    }

    void UnbypassAll()
    {
        for (UInt32 k = 0; k < c.effects.size(); ++k)
            if (ksound::DSP* dsp = r.effectInstances[k].dsp)
                CheckMixerKitCall(dsp->setBypass(false));
        for (UInt32 i = 0; i < c.groups.size(); ++i)
            if (ksound::DSP* dsp = r.groupMeterUnits[i])
                CheckMixerKitCall(dsp->setBypass(false));
    }

    const AudioMixerConstant& c;
    AudioMixerRuntime& r;
    ksound::System& m_System;
    int m_SampleRate = 48000;
    unsigned m_BufferLength = 0;
    uint64_t m_SliceLength = 0;   // floats of one side-chain buffer
};

// On failure nothing is freed here: the caller passes the partly filled record to FreeRecord.
bool AllocateRecordArrays(const AudioMixerConstant& constant, AudioMixerRuntime& r,
                          torvane::memory::Allocator& allocator)
{
    const uint64_t groups = constant.groups.size();
    const uint64_t values = r.valueCount;
    r.faderStates = ZeroedArray<GroupFaderState>(allocator, groups);
    r.meterStates = ZeroedArray<GroupFaderState>(allocator, groups);
    r.groupChannelGroups = ZeroedArray<ksound::ChannelGroup*>(allocator, groups);
    r.groupMeterUnits = ZeroedArray<ksound::DSP*>(allocator, groups);
    r.groupMuteFlags = ZeroedArray<uint8_t>(allocator, groups);
    r.effectInstances = ZeroedArray<AudioMixerRuntime::EffectInstance>(allocator, constant.effects.size());
    r.fromValues = ZeroedArray<float>(allocator, values, 4);
    r.currentValues = ZeroedArray<float>(allocator, values, 4);
    r.appliedValues = ZeroedArray<float>(allocator, values, 4);
    r.changedFlags = ZeroedArray<uint8_t>(allocator, values);
    r.exposedOverrides = ZeroedArray<float>(allocator, constant.exposedParameterNames.size(), 4);
    // A null array is an error only when its count is not zero. The group arrays need no such
    // exception, since a constant without groups is refused earlier.
    const bool valuesMade = values == 0 || (r.fromValues && r.currentValues && r.appliedValues && r.changedFlags);
    return r.faderStates && r.meterStates && r.groupChannelGroups && r.groupMeterUnits && r.groupMuteFlags &&
           (constant.effects.empty() || r.effectInstances) && valuesMade &&
           (constant.exposedParameterNames.empty() || r.exposedOverrides);
}

// Also takes a record that was only partly filled, so some blocks can be null. The record was made
// by placement new, hence the explicit destructor call before its memory goes back to the same
// allocator.
void FreeRecord(AudioMixerRuntime* r, torvane::memory::Allocator& allocator)
{
    for (void* block : {static_cast<void*>(r->groupMuteFlags), static_cast<void*>(r->meterStates),
                        static_cast<void*>(r->faderStates), static_cast<void*>(r->groupChannelGroups),
                        static_cast<void*>(r->groupMeterUnits), static_cast<void*>(r->effectInstances),
                        static_cast<void*>(r->fromValues), static_cast<void*>(r->currentValues),
                        static_cast<void*>(r->appliedValues), static_cast<void*>(r->changedFlags),
                        static_cast<void*>(r->exposedOverrides), static_cast<void*>(r->sideChainPool)})
        allocator.Deallocate(block);
    r->~AudioMixerRuntime();
    allocator.Deallocate(r);
}
} // namespace

AudioMixerRuntime* CreateAudioMixerRuntime(const AudioMixerConstant& constant, ksound::System* system,
                                           torvane::memory::Allocator& allocator, int startSnapshot,
                                           bool enableSuspend)
{
    if (system == nullptr || constant.groups.empty() || constant.snapshots.empty())
        return nullptr;
    // An index out of range is clamped: with 3 snapshots, 7 becomes 2 and -1 becomes 0. The test
    // for an empty list above keeps the upper bound from being -1.
    int snapshot = std::min(startSnapshot, int(constant.snapshots.size()) - 1);
    snapshot = std::max(snapshot, 0);
    void* memory = allocator.Allocate(sizeof(AudioMixerRuntime), 8);
    if (memory == nullptr)
        return nullptr;
    AudioMixerRuntime* runtime = new (memory) AudioMixerRuntime();
    runtime->valueCount = MixerValueCount(constant);
    runtime->constant = &constant;
    if (!AllocateRecordArrays(constant, *runtime, allocator))
    {
        FreeRecord(runtime, allocator);
        return nullptr;
    }
    // Build reports no result: kit and effect failures are logged, and the mixer still gets its
    // runtime with whatever could be made.
    GraphBuilder(constant, *runtime, *system).Build(allocator, enableSuspend);
    runtime->currentSnapshot = snapshot;
    // No finite value equals minus infinity, so none of the parameters counts as applied yet. The
    // zero left by the allocation could be mistaken for a real setting.
    for (uint64_t i = 0; i < runtime->valueCount; ++i)
        runtime->appliedValues[i] = -std::numeric_limits<float>::infinity();
    for (UInt32 p = 0; p < constant.exposedParameterNames.size(); ++p)
        runtime->exposedOverrides[p] = -std::numeric_limits<float>::infinity();
    // Progress 1 with duration 0 means that no transition is under way.
    runtime->transitionProgress = 1.0f;
    runtime->transitionDuration = 0.0f;
    // Gives the blend source defined values from the first snapshot, whichever one is the start.
    // Each snapshot must hold at least valueCount values.
    std::copy_n(constant.snapshots[0].values.data(), runtime->valueCount, runtime->fromValues);
    // Runs with no time elapsed, so the caller gets a runtime that has already been through one
    // update.
    UpdateAudioMixerRuntime(constant, *runtime, system, 0.0f, 10000.0f);
    return runtime;
}

// Needs the constant the runtime was made from, since its counts bound the loops over the arrays.
// Units and groups are released first and the memory is freed last, because the units' callbacks
// on the mixer thread read fader states, effect instances and side-chain buffers in it.
void DestroyAudioMixerRuntime(AudioMixerRuntime* runtime, const AudioMixerConstant& constant, ksound::System* system,
                              torvane::memory::Allocator& allocator)
{
    if (runtime == nullptr)
        return;
    for (UInt32 k = 0; k < constant.effects.size(); ++k)
        if (ksound::DSP* dsp = runtime->effectInstances[k].dsp)
            CheckMixerKitCall(dsp->release());
    for (UInt32 i = 0; i < constant.groups.size(); ++i)
    {
        if (ksound::DSP* meter = runtime->groupMeterUnits[i])
            CheckMixerKitCall(meter->release());
        if (ksound::ChannelGroup* group = runtime->groupChannelGroups[i])
            CheckMixerKitCall(group->release());
    }
    if (runtime->muteGroup)
        CheckMixerKitCall(runtime->muteGroup->release());
    // The system may already be gone, in which case only the update is left out.
    if (system)
        CheckMixerKitCall(system->update());
    FreeRecord(runtime, allocator);
}

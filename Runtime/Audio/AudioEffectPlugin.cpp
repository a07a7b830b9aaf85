/*
 * Runs effects given as AudioEffectDefinition records as custom units of the sound kit.
 * CreateInstance allocates a HostedEffectState and passes it to the kit as the unit's user data;
 * the unit callbacks fetch it back through StateOf and call the matching function of the
 * definition. An entry and its units share one reference-counted AudioEffectDescription, freed by
 * the last holder to let go. RefreshEffectPlugins keeps the manager's entries in step with the
 * plug-ins by marking the names still offered, adding new ones and destroying the rest.
 */
#include "Runtime/Audio/AudioEffectPlugin.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

// The kit's unit description shared by all units of one definition, with
// the host's own copies of the definition's parameter records and texts.
class AudioEffectDescription
{
public:
    explicit AudioEffectDescription(const AudioEffectDefinition& definition);

    void AddReference() { m_References.fetch_add(1); }
    void Release()
    {
        // fetch_sub returns the count from before the subtraction, so 1 means the last holder has
        // just let go. The count starts at 1 for the creating entry; one unit makes it 2, and
        // whichever of the two goes second deletes the object.
        if (m_References.fetch_sub(1) == 1)
            KYVEX_DELETE(this, kMemAudio);
    }

    // Shared by the units, yet its userdata field is rewritten by each CreateInstance just before
    // createDSP, so two creations from one entry must not overlap.
    ksound::DSPDescription kitDescription = {};
    AudioEffectDefinition definition;

private:
    std::atomic<int> m_References{1};
    // Backing storage for pointers held elsewhere: definition.parameterDefinitions points into
    // m_Parameters, kitDescription.paramdesc into m_KitParameters, and the description pointers of
    // both into m_ParameterTexts. Changing these vectors after the constructor, or copying the
    // object, would leave those pointers dangling or aimed at another object.
    std::vector<AudioEffectParameterDefinition> m_Parameters;
    std::vector<ksound::DSPParameterDesc> m_KitParameters;
    std::vector<std::string> m_ParameterTexts;
};

// One unit's state: the record the effect sees, then the host's part.
struct HostedEffectState : AudioEffectState
{
    // The node is built with its own state's address, which lets Destroy get from a list node to
    // the unit.
    ListNode<HostedEffectState> instanceLink{this};
    AudioEffectDescription* description = nullptr;   // one counted reference
    // Set once createDSP has returned, so it is still null while OnCreate runs.
    ksound::DSP* unit = nullptr;
};

// One static object, built on the first call; RefreshFromHost reads it, and CreateInstance stores
// its address in each state.
AudioHostState& GetAudioHostState()
{
    static AudioHostState state = {};
    return state;
}

namespace
{
constexpr int kEffectCallbackFailed = ksound::ERR_UNSUPPORTED;

// The unit's state, from its user data: a kit failure as it came, a unit
// without one as an invalid handle.
ksound::Result StateOf(ksound::DSPState* kitState, HostedEffectState** state)
{
    void* userData = nullptr;
    if (ksound::Result result = kitState->instance->getUserData(&userData); result != ksound::OK)
        return result;
    if (!userData)
        return ksound::ERR_INVALID_HANDLE;
    *state = static_cast<HostedEffectState*>(userData);
    return ksound::OK;
}

// An effect reports success as 0; any other number is folded into one kit error, so the effect's
// own code does not reach the kit.
ksound::Result EffectResult(int result)
{
    return result == 0 ? ksound::OK : ksound::Result(kEffectCallbackFailed);
}

// The host values every create and process starts from.
void RefreshFromHost(AudioEffectState& state)
{
    AudioHostState& host = GetAudioHostState();
    const uint32_t hostBits = kAudioHostSoundRunning | kAudioHostPlayerPaused;
    // Replaces just the two host bits and keeps the state's own ones. If the player was paused and
    // no longer is, the pause bit drops out while a side-chain target bit set by CreateInstance
    // stays.
    state.flags = (state.flags & ~hostBits) | (LoadHostValue(host.flags) & hostBits);
    state.currentDSPTick = LoadHostValue(host.dspTick);
    state.sampleRate = LoadHostValue(host.sampleRate);
    state.dspBufferLength = LoadHostValue(host.dspBufferLength);
}

bool IsSpatializer(const AudioEffectDefinition& definition)
{
    return (definition.flags & kAudioEffectSpatializer) != 0;
}

AudioSpatializerData* NewSpatializerData()
{
    auto* data = KYVEX_NEW(AudioSpatializerData, kMemAudio)();
    std::memset(data, 0, sizeof *data);
    for (int i = 0; i < 4; ++i)
    {
        // Steps of 5 hit elements 0, 5, 10 and 15, the diagonal of a 4x4 matrix, so both matrices
        // start as identity over the zeroed record.
        data->listenerMatrix[i * 5] = 1.0f;
        data->sourceMatrix[i * 5] = 1.0f;
    }
    return data;
}

// Undoes what CreateInstance and OnCreate set up, and serves both OnRelease and a failed creation.
// The state goes last because the other steps read it. The description may die here with its last
// reference, so callers must not use the definition afterwards.
void FreeState(HostedEffectState* state)
{
    if (state->spatializerData)
        KYVEX_DELETE(state->spatializerData, kMemAudio);
    state->instanceLink.RemoveFromList();
    state->description->Release();
    KYVEX_DELETE(state, kMemAudio);
}

ksound::Result OnCreate(ksound::DSPState* kitState)
{
    HostedEffectState* state = nullptr;
    if (ksound::Result result = StateOf(kitState, &state); result != ksound::OK)
        return result;
    // Host values and the spatializer record are filled in before the effect's own create
    // callback, which may read them.
    RefreshFromHost(*state);
    const AudioEffectDefinition& definition = state->description->definition;
    // CreateInstance reads this record as soon as createDSP returns, in order to hand it to its
    // caller.
    if (IsSpatializer(definition))
        state->spatializerData = NewSpatializerData();
    kitState->plugindata = state;
    return definition.create ? EffectResult(definition.create(state)) : ksound::OK;
}

ksound::Result OnRelease(ksound::DSPState* kitState)
{
    HostedEffectState* state = nullptr;
    if (ksound::Result result = StateOf(kitState, &state); result != ksound::OK)
        return result;
    // Cut the link before anything is freed: a callback arriving later then gets an invalid handle
    // from StateOf instead of a pointer to a deleted state.
    kitState->instance->setUserData(nullptr);
    const AudioEffectDefinition& definition = state->description->definition;
    // The result is kept in a local because FreeState may delete the description that `definition`
    // refers to.
    const int effectResult = definition.release ? definition.release(state) : 0;
    FreeState(state);
    return EffectResult(effectResult);
}

ksound::Result OnReset(ksound::DSPState* kitState)
{
    HostedEffectState* state = nullptr;
    if (ksound::Result result = StateOf(kitState, &state); result != ksound::OK)
        return result;
    const AudioEffectDefinition& definition = state->description->definition;
    // A definition may leave a callback null; here and in the position and parameter callbacks
    // that counts as success.
    return definition.reset ? EffectResult(definition.reset(state)) : ksound::OK;
}

ksound::Result OnSetPosition(ksound::DSPState* kitState, unsigned position)
{
    HostedEffectState* state = nullptr;
    if (ksound::Result result = StateOf(kitState, &state); result != ksound::OK)
        return result;
    const AudioEffectDefinition& definition = state->description->definition;
    return definition.setPosition ? EffectResult(definition.setPosition(state, position)) : ksound::OK;
}

ksound::Result OnSetParameter(ksound::DSPState* kitState, int index, float value)
{
    HostedEffectState* state = nullptr;
    if (ksound::Result result = StateOf(kitState, &state); result != ksound::OK)
        return result;
    const AudioEffectDefinition& definition = state->description->definition;
    return definition.setFloatParameter ? EffectResult(definition.setFloatParameter(state, index, value))
                                        : ksound::OK;
}

ksound::Result OnGetParameter(ksound::DSPState* kitState, int index, float* value, char* valueText)
{
    HostedEffectState* state = nullptr;
    if (ksound::Result result = StateOf(kitState, &state); result != ksound::OK)
        return result;
    const AudioEffectDefinition& definition = state->description->definition;
    return definition.getFloatParameter ? EffectResult(definition.getFloatParameter(state, index, value, valueText))
                                        : ksound::OK;
}

ksound::Result OnProcess(ksound::DSPState* kitState, float* inBuffer, float* outBuffer, unsigned length,
                         int inChannels, int outChannels)
{
    HostedEffectState* state = nullptr;
    if (ksound::Result result = StateOf(kitState, &state); result != ksound::OK)
        return result;
    RefreshFromHost(*state);
    // Samples are interleaved, so 1024 frames of 2 channels make 2048 floats to clear.
    const size_t floats = size_t(length) * size_t(inChannels);
    float* sideChain = (state->flags & kAudioEffectStateSideChainTarget) ? state->sideChainBuffer : nullptr;
    // A side-chain target whose unit skipped blocks must not mix what its
    // senders wrote long ago: the buffer starts this block cleared.
    const bool blocksSkipped = state->currentDSPTick - state->previousDSPTick != length;
    if (sideChain && blocksSkipped)
        std::fill(sideChain, sideChain + floats, 0.0f);
    const AudioEffectDefinition& definition = state->description->definition;
    const int effectResult =
        definition.process ? definition.process(state, inBuffer, outBuffer, length, inChannels, outChannels) : 0;
    // Without a gap the buffer is cleared after the effect has read it, ready for the next block.
    // With length 1024 and a previous tick of 4096, a current tick of 5120 differs by 1024 and
    // clears here; 7168 differs by 3072 and was cleared above.
    if (sideChain && !blocksSkipped)
        std::fill(sideChain, sideChain + floats, 0.0f);
    // Updated last, so that both the gap test and the effect's process callback still see the tick
    // of the previous processed block.
    state->previousDSPTick = state->currentDSPTick;
    return EffectResult(effectResult);
}
} // namespace

AudioEffectDescription::AudioEffectDescription(const AudioEffectDefinition& source) : definition(source)
{
    // Without a parameter array the count is taken as 0, whatever parameterCount says.
    const size_t count = source.parameterDefinitions ? source.parameterCount : 0;
    m_Parameters.assign(source.parameterDefinitions, source.parameterDefinitions + count);
    // Reserving up front keeps the strings in place. If the vector grew during the loop, the
    // strings would move and c_str() pointers already stored could dangle, short strings being
    // commonly held inside the string object.
    m_ParameterTexts.reserve(count);
    for (AudioEffectParameterDefinition& parameter : m_Parameters)
    {
        m_ParameterTexts.emplace_back(parameter.description ? parameter.description : "");
        parameter.description = m_ParameterTexts.back().c_str();
        ksound::DSPParameterDesc kit = {};
        kit.min = parameter.minimum;
        kit.max = parameter.maximum;
        kit.defaultval = parameter.defaultValue;
        std::memcpy(kit.name, parameter.name, sizeof kit.name);
        std::memcpy(kit.label, parameter.unit, sizeof kit.label);
        kit.description = parameter.description;
        m_KitParameters.push_back(kit);
    }
    // Turns the copied definition from the caller's array to the host's own. This waits until the
    // loop is over, as does paramdesc below, because m_KitParameters may reallocate while it
    // grows.
    definition.parameterDefinitions = m_Parameters.empty() ? nullptr : m_Parameters.data();
    definition.parameterCount = uint32_t(count);

    std::memcpy(kitDescription.name, source.name, sizeof kitDescription.name);
    // A name that fills the whole array has no terminator, so its last character is given up for
    // one.
    kitDescription.name[sizeof kitDescription.name - 1] = '\0';
    kitDescription.channels = 0;
    kitDescription.create = OnCreate;
    kitDescription.release = OnRelease;
    kitDescription.reset = OnReset;
    kitDescription.read = OnProcess;
    kitDescription.setposition = OnSetPosition;
    kitDescription.numparameters = int(count);
    kitDescription.paramdesc = m_KitParameters.empty() ? nullptr : m_KitParameters.data();
    kitDescription.setparameter = OnSetParameter;
    kitDescription.getparameter = OnGetParameter;
}

AudioEffectPlugin* AudioEffectPlugin::Create(const AudioEffectDefinition& definition, bool trackInstances)
{
    auto* entry = KYVEX_NEW(AudioEffectPlugin, kMemAudio)();
    entry->m_Description = KYVEX_NEW(AudioEffectDescription, kMemAudio)(definition);
    // A null m_Instances is what marks a transient entry; CreateInstance, Destroy and
    // GetInstanceCount all test for it.
    if (trackInstances)
        entry->m_Instances = KYVEX_NEW(List<HostedEffectState>, kMemAudio)();
    return entry;
}

void AudioEffectPlugin::Destroy(AudioEffectPlugin* entry)
{
    if (entry->m_Instances)
    {
        // Each release runs OnRelease, which unlinks and frees its state.
        while (ListNode<HostedEffectState>* node = entry->m_Instances->front())
        {
            ksound::DSP* unit = node->GetData()->unit;
            if (unit->release() != ksound::OK)
                node->RemoveFromList();
        }
        KYVEX_DELETE(entry->m_Instances, kMemAudio);
    }
    // Drops the entry's reference alone. For a transient entry with one live unit the count goes
    // from 2 to 1, and the unit's FreeState later brings it to 0.
    entry->m_Description->Release();
    KYVEX_DELETE(entry, kMemAudio);
}

ksound::DSP* AudioEffectPlugin::CreateInstance(ksound::System& system, void* effectData, float* sideChainBuffer,
                                               AudioSpatializerData** spatializerData)
{
    auto* state = KYVEX_NEW(HostedEffectState, kMemAudio)();
    // The size of the part the effect knows about; the host's fields behind it are not counted.
    state->recordSize = sizeof(AudioEffectState);
    state->effectData = effectData;
    state->sideChainBuffer = sideChainBuffer;
    state->hostState = &GetAudioHostState();
    state->interfaceVersion = kAudioEffectInterfaceVersion;
    state->description = m_Description;
    // Taken before createDSP, since FreeState gives it back on the failure path too.
    m_Description->AddReference();
    // The definition's flag is translated into the state's flag once, here; OnProcess tests the
    // state's.
    if (m_Description->definition.flags & kAudioEffectSideChainTarget)
        state->flags |= kAudioEffectStateSideChainTarget;
    if (m_Instances)
        m_Instances->push_back(state->instanceLink);
    // The kit copies the description into the unit, user data included:
    // every unit keeps its own state.
    m_Description->kitDescription.userdata = state;
    ksound::DSP* unit = nullptr;
    if (system.createDSP(&m_Description->kitDescription, &unit) != ksound::OK || !unit)
    {
        FreeState(state);
        return nullptr;
    }
    state->unit = unit;
    // For an effect that is no spatializer the caller's pointer is left untouched, so the caller
    // should initialise it.
    if (spatializerData && state->spatializerData)
        *spatializerData = state->spatializerData;
    return unit;
}

const AudioEffectDefinition& AudioEffectPlugin::GetDefinition() const
{
    // This is the description's own copy, and the reference stays good while the entry lives.
    return m_Description->definition;
}

size_t AudioEffectPlugin::GetInstanceCount() const
{
    return m_Instances ? m_Instances->size_slow() : 0;
}

namespace
{
NativeAudioPluginQuery gNativePlugins;
} // namespace

void SetNativeAudioPluginQuery(const NativeAudioPluginQuery& query)
{
    // Takes effect at the next refresh; entries already made stay until then.
    gNativePlugins = query;
}

AudioEffectPlugin** RefreshEffectPlugins(int* count)
{
    *count = 0;
    AudioManager* manager = GetAudioManagerPtr();
    if (!manager || manager->m_DisableAudio)
        return nullptr;
    std::vector<AudioEffectPlugin*>& entries = manager->GetPluginDefinitions();
    // Clear the marks first: an entry still unmarked after the plug-ins have been asked is
    // destroyed below.
    for (AudioEffectPlugin* entry : entries)
        entry->seen = false;
    // With no query functions set nothing is offered, so the refresh empties the registry.
    const int plugins = gNativePlugins.getPluginCount ? gNativePlugins.getPluginCount() : 0;
    for (int plugin = 0; plugin < plugins && gNativePlugins.queryAudioEffects; ++plugin)
    {
        void* array = nullptr;
        const int definitions = gNativePlugins.queryAudioEffects(plugin, &array);
        auto* offered = static_cast<AudioEffectDefinition**>(array);
        for (int i = 0; offered && i < definitions; ++i)
        {
            const AudioEffectDefinition* definition = offered[i];
            if (!definition)
                continue;
            // The search also covers entries added earlier in this pass, so a name offered twice
            // gives one entry. A known name keeps the definition copied when its entry was made.
            // The length bound copes with names that fill their array.
            const auto same = std::find_if(entries.begin(), entries.end(), [&](AudioEffectPlugin* entry) {
                return std::strncmp(entry->GetDefinition().name, definition->name, sizeof definition->name) == 0;
            });
            if (same != entries.end())
                (*same)->seen = true;
            else
            {
                entries.push_back(AudioEffectPlugin::Create(*definition, true));
                entries.back()->seen = true;
            }
        }
    }
    for (size_t i = 0; i < entries.size();)
    {
        if (entries[i]->seen)
        {
            ++i;
            continue;
        }
        // The last entry fills the gap and i stays put, so the moved entry is tested next. With A,
        // B, C and B unseen, the list becomes A, C and C is looked at in slot 1. The order of
        // entries is therefore not kept.
        AudioEffectPlugin::Destroy(entries[i]);
        entries[i] = entries.back();
        entries.pop_back();
    }
    *count = int(entries.size());
    // Points into the manager's vector, so it holds until that vector next changes.
    return entries.empty() ? nullptr : entries.data();
}

void GetSpatializerPlugins(std::vector<AudioEffectPlugin*>& out)
{
    int count = 0;
    AudioEffectPlugin** entries = RefreshEffectPlugins(&count);
    // Appends without clearing `out`; the pointers are good until a refresh destroys their
    // entries.
    for (int i = 0; i < count; ++i)
        if (IsSpatializer(entries[i]->GetDefinition()))
            out.push_back(entries[i]);
}

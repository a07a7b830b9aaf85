// What a mixer offers the audio system: its runtime on demand, snapshots and
// exposed parameters by name, mute and solo, output routing and waking.
#include <limits>
#include <unordered_set>

#include "Kits/Sound/ChannelGroup.h"
#include "Kits/Sound/Dsp.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioPluginInterface.h"
#include "Runtime/Audio/SoundKitErrors.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"

namespace
{
// Every slot of a new runtime's exposedOverrides starts at this same value, so writing it here
// puts a parameter back to its state before any SetFloat.
constexpr float kNoOverride = -std::numeric_limits<float>::infinity();

// A missing manager counts as disabled. Code that has passed this test can therefore call
// GetAudioManager() without a check of its own.
bool AudioDisabled()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return !manager || manager->m_DisableAudio;
}

// Each group's effective mute, which silences the sources routed to it.
// With any solo, a group plays when it or an ancestor is soloed, so the
// ancestors of a soloed group (the master among them) are muted too: a
// source played straight into them is not heard. Without any solo, a group
// is muted when it or an ancestor is muted.
struct GroupMutes
{
    std::vector<bool> muted;
    // Groups the soloed signal runs through on its way out: their effects
    // still carry it, so their plug-ins are not told they are muted.
    std::vector<bool> carriesSolo;
};

// Example with groups 0 (master), 1 (child of 0) and 2 (child of 1), where only 1 is soloed: the
// walks from 1 and 2 find the solo and the one from 0 does not, so muted is {true, false, false}
// and carriesSolo is {true, false, false}. Once anything is soloed the mute flags are not read at
// all, so a group both muted and soloed plays.
GroupMutes EffectiveMutes(const AudioMixerConstant& constant)
{
    const UInt32 count = constant.groups.size();
    bool anySolo = false;
    for (const GroupConstant& group : constant.groups)
        anySolo = anySolo || group.solo;
    GroupMutes mutes{std::vector<bool>(count, false), std::vector<bool>(count, false)};
    for (UInt32 g = 0; g < count; ++g)
    {
        bool found = false;
        // The walk starts at the group itself and ends at a negative parent index, so it relies on
        // the parent chain having no cycle.
        for (SInt32 at = SInt32(g); at >= 0 && !found; at = constant.groups[UInt32(at)].parentConstantIndex)
            found = anySolo ? constant.groups[UInt32(at)].solo : constant.groups[UInt32(at)].mute;
        mutes.muted[g] = anySolo ? !found : found;
        // Starts at the parent: a soloed group is marked only when another soloed group lies below
        // it.
        if (anySolo && constant.groups[g].solo)
            for (SInt32 at = constant.groups[g].parentConstantIndex; at >= 0; at = constant.groups[UInt32(at)].parentConstantIndex)
                mutes.carriesSolo[UInt32(at)] = true;
    }
    return mutes;
}
} // namespace

// The constant is generated on first use and then kept; a null result is tried again on the next
// call. A new constant drops the old verdict, so ConstantIsUsable checks it afresh.
AudioMixerConstant* AudioMixer::TakeConstant()
{
    if (!m_MixerConstant)
    {
        m_MixerConstant = GenerateConstant();
        m_Validation = Validation::kUnchecked;
    }
    return m_MixerConstant;
}

// The verdict is kept, so a refused constant is reported once and not on every Update, which comes
// through here each time while there is no runtime.
bool AudioMixer::ConstantIsUsable()
{
    if (m_Validation == Validation::kUnchecked)
    {
        std::string reason;
        const bool valid = m_MixerConstant && ValidateAudioMixerConstant(*m_MixerConstant, reason);
        m_Validation = valid ? Validation::kValid : Validation::kRefused;
        if (!valid)
            ErrorStringObject(FormatString("The mixer data of AudioMixer %s is invalid (%s); the mixer gets no runtime.",
                                           GetName(), reason.c_str()),
                              GetInstanceID());
    }
    return m_Validation == Validation::kValid;
}

// False while audio is disabled, even if a runtime already exists. m_Runtime is set before the
// hook and the two Apply calls because those act on it, and because a call that comes back in
// through the rerouting then returns at once instead of building a second graph.
bool AudioMixer::EnsureRuntime()
{
    if (AudioDisabled())
        return false;
    if (m_Runtime)
        return true;
    AudioMixerConstant* constant = TakeConstant();
    if (!constant || !ConstantIsUsable())
        return false;
    const int start = GetStartSnapshotIndex();
    m_Runtime = CreateAudioMixerRuntime(*constant, GetAudioManager().GetFMODSystem(), m_Allocator, start,
                                        m_EnableSuspend);
    if (!m_Runtime)
        return false;
    OnRuntimeCreated();
    ApplyMuteSolo();
    ApplyEffectBypass();
    return true;
}

// For calls that cannot do their work without a runtime. Disabled audio fails quietly; any other
// failure is logged.
bool AudioMixer::NeedRuntime()
{
    if (AudioDisabled())
        return false;
    if (EnsureRuntime())
        return true;
    ErrorString("Mixer is not initialized");
    return false;
}

// The constant gives the array sizes for the teardown, so it has to outlive the runtime. Without a
// manager the system is null and the teardown skips the kit's update.
void AudioMixer::ReleaseRuntime()
{
    if (!m_Runtime)
        return;
    const AudioManager* manager = GetAudioManagerPtr();
    DestroyAudioMixerRuntime(m_Runtime, *m_MixerConstant, manager ? manager->GetFMODSystem() : nullptr, m_Allocator);
    m_Runtime = nullptr;
}

// Needs the constant but no runtime, since EnsureRuntime asks for the start index before there is
// one. An unknown name is logged and also gives 0, so the result can always be used as an index.
int AudioMixer::GetSnapshotIndex(AudioMixerSnapshot* snapshot)
{
    const AudioMixerConstant* constant = TakeConstant();
    if (!constant || !snapshot)
        return 0;   // a reference to no loaded snapshot means the first
    const int index = FindSnapshotIndex(*constant, snapshot->GetName());
    if (index >= 0)
        return index;
    ErrorString(FormatString("Snapshot name does not exist: %s", snapshot->GetName()));
    return 0;
}

int AudioMixer::GetStartSnapshotIndex()
{
    return GetSnapshotIndex(m_StartSnapshot.Resolve());
}

void AudioMixer::SetCurrentSnapshot(AudioMixerSnapshot* snapshot)
{
    if (!NeedRuntime())
        return;
    SetTargetSnapshot(*m_Runtime, GetSnapshotIndex(snapshot), 0.0f);
    OnSnapshotSwitched(snapshot);
}

// Dereferences the runtime and the constant unchecked: callers must have passed NeedRuntime first,
// as SetFloat and ClearFloat do.
bool AudioMixer::SetOverride(const char* name, float value)
{
    const int index = FindExposedParameterIndex(*m_MixerConstant, name);
    if (index < 0)
    {
        WarningStringObject(FormatString("Exposed name does not exist: %s", name), GetInstanceID());
        return false;
    }
    m_Runtime->exposedOverrides[index] = value;
    return true;
}

bool AudioMixer::SetFloat(const char* name, float value)
{
    if (!NeedRuntime() || !AllowsOverrides())
        return false;
    return SetOverride(name, value);
}

// Unlike SetFloat, this does not ask AllowsOverrides, so an override can be removed even when new
// ones are refused.
bool AudioMixer::ClearFloat(const char* name)
{
    return NeedRuntime() && SetOverride(name, kNoOverride);
}

// Makes no runtime just to clear it, as a new one starts without overrides.
void AudioMixer::ClearAllFloats()
{
    if (!m_Runtime)
        return;
    for (UInt32 p = 0; p < m_MixerConstant->exposedParameterNames.size(); ++p)
        m_Runtime->exposedOverrides[p] = kNoOverride;
}

void AudioMixer::ResetToStartSnapshot()
{
    ClearAllFloats();
    SetCurrentSnapshot(m_StartSnapshot.Resolve());
}

// The group's flag decides where GetGroupChannelGroup sends its sources; the state flag only tells
// plug-ins about it. With markPlugIns false the plug-in bit is cleared even though the group is
// muted, because a soloed signal from below still passes through its effects.
void AudioMixer::SetGroupMuted(int group, bool muted, bool markPlugIns)
{
    m_Runtime->groupMuteFlags[group] = muted;
    muted = muted && markPlugIns;
    for (UInt32 k = 0; k < m_MixerConstant->effects.size(); ++k)
    {
        const EffectConstant& effect = m_MixerConstant->effects[k];
        ksound::DSP* dsp = m_Runtime->effectInstances[k].dsp;
        void* userData = nullptr;
        // Units from CreateKitEffect are given no user data there, so the null test leaves them
        // out.
        if (SInt32(effect.groupConstantIndex) != group || effect.type < 0 || !dsp ||
            dsp->getUserData(&userData) != ksound::OK || !userData)
            continue;
        // A plug-in unit's user data is its host state, an AudioEffectState.
        AudioEffectState* state = static_cast<AudioEffectState*>(userData);
        state->flags = muted ? state->flags | kAudioEffectStateMuted : state->flags & ~kAudioEffectStateMuted;
    }
}

// To be called after any change of mute or solo in the constant. The flags are written before the
// sources are rerouted, since GetGroupChannelGroup reads them to choose between the group and the
// mute group.
void AudioMixer::ApplyMuteSolo()
{
    if (m_Runtime && m_MixerConstant)
    {
        const GroupMutes mutes = EffectiveMutes(*m_MixerConstant);
        for (size_t g = 0; g < mutes.muted.size(); ++g)
            SetGroupMuted(int(g), mutes.muted[g], !mutes.carriesSolo[g]);
    }
    if (!AudioDisabled())
        GetAudioManager().RerouteAllSources();
}

void AudioMixer::ApplyEffectBypass()
{
    if (m_Runtime)
        ApplyEffectBypassStates(*m_MixerConstant, *m_Runtime);
}

AudioMixer* AudioMixer::GetOutputMixer() const
{
    const AudioMixerGroup* group = m_OutputGroup.Resolve();
    return group ? group->m_AudioMixer.Resolve() : nullptr;
}

// Example: A outputs to B, B to C and C back to B. Asked of A, the walk meets B twice and gives
// false; asked of B, it returns to its start and gives true.
bool AudioMixer::OutputChainLoops() const
{
    std::unordered_set<const AudioMixer*> visited{this};
    for (const AudioMixer* mixer = GetOutputMixer(); mixer; mixer = mixer->GetOutputMixer())
    {
        if (mixer == this)
            return true;
        if (!visited.insert(mixer).second)
            return false;   // a loop further down, which its own mixers refuse
    }
    return false;
}

// The device output is the default target and stays in place when the output group cannot be used.
// Asking the other mixer for its channel group creates that mixer's runtime if needed, and yields
// its mute group when the chosen group is muted, which silences this whole mixer.
void AudioMixer::ConnectOutput()
{
    if (!NeedRuntime())
        return;
    ksound::ChannelGroup* target = GetAudioManager().GetChannelGroup_FX_UseVolume();
    if (const AudioMixerGroup* group = m_OutputGroup.Resolve())
    {
        AudioMixer* mixer = group->m_AudioMixer.Resolve();
        // An output chain that comes back here would feed the graph into itself.
        ksound::ChannelGroup* found =
            mixer && !OutputChainLoops() ? mixer->GetGroupChannelGroup(group->m_GroupID) : nullptr;
        if (found)
            target = found;
        else
            ErrorString(FormatString(
                "Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.", GetName()));
    }
    ksound::ChannelGroup* master = m_Runtime ? m_Runtime->groupChannelGroups[0] : nullptr;
    if (target && master)
        CheckMixerKitCall(target->addGroup(master));
}

// The answer holds only until the next mute or solo change, so it should be asked for again rather
// than stored.
ksound::ChannelGroup* AudioMixer::GetGroupChannelGroup(const GUID& groupID)
{
    if (!NeedRuntime())
        return nullptr;
    const int index = FindGroupIndexByGUID(*m_MixerConstant, groupID);
    if (index < 0)
        return nullptr;
    return m_Runtime->groupMuteFlags[index] ? m_Runtime->muteGroup : m_Runtime->groupChannelGroups[index];
}

// This mixer's output runs through each mixer further along, so all of them are woken, with
// runtimes made on the way. The visited set ends the walk on a looping chain.
void AudioMixer::WakeOutputChain()
{
    std::unordered_set<const AudioMixer*> visited;
    for (AudioMixer* mixer = this; mixer && visited.insert(mixer).second; mixer = mixer->GetOutputMixer())
    {
        if (!mixer->NeedRuntime())
            return;
        SetMixerSuspended(*mixer->m_Runtime, false);
    }
}

void AudioMixer::Update(float deltaTime)
{
    if (AudioDisabled())
        return;
    if (!EnsureRuntime())
    {
        ErrorString("Mixer is not initialized");
        return;
    }
    const float thresholdPower = m_EnableSuspend ? MixerDecibelToPower(m_SuspendThreshold) : 0.0f;
    UpdateAudioMixerRuntime(*m_MixerConstant, *m_Runtime, GetAudioManager().GetFMODSystem(), deltaTime,
                            thresholdPower);
}

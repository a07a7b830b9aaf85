// The running half of the audio manager: the lists of listeners, playing
// sources and pending plays, the frame and fixed-step updates, plays started
// on exact DSP-clock samples, paused-time accounting, the restart after a
// device change and the configuration notification scripts receive.
#include "Runtime/Audio/AudioManager.h"

#include <algorithm>
#include <cstring>

#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioEffectPlugin.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/AudioPluginInterface.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/SoundKitErrors.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Player/PlayerPause.h"

namespace
{
constexpr int kMonoBehaviourClassID = 114;

// Runs `action` on every member of the list, front to back; a member may
// leave the list (or others join at the front) while it runs.
template<class T, class Action>
void ForEachMember(List<T>& list, Action action)
{
    for (ListNode<T>* node = list.front(); node && node != list.end();)
    {
        ListNode<T>* next = node->GetNext();
        action(*node->GetData());
        node = next;
    }
}

std::vector<Object*> LoadedObjectsOfClass(int classID)
{
    std::vector<Object*> found;
    Object::FindObjectsOfType(classID, found, false);
    return found;
}
} // namespace

void AudioManager::Update()
{
    ksound::System* system = GetFMODSystem();
    if (!system)
        return;
    // On a clock tied to game time the sound is first mixed up to this
    // frame's time: what this frame starts or changes is heard from there.
    // The unscaled time, as a device's output keeps the wall clock's pace
    // whatever the time scale: a game stopped at scale 0 still sounds, one
    // at 0.5 is heard beside the frames it plays with.
    MixUpToThisFrame();
    const TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time ? time->GetDeltaTime() : 0.0f;
    ForEachMember(m_Mixers, [deltaTime](AudioMixer& mixer) { mixer.Update(deltaTime); });
    StartPendingPlays();
    ForEachMember(m_Listeners, [](AudioListener& listener) { listener.Update(); });
    ForEachMember(m_PlayingSources, [](AudioSource& source) { source.Update(); });
    ForEachMember(m_ReverbZones, [](AudioReverbZone& zone) { zone.Update(); });
    RefreshHostState();
    AudioHostState& host = GetAudioHostState();
    uint32_t flags = LoadHostValue(host.flags) & ~(kAudioHostSoundRunning | kAudioHostPlayerPaused);
    flags |= kAudioHostSoundRunning | (GetPlayerPause() != 0 ? kAudioHostPlayerPaused : 0u);
    StoreHostValue(host.flags, flags);
    CheckSoundKitCall(system->update(), "m_FMODSystem->update()");
    if (m_ResetRequested)
    {
        m_ResetRequested = false;
        ResetSoundSystem();
    }
    NotifyConfigurationChanged();
}

void AudioManager::MixUpToThisFrame()
{
    ksound::System* system = GetFMODSystem();
    if (!m_GameTimeClock || !system)
        return;
    if (const TimeManager* time = GetTimeManagerPtr())
        AdvanceGameTimeClock(*system, time->GetRealtimeSinceStartup());
}

// Mixing of its own never passes the target, so a clock found past it was
// mixed by someone else while the loop was stopped: game time's place on the
// clock moves on by that much.
void AudioManager::AdvanceGameTimeClock(ksound::System& system, double frameTime)
{
    int rate = 0;
    system.getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (rate <= 0)
        return;
    const double mixed = double(GetDSPClock()) / rate;
    m_GameTimeClockLead = std::max(m_GameTimeClockLead, mixed - frameTime);
    system.advanceClockTo(frameTime + m_GameTimeClockLead);
}

void AudioManager::FixedUpdate()
{
    if (!GetFMODSystem())
        return;
    ForEachMember(m_Listeners, [](AudioListener& listener) { listener.FixedUpdate(); });
    ForEachMember(m_PlayingSources, [](AudioSource& source) { source.FixedUpdate(); });
}

void AudioManager::StartPendingPlays()
{
    const uint64_t now = GetDSPClock();
    ForEachMember(m_PendingSources, [&](AudioSource& source) {
        const double time = source.GetRequestedStartTime();
        if (time != 0.0)
        {
            int rate = 0;
            m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
            // A positive time is on the audio clock, which leaves paused time
            // out; a negative one is a delay from this frame's clock.
            const uint64_t start = time > 0.0 ? uint64_t(time * double(rate)) + m_AccumulatedPauseTicks
                                              : now + uint64_t(-time * double(rate));
            if (SoundChannelInstance* channel = source.GetMainChannel().Get())
                channel->setDelay(ksound::DELAYTYPE_DSPCLOCK_START, uint32_t(start >> 32), uint32_t(start));
            source.SetScheduledStart(true);
        }
        AddPlayingSource(source);
        source.UpdateAllChannels3D();
        source.UpdatePauseState();
    });
    m_PendingSources.clear();
}

bool AudioManager::IsPaused(bool ignoreListenerPause) const
{
    return m_ApplicationPause || (m_ListenerPause && !ignoreListenerPause);
}

void AudioManager::SetApplicationPause(bool paused)
{
    if (paused == m_ApplicationPause)
        return;
    m_ApplicationPause = paused;
    UpdatePauseAccounting();
}

void AudioManager::SetListenerPause(bool paused)
{
    if (paused == m_ListenerPause)
        return;
    m_ListenerPause = paused;
    UpdatePauseAccounting();
}

// A pause may begin at DSP clock 0: whether one runs is a flag of its own.
void AudioManager::UpdatePauseAccounting()
{
    if (!GetFMODSystem())
        return;
    const bool paused = m_ApplicationPause || m_ListenerPause;
    // On the game-time clock the sound up to the moment of the change is
    // mixed first, so a pause silences the time it lasts, as on a device,
    // and what played before it is not heard inside it.
    if (m_GameTimeClock && paused != m_PauseRecorded)
        if (const TimeManager* time = GetTimeManagerPtr())
            AdvanceGameTimeClock(*GetFMODSystem(), time->GetRealtime());
    if (paused && !m_PauseRecorded)
    {
        m_PauseStartTicks = GetDSPClock();
        m_PauseRecorded = true;
    }
    else if (!paused && m_PauseRecorded)
    {
        m_AccumulatedPauseTicks += GetDSPClock() - m_PauseStartTicks;
        m_PauseStartTicks = 0;
        m_PauseRecorded = false;
    }
    ForEachMember(m_PlayingSources, [](AudioSource& source) { source.UpdatePauseState(); });
}

void AudioManager::QueuePlay(AudioSource& source, double time)
{
    m_PendingSources.push_front(source.GetPendingNode());
    source.SetRequestedStartTime(time);
}

void AudioManager::AddPlayingSource(AudioSource& source)
{
    m_PlayingSources.push_front(source.GetPlayingNode());
}

void AudioManager::RemoveSource(AudioSource& source)
{
    source.GetPlayingNode().RemoveFromList();
    source.GetPendingNode().RemoveFromList();
}

void AudioManager::RemovePendingPlay(AudioSource& source)
{
    source.GetPendingNode().RemoveFromList();
}

void AudioManager::AddListener(AudioListener& listener)
{
    m_Listeners.push_front(listener.GetNode());
}

void AudioManager::AddReverbZone(AudioReverbZone& zone)
{
    m_ReverbZones.push_front(zone.GetNode());
}

void AudioManager::RemoveReverbZone(AudioReverbZone& zone)
{
    zone.GetNode().RemoveFromList();
}

void AudioManager::RemoveListener(AudioListener& listener)
{
    listener.GetNode().RemoveFromList();
}

AudioListener* AudioManager::GetFirstListener() const
{
    const ListNode<AudioListener>* first = m_Listeners.front();
    return first ? first->GetData() : nullptr;
}

void AudioManager::AddMixer(AudioMixer& mixer)
{
    m_Mixers.push_front(mixer.GetNode());
}

void AudioManager::RemoveMixer(AudioMixer& mixer)
{
    mixer.GetNode().RemoveFromList();
}

void AudioManager::ReleaseMixersRoutedTo(AudioMixer& mixer)
{
    ForEachMember(m_Mixers, [&mixer](AudioMixer& other) {
        if (other.GetOutputMixer() == &mixer)
            other.Unload();
    });
}

void AudioManager::RerouteAllSources()
{
    ForEachMember(m_PlayingSources, [](AudioSource& source) { source.ConnectOutputGroups(); });
    ForEachMember(m_Mixers, [](AudioMixer& mixer) { mixer.ConnectOutput(); });
}

void AudioManager::NoteDeviceChange(bool driverSet)
{
    m_ConfigurationChangePending = true;
    m_DeviceWasChanged = true;
    if (!driverSet)
        m_ResetRequested = true;
}

void AudioManager::ResetSoundSystem()
{
    if (!m_FMODSystem)
        return;
    CloseSoundSystem();
    InitSoundSystem();
    ForEachMember(m_ReverbZones, [](AudioReverbZone& zone) { zone.ActivateZone(); });
    ReloadAfterReset();
    m_ConfigurationChangePending = true;
    NotifyConfigurationChanged();
}

void AudioManager::SaveScriptFilterBypassStates()
{
    auto scriptFilterDSP = GetScriptingServices().getScriptAudioFilterDSP;
    if (!scriptFilterDSP)
        return;
    for (Object* behaviour : LoadedObjectsOfClass(kMonoBehaviourClassID))
    {
        auto* dsp = static_cast<ksound::DSP*>(scriptFilterDSP(*behaviour, false));
        if (!dsp)
            continue;
        AudioCustomFilter* customFilter = nullptr;
        int result = dsp->getUserData(reinterpret_cast<void**>(&customFilter));
        CheckSoundKitCall(result, "result = dsp->getUserData((void**)&customFilter)");
        if (result == ksound::OK && customFilter)
            CheckSoundKitCall(dsp->getBypass(&customFilter->m_SavedBypassState),
                              "result = dsp->getBypass(&customFilter->m_SavedBypassState)");
    }
}

// The script filters' units go with the system; a filter makes a new one
// when next asked (the saved bypass states are applied to it after a restart).
void AudioManager::ReleaseScriptFilterUnits()
{
    auto scriptFilterDSP = GetScriptingServices().getScriptAudioFilterDSP;
    if (!scriptFilterDSP)
        return;
    for (Object* behaviour : LoadedObjectsOfClass(kMonoBehaviourClassID))
    {
        auto* dsp = static_cast<ksound::DSP*>(scriptFilterDSP(*behaviour, false));
        AudioCustomFilter* customFilter = nullptr;
        if (dsp && dsp->getUserData(reinterpret_cast<void**>(&customFilter)) == ksound::OK && customFilter)
            customFilter->ReleaseCustomDSP();
    }
}

// After a restart every component makes its kit resources again. A clip
// from a download is not stored in any file: it reopens from its download.
void AudioManager::ReloadAfterReset()
{
    for (Object* object : LoadedObjectsOfClass(AudioClip::kClassID))
    {
        auto* clip = static_cast<AudioClip*>(object);
        if (clip->GetStreamData())
            clip->ReloadSound();
        else
            clip->ReloadFromDisk();
    }
    for (Object* source : LoadedObjectsOfClass(AudioSource::kClassID))
        source->AwakeAfterLoad(kDidLoadFromCode);
    ForEachMember(m_Listeners, [](AudioListener& listener) { listener.AttachFilters(); });
    auto scriptFilterDSP = GetScriptingServices().getScriptAudioFilterDSP;
    if (!scriptFilterDSP)
        return;
    for (Object* object : LoadedObjectsOfClass(kMonoBehaviourClassID))
    {
        auto* dsp = static_cast<ksound::DSP*>(scriptFilterDSP(*object, true));
        if (!dsp)
            continue;
        AudioCustomFilter* customFilter = nullptr;
        const int result = dsp->getUserData(reinterpret_cast<void**>(&customFilter));
        if (CheckSoundKitCall(result, "result = dsp->getUserData((void**)&customFilter)") && customFilter)
            CheckSoundKitCall(dsp->setBypass(customFilter->m_SavedBypassState),
                              "dsp->setBypass(customFilter->m_SavedBypassState)");
        else
            CheckSoundKitCall(dsp->setBypass(!static_cast<Behaviour*>(object)->GetEnabled()),
                              "dsp->setBypass(!behaviour->GetEnabled())");
    }
}

void AudioManager::NotifyConfigurationChanged()
{
    if (!m_ConfigurationChangePending)
        return;
    m_ConfigurationChangePending = false;
    const bool deviceWasChanged = m_DeviceWasChanged;
    m_DeviceWasChanged = false;
    if (m_ConfigurationChangeNesting++ < 2)
    {
        const ScriptingServices& scripting = GetScriptingServices();
        ScriptingClassPtr settings = scripting.findClass
                                         ? scripting.findClass("KyvexEngine.dll", "KyvexEngine", "AudioSettings")
                                         : nullptr;
        ScriptingMethodPtr method =
            settings && scripting.findMethod ? scripting.findMethod(settings, "InvokeOnAudioConfigurationChanged", 1)
                                             : nullptr;
        if (method && scripting.invokeStaticMethodWithBool)
            scripting.invokeStaticMethodWithBool(method, deviceWasChanged);
    }
    else
        ErrorString("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls "
                    "have been aborted after two recursions. Use the deviceWasChanged argument to only call "
                    "AudioSettings.SetConfiguration in response to device changes.");
    --m_ConfigurationChangeNesting;
}

AudioEffectPlugin* AudioManager::FindSpatializerPlugin()
{
    if (m_SpatializerPlugin.empty())
        return nullptr;
    std::vector<AudioEffectPlugin*> spatializers;
    GetSpatializerPlugins(spatializers);
    for (AudioEffectPlugin* plugin : spatializers)
    {
        const char* name = plugin->GetDefinition().name;
        if (m_SpatializerPlugin == std::string(name, strnlen(name, sizeof plugin->GetDefinition().name)))
            return plugin;
    }
    return nullptr;
}

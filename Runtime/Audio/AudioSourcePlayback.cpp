// AudioSource's playback: Play and its scheduling, one-shots, Stop and
// Pause, the source's channel groups and effects, and giving everything
// back.
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>

#include "Kits/Sound/ChannelGroup.h"
#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioEffectPlugin.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/SoundKitErrors.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// Takes a source from a request to play through to the release of its kit objects. Play and
// PlayOneShot both go through PrepareToPlay, which makes the channel groups and loads the clip;
// Play then hands the start to the audio manager's queue, while a one-shot gets a record in the
// source's list. Sound runs from the dry group through the wet group, where the effects sit, to
// the output target. Ending channels report back through OnChannelDestroyed, which drops the
// handle or record, so code that stops channels must expect the list to change under it. Stop has
// to come before the groups and effect units are released.
void ReleaseGroup(ksound::ChannelGroup*& group, const char* callText)
{
    if (group)
        CheckSoundKitCall(group->release(), callText);
    group = nullptr;
}

// A 64-bit DSP clock in the two words of a channel delay, shifted.
void ShiftDelay(SoundChannelInstance& channel, ksound::DelayType type, uint64_t shift)
{
    uint32_t hi = 0, lo = 0;
    channel.getDelay(type, &hi, &lo);
    // The two words are joined before adding so that a carry reaches the high one: 0 and
    // 0xFFFFFF00 shifted by 0x200 become 1 and 0x100.
    const uint64_t shifted = (uint64_t(hi) << 32 | lo) + shift;
    channel.setDelay(type, uint32_t(shifted >> 32), uint32_t(shifted));
}
} // namespace

void AudioSource::AddToManager()
{
    if (m_PlayOnAwake && IsInPlayMode())
        Play();
}

void AudioSource::RemoveFromManager()
{
    if (!IsAudioAvailable())
        return;
    Stop(true);
    ReleaseSoundResources();
}

AudioMixerGroup* AudioSource::GetOutputMixerGroup() const
{
    Object* object = m_OutputAudioMixerGroup.Resolve();
    // The reference is stored as a pointer to a plain Object, so the class is checked before the
    // cast; an object of another class counts as no output group.
    return object && object->GetClassID() == AudioMixerGroup::kClassID ? static_cast<AudioMixerGroup*>(object)
                                                                        : nullptr;
}

void AudioSource::WakeOutputMixers() const
{
    if (const AudioMixerGroup* group = GetOutputMixerGroup())
        if (AudioMixer* mixer = group->m_AudioMixer.Resolve())
            mixer->WakeOutputChain();
}

ksound::ChannelGroup* AudioSource::ChooseOutputTarget() const
{
    // The output group's channel group when its mixer gives one, else one
    // of the manager's four groups.
    if (const AudioMixerGroup* group = GetOutputMixerGroup())
        if (AudioMixer* mixer = group->m_AudioMixer.Resolve())
            if (ksound::ChannelGroup* channelGroup = mixer->GetGroupChannelGroup(group->m_GroupID))
                return channelGroup;
    // Reached only when no mixer supplies a group; with a mixer's group the two listener flags
    // have no say in the routing. Otherwise they pick one of four: bypassing listener effects
    // while ignoring listener volume gives the NoFX_IgnoreVolume group.
    const AudioManager& manager = GetAudioManager();
    if (m_BypassListenerEffects)
        return m_IgnoreListenerVolume ? manager.GetChannelGroup_NoFX_IgnoreVolume()
                                      : manager.GetChannelGroup_NoFX_UseVolume();
    return m_IgnoreListenerVolume ? manager.GetChannelGroup_FX_IgnoreVolume() : manager.GetChannelGroup_FX_UseVolume();
}

// Can be called again at any time: each parent is read first, and a group is moved only if it
// hangs somewhere else.
void AudioSource::ConnectOutputGroups()
{
    if (!m_dryGroup || !m_wetGroup || !IsAudioAvailable())
        return;
    ksound::ChannelGroup* newParentGroup = ChooseOutputTarget();
    ksound::ChannelGroup* parentGroup = nullptr;
    // Bypassing links the dry group straight to the target, so the channels no longer pass through
    // the wet group and the effects on it.
    if (m_BypassEffects)
    {
        CheckSoundKitCall(m_dryGroup->getParentGroup(&parentGroup), "m_dryGroup->getParentGroup(&parentGroup)");
        if (parentGroup != newParentGroup)
            CheckSoundKitCall(newParentGroup->addGroup(m_dryGroup), "newParentGroup->addGroup(m_dryGroup)");
    }
    else
    {
        CheckSoundKitCall(m_dryGroup->getParentGroup(&parentGroup), "m_dryGroup->getParentGroup(&parentGroup)");
        // Coming back from bypass, the dry group still hangs on the output target and has to be
        // put under the wet group again.
        if (parentGroup != m_wetGroup)
            CheckSoundKitCall(m_wetGroup->addGroup(m_dryGroup), "m_wetGroup->addGroup(m_dryGroup)");
        CheckSoundKitCall(m_wetGroup->getParentGroup(&parentGroup), "m_wetGroup->getParentGroup(&parentGroup)");
        if (parentGroup != newParentGroup)
            CheckSoundKitCall(newParentGroup->addGroup(m_wetGroup), "newParentGroup->addGroup(m_wetGroup)");
    }
    // The built-in filter units are switched along with the routing, so they are inactive while
    // bypassed.
    Kyvex::GameObject& gameObject = *GetGameObject();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), AudioFilter::kClassID))
            if (ksound::DSP* dsp = static_cast<AudioFilter&>(gameObject.GetComponentAtIndex(i)).GetDSP())
                dsp->setActive(!m_BypassEffects);
}

bool AudioSource::CollectEffects(std::vector<ksound::DSP*>& effects, bool create)
{
    if (GetGameObject())
        CollectAudioEffects(*GetGameObject(), create, effects);
    return !effects.empty();
}

void AudioSource::AttachEffectsToWetGroup()
{
    if (!m_wetGroup)
        return;
    std::vector<ksound::DSP*> effects;
    CollectEffects(effects, true);
    for (ksound::DSP* dsp : effects)
    {
        // The script filter being played is itself the sound of the main channel. Moving it into
        // the wet group would pull it off that channel.
        if (dsp == m_PlayingDSP)
            continue;
        // Each unit is detached from wherever it sits before it is added, so repeated plays do not
        // attach it twice.
        CheckSoundKitCall(dsp->remove(), "dsp->remove()");
        CheckSoundKitCall(m_wetGroup->addDSP(dsp, nullptr), "m_wetGroup->addDSP(dsp, 0)");
    }
}

void AudioSource::ReleaseSpatializer()
{
    // Unit and data are cleared together, because they were made together and the 3D code tests
    // the pointers before it uses them.
    m_SpatializerData = nullptr;
    if (m_SpatializerDSP)
        m_SpatializerDSP->release();
    m_SpatializerDSP = nullptr;
}

// Whatever exists already is kept, so this can run before every play. It is also where a change of
// the Spatialize setting takes effect: switched off, the spatializer is released; switched on, one
// is made.
void AudioSource::CreateGroupsAndSpatializer()
{
    if (!IsAudioAvailable())
        return;
    AudioManager& manager = GetAudioManager();
    ksound::System* system = manager.GetFMODSystem();
    if (!m_dryGroup)
        CheckSoundKitCall(system->createChannelGroup("ASrcDryGroup", &m_dryGroup),
                          "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcDryGroup\", &m_dryGroup)");
    if (!m_wetGroup)
        CheckSoundKitCall(system->createChannelGroup("ASrcWetGroup", &m_wetGroup),
                          "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcWetGroup\", &m_wetGroup)");
    if (!m_Spatialize)
        ReleaseSpatializer();
    else if (!m_SpatializerDSP)
    {
        if (AudioEffectPlugin* plugin = manager.FindSpatializerPlugin())
        {
            m_SpatializerDSP = plugin->CreateInstance(*system, nullptr, nullptr, &m_SpatializerData);
            // On the dry group the spatializer works on the sound before it reaches the effects on
            // the wet group.
            if (m_SpatializerDSP && m_dryGroup)
                CheckSoundKitCall(m_dryGroup->addDSP(m_SpatializerDSP, nullptr),
                                  "m_dryGroup->addDSP(m_SpatializerDSP, 0)");
        }
        else
            WarningStringObject("Failed to initialize spatializer. No plugin has been selected. Please check that the "
                                "project audio settings and the plugin importer settings have been set up correctly.",
                                GetInstanceID());
    }
    ConnectOutputGroups();
    UpdateAllChannels3D();
}

// What Play and PlayOneShot do first: false (warned) for a source that
// cannot play; groups made and the clip's data loaded when needed.
bool AudioSource::PrepareToPlay(AudioClip* clip)
{
    if (!IsAudioAvailable())
        return false;
    // Missing audio is passed over silently, but a disabled source is reported, since the caller
    // can do something about it.
    if (!IsActiveAndEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return false;
    }
    // This comes before any channel is made, because the callers route their channels into the dry
    // group.
    CreateGroupsAndSpatializer();
    WakeOutputMixers();
    if (clip && clip->GetLoadState() != SoundHandle::Loaded)
        clip->LoadAudioData();
    return true;
}

// A live channel decides the path: if the source is paused it is resumed and the time argument is
// ignored; otherwise the channel is stopped and a fresh one is queued.
void AudioSource::Play(double time)
{
    AudioClip* clip = GetClip();
    if (!PrepareToPlay(clip))
        return;
    if (SoundChannelInstance* channel = m_Channel.Get())
    {
        channel->setChannelGroup(m_dryGroup);
        if (m_Paused)
        {
            // Paused: it resumes where it was.
            ApplyAllParameters();
            m_Paused = false;
            UpdatePauseState();
            return;
        }
        channel->Stop();
        // The handle is emptied so that the test below makes a new channel for the clip.
        m_Channel = SoundChannel();
    }
    if (m_Channel.IsEmpty() && clip)
    {
        m_Channel = clip->CreateChannel(true, 0);
        if (SoundChannelInstance* channel = m_Channel.Get())
            channel->SetOwner(this);
    }
    // Without a clip the effect has to fill in m_Channel itself; if it cannot, the handle stays
    // empty and Play ends without queuing anything.
    if (!clip)
        PlayEffectWithoutClip();
    SoundChannelInstance* channel = m_Channel.Get();
    if (!channel)
        return;
    channel->setChannelGroup(m_dryGroup);
    // Done after the clipless case has set m_PlayingDSP, which this call needs to know to leave
    // that unit alone.
    AttachEffectsToWetGroup();
    ApplyAllParameters();
    m_Paused = false;
    // The channel is fully set up, start position included, before it is queued; when it starts is
    // up to the manager.
    channel->SetPositionPCM(m_StartSamplePosition);
    GetAudioManager().QueuePlay(*this, time);
}

// Without a clip a source plays its first effect, which must be a script
// filter that no listener uses.
void AudioSource::PlayEffectWithoutClip()
{
    std::vector<ksound::DSP*> effects;
    if (!CollectEffects(effects, true))
        return;
    ksound::DSP* dsp = effects.front();
    // A unit's user data tells a script filter from a built-in one: null means it cannot be played
    // on its own.
    void* userData = nullptr;
    dsp->getUserData(&userData);
    auto* filter = static_cast<AudioCustomFilter*>(userData);
    if (!filter)
    {
        WarningStringObject(FormatString("Only custom filters can be played. Please add a custom filter or an "
                                         "audioclip to the audiosource (%s).",
                                         GetGameObject()->GetName()),
                            GetInstanceID());
        return;
    }
    if (filter->owningListener)
    {
        WarningStringObject("GameObject has both an AudioSource and an AudioListener attached. While built-in filters "
                            "like lowpass are instantiated separately, the custom script DSP filter components may "
                            "only be used by either the AudioSource or AudioListener at a time. In this case it was "
                            "attached to the AudioListener first, so it remains connected to this.",
                            GetInstanceID());
        return;
    }
    // The link is kept on both sides: the filter names its source and the source remembers the
    // unit. Stop undoes both.
    filter->owningSource = this;
    m_PlayingDSP = dsp;
    CheckSoundKitCall(m_PlayingDSP->remove(), "m_PlayingDSP->remove()");
    ksound::System* system = GetAudioManager().GetFMODSystem();
    ksound::Channel fmodChannel;
    // The true argument starts the channel paused, so mode, frequency and owner are in place
    // before it is heard.
    const int result = system->playDSP(ksound::CHANNEL_FREE, m_PlayingDSP, true, &fmodChannel);
    if (result == ksound::ERR_CHANNEL_ALLOC)
    {
        WarningStringObject("Ran out of virtual channels. Sound will not be played.", GetInstanceID());
        return;
    }
    if (result != ksound::OK)
    {
        ErrorStringObject(FormatString("Sound could not be played. FMOD Error: %s", GetSoundKitErrorString(result)),
                          GetInstanceID());
        return;
    }
    const ksound::Mode mode = ksound::MODE_LOOP_NORMAL | ksound::MODE_3D | ksound::MODE_SOFTWARE;
    CheckSoundKitCall(fmodChannel.setMode(mode), "fmodChannel->setMode (mode)");
    int samplerate = 0;
    CheckSoundKitCall(system->getSoftwareFormat(&samplerate, nullptr, nullptr, nullptr, nullptr, nullptr),
                      "GetAudioManager().GetFMODSystem()->getSoftwareFormat(&samplerate, NULL, NULL, NULL, NULL, NULL)");
    // The unit produces samples at the mixer's rate, so the channel runs at the same rate: with a
    // 48000 Hz mixer its frequency is 48000.
    CheckSoundKitCall(fmodChannel.setFrequency(float(samplerate)), "fmodChannel->setFrequency(samplerate)");
    // The record has no sound behind it, just the kit channel. Setting the owner lets the rolloff
    // callback and the channel's end find this source.
    m_Channel = SoundChannel::Create(SoundHandle(), true);
    m_Channel->SetFMODChannel(&fmodChannel);
    m_Channel->SetOwner(this);
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    if (!PrepareToPlay(&clip))
        return;
    GetAudioManager().MixUpToThisFrame();
    // The record belongs to the one-shot list once linked, and is deleted by OnChannelDestroyed or
    // StopOneShots, whichever comes first.
    auto* oneShot = KYVEX_NEW(OneShot, kMemAudio)();
    oneShot->channel = clip.CreateChannel(true, 0);
    SoundChannelInstance* channel = oneShot->channel.Get();
    if (!channel)
    {
        // Not linked yet, so deleting the record is all there is to undo.
        KYVEX_DELETE(oneShot, kMemAudio);
        return;
    }
    // The scale is kept on the channel, so it affects this one-shot alone and leaves the source's
    // volume as it is.
    channel->flags |= SoundChannelInstance::kApplyOneShotScale;
    channel->oneShotScale = volumeScale;
    channel->UpdateVolume();
    channel->SetLoop(false);
    channel->SetOwner(this);
    AttachEffectsToWetGroup();
    if (m_dryGroup)
        channel->setChannelGroup(m_dryGroup);
    const Transform* transform = static_cast<const Transform*>(GetGameObject()->QueryTransform());
    const Vector3f position = transform ? transform->GetPosition() : Vector3f::zero;
    const ksound::Vector kitPosition{position.x, position.y, position.z}, still{0.0f, 0.0f, 0.0f};
    channel->set3DAttributes(&kitPosition, &still);
    // Linked before the parameters are applied, because those reach one-shots through the list.
    m_OneShots.push_back(oneShot->link);
    ApplyAllParameters();
    UpdateChannel3D(oneShot->channel);
    GetAudioManager().AddPlayingSource(*this);
    // A one-shot also lifts the source's own pause, and the update below passes that on to every
    // channel, a paused main one included.
    m_Paused = false;
    UpdatePauseState();
}

void AudioSource::StopOneShots()
{
    // Stopping ends a channel at once, whose record then leaves the list.
    std::vector<SoundChannel> stopList;
    // Handles are gathered first, since stopping while walking would delete the node being stood
    // on. A channel already listed is not added again.
    for (ListNode<OneShot>* node = m_OneShots.front(); node && node != m_OneShots.end(); node = node->GetNext())
    {
        const SoundChannel& channel = node->GetData()->channel;
        if (channel.Get() && std::none_of(stopList.begin(), stopList.end(),
                                          [&](const SoundChannel& listed) { return listed.Get() == channel.Get(); }))
            stopList.push_back(channel);
    }
    for (SoundChannel& channel : stopList)
        if (SoundChannelInstance* alive = channel.Get())
            alive->Stop();
    // Every record goes; a channel that did not end at once forgets the source.
    while (ListNode<OneShot>* node = m_OneShots.front())
    {
        // Without this, a channel that ends later would report to a source that has dropped its
        // record or may itself be gone.
        if (SoundChannelInstance* alive = node->GetData()->channel.Get())
            alive->SetOwner(nullptr);
        // Deleting the record also unlinks it, which is what moves the loop on to the next front
        // node.
        KYVEX_DELETE(node->GetData(), kMemAudio);
    }
}

void AudioSource::Stop(bool stopOneShots)
{
    if (!IsAudioAvailable())
        return;
    GetAudioManager().MixUpToThisFrame();
    // With no channel left to delay, a manager's pause that ends later must not shift anything.
    m_HasScheduledStartDelay = m_HasScheduledEndDelay = false;
    if (SoundChannelInstance* channel = m_Channel.Get())
        channel->Stop();
    m_Channel = SoundChannel();
    // The one-shots stop before the playing list is left: a source must
    // not stay in it with nothing to play once it is gone.
    if (stopOneShots)
        StopOneShots();
    // Gives the script filter back: the unit is detached and its owner cleared.
    if (m_PlayingDSP)
    {
        CheckSoundKitCall(m_PlayingDSP->remove(), "m_PlayingDSP->remove()");
        AudioCustomFilter* filter = nullptr;
        if (CheckSoundKitCall(m_PlayingDSP->getUserData(reinterpret_cast<void**>(&filter)),
                              "m_PlayingDSP->getUserData((void**)&filter)") &&
            filter)
            filter->owningSource = nullptr;
        m_PlayingDSP = nullptr;
    }
    // One-shots that go on playing still need the effects and the place in the playing list, so
    // both are kept until a stop finds the list empty.
    if (m_OneShots.empty())
    {
        std::vector<ksound::DSP*> effects;
        // Passing false avoids creating script filter units merely to detach them.
        CollectEffects(effects, false);
        for (ksound::DSP* dsp : effects)
            CheckSoundKitCall(dsp->remove(), "dsp->remove()");
        GetAudioManager().RemoveSource(*this);
    }
}

void AudioSource::Pause()
{
    if (IsAudioAvailable())
        GetAudioManager().MixUpToThisFrame();
    // Recorded even when audio is unavailable, though no channel is touched in that case.
    m_Paused = true;
    UpdatePauseState();
}

void AudioSource::UnPause()
{
    if (IsAudioAvailable())
        GetAudioManager().MixUpToThisFrame();
    m_Paused = false;
    UpdatePauseState();
}

// A channel is silent if either the manager or the source is paused, so ending one pause does not
// lift the other.
void AudioSource::UpdatePauseState()
{
    if (!IsAudioAvailable())
        return;
    AudioManager& manager = GetAudioManager();
    const bool paused = manager.IsPaused(m_IgnoreListenerPause);
    // Only the first call during a manager's pause notes the clock; later calls must not move it,
    // or the shift would come out too short.
    if (paused && !m_PauseRecorded)
    {
        m_PauseStartTicks = manager.GetDSPClock();
        m_PauseRecorded = true;
    }
    else if (!paused && m_PauseRecorded)
    {
        // Only the manager's pauses move schedules; the source's own does not.
        SoundChannelInstance* main = m_Channel.Get();
        // The pause's length in clock ticks: begun at 48000 and ended at 96000 it is 48000, so a
        // start planned for 100000 moves to 148000 and keeps its remaining wait.
        const uint64_t shift = manager.GetDSPClock() - m_PauseStartTicks;
        if (main && m_HasScheduledStartDelay)
            ShiftDelay(*main, ksound::DELAYTYPE_DSPCLOCK_START, shift);
        if (main && m_HasScheduledEndDelay)
            ShiftDelay(*main, ksound::DELAYTYPE_DSPCLOCK_END, shift);
        m_PauseStartTicks = 0;
        m_PauseRecorded = false;
    }
    ForEachChannel([&](SoundChannelInstance& channel) {
        channel.paused = paused || m_Paused;
        channel.UpdatePauseState();
    });
}

bool AudioSource::IsPlaying()
{
    // A play still waiting in the manager's queue already counts as playing.
    if (m_PendingNode.IsInList() && !m_Paused)
        return true;
    if (!m_OneShots.empty() && !m_Paused)
        return true;
    SoundChannelInstance* channel = m_Channel.Get();
    if (!channel)
        return false;
    bool playing = false;
    if (channel->isPlaying(&playing) != ksound::OK)
        return false;
    // For a source that is not paused a valid channel is enough, whatever the kit said about it
    // playing.
    if (!m_Paused)
        return true;
    // For a paused source the answer is true only while its channel has not been paused yet.
    return playing && !channel->paused;
}

void AudioSource::SetClip(AudioClip* clip)
{
    // Clips are compared by instance ID, with 0 for none, so clearing an empty source returns
    // early and the old clip need not be resolved.
    const int instanceID = clip ? clip->GetInstanceID() : 0;
    if (instanceID == m_audioClip.GetInstanceID())
        return;
    Stop(true);
    m_audioClip.SetInstanceID(instanceID);
}

void AudioSource::OnChannelDestroyed(SoundChannelInstance* channel)
{
    if (channel == m_Channel.Get())
    {
        m_Channel = SoundChannel();
        m_HasScheduledStartDelay = m_HasScheduledEndDelay = false;
        // The manager must not later start a queued play whose channel has gone.
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemovePendingPlay(*this);
        return;
    }
    for (ListNode<OneShot>* node = m_OneShots.front(); node && node != m_OneShots.end();)
    {
        // Read before the record is deleted, since the node lives inside it.
        ListNode<OneShot>* next = node->GetNext();
        if (node->GetData()->channel.Get() == channel)
            KYVEX_DELETE(node->GetData(), kMemAudio);
        node = next;
    }
}

void AudioSource::ReleaseSoundResources()
{
    // Channels and the played script filter are let go first, then the filter units are released,
    // and last the groups they were attached to.
    Stop(true);
    if (GetGameObject())
        AudioFilter::ReleaseFilterDSPsOnGameObject(*GetGameObject());
    ReleaseGroupsAndSpatializer();
}

void AudioSource::ReleaseGroupsAndSpatializer()
{
    // The spatializer sits on the dry group, so it goes before the group. The pointers end up
    // null, and the next CreateGroupsAndSpatializer builds everything anew.
    ReleaseSpatializer();
    ReleaseGroup(m_dryGroup, "m_dryGroup->release()");
    ReleaseGroup(m_wetGroup, "m_wetGroup->release()");
}

#pragma once
// AudioSource: the component that plays clips from its game object's
// position. It owns a main channel (Play: at the next audio update, after a
// delay, or at a time of the audio clock) and any number of one-shot
// channels beside it (PlayOneShot: at once), and routes them through a pair
// of channel groups of its own: channels play into the dry group, the
// source's effects sit on the wet group, and the wet group (the dry one when
// the effects are bypassed) feeds an output target, one of the audio
// manager's four groups. Distance attenuation is the engine's: the kit asks
// the source for each channel's gain (KitRolloffCallback), computed from
// the distance to the scene's listener through the rolloff mode.
//
// Stored form (version 4), after the behaviour's fields:
// OutputAudioMixerGroup, m_audioClip, m_PlayOnAwake (meta flag 2048,
// align), m_Volume, m_Pitch, Loop, Mute, Spatialize (align), Priority,
// DopplerLevel, MinDistance, MaxDistance, Pan2D, rolloffMode,
// BypassEffects, BypassListenerEffects, BypassReverbZones (align),
// rolloffCustomCurve, panLevelCustomCurve, spreadCustomCurve,
// reverbZoneMixCustomCurve. The curves are read at distance / MaxDistance.
// Older data: version 1 (minimum and maximum volume and a rolloff factor)
// becomes a custom rolloff curve, kept in distance units and read at the
// distance itself; version 2 kept the curves in distance units, which the
// read divides by MaxDistance.
//
// Lists: while pending the source is in the audio manager's pending list,
// while playing (main channel or one-shots) in its playing list; stopping,
// disabling and destroying leave both.
//
// With audio disabled every operation does nothing.
// Threading: main thread (the kit's channel-end and rolloff callbacks
// arrive on it, inside the kit's update).

#include <cstdint>
#include <vector>

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/ListNode.h"
#include "Runtime/Objects/PPtr.h"

namespace ksound
{
class Channel;
class ChannelGroup;
class DSP;
}

class AudioClip;
class AudioMixerGroup;
struct AudioSpatializerData;

// The source's output mixer group, stored as "PPtr<AudioMixerGroup>"
// (resolved with AudioSource::GetOutputMixerGroup).
struct AudioMixerGroupReference : PPtr<Object>
{
    static const char* GetTypeString() { return "PPtr<AudioMixerGroup>"; }
};

class AudioSource : public AudioBehaviour, public SoundChannelOwner
{
public:
    static constexpr int kClassID = 82;
    enum RolloffMode
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };

    AudioSource(MemLabelIdentifier label, int mode);
    ~AudioSource() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    // The output group when the reference names a loaded AudioMixerGroup.
    AudioMixerGroup* GetOutputMixerGroup() const;
    // Routes the source into the group (null: the manager's groups) from its next connection on.
    void SetOutputMixerGroup(const Object* group)
    {
        m_OutputAudioMixerGroup.SetInstanceID(group ? group->GetInstanceID() : 0);
    }
    static void RegisterClass();
    static void InitializeClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    // Active and enabled: every parameter applied; on load, clone and
    // activation the last position restarts (no velocity at first).
    void AwakeAfterLoad(int mode) override;
    // Plays at once with play-on-awake in play mode.
    void AddToManager() override;
    // Stops (one-shots too) and releases the groups and effects.
    void RemoveFromManager() override;
    // The channels' 3D state, per frame or per fixed step as the
    // velocity-update mode says.
    void Update() override;
    void FixedUpdate() override;

    // Parameters: clamped, stored, and sent to every channel.
    void SetVolume(float volume);          // 0..1
    void SetPitch(float pitch);            // -3..3; infinite, NaN and refused negative values are warned of
    void SetPriority(int priority);        // 0..256
    void SetDopplerLevel(float level);     // 0..5
    void SetMinDistance(float distance);   // >= 0
    void SetMaxDistance(float distance);   // >= MinDistance
    void SetLoop(bool loop);
    void SetMute(bool mute);
    void SetSpatialize(bool spatialize);
    void SetPan2D(float pan) { m_Pan2D = pan; }
    void SetRolloffMode(int mode) { m_RolloffMode = mode; }
    void SetBypassEffects(bool bypass) { m_BypassEffects = bypass; }
    void SetBypassListenerEffects(bool bypass) { m_BypassListenerEffects = bypass; }
    void SetBypassReverbZones(bool bypass) { m_BypassReverbZones = bypass; }
    void SetIgnoreListenerVolume(bool ignore) { m_IgnoreListenerVolume = ignore; }
    void SetIgnoreListenerPause(bool ignore) { m_IgnoreListenerPause = ignore; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    void ApplyAllParameters();

    float GetVolume() const { return m_Volume; }
    float GetPitch() const { return m_Pitch; }
    int GetPriority() const { return m_Priority; }
    float GetDopplerLevel() const { return m_DopplerLevel; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    float GetPan2D() const { return m_Pan2D; }
    int GetRolloffMode() const { return m_RolloffMode; }
    bool GetLoop() const { return m_Loop; }
    bool GetMute() const { return m_Mute; }
    bool GetSpatialize() const { return m_Spatialize; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    AnimationCurve& GetRolloffCurve() { return m_RolloffCustomCurve; }
    AnimationCurve& GetSpatialBlendCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve& GetSpreadCurve() { return m_SpreadCustomCurve; }
    AnimationCurve& GetReverbZoneMixCurve() { return m_ReverbZoneMixCustomCurve; }
    // The rolloff curve holds distances, not fractions of MaxDistance
    // (converted from the oldest stored form).
    bool IsRolloffCurveInDistance() const { return m_RolloffCurveInDistance; }

    // Playback. Play's time: 0 at the next audio update, negative after
    // -time seconds, positive at that time of the audio clock that leaves
    // paused time out. A paused source resumes instead; a playing one
    // restarts (its one-shots go on).
    void Play(double time = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void Stop(bool stopOneShots);
    void Pause();
    void UnPause();
    bool IsPlaying();
    bool IsPaused() const { return m_Paused; }
    // Another clip stops everything first; the same clip changes nothing.
    void SetClip(AudioClip* clip);
    AudioClip* GetClip() const;

    // Routing and resources.
    void ConnectOutputGroups();
    void AttachEffectsToWetGroup();
    // The game object's effect units (script filters made only with
    // `create`); false when there are none.
    bool CollectEffects(std::vector<ksound::DSP*>& effects, bool create);
    void CreateGroupsAndSpatializer();
    void ReleaseSoundResources();
    // Every channel paused as the manager's pause and the source's own say;
    // a manager's pause ending shifts the scheduled start and end.
    void UpdatePauseState();
    void OnChannelDestroyed(SoundChannelInstance* channel) override;

    // 3D: position, velocity, blend, spread, pan, reverb send, the low-pass
    // cutoff and a spatializer's placement, for every live channel.
    void UpdateAllChannels3D();
    void UpdateChannel3D(const SoundChannel& channel);
    // The gain at a distance from the listener, 0..1, by the rolloff mode.
    float ComputeRolloffGain(float distance) const;
    // The gain at the current distance (a spatializer's own attenuation when
    // it gives one).
    float GetAttenuation();
    // The kit's 3D rolloff callback: the owning source's attenuation, 1 for
    // channels of no source.
    static float KitRolloffCallback(ksound::Channel* channel, float distance);

    // The audio manager's part.
    ListNode<AudioSource>& GetPlayingNode() { return m_PlayingNode; }
    ListNode<AudioSource>& GetPendingNode() { return m_PendingNode; }
    double GetRequestedStartTime() const { return m_RequestedStartTime; }
    void SetRequestedStartTime(double time) { m_RequestedStartTime = time; }
    const SoundChannel& GetMainChannel() const { return m_Channel; }
    void SetScheduledStart(bool scheduled) { m_HasScheduledStartDelay = scheduled; }
    bool HasScheduledStart() const { return m_HasScheduledStartDelay; }
    size_t GetOneShotCount() const { return m_OneShots.size_slow(); }
    ksound::ChannelGroup* GetDryGroup() const { return m_dryGroup; }
    ksound::ChannelGroup* GetWetGroup() const { return m_wetGroup; }
    ksound::DSP* GetSpatializerDSP() const { return m_SpatializerDSP; }
    AudioSpatializerData* GetSpatializerData() const { return m_SpatializerData; }

private:
    struct OneShot
    {
        ListNode<OneShot> link{this};
        SoundChannel channel;
    };
    template<class Action>
    void ForEachChannel(Action action);
    bool IsAudioAvailable() const;
    bool IsActiveAndEnabled() const;
    bool PrepareToPlay(AudioClip* clip);
    ksound::ChannelGroup* ChooseOutputTarget() const;
    // Wakes the output group's mixer chain before the source plays into it.
    void WakeOutputMixers() const;
    void ReleaseSpatializer();
    void ReleaseGroupsAndSpatializer();
    void PlayEffectWithoutClip();
    void SendVolume(SoundChannelInstance& channel);
    VelocityUpdateMode GetVelocityUpdateMode();
    float GetListenerDistance() const;
    float EvaluateByDistance(const AnimationCurve& curve, float distance) const;
    void ConvertLegacyRolloff(float rolloffFactor, float minVolume, float maxVolume);
    void UpgradeLegacySpatialBlend();
    void StopOneShots();

    // Stored.
    AudioMixerGroupReference m_OutputAudioMixerGroup;
    PPtr<AudioClip> m_audioClip;
    bool m_PlayOnAwake = true;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Loop = false;
    bool m_Mute = false;
    bool m_Spatialize = false;
    int m_Priority = 128;
    float m_DopplerLevel = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    float m_Pan2D = 0.0f;
    int m_RolloffMode = kRolloffLogarithmic;
    bool m_BypassEffects = false;
    bool m_BypassListenerEffects = false;
    bool m_BypassReverbZones = false;
    AnimationCurve m_RolloffCustomCurve{kMemDynamicArray};
    AnimationCurve m_PanLevelCustomCurve{kMemDynamicArray};
    AnimationCurve m_SpreadCustomCurve{kMemDynamicArray};
    AnimationCurve m_ReverbZoneMixCustomCurve{kMemDynamicArray};

    // Running state.
    bool m_IgnoreListenerVolume = false;
    bool m_IgnoreListenerPause = false;
    SoundChannel m_Channel;
    List<OneShot> m_OneShots;
    ListNode<AudioSource> m_PlayingNode{this};
    ListNode<AudioSource> m_PendingNode{this};
    double m_RequestedStartTime = 0.0;
    ksound::ChannelGroup* m_dryGroup = nullptr;   // owned
    ksound::ChannelGroup* m_wetGroup = nullptr;   // owned
    bool m_HasScheduledStartDelay = false;
    bool m_HasScheduledEndDelay = false;
    VelocityUpdateMode m_VelocityUpdateMode = kVelocityUpdateNotComputed;
    Vector3f m_LastPosition = Vector3f::zero;
    uint64_t m_PauseStartTicks = 0;    // DSP clock when the manager's pause began
    bool m_PauseRecorded = false;      // a manager's pause runs (it may have begun at clock 0)
    uint32_t m_StartSamplePosition = 0;
    bool m_Paused = true;              // the source's own pause
    ksound::DSP* m_PlayingDSP = nullptr;   // a script filter played without a clip
    ksound::DSP* m_SpatializerDSP = nullptr;
    AudioSpatializerData* m_SpatializerData = nullptr;
    bool m_LegacyUpgrade = false;
    bool m_RolloffCurveInDistance = false;
};

template<class Action>
void AudioSource::ForEachChannel(Action action)
{
    // An action may end a one-shot, which then leaves the list.
    for (ListNode<OneShot>* node = m_OneShots.front(); node && node != m_OneShots.end();)
    {
        ListNode<OneShot>* next = node->GetNext();
        if (SoundChannelInstance* channel = node->GetData()->channel.Get())
            action(*channel);
        node = next;
    }
    if (SoundChannelInstance* channel = m_Channel.Get())
        action(*channel);
}

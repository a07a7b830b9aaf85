#pragma once
// Sound channels: one playback of a sound. A SoundChannelInstance exists
// before its kit channel does (while its sound loads, or when the kit asked
// to defer), so every parameter set on it is kept in a buffer and handed to
// the kit channel in one pass once there is one; with a kit channel a
// setter calls the kit at once. A SoundChannel is the weak handle through
// which sources reach an instance: it reads empty once the channel is gone,
// and dropping it never ends the channel.
//
// Channels are made only by SoundHandle::Instance::CreateChannel and
// destroyed when the kit reports the end of their playback (its END
// callback, from within the kit's update or a stop) or with their sound.
// Failed kit calls are logged ("%s(%d) : Error executing %s (%s)") and the
// work goes on.
//
// Threading: main thread only, checked by every operation; the END
// callback arrives on the main thread, inside the kit's update or stop.

#include <cstdint>

#include "Kits/Sound/Channel.h"
#include "Kits/Sound/Types.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/Foundation/Types/WeakPtr.h"
#include "Runtime/Objects/ListNode.h"

namespace ksound
{
class ChannelGroup;
}

// The component a channel plays for (the audio source): told when the
// channel is gone.
class SoundChannelOwner
{
public:
    virtual void OnChannelDestroyed(SoundChannelInstance* channel) = 0;

protected:
    ~SoundChannelOwner() = default;
};

class SoundChannel
{
public:
    SoundChannel() = default;
    SoundChannel(const SoundChannel& other);
    SoundChannel& operator=(const SoundChannel& other);
    ~SoundChannel();

    // A new waiting channel on the handle's sound.
    static SoundChannel Create(const SoundHandle& handle, bool paused);

    // The channel, or null once it is gone.
    SoundChannelInstance* operator->() const;
    SoundChannelInstance* Get() const;
    bool IsEmpty() const { return Get() == nullptr; }

private:
    friend class SoundChannelInstance;
    explicit SoundChannel(WeakPtr<SoundChannelInstance>::SharedData* block);

    WeakPtr<SoundChannelInstance>::SharedData* m_Block = nullptr;
};

class SoundChannelSharedDefs
{
};

class SoundChannelInstance : public SoundChannelSharedDefs
{
public:
    // Values set before or while a kit channel exists, with one pending flag
    // per parameter; applied in one pass when the kit channel arrives.
    struct ParameterBuffer
    {
        ksound::Vector pos;
        ksound::Vector vel;
        float dopplerlevel;
        float minDist;
        float maxDist;
        float panlevel;
        float spread;
        ksound::ChannelGroup* group;
        uint32_t delayhi[4];   // by delay type
        uint32_t delaylo[4];
        float pan;
        uint32_t position_pcm;
        int priority;
        ksound::ReverbChannelProperties reverbproperties;
        bool mute;
        bool loop;

        bool positionPending;
        bool velocityPending;
        bool dopplerLevelPending;
        bool minDistPending;   // set and cleared with maxDistPending
        bool maxDistPending;
        bool panLevelPending;
        bool spreadPending;
        bool groupPending;
        bool delayHiPending[4];   // set and cleared with delayLoPending
        bool delayLoPending[4];
        bool panPending;
        bool positionPCMPending;
        bool priorityPending;
        bool reverbPending;
        bool mutePending;
        bool loopPending;
        bool anyPending;

        // Applies every pending parameter to the kit channel in the fixed
        // order, clearing each flag after its call (failures are logged).
        void Apply(ksound::Channel& channel);
    };

    SoundChannelInstance(const SoundHandle& sound, bool paused);
    virtual ~SoundChannelInstance();

    // Parameter setters: buffered, and with a kit channel passed on at once
    // (answering the kit's result).
    int set3DAttributes(const ksound::Vector* pos, const ksound::Vector* vel);
    int set3DDopplerLevel(float level);
    int set3DMinMaxDistance(float minimum, float maximum);   // the kit gets 0 <= min <= max
    int set3DPanLevel(float level);                          // the kit gets 0..1
    int set3DSpread(float degrees);                          // the kit gets 0..360
    int setChannelGroup(ksound::ChannelGroup* group);
    int setDelay(ksound::DelayType type, uint32_t hi, uint32_t lo);
    int setMute(bool mute);
    int setPan(float pan);
    int setPriority(int priority);
    int setReverbProperties(const ksound::ReverbChannelProperties* properties);
    int SetLoop(bool loop);
    // Kept pending and retried each frame while the kit answers not-ready;
    // always answers OK.
    int SetPositionPCM(uint32_t position);

    void getDelay(ksound::DelayType type, uint32_t* hi, uint32_t* lo) const;
    void getReverbProperties(ksound::ReverbChannelProperties* properties);
    // The kit's answer (a gone kit channel: ERR_INVALID_HANDLE); false and
    // OK while waiting for a kit channel.
    int isPlaying(bool* playing);

    // The values the owning source writes, then applies.
    float volume = 1.0f;
    float oneShotScale = 1.0f;
    float m_Pitch = 1.0f;
    bool paused = false;
    int flags = 0;   // kApplyOneShotScale
    static constexpr int kApplyOneShotScale = 1;
    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();

    // Attaches the kit channel (null detaches): user data, END callback,
    // base frequency, then every buffered parameter, volume, pitch, pause.
    void SetFMODChannel(const ksound::Channel* channel);
    void ApplyBufferedParameters();
    // A waiting channel forgets its owner and is marked stopped; a playing
    // one is stopped in the kit, whose END callback destroys it.
    void Stop();
    // Once per frame: retries a pending PCM position.
    void Update();

    static ksound::Result FMODChannelCallback(ksound::Channel* channel, ksound::ChannelCallbackType type,
                                              void* commandData1, void* commandData2);

    bool HasFMODChannel() const { return m_HasFMODChannel; }
    ksound::Channel& GetFMODChannel() { return m_FMODChannel; }
    const ParameterBuffer& GetParameterBuffer() const { return m_Parameters; }
    float GetBaseFrequency() const { return m_BaseFrequency; }
    bool IsStopped() const { return m_Stopped; }
    bool IsWaiting() const { return m_PendingLink.IsInList(); }
    const SoundHandle& GetSound() const { return m_Sound; }
    SoundChannelOwner* GetOwner() const { return m_Owner; }
    void SetOwner(SoundChannelOwner* owner) { m_Owner = owner; }
    SoundChannel GetHandle() const;

private:
    friend class SoundHandle::Instance;
    friend class SoundManager;

    ParameterBuffer m_Parameters = {};
    SoundUserDataGeneric m_UserData;
    ksound::Channel m_FMODChannel;
    bool m_HasFMODChannel = false;
    SoundHandle m_Sound;
    ListNode<SoundChannelInstance> m_SoundLink{this};     // the sound's channel list
    ListNode<SoundChannelInstance> m_PendingLink{this};   // the sound's pending list while waiting
    ListNode<SoundChannelInstance> m_ManagerLink{this};   // the manager's channel list
    float m_BaseFrequency = 1.0f;
    bool m_Stopped = false;
    SoundChannelOwner* m_Owner = nullptr;
    WeakPtr<SoundChannelInstance>::SharedData* m_WeakBlock = nullptr;
};

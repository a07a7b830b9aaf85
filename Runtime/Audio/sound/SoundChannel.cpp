/*
 * Controls one playing sound, whether or not the kit has given it a channel yet. Setters store
 * each value in the instance's parameter buffer, then either pass it to the kit channel or mark it
 * pending; SetFMODChannel attaches a channel and replays what is pending, followed by volume,
 * pitch and pause state. The kit's END callback finds the instance through the channel's user data
 * and deletes it. Callers hold SoundChannel handles, which share a small weak block that the
 * instance's destructor clears, so an old handle yields null instead of a dangling pointer. Almost
 * all of this checks that it runs on the main thread.
 */
#include "Runtime/Audio/sound/SoundChannel.h"

#include <algorithm>

#include "Kits/Sound/Channel.h"
#include "Kits/Sound/Sound.h"
#include "Runtime/Audio/SoundKitErrors.h"
#include "Runtime/Audio/sound/SoundChecks.h"
#include "Runtime/Audio/sound/SoundManager.h"

template<>
const char* SoundUserDataGeneric::GetUserDataString<SoundChannelInstance>()
{
    return "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";
}

// A handle counts a reference on the weak block, not on the instance, so it never keeps a sound
// alive. A null block is a valid, empty handle.
SoundChannel::SoundChannel(WeakPtr<SoundChannelInstance>::SharedData* block) : m_Block(block)
{
    if (m_Block)
        m_Block->AddRef();
}

SoundChannel::SoundChannel(const SoundChannel& other) : SoundChannel(other.m_Block)
{
}

SoundChannel& SoundChannel::operator=(const SoundChannel& other)
{
    // Takes the new reference before dropping the old one. On self-assignment the reverse order
    // could free the block while it is still needed.
    if (other.m_Block)
        other.m_Block->AddRef();
    if (m_Block)
        m_Block->Release();
    m_Block = other.m_Block;
    return *this;
}

SoundChannel::~SoundChannel()
{
    if (m_Block)
        m_Block->Release();
}

// The returned handle does not own the instance: dropping it releases only the weak block, and the
// instance lives on until it is deleted elsewhere, for example by the END callback.
SoundChannel SoundChannel::Create(const SoundHandle& handle, bool paused)
{
    auto* instance = KYVEX_NEW(SoundChannelInstance, kMemAudio)(handle, paused);
    return instance->GetHandle();
}

// Returns null for an empty handle or once the instance is destroyed, so callers must test the
// handle before calling through it. The destructor checks for the same thread, so on that thread
// the pointer stays valid until something there deletes the instance.
SoundChannelInstance* SoundChannel::operator->() const
{
    CheckMainThread("SoundChannelInstance *SoundChannel::operator->() const");
    return Get();
}

SoundChannelInstance* SoundChannel::Get() const
{
    return m_Block ? m_Block->Get() : nullptr;
}

// Sets up the two ways back to this instance, the user data for the kit's callback and the weak
// block for handles, then joins the channel list of the sound's manager. A handle without a sound
// instance leaves the channel in no manager list.
SoundChannelInstance::SoundChannelInstance(const SoundHandle& sound, bool paused) : paused(paused), m_Sound(sound)
{
    m_UserData.Set(this);
    m_WeakBlock = WeakPtr<SoundChannelInstance>::MakeSharedData(this, kMemAudio);
    if (SoundHandle::Instance* instance = sound.GetInstance())
        instance->m_Manager.m_Channels.push_back(m_ManagerLink);
}

// Tells the owner first, while the members are still intact, then leaves the lists and finally
// cuts off the handles.
SoundChannelInstance::~SoundChannelInstance()
{
    CheckMainThread("virtual SoundChannelInstance::~SoundChannelInstance()");
    if (SoundChannelOwner* owner = m_Owner)
    {
        // Cleared before the call, so that nothing the owner does in response can notify it a
        // second time.
        m_Owner = nullptr;
        owner->OnChannelDestroyed(this);
    }
    // The links are members of this object; left in place, the lists would point into freed
    // memory.
    m_SoundLink.RemoveFromList();
    m_PendingLink.RemoveFromList();
    m_ManagerLink.RemoveFromList();
    // Clearing comes before releasing: handles that outlive the instance keep the block alive, and
    // from here on their Get returns null. The release gives up only the instance's own reference.
    m_WeakBlock->Clear();
    m_WeakBlock->Release();
    m_WeakBlock = nullptr;
    // Last: this may queue the sound for release.
    m_Sound.Release();
}

SoundChannel SoundChannelInstance::GetHandle() const
{
    return SoundChannel(m_WeakBlock);
}

namespace
{
// With a kit channel: runs the call (the flag of a buffered value is then
// cleared) and reports a failure; without one, marks the value pending.
template<class Call>
int PassOrBuffer(bool hasKitChannel, bool& pending, bool& anyPending, const char* callText, Call call,
                 std::source_location where = std::source_location::current())
{
    // A buffered value reports OK, so the caller can't tell from the result whether the kit has
    // seen it yet.
    if (!hasKitChannel)
    {
        pending = true;
        anyPending = true;
        return ksound::OK;
    }
    // Cleared before the call and not set again on failure: a value the kit refuses is reported
    // once, not retried.
    pending = false;
    const int result = call();
    // `where` is a default argument and so names the place where the setter called this helper,
    // not this line.
    CheckSoundKitCall(result, callText, where);
    return result;
}

ksound::Mode LoopMode(bool loop)
{
    return loop ? ksound::MODE_LOOP_NORMAL : ksound::MODE_LOOP_OFF;
}
} // namespace

// Either pointer may be null, which leaves that half as it was.
int SoundChannelInstance::set3DAttributes(const ksound::Vector* pos, const ksound::Vector* vel)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR *, const FMOD_VECTOR *)");
    ParameterBuffer& p = m_Parameters;
    if (pos)
        p.pos = *pos;
    if (vel)
        p.vel = *vel;
    if (!m_HasFMODChannel)
    {
        // Keeps a flag set by an earlier call. Setting only a position and then only a velocity
        // leaves both pending, and Apply sends the two in one call.
        p.positionPending = p.positionPending || pos;
        p.velocityPending = p.velocityPending || vel;
        p.anyPending = true;
        return ksound::OK;
    }
    // The kit gets the caller's pointers, nulls included, rather than the buffered vectors.
    p.positionPending = p.velocityPending = false;
    const int result = m_FMODChannel.set3DAttributes(pos, vel);
    CheckSoundKitCall(result, "m_FMODChannel->set3DAttributes(pos, vel)");
    return result;
}

int SoundChannelInstance::set3DDopplerLevel(float level)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::set3DDopplerLevel(float)");
    m_Parameters.dopplerlevel = level;
    return PassOrBuffer(m_HasFMODChannel, m_Parameters.dopplerLevelPending, m_Parameters.anyPending,
                        "m_FMODChannel->set3DDopplerLevel(dopplerlevel)",
                        [&] { return m_FMODChannel.set3DDopplerLevel(level); });
}

int SoundChannelInstance::set3DMinMaxDistance(float minimum, float maximum)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float, float)");
    ParameterBuffer& p = m_Parameters;
    p.minDist = minimum;
    p.maxDist = maximum;
    const int result = PassOrBuffer(m_HasFMODChannel, p.minDistPending, p.anyPending,
                                    "m_FMODChannel->set3DMinMaxDistance(minDist, maxDist)", [&] {
                                        // Raises the minimum to 0 and the maximum to at least the
                                        // minimum: (-1, -5) is passed as (0, 0) and (5, 2) as (5,
                                        // 5).
                                        const float minDist = std::max(minimum, 0.0f);
                                        return m_FMODChannel.set3DMinMaxDistance(minDist, std::max(maximum, minDist));
                                    });
    // PassOrBuffer handles a single flag; copying it keeps the pair pending or cleared together.
    p.maxDistPending = p.minDistPending;
    return result;
}

int SoundChannelInstance::set3DPanLevel(float level)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::set3DPanLevel(float)");
    m_Parameters.panlevel = level;
    return PassOrBuffer(m_HasFMODChannel, m_Parameters.panLevelPending, m_Parameters.anyPending,
                        "m_FMODChannel->set3DPanLevel(panlevel)",
                        [&] { return m_FMODChannel.set3DPanLevel(std::clamp(level, 0.0f, 1.0f)); });
}

int SoundChannelInstance::set3DSpread(float degrees)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::set3DSpread(float)");
    m_Parameters.spread = degrees;
    return PassOrBuffer(m_HasFMODChannel, m_Parameters.spreadPending, m_Parameters.anyPending,
                        "m_FMODChannel->set3DSpread(spread)",
                        [&] { return m_FMODChannel.set3DSpread(std::clamp(degrees, 0.0f, 360.0f)); });
}

// Only the pointer is buffered, so a group set before the kit channel exists must stay alive until
// Apply has used it.
int SoundChannelInstance::setChannelGroup(ksound::ChannelGroup* group)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup *)");
    m_Parameters.group = group;
    return PassOrBuffer(m_HasFMODChannel, m_Parameters.groupPending, m_Parameters.anyPending,
                        "m_FMODChannel->setChannelGroup(group)", [&] { return m_FMODChannel.setChannelGroup(group); });
}

int SoundChannelInstance::setDelay(ksound::DelayType type, uint32_t hi, uint32_t lo)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE, unsigned int, unsigned int)");
    ParameterBuffer& p = m_Parameters;
    // The mask keeps the subscript in 0..3 whatever value comes in; the kit still receives the
    // type unmasked.
    const size_t index = size_t(type) & 3;
    p.delayhi[index] = hi;
    p.delaylo[index] = lo;
    const int result = PassOrBuffer(m_HasFMODChannel, p.delayHiPending[index], p.anyPending,
                                    "m_FMODChannel->setDelay(delaytype, delayhi, delaylo)",
                                    [&] { return m_FMODChannel.setDelay(type, hi, lo); });
    // Both halves of the 64-bit delay share one state, which is why Apply tests only the high
    // half's flag.
    p.delayLoPending[index] = p.delayHiPending[index];
    return result;
}

int SoundChannelInstance::setMute(bool mute)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::setMute(bool)");
    m_Parameters.mute = mute;
    return PassOrBuffer(m_HasFMODChannel, m_Parameters.mutePending, m_Parameters.anyPending,
                        "m_FMODChannel->setMute(mute)", [&] { return m_FMODChannel.setMute(mute); });
}

int SoundChannelInstance::setPan(float pan)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::setPan(float)");
    m_Parameters.pan = pan;
    return PassOrBuffer(m_HasFMODChannel, m_Parameters.panPending, m_Parameters.anyPending,
                        "m_FMODChannel->setPan(pan)", [&] { return m_FMODChannel.setPan(pan); });
}

int SoundChannelInstance::setPriority(int priority)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::setPriority(int)");
    m_Parameters.priority = priority;
    return PassOrBuffer(m_HasFMODChannel, m_Parameters.priorityPending, m_Parameters.anyPending,
                        "m_FMODChannel->setPriority(priority)", [&] { return m_FMODChannel.setPriority(priority); });
}

int SoundChannelInstance::setReverbProperties(const ksound::ReverbChannelProperties* properties)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES *)");
    // Null leaves the buffered properties alone. With a kit channel the null itself is passed on.
    if (properties)
        m_Parameters.reverbproperties = *properties;
    return PassOrBuffer(m_HasFMODChannel, m_Parameters.reverbPending, m_Parameters.anyPending,
                        "m_FMODChannel->setReverbProperties(reverbproperties)",
                        [&] { return m_FMODChannel.setReverbProperties(properties); });
}

int SoundChannelInstance::SetLoop(bool loop)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::SetLoop(bool)");
    m_Parameters.loop = loop;
    return PassOrBuffer(m_HasFMODChannel, m_Parameters.loopPending, m_Parameters.anyPending,
                        "m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF)",
                        [&] { return m_FMODChannel.setMode(LoopMode(loop)); });
}

// Returns OK in every case: a failed seek is only reported through the check, and one that comes
// too early is kept for Update.
int SoundChannelInstance::SetPositionPCM(uint32_t position)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::SetPositionPCM(UInt32)");
    ParameterBuffer& p = m_Parameters;
    p.position_pcm = position;
    if (!m_HasFMODChannel)
    {
        p.positionPCMPending = p.anyPending = true;
        return ksound::OK;
    }
    // Must be cleared for a seek that succeeds, or Update would seek to the same position again
    // and make the sound jump back.
    p.positionPCMPending = false;
    const int result = m_FMODChannel.setPosition(position, ksound::TIMEUNIT_PCM);
    // A stream not ready to seek yet: Update tries again each frame.
    if (result == ksound::ERR_NOTREADY)
        p.positionPCMPending = p.anyPending = true;
    else
        CheckSoundKitCall(result, "result");
    return ksound::OK;
}

// Answers from the buffer alone, without asking the kit, so it gives the last values passed to
// setDelay for that slot.
void SoundChannelInstance::getDelay(ksound::DelayType type, uint32_t* hi, uint32_t* lo) const
{
    CheckMainThread("void SoundChannelInstance::getDelay(FMOD_DELAYTYPE, unsigned int *, unsigned int *) const");
    *hi = m_Parameters.delayhi[size_t(type) & 3];
    *lo = m_Parameters.delaylo[size_t(type) & 3];
}

void SoundChannelInstance::getReverbProperties(ksound::ReverbChannelProperties* properties)
{
    CheckMainThread("void SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES *)");
    *properties = m_Parameters.reverbproperties;
    // The buffered copy is the answer while there is no kit channel; with one, the kit is asked to
    // fill in its own values over it.
    if (m_HasFMODChannel)
        CheckSoundKitCall(m_FMODChannel.getReverbProperties(properties),
                          "m_FMODChannel->getReverbProperties(reverbproperties)");
}

// An instance still waiting for its kit channel reports false together with OK, so false alone
// does not mean the sound has finished.
int SoundChannelInstance::isPlaying(bool* playing)
{
    CheckMainThread("FMOD_RESULT SoundChannelInstance::isPlaying(bool *)");
    *playing = false;
    if (!m_HasFMODChannel)
        return ksound::OK;
    const int result = m_FMODChannel.isPlaying(playing);
    CheckSoundKitCall(result, "m_FMODChannel->isPlaying(playing)");
    return result;
}

// Returning early loses nothing: the volume stays in its member, and ApplyBufferedParameters calls
// this again once a channel is attached.
void SoundChannelInstance::UpdateVolume()
{
    CheckMainThread("void SoundChannelInstance::UpdateVolume()");
    if (!m_HasFMODChannel)
        return;
    // With volume 0.8 and a one-shot scale of 0.5 the kit gets 0.4 if the flag is set, and 0.8
    // otherwise.
    const float mixVolume = volume * ((flags & kApplyOneShotScale) ? oneShotScale : 1.0f);
    CheckSoundKitCall(m_FMODChannel.setVolume(mixVolume), "m_FMODChannel->setVolume(mixVolume)");
}

// Multiplies the base frequency read when the channel was attached, not the channel's current one,
// so repeated calls don't compound. Pitch 1.5 on a 44100 Hz base gives 66150 Hz.
void SoundChannelInstance::UpdatePitch()
{
    CheckMainThread("void SoundChannelInstance::UpdatePitch()");
    if (m_HasFMODChannel)
        CheckSoundKitCall(m_FMODChannel.setFrequency(m_Pitch * m_BaseFrequency),
                          "m_FMODChannel->setFrequency(m_Pitch * m_BaseFrequency)");
}

void SoundChannelInstance::UpdatePauseState()
{
    CheckMainThread("void SoundChannelInstance::UpdatePauseState()");
    if (m_HasFMODChannel)
        CheckSoundKitCall(m_FMODChannel.setPaused(paused), "m_FMODChannel->setPaused(paused)");
}

// Attaches a kit channel, or detaches with null, after which setters buffer again. The channel is
// copied, so the caller's pointer is not needed later.
void SoundChannelInstance::SetFMODChannel(const ksound::Channel* channel)
{
    CheckMainThread("void SoundChannelInstance::SetFMODChannel(FMOD::Channel *)");
    m_HasFMODChannel = channel != nullptr;
    m_FMODChannel = channel ? *channel : ksound::Channel();
    if (!channel)
        return;
    ksound::Channel& fmodchannel = m_FMODChannel;
    // Set before the callback is installed, because the callback finds its instance only through
    // this pointer.
    CheckSoundKitCall(fmodchannel.setUserData(&m_UserData), "fmodchannel->setUserData(&m_UserData)");
    CheckSoundKitCall(fmodchannel.setCallback(FMODChannelCallback), "fmodchannel->setCallback(FMODChannelCallback)");
    // Must be read before the buffered parameters are applied: UpdatePitch multiplies this value,
    // and once it has run the channel's frequency includes the pitch.
    CheckSoundKitCall(fmodchannel.getFrequency(&m_BaseFrequency), "fmodchannel->getFrequency(&m_BaseFrequency)");
    ApplyBufferedParameters();
}

// Volume, pitch and pause have no pending flags and are pushed on each call. Pause comes last, so
// a channel handed over paused starts only after its other settings are in place.
void SoundChannelInstance::ApplyBufferedParameters()
{
    CheckMainThread("void SoundChannelInstance::ApplyBufferedParameters()");
    if (!m_HasFMODChannel)
        return;
    m_Parameters.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
}

// Replays the buffered values that are marked pending and clears their flags; values never set are
// left at the kit's own defaults. anyPending is a shortcut that skips all the tests when nothing
// was buffered.
void SoundChannelInstance::ParameterBuffer::Apply(ksound::Channel& channel)
{
    if (!anyPending)
        return;
    anyPending = false;
    if (mutePending)
    {
        CheckSoundKitCall(channel.setMute(mute), "channel->setMute(mute)");
        mutePending = false;
    }
    if (loopPending)
    {
        channel.setMode(LoopMode(loop));
        loopPending = false;
    }
    if (positionPCMPending)
    {
        CheckSoundKitCall(channel.setPosition(position_pcm, ksound::TIMEUNIT_PCM),
                          "channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM)");
        positionPCMPending = false;
    }
    if (groupPending)
    {
        CheckSoundKitCall(channel.setChannelGroup(group), "channel->setChannelGroup(group)");
        groupPending = false;
    }
    if (priorityPending)
    {
        CheckSoundKitCall(channel.setPriority(priority), "channel->setPriority(priority)");
        priorityPending = false;
    }
    if (reverbPending)
    {
        CheckSoundKitCall(channel.setReverbProperties(&reverbproperties),
                          "channel->setReverbProperties(&reverbproperties)");
        reverbPending = false;
    }
    // Pairs each delay type with the text reported on failure, so that one loop can serve all
    // three.
    static const struct
    {
        ksound::DelayType type;
        const char* text;
    } kDelays[] = {
        {ksound::DELAYTYPE_DSPCLOCK_START, "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, "
                                           "delayhi[FMOD_DELAYTYPE_DSPCLOCK_START], "
                                           "delaylo[FMOD_DELAYTYPE_DSPCLOCK_START])"},
        {ksound::DELAYTYPE_DSPCLOCK_END, "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, "
                                         "delayhi[FMOD_DELAYTYPE_DSPCLOCK_END], delaylo[FMOD_DELAYTYPE_DSPCLOCK_END])"},
        {ksound::DELAYTYPE_DSPCLOCK_PAUSE, "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, "
                                           "delayhi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE], "
                                           "delaylo[FMOD_DELAYTYPE_DSPCLOCK_PAUSE])"},
    };
    for (const auto& delay : kDelays)
    {
        // The high half's flag stands for both, since setDelay keeps the two equal.
        if (!delayHiPending[delay.type])
            continue;
        CheckSoundKitCall(channel.setDelay(delay.type, delayhi[delay.type], delaylo[delay.type]), delay.text);
        delayHiPending[delay.type] = delayLoPending[delay.type] = false;
    }
    if (panPending)
    {
        CheckSoundKitCall(channel.setPan(pan), "channel->setPan(pan)");
        panPending = false;
    }
    if (positionPending)
    {
        // Position and velocity go out in one call, so both flags are cleared together.
        CheckSoundKitCall(channel.set3DAttributes(&pos, &vel), "channel->set3DAttributes(&pos, &vel)");
        positionPending = velocityPending = false;
    }
    if (dopplerLevelPending)
    {
        CheckSoundKitCall(channel.set3DDopplerLevel(dopplerlevel), "channel->set3DDopplerLevel(dopplerlevel)");
        dopplerLevelPending = false;
    }
    if (minDistPending)
    {
        CheckSoundKitCall(channel.set3DMinMaxDistance(minDist, maxDist),
                          "channel->set3DMinMaxDistance(minDist, maxDist)");
        minDistPending = maxDistPending = false;
    }
    if (panLevelPending)
    {
        CheckSoundKitCall(channel.set3DPanLevel(panlevel), "channel->set3DPanLevel(panlevel)");
        panLevelPending = false;
    }
    if (spreadPending)
    {
        CheckSoundKitCall(channel.set3DSpread(spread), "channel->set3DSpread(spread)");
        spreadPending = false;
    }
}

// Handles two cases: a channel still in the pending list is marked as stopped and its owner told
// at once, while a kit channel is stopped through the kit. As the latter can delete this instance
// before the call returns, nothing after it may touch a member, and callers should fetch the
// instance from their handle again.
void SoundChannelInstance::Stop()
{
    CheckMainThread("void SoundChannelInstance::Stop()");
    if (m_PendingLink.IsInList())
    {
        if (SoundChannelOwner* owner = m_Owner)
        {
            // With the owner cleared here, the destructor does not notify it again later.
            m_Owner = nullptr;
            owner->OnChannelDestroyed(this);
        }
        m_Stopped = true;
    }
    // The kit answers with the END callback, which destroys this channel.
    if (m_HasFMODChannel)
        CheckSoundKitCall(m_FMODChannel.stop(), "m_FMODChannel->stop()");
}

// Retries a seek the stream was not ready for. The flag is cleared only on OK, so any other result
// means another try on the next call, without a report.
void SoundChannelInstance::Update()
{
    CheckMainThread("void SoundChannelInstance::Update()");
    ParameterBuffer& p = m_Parameters;
    if (m_HasFMODChannel && p.positionPCMPending &&
        m_FMODChannel.setPosition(p.position_pcm, ksound::TIMEUNIT_PCM) == ksound::OK)
        p.positionPCMPending = false;
}

// Static entry point for the kit, which passes its channel and not the instance. Events other than
// END are ignored, as are channels without user data.
ksound::Result SoundChannelInstance::FMODChannelCallback(ksound::Channel* channel, ksound::ChannelCallbackType type,
                                                         void*, void*)
{
    void* data = nullptr;
    CheckSoundKitCall(channel->getUserData(&data), "fmodchannel->getUserData ((void**)&userData)");
    const auto* userData = static_cast<const SoundUserDataGeneric*>(data);
    if (type != ksound::CHANNEL_CALLBACKTYPE_END || !userData)
        return ksound::OK;
    // The typed lookup can give null, and then there is no instance to delete.
    SoundChannelInstance* instance = userData->Get<SoundChannelInstance>();
    if (!instance)
        return ksound::OK;
    // Detaches the channel from the instance before the deletion, so that a later callback on it
    // can't reach freed memory.
    CheckSoundKitCall(channel->setUserData(nullptr), "fmodchannel->setUserData(NULL)");
    // The kit channel is ending. If the owner calls back into the instance during the destructor,
    // setters buffer and Stop leaves the kit alone.
    instance->m_HasFMODChannel = false;
    // Runs the destructor, which notifies the owner and empties the handles. It checks for the
    // main thread, so this callback must arrive there too.
    KYVEX_DELETE(instance, kMemAudio);
    return ksound::OK;
}

/*
 * Counts references to kit sounds, takes them from opening to playable and starts channels on
 * them. A handle holds the instance's weak block, and dropping the last handle makes a finished
 * instance queue itself with the manager, which destroys it later. CreateChannel either plays at
 * once or parks the channel as pending and moves the instance to the manager's loading list, whose
 * update polls UpdateLoadState and retries through PlayPendingChannel. Instances opened for extra
 * plays of one sound form a ring, so that they can be unloaded together.
 */
#include "Runtime/Audio/sound/SoundHandle.h"

#include <vector>

#include "Kits/Sound/Sound.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Audio/SoundKitErrors.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundChecks.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Foundation/Logging/Log.h"

template<>
const char* SoundUserDataGeneric::GetUserDataString<SoundHandle::Instance>()
{
    return "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";
}

SoundHandleAPI::LoadState SoundHandleAPI::GetLoadState() const
{
    CheckMainThread("SoundHandle::LoadState SoundHandleAPI::GetLoadState() const");
    return m_LoadState;
}

SoundHandle::SoundHandle(Instance* instance) : m_Block(instance ? instance->m_WeakBlock : nullptr)
{
    if (m_Block)
        m_Block->AddRef();
}

SoundHandle::SoundHandle(const SoundHandle& other) : m_Block(other.m_Block)
{
    if (m_Block)
        m_Block->AddRef();
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    // Self-assignment must stop here: Drop clears m_Block, and the copy below would then read null
    // from the same object.
    if (other.m_Block == m_Block)
        return *this;
    if (other.m_Block)
        other.m_Block->AddRef();
    Drop();
    m_Block = other.m_Block;
    return *this;
}

SoundHandle::~SoundHandle()
{
    Drop();
}

void SoundHandle::Drop()
{
    if (!m_Block)
        return;
    WeakPtr<Instance>::SharedData* block = m_Block;
    // Read before the release, because the release may free the block when the instance is already
    // gone.
    Instance* instance = block->Get();
    m_Block = nullptr;
    // With the instance alive, its own reference keeps the block.
    block->Release();
    // With a single handle the count has just gone from 2 to 1, the instance's own reference, and
    // a finished instance is queued.
    if (instance)
        instance->ReleaseIfNotReferenced();
}

SoundHandleAPI* SoundHandle::operator->() const
{
    CheckMainThread("SoundHandleAPI *SoundHandle::operator->() const");
    return GetInstance();
}

SoundHandle::Instance* SoundHandle::GetInstance() const
{
    return m_Block ? m_Block->Get() : nullptr;
}

SoundHandle::LoadState SoundHandle::GetLoadState() const
{
    const Instance* instance = GetInstance();
    return instance ? instance->GetLoadState() : None;
}

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    CheckMainThread("SoundChannel SoundHandle::CreateChannel(bool)");
    Instance* instance = GetInstance();
    if (!instance || instance->m_LoadState == Failed)
        return SoundChannel();
    return instance->CreateChannel(*this, paused);
}

void SoundHandle::Release()
{
    *this = SoundHandle();
}

SoundHandle::Instance::Instance(SoundManager& manager, const StreamedResource& resource, int subSoundIndex,
                                ksound::Mode mode, uint32_t flags, PPtr<SampleClip> clip)
    : m_Manager(manager), m_SubSoundIndex(subSoundIndex), m_Mode(mode), m_Clip(clip), m_Flags(flags),
      m_Resource(resource)
{
    m_LoadState = LoadingContainer;
    m_ClipContextID = clip.Resolve() ? clip.GetInstanceID() : 0;
    m_UserData.Set(this);
    m_WeakBlock = WeakPtr<Instance>::MakeSharedData(this, kMemAudio);
}

SoundHandle::Instance::~Instance()
{
    ForgetHandles();
    LeaveRing();
}

void SoundHandle::Instance::ForgetHandles()
{
    if (!m_WeakBlock)
        return;
    // Clearing makes every remaining handle read empty; their references keep the block itself
    // alive until the last of them drops.
    m_WeakBlock->Clear();
    m_WeakBlock->Release();
    m_WeakBlock = nullptr;
}

void SoundHandle::Instance::JoinRingAfter(Instance& previous)
{
    // Leaving the old ring first keeps its neighbours linked to each other. With A alone, joining
    // B after A gives A, B, A; joining C after A then gives A, C, B, A.
    LeaveRing();
    m_RingPrevious = &previous;
    m_RingNext = previous.m_RingNext;
    previous.m_RingNext->m_RingPrevious = this;
    previous.m_RingNext = this;
}

void SoundHandle::Instance::LeaveRing()
{
    m_RingPrevious->m_RingNext = m_RingNext;
    m_RingNext->m_RingPrevious = m_RingPrevious;
    m_RingPrevious = m_RingNext = this;
}

namespace
{
// A failed query counts as not ready and leaves *failed untouched, so the caller must set it to
// false first; the next poll asks again.
bool IsReady(ksound::Sound& sound, bool* failed)
{
    ksound::OpenState state = ksound::OPENSTATE_LOADING;
    if (sound.getOpenState(&state, nullptr, nullptr, nullptr) != ksound::OK)
        return false;
    *failed = state == ksound::OPENSTATE_ERROR;
    return state == ksound::OPENSTATE_READY;
}
} // namespace

// Advances at most one state per call: a container goes to LoadingSubSound at one poll and to
// Loaded at a later one, while an object without subsounds becomes Loaded directly. None, Loaded
// and Failed are left as they are.
void SoundHandle::Instance::UpdateLoadState()
{
    CheckMainThread("void SoundHandle::Instance::UpdateLoadState()");
    bool failed = false;
    if (m_LoadState == LoadingContainer)
    {
        if (!IsReady(*m_FSB, &failed))
        {
            if (failed)
                m_LoadState = Failed;
            return;
        }
        CheckSoundKitCall(m_FSB->setUserData(&m_UserData), "m_FSB->setUserData(&m_UserData)");
        int numSubSounds = 0;
        CheckSoundKitCall(m_FSB->getNumSubSounds(&numSubSounds), "m_FSB->getNumSubSounds(&numSubSounds)");
        if (numSubSounds < 1)
        {
            // The object itself is the sound.
            m_Sound = m_FSB;
            // With m_FSB null, DestroyInstance releases the object through m_Sound.
            m_FSB = nullptr;
            m_LoadState = Loaded;
            return;
        }
        // A subsound not there yet is asked for again at the next poll.
        if (m_FSB->getSubSound(m_SubSoundIndex, &m_Sound) == ksound::OK)
            m_LoadState = LoadingSubSound;
    }
    else if (m_LoadState == LoadingSubSound)
    {
        if (IsReady(*m_Sound, &failed))
        {
            CheckSoundKitCall(m_Sound->setUserData(&m_UserData), "m_Sound->setUserData(&m_UserData)");
            m_LoadState = Loaded;
        }
        else if (failed)
            m_LoadState = Failed;
    }
}

void SoundHandle::Instance::LogPlayFailure(int result)
{
    if (result == ksound::ERR_CHANNEL_ALLOC)
        WarningStringObject("Ran out of virtual channels. Sound will not be played.", m_ClipContextID);
    else if (result == ksound::ERR_NOTREADY)
        WarningStringObject(FormatString("Streaming system overload -- deferring playback. FMOD Error: %s",
                                         GetSoundKitErrorString(result)),
                            m_ClipContextID);
    else
        ErrorStringObject(FormatString("Sound could not be played. FMOD Error: %s", GetSoundKitErrorString(result)),
                          m_ClipContextID);
}

// Any failure leaves the channel in the pending list, so StartPendingChannels tries it again at
// the next update.
bool SoundHandle::Instance::PlayPendingChannel(SoundChannelInstance& channel)
{
    ksound::Channel kitChannel;
    const int result = m_Manager.GetSystem().playSound(ksound::CHANNEL_FREE, m_Sound, true, &kitChannel);
    if (result != ksound::OK)
    {
        LogPlayFailure(result);
        return false;
    }
    channel.SetFMODChannel(&kitChannel);
    channel.m_PendingLink.RemoveFromList();
    return true;
}

// A channel waits for the sound to load (or for the kit to take it): the
// manager's update starts it, so the instance is polled until then.
void SoundHandle::Instance::StartChannel(SoundChannel& channel)
{
    // The channel goes on both lists: the pending one drives its start, the other makes it count
    // for the single-channel test and for disposal.
    m_PendingChannels.push_back(channel->m_PendingLink);
    m_Channels.push_back(channel->m_SoundLink);
    // A disposed instance must stay on the disposed list; relinking it here would keep it from
    // being destroyed.
    if (!m_Disposed)
        m_Manager.m_Loading.push_back(m_ManagerLink);
}

SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    CheckMainThread("SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle &, bool)");
    if (m_LoadState == Failed)
        return SoundChannel();
    if (m_Disposed)
    {
        ErrorString("Error: Trying to play disposed sound!\n");
        return SoundChannel();
    }
    // Waiting channels are in m_Channels too, so a second play counts as simultaneous even before
    // the first one has started.
    if ((m_Flags & kSoundSingleChannel) && !m_Channels.empty())
    {
        // Already playing: one more instance of the sound plays this time.
        SoundHandle another = m_Manager.GetHandle(m_Resource, m_SubSoundIndex, m_Mode, m_Flags, m_Clip, true);
        Instance* fresh = another.GetInstance();
        if (!fresh)
            return SoundChannel();
        fresh->JoinRingAfter(*this);
        if (fresh->m_LoadState == Failed)
        {
            m_Manager.DisposeSound(*fresh);
            return SoundChannel();
        }
        // The caller's handle moves to the new instance; the old one stays alive through the
        // handles its channels hold.
        handle = another;
        if (fresh->m_LoadState == Loaded)
            return fresh->CreateChannel(handle, paused);
        SoundChannel waiting = SoundChannel::Create(handle, paused);
        fresh->StartChannel(waiting);
        return waiting;
    }
    SoundChannel channel = SoundChannel::Create(handle, paused);
    if (m_LoadState != Loaded)
    {
        StartChannel(channel);
        return channel;
    }
    // The kit is always asked for a paused channel: the channel's own pause
    // state is applied with its parameters.
    ksound::Channel kitChannel;
    const int result = m_Manager.GetSystem().playSound(ksound::CHANNEL_FREE, m_Sound, true, &kitChannel);
    if (result == ksound::OK)
    {
        channel->SetFMODChannel(&kitChannel);
        m_Channels.push_back(channel->m_SoundLink);
        return channel;
    }
    LogPlayFailure(result);
    // The instance returns to the loading list although it is Loaded, and later updates retry the
    // channel through StartPendingChannels.
    if (result == ksound::ERR_NOTREADY)
    {
        StartChannel(channel);
        return channel;
    }
    KYVEX_DELETE(channel.Get(), kMemAudio);
    return SoundChannel();
}

void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    CheckMainThread("void SoundHandle::Instance::ReleaseIfNotReferenced()");
    const bool finished = m_LoadState == Loaded || m_LoadState == Failed;
    // Each channel holds a handle as well, so a sound with channels has a count above 1 and is
    // kept.
    if (m_WeakBlock && m_WeakBlock->GetRefCount() == 1 && finished)
        m_Manager.DisposeSound(*this);
}

void SoundHandle::Instance::Dispose()
{
    CheckMainThread("void SoundHandle::Instance::Dispose()");
    // Stopping a playing channel ends it at once (the kit's END callback):
    // walk weak handles, not the list.
    std::vector<SoundChannel> channels;
    for (ListNode<SoundChannelInstance>* node = m_Channels.front(); node && node != m_Channels.end();
         node = node->GetNext())
        channels.push_back(node->GetData()->GetHandle());
    const double start = StartLoopWatch();
    for (SoundChannel& channel : channels)
    {
        CheckLoopTimeout(start);
        // A playing channel is destroyed from within Stop; a waiting one is only marked stopped,
        // and DestroyInstance deletes it later.
        if (SoundChannelInstance* alive = channel.Get())
            alive->Stop();
    }
    ForgetHandles();
    LeaveRing();
    m_Manager.DisposeSound(*this);
}

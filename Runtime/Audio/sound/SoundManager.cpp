/*
 * Opens kit sounds, finds loaded ones to share and destroys them when they are done. An instance's
 * link moves between three lists, loading, loaded and disposed, and the list decides what happens
 * to it next. Update retries channel positions, polls the loading sounds and starts their waiting
 * channels, then destroys what was queued. DisposeSound only queues, so an instance can dispose
 * itself from its own methods; DestroyInstance frees it with its channels and its kit sound.
 */
#include "Runtime/Audio/sound/SoundManager.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "Kits/Sound/Sound.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Audio/SoundKitErrors.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundChecks.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
constexpr double kFlushPollInterval = 0.01;   // seconds
constexpr unsigned kAACPrimingFrames = 2112;

// AAC data starts with the encoder's priming frames: the sound loops over
// the clip's own frames after them.
void SetAACLoopPoints(PPtr<SampleClip> clipReference, ksound::Sound& sound)
{
    SampleClip* clip = clipReference.Resolve();
    if (!clip || clip->GetCompressionFormat() != SampleClip::kCompressionAAC)
        return;
    // For a 2 second clip at 44100 Hz the loop runs from frame 2112 to 88200 + 2112 = 90312.
    const float end = clip->GetLength() * float(clip->GetFrequency()) + float(kAACPrimingFrames);
    sound.setLoopPoints(kAACPrimingFrames, ksound::TIMEUNIT_PCM, unsigned(end), ksound::TIMEUNIT_PCM);
}

// The next node of a list walk, taken before the current one may leave.
template<class T>
ListNode<T>* NextOf(List<T>& list, ListNode<T>* node)
{
    // The end node becomes null, which stops the callers' loops. Call this while the node is still
    // in the given list.
    ListNode<T>* next = node->GetNext();
    return next == list.end() ? nullptr : next;
}

bool IsLoading(const SoundHandle::Instance& instance)
{
    return instance.GetLoadState() == SoundHandle::LoadingContainer ||
           instance.GetLoadState() == SoundHandle::LoadingSubSound;
}
} // namespace

SoundManager::SoundManager(ksound::System& system) : m_System(system)
{
}

// Updates until no sound is loading, queues what is left in both lists, then flushes the queue.
// The kit must still be running, since both waits update it.
SoundManager::~SoundManager()
{
    CheckMainThread("SoundManager::~SoundManager()");
    const double start = StartLoopWatch();
    for (;;)
    {
        bool loading = false;
        for (ListNode<SoundHandle::Instance>* node = m_Loading.front(); node; node = NextOf(m_Loading, node))
            loading = loading || IsLoading(*node->GetData());
        if (!loading)
            break;
        CheckLoopTimeout(start);
        Update();
        m_System.update();
    }
    for (List<SoundHandle::Instance>* list : {&m_Loading, &m_Loaded})
        while (ListNode<SoundHandle::Instance>* node = list->front())
            DisposeSound(*node->GetData());
    FlushDisposedSounds();
    m_Channels.clear();
    m_ModifiedClips.clear();
}

// Shares a loaded sound or opens a new one. A non-blocking mode returns a handle whose sound is
// still loading, so the caller must watch its state; a failed open gives an empty handle.
SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subSoundIndex, ksound::Mode mode,
                                    uint32_t flags, PPtr<SampleClip> clip, bool forceNew)
{
    CheckMainThread("SoundHandle SoundManager::GetHandle(const StreamedResource &, int, FMOD_MODE, UInt32, "
                    "PPtr<SampleClip>, bool)");
    if (!forceNew)
    {
        const double start = StartLoopWatch();
        // Sounds on the loading list are not searched: two requests for one resource before its
        // load ends open two instances.
        for (ListNode<SoundHandle::Instance>* node = m_Loaded.front(); node; node = NextOf(m_Loaded, node))
        {
            CheckLoopTimeout(start);
            SoundHandle::Instance& loaded = *node->GetData();
            if ((loaded.m_Flags & kSoundShareable) && loaded.m_Resource == resource &&
                loaded.m_SubSoundIndex == subSoundIndex && loaded.m_Mode == mode)
                return SoundHandle(&loaded);
        }
    }
    // The kit takes a 32-bit offset and length: data past 4 GiB cannot be
    // reached, and a cut value would open other bytes.
    constexpr uint64_t kKitFileLimit = std::numeric_limits<uint32_t>::max();
    // An offset of 4294967296 would be cut to 0, the start of the file. Offset and size are tested
    // separately, and 4294967295 still passes.
    if (resource.m_Offset > kKitFileLimit || resource.m_Size > kKitFileLimit)
    {
        ErrorString(FormatString("Error: Cannot create FMOD::Sound instance for resource %s, (%s)",
                                 resource.m_Source.c_str(), GetSoundKitErrorString(ksound::ERR_INVALID_PARAM)));
        return SoundHandle();
    }

    auto* instance = KYVEX_NEW(SoundHandle::Instance, kMemAudio)(*this, resource, subSoundIndex, mode, flags, clip);
    // Update polls only the loading list, so a non-blocking open goes there; a blocking one is
    // polled by AwaitLoading below.
    const bool blocking = (mode & ksound::MODE_NONBLOCKING) == 0;
    (blocking ? m_Loaded : m_Loading).push_back(instance->m_ManagerLink);
    ksound::CreateSoundExInfo info = {};
    info.cbsize = sizeof info;
    info.length = uint32_t(resource.m_Size);
    info.fileoffset = uint32_t(resource.m_Offset);
    info.userdata = &instance->m_UserData;
    // The resource holds a sample bank: a blocking open skips the probing.
    if (blocking)
        info.suggestedsoundtype = ksound::SOUND_TYPE_SAMPLEBANK;
    int result = m_System.createSound(resource.m_Source.c_str(), mode, &info, &instance->m_FSB);
    if (result == ksound::ERR_FORMAT)
    {
        info.suggestedsoundtype = ksound::SOUND_TYPE_UNKNOWN;
        result = m_System.createSound(resource.m_Source.c_str(), mode, &info, &instance->m_FSB);
    }
    if (result != ksound::OK)
    {
        ErrorString(FormatString("Error: Cannot create FMOD::Sound instance for resource %s, (%s)",
                                 resource.m_Source.c_str(), GetSoundKitErrorString(result)));
        // Cleared so that DestroyInstance does not try to release a sound that was never made.
        instance->m_FSB = nullptr;
        DestroyInstance(instance);
        return SoundHandle();
    }
    // Polling may move the object from m_FSB to m_Sound and null m_FSB, so the pointer is kept for
    // the loop points.
    ksound::Sound* created = instance->m_FSB;
    if (!blocking || AwaitLoading(*instance))
    {
        SetAACLoopPoints(clip, *created);
        return SoundHandle(instance);
    }
    DestroyInstance(instance);
    return SoundHandle();
}

// Wraps a kit sound that is already open; the instance then owns it, and DestroyInstance releases
// it. A null sound gives an empty handle, and a loaded instance that plays this sound is shared
// instead.
SoundHandle SoundManager::GetHandleFromFMODSound(ksound::Sound* sound, uint32_t flags, PPtr<SampleClip> clip)
{
    CheckMainThread("SoundHandle SoundManager::GetHandleFromFMODSound(FMOD::Sound *, UInt32, PPtr<SampleClip>)");
    if (!sound)
        return SoundHandle();
    const double start = StartLoopWatch();
    for (ListNode<SoundHandle::Instance>* node = m_Loaded.front(); node; node = NextOf(m_Loaded, node))
    {
        CheckLoopTimeout(start);
        SoundHandle::Instance& loaded = *node->GetData();
        if (loaded.m_LoadState == SoundHandle::Loaded && loaded.m_Sound == sound)
            return SoundHandle(&loaded);
    }
    auto* instance =
        KYVEX_NEW(SoundHandle::Instance, kMemAudio)(*this, StreamedResource(), -1, ksound::Mode(0), flags, clip);
    instance->m_Sound = sound;
    CheckSoundKitCall(sound->getMode(&instance->m_Mode), "sound->getMode(&instance->m_Mode)");
    // The constructor left LoadingContainer, and a poll in that state would dereference the null
    // m_FSB.
    instance->m_LoadState = SoundHandle::Loaded;
    m_Loaded.push_back(instance->m_ManagerLink);
    return SoundHandle(instance);
}

// A plain sound is Loaded after the first poll; a container reaches LoadingSubSound at the first
// and Loaded at the second.
bool SoundManager::AwaitLoading(SoundHandle::Instance& instance)
{
    CheckMainThread("bool SoundManager::AwaitLoading(SoundHandle::Instance *)");
    // A blocking open is ready when createSound returns; two polls take a
    // container through its subsound.
    for (int poll = 0; poll < 2 && IsLoading(instance); ++poll)
        instance.UpdateLoadState();
    return instance.m_LoadState != SoundHandle::Failed;
}

void SoundManager::Update()
{
    CheckMainThread("void SoundManager::Update()");
    UpdateChannels();
    // Runs before the destruction step, so a sound that fails to load is queued and destroyed
    // within the same update.
    UpdateLoadingSounds();
    DestroyDisposedSounds();
}

void SoundManager::UpdateChannels()
{
    CheckMainThread("void SoundManager::UpdateChannels()");
    const double start = StartLoopWatch();
    for (ListNode<SoundChannelInstance>* node = m_Channels.front(); node; node = NextOf(m_Channels, node))
    {
        CheckLoopTimeout(start);
        node->GetData()->Update();
    }
}

void SoundManager::UpdateLoadingSounds()
{
    const double start = StartLoopWatch();
    for (ListNode<SoundHandle::Instance>* node = m_Loading.front(); node;)
    {
        CheckLoopTimeout(start);
        ListNode<SoundHandle::Instance>* next = NextOf(m_Loading, node);
        SoundHandle::Instance& instance = *node->GetData();
        instance.UpdateLoadState();
        // A loaded sound with no waiting channels moves to the loaded list, where GetHandle can
        // find it; one with waiting channels tries to start them first.
        if (instance.m_LoadState == SoundHandle::Failed)
            DisposeSound(instance);
        else if (instance.m_LoadState == SoundHandle::Loaded && instance.m_PendingChannels.empty())
            m_Loaded.push_back(instance.m_ManagerLink);
        else if (instance.m_LoadState == SoundHandle::Loaded)
            StartPendingChannels(instance);
        node = next;
    }
}

void SoundManager::StartPendingChannels(SoundHandle::Instance& instance)
{
    // With one channel stopped, one started and one refused, both flags end true and the sound
    // stays on the loading list. With all stopped, both stay false and it is disposed.
    bool attempted = false, waiting = false;
    List<SoundChannelInstance>& pending = instance.m_PendingChannels;
    const double start = StartLoopWatch();
    for (ListNode<SoundChannelInstance>* node = pending.front(); node;)
    {
        CheckLoopTimeout(start);
        ListNode<SoundChannelInstance>* next = NextOf(pending, node);
        SoundChannelInstance& channel = *node->GetData();
        if (channel.m_Stopped)
            node->RemoveFromList();
        else
        {
            attempted = true;
            // The play call stands left of the || so that it runs for each channel; the other way
            // round, one refusal would skip the rest.
            waiting = !instance.PlayPendingChannel(channel) || waiting;
        }
        node = next;
    }
    // A channel the kit would not take yet is tried again next update; a
    // sound whose every waiting channel was stopped before it started goes.
    if (waiting)
        return;
    if (attempted)
        m_Loaded.push_back(instance.m_ManagerLink);
    else
        DisposeSound(instance);
}

void SoundManager::DestroyDisposedSounds()
{
    // A sound disposed while it was still loading goes too: the kit's
    // release waits for (or cancels) its load.
    const double start = StartLoopWatch();
    while (ListNode<SoundHandle::Instance>* node = m_Disposed.front())
    {
        CheckLoopTimeout(start);
        DestroyInstance(node->GetData());
    }
}

void SoundManager::DisposeSound(SoundHandle::Instance& instance)
{
    CheckMainThread("void SoundManager::DisposeSound(SoundHandle::Instance *)");
    // A repeated call is normal: deleting a channel drops its handle, which can ask for the
    // release again.
    if (instance.m_Disposed)
        return;
    m_Disposed.push_back(instance.m_ManagerLink);
    instance.m_Disposed = true;
}

void SoundManager::FlushDisposedSounds()
{
    CheckMainThread("void SoundManager::FlushDisposedSounds()");
    const double start = StartLoopWatch();
    // A channel ending in the kit's update can drop the last handle on another sound and queue it,
    // so the list is tested again after each pass.
    while (!m_Disposed.empty())
    {
        CheckLoopTimeout(start);
        Update();
        m_System.update();
        if (!m_Disposed.empty())
            Thread::Sleep(kFlushPollInterval);
    }
}

// The order matters: channels go first because each drops its handle on this instance when
// deleted, then the remaining handles are emptied, and the kit sound is released last.
void SoundManager::DestroyInstance(SoundHandle::Instance* instance)
{
    const double start = StartLoopWatch();
    while (ListNode<SoundChannelInstance>* node = instance->m_Channels.front())
    {
        CheckLoopTimeout(start);
        SoundChannelInstance* channel = node->GetData();
        if (channel->m_Stopped)
        {
            KYVEX_DELETE(channel, kMemAudio);
            continue;
        }
        // A playing channel ends in the kit's END callback, which deletes
        // it; a waiting one is marked stopped for the next pass. A kit
        // channel that is already gone gives no callback.
        SoundChannel handle = channel->GetHandle();
        channel->Stop();
        // The weak handle is tested first: once the callback has deleted the channel, reading
        // channel->m_Stopped would touch freed memory.
        if (handle.Get() && !channel->m_Stopped)
            KYVEX_DELETE(channel, kMemAudio);
    }
    instance->ForgetHandles();
    instance->LeaveRing();
    if (instance->m_FSB)
        CheckSoundKitCall(instance->m_FSB->release(), "m_FSB->release()");
    else if (instance->m_Sound)
        CheckSoundKitCall(instance->m_Sound->release(), "m_Sound->release()");
    KYVEX_DELETE(instance, kMemAudio);
}

void SoundManager::RegisterModifiedClip(SampleClip& clip)
{
    CheckMainThread("void SoundManager::RegisterModifiedClip(SampleClip *)");
    if (!clip.GetModifiedLink().IsInList())
        m_ModifiedClips.push_back(clip.GetModifiedLink());
}

void SoundManager::UnloadDynamicClip(SampleClip& clip)
{
    CheckMainThread("void SoundManager::UnloadDynamicClip(SampleClip *)");
    if (SoundHandle::Instance* instance = clip.GetSoundHandle().GetInstance())
        DynamicUnload(*instance);
    clip.GetModifiedLink().RemoveFromList();
}

void SoundManager::DynamicUnload(SoundHandle::Instance& first)
{
    // Every instance of the sound's ring, the first included.
    std::vector<SoundHandle::Instance*> ring;
    const double start = StartLoopWatch();
    SoundHandle::Instance* instance = &first;
    do
    {
        CheckLoopTimeout(start);
        ring.push_back(instance);
        instance = instance->m_RingNext;
    } while (instance != &first);
    // The ring is collected before the first Dispose, because Dispose takes its instance out of
    // the ring and points m_RingNext back at itself. The collected pointers stay valid, as
    // disposing only queues.
    for (SoundHandle::Instance* member : ring)
        member->Dispose();
}

#pragma once
// Sound handles: the reference-counted way the audio assets and components
// hold a sound of the kit. A SoundHandle::Instance is one kit sound (the
// object createSound gave, and the subsound that plays when it is a
// container) with its load state, its channels and the channels waiting for
// it to load. Handles share an instance through its weak block: copying a
// handle adds a reference, dropping one removes it, and when only the
// instance's own reference is left the sound manager queues the instance for
// release. A handle can outlive its instance; it then reads empty.
//
// Ownership: the SoundManager alone creates and destroys instances; each
// channel holds a handle to its sound (SoundChannel.h).
// Threading: main thread only, checked by every operation; the reference
// counts are atomic.

#include <cstdint>

#include "Kits/Sound/Types.h"
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/Files/AsyncRead/StreamedResource.h"
#include "Runtime/Foundation/Types/WeakPtr.h"
#include "Runtime/Objects/ListNode.h"
#include "Runtime/Objects/PPtr.h"

namespace ksound
{
class Sound;
}

class SampleClip;
class SoundChannel;
class SoundChannelInstance;
class SoundManager;

// Flags of an instance.
constexpr uint32_t kSoundShareable = 1u << 0;      // GetHandle may hand it to another request
constexpr uint32_t kSoundSingleChannel = 1u << 1;  // a second simultaneous play needs a new instance

class SoundHandleAPI
{
public:
    enum LoadState : int
    {
        None = 0,              // no sound (also a null handle's state)
        LoadingContainer = 1,  // the object createSound gave is still opening
        LoadingSubSound = 2,   // the chosen subsound of that container is still opening
        Loaded = 3,
        Failed = 4,
    };

    LoadState GetLoadState() const;

protected:
    LoadState m_LoadState = None;
};

class SoundHandle
{
public:
    using LoadState = SoundHandleAPI::LoadState;
    using enum SoundHandleAPI::LoadState;
    class Instance;

    SoundHandle() = default;
    explicit SoundHandle(Instance* instance);   // adds a reference
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);   // the old instance is checked for release
    ~SoundHandle();

    // The instance (as its API), or null for an empty handle.
    SoundHandleAPI* operator->() const;
    Instance* GetInstance() const;
    bool IsEmpty() const { return GetInstance() == nullptr; }
    // The instance's state; None for an empty handle.
    LoadState GetLoadState() const;

    // A channel on the handle's sound, paused or not; empty when the handle
    // is empty or its sound failed.
    SoundChannel CreateChannel(bool paused);
    // Makes the handle empty.
    void Release();

private:
    void Drop();

    WeakPtr<Instance>::SharedData* m_Block = nullptr;
};

class SoundHandle::Instance : public SoundHandleAPI
{
public:
    Instance(SoundManager& manager, const StreamedResource& resource, int subSoundIndex, ksound::Mode mode,
             uint32_t flags, PPtr<SampleClip> clip);
    ~Instance();   // the manager destroys instances (SoundManager::DestroyInstance)

    // Polls the kit and advances a loading state.
    void UpdateLoadState();
    // The work behind SoundHandle::CreateChannel; `handle` is the caller's,
    // which a second play of a single-channel sound points at the new
    // instance it opens.
    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    // Queues the instance for release when no handle is left on it and it
    // has finished loading.
    void ReleaseIfNotReferenced();
    // Stops every channel, empties every handle and queues the instance.
    void Dispose();

    ksound::Sound* GetSound() const { return m_Sound; }
    ksound::Sound* GetContainer() const { return m_FSB; }
    ksound::Mode GetMode() const { return m_Mode; }
    uint32_t GetFlags() const { return m_Flags; }
    int GetSubSoundIndex() const { return m_SubSoundIndex; }
    const StreamedResource& GetResource() const { return m_Resource; }
    PPtr<SampleClip> GetClip() const { return m_Clip; }
    bool IsDisposed() const { return m_Disposed; }
    // Handles on the instance (its own reference not counted).
    int GetHandleCount() const { return m_WeakBlock ? m_WeakBlock->GetRefCount() - 1 : 0; }
    List<SoundChannelInstance>& GetChannels() { return m_Channels; }
    List<SoundChannelInstance>& GetPendingChannels() { return m_PendingChannels; }
    Instance* GetRingNext() const { return m_RingNext; }

private:
    friend class SoundHandle;
    friend class SoundManager;
    friend class SoundChannelInstance;

    void StartChannel(SoundChannel& channel);
    bool PlayPendingChannel(SoundChannelInstance& channel);
    void LogPlayFailure(int result);
    void JoinRingAfter(Instance& previous);
    void LeaveRing();
    void ForgetHandles();

    SoundManager& m_Manager;
    ListNode<Instance> m_ManagerLink{this};   // the manager's loading, loaded or disposed list
    SoundUserDataGeneric m_UserData;
    int m_SubSoundIndex = -1;
    List<SoundChannelInstance> m_Channels;         // every channel made on this sound and alive
    ksound::Sound* m_FSB = nullptr;                // the container whose subsound plays, or null
    ksound::Sound* m_Sound = nullptr;              // what channels play
    ksound::Mode m_Mode = 0;
    PPtr<SampleClip> m_Clip;
    int m_ClipContextID = 0;                       // the clip's instance ID when it resolved, for logs
    uint32_t m_Flags = 0;
    StreamedResource m_Resource;
    List<SoundChannelInstance> m_PendingChannels;  // made before the sound could play
    Instance* m_RingPrevious = this;               // instances opened for further plays of one sound
    Instance* m_RingNext = this;
    bool m_Disposed = false;
    WeakPtr<Instance>::SharedData* m_WeakBlock = nullptr;   // holds the instance's own reference
};

#pragma once
// The sound manager: opens the kit's sounds for clips and shares them
// through handles (SoundHandle.h), starts channels on them at once or as
// soon as they have loaded, tracks every sound's load state and releases a
// sound when its last handle is gone. Exactly one exists while the sound
// system runs: the audio manager makes it when it starts the kit and
// deletes it when it closes the kit.
//
// Every instance is in one of three lists: loading (opened without
// blocking, still loading), loaded, or disposed (queued for release, freed
// by the next update). Loops over the lists run under the 15-second
// watchdog (SoundChecks.h).
//
// Threading: main thread only, checked by every operation. The kit's
// loading threads touch only its own sound objects; their progress is
// polled once per frame.

#include <cstdint>

#include "Kits/Sound/Types.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Objects/ListNode.h"

namespace ksound
{
class System;
}

class SoundManager
{
public:
    explicit SoundManager(ksound::System& system);
    // Finishes the loads, releases every sound, and forgets what is left.
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // A sound opened from a resource file's stretch (an empty handle on
    // failure). Unless forceNew, a loaded shareable instance of the same
    // resource, subsound and mode is handed out again.
    SoundHandle GetHandle(const StreamedResource& resource, int subSoundIndex, ksound::Mode mode, uint32_t flags,
                          PPtr<SampleClip> clip, bool forceNew);
    // A handle on a sound the audio manager already made (a download's).
    SoundHandle GetHandleFromFMODSound(ksound::Sound* sound, uint32_t flags, PPtr<SampleClip> clip);
    // Drives a just-opened sound to a final state; false when it failed.
    bool AwaitLoading(SoundHandle::Instance& instance);

    // Once per frame: channels, loads and pending plays, disposed sounds.
    void Update();
    void UpdateChannels();
    void DisposeSound(SoundHandle::Instance& instance);
    // Releases everything queued, updating and waiting 10 ms between passes.
    void FlushDisposedSounds();

    // Clips loaded on demand (listed once).
    void RegisterModifiedClip(SampleClip& clip);
    // Disposes every instance of the clip's sound and drops it from the list.
    void UnloadDynamicClip(SampleClip& clip);

    ksound::System& GetSystem() const { return m_System; }
    size_t GetLoadingCount() const { return m_Loading.size_slow(); }
    size_t GetLoadedCount() const { return m_Loaded.size_slow(); }
    size_t GetDisposedCount() const { return m_Disposed.size_slow(); }
    size_t GetChannelCount() const { return m_Channels.size_slow(); }

private:
    friend class SoundHandle::Instance;
    friend class SoundChannelInstance;

    void UpdateLoadingSounds();
    void StartPendingChannels(SoundHandle::Instance& instance);
    void DestroyDisposedSounds();
    void DestroyInstance(SoundHandle::Instance* instance);
    void DynamicUnload(SoundHandle::Instance& instance);

    ksound::System& m_System;
    List<SoundChannelInstance> m_Channels;   // every live channel
    List<SoundHandle::Instance> m_Loading;
    List<SoundHandle::Instance> m_Loaded;
    List<SoundHandle::Instance> m_Disposed;
    List<SampleClip> m_ModifiedClips;
};

// The audio manager's sound manager; null while the sound system is off.
SoundManager* GetSoundManager();

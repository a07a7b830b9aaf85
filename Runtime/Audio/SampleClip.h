#pragma once
// SampleClip: the base of the audio clip assets. It keeps the format facts
// of a clip's sample data (rate, channels, length, compression), where the
// data lie (a stretch of a resource file holding a sample bank, and which
// subsound of it plays), how to open it (load type, at load or on demand,
// blocking or not), the one sound handle a clip opens, and its link in the
// sound manager's list of clips loaded on demand. Its own stored form is the
// named object's; AudioClip stores the rest.
//
// Load types: 0 decompressed when opened, 1 kept compressed in memory,
// 2 streamed from the file; short mono and stereo clips are never streamed
// and compressed clips of three or more channels are streamed instead of
// kept compressed.
//
// With audio disabled (no audio manager, or its disable flag) every
// operation does nothing and answers its neutral value.
// Threading: main thread.

#include <cstdint>

#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Files/AsyncRead/StreamedResource.h"
#include "Runtime/Objects/ListNode.h"
#include "Runtime/Objects/Managers/NamedObject.h"

class SampleClip : public NamedObject
{
public:
    static constexpr int kClassID = 271;
    static constexpr int kCompressionPCM = 0;
    static constexpr int kCompressionAAC = 7;
    enum LoadType
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreaming = 2,
    };

    SampleClip(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}
    ~SampleClip() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Leaves the sound manager's list of clips loaded on demand.
    void CleanupBeforeDestroy() override;

    // None with audio disabled, else the state of the clip's sound.
    virtual SoundHandle::LoadState GetLoadState() const;
    // Opens the clip's sound from its resource (nothing when it is neither
    // preloaded nor loaded on demand, or has no resource).
    void LoadSound();
    // Opens a clip that is not preloaded: true once (and with audio
    // disabled), false for a preloaded clip or one already loaded.
    bool LoadAudioData();
    // Releases a clip loaded on demand; false for any other clip (a
    // preloaded one is refused with an error).
    bool UnloadAudioData();
    // A channel on the clip's sound, paused or not, starting at a DSP clock
    // (0: no start delay); empty when the clip has no sound.
    SoundChannel CreateChannel(bool paused, uint64_t startTime);
    // Leaves the modified-clip list and reads the clip again from its
    // serialized file (whose awake reopens the sound).
    void ReloadFromDisk();

    int GetFrequency() const { return m_Frequency; }         // Hz
    int GetChannelCount() const { return m_Channels; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    float GetLength() const { return m_Length; }             // seconds
    bool IsTrackerFormat() const { return m_IsTrackerFormat; }
    int GetLoadType() const { return m_LoadType; }
    int GetSubsoundIndex() const { return m_SubsoundIndex; }
    bool GetPreloadAudioData() const { return m_PreloadAudioData; }
    bool GetLoadInBackground() const { return m_LoadInBackground; }
    bool GetLegacy3D() const { return m_Legacy3D; }
    bool IsLoadedOnDemand() const { return m_LoadedOnDemand; }
    const StreamedResource& GetResource() const { return m_Resource; }
    int GetCompressionFormat() const { return m_CompressionFormat; }
    void SetFormat(int frequency, int channels, float length, int compressionFormat);
    // How the clip opens: load type, subsound, at load or on demand,
    // blocking or not, and its data (for clips made in code and tests).
    void SetLoading(int loadType, int subsoundIndex, bool preload, bool inBackground);
    void SetResource(const StreamedResource& resource) { m_Resource = resource; }
    void SetTrackerFormat(bool tracker) { m_IsTrackerFormat = tracker; }
    void SetBitsPerSample(int bits) { m_BitsPerSample = bits; }
    void SetLegacy3D(bool legacy3D) { m_Legacy3D = legacy3D; }

    SoundHandle& GetSoundHandle() { return m_Sound; }
    ListNode<SampleClip>& GetModifiedLink() { return m_ModifiedLink; }

protected:
    int m_Frequency = 0;
    int m_Channels = 0;
    int m_BitsPerSample = 0;
    bool m_IsTrackerFormat = false;
    float m_Length = 0.0f;
    int m_LoadType = kDecompressOnLoad;
    SoundHandle m_Sound;
    int m_SubsoundIndex = 0;
    bool m_PreloadAudioData = true;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = false;
    StreamedResource m_Resource;
    int m_CompressionFormat = kCompressionPCM;   // 0 PCM; 4, 5 and 8 hardware formats; 7 AAC
    ListNode<SampleClip> m_ModifiedLink{this};
    bool m_LoadedOnDemand = false;
};

// Audio is off for the whole process: no audio manager, or its disable flag.
bool IsAudioDisabled();

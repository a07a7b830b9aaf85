// The clip classes: SampleClip (format facts, opening from a resource,
// loading on demand, channels) and AudioClip (its stored form, the sound's
// life, download clips' sound).
#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioClipDownload.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/SoundKitErrors.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Downloads/WWW.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ObjectServices.h"

namespace
{
// Formats the kit plays in hardware.
bool IsHardwareFormat(int compressionFormat)
{
    return compressionFormat == 4 || compressionFormat == 5 || compressionFormat == 8;
}
} // namespace

// No manager counts as disabled, so callers need no null check of their own.
bool IsAudioDisabled()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return !manager || manager->m_DisableAudio;
}

SampleClip::~SampleClip()
{
    m_Sound.Release();
}

template<class TransferFunction>
void SampleClip::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(SampleClip)

void SampleClip::RegisterClass()
{
    RegisterClassAfterBase<SampleClip, NamedObject>("SampleClip", false);
}

void SampleClip::CleanupBeforeDestroy()
{
    // Unlinked before the base cleanup, so that no list is left pointing into a destroyed clip.
    m_ModifiedLink.RemoveFromList();
    NamedObject::CleanupBeforeDestroy();
}

void SampleClip::SetFormat(int frequency, int channels, float length, int compressionFormat)
{
    m_Frequency = frequency;
    m_Channels = channels;
    m_Length = length;
    m_CompressionFormat = compressionFormat;
}

void SampleClip::SetLoading(int loadType, int subsoundIndex, bool preload, bool inBackground)
{
    m_LoadType = loadType;
    m_SubsoundIndex = subsoundIndex;
    m_PreloadAudioData = preload;
    m_LoadInBackground = inBackground;
}

SoundHandle::LoadState SampleClip::GetLoadState() const
{
    return IsAudioDisabled() ? SoundHandle::None : m_Sound.GetLoadState();
}

// Turns the format and load settings into mode bits and asks the sound manager for a handle.
// m_Sound stays as it was when audio is disabled, there is no manager, the clip is neither
// preloaded nor loaded on demand, its resource has no source, or the load type is not one of the
// three handled.
void SampleClip::LoadSound()
{
    SoundManager* sounds = GetSoundManager();
    if (IsAudioDisabled() || !sounds || (!m_PreloadAudioData && !m_LoadedOnDemand) || m_Resource.m_Source.empty())
        return;
    ksound::Mode mode = ksound::MODE_LOOP_NORMAL | ksound::MODE_3D |
                        (IsHardwareFormat(m_CompressionFormat) ? ksound::MODE_HARDWARE : ksound::MODE_SOFTWARE);
    uint32_t flags = 0;
    // A tracker clip never gets the non-blocking mode, so asking for background loading only logs
    // the error. Its flag follows the stored load type, before the adjustment below; the streaming
    // case sets the flag again.
    if (m_IsTrackerFormat)
    {
        mode |= ksound::MODE_ACCURATETIME;
        flags = m_LoadType == kCompressedInMemory ? kSoundSingleChannel : 0;
        if (m_LoadInBackground)
            ErrorStringObject("At present background loading of tracked music files is not supported and will "
                              "therefore block the system. Consider changing the load type of the AudioClip such "
                              "that it is loaded when the scene is initialized.",
                              GetInstanceID());
    }
    else if (m_LoadInBackground)
        mode |= ksound::MODE_NONBLOCKING;

    // Only the local copy is adjusted, so the stored setting survives. A stereo streaming clip of
    // 0.3 seconds is loaded compressed into memory, while one of 0.5 seconds still streams. A
    // six-channel clip set to compressed in memory is streamed unless its format is PCM.
    int loadType = m_LoadType;
    if (m_Channels < 3 && loadType == kStreaming && m_Length < 0.5f)
        loadType = kCompressedInMemory;
    else if (m_Channels >= 3 && loadType == kCompressedInMemory && m_CompressionFormat != kCompressionPCM)
        loadType = kStreaming;
    switch (loadType)
    {
        case kStreaming:
            mode |= ksound::MODE_CREATESTREAM;
            flags = kSoundSingleChannel;
            break;
        case kCompressedInMemory:
            mode |= ksound::MODE_CREATECOMPRESSEDSAMPLE;
            break;
        case kDecompressOnLoad:
            mode |= ksound::MODE_CREATESAMPLE;
            break;
        default:
            return;
    }
    m_Sound = sounds->GetHandle(m_Resource, m_SubsoundIndex, mode, flags, PPtr<SampleClip>(this), false);
}

// False means there was nothing to start: the clip is preloaded or was already loaded on demand.
// True means the request was taken, not that the sound is open, and it is also the answer while
// audio is disabled.
bool SampleClip::LoadAudioData()
{
    if (IsAudioDisabled())
        return true;
    if (m_PreloadAudioData || m_LoadedOnDemand)
        return false;
    // Must be set before LoadSound, which returns at once for a clip that is neither preloaded nor
    // loaded on demand.
    m_LoadedOnDemand = true;
    LoadSound();
    if (SoundManager* sounds = GetSoundManager())
        sounds->RegisterModifiedClip(*this);
    return true;
}

bool SampleClip::UnloadAudioData()
{
    if (IsAudioDisabled())
        return true;
    if (m_PreloadAudioData)
    {
        ErrorStringObject("Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData().",
                          GetInstanceID());
        return false;
    }
    if (!m_LoadedOnDemand)
        return false;
    // The state only decides whether to warn; the unload goes ahead in any state.
    const SoundHandle::LoadState state = m_Sound.GetLoadState();
    if (!m_Sound.IsEmpty() && state != SoundHandle::Loaded && state != SoundHandle::Failed)
        WarningStringObject("Dynamically unloading a sound that hasn't finished loading yet. If you see this message "
                            "a lot, some scripts may be doing too many dynamic load/unload operations which will "
                            "negatively affect performance.",
                            GetInstanceID());
    // From here on LoadSound does nothing for this clip until LoadAudioData is called again.
    m_LoadedOnDemand = false;
    if (SoundManager* sounds = GetSoundManager())
        sounds->UnloadDynamicClip(*this);
    return true;
}

SoundChannel SampleClip::CreateChannel(bool paused, uint64_t startTime)
{
    if (IsAudioDisabled())
        return SoundChannel();
    // A sound that is not open yet is opened on first use. This has no effect on a clip that still
    // waits for LoadAudioData.
    if (m_Sound.IsEmpty())
        LoadSound();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    // The kit takes the 64-bit start time as two 32-bit halves, high one first: 0x100000002 is
    // passed as 1 and 2. A start time of 0 sets no delay.
    if (SoundChannelInstance* instance = channel.Get(); instance && startTime != 0)
        CheckSoundKitCall(instance->setDelay(ksound::DELAYTYPE_DSPCLOCK_START, uint32_t(startTime >> 32),
                                             uint32_t(startTime)),
                          "channel->setDelay (FMOD_DELAYTYPE_DSPCLOCK_START, Kyvex_HiWord(startTime), "
                          "Kyvex_LoWord(startTime))");
    return channel;
}

void SampleClip::ReloadFromDisk()
{
    // The unlinking happens even when no reload service is installed.
    m_ModifiedLink.RemoveFromList();
    if (auto reload = GetPersistenceServices().reloadFromDisk)
        reload(*this);
}

AudioClip::~AudioClip()
{
    // Same order as in CleanupBeforeDestroy. The download must go before the stream data, which
    // holds the only pointer to it used here.
    ReleaseSound();
    ReleaseDownload();
    KYVEX_DELETE(m_StreamData, kMemAudio);
    m_StreamData = nullptr;
}

template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    // The call order is the stored layout. Each Align follows a run of flags, so that the next
    // field starts on an aligned position.
    SampleClip::Transfer(transfer);
    transfer.Transfer(m_LoadType, "m_LoadType");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
    transfer.Align();
    transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
    transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
    transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
    transfer.Transfer(m_Legacy3D, "m_Legacy3D");
    transfer.Align();
    transfer.Transfer(m_Resource, "m_Resource");
    transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioClip)

void AudioClip::RegisterClass()
{
    RegisterClassAfterBase<AudioClip, SampleClip>("AudioClip", false);
}

void AudioClip::CleanupBeforeDestroy()
{
    // The sound goes before the download it may read (its file callbacks
    // hold their own reference for as long as the kit reads).
    ReleaseSound();
    ReleaseDownload();
    SampleClip::CleanupBeforeDestroy();
}

void AudioClip::AwakeAfterLoad(int mode)
{
    SampleClip::AwakeAfterLoad(mode);
    constexpr int kDoNotReopenSound = 0x20;
    // The mode is a set of bits, so other bits may be set along with this one.
    if ((mode & kDoNotReopenSound) == 0)
        ReloadSound();
}

void AudioClip::ReleaseSound()
{
    m_Sound.Release();
}

void AudioClip::ReleaseDownload()
{
    if (!m_StreamData || !m_StreamData->download)
        return;
    WWW* download = m_StreamData->download;
    // Cleared before the release, so a repeated call finds nothing and the reference is dropped
    // once.
    m_StreamData->download = nullptr;
    download->Release();
}

bool AudioClip::ReloadSound()
{
    // The old sound is let go before the new one is made, so a failed reload leaves the clip
    // without a sound.
    m_Sound.Release();
    m_Sound = CreateSound();
    const bool made = !m_Sound.IsEmpty();
    // Failure leaves the created mark unchanged here; IsReadyToPlay writes it for both outcomes.
    if (made && m_StreamData)
        m_StreamData->created = kCreated;
    return made;
}

SoundHandle AudioClip::CreateSound()
{
    if (IsAudioDisabled())
        return SoundHandle();
    if (!m_StreamData)
    {
        // LoadSound writes m_Sound itself and may return early. ReloadSound has emptied the handle
        // beforehand, so an early return shows up as an empty result.
        LoadSound();
        return m_Sound;
    }
    return CreateDownloadSound(*this);
}

// For a download clip this is more than a query: each call tries to make the sound until one
// attempt succeeds, and later calls then answer true from the created mark. A stored clip is only
// checked, never opened, here.
bool AudioClip::IsReadyToPlay()
{
    if (IsAudioDisabled())
        return false;
    if (!m_StreamData)
        return m_Sound.GetInstance() && m_Sound.GetLoadState() == SoundHandle::Loaded;
    if (m_StreamData->created == kCreated)
        return true;
    const bool made = ReloadSound();
    m_StreamData->created = made ? kCreated : kNotCreated;
    return made;
}

// Having stream data is what sends CreateSound and IsReadyToPlay down the download path. A second
// call keeps the existing data, along with its download and created mark.
void AudioClip::CreateStreamData()
{
    if (!m_StreamData)
        m_StreamData = KYVEX_NEW(StreamData, kMemAudio)();
}

/*
 * Carries the engine's audio calls to the objects that do the work, keeping no state of its own.
 * Frame, pause and awake calls look up the audio manager each time and do nothing when there is
 * none, while video-texture calls go straight to static functions. Script filters cross this
 * interface as untyped pointers that are cast back here. Start-up runs from the bottom up:
 * RegisterAudioModule hooks in the class table and the initialise and clean-up pair, and that pair
 * publishes and withdraws the module.
 */
#include "Runtime/Audio/AudioModule.h"

#include "Kits/Sound/Dsp.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioClipDownload.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Downloads/WWW.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Video/BaseVideoTexture.h"
#include "Runtime/Video/WebCamTexture.h"

// This pause and the player's are separate flags in the manager, and sound is paused while either
// is set. With both set, clearing this one leaves the game silent until SetPausedByPlayer(false).
// A source that ignores the listener pause still obeys the player's.
void AudioModule::SetListenerPause(bool paused)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetListenerPause(paused);
}

void AudioModule::SetPausedByPlayer(bool paused)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetApplicationPause(paused);
}

// Steps listeners and playing sources only; mixers, pending plays and the sound manager advance in
// Update.
void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->FixedUpdate();
}

void AudioModule::Update()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!manager)
        return;
    manager->Update();
    // Fetched after the manager's update, which may close and reopen the sound system, so no
    // pointer is held across a restart. This also runs when that update returned early for want of
    // a sound system.
    if (SoundManager* sounds = manager->GetSoundManager())
        sounds->Update();
}

// These five need no audio manager, so they act even when none exists.
void AudioModule::StopVideoTextures() { BaseVideoTexture::StopVideoTextures(); }
void AudioModule::UpdateVideoTextures() { BaseVideoTexture::UpdateVideoTextures(); }
void AudioModule::PauseVideoTextures() { BaseVideoTexture::PauseVideoTextures(); }
void AudioModule::VideoTexturesEventA() { BaseVideoTexture::VideoTexturesEventA(); }
void AudioModule::VideoTexturesEventB() { BaseVideoTexture::VideoTexturesEventB(); }

Object* AudioModule::CreateAudioClipFromWWW(void* download, bool stream, bool compressed, int audioType)
{
    // The cast is unchecked: the pointer must have started out as a WWW*.
    return download ? ::CreateAudioClipFromWWW(*static_cast<WWW*>(download), stream, compressed, audioType) : nullptr;
}

bool AudioModule::IsSupportedAudioExtension(const char* extension)
{
    // Without the leading :: the name would find this method and recurse without end. A null
    // extension counts as unsupported.
    return extension && ::IsSupportedAudioExtension(extension);
}

void* AudioModule::GetOrCreateCustomFilterDSP(void* filter)
{
    return filter ? static_cast<AudioCustomFilter*>(filter)->GetOrCreateCustomDSP() : nullptr;
}

void* AudioModule::CreateAudioCustomFilter(Kyvex::Component& behaviour)
{
    // The behaviour must really be a Behaviour, as the downcast is unchecked. The caller owns the
    // result and hands it back through DestroyAudioCustomFilter, which frees it under the same
    // memory label.
    return KYVEX_NEW(AudioCustomFilter, kMemAudio)(static_cast<Behaviour&>(behaviour));
}

void AudioModule::DestroyAudioCustomFilter(void* filter)
{
    // The cast back to the real type is needed for the filter's destructor to run.
    if (filter)
        KYVEX_DELETE(static_cast<AudioCustomFilter*>(filter), kMemAudio);
}

void* AudioModule::GetCustomFilterDSP(void* filter)
{
    return filter ? static_cast<AudioCustomFilter*>(filter)->GetCustomDSP() : nullptr;
}

int AudioModule::SetDSPBypass(void* dsp, bool bypass)
{
    // Takes the unit, not the filter handle; both are void*, so the compiler can't catch a mix-up.
    // Null gives an error code in the kit's own numbering, so callers test one kind of result.
    return dsp ? static_cast<ksound::DSP*>(dsp)->setBypass(bypass) : ksound::ERR_INVALID_PARAM;
}

void AudioModule::AwakeAudioManager(int awakeMode)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AwakeAfterLoad(awakeMode);
}

namespace
{
void InitializeAudioModule()
{
    SetIAudio(KYVEX_NEW(AudioModule, kMemAudio)());
}

void CleanupAudioModule()
{
    IAudio* module = GetIAudio();
    // Withdrawn before deletion, so GetIAudio never returns a module being destroyed; the pointer
    // is saved first because it can't be fetched afterwards.
    SetIAudio(nullptr);
    KYVEX_DELETE(module, kMemAudio);
}
} // namespace

// The module's classes in table order, the mixer's three last.
void RegisterAudioModuleClasses()
{
    RegisterClassCallbacks(AudioManager::kClassID, AudioManager::RegisterClass, nullptr, nullptr, nullptr);
    // The listener and the source are the two classes here that also pass an InitializeClass
    // callback.
    RegisterClassCallbacks(AudioListener::kClassID, AudioListener::RegisterClass, AudioListener::InitializeClass,
                           nullptr, nullptr);
    RegisterClassCallbacks(AudioSource::kClassID, AudioSource::RegisterClass, AudioSource::InitializeClass, nullptr,
                           nullptr);
    RegisterClassCallbacks(AudioClip::kClassID, AudioClip::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(AudioBehaviour::kClassID, AudioBehaviour::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(SampleClip::kClassID, SampleClip::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(AudioReverbFilter::kClassID, AudioReverbFilter::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(AudioHighPassFilter::kClassID, AudioHighPassFilter::RegisterClass, nullptr, nullptr,
                           nullptr);
    RegisterClassCallbacks(AudioChorusFilter::kClassID, AudioChorusFilter::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(AudioReverbZone::kClassID, AudioReverbZone::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(AudioEchoFilter::kClassID, AudioEchoFilter::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(AudioLowPassFilter::kClassID, AudioLowPassFilter::RegisterClass, nullptr, nullptr,
                           nullptr);
    RegisterClassCallbacks(AudioDistortionFilter::kClassID, AudioDistortionFilter::RegisterClass, nullptr, nullptr,
                           nullptr);
    RegisterClassCallbacks(AudioFilter::kClassID, AudioFilter::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(BaseVideoTexture::kClassID, BaseVideoTexture::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(WebCamTexture::kClassID, WebCamTexture::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(AudioMixer::kClassID, AudioMixer::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(AudioMixerSnapshot::kClassID, AudioMixerSnapshot::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(AudioMixerGroup::kClassID, AudioMixerGroup::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterAudioModuleCallbacks()
{
    DeclareEngineModule(GetModuleLifecycleCallbacks(), kModuleAudio, InitializeAudioModule, CleanupAudioModule);
}

void RegisterAudioModule()
{
    // Hands over the function without calling it: the classes are registered when the
    // registerClasses callbacks run.
    GetModuleLifecycleCallbacks().registerClasses.Register(RegisterAudioModuleClasses);
    RegisterAudioModuleCallbacks();
}

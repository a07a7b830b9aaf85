#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"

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
    if (SoundManager* sounds = manager->GetSoundManager())
        sounds->Update();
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
    SetIAudio(nullptr);
    KYVEX_DELETE(module, kMemAudio);
}
} // namespace

void RegisterAudioModuleClasses()
{
    RegisterClassCallbacks(AudioManager::kClassID, AudioManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(SampleClip::kClassID, SampleClip::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterAudioModuleCallbacks()
{
    DeclareEngineModule(GetModuleLifecycleCallbacks(), kModuleAudio, InitializeAudioModule, CleanupAudioModule);
}

void RegisterAudioModule()
{
    GetModuleLifecycleCallbacks().registerClasses.Register(RegisterAudioModuleClasses);
    RegisterAudioModuleCallbacks();
}

#pragma once
// The audio module: registers the audio classes and the module's life-cycle
// callbacks, and between the module's initialise and clean-up callbacks
// publishes an AudioModule as the engine's IAudio, through which the player
// loop, the scripting layer, the downloads and the scene loader drive audio
// and video textures.
//
// Threading: registration at start-up; every IAudio operation on the main
// thread.

#include "Runtime/Player/ModuleInterfaces.h"

class AudioModule : public IAudio
{
public:
    void SetListenerPause(bool paused) override;
    void SetPausedByPlayer(bool paused) override;
    // The audio manager's fixed step.
    void FixedUpdate() override;
    // The audio manager's frame update, then the sound manager's.
    void Update() override;
    // The video-texture operations walk every live video texture.
    void StopVideoTextures() override;
    void UpdateVideoTextures() override;
    void PauseVideoTextures() override;
    void VideoTexturesEventA() override;
    void VideoTexturesEventB() override;
    // A runtime clip over the download (a WWW), or null when refused.
    Object* CreateAudioClipFromWWW(void* download, bool stream, bool compressed, int audioType) override;
    bool IsSupportedAudioExtension(const char* extension) override;
    // Script filters: the handles are AudioCustomFilter and ksound::DSP.
    void* GetOrCreateCustomFilterDSP(void* filter) override;
    void* CreateAudioCustomFilter(Kyvex::Component& behaviour) override;
    void DestroyAudioCustomFilter(void* filter) override;
    void* GetCustomFilterDSP(void* filter) override;
    int SetDSPBypass(void* dsp, bool bypass) override;
    void AwakeAudioManager(int awakeMode) override;
};

// The class table of the module (part of the engine's class registration).
void RegisterAudioModuleClasses();
// Adds the module's initialise and clean-up callbacks.
void RegisterAudioModuleCallbacks();
// Both: what the player calls to link the module in.
void RegisterAudioModule();

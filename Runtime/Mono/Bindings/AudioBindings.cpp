// Bindings of KyvexEngine.AudioClip and KyvexEngine.AudioSource: what the
// scripts' audio players use to assign clips and to play, pause, resume and
// stop sources. A dead receiver raises NullReferenceException; a clip
// argument never raises (a null or destroyed clip is no clip).
#include <cstdint>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"

namespace
{
// The deprecated delay argument of Play counts samples at this rate.
constexpr double kLegacyDelayRate = 44100.0;

uint8_t AudioClip_get_isReadyToPlay(ScriptingObjectPtr self)
{
    return ScriptingGetNativeReceiver<AudioClip>(self).IsReadyToPlay();
}

void AudioSource_set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    ScriptingGetNativeReceiver<AudioSource>(self).SetClip(ScriptingGetNativeObject<AudioClip>(clip));
}

void AudioSource_Play(ScriptingObjectPtr self, uint64_t delay)
{
    if (delay != 0)
    {
        const AudioSource* source = ScriptingGetNativeObject<AudioSource>(self);
        WarningStringObject("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                            source ? source->GetInstanceID() : 0);
    }
    // A negative time plays after that many seconds.
    ScriptingGetNativeReceiver<AudioSource>(self).Play(-(double(delay) * (1.0 / kLegacyDelayRate)));
}

void AudioSource_Stop(ScriptingObjectPtr self) { ScriptingGetNativeReceiver<AudioSource>(self).Stop(true); }

void AudioSource_Pause(ScriptingObjectPtr self) { ScriptingGetNativeReceiver<AudioSource>(self).Pause(); }

void AudioSource_UnPause(ScriptingObjectPtr self) { ScriptingGetNativeReceiver<AudioSource>(self).UnPause(); }

uint8_t AudioSource_get_isPlaying(ScriptingObjectPtr self)
{
    return ScriptingGetNativeReceiver<AudioSource>(self).IsPlaying();
}

void AudioSource_PlayOneShot(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale)
{
    AudioClip* played = ScriptingGetNativeObject<AudioClip>(clip);
    if (!played)
        return;
    ScriptingGetNativeReceiver<AudioSource>(self).PlayOneShot(*played, volumeScale);
}
} // namespace

void RegisterAudioBindings()
{
    ScriptingAddInternalCalls("KyvexEngine.AudioClip::",
                              {{"get_isReadyToPlay", SCRIPTING_BINDING(AudioClip_get_isReadyToPlay)}});
    ScriptingAddInternalCalls("KyvexEngine.AudioSource::",
                              {
                                  {"set_clip", SCRIPTING_BINDING(AudioSource_set_clip)},
                                  {"Play", SCRIPTING_BINDING(AudioSource_Play)},
                                  {"Stop", SCRIPTING_BINDING(AudioSource_Stop)},
                                  {"INTERNAL_CALL_Pause", SCRIPTING_BINDING(AudioSource_Pause)},
                                  {"INTERNAL_CALL_UnPause", SCRIPTING_BINDING(AudioSource_UnPause)},
                                  {"get_isPlaying", SCRIPTING_BINDING(AudioSource_get_isPlaying)},
                                  {"PlayOneShot", SCRIPTING_BINDING(AudioSource_PlayOneShot)},
                              });
}

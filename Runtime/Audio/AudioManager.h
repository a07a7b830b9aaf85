#pragma once
// AudioManager: the project's audio settings (a global manager in manager
// slot 3) and the sole owner of the sound system. When first awakened it
// starts the kit from its settings (output, speaker mode, rate, block length,
// voice counts), builds the fixed tree of channel groups every source and
// the listener's effects are routed into, installs the master unit that
// counts the mixer's sample clock, and makes the SoundManager; it closes and
// releases the kit again when it goes.
//
//   master (the kit's) ─┬─ FX_IgnoreVol ── FX_UseVol
//                       └─ NoFX_IgnoreVol ── NoFX_UseVol
//
// Start-up steps that fail log their own message followed by the kit's
// error text and leave the manager without a running system: every audio
// operation then checks GetFMODSystem() and does nothing. With
// m_DisableAudio the system is never started.
//
// The running half: the lists of active listeners, playing sources and
// pending plays (intrusive: joining and leaving never allocates), their
// per-frame and per-step work, plays started on exact DSP-clock samples,
// the paused time the absolute start times leave out, and the restart of
// the system after a device change. Closing and restarting the system has
// the components that own kit resources (sources, listeners, clips, script
// filters) release and re-make them.
//
// Threading: main thread, except the kit's callbacks: memory (any kit
// thread), files (the kit's loading and stream threads) and the master
// unit's process (the mixer thread, which advances the host tick).

#include <string>
#include <vector>

#include "Kits/Sound/Types.h"
#include "Runtime/Objects/ListNode.h"
#include "Runtime/Objects/Managers/GameManager.h"

namespace ksound
{
class Channel;
class ChannelGroup;
class DSP;
class Sound;
class System;
}

class AudioEffectPlugin;
class AudioListener;
class AudioMixer;
class AudioReverbZone;
class AudioSource;
class ScriptSampleBuffers;
class SoundManager;

// The file callbacks a downloaded clip's sound reads through.
struct ClipFileCallbacks
{
    ksound::FileOpenCallback open = nullptr;
    ksound::FileCloseCallback close = nullptr;
    ksound::FileReadCallback read = nullptr;
    ksound::FileSeekCallback seek = nullptr;
};

class AudioManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 11;

    AudioManager(MemLabelIdentifier label, int mode);
    ~AudioManager() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    // Clamps the stored settings into their ranges.
    void CheckConsistency() override;
    // Starts the system (or restarts it when its settings changed), then
    // applies the master volume and the 3D settings.
    void AwakeAfterLoad(int mode) override;
    // Closes and releases the system, the plug-in definitions.
    void CleanupBeforeDestroy() override;

    // Start-up and closing of the sound system (the object stays between them).
    bool InitSoundSystem();
    void CloseSoundSystem();
    // Closes and starts the system again, then lets the components re-make
    // their kit resources.
    void ResetSoundSystem();

    // Once per frame: pending plays started, listeners, playing sources,
    // the host state, the kit's update (a clock tied to game time advances
    // first), a reset the kit asked for, the configuration notification.
    void Update();
    // Once per fixed step: listeners and playing sources of the fixed step.
    void FixedUpdate();
    // The application pause, or the listener pause unless the source ignores it.
    bool IsPaused(bool ignoreListenerPause) const;
    // Store a changed flag, then account for the paused time and re-apply
    // the pause to every playing source.
    void SetApplicationPause(bool paused);
    void SetListenerPause(bool paused);
    bool GetApplicationPause() const { return m_ApplicationPause; }
    bool GetListenerPause() const { return m_ListenerPause; }

    // Sources and listeners (their nodes; inserting moves a node to the front).
    // The source starts at the next update: time 0 at once, a negative time
    // after -time seconds, a positive one at that time of the audio clock
    // that leaves paused time out.
    void QueuePlay(AudioSource& source, double time);
    void AddPlayingSource(AudioSource& source);
    void RemoveSource(AudioSource& source);       // from both lists
    void RemovePendingPlay(AudioSource& source);
    // On the clock tied to game time, mixes the sound up to this frame's
    // time, as the frame's update does first: a change that acts at once
    // (a one-shot, a stop, a pause) made by a script before that update is
    // then heard from this frame, with what Play queues in it, and not from
    // the last frame's place on the clock. Nothing on a device's clock.
    void MixUpToThisFrame();
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    // The most recently enabled listener, or null.
    AudioListener* GetFirstListener() const;
    // The active reverb zones, updated each frame before the kit.
    void AddReverbZone(AudioReverbZone& zone);
    void RemoveReverbZone(AudioReverbZone& zone);
    // The mixers, updated each frame (inserting moves a node to the front).
    void AddMixer(AudioMixer& mixer);
    void RemoveMixer(AudioMixer& mixer);
    // Unloads every mixer whose output group belongs to `mixer` (each in
    // turn unloading the mixers routed into it).
    void ReleaseMixersRoutedTo(AudioMixer& mixer);
    // Every playing source reconnects its output groups, then every mixer
    // its output.
    void RerouteAllSources();
    // DSP clock frames spent paused, and whether a pause runs now.
    uint64_t GetAccumulatedPauseTicks() const { return m_AccumulatedPauseTicks; }
    bool IsPauseRecorded() const { return m_PauseRecorded; }

    // Moves the kit's global reverb unit to feed the master group's chain,
    // below the master unit (at start-up and when a reverb zone activates).
    void RerouteSFXReverb();

    // The configured spatializer among the plug-ins' definitions, or null.
    AudioEffectPlugin* FindSpatializerPlugin();

    // The kit's system while it runs, else null.
    ksound::System* GetFMODSystem() const { return m_SystemStarted ? m_FMODSystem : nullptr; }
    ksound::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVol; }
    ksound::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVol; }
    ksound::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVol; }
    ksound::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVol; }
    ksound::ChannelGroup* GetMasterChannelGroup() const { return m_ChannelGroup_FMODMaster; }
    ksound::DSP* GetMasterDSP() const { return m_MasterDSP; }
    SoundManager* GetSoundManager() const { return m_SoundManager; }
    // The kit's 64-bit DSP clock (sample frames); 0 without a system.
    uint64_t GetDSPClock() const;

    // A kit sound for a downloaded clip, read through the download's file
    // callbacks with `userData`; null after recording the kit's error.
    ksound::Sound* OpenClipSound(const char* name, int soundType, int format, int frequency, int channels,
                                 bool stream, bool compressed, const ClipFileCallbacks& callbacks, void* userData);

    // The script filters' sample arrays, made on first request (and made
    // again, or made, each time managed code is about to be reloaded).
    ScriptSampleBuffers& GetScriptFilterBuffers();

    // The native effect definitions registered by the plug-in host.
    std::vector<AudioEffectPlugin*>& GetPluginDefinitions();

    const std::string& GetLastErrorText() const { return m_LastErrorText; }
    int GetLastErrorCode() const { return m_LastErrorCode; }

    // What the system was last started with (compared with the stored
    // settings to decide whether a new awake restarts it).
    struct ActiveSettings
    {
        int speakerMode = 2;
        int sampleRate = 0;
        int dspBufferSize = 0;
        int virtualVoiceCount = 512;
        int realVoiceCount = 32;
        bool operator==(const ActiveSettings&) const = default;
    };
    const ActiveSettings& GetActiveSettings() const { return m_Active; }

    // The kit reported a new device list: the configuration changed; a
    // driver that could not be set makes the next update reset the system.
    void NoteDeviceChange(bool driverSet);
    bool IsConfigurationChangePending() const { return m_ConfigurationChangePending; }
    bool WasDeviceChanged() const { return m_DeviceWasChanged; }
    // When a change is pending: tells the scripts (AudioSettings'
    // OnAudioConfigurationChanged), refusing a third nested call.
    void NotifyConfigurationChanged();

    // Stored settings.
    float m_Volume;                 // 0..1, the two volume-following groups
    float m_RolloffScale;           // 0..10
    float m_DopplerFactor;          // 0..10
    int m_DefaultSpeakerMode;       // 1..7 (1 mono, 2 stereo, ..., 6 7.1, 7 Prologic)
    int m_SampleRate;               // Hz, 0..96000; 0 the driver's
    int m_DSPBufferSize;            // sample frames, 0..8192; 0 the kit's
    int m_VirtualVoiceCount;        // 1..4095
    int m_RealVoiceCount;           // 1..255
    std::string m_SpatializerPlugin;
    bool m_DisableAudio;

private:
    ActiveSettings StoredSettings() const;
    bool CheckKitResult(int result, const char* message);
    bool SetupOutputAndFormat(unsigned initFlags);
    bool StartSystem();
    bool CreateChannelGroupTree();
    void CreateMasterDSP();
    void ReleaseChannelGroups();
    void ApplyVolumeAndSettings();
    void RefreshHostState();
    void StartPendingPlays();
    // Mixes the game-time clock up to this frame's unscaled time, seconds
    // since start-up (plus its lead).
    void AdvanceGameTimeClock(ksound::System& system, double frameTime);
    void UpdatePauseAccounting();
    void SaveScriptFilterBypassStates();
    void ReleaseScriptFilterUnits();
    void ReleaseComponentSounds();
    void ReloadAfterReset();

    ksound::System* m_FMODSystem = nullptr;
    bool m_SystemStarted = false;
    ksound::ChannelGroup* m_ChannelGroup_FMODMaster = nullptr;
    ksound::ChannelGroup* m_ChannelGroup_FX_IgnoreVol = nullptr;
    ksound::ChannelGroup* m_ChannelGroup_FX_UseVol = nullptr;
    ksound::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVol = nullptr;
    ksound::ChannelGroup* m_ChannelGroup_NoFX_UseVol = nullptr;
    ksound::DSP* m_MasterDSP = nullptr;
    ActiveSettings m_Active;
    unsigned m_DriverCaps = 0;
    int m_DriverSpeakerMode = 2;
    float m_AppliedVolume = 1.0f;
    std::string m_LastErrorText;
    int m_LastErrorCode = 0;
    SoundManager* m_SoundManager = nullptr;
    ScriptSampleBuffers* m_ScriptFilterBuffers = nullptr;   // owned
    std::vector<AudioEffectPlugin*> m_PluginDefinitions;
    bool m_GameTimeClock = false;   // the kit mixes up to the game time each update
    // Seconds the game-time clock's mix runs ahead of game time: sound mixed
    // while the player loop was stopped (a full-screen movie's, the engine
    // paused for it) comes before what game time plays next.
    double m_GameTimeClockLead = 0;
    bool m_ListenerPause = false;
    bool m_ApplicationPause = false;
    bool m_ConfigurationChangePending = false;
    bool m_DeviceWasChanged = false;
    bool m_ResetRequested = false;
    int m_ConfigurationChangeNesting = 0;
    List<AudioListener> m_Listeners;
    List<AudioSource> m_PlayingSources;
    List<AudioSource> m_PendingSources;
    List<AudioReverbZone> m_ReverbZones;
    List<AudioMixer> m_Mixers;
    uint64_t m_AccumulatedPauseTicks = 0;   // DSP clock frames
    uint64_t m_PauseStartTicks = 0;         // DSP clock when the running pause began
    bool m_PauseRecorded = false;           // a pause runs (it may have begun at clock 0)
};

// The manager of slot 3, or null.
AudioManager* GetAudioManagerPtr();
AudioManager& GetAudioManager();

// Headless end-to-end runs: the sound goes to this WAV file (32-bit float)
// instead of the device, mixed on a clock tied to game time, so a run
// writes the same sound each time. Set before the manager starts the
// system; empty: the device, or the null output without one.
void SetGameTimeWavOutput(const std::string& path);
const std::string& GetGameTimeWavOutput();

/*
 * Starts, configures and closes the sound system from stored settings, and opens clip sounds on
 * it. AwakeAfterLoad leads to InitSoundSystem, which creates the kit's system object once and lets
 * StartSystem configure it, build the channel groups and attach the master unit. m_SystemStarted
 * is set last and gates GetFMODSystem, so callers get either a complete system or null.
 * CloseSoundSystem undoes this from the outside in, components first and the kit last, but keeps
 * the system object for another start; CleanupBeforeDestroy releases it for good. The mixer thread
 * shares only the host state's tick with this code, through an atomic.
 */
#include "Runtime/Audio/AudioManager.h"

#include <algorithm>
#include <cstring>

#include "Kits/Sound/ChannelGroup.h"
#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/Memory.h"
#include "Kits/Sound/Sound.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioEffectPlugin.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptSampleBuffers.h"
#include "Runtime/Audio/SoundKitCallbacks.h"
#include "Runtime/Audio/SoundKitErrors.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
constexpr UInt32 kVolumeMetaFlag = 2048;
constexpr unsigned kStreamBufferBytes = 64000;
constexpr unsigned kRawBytes = 2;          // the kit's unit of stream buffer sizes
constexpr int kMaxInputChannels = 8;
constexpr int kStereo = 2;
constexpr int kPrologic = 7;
constexpr size_t kPluginDefinitionReserve = 1024;
constexpr unsigned kClipDecodeBufferSize = 16384;
constexpr unsigned kAllMemoryTypes = 0xFFFFFFFF;

std::string gGameTimeWavOutput;

// The kit's iPhone session: how the app's sound mixes with the system's.
struct IPhoneSessionRecord
{
    uint32_t category;   // 1 ambient, 2 solo ambient, 4 play and record
    bool speakerOutput;
    bool mixWithOthers;
};

// Recording takes precedence for the category, while mixing depends on the music setting alone:
// with both settings on, the result is category 4 without mixing. Without player settings it is
// category 1 with mixing.
IPhoneSessionRecord SessionRecordFromPlayerSettings()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const bool recording = settings && settings->prepareIOSForRecording;
    const bool overrideMusic = settings && settings->overrideIPodMusic;
    return IPhoneSessionRecord{recording ? 4u : overrideMusic ? 2u : 1u, false, !overrideMusic};
}

// The master unit counts the mixer's sample clock and leaves the sound as it is.
int MasterDSPProcess(AudioEffectState*, float* inBuffer, float* outBuffer, unsigned length, int inChannels, int)
{
    // The counter is shared with other threads but guards no other data, so relaxed ordering is
    // enough. The copy is counted in bytes: 1024 frames of 2 channels are 8192 bytes. memmove also
    // allows the two buffers to overlap.
    std::atomic_ref<uint64_t>(GetAudioHostState().dspTick).fetch_add(length, std::memory_order_relaxed);
    std::memmove(outBuffer, inBuffer, size_t(length) * size_t(inChannels) * sizeof(float));
    return 0;
}

// The value of -fmoddebuglevel: its leading decimal digits, 0 when absent.
unsigned DebugLevelFromCommandLine()
{
    // Parsing stops at the first character that is no digit: "12a3" gives 12, and "a3" gives 0.
    unsigned level = 0;
    for (char digit : GetFirstCommandLineValue("fmoddebuglevel"))
    {
        if (digit < '0' || digit > '9')
            break;
        level = level * 10 + unsigned(digit - '0');
    }
    return level;
}

// Runs as the kit's system callback. With no driver left it returns without touching the current
// one. Otherwise it selects driver 0 and passes the outcome to the manager, which may be absent;
// after a failure the reset is left to the manager's next update, so the system is not closed from
// inside its own callback.
ksound::Result OnDeviceListChanged(ksound::System* system, ksound::SystemCallbackType type, void*, void*)
{
    if (type != ksound::SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        return ksound::OK;
    AudioManager* manager = GetAudioManagerPtr();
    int drivers = 0;
    ksound::Result result = system->getNumDrivers(&drivers);
    if (result != ksound::OK || drivers < 1)
        return result;
    result = system->setDriver(0);
    if (manager)
        manager->NoteDeviceChange(result == ksound::OK);
    if (result != ksound::OK)
        WarningString(FormatString("Default audio device was changed, but the audio system failed to initialize it "
                                   "(%s). Attempting to reset sound system.",
                                   GetSoundKitErrorString(result)));
    return result;
}

// Takes the pointer by reference so that it is null afterwards. Null is accepted on entry, which
// lets a partly built tree be released and makes a repeated call harmless.
void ReleaseGroup(ksound::ChannelGroup*& group, const char* callText)
{
    if (group)
        CheckSoundKitCall(group->release(), callText);
    group = nullptr;
}
} // namespace

namespace
{
// Before managed code reloads, the arrays of the old code go.
void ReinitScriptFilterBuffers()
{
    // GetScriptFilterBuffers makes the buffers if there are none yet, so a reload can be what
    // first creates them.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->GetScriptFilterBuffers().Reinit();
}
} // namespace

// The stored settings have no initialisers in the class, so ResetToDefaults has to give them their
// first values. The reload callback registered here is a plain function that looks the manager up
// again when it runs; the destructor must unregister the same function.
AudioManager::AudioManager(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode)
{
    ResetToDefaults();
    GlobalCallbacks::Get().lists[GlobalCallbacks::kBeforeScriptReload].Register(ReinitScriptFilterBuffers);
}

AudioManager::~AudioManager()
{
    GlobalCallbacks::Get().lists[GlobalCallbacks::kBeforeScriptReload].Unregister(ReinitScriptFilterBuffers);
}

// The manager keeps ownership; the reference is valid until CleanupBeforeDestroy deletes the
// buffers.
ScriptSampleBuffers& AudioManager::GetScriptFilterBuffers()
{
    // Made once: the constructor initialises it; a later request reuses it.
    if (!m_ScriptFilterBuffers)
        m_ScriptFilterBuffers = KYVEX_NEW(ScriptSampleBuffers, kMemAudio)();
    return *m_ScriptFilterBuffers;
}

void AudioManager::RegisterClass()
{
    RegisterClassAfterBase<AudioManager, GlobalGameManager>("AudioManager", false);
}

template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the stored fields, and the strings are the stored
    // names, three of which differ from their members' names. Changing either affects how existing
    // data is read. The Align calls follow the variable-length string and the single bool, so that
    // what comes next starts on an aligned position.
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", kVolumeMetaFlag);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_SpatializerPlugin, "m_SpatializerPlugin");
    transfer.Align();
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    transfer.Align();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AudioManager)

void AudioManager::ResetToDefaults()
{
    m_Volume = 1.0f;
    m_RolloffScale = 1.0f;
    m_DopplerFactor = 1.0f;
    m_DefaultSpeakerMode = kStereo;
    // A manager made without stored settings takes the driver's rate.
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_VirtualVoiceCount = 512;
    m_RealVoiceCount = 32;
    m_SpatializerPlugin.clear();
    m_DisableAudio = false;
}

// Zero stays legal for the sample rate and the block length because it selects the driver's or the
// kit's own value. The voice counts start at 1 instead. A stored volume of 1.5 becomes 1, and a
// virtual voice count of 5000 becomes 4095.
void AudioManager::CheckConsistency()
{
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = std::clamp(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = std::clamp(m_DopplerFactor, 0.0f, 10.0f);
    m_DefaultSpeakerMode = std::clamp(m_DefaultSpeakerMode, 1, 7);
    m_SampleRate = std::clamp(m_SampleRate, 0, 96000);
    m_DSPBufferSize = std::clamp(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = std::clamp(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = std::clamp(m_RealVoiceCount, 1, 255);
}

// Holds just the settings that need a restart to take effect. Volume, rolloff and Doppler factor
// are left out since ApplyVolumeAndSettings can change them on a running system. A new setting
// that is read only at start-up belongs here too, or a later awake will not notice its change.
AudioManager::ActiveSettings AudioManager::StoredSettings() const
{
    return ActiveSettings{m_DefaultSpeakerMode, m_SampleRate, m_DSPBufferSize, m_VirtualVoiceCount, m_RealVoiceCount};
}

// Used for the steps that start-up cannot do without: the caller stops on false. The message is
// joined directly to the kit's text, so it has to bring its own separator. The error is also kept
// for GetLastErrorText and GetLastErrorCode, and a later success does not clear it.
bool AudioManager::CheckKitResult(int result, const char* message)
{
    if (result == ksound::OK)
        return true;
    m_LastErrorText = GetSoundKitErrorString(result);
    m_LastErrorCode = result;
    ErrorString(std::string(message) + m_LastErrorText);
    return false;
}

// Returns true only with a running system. A failure leaves m_SystemStarted false, so
// GetFMODSystem gives null even though m_FMODSystem may be set.
bool AudioManager::InitSoundSystem()
{
    if (m_DisableAudio)
        return false;
    ksound::Debug_SetLevel(DebugLevelFromCommandLine());
    // The object survives both a failed start and CloseSoundSystem, so this block is skipped on a
    // restart and the file callbacks set here remain in use. The memory callbacks come before
    // System_Create so that the system's own allocations go through them.
    if (!m_FMODSystem)
    {
        // Only the first system of the process can set the memory callbacks.
        ksound::Memory_Initialize(nullptr, 0, SoundKitAllocate, SoundKitReallocate, SoundKitFree, kAllMemoryTypes);
        ksound::System* system = nullptr;
        if (!CheckKitResult(ksound::System_Create(&system), "FMOD failed to initialize ... "))
            return false;
        m_FMODSystem = system;
        m_FMODSystem->setFileSystem(SoundKitFileOpen, SoundKitFileClose, SoundKitFileRead, SoundKitFileSeek, -1);
    }
    if (StartSystem())
        return true;
    // Nothing half-made stays: the next attempt starts from the closed system.
    ReleaseChannelGroups();
    m_FMODSystem->close();
    return false;
}

// The steps depend on each other: output file and format come before the kit's init, the master
// unit needs the master group, and rerouting the reverb needs the finished chain. A false return
// may leave some of them done; InitSoundSystem cleans up.
bool AudioManager::StartSystem()
{
    // A WAV path set through SetGameTimeWavOutput switches to the manual clock, under which the
    // kit mixes when told to and not at a device's pace. The path is read here only, so a change
    // takes effect at the next start.
    m_GameTimeClock = !gGameTimeWavOutput.empty();
    m_GameTimeClockLead = 0;
    m_FMODSystem->setOutputFile(m_GameTimeClock ? gGameTimeWavOutput.c_str() : nullptr);
    if (!SetupOutputAndFormat(m_GameTimeClock ? ksound::INIT_MANUAL_CLOCK : ksound::INIT_NORMAL))
        return false;
    const char* kInitFailure = "FMOD failed to initialize ... ";
    if (!CheckKitResult(m_FMODSystem->setStreamBufferSize(kStreamBufferBytes, kRawBytes), kInitFailure) ||
        !CheckKitResult(m_FMODSystem->setCallback(OnDeviceListChanged), "FMOD failed to setup system callbacks ... ") ||
        !CheckKitResult(m_FMODSystem->set3DRolloffCallback(AudioSource::KitRolloffCallback),
                        "FMOD failed to setup channel callbacks ... ") ||
        !CheckKitResult(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster),
                        "FMOD failed to setup channel groups ... "))
        return false;
    RefreshHostState();
    AudioHostState& host = GetAudioHostState();
    // The tick is stored before CreateMasterDSP attaches the unit that adds to it; stored later,
    // it could wipe out blocks already counted.
    StoreHostValue(host.dspTick, GetDSPClock());
    CreateMasterDSP();
    if (!CreateChannelGroupTree())
        return false;
    RerouteSFXReverb();
    // SetupOutputAndFormat may have lowered m_Active.speakerMode to the device's layout. The
    // stored values are put back because AwakeAfterLoad compares against them: with 6 stored and 2
    // left here, each awake would restart the system.
    m_Active = StoredSettings();
    m_SoundManager = KYVEX_NEW(SoundManager, kMemAudio)(*m_FMODSystem);
    // Set last, since from here on GetFMODSystem hands the system out and callers expect groups
    // and SoundManager to exist.
    m_SystemStarted = true;
    return true;
}

// Everything that shapes the mixer is set before system.init, because the kit takes these settings
// only while it is not initialised. Most failures end the start-up; the speaker mode, the sample
// rate and the output device each have a fallback first.
bool AudioManager::SetupOutputAndFormat(unsigned initFlags)
{
    ksound::System& system = *m_FMODSystem;
    int drivers = 0;
    if (!CheckKitResult(system.getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    if ((drivers == 0 || m_DisableAudio) &&
        !CheckKitResult(system.setOutput(ksound::OUTPUTTYPE_NOSOUND), "FMOD failed to initialize nosound device ... "))
        return false;
    int driver = 0;
    system.getDriver(&driver);
    ksound::SpeakerMode panelMode = ksound::SPEAKERMODE_STEREO;
    if (!CheckKitResult(system.getDriverCaps(driver, &m_DriverCaps, nullptr, nullptr, &panelMode),
                        "FMOD failed to get driver capabilities ... "))
        return false;
    m_DriverSpeakerMode = panelMode;
    // With 6 stored and a device of 2, the system starts with 2; a stored 7 stays 7 on the same
    // device.
    m_Active = StoredSettings();
    // Fewer speakers than configured: the device's own layout, except that
    // a Prologic down-mix is made for any device.
    if (m_DriverSpeakerMode < m_Active.speakerMode && m_Active.speakerMode != kPrologic)
        m_Active.speakerMode = m_DriverSpeakerMode;
    IPhoneSessionRecord session = SessionRecordFromPlayerSettings();

    if (system.setSpeakerMode(ksound::SpeakerMode(m_Active.speakerMode)) != ksound::OK)
    {
        WarningString("FMOD could not set speaker mode to the one specified in the project settings. Falling back to "
                      "stereo.");
        if (!CheckKitResult(system.setSpeakerMode(ksound::SPEAKERMODE_STEREO), "FMOD failed to set speaker mode ... "))
            return false;
    }
    // Only the block length is replaced. The number of blocks is read from the kit and handed back
    // unchanged.
    if (m_DSPBufferSize != 0)
    {
        unsigned length = 0;
        int count = 0;
        if (!CheckKitResult(system.getDSPBufferSize(&length, &count), "FMOD failed to get DSP Buffer size ... ") ||
            !CheckKitResult(system.setDSPBufferSize(unsigned(m_DSPBufferSize), count),
                            "FMOD failed to set DSP Buffer size ... "))
            return false;
    }
    int driverRate = 0, resampler = 0;
    ksound::SoundFormat format = ksound::SOUND_FORMAT_PCMFLOAT;
    if (!CheckKitResult(system.getSoftwareFormat(&driverRate, &format, nullptr, nullptr, &resampler, nullptr),
                        "FMOD failed to get driver capabilities ... "))
        return false;
    // A stored rate of 0 takes the driver's, for example 48000. A stored rate that the kit rejects
    // as invalid is replaced by the driver's as well, so an unusual setting does not keep the
    // project silent.
    const int rate = m_Active.sampleRate != 0 ? m_Active.sampleRate : driverRate;
    if (system.setSoftwareFormat(rate, format, 0, kMaxInputChannels, resampler) == ksound::ERR_INVALID_PARAM)
        system.setSoftwareFormat(driverRate, format, 0, kMaxInputChannels, resampler);
    if (!CheckKitResult(system.setSoftwareChannels(m_RealVoiceCount), "FMOD failed to set software channel count ... "))
        return false;
    // The virtual voice count limits the channels that can play, while the real voice count set
    // above limits those mixed in software. If the device cannot be opened, a second init on the
    // null output keeps the audio calls working without sound; only its failure ends the start-up.
    ksound::Result result = system.init(m_VirtualVoiceCount, initFlags, &session);
    if (result != ksound::OK)
    {
        ErrorString("FMOD failed to initialize the output device, attempting to initialize the null output.");
        system.setOutput(ksound::OUTPUTTYPE_NOSOUND);
        result = system.init(m_VirtualVoiceCount, initFlags, &session);
    }
    return CheckKitResult(result, "FMOD failed to initialize ... ");
}

// Attaches the counting unit to the kit's master group, which the four other groups feed, so it
// runs for each mixed block. The definition is zeroed first, leaving all callbacks but process
// null.
void AudioManager::CreateMasterDSP()
{
    AudioEffectDefinition definition = {};
    definition.recordSize = sizeof(AudioEffectDefinition);
    definition.parameterDefinitionSize = sizeof(AudioEffectParameterDefinition);
    // Copies at most one character less than the array holds; the zeroed last byte ends the name.
    std::strncpy(definition.name, "MasterDSP", sizeof definition.name - 1);
    definition.process = MasterDSPProcess;
    AudioEffectPlugin* entry = AudioEffectPlugin::Create(definition, false);
    m_MasterDSP = entry->CreateInstance(*m_FMODSystem, nullptr, nullptr);
    // The plug-in entry serves only to make this one instance. It is destroyed at once and never
    // joins m_PluginDefinitions.
    AudioEffectPlugin::Destroy(entry);
    CheckSoundKitCall(m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, nullptr),
                      "m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, NULL)");
}

// Stops at the first failure. Groups not yet created keep their null pointers, which
// ReleaseChannelGroups skips.
bool AudioManager::CreateChannelGroupTree()
{
    const char* kGroupFailure = "FMOD failed to setup channel groups ... ";
    const struct
    {
        const char* name;
        ksound::ChannelGroup** group;
    } groups[] = {{"FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVol},
                  {"FX_UseVol", &m_ChannelGroup_FX_UseVol},
                  {"NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVol},
                  {"NoFX_UseVol", &m_ChannelGroup_NoFX_UseVol}};
    for (const auto& group : groups)
        if (!CheckKitResult(m_FMODSystem->createChannelGroup(group.name, group.group), kGroupFailure))
            return false;
    // Each volume-following group hangs below its volume-ignoring partner. Sound entering
    // FX_UseVol therefore also passes FX_IgnoreVol and what is attached there, while a volume set
    // on FX_UseVol leaves sound entering at FX_IgnoreVol alone.
    return CheckKitResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVol), kGroupFailure) &&
           CheckKitResult(m_ChannelGroup_FX_IgnoreVol->addGroup(m_ChannelGroup_FX_UseVol), kGroupFailure) &&
           CheckKitResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVol), kGroupFailure) &&
           CheckKitResult(m_ChannelGroup_NoFX_IgnoreVol->addGroup(m_ChannelGroup_NoFX_UseVol), kGroupFailure);
}

// The kit's global reverb unit feeds the output directly; it is moved to
// feed the master group's chain, below the master unit.
void AudioManager::RerouteSFXReverb()
{
    CheckSoundKitCall(m_FMODSystem->update(), "m_FMODSystem->update()");
    ksound::DSP* dspMaster = nullptr;
    if (!CheckSoundKitCall(m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster),
                           "m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster)"))
        return;
    // The unit that the master group's head feeds is where the reverb is attached by default. Its
    // inputs are searched below.
    ksound::DSP* dspMasterParent = nullptr;
    if (!CheckSoundKitCall(dspMaster->getOutput(0, &dspMasterParent, nullptr),
                           "dspMaster->getOutput(0, &dspMasterParent, NULL)") ||
        !dspMasterParent)
        return;
    // Goes two steps down along the first inputs, from the head to its input 0 and from there to
    // that unit's input 0, reusing one variable. If the first step fails, the second is not tried.
    ksound::DSP* dspTarget = nullptr;
    if (!CheckSoundKitCall(dspMaster->getInput(0, &dspTarget, nullptr), "dspMaster->getInput(0, &dspTarget, NULL)") ||
        !CheckSoundKitCall(dspTarget->getInput(0, &dspTarget, nullptr), "dspTarget->getInput(0, &dspTarget, NULL)"))
        return;
    int numInputs = 0;
    if (!CheckSoundKitCall(dspMasterParent->getNumInputs(&numInputs), "dspMasterParent->getNumInputs(&numInputs)"))
        return;
    // Suppose there are three inputs and the reverb is at index 1. After the move n drops to 0 and
    // the count to 2, so the next round looks at index 1 again, where the former third input now
    // sits. A second run of the method finds no reverb here and changes nothing.
    for (int n = 0; n < numInputs; ++n)
    {
        ksound::DSP* dspToBeRerouted = nullptr;
        if (!CheckSoundKitCall(dspMasterParent->getInput(n, &dspToBeRerouted, nullptr),
                               "dspMasterParent->getInput(n, &dspToBeRerouted, NULL)"))
            continue;
        char namebuf[32] = {};
        if (!CheckSoundKitCall(dspToBeRerouted->getInfo(namebuf, nullptr, nullptr, nullptr, nullptr),
                               "dspToBeRerouted->getInfo(namebuf, NULL, NULL, NULL, NULL)") ||
            std::strcmp(namebuf, "SFX Reverb") != 0)
            continue;
        // The arguments keep the reverb's inputs and cut its outputs. Without the cut it would
        // feed both its old parent and the new target, and be heard twice.
        CheckSoundKitCall(dspToBeRerouted->disconnectAll(false, true), "dspToBeRerouted->disconnectAll(false, true)");
        CheckSoundKitCall(dspTarget->addInput(dspToBeRerouted, nullptr), "dspTarget->addInput(dspToBeRerouted, NULL)");
        // The unit left the parent's inputs: the next one moved to n.
        --n;
        --numInputs;
    }
}

// Serves both a failed start and a regular close, so each pointer may be null.
void AudioManager::ReleaseChannelGroups()
{
    ReleaseGroup(m_ChannelGroup_FX_IgnoreVol, "m_ChannelGroup_FX_IgnoreVol->release()");
    ReleaseGroup(m_ChannelGroup_NoFX_IgnoreVol, "m_ChannelGroup_NoFX_IgnoreVol->release()");
    ReleaseGroup(m_ChannelGroup_FX_UseVol, "m_ChannelGroup_FX_UseVol->release()");
    ReleaseGroup(m_ChannelGroup_NoFX_UseVol, "m_ChannelGroup_NoFX_UseVol->release()");
    if (m_MasterDSP)
        CheckSoundKitCall(m_MasterDSP->release(), "m_MasterDSP->release()");
    m_MasterDSP = nullptr;
    // The master group belongs to the kit, so it is forgotten and not released.
    m_ChannelGroup_FMODMaster = nullptr;
}

// The order matters. Bypass states are saved while the script filters still have their units,
// components let go of their kit objects before the groups and clip sounds disappear, and the
// SoundManager goes before the system it was given. m_SystemStarted is cleared last, so components
// can still reach the system while releasing.
void AudioManager::CloseSoundSystem()
{
    if (!m_SystemStarted)
        return;
    SaveScriptFilterBypassStates();
    ReleaseComponentSounds();
    ReleaseScriptFilterUnits();
    ReleaseChannelGroups();
    std::vector<Object*> clips;
    Object::FindObjectsOfType(AudioClip::kClassID, clips, false);
    for (Object* clip : clips)
        static_cast<AudioClip*>(clip)->ReleaseSound();
    KYVEX_DELETE(m_SoundManager, kMemAudio);
    m_SoundManager = nullptr;
    m_FMODSystem->close();
    m_SystemStarted = false;
}

// Walks the live objects of each type that holds kit resources. The list is emptied between
// searches because the casts rely on it holding a single type.
void AudioManager::ReleaseComponentSounds()
{
    std::vector<Object*> found;
    Object::FindObjectsOfType(AudioSource::kClassID, found, false);
    for (Object* source : found)
        static_cast<AudioSource*>(source)->ReleaseSoundResources();
    found.clear();
    Object::FindObjectsOfType(AudioListener::kClassID, found, false);
    for (Object* listener : found)
        if (Kyvex::GameObject* gameObject = static_cast<AudioListener*>(listener)->GetGameObject())
            AudioFilter::ReleaseFilterDSPsOnGameObject(*gameObject);
    // Filters in no chain (an enabled filter on a game object without a
    // source or listener still has a unit) must not keep one past the system.
    found.clear();
    Object::FindObjectsOfType(AudioFilter::kClassID, found, false);
    for (Object* filter : found)
        static_cast<AudioFilter*>(filter)->ReleaseDSP();
    found.clear();
    Object::FindObjectsOfType(AudioReverbZone::kClassID, found, false);
    for (Object* zone : found)
        static_cast<AudioReverbZone*>(zone)->ReleaseReverb();
    found.clear();
    Object::FindObjectsOfType(AudioMixer::kClassID, found, false);
    for (Object* mixer : found)
        static_cast<AudioMixer*>(mixer)->ReleaseRuntime();
}

// The lists are emptied first, which unlinks the components without deleting them.
// CloseSoundSystem does nothing when no start succeeded, but the system object is released either
// way. The effect definitions outlast the system, so no unit made from one is left when they are
// destroyed.
void AudioManager::CleanupBeforeDestroy()
{
    m_Listeners.clear();
    m_PlayingSources.clear();
    m_PendingSources.clear();
    m_ReverbZones.clear();
    m_Mixers.clear();
    if (m_FMODSystem)
    {
        CloseSoundSystem();
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
    }
    if (m_ScriptFilterBuffers)
    {
        m_ScriptFilterBuffers->Release();
        KYVEX_DELETE(m_ScriptFilterBuffers, kMemAudio);
        m_ScriptFilterBuffers = nullptr;
    }
    for (AudioEffectPlugin* entry : m_PluginDefinitions)
        AudioEffectPlugin::Destroy(entry);
    // Assigning a new vector drops the capacity along with the elements, so a later
    // GetPluginDefinitions reserves again.
    m_PluginDefinitions = std::vector<AudioEffectPlugin*>();
    GlobalGameManager::CleanupBeforeDestroy();
}

// Runs after each load of the settings. A new sample rate restarts the system, while a new volume
// is simply applied to the running one. After a failed start or restart it returns early, because
// the groups used by ApplyVolumeAndSettings are null then.
void AudioManager::AwakeAfterLoad(int)
{
    if (m_DisableAudio)
        return;
    if (!GetFMODSystem())
    {
        InitSoundSystem();
        m_ListenerPause = false;
        if (!GetFMODSystem())
            return;
    }
    else if (!(m_Active == StoredSettings()))
    {
        ResetSoundSystem();
        if (!GetFMODSystem())
            return;
    }
    ApplyVolumeAndSettings();
}

// Needs a running system. The volume goes to the two volume-following groups alone. The middle
// value of the 3D settings is the distance factor, where 1 means one unit per metre.
void AudioManager::ApplyVolumeAndSettings()
{
    m_AppliedVolume = m_Volume;
    CheckSoundKitCall(m_ChannelGroup_FX_UseVol->setVolume(m_Volume), "m_ChannelGroup_FX_UseVol->setVolume(m_Volume)");
    CheckSoundKitCall(m_ChannelGroup_NoFX_UseVol->setVolume(m_Volume),
                      "m_ChannelGroup_NoFX_UseVol->setVolume(m_Volume)");
    CheckSoundKitCall(m_FMODSystem->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale),
                      "m_FMODSystem->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale)");
}

// Uses m_FMODSystem directly because StartSystem calls this while GetFMODSystem still returns
// null. It must come after init, when the rate and block length are final.
void AudioManager::RefreshHostState()
{
    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    unsigned length = 0;
    m_FMODSystem->getDSPBufferSize(&length, nullptr);
    AudioHostState& host = GetAudioHostState();
    StoreHostValue(host.sampleRate, uint32_t(rate));
    // The length the kit mixes with, also when the settings leave it to the kit.
    StoreHostValue(host.dspBufferLength, uint32_t(length));
}

uint64_t AudioManager::GetDSPClock() const
{
    ksound::System* system = GetFMODSystem();
    if (!system)
        return 0;
    // The kit splits the clock into two 32-bit halves. A high part of 1 and a low part of 5 give
    // 4294967301; widening before the shift keeps the high bits.
    unsigned hi = 0, lo = 0;
    system->getDSPClock(&hi, &lo);
    return uint64_t(hi) << 32 | lo;
}

// Returns null without a system, and in that case records no error. A kit failure is recorded but
// not logged, which leaves the reporting to the caller.
ksound::Sound* AudioManager::OpenClipSound(const char* name, int soundType, int format, int frequency, int channels,
                                           bool stream, bool compressed, const ClipFileCallbacks& callbacks,
                                           void* userData)
{
    ksound::System* system = GetFMODSystem();
    if (!system)
        return nullptr;
    ksound::CreateSoundExInfo info = {};
    info.cbsize = sizeof info;
    info.decodebuffersize = kClipDecodeBufferSize;
    info.suggestedsoundtype = soundType;
    info.defaultfrequency = frequency;
    info.format = format;
    info.numchannels = channels;
    info.useropen = callbacks.open;
    info.userclose = callbacks.close;
    info.userread = callbacks.read;
    info.userseek = callbacks.seek;
    info.userdata = userData;
    ksound::Mode mode = ksound::MODE_SOFTWARE | ksound::MODE_3D | ksound::MODE_LOOP_NORMAL;
    // MPEG data is searched for its first frame (tags and all); others skip tags.
    mode |= soundType == ksound::SOUND_TYPE_MPEG ? ksound::MODE_MPEGSEARCH : ksound::MODE_IGNORETAGS;
    if (soundType == ksound::SOUND_TYPE_RAW)
        mode |= ksound::MODE_OPENRAW;
    // Streaming wins when both flags are set; compressed matters only for a clip that is not
    // streamed.
    mode |= stream ? ksound::MODE_CREATESTREAM
                   : compressed ? ksound::MODE_CREATECOMPRESSEDSAMPLE : ksound::MODE_CREATESAMPLE;
    ksound::Sound* sound = nullptr;
    const ksound::Result result = system->createSound(name, mode, &info, &sound);
    if (result != ksound::OK)
    {
        m_LastErrorText = GetSoundKitErrorString(result);
        m_LastErrorCode = result;
        return nullptr;
    }
    // The sound is opened with looping on and switched off here, so callers receive one that plays
    // once unless they change it.
    sound->setMode(ksound::MODE_LOOP_OFF);
    return sound;
}

// Reserving up front means that adding entries does not move the array until there are more than
// 1024, so iterators into it stay usable while it grows.
std::vector<AudioEffectPlugin*>& AudioManager::GetPluginDefinitions()
{
    if (m_PluginDefinitions.capacity() == 0)
        m_PluginDefinitions.reserve(kPluginDefinitionReserve);
    return m_PluginDefinitions;
}

AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetManagerContext().GetManager(kAudioManagerSlot));
}

// For callers that know the manager exists; an empty slot would be dereferenced here, so others
// use GetAudioManagerPtr.
AudioManager& GetAudioManager()
{
    return *GetAudioManagerPtr();
}

// Null both without a manager and while the sound system is not running.
SoundManager* GetSoundManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager ? manager->GetSoundManager() : nullptr;
}

void SetGameTimeWavOutput(const std::string& path)
{
    gGameTimeWavOutput = path;
}

const std::string& GetGameTimeWavOutput()
{
    return gGameTimeWavOutput;
}

/*
 * Runs the audio manager against the sound kit and checks its start-up, failure paths, mixer
 * graph, stored settings, device changes, clip opening and pausing. A test usually makes a
 * manager, sets its fields, starts it, and then asks both the manager and the kit what came of it,
 * while the recorded log shows which messages were written. Settings have to be in place before
 * the start, and so do injected failures that are meant to hit it. Tests that loop over cases
 * rebuild the fixture after each one, so that no system, failure or log entry carries over.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Kits/Sound/ChannelGroup.h"
#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/Sound.h"
#include "Kits/Sound/System.h"
#include "Kits/Sound/TestHooks.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioPluginInterface.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"

namespace
{
using AudioManagerTest = AudioTest;
using Entry = AudioLogRecorder::Entry;

// The kit copies the name into a buffer of the caller; the returned string is a copy that outlives
// it.
std::string GroupName(ksound::ChannelGroup* group)
{
    char name[64] = {};
    group->getName(name, sizeof name);
    return name;
}

// getInfo is given no buffer size, so the array itself has to be big enough for the kit's unit
// names.
std::string UnitName(ksound::DSP* unit)
{
    char name[32] = {};
    unit->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    return name;
}

// The names keep the order of the connections, so a test can compare the whole list and notice an
// extra, lost or reordered input.
std::vector<std::string> InputNames(ksound::DSP* unit)
{
    std::vector<std::string> names;
    int count = 0;
    unit->getNumInputs(&count);
    for (int i = 0; i < count; ++i)
    {
        ksound::DSP* input = nullptr;
        unit->getInput(i, &input, nullptr);
        names.push_back(UnitName(input));
    }
    return names;
}

// Steps from the head of the master group to the unit it feeds. Tests fetch it again after a reset
// and do not rely on the earlier pointer.
ksound::DSP* Soundcard(AudioManager& manager)
{
    ksound::DSP* head = nullptr;
    manager.GetMasterChannelGroup()->getDSPHead(&head);
    ksound::DSP* soundcard = nullptr;
    head->getOutput(0, &soundcard, nullptr);
    return soundcard;
}

// Each row gives the stored settings first and then what the kit must report. The two differ where
// the kit cannot follow: 7.1 (6) on a stereo device runs as 2, and a refused rate of 4000 runs as
// 48000.
TEST_F(AudioManagerTest, StartUpSettingsReachTheKit)
{
    struct Case
    {
        const char* what;
        int speakerMode, sampleRate, bufferSize;
        int kitSpeakerMode, kitRate;
        unsigned kitBufferSize;
    } const cases[] = {
        {"the kit's own rate and block length", 2, 0, 0, 2, 48000, 1024},
        {"a rate and block length of the settings", 2, 22050, 512, 2, 22050, 512},
        {"Prologic is kept on a stereo device", 7, 0, 0, 7, 48000, 1024},
        {"7.1 on a stereo device becomes stereo", 6, 0, 0, 2, 48000, 1024},
        {"mono stays mono", 1, 0, 0, 1, 48000, 1024},
        {"a rate the kit refuses falls back to the driver's", 2, 4000, 0, 2, 48000, 1024},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AudioManager& audio = NewManager();
        audio.m_DefaultSpeakerMode = c.speakerMode;
        audio.m_SampleRate = c.sampleRate;
        audio.m_DSPBufferSize = c.bufferSize;
        StartManager();
        ksound::System* system = audio.GetFMODSystem();
        ASSERT_NE(system, nullptr);
        // No device here: the null output, and nothing logged.
        ksound::OutputType output = ksound::OUTPUTTYPE_AUTODETECT;
        // The variable starts with a value other than the expected one, so a call that wrote
        // nothing would fail the check.
        system->getOutput(&output);
        EXPECT_EQ(output, ksound::OUTPUTTYPE_NOSOUND);
        EXPECT_EQ(log.Texts(), std::vector<std::string>());
        ksound::SpeakerMode mode = ksound::SPEAKERMODE_RAW;
        system->getSpeakerMode(&mode);
        EXPECT_EQ(mode, c.kitSpeakerMode);
        int rate = 0;
        unsigned length = 0;
        system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
        system->getDSPBufferSize(&length, nullptr);
        EXPECT_EQ(rate, c.kitRate);
        EXPECT_EQ(length, c.kitBufferSize);
        // The host state has to carry what the kit really runs at, not the stored request: with a
        // stored rate of 4000 it says 48000.
        EXPECT_EQ(GetAudioHostState().sampleRate, uint32_t(c.kitRate));
        EXPECT_EQ(GetAudioHostState().dspBufferLength, c.kitBufferSize);
        // The active settings are the stored ones: a new awake keeps the system.
        EXPECT_EQ(audio.GetActiveSettings().speakerMode, c.speakerMode);
        SoundManager* sounds = audio.GetSoundManager();
        EXPECT_NE(sounds, nullptr);
        // In the 7.1 row the stored mode is 6 while the kit runs 2. Comparing the stored mode with
        // the kit's would find a difference and restart; the unchanged sound manager pointer shows
        // that this does not happen.
        audio.AwakeAfterLoad(0);
        EXPECT_EQ(audio.GetSoundManager(), sounds);
        // Ends this case and prepares the next by hand. The test framework calls SetUp before the
        // loop and TearDown after it, so the calls stay paired.
        TearDown();
        SetUp();
        log.Clear();
    }
}

TEST_F(AudioManagerTest, AManagerWithoutStoredSettingsStartsAtTheKitsRate)
{
    AudioManager& audio = NewManager();
    EXPECT_EQ(audio.m_SampleRate, 0);
    // Any value other than 0 will do here: it proves that ResetToDefaults writes the field and
    // does not just find it at 0.
    audio.m_SampleRate = 12345;
    audio.ResetToDefaults();
    EXPECT_EQ(audio.m_SampleRate, 0);
    StartManager();
    int rate = 0;
    audio.GetFMODSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(rate, 48000);
}

TEST_F(AudioManagerTest, DisabledAudioNeverStartsAndEveryOperationDoesNothing)
{
    AudioManager& audio = NewManager();
    audio.m_DisableAudio = true;
    StartManager();
    // Asking for the start directly must fail as well, not only the start made through the awake.
    EXPECT_FALSE(audio.InitSoundSystem());
    EXPECT_EQ(audio.GetFMODSystem(), nullptr);
    EXPECT_EQ(audio.GetSoundManager(), nullptr);
    EXPECT_EQ(GetSoundManager(), nullptr);
    EXPECT_EQ(audio.GetDSPClock(), 0u);
    audio.Update();
    audio.ResetSoundSystem();
    audio.CloseSoundSystem();
    // Empty callbacks are enough, because without a system the call has to return null before a
    // file is needed.
    EXPECT_EQ(audio.OpenClipSound("clip", 0, 0, 0, 0, false, false, ClipFileCallbacks(), nullptr), nullptr);
    EXPECT_EQ(audio.GetFMODSystem(), nullptr);
    EXPECT_EQ(log.Texts(), std::vector<std::string>());
}

TEST_F(AudioManagerTest, EachFailingStartUpStepLogsItsTextAndLeavesNoSystem)
{
    // The manager's own text comes first and the kit's error text is appended to it; entries
    // without this ending are the fallback notices.
    const std::string kit = " ... An internal error occurred.";
    struct Case
    {
        const char* operation;
        // How many calls in a row fail. Steps with a fallback need 2: the first failure triggers
        // the second attempt, and the second makes that attempt fail too, which gives two log
        // entries.
        int times;
        std::vector<Entry> logged;
        // Stays 0 except in the two rows that fail a DSP buffer call, which ask for a length of
        // 256.
        int bufferSize = 0;
    };
    const Case cases[] = {
        {"System_Create", 1, {{"FMOD failed to initialize" + kit, kLogTypeError}}},
        {"System::getNumDrivers", 1, {{"FMOD failed to get number of drivers" + kit, kLogTypeError}}},
        {"System::setOutput", 1, {{"FMOD failed to initialize nosound device" + kit, kLogTypeError}}},
        {"System::getDriverCaps", 1, {{"FMOD failed to get driver capabilities" + kit, kLogTypeError}}},
        {"System::setSpeakerMode", 2,
         {{"FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.",
           kLogTypeWarning},
          {"FMOD failed to set speaker mode" + kit, kLogTypeError}}},
        {"System::getDSPBufferSize", 1, {{"FMOD failed to get DSP Buffer size" + kit, kLogTypeError}}, 256},
        {"System::setDSPBufferSize", 1, {{"FMOD failed to set DSP Buffer size" + kit, kLogTypeError}}, 256},
        {"System::getSoftwareFormat", 1, {{"FMOD failed to get driver capabilities" + kit, kLogTypeError}}},
        {"System::setSoftwareChannels", 1, {{"FMOD failed to set software channel count" + kit, kLogTypeError}}},
        {"System::init", 2,
         {{"FMOD failed to initialize the output device, attempting to initialize the null output.", kLogTypeError},
          {"FMOD failed to initialize" + kit, kLogTypeError}}},
        {"System::setStreamBufferSize", 1, {{"FMOD failed to initialize" + kit, kLogTypeError}}},
        {"System::setCallback", 1, {{"FMOD failed to setup system callbacks" + kit, kLogTypeError}}},
        {"System::set3DRolloffCallback", 1, {{"FMOD failed to setup channel callbacks" + kit, kLogTypeError}}},
        {"System::getMasterChannelGroup", 1, {{"FMOD failed to setup channel groups" + kit, kLogTypeError}}},
        {"System::createChannelGroup", 1, {{"FMOD failed to setup channel groups" + kit, kLogTypeError}}},
        {"ChannelGroup::addGroup", 1, {{"FMOD failed to setup channel groups" + kit, kLogTypeError}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.operation);
        AudioManager& audio = NewManager();
        audio.m_DSPBufferSize = c.bufferSize;
        // Set before the start. The start uses up all the failures, so the awake further down
        // meets none and can succeed.
        ksound::InjectFailure(c.operation, ksound::ERR_INTERNAL, c.times);
        StartManager();
        EXPECT_EQ(log.Entries(), c.logged);
        EXPECT_EQ(audio.GetFMODSystem(), nullptr);
        EXPECT_EQ(audio.GetSoundManager(), nullptr);
        // The error has to remain readable after the failed start, when there is no system left to
        // ask.
        EXPECT_EQ(audio.GetLastErrorCode(), ksound::ERR_INTERNAL);
        EXPECT_EQ(audio.GetLastErrorText(), "An internal error occurred.");
        // The next awake starts it (from the system object kept, if one was made).
        log.Clear();
        audio.AwakeAfterLoad(0);
        EXPECT_NE(audio.GetFMODSystem(), nullptr);
        EXPECT_EQ(log.Texts(), std::vector<std::string>());
        TearDown();
        SetUp();
        log.Clear();
    }
}

// The counterpart of the test with two failures: here the second attempt works, so one message is
// logged and the system runs.
TEST_F(AudioManagerTest, ASpeakerModeOrAnOutputTheKitRefusesOnceFallsBack)
{
    struct Case
    {
        const char* operation;
        Entry logged;
        int speakerMode;
    } const cases[] = {
        {"System::setSpeakerMode",
         {"FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.",
          kLogTypeWarning},
         2},
        {"System::init",
         {"FMOD failed to initialize the output device, attempting to initialize the null output.", kLogTypeError},
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.operation);
        AudioManager& audio = NewManager();
        // Asks for mono (1) so that the fallback can be seen: a refused speaker mode ends as
        // stereo (2), while a refused init changes the output only and leaves the mode at 1.
        audio.m_DefaultSpeakerMode = 1;
        ksound::InjectFailure(c.operation, ksound::ERR_INTERNAL, 1);
        StartManager();
        EXPECT_EQ(log.Entries(), std::vector<Entry>{c.logged});
        ASSERT_NE(audio.GetFMODSystem(), nullptr);
        ksound::SpeakerMode mode = ksound::SPEAKERMODE_RAW;
        audio.GetFMODSystem()->getSpeakerMode(&mode);
        EXPECT_EQ(mode, c.speakerMode);
        TearDown();
        SetUp();
        log.Clear();
    }
}

TEST_F(AudioManagerTest, TheFourGroupsHangUnderTheMaster)
{
    AudioManager& audio = StartManager();
    ksound::ChannelGroup* master = audio.GetMasterChannelGroup();
    const struct
    {
        ksound::ChannelGroup* group;
        const char* name;
        ksound::ChannelGroup* parent;
    } expected[] = {
        {audio.GetChannelGroup_FX_IgnoreVolume(), "FX_IgnoreVol", master},
        {audio.GetChannelGroup_FX_UseVolume(), "FX_UseVol", audio.GetChannelGroup_FX_IgnoreVolume()},
        {audio.GetChannelGroup_NoFX_IgnoreVolume(), "NoFX_IgnoreVol", master},
        {audio.GetChannelGroup_NoFX_UseVolume(), "NoFX_UseVol", audio.GetChannelGroup_NoFX_IgnoreVolume()},
    };
    for (const auto& group : expected)
    {
        ASSERT_NE(group.group, nullptr);
        EXPECT_EQ(GroupName(group.group), group.name);
        ksound::ChannelGroup* parent = nullptr;
        group.group->getParentGroup(&parent);
        EXPECT_EQ(parent, group.parent) << group.name;
    }
    int children = 0;
    master->getNumGroups(&children);
    // Two and not four, since each volume-following group is a child of its volume-ignoring
    // partner and not of the master.
    EXPECT_EQ(children, 2);
    // The master volume goes to the two volume-following groups only.
    audio.m_Volume = 0.25f;
    audio.AwakeAfterLoad(0);
    for (const auto& group : expected)
    {
        float volume = 0;
        group.group->getVolume(&volume);
        // Works because the names ending in IgnoreVol do not contain UseVol. The expected values
        // also show that the parents stay at 1, so 0.25 is not applied twice along a chain.
        const bool followsVolume = std::strstr(group.name, "UseVol") != nullptr;
        EXPECT_EQ(volume, followsVolume ? 0.25f : 1.0f) << group.name;
    }
}

// Uses the WAV output, so that the mixed samples can be read back as well as the clock.
TEST_F(AudioManagerTest, TheMasterUnitAdvancesTheTickByTheFramesMixed)
{
    AudioManager& audio = StartManagerOnWav();
    ksound::DSP* head = nullptr;
    audio.GetMasterChannelGroup()->getDSPHead(&head);
    ASSERT_NE(audio.GetMasterDSP(), nullptr);
    EXPECT_EQ(UnitName(audio.GetMasterDSP()), "MasterDSP");
    EXPECT_EQ(InputNames(head), std::vector<std::string>{"MasterDSP"});
    const uint64_t before = GetAudioHostState().dspTick;
    EXPECT_EQ(before, audio.GetDSPClock());
    // The argument counts blocks, not frames: 3 blocks of 1024 frames move the tick by 3072.
    ASSERT_EQ(audio.GetFMODSystem()->advanceClock(3), ksound::OK);
    EXPECT_EQ(GetAudioHostState().dspTick - before, 3u * 1024u);
    EXPECT_EQ(audio.GetDSPClock(), 3u * 1024u);
    // The sound passes through unchanged: the output is the groups' silence.
    audio.CloseSoundSystem();
    // Read after the system is closed. Two channels times 3 blocks times 1024 frames make 6144
    // samples, all of them zero.
    EXPECT_EQ(ReadFloatWav(Temp("out.wav")), std::vector<float>(2 * 3 * 1024, 0.0f));
}

TEST_F(AudioManagerTest, OnlyTheUnitNamedSFXReverbFeedsTheMasterChain)
{
    AudioManager& audio = StartManager();
    ksound::DSP* soundcard = Soundcard(audio);
    ksound::DSP* head = nullptr;
    audio.GetMasterChannelGroup()->getDSPHead(&head);
    ksound::DSP* target = nullptr;
    // The first input of the manager's own unit is where the reverb has to end up, rather than
    // directly at the sound card unit.
    audio.GetMasterDSP()->getInput(0, &target, nullptr);
    EXPECT_EQ(InputNames(soundcard), std::vector<std::string>{"master"});
    std::vector<std::string> below = InputNames(target);
    EXPECT_NE(std::find(below.begin(), below.end(), "SFX Reverb"), below.end());

    // Units whose names only start like the reverb's stay where they are,
    // through a restart's re-routing too.
    std::vector<ksound::DSP*> decoys;
    // One name is longer, one shorter and one ends in a space, so matching by prefix, by a cut
    // length or after trimming would move at least one of them.
    for (const char* name : {"SFX Reverb2", "SFX Rever", "SFX Reverb "})
    {
        ksound::DSPDescription description = {};
        // Copies one character less than the array holds; the zeroed description supplies the
        // terminator.
        std::strncpy(description.name, name, sizeof description.name - 1);
        ksound::DSP* decoy = nullptr;
        ASSERT_EQ(audio.GetFMODSystem()->createDSP(&description, &decoy), ksound::OK);
        ASSERT_EQ(soundcard->addInput(decoy, nullptr), ksound::OK);
        decoys.push_back(decoy);
    }
    audio.ResetSoundSystem();
    // The list has to match in full: the decoys are still connected after the restart, and the
    // real reverb has not come back to the sound card unit.
    EXPECT_EQ(InputNames(Soundcard(audio)),
              (std::vector<std::string>{"master", "SFX Reverb2", "SFX Rever", "SFX Reverb "}));
    EXPECT_EQ(log.Texts(), std::vector<std::string>());
    // The test created these units, so it releases them itself, after the last check that needs
    // them connected.
    for (ksound::DSP* decoy : decoys)
        decoy->release();
}

// The stored form of the settings, any values.
struct StoredAudioManager
{
    // The order of the fields matters: the cases and SettingsOf fill this struct by position, so a
    // field moved or inserted here has to be moved there too.
    float volume = 1, rolloffScale = 1, dopplerFactor = 1;
    SInt32 speakerMode = 2, sampleRate = 0, bufferSize = 0, virtualVoices = 512, realVoices = 32;
    std::string spatializer;
    bool disable = false;
    bool operator==(const StoredAudioManager&) const = default;

    // The strings are the field names of the stored form and must match it exactly, odd spellings
    // included. Align follows the string and the flag because their sizes would otherwise leave
    // the next data unaligned.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(rolloffScale, "Rolloff Scale");
        transfer.Transfer(dopplerFactor, "Doppler Factor");
        transfer.Transfer(speakerMode, "Default Speaker Mode");
        transfer.Transfer(sampleRate, "m_SampleRate");
        transfer.Transfer(bufferSize, "m_DSPBufferSize");
        transfer.Transfer(virtualVoices, "m_VirtualVoiceCount");
        transfer.Transfer(realVoices, "m_RealVoiceCount");
        transfer.Transfer(spatializer, "m_SpatializerPlugin");
        transfer.Align();
        transfer.Transfer(disable, "m_DisableAudio");
        transfer.Align();
    }
};

// Gathers the manager's fields in the order StoredAudioManager declares them, so that one
// comparison covers every setting.
StoredAudioManager SettingsOf(const AudioManager& audio)
{
    return StoredAudioManager{audio.m_Volume,           audio.m_RolloffScale,      audio.m_DopplerFactor,
                              audio.m_DefaultSpeakerMode, audio.m_SampleRate,      audio.m_DSPBufferSize,
                              audio.m_VirtualVoiceCount, audio.m_RealVoiceCount,   audio.m_SpatializerPlugin,
                              audio.m_DisableAudio};
}

TEST_F(AudioManagerTest, StoredSettingsAreClampedIntoTheirRanges)
{
    struct Case
    {
        // The first row lies below the ranges, the second above them, and the third inside, where
        // nothing may change. For example, a speaker mode of 0 becomes 1 and 8 becomes 7, while
        // 300 real voices become 255.
        StoredAudioManager stored, kept;
    } const cases[] = {
        {{-1, -2, -3, 0, -5, -1, 0, 0, "", false}, {0, 0, 0, 1, 0, 0, 1, 1, "", false}},
        {{2, 11, 12, 8, 192000, 9000, 5000, 300, "Room", true}, {1, 10, 10, 7, 96000, 8192, 4095, 255, "Room", true}},
        {{0.5f, 2, 3, 5, 44100, 256, 100, 16, "", false}, {0.5f, 2, 3, 5, 44100, 256, 100, 16, "", false}},
    };
    AudioManager& audio = NewManager();
    // Taken by value because the table is const and Transfer is not a const member, so reading
    // needs a copy that can be changed.
    for (Case c : cases)
    {
        SafeReadStored(c.stored, audio);
        // The comparison comes after this call, so the test holds for reading and checking
        // together, not for reading alone.
        audio.CheckConsistency();
        // The speaker mode differs in every row (0, 8, 5), so printing it is enough to tell which
        // one failed.
        EXPECT_TRUE(SettingsOf(audio) == c.kept) << c.stored.speakerMode;
    }
    EXPECT_EQ(FindRunningField(audio, "m_Volume").metaFlags & 2048u, 2048u);
    EXPECT_EQ(FindRunningField(audio, "Default Speaker Mode").type, "int");
}

TEST_F(AudioManagerTest, ADeviceChangeSetsTheDriverOrAsksForAReset)
{
    AudioManager& audio = StartManagerOnWav();   // the WAV writer is driver 0
    ksound::System* system = audio.GetFMODSystem();
    // Keeps the flag passed with each notice: true for a device change, false for a plain reset.
    ConfigurationNoticeRecorder scripts;
    system->injectDeviceListChange();
    audio.Update();   // the callback notes the change; the same update tells the scripts
    EXPECT_EQ(scripts.notices, std::vector<bool>{true});
    // The update that tells the scripts also clears both marks, so a later update would not report
    // the same change again.
    EXPECT_FALSE(audio.IsConfigurationChangePending());
    EXPECT_FALSE(audio.WasDeviceChanged());
    EXPECT_EQ(log.Texts(), std::vector<std::string>());

    // A restart starts the kit's clock again.
    system->advanceClock(4);
    // Four mixed blocks have moved the clock forward, so its fall after the restart can be seen.
    const uint64_t beforeReset = audio.GetDSPClock();
    ksound::InjectFailure("System::setDriver", ksound::ERR_INTERNAL, 1);
    system->injectDeviceListChange();
    audio.Update();   // the callback asks for the reset; this update performs it
    EXPECT_EQ(log.Entries(), (std::vector<Entry>{{"Default audio device was changed, but the audio system failed to "
                                                  "initialize it (An internal error occurred.). Attempting to reset "
                                                  "sound system.",
                                                  kLogTypeWarning}}));
    EXPECT_LT(audio.GetDSPClock(), beforeReset);
    EXPECT_NE(audio.GetFMODSystem(), nullptr);
    EXPECT_EQ(scripts.notices, (std::vector<bool>{true, true}));   // once more, by the reset
}

// Opening gets a pointer to the user data pointer, unlike reading, which gets the pointer itself.
// The handle is a read position on the heap, one for each open, while the bytes stay with the
// test.
ksound::Result OpenMemory(const char*, int, unsigned* size, void** handle, void** userData)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(*userData);
    *size = unsigned(bytes->size());
    *handle = new size_t(0);
    return ksound::OK;
}
// Frees the position made by OpenMemory and nothing else; the bytes are used again for the next
// sound.
ksound::Result CloseMemory(void* handle, void*)
{
    delete static_cast<size_t*>(handle);
    return ksound::OK;
}
// Copies what is left, up to the size asked for. With 100 bytes left and 256 asked for it delivers
// 100 and reports the end of the file; a read that ends exactly at the last byte still returns OK.
ksound::Result ReadMemory(void* handle, void* buffer, unsigned size, unsigned* read, void* userData)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(userData);
    size_t& at = *static_cast<size_t*>(handle);
    *read = unsigned(std::min<size_t>(size, bytes->size() - at));
    std::memcpy(buffer, bytes->data() + at, *read);
    at += *read;
    return *read < size ? ksound::ERR_FILE_EOF : ksound::OK;
}
// The position counts from the start of the data, not from the current place.
ksound::Result SeekMemory(void* handle, unsigned position, void*)
{
    *static_cast<size_t*>(handle) = position;
    return ksound::OK;
}

TEST_F(AudioManagerTest, ClipSoundsOpenThroughTheDownloadsCallbacks)
{
    AudioManager& audio = StartManager();
    // 4410 frames of two channels are 8820 samples, a tenth of a second at 44100 Hz.
    std::vector<uint8_t> wav = WavBytes(44100, 2, Constant(0.25f, 2 * 4410));
    const ClipFileCallbacks callbacks{OpenMemory, CloseMemory, ReadMemory, SeekMemory};
    // Streaming takes precedence: the last row is compressed too, yet must open as a stream.
    struct Case
    {
        bool stream, compressed;
        ksound::Mode kind;
    } const cases[] = {
        {false, false, ksound::MODE_CREATESAMPLE},
        {false, true, ksound::MODE_CREATECOMPRESSEDSAMPLE},
        {true, true, ksound::MODE_CREATESTREAM},
    };
    for (const Case& c : cases)
    {
        ksound::Sound* sound = audio.OpenClipSound("clip.wav", ksound::SOUND_TYPE_WAV, 0, 0, 0, c.stream, c.compressed,
                                                   callbacks, &wav);
        ASSERT_NE(sound, nullptr);
        ksound::Mode mode = 0;
        sound->getMode(&mode);
        const ksound::Mode expected = ksound::MODE_IGNORETAGS | ksound::MODE_SOFTWARE | ksound::MODE_3D |
                                      ksound::MODE_LOOP_OFF | c.kind;
        // Compares the whole mode and not single flags, so an unwanted additional flag fails the
        // test too.
        EXPECT_EQ(mode, expected) << c.stream << c.compressed;
        sound->release();
    }
    // Claimed to be MPEG: the kit refuses the data, which is recorded.
    EXPECT_EQ(audio.OpenClipSound("clip.mp3", ksound::SOUND_TYPE_MPEG, 0, 0, 0, false, false, callbacks, &wav),
              nullptr);
    // The failure goes to the last error only; the log stays empty.
    EXPECT_EQ(audio.GetLastErrorCode(), ksound::ERR_FORMAT);
    EXPECT_EQ(log.Texts(), std::vector<std::string>());
}

TEST_F(AudioManagerTest, ThePluginDefinitionListReservesItsRoomOnce)
{
    AudioManager& audio = NewManager();
    // The manager has not been started, so the room is there from its creation. Adding entries
    // within the capacity does not move those already in the vector.
    EXPECT_GE(audio.GetPluginDefinitions().capacity(), 1024u);
    EXPECT_TRUE(audio.GetPluginDefinitions().empty());
}
} // namespace

namespace
{
// A script that restarts the sound system from its configuration handler
// is stopped at the third nested notification.
TEST_F(AudioManagerTest, TheConfigurationNoticeRefusesAThirdNestedCall)
{
    AudioManager& audio = StartManager();
    ConfigurationNoticeRecorder scripts;
    // The outer reset sends the first notice, whose handler resets again and causes the second;
    // the reset made from that one reaches the third call, which logs the error and does not
    // notify. Hence two notices, both false because no device changed.
    scripts.whenNotified = [&] { audio.ResetSoundSystem(); };
    audio.ResetSoundSystem();
    EXPECT_EQ(scripts.notices, (std::vector<bool>{false, false}));
    EXPECT_EQ(log.Entries(),
              (std::vector<Entry>{{"It appears that OnAudioConfigurationChanged is being called recursively and "
                                   "therefore the calls have been aborted after two recursions. Use the "
                                   "deviceWasChanged argument to only call AudioSettings.SetConfiguration in response "
                                   "to device changes.",
                                   kLogTypeError}}));
    EXPECT_NE(audio.GetFMODSystem(), nullptr);
}

TEST_F(AudioManagerTest, ADeviceChangeWithoutDriversChangesNothing)
{
    AudioManager& audio = StartManager();   // the null output: no driver
    ConfigurationNoticeRecorder scripts;
    audio.GetFMODSystem()->injectDeviceListChange();
    audio.Update();
    // With no driver to switch to, the change is dropped without a notice, a pending mark or a
    // message.
    EXPECT_EQ(scripts.notices, std::vector<bool>());
    EXPECT_FALSE(audio.IsConfigurationChangePending());
    EXPECT_EQ(log.Texts(), std::vector<std::string>());
}

// The flags belong to the manager and not to the kit, so they can be set and read before any
// start.
TEST_F(AudioManagerTest, PauseFlagsAreKeptWithoutASystem)
{
    AudioManager& audio = NewManager();
    audio.SetApplicationPause(true);
    audio.SetListenerPause(true);
    // The argument says whether the listener's pause is ignored. The application's pause holds for
    // both kinds of source, so both calls give true until it is lifted.
    EXPECT_TRUE(audio.IsPaused(true));
    EXPECT_TRUE(audio.IsPaused(false));
    audio.SetApplicationPause(false);
    EXPECT_FALSE(audio.IsPaused(true));   // a source ignoring the listener's pause
    EXPECT_TRUE(audio.IsPaused(false));
    EXPECT_FALSE(audio.IsPauseRecorded());
    // Both updates have to get by without a system, since this manager was never started.
    audio.Update();
    audio.FixedUpdate();
}
} // namespace

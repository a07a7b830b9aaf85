/*
 * Checks how a stored clip record becomes an open sound: which mode and flags its load settings
 * lead to, when it loads and unloads, and how it is written and read back. A test fills a clip
 * through its setters and then calls AwakeAfterLoad, which opens the sound if the clip is
 * preloaded; settings therefore have to come first. Loading states are held in place by injecting
 * a kit failure and let go by clearing it. Playback is checked in the rendered WAV file, whose
 * sample positions are compared with the DSP clock.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include "Kits/Sound/SampleBank.h"
#include "Kits/Sound/System.h"
#include "Kits/Sound/TestHooks.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/SoundTestSupport.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"

namespace
{
using Entry = AudioLogRecorder::Entry;
using AudioClipTest = SoundTest;


// Gives 0 when the clip has no open sound. The cases below all expect a mode with bits set, so a
// clip that failed to open does not pass unnoticed.
ksound::Mode OpenedMode(AudioClip& clip)
{
    SoundHandle::Instance* instance = clip.GetSoundHandle().GetInstance();
    return instance ? instance->GetMode() : 0;
}

// A result of 0 can mean no flags or no open sound; the mode comparison made alongside tells the
// two apart.
uint32_t OpenedFlags(AudioClip& clip)
{
    SoundHandle::Instance* instance = clip.GetSoundHandle().GetInstance();
    return instance ? instance->GetFlags() : 0;
}

// How a clip's record says to open it, and what the sound layer is asked.
TEST_F(AudioClipTest, TheLoadTypeRulesChooseHowTheSoundOpens)
{
    const std::string kTrackerText =
        "At present background loading of tracked music files is not supported and will therefore block the system. "
        "Consider changing the load type of the AudioClip such that it is loaded when the scene is initialized.";
    // The mode shared by all cases except the hardware format, which swaps software mixing for
    // hardware.
    constexpr ksound::Mode kSoftware3D = ksound::MODE_LOOP_NORMAL | ksound::MODE_3D | ksound::MODE_SOFTWARE;
    struct Case
    {
        const char* name;
        int channels;
        // The length decides whether a stream request is honoured: at 0.3 s load type 2 becomes a
        // compressed sample in memory, at 0.6 s it stays a stream.
        float seconds;
        // As the cases show, 0 opens a decompressed sample, 1 a compressed sample in memory and 2
        // a stream, unless length, channels or format override it.
        int loadType;
        // 0 is PCM. With six channels and load type 1, PCM stays in memory while format 1 is
        // turned into a stream; format 4 selects hardware.
        int compression;
        // Background loading adds the non-blocking mode, but not for a tracker file: that opens
        // blocking and logs the error text above.
        bool tracker, background;
        ksound::Mode mode;
        uint32_t flags;
        bool trackerError;
    } const cases[] = {
        // Short clips are never streamed; compressed multichannel ones are.
        {"stereo 0.3 s streamed", 2, 0.3f, 2, 0, false, false, kSoftware3D | ksound::MODE_CREATECOMPRESSEDSAMPLE, 0,
         false},
        {"stereo 0.6 s streamed", 2, 0.6f, 2, 0, false, false, kSoftware3D | ksound::MODE_CREATESTREAM,
         kSoundSingleChannel, false},
        {"6 channels compressed", 6, 0.3f, 1, 1, false, false, kSoftware3D | ksound::MODE_CREATESTREAM,
         kSoundSingleChannel, false},
        {"6 channels of PCM in memory", 6, 0.3f, 1, 0, false, false,
         kSoftware3D | ksound::MODE_CREATECOMPRESSEDSAMPLE, 0, false},
        {"decompressed", 1, 0.3f, 0, 0, false, false, kSoftware3D | ksound::MODE_CREATESAMPLE, 0, false},
        {"in the background", 1, 0.3f, 0, 0, false, true,
         kSoftware3D | ksound::MODE_CREATESAMPLE | ksound::MODE_NONBLOCKING, 0, false},
        {"a hardware format", 1, 0.3f, 0, 4,
         false, false, ksound::MODE_LOOP_NORMAL | ksound::MODE_3D | ksound::MODE_HARDWARE | ksound::MODE_CREATESAMPLE,
         0, false},
        {"tracker in the background", 2, 0.3f, 1, 0, true, true,
         kSoftware3D | ksound::MODE_ACCURATETIME | ksound::MODE_CREATECOMPRESSEDSAMPLE, kSoundSingleChannel, true},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        // Frames are counted per channel; the sample data is interleaved, so its length is this
        // times the channel count.
        const size_t frames = size_t(c.seconds * float(kTestRate));
        AudioClip& clip = NewClip(WholeFile(WriteWav(std::string(c.name) + ".wav", kTestRate,
                                                     Constant(0.25f, frames * size_t(c.channels)), c.channels)),
                                  kTestRate, c.channels, c.seconds);
        clip.SetFormat(kTestRate, c.channels, c.seconds, c.compression);
        // The arguments are load type, subsound index, preload and load in background. Preload has
        // to be true here, or waking the clip would open nothing and there would be no mode to
        // compare.
        clip.SetLoading(c.loadType, 0, true, c.background);
        clip.SetTrackerFormat(c.tracker);
        clip.AwakeAfterLoad(kDidLoadFromFile);
        EXPECT_EQ(OpenedMode(clip), c.mode) << c.name;
        EXPECT_EQ(OpenedFlags(clip), c.flags) << c.name;
        const std::vector<Entry> expected = c.trackerError ? std::vector<Entry>{{kTrackerText, kLogTypeError}}
                                                           : std::vector<Entry>();
        EXPECT_EQ(log.Entries(), expected) << c.name;
    }
}

TEST_F(AudioClipTest, AClipLoadedOnDemandOpensOnceAndUnloads)
{
    AudioClip& clip = NewClip(WholeFile(WriteWav("demand.wav", kTestRate, Constant(0.5f, 4800))), kTestRate, 1, 0.1f);
    clip.SetLoading(SampleClip::kDecompressOnLoad, 0, false, false);
    clip.AwakeAfterLoad(kDidLoadFromFile);
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::None);
    // Creating a channel does not load the clip by itself; without sound data the result is an
    // empty channel.
    EXPECT_TRUE(clip.CreateChannel(true, 0).IsEmpty());   // neither preloaded nor loaded on demand

    EXPECT_TRUE(clip.LoadAudioData());
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::Loaded);
    // False means that this call started no load, not that the clip is unusable: it is loaded
    // already.
    EXPECT_FALSE(clip.LoadAudioData());
    // Loading on demand puts the clip in the modified list, and unloading has to take it out
    // again.
    EXPECT_TRUE(clip.GetModifiedLink().IsInList());

    EXPECT_TRUE(clip.UnloadAudioData());
    EXPECT_FALSE(clip.GetModifiedLink().IsInList());
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::None);
    // With nothing loaded there is nothing to unload: the answer is false, and the log check at
    // the end shows that no error is reported for it.
    EXPECT_FALSE(clip.UnloadAudioData());

    // A source playing such a clip loads it first.
    AudioClip& played = NewClip(WholeFile(WriteWav("played.wav", kTestRate, Constant(0.5f, 4800))), kTestRate, 1, 0.1f);
    played.SetLoading(SampleClip::kDecompressOnLoad, 0, false, false);
    played.AwakeAfterLoad(kDidLoadFromFile);
    AddSource(NewGameObject("Player"), &played).Play();
    EXPECT_TRUE(played.IsLoadedOnDemand());
    EXPECT_EQ(played.GetLoadState(), SoundHandle::Loaded);
    EXPECT_EQ(log.Texts(), std::vector<std::string>());
}

TEST_F(AudioClipTest, APreloadedClipIsNotUnloadedOnDemand)
{
    AudioClip& clip = NewWavClip("preloaded.wav", kTestRate, Constant(0.5f, 4800));
    // The clip is already loaded, so this is refused quietly; the single error expected below
    // comes from the unload.
    EXPECT_FALSE(clip.LoadAudioData());
    EXPECT_FALSE(clip.UnloadAudioData());
    EXPECT_EQ(log.Entries(), (std::vector<Entry>{{"Currently only clips that are not pre-loaded can be unloaded via "
                                                  "UnloadAudioData().",
                                                  kLogTypeError}}));
    // The refused unload must leave the sound in place.
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::Loaded);
}

TEST_F(AudioClipTest, UnloadingASoundStillLoadingWarns)
{
    AudioClip& clip = NewClip(WholeFile(WriteWav("slow.wav", kTestRate, Constant(0.5f, 4800))), kTestRate, 1, 0.1f);
    clip.SetLoading(SampleClip::kDecompressOnLoad, 0, false, true);
    // The open state reads "loading" while the failure is injected.
    ksound::InjectFailure("Sound::getOpenState", ksound::ERR_NOTREADY, 0);
    ASSERT_TRUE(clip.LoadAudioData());
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::LoadingContainer);
    // Unloading in the middle of a load succeeds; the warning is about cost and does not refuse
    // the request.
    EXPECT_TRUE(clip.UnloadAudioData());
    EXPECT_EQ(log.Entries(), (std::vector<Entry>{{"Dynamically unloading a sound that hasn't finished loading yet. If "
                                                  "you see this message a lot, some scripts may be doing too many "
                                                  "dynamic load/unload operations which will negatively affect "
                                                  "performance.",
                                                  kLogTypeWarning}}));
    // Cleared before the flush, so that the disposed sound's real open state can be read again and
    // the sound can be let go.
    ksound::ClearInjectedFailures();
    sounds->FlushDisposedSounds();
    EXPECT_EQ(sounds->GetDisposedCount(), 0u);
}

TEST_F(AudioClipTest, AClipWithoutAResourceNeverOpens)
{
    // An empty resource names no data to open. Waking the clip still has to work, and the clip
    // simply stays unloaded even though its format looks valid.
    AudioClip& clip = NewClip(StreamedResource(), kTestRate, 1, 1.0f);
    clip.AwakeAfterLoad(kDidLoadFromFile);
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::None);
    EXPECT_TRUE(clip.CreateChannel(false, 0).IsEmpty());
    EXPECT_FALSE(clip.IsReadyToPlay());
}

TEST_F(AudioClipTest, AStartTimeBecomesTheChannelsStartDelay)
{
    AudioClip& clip = NewWavClip("start.wav", kTestRate, Constant(0.5f, 4800));
    struct Case
    {
        // The 64-bit time is split into two 32-bit halves: 4294967312 is 2^32 + 16, so the high
        // half is 1 and the low half 16.
        uint64_t startTime;
        uint32_t hi, lo;
    } const cases[] = {{0, 0, 0}, {4294967312ull, 1, 16}};
    for (const Case& c : cases)
    {
        SoundChannel channel = clip.CreateChannel(true, c.startTime);
        ASSERT_NE(channel.Get(), nullptr);
        // Starting at 7 shows that getDelay really wrote both halves; with 0 the first case would
        // pass even if it had not.
        unsigned hi = 7, lo = 7;
        channel->GetFMODChannel().getDelay(ksound::DELAYTYPE_DSPCLOCK_START, &hi, &lo);
        EXPECT_EQ(hi, c.hi) << c.startTime;
        EXPECT_EQ(lo, c.lo) << c.startTime;
        channel->Stop();
    }
}

// The stored form, field by field, and a round trip through it.
TEST_F(AudioClipTest, TheStoredFormKeepsItsFieldsInOrder)
{
    // The resource is a path, an offset and a size. The settings that follow are picked to differ
    // from the blank copy below, so that a field lost on the way shows up.
    AudioClip& clip = NewClip(StreamedResource{"sharedassets0.resource", 4096, 1234}, 44100, 2, 2.5f);
    clip.SetLoading(SampleClip::kStreaming, 3, false, true);
    clip.SetLegacy3D(true);
    TypeTree tree;
    clip.BuildTypeTree(tree, 0);
    std::vector<std::string> fields;
    // Walks the direct children of the root, so the resource appears as one field; the width of
    // its offset is checked separately below.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(child.Name() + std::string(":") + child.Type());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Name:string", "m_LoadType:int", "m_Channels:int",
                                                "m_Frequency:int", "m_BitsPerSample:int", "m_Length:float",
                                                "m_IsTrackerFormat:bool", "m_SubsoundIndex:int",
                                                "m_PreloadAudioData:bool", "m_LoadInBackground:bool",
                                                "m_Legacy3D:bool", "m_Resource:StreamedResource",
                                                "m_CompressionFormat:int"}));
    EXPECT_EQ(FindRunningField(clip, "m_Resource.m_Offset").type, "UInt64");

    // The copy starts with an empty resource and a zero format, so the values compared below must
    // have come out of the written data.
    AudioClip& copy = NewClip(StreamedResource(), 0, 0, 0.0f);
    SafeReadObject(tree, WriteStream(clip), copy);
    EXPECT_EQ(copy.GetResource(), clip.GetResource());
    EXPECT_EQ(copy.GetSubsoundIndex(), 3);
    EXPECT_EQ(copy.GetLoadType(), SampleClip::kStreaming);
    EXPECT_FALSE(copy.GetPreloadAudioData());
    EXPECT_TRUE(copy.GetLoadInBackground());
    EXPECT_TRUE(copy.GetLegacy3D());
    EXPECT_EQ(copy.GetFrequency(), 44100);
    EXPECT_EQ(copy.GetLength(), 2.5f);
}

// A subsound of the resource's sample bank, at an offset inside the file.
TEST_F(AudioClipTest, AClipPlaysItsSubsoundOfTheBank)
{
    const std::vector<uint8_t> low = EncodedBytes(SF_FORMAT_OGG | SF_FORMAT_VORBIS, kTestRate, 1, Sine(200.0, kTestRate, kTestRate));
    const std::vector<uint8_t> high = EncodedBytes(SF_FORMAT_OGG | SF_FORMAT_VORBIS, kTestRate, 1, Sine(1000.0, kTestRate, kTestRate));
    const std::vector<uint8_t> bank = ksound::writeSampleBank({low, high});
    // The bank starts 100 bytes into the file, behind filler, so an open that ignored the
    // resource's offset would not find a bank there.
    std::vector<uint8_t> file(100, 0xAB);
    file.insert(file.end(), bank.begin(), bank.end());
    WriteBytes(Temp("level.resource"), file);
    AudioClip& clip = NewClip(StreamedResource{Temp("level.resource"), 100, bank.size()}, kTestRate, 1, 1.0f);
    // Subsound indices start at 0, so 1 selects the 1000 Hz tone.
    clip.SetLoading(SampleClip::kDecompressOnLoad, 1, true, false);
    clip.AwakeAfterLoad(kDidLoadFromFile);
    ASSERT_EQ(clip.GetLoadState(), SoundHandle::Loaded);
    SoundChannel channel = clip.CreateChannel(false, 0);
    ASSERT_FALSE(channel.IsEmpty());
    // Has to render at least half a second, the span in which the crossings are counted.
    manager->GetFMODSystem()->advanceClock(30);
    // Playing the wrong subsound cannot pass: 200 Hz would give about 200 crossings in the same
    // half second, against a tolerance of 10.
    const std::vector<float> left = ChannelOf(ReadFloatWav(Temp("out.wav")), 2, 0);
    // Half a second of the second subsound: 1000 Hz, two crossings a period.
    EXPECT_NEAR(double(ZeroCrossings(left, 0, kTestRate / 2)), 1000.0, 10.0);
}

// A source plays a clip that loads in the background: it waits, and is heard
// from the DSP clock of the update that finished the load.
TEST_F(AudioClipTest, AClipPlayedWhileLoadingIsHeardFromTheUpdateThatLoadsIt)
{
    AudioClip& clip = NewClip(WholeFile(WriteWav("background.wav", kTestRate, Constant(0.5f, kTestRate))), kTestRate, 1, 1.0f);
    clip.SetLoading(SampleClip::kDecompressOnLoad, 0, true, true);
    // Injected before the clip wakes, so that the background load cannot be seen to finish before
    // the source starts playing.
    ksound::InjectFailure("Sound::getOpenState", ksound::ERR_NOTREADY, 0);
    clip.AwakeAfterLoad(kDidLoadFromFile);
    // At its defaults a source is 2D: the clip is heard as it is.
    AudioSource& source = AddSource(NewGameObject("Speaker"), &clip);
    source.Play();
    ksound::System& system = *manager->GetFMODSystem();
    // Three whole updates pass with the load held back; the source has to wait through them
    // without giving up the clip.
    for (int frame = 0; frame < 3; ++frame)
    {
        system.advanceClock(1);
        manager->Update();
        sounds->Update();
    }
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::LoadingContainer);
    ksound::ClearInjectedFailures();
    // 0 stands for "not started yet". That works because the clock has already advanced by the
    // time a start can be noticed.
    uint64_t loadedAt = 0;
    // The kit's loader thread finishes the open meanwhile (two seconds at most).
    for (int frame = 0; frame < 2000 && !loadedAt; ++frame)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        system.advanceClock(1);
        manager->Update();
        sounds->Update();
        // The source can hold a channel that has no kit channel yet while the clip loads. The
        // first update that finds one gives the start time and ends the loop.
        if (source.GetMainChannel().Get() && source.GetMainChannel()->HasFMODChannel())
            loadedAt = manager->GetDSPClock();
    }
    ASSERT_NE(loadedAt, 0u);
    // Renders past the start, so that the first audible samples are in the file when it is read.
    system.advanceClock(4);
    const std::vector<float> left = ChannelOf(ReadFloatWav(Temp("out.wav")), 2, 0);
    // The file starts at clock 0, so a sample's index is its DSP time. The constant signal is
    // nonzero from its first sample, which makes the first nonzero index the exact start.
    EXPECT_EQ(FirstNonZero(left), loadedAt);
    EXPECT_TRUE(source.IsPlaying());
}
} // namespace

namespace
{
// At namespace scope because the reload callback below captures nothing and still has to record
// the objects it is given.
std::vector<Object*> gReloaded;

// A restart releases every clip's sound; a clip from a file is read again
// from it (which awakes it and so reopens the sound).
TEST_F(AudioClipTest, ARestartReadsFileClipsAgain)
{
    AudioClip& clip = NewWavClip("file.wav", kTestRate, Constant(0.5f, 4800));
    // One copy is kept to restore afterwards; the other has just its reload function replaced, so
    // the remaining services work as before.
    PersistenceServices persistence = GetPersistenceServices();
    PersistenceServices reading = persistence;
    // Stands for reading the object from disk: it notes the object and wakes it, which is the step
    // that reopens the sound, and reports success.
    reading.reloadFromDisk = [](Object& object) {
        gReloaded.push_back(&object);
        object.AwakeAfterLoad(kDidLoadFromFile);
        return true;
    };
    SetPersistenceServices(reading);
    gReloaded.clear();
    manager->ResetSoundSystem();
    SetPersistenceServices(persistence);
    // The list must hold this clip exactly once; a second reload or a missed one would both fail.
    EXPECT_EQ(gReloaded, std::vector<Object*>{&clip});
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::Loaded);
    EXPECT_TRUE(clip.IsReadyToPlay());
}
} // namespace

/*
 * Exercises clips made from a download that is still growing: which audio type they get, when they
 * become ready, what the kit's file callbacks answer for bytes that have or have not arrived, and
 * who keeps the download alive. Tests append bytes to a GrowingWWW together with a progress value,
 * then ask the clip or the callbacks what they make of it. Ownership is counted: the test, the
 * clip and the kit's open file each hold a reference, and tear-down expects GrowingWWW::live to be
 * back at 0. Playback is judged by the level of the rendered WAV file or by the channel still
 * playing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

#include "Kits/Sound/System.h"
#include "Kits/Sound/TestHooks.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioClipDownload.h"
#include "Runtime/Audio/Tests/GrowingWWW.h"
#include "Runtime/Audio/Tests/SoundTestSupport.h"
#include "Runtime/Objects/Managers/ManagerContext.h"

namespace
{
using Entry = AudioLogRecorder::Entry;

// Counts the loaded AudioClip objects, so that a test can compare the number before and after a
// refused creation and notice a clip left behind.
size_t LoadedClipCount()
{
    std::vector<Object*> clips;
    Object::FindObjectsOfType(AudioClip::kClassID, clips, false);
    return clips.size();
}

// Appends the low `size` bytes of the value, lowest first: 0x0104 in two bytes goes in as 04 01.
void PutLittle(std::vector<uint8_t>& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

// A FastTracker 2 module (XM): two channels, one empty pattern, no instruments.
std::vector<uint8_t> EmptyXmModule()
{
    std::vector<uint8_t> module;
    for (char c : std::string("Extended Module: "))
        module.push_back(uint8_t(c));
    module.resize(module.size() + 20, 0);   // name
    module.push_back(0x1A);
    module.resize(module.size() + 20, 0);   // tracker
    PutLittle(module, 0x0104, 2);
    // Counted from this field itself: 4 bytes here, eight 2-byte values and the 256-byte order
    // table make 276.
    PutLittle(module, 276, 4);   // header size
    for (uint32_t value : {1u, 0u, 2u, 1u, 0u, 1u, 6u, 125u})   // length, restart, channels, patterns,
        PutLittle(module, value, 2);                           // instruments, flags, tempo, BPM
    module.resize(module.size() + 256, 0);   // order: pattern 0
    // 9 is this 4-byte field plus packing (1), row count (2) and packed size (2).
    PutLittle(module, 9, 4);                 // pattern header size
    module.push_back(0);                     // packing
    PutLittle(module, 64, 2);                // rows
    // 64 rows of 2 channels are 128 cells. Each takes one byte, 0x80, whose high bit marks a
    // packed cell and whose clear low bits say that no data follows.
    PutLittle(module, 128, 2);               // packed bytes: every cell empty
    module.resize(module.size() + 128, 0x80);
    return module;
}

class DownloadClipTest : public SoundTest
{
protected:
    // The clips go first, then the test's references; the kit's own go
    // when the manager closes it.
    void TearDown() override
    {
        DeleteClips();
        // Drops the reference each download got when it was created. A test that releases its
        // download itself must empty this vector first, or the download would be released twice.
        for (GrowingWWW* download : downloads)
            download->Release();
        SoundTest::TearDown();
        // Checked after the base tear-down, because a file the kit still has open keeps its
        // download alive until the manager is closed.
        EXPECT_EQ(GrowingWWW::live, 0);
    }
    // A download of the URL holding the first `arrived` bytes of `bytes`.
    GrowingWWW& NewDownload(const std::string& url, const std::vector<uint8_t>& bytes = {}, size_t arrived = 0,
                            float progress = 0.0f)
    {
        downloads.push_back(new GrowingWWW(url));
        downloads.back()->Append(bytes, 0, arrived, progress);
        return *downloads.back();
    }
    // Makes a clip from the download and notes it for deletion. Its instance ID is kept instead of
    // a pointer, and DeleteClips looks the object up again by it. A refused clip is null and is
    // not noted.
    AudioClip* Clip(GrowingWWW& download, bool stream, int type)
    {
        AudioClip* clip = CreateAudioClipFromWWW(download, stream, false, type);
        if (clip)
            clips.push_back(clip->GetInstanceID());
        return clip;
    }
    void DeleteClips()
    {
        for (int id : clips)
            DeleteSingleObject(FindLoadedObject(id));
        // Emptying the list lets a test delete its clips early; the call in TearDown then finds
        // nothing left to do.
        clips.clear();
    }

    std::vector<GrowingWWW*> downloads;
    std::vector<int> clips;
};

TEST_F(DownloadClipTest, TheTypeComesFromTheCallerOrTheURL)
{
    // Every case downloads the same WAV bytes, even the one stored as MPEG, so the expected type
    // can come from the URL or the argument but not from the content.
    const std::vector<uint8_t> wav = WavBytes(kTestRate, 1, Constant(0.25f, 4800));
    struct Case
    {
        const char* url;
        bool stream;
        // 0 leaves the choice to the URL, where case and a query are ignored: "song.wav?session=1"
        // is WAV. Another value wins over the extension, so "voice.aac" is refused with 0 and
        // accepted with kAudioTypeWAV.
        int type;
        int storedType;   // 0: refused
        const char* error;
    } const cases[] = {
        {"http://example.com/Song.MP3", false, 0, kAudioTypeMPEG, nullptr},
        {"http://example.com/song.wav?session=1", true, 0, kAudioTypeWAV, nullptr},
        {"http://example.com/voice.aac", false, 0, 0,
         "Unable to determine the audio type from the URL (http://example.com/voice.aac) . Please specify the type."},
        {"http://example.com/voice.aac", false, kAudioTypeWAV, kAudioTypeWAV, nullptr},
        {"http://example.com/track.ogg", false, 0, 0, "Streaming of 'ogg' on this platform is not supported"},
        {"http://example.com/track.ogg", true, 0, 0, "Streaming of 'ogg' on this platform is not supported"},
        {"http://example.com/tune", true, kAudioTypeXM, 0,
         "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can "
         "play."},
        {"http://example.com/tune", false, kAudioTypeXM, kAudioTypeXM, nullptr},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        // Clips of earlier cases stay loaded until tear-down, so the count is compared with its
        // value before this case and not with zero.
        const size_t before = LoadedClipCount();
        GrowingWWW& download = NewDownload(c.url, wav, wav.size(), 1.0f);
        AudioClip* clip = Clip(download, c.stream, c.type);
        if (c.storedType == 0)
        {
            EXPECT_EQ(clip, nullptr) << c.url;
            EXPECT_EQ(LoadedClipCount(), before) << c.url;   // the refused clip is gone
            EXPECT_EQ(log.Entries(), (std::vector<Entry>{{c.error, kLogTypeError}})) << c.url;
            continue;
        }
        ASSERT_NE(clip, nullptr) << c.url;
        EXPECT_EQ(clip->GetStreamData()->audioType, c.storedType) << c.url;
        EXPECT_EQ(clip->GetStreamData()->stream, c.stream) << c.url;
        EXPECT_EQ(download.GetStreamingClip(), nullptr) << c.url;   // the download never points back
    }
}

// A tracker module needs all its bytes: it opens once the download is done.
TEST_F(DownloadClipTest, ATrackerModuleIsMadeOnceItHasArrived)
{
    const std::vector<uint8_t> xm = EmptyXmModule();
    GrowingWWW& download = NewDownload("http://example.com/tune.xm", xm, xm.size() / 2, 0.5f);
    // Streaming a tracker module is refused outright, however much has arrived; the same download
    // then yields a clip when streaming is not asked for.
    EXPECT_EQ(Clip(download, true, kAudioTypeXM), nullptr);
    AudioClip* clip = Clip(download, false, kAudioTypeXM);
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->IsReadyToPlay());
    // The module is 473 bytes, an odd number: 236 went in first, and the subtraction gives the
    // remaining 237 where a second half would lose one.
    download.Append(xm, xm.size() / 2, xm.size() - xm.size() / 2, 1.0f);
    EXPECT_TRUE(clip->IsReadyToPlay());
    EXPECT_FALSE(clip->CreateChannel(false, 0).IsEmpty());
}

TEST_F(DownloadClipTest, ExtensionsNameTheirTypes)
{
    const std::pair<const char*, int> cases[] = {{"ogg", 14}, {"MP2", 13}, {"mp3", 13}, {"Wav", 20}, {"it", 10},
                                                 {"xm", 21},  {"s3m", 17}, {"mod", 12}, {"aac", 0},   {"", 0}};
    for (const auto& [extension, type] : cases)
    {
        EXPECT_EQ(GetAudioTypeFromExtension(extension), type) << extension;
        // Type 14 ("ogg") is the one that is recognised yet not supported; an unknown or empty
        // extension has type 0 and is not supported either.
        EXPECT_EQ(IsSupportedAudioExtension(extension), type != 0 && type != 14) << extension;
    }
}

TEST_F(DownloadClipTest, TheFileCallbacksReadWhatHasArrived)
{
    const std::vector<uint8_t> bytes(4000, 0x5A);
    GrowingWWW& download = NewDownload("http://example.com/stream.wav");
    // The callbacks receive the download itself through the name argument: its address is passed
    // as if it were a string, and comes back from the open as the handle.
    const char* name = reinterpret_cast<const char*>(&download);
    unsigned size = 0;
    void* handle = nullptr;
    void* record = nullptr;
    EXPECT_EQ(WWWFileOpen(name, 0, &size, &handle, &record), ksound::ERR_NOTREADY);   // nothing yet
    download.Append(bytes, 0, 1000, 0.25f);
    // The size reported is an estimate from the progress: 1000 bytes at 0.25 give 4000.
    ASSERT_EQ(WWWFileOpen(name, 0, &size, &handle, &record), ksound::OK);
    EXPECT_EQ(size, 4000u);
    EXPECT_EQ(handle, &download);

    EXPECT_EQ(WWWFileSeek(handle, 3000, record), ksound::ERR_FILE_COULDNOTSEEK);   // not there yet
    EXPECT_EQ(WWWFileSeek(handle, 600, record), ksound::OK);
    std::vector<uint8_t> buffer(600, 0);
    unsigned got = 0;
    // From position 600, 1000 arrived bytes leave 400 to hand over. The short read reports end of
    // file but still delivers those 400.
    EXPECT_EQ(WWWFileRead(handle, buffer.data(), 600, &got, record), ksound::ERR_FILE_EOF);
    EXPECT_EQ(got, 400u);
    EXPECT_EQ(buffer[399], 0x5A);
    download.Append(bytes, 1000, 1000, 0.5f);
    // The earlier end of file does not stick: once another 1000 bytes have arrived, the same
    // request is met in full.
    EXPECT_EQ(WWWFileRead(handle, buffer.data(), 600, &got, record), ksound::OK);
    EXPECT_EQ(got, 600u);

    for (const auto& call : {WWWFileSeek(nullptr, 0, record), WWWFileClose(nullptr, record)})
        EXPECT_EQ(call, ksound::ERR_INVALID_PARAM);
    EXPECT_EQ(WWWFileRead(nullptr, buffer.data(), 1, &got, record), ksound::ERR_INVALID_PARAM);
    // The refused open is given the same out-parameters as the open file, and the close below
    // still works with them, so a failed open has to leave them as they were.
    EXPECT_EQ(WWWFileOpen(nullptr, 0, &size, &handle, &record), ksound::ERR_INVALID_PARAM);

    // The open file holds its own reference: the download outlives the
    // test's until the file is closed.
    downloads.clear();
    // The vector was emptied without releasing anything, so this is the test's single release.
    // `download` must not be used after the close below, which drops the last reference.
    download.Release();
    EXPECT_EQ(GrowingWWW::live, 1);
    EXPECT_EQ(WWWFileClose(handle, record), ksound::OK);
    EXPECT_EQ(GrowingWWW::live, 0);
}

TEST_F(DownloadClipTest, TheSizeEstimateSaturatesWithoutProgress)
{
    // The estimate is bytes received divided by progress. 1000 / 1e-10 is 1e13, beyond 32 bits, so
    // it stops at the maximum, as does a progress of 0. In the last case 0.3f is slightly more
    // than 0.3, so the exact quotient lies just under 10; cutting it off would give 9.
    constexpr uint32_t kMaximum = std::numeric_limits<uint32_t>::max();
    const struct
    {
        size_t received;
        float progress;
        uint32_t estimate;
    } cases[] = {{1000, 0.25f, 4000}, {1000, 1.0f, 1000}, {1000, 0.0f, kMaximum}, {1000, 1e-10f, kMaximum},
                 {3, 0.3f, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(EstimateDownloadSize(c.received, c.progress), c.estimate) << c.received << " " << c.progress;
}

TEST_F(DownloadClipTest, AFileThatDoesNotStreamIsReadyOnceItHasArrived)
{
    const std::vector<uint8_t> wav = WavBytes(kTestRate, 1, Constant(0.5f, kTestRate / 10));
    GrowingWWW& download = NewDownload("http://example.com/ping.wav", wav, wav.size() / 2, 0.5f);
    AudioClip* clip = Clip(download, false, 0);
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->IsReadyToPlay());
    // Asking too early must leave the clip untouched; a failed attempt recorded here would keep it
    // from opening once the rest arrives.
    EXPECT_EQ(clip->GetStreamData()->created, AudioClip::kNotCreated);
    EXPECT_TRUE(clip->CreateChannel(false, 0).IsEmpty());   // nothing to play yet
    download.Append(wav, wav.size() / 2, wav.size() - wav.size() / 2, 1.0f);
    EXPECT_TRUE(clip->IsReadyToPlay());
    // Asked twice on purpose: the first call may open the sound, and the second has to find it
    // open and give the same answer.
    EXPECT_TRUE(clip->IsReadyToPlay());
    EXPECT_EQ(clip->GetStreamData()->created, AudioClip::kCreated);
    SoundChannel channel = clip->CreateChannel(false, 0);
    ASSERT_FALSE(channel.IsEmpty());
    manager->GetFMODSystem()->advanceClock(2);
    // The left channel of the stereo output. A constant signal of 0.5 stays well above 0.1,
    // whereas silence would measure 0.
    EXPECT_GT(Rms(ChannelOf(ReadFloatWav(Temp("out.wav")), 2, 0), 0, 2048), 0.1);
    EXPECT_EQ(log.Texts(), std::vector<std::string>());
}

// A released streaming clip leaves the kit reading a download it still
// holds; the download goes when the kit closes the file.
TEST_F(DownloadClipTest, ADownloadOutlivesTheClipUntilTheKitClosesIt)
{
    const std::vector<uint8_t> wav = WavBytes(kTestRate, 1, Constant(0.5f, kTestRate));
    GrowingWWW& download = NewDownload("http://example.com/long.wav", wav, wav.size() / 4, 0.25f);
    AudioClip* clip = Clip(download, true, 0);
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->IsReadyToPlay());
    downloads.clear();
    download.Release();   // the clip and the open file hold it
    // With the test's and the clip's references gone, the kit's open file is what keeps the
    // download alive, hence the count of 1 below.
    DeleteClips();
    EXPECT_EQ(GrowingWWW::live, 1);
    manager->GetFMODSystem()->advanceClock(4);   // the kit may still read
    sounds->Update();                            // the sound goes, its file closes
    EXPECT_EQ(GrowingWWW::live, 0);
}

// The kit's stream thread reads while the main thread appends, each
// under the download's lock (a run under the thread sanitizer checks it).
TEST_F(DownloadClipTest, AStreamPlaysWhileItsBytesArrive)
{
    // A real-time system: its stream thread reads the download.
    GetManagerContext().SetManager(kAudioManagerSlot, nullptr);
    // The manager's slot is emptied before the object is deleted, so the context is not left
    // pointing at a deleted manager.
    DeleteSingleObject(manager);
    manager = nullptr;
    SetGameTimeWavOutput("");
    StartManager();
    SoundManager& realTimeSounds = *manager->GetSoundManager();
    const std::vector<uint8_t> wav = WavBytes(kTestRate, 1, Sine(440.0, kTestRate, kTestRate));
    constexpr size_t kChunks = 20;
    const size_t chunk = wav.size() / kChunks;
    // Two of the 20 chunks are there at the start, a progress of 0.1, which is enough for the
    // stream to open.
    GrowingWWW& download = NewDownload("http://example.com/live.wav", wav, 2 * chunk, 2.0f / kChunks);
    AudioClip* clip = Clip(download, true, 0);
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->IsReadyToPlay());
    SoundChannel channel = clip->CreateChannel(false, 0);
    ASSERT_FALSE(channel.IsEmpty());
    for (size_t next = 2; next < kChunks; ++next)
    {
        // The last chunk takes whatever the integer division left over, so that the download ends
        // complete with a progress of 20 / 20.
        const size_t count = next + 1 == kChunks ? wav.size() - next * chunk : chunk;
        download.Append(wav, next * chunk, count, float(next + 1) / kChunks);
        realTimeSounds.Update();
        manager->GetFMODSystem()->update();
        // Gives the stream thread time to read between appends. The 18 passes sleep for at least
        // 90 ms in all.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        bool playing = false;
        // An ended channel may leave the handle empty; `playing` then stays false and the
        // expectation reports the chunk at which the sound stopped.
        if (channel.Get())
            channel->isPlaying(&playing);
        EXPECT_TRUE(playing) << next;
    }
    channel->Stop();
    EXPECT_EQ(log.Texts(), std::vector<std::string>());
}

// After a device change the sound system restarts; a download clip is in
// no file, so it opens again from its download and is heard.
TEST_F(DownloadClipTest, ADownloadClipPlaysAgainAfterTheSystemRestarts)
{
    const std::vector<uint8_t> wav = WavBytes(kTestRate, 1, Constant(0.5f, kTestRate));
    GrowingWWW& download = NewDownload("http://example.com/again.wav", wav, wav.size(), 1.0f);
    AudioClip* clip = Clip(download, false, 0);
    ASSERT_TRUE(clip && clip->IsReadyToPlay());
    // The failed switch to the new device is what leads to a full reset, as the expected warning
    // says; the test needs that path to lose the clip's sound.
    ksound::InjectFailure("System::setDriver", ksound::ERR_INTERNAL, 1);
    manager->GetFMODSystem()->injectDeviceListChange();
    manager->Update();   // the change asks for a restart, which this update makes
    ASSERT_NE(manager->GetFMODSystem(), nullptr);
    // The handle is checked before IsReadyToPlay is called, to show that the restart itself
    // reopened the clip.
    EXPECT_FALSE(clip->GetSoundHandle().IsEmpty());
    EXPECT_TRUE(clip->IsReadyToPlay());
    SoundChannel channel = clip->CreateChannel(false, 0);
    ASSERT_FALSE(channel.IsEmpty());
    manager->GetFMODSystem()->advanceClock(2);
    EXPECT_GT(Rms(ChannelOf(ReadFloatWav(Temp("out.wav")), 2, 0), 0, 2048), 0.1);
    EXPECT_EQ(log.Entries(), (std::vector<Entry>{{"Default audio device was changed, but the audio system failed to "
                                                  "initialize it (An internal error occurred.). Attempting to reset "
                                                  "sound system.",
                                                  kLogTypeWarning}}));
}
} // namespace

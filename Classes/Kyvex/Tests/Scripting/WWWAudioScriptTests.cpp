// Audio clips that scripts make of downloads (WWW.GetAudioClip) over the
// host's connections: local files the app plays after one readiness poll,
// and an MP3 streamed from a loopback server that plays before its
// download has ended. The sound goes to a WAV file on a manual clock.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "Classes/Kyvex/Tests/Scripting/WWWScriptTestSupport.h"
#include "Kits/HostOS/Tests/Support/LoopbackServer.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Objects/Managers/ManagerContext.h"

using hostos_test::HttpRequest;
using hostos_test::LoopbackServer;

namespace
{
constexpr int kRate = 48000;
constexpr unsigned kBlock = 1024;

std::string Encode(const std::filesystem::path& path, int format, double frequency, double seconds)
{
    SF_INFO info = {};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = format;
    std::vector<float> samples(size_t(seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * float(std::sin(2.0 * std::numbers::pi * frequency * double(i) / kRate));
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Zero crossings of the left channel over frames [from, to) of a float WAV.
size_t ZeroCrossingsOf(const std::string& wavPath, size_t from, size_t to)
{
    std::ifstream in(wavPath, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t frames = bytes.size() > 44 ? (bytes.size() - 44) / 8 : 0;
    const auto* samples = reinterpret_cast<const float*>(bytes.data() + 44);
    size_t crossings = 0;
    for (size_t frame = from + 1; frame < std::min(to, frames); ++frame)
        if ((samples[2 * (frame - 1)] < 0.0f) != (samples[2 * frame] < 0.0f))
            ++crossings;
    return crossings;
}

class WWWAudioScriptTest : public WWWScriptFixture
{
protected:
    static void SetUpTestSuite()
    {
        RegisterAudioModuleClassesOnce();
        WWWScriptFixture::SetUpTestSuite();
    }
    void SetUp() override
    {
        WWWScriptFixture::SetUp();
        std::filesystem::create_directories(m_Folder);
        m_Audio = StartTestAudio(m_Module, Output());
        ASSERT_NE(m_Audio, nullptr);
    }
    void TearDown() override
    {
        for (int clip : m_Clips)
            DeleteSingleObject(FindLoadedObject(clip));
        StopTestAudio();
        WWWScriptFixture::TearDown();
    }

    std::string Output() const { return (m_Folder / "out.wav").string(); }
    // The clip the script gets of its download.
    AudioClip* ScriptClip(bool stream) { return Kept(CallStatic("AudioDownloadCalls", "Clip", {&stream})); }
    // The clip of a type the script names (AudioType.WAV: "WAV").
    AudioClip* ScriptClipOfType(bool stream, const char* type)
    {
        return Kept(CallStatic("AudioDownloadCalls", "ClipOfType", {&stream, ScriptingStringNew(type)}));
    }
    AudioClip* Kept(ScriptingObjectPtr wrapper)
    {
        auto* clip = static_cast<AudioClip*>(ScriptingObjectGetCachedPtr(wrapper));
        if (clip)
            m_Clips.push_back(clip->GetInstanceID());
        return clip;
    }
    static bool DownloadDone() { return CallStaticForString("AudioDownloadCalls", "IsDone") == "True"; }
    void Mix(unsigned blocks)
    {
        m_Audio->GetFMODSystem()->advanceClock(blocks);
        m_Audio->GetFMODSystem()->update();
    }

    std::filesystem::path m_Folder = std::filesystem::absolute("www-audio-script-tests");
    AudioModule m_Module;
    AudioManager* m_Audio = nullptr;
    std::vector<int> m_Clips;
};

TEST_F(WWWAudioScriptTest, LocalFilesAreReadyAfterOnePollAndPlayTheirTone)
{
    struct Case
    {
        const char* file;
        int format;
        double frequency;
    } const cases[] = {{"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 440.0},
                       {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1000.0}};
    for (const Case& c : cases)
    {
        Encode(m_Folder / c.file, c.format, c.frequency, 1.0);
        const std::string url = "file://" + (m_Folder / c.file).string();
        CallStatic("AudioDownloadCalls", "Start", {ScriptingStringNew(url.c_str())});
        ASSERT_TRUE(RunUntil(DownloadDone)) << c.file;
        AudioClip* clip = ScriptClip(false);
        ASSERT_NE(clip, nullptr) << c.file;
        EXPECT_TRUE(clip->IsReadyToPlay()) << c.file;
        SoundChannel channel = clip->CreateChannel(false, 0);
        ASSERT_FALSE(channel.IsEmpty()) << c.file;
        const uint64_t start = m_Audio->GetDSPClock();
        Mix(30);
        // Half a second from a tenth in (past an encoder's delay): two
        // crossings a period.
        const size_t from = size_t(start) + kRate / 10;
        const double crossings = double(ZeroCrossingsOf(Output(), from, from + kRate / 2));
        EXPECT_NEAR(crossings, c.frequency, c.frequency * 0.02) << c.file;
        channel->Stop();
    }
}

// A URL without an extension (a server's "/sound?id=3") gives no clip by
// itself ("Please specify the type."); the script names the type, and the
// clip, played when done or streamed, is the file's tone.
TEST_F(WWWAudioScriptTest, AnExtensionlessUrlPlaysAsTheTypeTheScriptNames)
{
    struct Case
    {
        const char* file;
        int format;
        const char* type;
        bool stream;
        double frequency;
    } const cases[] = {{"wave", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "WAV", false, 440.0},
                       {"mpeg", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "MPEG", false, 1000.0},
                       {"streamed", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "WAV", true, 600.0}};
    for (const Case& c : cases)
    {
        Encode(m_Folder / c.file, c.format, c.frequency, 1.0);
        const std::string url = "file://" + (m_Folder / c.file).string();
        CallStatic("AudioDownloadCalls", "Start", {ScriptingStringNew(url.c_str())});
        ASSERT_TRUE(RunUntil(DownloadDone)) << c.file;
        EXPECT_EQ(ScriptClip(c.stream), nullptr) << c.file;
        AudioClip* clip = ScriptClipOfType(c.stream, c.type);
        ASSERT_NE(clip, nullptr) << c.file;
        ASSERT_TRUE(RunUntil([&] { return clip->IsReadyToPlay(); })) << c.file;
        SoundChannel channel = clip->CreateChannel(false, 0);
        ASSERT_FALSE(channel.IsEmpty()) << c.file;
        const uint64_t start = m_Audio->GetDSPClock();
        Mix(30);
        const size_t from = size_t(start) + kRate / 10;
        EXPECT_NEAR(double(ZeroCrossingsOf(Output(), from, from + kRate / 2)), c.frequency, c.frequency * 0.02)
            << c.file;
        channel->Stop();
    }
}

// A WAV cut short before its first sample (a header and nothing after it)
// is no sound: its clip never becomes ready, so a script waiting for it
// gives up instead of playing silence as if all were well.
TEST_F(WWWAudioScriptTest, AWavCutBeforeItsFirstSampleNeverBecomesReady)
{
    const std::string whole = Encode(m_Folder / "whole.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 440.0, 1.0);
    const std::filesystem::path cut = m_Folder / "cut.wav";
    std::ofstream(cut, std::ios::binary).write(whole.data(), 44);
    const std::string url = "file://" + cut.string();
    CallStatic("AudioDownloadCalls", "Start", {ScriptingStringNew(url.c_str())});
    ASSERT_TRUE(RunUntil(DownloadDone));
    AudioClip* clip = ScriptClip(false);
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->IsReadyToPlay());
    EXPECT_FALSE(clip->IsReadyToPlay());
}

// An MP3 cut out of a stream starts inside a frame: the clip is ready and
// plays the tone from the first frame it can decode on.
TEST_F(WWWAudioScriptTest, AnMP3StartingInsideAFramePlaysFromItsFirstWholeFrames)
{
    const std::string whole = Encode(m_Folder / "whole.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1000.0, 1.0);
    const std::filesystem::path cut = m_Folder / "cut.mp3";
    std::ofstream(cut, std::ios::binary).write(whole.data() + 700, std::streamsize(whole.size() - 700));
    const std::string url = "file://" + cut.string();
    CallStatic("AudioDownloadCalls", "Start", {ScriptingStringNew(url.c_str())});
    ASSERT_TRUE(RunUntil(DownloadDone));
    AudioClip* clip = ScriptClip(false);
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->IsReadyToPlay());
    SoundChannel channel = clip->CreateChannel(false, 0);
    ASSERT_FALSE(channel.IsEmpty());
    const uint64_t start = m_Audio->GetDSPClock();
    Mix(40);
    // From a quarter of a second in: the frames before are gone or lean on
    // bytes that are (they decode as silence), and the encoder's delay is no
    // longer trimmed, its header being gone too.
    const size_t from = size_t(start) + kRate / 4;
    EXPECT_NEAR(double(ZeroCrossingsOf(Output(), from, from + kRate / 2)), 1000.0, 20.0);
    channel->Stop();
}

// The server sends the first part of the file and waits: the streamed clip
// is ready and heard before the rest comes.
TEST_F(WWWAudioScriptTest, AStreamedMP3PlaysBeforeItsDownloadEnds)
{
    const std::string mp3 = Encode(m_Folder / "stream.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 500.0, 3.0);
    std::atomic<bool> sendRest{false};
    LoopbackServer server([&](const HttpRequest&, const LoopbackServer::Sender& send) {
        const size_t first = mp3.size() / 3;
        if (!send("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " + std::to_string(mp3.size()) +
                  "\r\nConnection: close\r\n\r\n" + mp3.substr(0, first)))
            return;
        for (int wait = 0; wait < 2000 && !sendRest; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        send(mp3.substr(first));
    });
    CallStatic("AudioDownloadCalls", "Start", {ScriptingStringNew(server.url("/stream.mp3").c_str())});
    AudioClip* clip = ScriptClip(true);
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(RunUntil([&] { return clip->IsReadyToPlay(); }));
    SoundChannel channel = clip->CreateChannel(false, 0);
    ASSERT_FALSE(channel.IsEmpty());
    const uint64_t start = m_Audio->GetDSPClock();
    Mix(20);
    EXPECT_FALSE(DownloadDone());
    const size_t from = size_t(start) + kRate / 10;
    EXPECT_NEAR(double(ZeroCrossingsOf(Output(), from, from + kRate / 4)), 250.0, 10.0);
    sendRest = true;
    ASSERT_TRUE(RunUntil(DownloadDone));
    channel->Stop();
}
} // namespace

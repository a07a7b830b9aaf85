// Script audio filters in C# (AudioFilterScripts.cs) over the engine's
// audio: a source on the script's game object plays a constant level, the
// script's OnAudioFilterRead rewrites each block, and the WAV output of a
// manual clock tied to game time shows what was heard.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <filesystem>
#include <fstream>

#include "Classes/Kyvex/Tests/Scripting/WWWScriptTestSupport.h"
#include "Kits/Sound/Dsp.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Files/AsyncRead/StreamedResource.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Objects/Managers/ManagerContext.h"

namespace
{
constexpr int kRate = 48000;

class AudioFilterScriptTest : public MonoBehaviourTest
{
protected:
    // The audio classes are registered ahead of the base suite's setup, because they have to be
    // known before the class registry is built.
    static void SetUpTestSuite()
    {
        RegisterAudioModuleClassesOnce();
        MonoBehaviourTest::SetUpTestSuite();
        CreateFileSystem();
    }
    static void TearDownTestSuite() { DestroyFileSystem(); }
    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        // The folder has to exist before StartTestAudio, whose WAV output is written into it, and
        // before NewLevelClip saves its own file there.
        std::filesystem::create_directories(m_Folder);
        m_Audio = StartTestAudio(m_Module, Output());
        ASSERT_NE(m_Audio, nullptr);
        m_Level = &NewLevelClip();
        // The counts are kept on the script side, so they are zeroed here. The tests compare them
        // with absolute values and with the number of log entries.
        CallStatic("AudioFilterCounts", "Clear");
    }
    void TearDown() override
    {
        // Order matters: the sources made by the test go before the clip they play, and the clip
        // goes before the sound system.
        DestroyMade();
        DeleteSingleObject(m_Level);
        StopTestAudio();
        MonoBehaviourTest::TearDown();
    }

    // A clip of one second of the level 0.5.
    AudioClip& NewLevelClip()
    {
        const std::string path = (m_Folder / "level.wav").string();
        SF_INFO info = {};
        info.samplerate = kRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        // A constant level makes the peak a direct reading of the filter's gain: 0.5 comes out as
        // 0.5 unfiltered and as 0.25 halved.
        const std::vector<float> level(kRate, 0.5f);
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        sf_writef_float(file, level.data(), sf_count_t(level.size()));
        sf_close(file);
        auto* clip = static_cast<AudioClip*>(Object::CreateByClassID(AudioClip::kClassID, 0, kMemBaseObject));
        clip->ResetToDefaults();
        clip->SetFormat(kRate, 1, 1.0f, 0);
        // The resource covers the file from offset 0 to its full size, so the file must be closed
        // by now for that size to be final. AwakeAfterLoad comes last, once format and resource
        // are set.
        clip->SetResource(StreamedResource{path, 0, std::filesystem::file_size(path)});
        clip->AwakeAfterLoad(kDidLoadFromFile);
        return *clip;
    }
    std::string Output() const { return (m_Folder / "out.wav").string(); }

    // A game object with the script (none for null), then a source playing
    // the level; the largest left sample heard over `frames` frames of 0.02 s
    // once it plays.
    float Heard(const char* script, int frames = 10)
    {
        Kyvex::GameObject& speaker = NewPlacedGameObject("Speaker");
        // m_Script keeps the latest script only, and a call with null leaves it as it was.
        if (script)
            m_Script = &NewBehaviour(script, &speaker);
        auto* source = static_cast<AudioSource*>(Object::CreateByClassID(AudioSource::kClassID, 0, kMemBaseObject));
        source->ResetToDefaults();
        speaker.AddComponentInternal(source);
        source->SetClip(m_Level);
        source->Play();
        // Level keeps the maximum, so a single unfiltered block inside the window would lift 0.25
        // to 0.5. Two frames are therefore run before the window opens. With the default ten they
        // take 12 * 0.02 = 0.24 s, well within the one-second clip.
        Frames(2);
        const int64_t from = int64_t(m_Audio->GetDSPClock());
        Frames(frames);
        return Level(from, int64_t(m_Audio->GetDSPClock()));
    }
    // Stops what Heard played.
    void Silence()
    {
        // Finds the sources by class, since Heard keeps no pointer to them. A source left playing
        // would add its 0.5 to the next one's 0.25 in the same output.
        std::vector<Object*> sources;
        Object::FindObjectsOfType(AudioSource::kClassID, sources, false);
        for (Object* source : sources)
            static_cast<AudioSource*>(source)->Stop(true);
        Frames(1);
    }
    void Frames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            // Game time has to move first: the audio clock is tied to it, and the update then
            // mixes up to the new time.
            RunFrame();
            GetIAudio()->Update();
        }
    }
    float Level(int64_t from, int64_t to) const
    {
        // The DSP clock values passed in serve directly as frame indices into the WAV. The file is
        // read afresh on each call, as it grows while the test runs.
        std::ifstream in(Output(), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto* samples = reinterpret_cast<const float*>(bytes.data() + 44);
        // The frame count comes from the file's size: a 44-byte header, then 8 bytes a frame (two
        // floats). So 8236 bytes hold 1024 frames. A file with no samples yet gives 0 frames and a
        // level of 0.
        const int64_t frames = bytes.size() > 44 ? int64_t((bytes.size() - 44) / 8) : 0;
        float level = 0;
        for (int64_t frame = from; frame < to && frame < frames; ++frame)
            level = std::max(level, std::fabs(samples[2 * frame]));
        return level;
    }
    static int Count(const char* method) { return UnboxInt(CallStatic("AudioFilterCounts", method)); }

    std::filesystem::path m_Folder = std::filesystem::absolute("audio-filter-script-tests");
    AudioModule m_Module;
    AudioManager* m_Audio = nullptr;
    AudioClip* m_Level = nullptr;
    MonoBehaviour* m_Script = nullptr;
    // Captures from the fixture's construction on, so entries unrelated to a filter may be in it;
    // tests pick theirs by text.
    LogCapture m_Log;
};

TEST_F(AudioFilterScriptTest, AScriptThatHalvesTheSamplesHalvesTheSound)
{
    EXPECT_NEAR(Heard(nullptr), 0.5f, 0.01f);
    Silence();
    EXPECT_NEAR(Heard("HalvingAudioFilter"), 0.25f, 0.005f);
    EXPECT_GT(Count("Halved"), 0);
    // The clip is mono, yet the filter is handed the mixer's two channels.
    EXPECT_EQ(Count("HalvedChannels"), 2);
    EXPECT_EQ(Count("HalvedLength"), 2 * 1024) << "one block of the mixer, stereo";

    // Disabled, the script gets no blocks and the sound plays as it is.
    m_Script->SetEnabled(false);
    // Filtered blocks at 0.25 among plain ones would not lower the maximum that Level returns. The
    // unchanged count over all seven frames is what shows that the script was left out.
    const int before = Count("Halved");
    Frames(2);
    const int64_t from = int64_t(m_Audio->GetDSPClock());
    Frames(5);
    EXPECT_NEAR(Level(from, int64_t(m_Audio->GetDSPClock())), 0.5f, 0.01f);
    EXPECT_EQ(Count("Halved"), before);
}

TEST_F(AudioFilterScriptTest, AScriptThatThrowsLogsOncePerBlockAndTheSoundPlaysUnfiltered)
{
    EXPECT_NEAR(Heard("ThrowingAudioFilter"), 0.5f, 0.01f);
    const int blocks = Count("Thrown");
    // Without at least one block, the comparison of log entries with blocks would pass at 0 == 0.
    ASSERT_GT(blocks, 0);
    int logged = 0;
    for (const CapturedLog& entry : m_Log.Entries())
        if (entry.text.find("the filter failed") != std::string::npos)
        {
            ++logged;
            EXPECT_EQ(entry.instanceID, m_Script->GetInstanceID());
        }
    EXPECT_EQ(logged, blocks);
}

TEST_F(AudioFilterScriptTest, OnTheKitsMixerThreadTheScriptRunsAttachedToTheDomain)
{
    // The sound system again, now on the null output with its own mixer thread.
    StopTestAudio();
    // The old manager was deleted by StopTestAudio, so m_Audio must be taken anew. TearDown then
    // stops this second system.
    m_Audio = StartTestAudio(m_Module, "");
    ASSERT_NE(m_Audio, nullptr);
    Kyvex::GameObject& speaker = NewPlacedGameObject("Speaker");
    NewBehaviour("HalvingAudioFilter", &speaker);
    auto* source = static_cast<AudioSource*>(Object::CreateByClassID(AudioSource::kClassID, 0, kMemBaseObject));
    source->ResetToDefaults();
    speaker.AddComponentInternal(source);
    source->SetClip(m_Level);
    source->Play();
    // Blocks now come in real time from another thread, so the test polls against a steady clock
    // instead of running game frames, and gives up after 5 s.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Count("Halved") < 3 && std::chrono::steady_clock::now() < until)
    {
        GetIAudio()->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(Count("Halved"), 3);
    // The filter notes the thread it ran on; it must differ from the one this test calls from.
    EXPECT_NE(Count("HalvedOnThread"), Count("ThisThread"));
    source->Stop(true);
}

TEST_F(AudioFilterScriptTest, AScriptFiltersNewUnitStaysBypassedUntilItsBehaviourIsEnabled)
{
    Kyvex::GameObject& speaker = NewPlacedGameObject("Quiet");
    MonoBehaviour& script = NewBehaviour("HalvingAudioFilter", &speaker, false);
    auto* unit = static_cast<ksound::DSP*>(script.GetOrCreateAudioFilterDSP());
    ASSERT_NE(unit, nullptr);
    // Starts as false, the opposite of what is expected, so a getBypass that wrote nothing would
    // fail the check. The second query starts from true for the same effect.
    bool bypass = false;
    unit->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    // The unit already exists here, so enabling has to reach it and not just set the state a later
    // unit would be created with.
    script.SetEnabled(true);
    unit->getBypass(&bypass);
    EXPECT_FALSE(bypass);
}
} // namespace

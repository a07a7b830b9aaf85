// The audio and camera members of the script API over the engine's audio
// and the host's synthetic cameras, as one table of C# cases
// (AudioWebCamBindingScripts.cs): sound goes to a WAV file on a clock tied to
// game time, camera frames come one frame period of the host at a time.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "Classes/Kyvex/CameraCapture.h"
#include "Classes/Kyvex/Tests/Scripting/WWWScriptTestSupport.h"
#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/Media/Capture.h"
#include "Kits/Media/MediaAuthorization.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Files/AsyncRead/StreamedResource.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Testing/ManagedCaseTables.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Video/CameraCaptureHooks.h"
#include "Runtime/Video/WebCamTexture.h"

namespace
{
constexpr int kRate = 48000;

class AudioWebCamScriptTest;
// The running test, for the hooks below: C# calls them as static functions, with no fixture to
// pass. Set in SetUp and cleared in TearDown, so a hook may be called only between the two.
AudioWebCamScriptTest* gTest = nullptr;

// The frames of a stereo float WAV, left channel only.
std::vector<float> LeftChannel(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> left;
    const auto* samples = reinterpret_cast<const float*>(bytes.data() + 44);
    // Skips the 44-byte header and takes every second float, as a frame is 8 bytes of left and
    // right. A missing file, or one with only a header, gives an empty vector.
    for (size_t frame = 0; bytes.size() > 44 && frame < (bytes.size() - 44) / 8; ++frame)
        left.push_back(samples[2 * frame]);
    return left;
}

// Serves C# cases that drive the engine themselves: a case calls a hook to run frames or deliver a
// camera picture, then reads back the sound, the log or a texture's settings through other hooks.
// Time stands in two places, game time for the audio and m_Clock for the host's run loop, and each
// is stepped by its own hook.
class AudioWebCamScriptTest : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        RegisterAudioModuleClassesOnce();
        MonoBehaviourTest::SetUpTestSuite();
        CreateFileSystem();  // the clips open their files through it
        // Binds the static hooks below to the C# class AudioWebCamHooks. A hook that is added or
        // renamed must be changed in this table and in the C# class alike.
        ScriptingAddInternalCalls("KyvexTests.AudioWebCamHooks::",
                                  {
                                      {"Frames", SCRIPTING_BINDING(Frames)},
                                      {"Clock", SCRIPTING_BINDING(Clock)},
                                      {"FirstSound", SCRIPTING_BINDING(FirstSound)},
                                      {"Level", SCRIPTING_BINDING(Level)},
                                      {"CameraFrame", SCRIPTING_BINDING(CameraFrame)},
                                      {"Requests", SCRIPTING_BINDING(Requests)},
                                      {"ChangeAudioDevice", SCRIPTING_BINDING(ChangeAudioDevice)},
                                      {"TakeLog", SCRIPTING_BINDING(TakeLog)},
                                      {"LastLogContext", SCRIPTING_BINDING(LastLogContext)},
                                  });
    }
    static void TearDownTestSuite() { DestroyFileSystem(); }
    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        gTest = this;
        std::filesystem::create_directories(m_Folder);
        // The status belongs to the process, not to the test, so it is put back to unanswered
        // before each one.
        media::SetMediaAuthorizationStatus(media::kMediaVideo, media::kAuthorizationNotDetermined);
        // From here the main run loop's time stands still until CameraFrame advances m_Clock, so
        // no camera frame falls due by real time passing.
        hostos::RunLoop::setMainClock(m_Clock);
        InstallCameraCapture();
        m_Audio = StartTestAudio(m_Module, Output());
        ASSERT_NE(m_Audio, nullptr);
        m_Tone = &NewToneClip("tone.wav");
        m_Spare = &NewToneClip("spare.wav");
    }
    void TearDown() override
    {
        DestroyMade();
        // Clips are looked up by instance ID because a script may have destroyed one, and m_Tone
        // or m_Spare would then dangle.
        for (int clip : m_Clips)
            DeleteSingleObject(FindLoadedObject(clip));
        StopTestAudio();
        // The camera hooks, the frame callback and the run loop's clock are global. They are reset
        // so that later suites get a running clock and no calls into this test's setup.
        SetCameraCaptureHooks(CameraCaptureHooks());
        SetCapturedFrameCallback(nullptr);
        hostos::RunLoop::setMainClock(std::make_shared<hostos::SteadyClock>());
        gTest = nullptr;
        MonoBehaviourTest::TearDown();
    }

    // A clip of one second of the level 0.5, opened from its WAV file.
    AudioClip& NewToneClip(const char* name)
    {
        const std::string path = (m_Folder / name).string();
        SF_INFO info = {};
        info.samplerate = kRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        const std::vector<float> level(kRate, 0.5f);
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        sf_writef_float(file, level.data(), sf_count_t(level.size()));
        sf_close(file);
        auto* clip = static_cast<AudioClip*>(Object::CreateByClassID(AudioClip::kClassID, 0, kMemBaseObject));
        clip->ResetToDefaults();
        clip->SetFormat(kRate, 1, 1.0f, 0);
        // The file is closed above, so the size read here is the final one, and the resource spans
        // all of it.
        clip->SetResource(StreamedResource{path, 0, std::filesystem::file_size(path)});
        clip->AwakeAfterLoad(kDidLoadFromFile);
        m_Clips.push_back(clip->GetInstanceID());
        return *clip;
    }
    std::string Output() const { return (m_Folder / "out.wav").string(); }

    static void Frames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            // Game time goes first, so that the audio update has a new stretch to mix. On return
            // the WAV holds the sound of these frames.
            gTest->RunFrame();
            GetIAudio()->Update();
        }
    }
    // Counted in sample frames, the same unit as the WAV's frame index, so a value taken here can
    // be passed to FirstSound or Level.
    static int64_t Clock() { return int64_t(gTest->m_Audio->GetDSPClock()); }
    static int64_t FirstSound(int64_t from)
    {
        const std::vector<float> left = LeftChannel(gTest->Output());
        // A negative start counts as 0. The result is an index from the start of the file, not
        // from `from`: sound beginning at frame 2048, searched from 1000, gives 2048. Silence to
        // the end gives -1.
        for (size_t frame = size_t(std::max<int64_t>(from, 0)); frame < left.size(); ++frame)
            if (std::fabs(left[frame]) > 1e-6f)
                return int64_t(frame);
        return -1;
    }
    static float Level(int64_t from, int64_t to)
    {
        const std::vector<float> left = LeftChannel(gTest->Output());
        float level = 0;
        // Covers [from, to), cut at the end of what has been written; an empty range gives 0.
        // Unlike in FirstSound, `from` is not clamped and must not be negative.
        for (int64_t frame = from; frame < to && frame < int64_t(left.size()); ++frame)
            level = std::max(level, std::fabs(left[size_t(frame)]));
        return level;
    }
    static void CameraFrame()
    {
        // One frame period at 30 a second, so three calls make 0.1 s. The order counts: the clock
        // makes a frame due, the run loop delivers it, and the texture update then lets scripts
        // see it.
        gTest->m_Clock->advance(1.0 / 30);
        hostos::RunLoop::main().runOnce();
        GetIAudio()->UpdateVideoTextures();
    }
    static ScriptingStringPtr Requests(ScriptingObjectPtr managed)
    {
        const WebCamTexture& texture = ScriptingGetNativeReceiver<WebCamTexture>(managed);
        // Joins name, width, height and rate with spaces, such as "Cam 640 480 30". The rate is
        // cut to a whole number, so 29.97 reads as 29.
        return ScriptingStringNew((texture.GetDeviceName() + " " + std::to_string(texture.GetRequestedWidth()) + " " +
                                   std::to_string(texture.GetRequestedHeight()) + " " +
                                   std::to_string(int(texture.GetRequestedFPS())))
                                      .c_str());
    }
    static void ChangeAudioDevice()
    {
        // The update follows at once, without a game frame, so a case can look at the effect of
        // the change as soon as the call returns.
        gTest->m_Audio->NoteDeviceChange(true);
        GetIAudio()->Update();
    }
    static ScriptingStringPtr TakeLog()
    {
        const std::vector<CapturedLog> entries = gTest->m_Log.Entries();
        std::string text;
        // Starts at the first entry not yet taken: with 5 entries and m_LogTaken at 3, it returns
        // entries 3 and 4. Only the first line of each is kept, which leaves out any stack trace,
        // and a call with nothing new returns an empty string.
        for (size_t i = gTest->m_LogTaken; i < entries.size(); ++i)
            text += (text.empty() ? "" : "\n") + entries[i].text.substr(0, entries[i].text.find('\n'));
        gTest->m_LogTaken = entries.size();
        return ScriptingStringNew(text.c_str());
    }
    static int LastLogContext()
    {
        const std::vector<CapturedLog> entries = gTest->m_Log.Entries();
        // Gives the object the latest entry was logged for, or -1 with no entries. It does not
        // move m_LogTaken, so it can be called before or after TakeLog.
        return entries.empty() ? -1 : entries.back().instanceID;
    }

    std::filesystem::path m_Folder = std::filesystem::absolute("audio-webcam-script-tests");
    // Shared with the run loop, which holds it as its main clock from SetUp until TearDown puts a
    // steady one in its place.
    std::shared_ptr<hostos::ManualClock> m_Clock = std::make_shared<hostos::ManualClock>();
    AudioModule m_Module;
    AudioManager* m_Audio = nullptr;
    AudioClip* m_Tone = nullptr;
    AudioClip* m_Spare = nullptr;
    std::vector<int> m_Clips;
    LogCapture m_Log;
    size_t m_LogTaken = 0;
};

TEST_F(AudioWebCamScriptTest, EveryBindingIsRegisteredUnderItsSignature)
{
    // Each entry is the full name with its parameter types, so a changed parameter fails the
    // lookup. The Internal_CreateWebCamTexture entry is one string written as two literals; a
    // comma between them would make it two.
    const char* const signatures[] = {
        "KyvexEngine.AudioClip::get_isReadyToPlay()",
        "KyvexEngine.AudioSource::set_clip(KyvexEngine.AudioClip)",
        "KyvexEngine.AudioSource::Play(System.UInt64)",
        "KyvexEngine.AudioSource::Stop()",
        "KyvexEngine.AudioSource::INTERNAL_CALL_Pause(KyvexEngine.AudioSource)",
        "KyvexEngine.AudioSource::INTERNAL_CALL_UnPause(KyvexEngine.AudioSource)",
        "KyvexEngine.AudioSource::get_isPlaying()",
        "KyvexEngine.AudioSource::PlayOneShot(KyvexEngine.AudioClip,System.Single)",
        "KyvexEngine.WebCamTexture::Internal_CreateWebCamTexture(KyvexEngine.WebCamTexture,System.String,System.Int32,"
        "System.Int32,System.Int32)",
        "KyvexEngine.WebCamTexture::INTERNAL_CALL_Play(KyvexEngine.WebCamTexture)",
        "KyvexEngine.WebCamTexture::INTERNAL_CALL_Stop(KyvexEngine.WebCamTexture)",
        "KyvexEngine.WebCamTexture::get_isPlaying()",
        "KyvexEngine.WebCamTexture::set_deviceName(System.String)",
        "KyvexEngine.WebCamTexture::set_requestedFPS(System.Single)",
        "KyvexEngine.WebCamTexture::set_requestedWidth(System.Int32)",
        "KyvexEngine.WebCamTexture::set_requestedHeight(System.Int32)",
        "KyvexEngine.WebCamTexture::get_devices()",
        "KyvexEngine.WebCamTexture::GetPixels32(KyvexEngine.Color32[])",
        "KyvexEngine.WebCamTexture::get_videoRotationAngle()",
        "KyvexEngine.WebCamTexture::get_didUpdateThisFrame()",
    };
    for (const char* signature : signatures)
        EXPECT_NE(ScriptingLookupInternalCall(signature), nullptr) << signature;
    // The reverse check: the loop finds missing bindings, while the equal count catches one
    // registered for these classes but not listed above.
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.AudioClip::") + ScriptingInternalCallCount("KyvexEngine.AudioSource::") +
                  ScriptingInternalCallCount("KyvexEngine.WebCamTexture::"),
              std::size(signatures));
}

TEST_F(AudioWebCamScriptTest, ScriptsPlaySourcesAndReadCameras)
{
    // The clips must be handed over before the table runs, since the cases play them.
    CallStatic("AudioWebCamCases", "Use", {ScriptingWrapperFor(m_Tone), ScriptingWrapperFor(m_Spare)});
    // An empty string means that every case passed; otherwise the returned text shows up in the
    // failure message.
    EXPECT_EQ(RunManagedCaseTable("KyvexMonoTests.dll", "KyvexTests", "AudioWebCamCases"), "");
}
} // namespace

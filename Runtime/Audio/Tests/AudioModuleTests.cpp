/*
 * Drives the audio module through its public interface and checks the results on the fixture's
 * sound manager and audio manager. One test goes through the lifecycle callbacks, where
 * registration must come first, then initialise, then clean-up; later tests build an AudioModule
 * on the stack and call it directly. The module reaches the audio manager through its slot in the
 * manager context, so a test that empties the slot has to put the manager back. The last two tests
 * call the memory and file functions handed to the sound kit, without going through the module.
 */
#include <gtest/gtest.h>

#include "Kits/Sound/Sound.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/Tests/GrowingWWW.h"
#include "Runtime/Audio/AudioPluginInterface.h"
#include "Runtime/Audio/SoundKitCallbacks.h"
#include "Runtime/Audio/Tests/SoundTestSupport.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Video/BaseVideoTexture.h"

namespace
{
using AudioModuleTest = SoundTest;

TEST_F(AudioModuleTest, TheModuleIsTheEngineAudioBetweenItsInitialiseAndCleanUp)
{
    // Registering does not publish the module: GetIAudio() stays null until the initialise
    // callbacks have run, and is null again after the clean-up ones.
    ModuleLifecycleCallbacks& callbacks = GetModuleLifecycleCallbacks();
    RegisterAudioModuleCallbacks();
    EXPECT_EQ(GetIAudio(), nullptr);
    CallModuleInitializeCallbacks(callbacks);
    IAudio* audio = GetIAudio();
    ASSERT_NE(dynamic_cast<AudioModule*>(audio), nullptr);

    // Its frame update drives the kit and the sound manager: a sound whose
    // last handle went is freed.
    SoundHandle handle = Open(ToneResource());
    handle.Release();
    // Releasing the handle only queues the sound. It counts as disposed until the module's update
    // brings the count back to 0.
    EXPECT_EQ(sounds->GetDisposedCount(), 1u);
    audio->Update();
    EXPECT_EQ(sounds->GetDisposedCount(), 0u);
    EXPECT_EQ(GetAudioHostState().flags & kAudioHostSoundRunning, kAudioHostSoundRunning);
    audio->SetPausedByPlayer(true);
    EXPECT_TRUE(manager->IsPaused(false));
    audio->SetPausedByPlayer(false);
    // The player's pause is lifted first so that the listener's pause is seen alone.
    // IsPaused(true) leaves the listener's pause out, hence false here while IsPaused(false) is
    // true.
    audio->SetListenerPause(true);
    EXPECT_TRUE(manager->IsPaused(false));
    EXPECT_FALSE(manager->IsPaused(true));

    CallModuleCleanupCallbacks(callbacks);
    EXPECT_EQ(GetIAudio(), nullptr);
}

TEST_F(AudioModuleTest, WithoutAManagerTheModuleDoesNothing)
{
    AudioModule module;
    // Only the slot is emptied; the fixture still holds its pointer, which goes back into the slot
    // below.
    GetManagerContext().SetManager(kAudioManagerSlot, nullptr);
    module.Update();
    module.FixedUpdate();
    module.SetPausedByPlayer(true);
    module.AwakeAudioManager(0);
    EXPECT_EQ(GetSoundManager(), nullptr);
    EXPECT_EQ(module.CreateAudioClipFromWWW(nullptr, false, false, 0), nullptr);
    GetManagerContext().SetManager(kAudioManagerSlot, manager);
    // Awake from the module restarts nothing that runs with its settings.
    SoundManager* running = manager->GetSoundManager();
    module.AwakeAudioManager(0);
    EXPECT_EQ(manager->GetSoundManager(), running);
}

TEST_F(AudioModuleTest, TheModuleRegistersItsClassesUnderTheirBases)
{
    // Rows are class ID, name and base class ID. AudioClip, for example, is 83 on SampleClip
    // (271), which is itself a row on base 130.
    const struct
    {
        int classID;
        const char* name;
        int base;
    } classes[] = {{11, "AudioManager", 6},    {81, "AudioListener", 180}, {82, "AudioSource", 180},
                   {83, "AudioClip", 271},     {180, "AudioBehaviour", 8}, {271, "SampleClip", 130},
                   {164, "AudioReverbFilter", 181}, {165, "AudioHighPassFilter", 181},
                   {166, "AudioChorusFilter", 181}, {167, "AudioReverbZone", 8},
                   {168, "AudioEchoFilter", 181}, {169, "AudioLowPassFilter", 181},
                   {170, "AudioDistortionFilter", 181}, {181, "AudioFilter", 8},
                   {237, "BaseVideoTexture", 27}, {158, "WebCamTexture", 27}};
    for (const auto& c : classes)
    {
        EXPECT_EQ(std::string(ClassIDToName(c.classID)), c.name);
        EXPECT_EQ(GetBaseClassID(c.classID), c.base) << c.name;
    }
    // The abstract bases make nothing.
    EXPECT_EQ(Object::CreateByClassID(180, 0, kMemBaseObject), nullptr);
    EXPECT_EQ(Object::CreateByClassID(181, 0, kMemBaseObject), nullptr);
    EXPECT_EQ(Object::CreateByClassID(237, 0, kMemBaseObject), nullptr);
}

// A video source that counts the frames it is asked to fetch.
class CountingVideoTexture : public BaseVideoTexture
{
public:
    using BaseVideoTexture::BaseVideoTexture;
    // Sets the flag that DidUpdateThisFrame() reports, so the test can see the module clear it
    // later.
    void Update() override
    {
        ++updates;
        m_DidUpdateThisFrame = true;
    }
    int updates = 0;
};

TEST_F(AudioModuleTest, TheVideoOperationsDriveEveryVideoTexture)
{
    AudioModule module;
    auto* video = NewObject<CountingVideoTexture>(kMemBaseObject, 0);
    Object::AssignNewInstanceID(video);
    video->Play();
    // The texture was never handed to the module, which has to find it by itself.
    module.UpdateVideoTextures();
    EXPECT_EQ(video->updates, 1);
    EXPECT_TRUE(video->DidUpdateThisFrame());
    module.PauseVideoTextures();
    EXPECT_FALSE(video->IsPlaying());
    // For a paused texture this call skips Update(), so the count stays at 1, but it still resets
    // the flag left from the frame before.
    module.UpdateVideoTextures();
    EXPECT_EQ(video->updates, 1);
    EXPECT_FALSE(video->DidUpdateThisFrame()) << "cleared on a texture that does not play";
    video->Play();
    module.StopVideoTextures();
    EXPECT_FALSE(video->IsPlaying());
    // Nothing is checked after these two; they need only return while a stopped texture exists.
    module.VideoTexturesEventA();
    module.VideoTexturesEventB();
    DeleteSingleObject(video);
}

TEST_F(AudioModuleTest, TheModuleMakesClipsOfDownloads)
{
    AudioModule module;
    auto* download = new GrowingWWW("file:///sounds/click.wav");
    const std::vector<uint8_t> wav = WavBytes(kTestRate, 1, Constant(0.5f, 480));
    download->Append(wav, 0, wav.size(), 1.0f);
    Object* clip = module.CreateAudioClipFromWWW(download, false, false, 0);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(static_cast<AudioClip*>(clip)->IsReadyToPlay());
    EXPECT_TRUE(module.IsSupportedAudioExtension("MP3"));
    EXPECT_FALSE(module.IsSupportedAudioExtension("ogg"));
    DeleteSingleObject(clip);
    download->Release();
    // The live count is read after the clip is deleted, the test's reference released and the
    // disposed sounds freed, since a sound could still hold the download.
    sounds->Update();
    EXPECT_EQ(GrowingWWW::live, 0);
}

TEST(SoundKitMemory, BlocksAreLabelledByWhatTheyHold)
{
    const struct
    {
        unsigned type;
        MemLabelIdentifier label;
    } cases[] = {
        {ksound::MEMORY_STREAM_FILE, kMemFMODStream}, {ksound::MEMORY_STREAM_DECODE, kMemFMODStream},
        {ksound::MEMORY_SAMPLEDATA, kMemFMODSample},  {ksound::MEMORY_DSP_BUFFER, kMemFMODExtraDSP},
        {ksound::MEMORY_NORMAL, kMemFMOD},            {0x10004, kMemFMODSample},   // only the low 16 bits count
        {0, kMemFMOD},
    };
    // A type without a label of its own, such as 0, falls back to kMemFMOD, the label of
    // MEMORY_NORMAL.
    for (const auto& c : cases)
    {
        EXPECT_EQ(SoundKitMemoryLabel(c.type), c.label) << c.type;
        void* block = SoundKitAllocate(100, c.type, nullptr);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        // Reallocation may move the block, so the returned pointer replaces the old one. The same
        // type goes to all three calls.
        block = SoundKitReallocate(block, 5000, c.type, nullptr);
        SoundKitFree(block, c.type, nullptr);
    }
}

TEST_F(AudioModuleTest, KitFilesOpenThroughTheEngineFileSystems)
{
    const std::string path = WriteWav("file.wav", 48000, Constant(0.5f, 10));   // 44 + 20 bytes
    unsigned size = 0;
    void* handle = nullptr;
    void* userData = nullptr;
    EXPECT_EQ(SoundKitFileOpen(Temp("missing.wav").c_str(), 0, &size, &handle, &userData), ksound::ERR_FILE_NOTFOUND);
    ASSERT_EQ(SoundKitFileOpen(path.c_str(), 0, &size, &handle, &userData), ksound::OK);
    EXPECT_EQ(size, 64u);
    char bytes[64] = {};
    unsigned read = 0;
    EXPECT_EQ(SoundKitFileRead(handle, bytes, 4, &read, nullptr), ksound::OK);
    EXPECT_EQ(std::string(bytes, 4), "RIFF");
    EXPECT_EQ(SoundKitFileSeek(handle, 60, nullptr), ksound::OK);
    // From offset 60 of 64 only 4 bytes remain. A short read returns the end-of-file error and
    // still delivers those bytes, so callers must look at the count as well as the result.
    EXPECT_EQ(SoundKitFileRead(handle, bytes, 10, &read, nullptr), ksound::ERR_FILE_EOF);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(SoundKitFileClose(handle, nullptr), ksound::OK);
    EXPECT_EQ(SoundKitFileRead(nullptr, bytes, 1, &read, nullptr), ksound::ERR_INTERNAL);
    EXPECT_EQ(SoundKitFileSeek(nullptr, 0, nullptr), ksound::ERR_INTERNAL);
    // A null handle gives a different error on close than on read and seek.
    EXPECT_EQ(SoundKitFileClose(nullptr, nullptr), ksound::ERR_FILE_BAD);
}
} // namespace

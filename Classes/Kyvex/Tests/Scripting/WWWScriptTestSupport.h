#pragma once
// Shared fixture of the script download tests: the host's connections are
// installed once per suite, the download class is registered per test, and
// every connection has finished before the test's script objects go. Also
// the audio the script tests hear: the module's classes and a manager on a
// manual clock writing a WAV file.
#include <functional>

#include "Classes/Kyvex/WWWConnection.h"
#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Network/UrlConnection.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/PlatformEngine/Downloads/iPhoneWWW.h"

// The audio module's classes, once for the process: the first suite that
// needs them enters them before its class registry is built.
inline void RegisterAudioModuleClassesOnce()
{
    if (!FindClassInfo(AudioManager::kClassID))
        RegisterAudioModuleClasses();
}

// The engine's audio for a test: the module published, an audio manager in
// its slot started on a manual clock whose sound goes to `wav`; null (a test
// failure) when its sound system did not start. StopTestAudio undoes it.
inline AudioManager* StartTestAudio(IAudio& module, const std::string& wav)
{
    SetIAudio(&module);
    SetGameTimeWavOutput(wav);
    auto* audio = static_cast<AudioManager*>(Object::CreateByClassID(AudioManager::kClassID, 0, kMemBaseObject));
    GetManagerContext().SetManager(kAudioManagerSlot, audio);
    audio->AwakeAfterLoad(kDidLoadFromCode);
    EXPECT_NE(audio->GetFMODSystem(), nullptr) << "the sound system did not start";
    return audio->GetFMODSystem() ? audio : nullptr;
}

inline void StopTestAudio()
{
    Object* audio = GetManagerContext().GetManager(kAudioManagerSlot);
    GetManagerContext().SetManager(kAudioManagerSlot, nullptr);
    DeleteSingleObject(audio);
    SetGameTimeWavOutput("");
    SetIAudio(nullptr);
}

class WWWScriptFixture : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        MonoBehaviourTest::SetUpTestSuite();
        InstallWWWConnections();
    }

    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        RegisterIPhoneWWW();
    }

    void TearDown() override
    {
        RunUntil([] { return hostos::UrlLoader::main().activeCount() == 0; });
        MonoBehaviourTest::TearDown();
    }

    // Runs the host's main run loop until done answers true; false after 10 s.
    static bool RunUntil(const std::function<bool()>& done) { return hostos::RunLoop::main().runUntil(done, 10.0); }
};

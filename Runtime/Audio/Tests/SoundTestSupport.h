#pragma once
// The sound layer's tests: a started audio manager on a manual clock, WAV
// resources in the test's folder, and helpers that wait for the kit's
// loading thread.
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"

class SoundTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        StartManagerOnWav();
        sounds = manager->GetSoundManager();
    }

    // A resource covering the whole file.
    StreamedResource Resource(const std::string& path) const
    {
        return StreamedResource{path, 0, std::filesystem::file_size(path)};
    }
    StreamedResource ToneResource(const std::string& name = "tone.wav", size_t frames = 4800)
    {
        return Resource(WriteWav(name, 48000, Constant(0.5f, frames)));
    }
    SoundHandle Open(const StreamedResource& resource, ksound::Mode mode = ksound::MODE_CREATESAMPLE,
                     uint32_t flags = 0, PPtr<SampleClip> clip = PPtr<SampleClip>())
    {
        return sounds->GetHandle(resource, -1, mode, flags, clip, false);
    }
    // Updates until the condition holds (at most two seconds of the kit's loading).
    static bool UpdateUntil(SoundManager& manager, const std::function<bool()>& done)
    {
        for (int attempt = 0; attempt < 2000; ++attempt)
        {
            manager.Update();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    SoundManager* sounds = nullptr;
};

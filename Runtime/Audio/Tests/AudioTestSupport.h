#pragma once
// Audio test fixture: the audio classes registered and the file systems
// made once for the run; each test gets a folder of its own, an audio
// manager in manager slot 3 (started when the test asks, by default on the
// null output), the engine log recorded, and everything released after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Foundation/Logging/Log.h"

// What the engine logged while a recorder was alive (console quiet).
class AudioLogRecorder
{
public:
    struct Entry
    {
        std::string text;
        LogType type;
        bool operator==(const Entry&) const = default;
    };
    AudioLogRecorder();
    ~AudioLogRecorder();
    std::vector<Entry> Entries() const;
    std::vector<std::string> Texts() const;
    void Clear();
};

std::ostream& operator<<(std::ostream& out, const AudioLogRecorder::Entry& entry);

// 16-bit PCM WAV of mono or interleaved frames.
std::vector<uint8_t> WavBytes(int rate, int channels, const std::vector<float>& samples);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The float frames of a 32-bit float WAV file (empty when it cannot be read).
std::vector<float> ReadFloatWav(const std::string& path, int* channels = nullptr, int* rate = nullptr);
std::vector<float> Constant(float value, size_t frames);

class AudioTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A manager in slot 3, not started.
    AudioManager& NewManager();
    // A manager in slot 3, started on the null output (or the game-time WAV
    // output when one is set).
    AudioManager& StartManager();
    // Starts the manager on a manual clock whose sound goes to Temp("out.wav").
    AudioManager& StartManagerOnWav();
    std::string Temp(const std::string& name) const { return m_Folder + "/" + name; }
    // A WAV resource file in the test's folder.
    std::string WriteWav(const std::string& name, int rate, const std::vector<float>& samples, int channels = 1);

    AudioManager* manager = nullptr;
    AudioLogRecorder log;

private:
    std::string m_Folder;
};

#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>

#include "Kits/Sound/TestHooks.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/ManagerClasses.h"
#include "Runtime/Objects/Managers/ManagerContext.h"

namespace
{
class AudioClassesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterManagerClasses();
        RegisterManagerClassInfos();
        RegisterAudioModuleClasses();
        InitializeClassRegistry();
        GetManagerContext().InitializeClassIDs();
        CreateFileSystem();
    }
    void TearDown() override { DestroyFileSystem(); }
};

::testing::Environment* const gAudioEnvironment = ::testing::AddGlobalTestEnvironment(new AudioClassesEnvironment);

std::mutex gLogMutex;
std::vector<AudioLogRecorder::Entry> gLogEntries;

void RecordLogEntry(const char* message, const char*, LogType type)
{
    std::lock_guard<std::mutex> guard(gLogMutex);
    gLogEntries.push_back({message, type});
}

int QuietConsole(int, const char*, va_list)
{
    return 0;
}

void PutLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

uint32_t GetLittleEndian(const std::vector<uint8_t>& bytes, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= uint32_t(bytes[at + size_t(i)]) << (8 * i);
    return value;
}
} // namespace

AudioLogRecorder::AudioLogRecorder()
{
    Clear();
    SetLogEntryHandler(RecordLogEntry, true);
    SetConsolePrintfHook(QuietConsole);
}

AudioLogRecorder::~AudioLogRecorder()
{
    SetLogEntryHandler(nullptr);
    SetConsolePrintfHook(nullptr);
}

std::vector<AudioLogRecorder::Entry> AudioLogRecorder::Entries() const
{
    std::lock_guard<std::mutex> guard(gLogMutex);
    return gLogEntries;
}

std::vector<std::string> AudioLogRecorder::Texts() const
{
    std::vector<std::string> texts;
    for (const Entry& entry : Entries())
        texts.push_back(entry.text);
    return texts;
}

void AudioLogRecorder::Clear()
{
    std::lock_guard<std::mutex> guard(gLogMutex);
    gLogEntries.clear();
}

std::ostream& operator<<(std::ostream& out, const AudioLogRecorder::Entry& entry)
{
    return out << "{\"" << entry.text << "\", type " << int(entry.type) << "}";
}

std::vector<uint8_t> WavBytes(int rate, int channels, const std::vector<float>& samples)
{
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F'};
    PutLittleEndian(bytes, 36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt "))
        bytes.push_back(uint8_t(c));
    PutLittleEndian(bytes, 16, 4);
    PutLittleEndian(bytes, 1, 2);   // PCM
    PutLittleEndian(bytes, uint32_t(channels), 2);
    PutLittleEndian(bytes, uint32_t(rate), 4);
    PutLittleEndian(bytes, uint32_t(rate * channels * 2), 4);
    PutLittleEndian(bytes, uint32_t(channels * 2), 2);
    PutLittleEndian(bytes, 16, 2);
    for (char c : std::string("data"))
        bytes.push_back(uint8_t(c));
    PutLittleEndian(bytes, dataBytes, 4);
    for (float sample : samples)
    {
        const float clamped = sample < -1.0f ? -1.0f : sample > 1.0f ? 1.0f : sample;
        PutLittleEndian(bytes, uint32_t(uint16_t(int16_t(clamped * 32767.0f))), 2);
    }
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<float> ReadFloatWav(const std::string& path, int* channels, int* rate)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0)
        return {};
    std::vector<float> frames;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const uint32_t size = GetLittleEndian(bytes, at + 4, 4);
        const size_t body = at + 8;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0)
        {
            if (channels)
                *channels = int(GetLittleEndian(bytes, body + 2, 2));
            if (rate)
                *rate = int(GetLittleEndian(bytes, body + 4, 4));
        }
        else if (std::memcmp(&bytes[at], "data", 4) == 0)
        {
            const size_t count = std::min<size_t>(size, bytes.size() - body) / sizeof(float);
            frames.resize(count);
            std::memcpy(frames.data(), &bytes[body], count * sizeof(float));
        }
        at = body + size + (size & 1);
    }
    return frames;
}

std::vector<float> Constant(float value, size_t frames)
{
    return std::vector<float>(frames, value);
}

void AudioTest::SetUp()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    m_Folder = (std::filesystem::temp_directory_path() / "kyvex-audio-tests" /
                (std::string(test->test_suite_name()) + "." + test->name()))
                   .string();
    std::filesystem::remove_all(m_Folder);
    std::filesystem::create_directories(m_Folder);
}

void AudioTest::TearDown()
{
    ksound::ClearInjectedFailures();
    GetManagerContext().SetManager(kAudioManagerSlot, nullptr);
    if (manager)
        DeleteSingleObject(manager);
    manager = nullptr;
    SetGameTimeWavOutput("");
    std::error_code ignored;
    std::filesystem::remove_all(m_Folder, ignored);
}

AudioManager& AudioTest::NewManager()
{
    manager = static_cast<AudioManager*>(Object::CreateByClassID(AudioManager::kClassID, 0, kMemBaseObject));
    GetManagerContext().SetManager(kAudioManagerSlot, manager);
    return *manager;
}

AudioManager& AudioTest::StartManager()
{
    AudioManager& started = manager ? *manager : NewManager();
    started.AwakeAfterLoad(0);
    return started;
}

AudioManager& AudioTest::StartManagerOnWav()
{
    SetGameTimeWavOutput(Temp("out.wav"));
    return StartManager();
}

std::string AudioTest::WriteWav(const std::string& name, int rate, const std::vector<float>& samples, int channels)
{
    const std::string path = Temp(name);
    WriteBytes(path, WavBytes(rate, channels, samples));
    return path;
}

#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>

#include <cmath>
#include <numbers>
#include <sndfile.h>
#include <unistd.h>

#include "Kits/Sound/TestHooks.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerClasses.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
class AudioClassesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Kyvex::GameObject::RegisterClass();
        Transform::RegisterClass();
        RegisterObjectModelClasses();
        RegisterTransformClasses();
        RegisterManagerClassInfos();
        RegisterAudioModuleClasses();
        TestRigidbody::RegisterClass();
        TestScriptBehaviour::RegisterClass();
        InitializeClassRegistry();
        GetManagerContext().InitializeClassIDs();
        CreateMessageHandler();
        CallClassInitCallbacks();
        CallClassPostInitCallbacks();
        InitializeMessageForwarders();
        CreateFileSystem();
    }
    void TearDown() override
    {
        DestroyFileSystem();
        CallClassCleanupCallbacks();
    }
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

namespace
{
ConfigurationNoticeRecorder* gNoticeRecorder = nullptr;
int gAudioSettingsClass = 0;   // addresses standing for the managed class and method
int gNotifyMethod = 0;
} // namespace

ConfigurationNoticeRecorder::ConfigurationNoticeRecorder()
{
    gNoticeRecorder = this;
    ScriptingServices services = GetScriptingServices();
    services.findClass = [](const char* assembly, const char* nameSpace, const char* name) -> ScriptingClassPtr {
        const bool settings = std::string(assembly) == "KyvexEngine.dll" && std::string(nameSpace) == "KyvexEngine" &&
                              std::string(name) == "AudioSettings";
        return settings ? reinterpret_cast<ScriptingClassPtr>(&gAudioSettingsClass) : nullptr;
    };
    services.findMethod = [](ScriptingClassPtr klass, const char* name, int arguments) -> ScriptingMethodPtr {
        const bool notify = klass == reinterpret_cast<ScriptingClassPtr>(&gAudioSettingsClass) && arguments == 1 &&
                            std::string(name) == "InvokeOnAudioConfigurationChanged";
        return notify ? reinterpret_cast<ScriptingMethodPtr>(&gNotifyMethod) : nullptr;
    };
    services.invokeStaticMethodWithBool = [](ScriptingMethodPtr method, bool argument) -> ScriptingExceptionPtr {
        if (method == reinterpret_cast<ScriptingMethodPtr>(&gNotifyMethod) && gNoticeRecorder)
        {
            gNoticeRecorder->notices.push_back(argument);
            if (gNoticeRecorder->whenNotified)
                gNoticeRecorder->whenNotified();
        }
        return nullptr;
    };
    SetScriptingServices(services);
}

ConfigurationNoticeRecorder::~ConfigurationNoticeRecorder()
{
    ScriptingServices services = GetScriptingServices();
    services.findClass = nullptr;
    services.findMethod = nullptr;
    services.invokeStaticMethodWithBool = nullptr;
    SetScriptingServices(services);
    gNoticeRecorder = nullptr;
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
    // One folder per process and test: test runs of other build trees may run
    // the same test at the same time. A death test's child (the test process
    // started again to run the dying statement) ends without a TearDown: it
    // works in its parent's folder, which the parent's TearDown removes.
    const bool deathTestChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
    const pid_t owner = deathTestChild ? ::getppid() : ::getpid();
    m_Folder = (std::filesystem::temp_directory_path() /
                ("kyvex-audio-tests-" + std::to_string(owner) + "-" + test->test_suite_name() + "." + test->name()))
                   .string();
    if (!deathTestChild)
        std::filesystem::remove_all(m_Folder);
    std::filesystem::create_directories(m_Folder);
}

void AudioTest::TearDown()
{
    ksound::ClearInjectedFailures();
    for (int id : m_GameObjects)
    {
        auto* gameObject = static_cast<Kyvex::GameObject*>(FindLoadedObject(id));
        auto* transform = gameObject ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
        if (transform && !transform->GetParent())
            DestroyGameObjectHierarchy(*gameObject);
    }
    m_GameObjects.clear();
    for (auto id = m_Objects.rbegin(); id != m_Objects.rend(); ++id)
        if (Object* object = FindLoadedObject(*id))
            DeleteSingleObject(object);
    m_Objects.clear();
    GetManagerContext().SetManager(kAudioManagerSlot, nullptr);
    if (manager)
        DeleteSingleObject(manager);
    manager = nullptr;
    SetGameTimeWavOutput("");
    GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
    if (timeManager)
        DeleteSingleObject(timeManager);
    timeManager = nullptr;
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

std::vector<float> Sine(double frequency, int rate, size_t frames, float amplitude)
{
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = amplitude * float(std::sin(2.0 * std::numbers::pi * frequency * double(i) / double(rate)));
    return samples;
}

std::vector<float> ChannelOf(const std::vector<float>& frames, int channels, int channel)
{
    std::vector<float> samples;
    for (size_t at = size_t(channel); at < frames.size(); at += size_t(channels))
        samples.push_back(frames[at]);
    return samples;
}

size_t FirstNonZero(const std::vector<float>& samples)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0.0f)
            return i;
    return samples.size();
}

double Rms(const std::vector<float>& samples, size_t from, size_t to)
{
    to = std::min(to, samples.size());
    if (from >= to)
        return 0.0;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(samples[i]) * double(samples[i]);
    return std::sqrt(sum / double(to - from));
}

size_t ZeroCrossings(const std::vector<float>& samples, size_t from, size_t to)
{
    to = std::min(to, samples.size());
    size_t crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if ((samples[i - 1] < 0.0f) != (samples[i] < 0.0f))
            ++crossings;
    return crossings;
}

std::vector<uint8_t> EncodedBytes(int format, int rate, int channels, const std::vector<float>& samples)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kyvex-audio-encoded-" + std::to_string(::getpid()))).string();
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return {};
    sf_writef_float(file, samples.data(), sf_count_t(samples.size() / size_t(channels)));
    sf_close(file);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

TimeManager& AudioTest::InstallTimeManager(bool playing)
{
    timeManager = static_cast<TimeManager*>(Object::CreateByClassID(TimeManager::kClassID, 0, kMemBaseObject));
    timeManager->ResetToDefaults();
    timeManager->ResetTime(playing);
    GetManagerContext().SetManager(kTimeManagerSlot, timeManager);
    return *timeManager;
}

Kyvex::GameObject& AudioTest::NewGameObject(const char* name, const Vector3f& position)
{
    Kyvex::GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
    m_GameObjects.push_back(gameObject.GetInstanceID());
    MoveTo(gameObject, position);
    return gameObject;
}

void AudioTest::MoveTo(Kyvex::GameObject& gameObject, const Vector3f& position)
{
    static_cast<Transform*>(gameObject.QueryTransform())->SetPosition(position);
}

void AudioTest::SetParent(Kyvex::GameObject& child, Kyvex::GameObject& parent)
{
    auto& transform = *static_cast<Transform*>(child.QueryTransform());
    transform.SetParent(static_cast<Transform*>(parent.QueryTransform()), kWorldPositionStays);
}

void TestScriptBehaviour::RegisterClass()
{
    RegisterClassAfterBase<TestScriptBehaviour, Behaviour>("MonoBehaviour", false);
}

void TestRigidbody::RegisterClass()
{
    RegisterClassAfterBase<TestRigidbody, Kyvex::Component>("Rigidbody", false);
}

Kyvex::Component& AudioTest::AddComponentOfClass(Kyvex::GameObject& gameObject, int classID)
{
    return *AddComponentUnchecked(gameObject, classID, nullptr, nullptr);
}

AudioSource& AudioTest::AddSource(Kyvex::GameObject& gameObject, AudioClip* clip)
{
    // Without a clip its play on awake plays nothing.
    AudioSource& source = Add<AudioSource>(gameObject);
    source.SetPlayOnAwake(false);
    source.SetClip(clip);
    return source;
}

AudioClip& AudioTest::NewClip(const StreamedResource& resource, int frequency, int channels, float length)
{
    auto* clip = static_cast<AudioClip*>(Object::CreateByClassID(AudioClip::kClassID, 0, kMemBaseObject));
    clip->ResetToDefaults();
    clip->SetFormat(frequency, channels, length, 0);
    clip->SetResource(resource);
    m_Objects.push_back(clip->GetInstanceID());
    return *clip;
}

AudioClip& AudioTest::NewWavClip(const std::string& name, int rate, const std::vector<float>& samples, int channels)
{
    AudioClip& clip = NewClip(WholeFile(WriteWav(name, rate, samples, channels)), rate, channels,
                              float(samples.size() / size_t(channels)) / float(rate));
    clip.AwakeAfterLoad(kDidLoadFromFile);
    return clip;
}

StreamedResource AudioTest::WholeFile(const std::string& path)
{
    return StreamedResource{path, 0, std::filesystem::file_size(path)};
}

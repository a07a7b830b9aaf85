#pragma once
// Audio test fixture: the object model, the Transform and the audio classes
// registered and the file systems made once for the run; each test gets a
// folder of its own, an audio manager in manager slot 3 (started when the
// test asks, by default on the null output), a time manager when it asks,
// game objects and clips it makes, the engine log recorded, and everything
// released after it (game objects first, the audio manager last).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Files/AsyncRead/StreamedResource.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Player/ModuleInterfaces.h"

class AudioClip;
class AudioListener;
class AudioSource;
class TimeManager;
namespace Kyvex
{
class Component;
class GameObject;
}

// The rate the tests' signals and the kit's mixer run at.
constexpr int kTestRate = 48000;

// A component of the Rigidbody's class (no physics of its own): what the
// audio components look for to choose the fixed step.
class TestRigidbody : public Kyvex::Component
{
public:
    static constexpr int kClassID = 54;
    using Kyvex::Component::Component;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
};

// A component of the script component's class: what the audio components
// ask the scripting layer for its audio-filter unit.
class TestScriptBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = 114;
    using Behaviour::Behaviour;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// 3D physics answering every body's velocity at any point with `velocity`,
// published while alive.
class FakePhysics : public IPhysics
{
public:
    FakePhysics() { SetIPhysics(this); }
    ~FakePhysics() override { SetIPhysics(nullptr); }
    void SetCapsuleHeight(Kyvex::Component&, float) override {}
    Vector3f GetRigidbodyVelocityAtPoint(Kyvex::Component&, const Vector3f&) override { return velocity; }
    Vector3f velocity = Vector3f::zero;
};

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

// Stands in for the scripts' AudioSettings while alive: records the argument
// (deviceWasChanged) of every configuration notification, running
// `whenNotified` inside each.
class ConfigurationNoticeRecorder
{
public:
    ConfigurationNoticeRecorder();
    ~ConfigurationNoticeRecorder();
    std::vector<bool> notices;
    std::function<void()> whenNotified;
};

// 16-bit PCM WAV of mono or interleaved frames.
std::vector<uint8_t> WavBytes(int rate, int channels, const std::vector<float>& samples);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The float frames of a 32-bit float WAV file (empty when it cannot be read).
std::vector<float> ReadFloatWav(const std::string& path, int* channels = nullptr, int* rate = nullptr);
std::vector<float> Constant(float value, size_t frames);
std::vector<float> Sine(double frequency, int rate, size_t frames, float amplitude = 0.5f);
// Channel `channel` of interleaved frames.
std::vector<float> ChannelOf(const std::vector<float>& frames, int channels, int channel);
// The first frame whose sample is not 0 (the size when none).
size_t FirstNonZero(const std::vector<float>& samples);
double Rms(const std::vector<float>& samples, size_t from, size_t to);
size_t ZeroCrossings(const std::vector<float>& samples, size_t from, size_t to);
// A file of a libsndfile format (SF_FORMAT_*), mono or interleaved frames.
std::vector<uint8_t> EncodedBytes(int format, int rate, int channels, const std::vector<float>& samples);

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

    // A time manager in slot 7: its frame clock reset (a delta of 0.02 s
    // when playing, none otherwise).
    TimeManager& InstallTimeManager(bool playing);
    // An active game object with a Transform at the position.
    Kyvex::GameObject& NewGameObject(const char* name, const Vector3f& position = Vector3f::zero);
    static void MoveTo(Kyvex::GameObject& gameObject, const Vector3f& position);
    static void SetParent(Kyvex::GameObject& child, Kyvex::GameObject& parent);
    template<class T>
    T& Add(Kyvex::GameObject& gameObject)
    {
        return static_cast<T&>(AddComponentOfClass(gameObject, T::kClassID));
    }
    // A source that does not play on awake, with the clip.
    AudioSource& AddSource(Kyvex::GameObject& gameObject, AudioClip* clip = nullptr);
    // A clip of a resource (not awakened: AwakeAfterLoad opens it).
    AudioClip& NewClip(const StreamedResource& resource, int frequency, int channels, float length);
    // A WAV resource and a clip over it, opened as a sample.
    AudioClip& NewWavClip(const std::string& name, int rate, const std::vector<float>& samples, int channels = 1);
    static StreamedResource WholeFile(const std::string& path);

    AudioManager* manager = nullptr;
    TimeManager* timeManager = nullptr;
    AudioLogRecorder log;

private:
    Kyvex::Component& AddComponentOfClass(Kyvex::GameObject& gameObject, int classID);

    std::string m_Folder;
    std::vector<int> m_GameObjects;
    std::vector<int> m_Objects;
};

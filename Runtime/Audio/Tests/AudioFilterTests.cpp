// The built-in filter components: their stored fields as the kit units'
// parameters, their clamps and upgrades, enabling and disabling, and their
// sound in the WAV output.
#include <gtest/gtest.h>

#include <functional>

#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/SoundTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"

namespace
{
// A stored filter of any layout: named values of a kind, in stored order.
struct StoredField
{
    // Decides as which type the value is written, since a filter's field may be a float, a signed
    // or an unsigned integer.
    enum Kind
    {
        kFloat,
        kInt,
        kUnsigned
    };
    const char* name;
    // A double holds every 32-bit integer exactly, so one member serves all three kinds.
    double value;
    Kind kind = kFloat;
};

struct StoredFields
{
    std::vector<StoredField> fields;
    int version = 1;

    // Writes the version first, then the fields in list order. Each value goes through a local of
    // its kind, so the list itself is never changed by a transfer.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        for (StoredField& field : fields)
        {
            if (field.kind == StoredField::kFloat)
            {
                float value = float(field.value);
                transfer.Transfer(value, field.name);
            }
            else if (field.kind == StoredField::kInt)
            {
                int32_t value = int32_t(field.value);
                transfer.Transfer(value, field.name);
            }
            else
            {
                // Converting a negative double straight to an unsigned type is undefined, so it
                // passes through int64_t: -5 becomes 4294967291, the bit pattern a stored -5 has.
                uint32_t value = uint32_t(int64_t(field.value));
                transfer.Transfer(value, field.name);
            }
        }
    }
};

class AudioFilterTest : public SoundTest
{
protected:
    // Reads the stored fields into the filter as a load does: the stored
    // data, the clamps, the awake (which pushes the parameters).
    static void Load(Object& object, StoredFields stored)
    {
        SafeReadStored(stored, object);
        object.CheckConsistency();
        object.AwakeAfterLoad(kDidLoadFromFile);
    }
    static float Parameter(AudioFilter& filter, int index)
    {
        // Returned unchanged when there is no unit or the read fails, so that the comparison in
        // the caller fails too.
        float value = -12345.0f;
        // EXPECT and not ASSERT, as a gtest ASSERT cannot be used in a function that returns a
        // value; the check for null below is therefore needed as well.
        EXPECT_NE(filter.GetDSP(), nullptr);
        if (filter.GetDSP())
            filter.GetDSP()->getParameter(index, &value, nullptr, 0);
        return value;
    }
    // One game frame: the manager's update, then the given number of blocks mixed, then the
    // sounds' update.
    void Frame(unsigned blocks = 1)
    {
        manager->Update();
        manager->GetFMODSystem()->advanceClock(blocks);
        sounds->Update();
    }
    // A 2D source playing the signal once on a game object with a listener,
    // the filter added first; the left channel of what it played.
    template<class Filter>
    std::vector<float> Heard(const std::vector<float>& signal, const std::function<void(Filter&)>& setUp,
                             unsigned blocks)
    {
        Kyvex::GameObject& speaker = NewGameObject("Speaker");
        Add<AudioListener>(speaker);
        // The filter is set up before the source exists, so the sound passes through finished
        // parameters from its first sample.
        setUp(Add<Filter>(speaker));
        AudioSource& source = AddSource(speaker, &NewWavClip("signal.wav", kTestRate, signal));
        source.Play();
        Frame();
        // The clock counts the frames mixed so far, which is the index in the WAV where the
        // returned part begins. Four further blocks thus give 4 x 1024 = 4096 samples.
        const uint64_t from = manager->GetDSPClock();
        Frame(blocks);
        const std::vector<float> left = ChannelOf(ReadFloatWav(Temp("out.wav")), 2, 0);
        return std::vector<float>(left.begin() + long(from), left.end());
    }
};

TEST_F(AudioFilterTest, EveryStoredFieldReachesItsUnitsParameter)
{
    using F = StoredField;
    struct Case
    {
        const char* name;
        std::function<AudioFilter&(Kyvex::GameObject&)> add;
        // Fields left out keep the component's own values.
        std::vector<StoredField> stored;
        // Unit parameter index and expected value.
        std::vector<std::pair<int, float>> parameters;
    };
    // The field order and the parameter order differ, so each index is spelled out. The echo
    // stores its wet mix before the dry mix, but the unit has them at 4 and 3, with 0 expected at
    // 2. The low-pass lists only its resonance, as its cutoff comes from a curve. The reverb's
    // rolloff is stored but has no parameter listed.
    const Case cases[] = {
        {"chorus", [&](Kyvex::GameObject& o) -> AudioFilter& { return Add<AudioChorusFilter>(o); },
         {{"m_DryMix", 0.1}, {"m_WetMix1", 0.2}, {"m_WetMix2", 0.3}, {"m_WetMix3", 0.4}, {"m_Delay", 50},
          {"m_Rate", 2}, {"m_Depth", 0.6}},
         {{0, 0.1f}, {1, 0.2f}, {2, 0.3f}, {3, 0.4f}, {4, 50.0f}, {5, 2.0f}, {6, 0.6f}}},
        {"distortion", [&](Kyvex::GameObject& o) -> AudioFilter& { return Add<AudioDistortionFilter>(o); },
         {{"m_DistortionLevel", 0.7}},
         {{0, 0.7f}}},
        {"echo", [&](Kyvex::GameObject& o) -> AudioFilter& { return Add<AudioEchoFilter>(o); },
         {{"m_Delay", 700, F::kUnsigned}, {"m_DecayRatio", 0.3}, {"m_WetMix", 0.6}, {"m_DryMix", 0.2}},
         {{0, 700.0f}, {1, 0.3f}, {2, 0.0f}, {3, 0.2f}, {4, 0.6f}}},
        {"high-pass", [&](Kyvex::GameObject& o) -> AudioFilter& { return Add<AudioHighPassFilter>(o); },
         {{"m_CutoffFrequency", 800}, {"m_HighpassResonanceQ", 3}},
         {{0, 800.0f}, {1, 3.0f}}},
        {"low-pass", [&](Kyvex::GameObject& o) -> AudioFilter& { return Add<AudioLowPassFilter>(o); },
         {{"m_LowpassResonanceQ", 4}},
         {{1, 4.0f}}},
        {"reverb", [&](Kyvex::GameObject& o) -> AudioFilter& { return Add<AudioReverbFilter>(o); },
         {{"m_DryLevel", -100}, {"m_Room", -200}, {"m_RoomHF", -300}, {"m_RoomRolloff", -5}, {"m_DecayTime", 2},
          {"m_DecayHFRatio", 0.7}, {"m_ReflectionsLevel", -400}, {"m_ReverbLevel", -500}, {"m_ReverbDelay", 0.02},
          {"m_Diffusion", 50}, {"m_Density", 60}, {"m_HFReference", 4000}, {"m_RoomLF", -600},
          {"m_LFReference", 300}, {"m_ReflectionsDelay", 0.05}, {"m_ReverbPreset", 27, F::kInt}},
         {{0, -100.0f}, {1, -200.0f}, {2, -300.0f}, {3, 2.0f}, {4, 0.7f}, {5, -400.0f}, {6, 0.05f}, {7, -500.0f},
          {8, 0.02f}, {9, 50.0f}, {10, 60.0f}, {11, 4000.0f}, {12, -600.0f}, {13, 300.0f}}},
    };
    for (const Case& c : cases)
    {
        // A new game object for each case keeps the filters out of each other's chains.
        AudioFilter& filter = c.add(NewGameObject(c.name));
        Load(filter, StoredFields{c.stored});
        for (const auto& [index, value] : c.parameters)
            EXPECT_FLOAT_EQ(Parameter(filter, index), value) << c.name << " parameter " << index;
    }
}

TEST_F(AudioFilterTest, AnEchoDelayIsClampedAsASignedNumber)
{
    // The range is 10 to 5000. The stored -5 is read as 4294967291, which an unsigned clamp would
    // bring down to 5000; the expected 10 shows that the value is compared as signed.
    const struct
    {
        int64_t stored;
        uint32_t loaded;
    } cases[] = {{3, 10}, {9000, 5000}, {-5, 10}, {700, 700}};
    for (const auto& c : cases)
    {
        AudioEchoFilter& echo = Add<AudioEchoFilter>(NewGameObject("Echo"));
        Load(echo, StoredFields{{{"m_Delay", double(c.stored), StoredField::kUnsigned}}});
        EXPECT_EQ(echo.GetDelay(), c.loaded) << c.stored;
    }
}

// A stored low-pass filter of the running layout.
struct StoredLowPass
{
    // Tests of older data lower this before reading.
    int version = 3;
    float q = 1.0f;
    AnimationCurve curve{kMemAudio};

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(q, "m_LowpassResonanceQ");
        transfer.Transfer(curve, "lowpassLevelCustomCurve");
    }
};

TEST_F(AudioFilterTest, ALowPassWithoutKeysGetsTheDefaultKey)
{
    Kyvex::GameObject& speaker = NewGameObject("Speaker");
    Add<AudioListener>(speaker);
    AudioLowPassFilter& filter = Add<AudioLowPassFilter>(speaker);
    // Stored with an empty curve.
    StoredLowPass stored;
    SafeReadStored(stored, filter);
    // Reading alone adds no key; the empty curve is filled in by CheckConsistency.
    EXPECT_EQ(filter.GetCustomCutoffCurve().GetKeyCount(), 0);
    filter.CheckConsistency();
    ASSERT_EQ(filter.GetCustomCutoffCurve().GetKeyCount(), 1);
    EXPECT_FLOAT_EQ(filter.GetCustomCutoffCurve().GetKey(0).value, 0.77272725f);
    // The label of the key array must be the usual one for arrays, though the stored curve was
    // made with kMemAudio.
    EXPECT_EQ(filter.GetCustomCutoffCurve().GetKeys().get_memory_label(), kMemDynamicArray);
    AudioSource& source = AddSource(speaker, &NewWavClip("dc.wav", kTestRate, Constant(0.5f, kTestRate)));
    source.Play();
    Frame();
    // The cutoff is 22000 - 21990 x level, so the default key gives 22000 - 21990 x 0.77272725,
    // about 5007.7 Hz.
    EXPECT_NEAR(Parameter(filter, 0), 5008.0f, 1.0f);
}

// Data of version 2 kept the keys in distance units; they become fractions
// of the source's maximum distance, once.
TEST_F(AudioFilterTest, Version2LowPassKeysAreDividedByTheMaximumDistanceOnce)
{
    Kyvex::GameObject& speaker = NewGameObject("Old");
    AudioSource& source = AddSource(speaker);
    // Set before the awake, since the upgrade divides by the distance of the source on the same
    // game object.
    source.SetMaxDistance(500.0f);
    AudioLowPassFilter& filter = Add<AudioLowPassFilter>(speaker);
    StoredLowPass stored;
    stored.version = 2;
    // Dividing the time by 500 turns 250 into 0.5. The slopes are values per unit of time, so they
    // are multiplied instead: 0.002 becomes 1 and 0.004 becomes 2.
    stored.curve.AddKey(Keyframe(250.0f, 0.5f, 0.002f, 0.004f));
    SafeReadStored(stored, filter);
    filter.CheckConsistency();
    filter.AwakeAfterLoad(kDidLoadFromFile);
    // A second awake must not convert again, which would bring the time down to 0.001.
    filter.AwakeAfterLoad(kDidLoadFromFile);
    ASSERT_EQ(filter.GetCustomCutoffCurve().GetKeyCount(), 1);
    const Keyframe& key = filter.GetCustomCutoffCurve().GetKey(0);
    EXPECT_FLOAT_EQ(key.time, 0.5f);
    EXPECT_FLOAT_EQ(key.inSlope, 1.0f);
    EXPECT_FLOAT_EQ(key.outSlope, 2.0f);
}

TEST_F(AudioFilterTest, DisablingBypassesTheUnitInTheChainAndEnablingPushesTheParametersFirst)
{
    Kyvex::GameObject& speaker = NewGameObject("Speaker");
    AudioHighPassFilter& filter = Add<AudioHighPassFilter>(speaker);
    Load(filter, StoredFields{{{"m_CutoffFrequency", 800}, {"m_HighpassResonanceQ", 2}}});
    AudioSource& source = AddSource(speaker, &NewWavClip("dc.wav", kTestRate, Constant(0.5f, kTestRate)));
    source.Play();
    Frame();
    ksound::DSP* unit = filter.GetDSP();
    ASSERT_NE(unit, nullptr);
    int outputs = 0;
    unit->getNumOutputs(&outputs);
    // One output means that the unit is connected, the state against which the check after
    // disabling is made.
    ASSERT_EQ(outputs, 1);

    filter.SetEnabled(false);
    bool bypass = false;
    unit->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    unit->getNumOutputs(&outputs);
    EXPECT_EQ(outputs, 1) << "still in the chain";
    // Disabling keeps the same unit, so the pointer taken above can still be used below.
    EXPECT_EQ(filter.GetDSP(), unit);

    // Something changed the unit meanwhile: enabling sends the filter's own values again.
    unit->setParameter(0, 4000.0f);
    unit->setParameter(1, 9.0f);
    filter.SetEnabled(true);
    unit->getBypass(&bypass);
    EXPECT_FALSE(bypass);
    EXPECT_FLOAT_EQ(Parameter(filter, 0), 800.0f);
    EXPECT_FLOAT_EQ(Parameter(filter, 1), 2.0f);
}

// The system's units go with it: a filter in no chain still had one.
TEST_F(AudioFilterTest, ClosingTheSoundSystemReleasesEveryFiltersUnit)
{
    AudioEchoFilter& lone = Add<AudioEchoFilter>(NewGameObject("Lone"));
    ASSERT_NE(lone.GetDSP(), nullptr);
    manager->CloseSoundSystem();
    // The filter has to forget its unit when the system takes it away, or it would keep a dangling
    // pointer.
    EXPECT_EQ(lone.GetDSP(), nullptr);
    ASSERT_TRUE(manager->InitSoundSystem());
    EXPECT_NE(lone.GetOrCreateDSP(), nullptr) << "a new unit when next asked";
    // The new unit already carries the filter's delay, here 500, without another load.
    EXPECT_FLOAT_EQ(Parameter(lone, 0), 500.0f);
}

TEST_F(AudioFilterTest, TwoPoleFiltersShapeTheSoundInTheWavOutput)
{
    // 22000 - 21990 c = 500 Hz
    const float lowPassLevel = (22000.0f - 500.0f) / 21990.0f;
    const struct
    {
        // A two-pole filter falls by about the square of the frequency ratio beyond its cutoff.
        // For the low-pass, 5000 Hz is ten times the cutoff, so about 1/100 is left, below 0.03.
        // For the high-pass, 100 Hz is a fifth of it, so about 1/25 is left, below 0.08. Tones
        // well inside the pass band stay within a tenth of their level.
        bool lowPass;
        double frequency;
        double lowest, highest;   // output RMS over the tone's
    } cases[] = {{true, 100.0, 0.9, 1.1}, {true, 5000.0, 0.0, 0.03},
                 {false, 5000.0, 0.9, 1.1}, {false, 100.0, 0.0, 0.08}};
    for (const auto& c : cases)
    {
        const std::vector<float> tone = Sine(c.frequency, kTestRate, kTestRate);
        std::vector<float> heard;
        if (c.lowPass)
            heard = Heard<AudioLowPassFilter>(tone, [&](AudioLowPassFilter& filter) {
                // A curve with one key has the same value everywhere, so the distance to the
                // listener does not matter.
                const Keyframe key(0.0f, lowPassLevel);
                filter.GetCustomCutoffCurve().Assign(&key, &key + 1);
            }, 20);
        else
            heard = Heard<AudioHighPassFilter>(tone, [&](AudioHighPassFilter& filter) {
                Load(filter, StoredFields{{{"m_CutoffFrequency", 500}, {"m_HighpassResonanceQ", 1}}});
            }, 20);
        // Measuring starts at sample 4800, 0.1 s in at 48 kHz, to leave out the filter's settling
        // at the start of the tone.
        const double ratio = Rms(heard, 4800, 19000) / Rms(tone, 4800, 19000);
        EXPECT_GE(ratio, c.lowest) << c.lowPass << " " << c.frequency;
        EXPECT_LE(ratio, c.highest) << c.lowPass << " " << c.frequency;
        // Each case needs its own manager and a WAV that holds only its sound. The last SetUp is
        // matched by the TearDown that gtest runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(AudioFilterTest, AnEchoRepeatsAnImpulseAfterItsDelayScaledByItsDecay)
{
    std::vector<float> impulse(4800, 0.0f);
    // A single sample, so that everything heard later can only be a repeat.
    impulse[100] = 0.5f;
    const std::vector<float> heard = Heard<AudioEchoFilter>(impulse, [&](AudioEchoFilter& echo) {
        // With the wet and dry mix both at 1, the impulse and its repeats come through at full
        // level and only the decay separates them.
        Load(echo, StoredFields{{{"m_Delay", 20, StoredField::kUnsigned}, {"m_DecayRatio", 0.5},
                                 {"m_WetMix", 1}, {"m_DryMix", 1}}});
    }, 4);
    const size_t first = FirstNonZero(heard);
    // Keeps the reads below inside the buffer, and stops the test if the impulse came too late for
    // two repeats to fit.
    ASSERT_LT(first + 1920, heard.size());
    const float level = heard[first];
    // Against a level near zero the following checks would pass for silence too.
    EXPECT_GT(level, 0.1f);
    EXPECT_NEAR(heard[first + 960], level * 0.5f, 1e-5f);    // 20 ms at 48 kHz
    // The second repeat has decayed twice: 0.5 x 0.5 = 0.25.
    EXPECT_NEAR(heard[first + 1920], level * 0.25f, 1e-5f);
    // Halfway to the first repeat there must be silence, which rules out a shorter delay that also
    // happens to fit the other checks.
    EXPECT_NEAR(heard[first + 480], 0.0f, 1e-6f);
}
} // namespace

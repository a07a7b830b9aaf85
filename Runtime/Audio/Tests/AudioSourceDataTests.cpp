#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/SoundTestSupport.h"
#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"

namespace
{
using Entry = AudioLogRecorder::Entry;
using AudioSourceDataTest = SoundTest;

// Stored sources of the older layouts, with only the fields they carry.
struct StoredSourceVersion1
{
    float volume = 1.0f;
    float minVolume = 0.0f;
    float maxVolume = 1.0f;
    float rolloffFactor = 1.0f;
    bool loop = true;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(minVolume, "m_MinVolume");
        transfer.Transfer(maxVolume, "m_MaxVolume");
        transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        transfer.Transfer(loop, "Loop");
    }
};

struct StoredSourceWithCurves
{
    int version = 2;
    float maxDistance = 500.0f;
    AnimationCurve rolloff;
    AnimationCurve spatialBlend;
    bool storesSpatialBlend = true;
    AnimationCurve reverbMix;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(maxDistance, "MaxDistance");
        transfer.Transfer(rolloff, "rolloffCustomCurve");
        if (storesSpatialBlend)
            transfer.Transfer(spatialBlend, "panLevelCustomCurve");
        transfer.Transfer(reverbMix, "reverbZoneMixCustomCurve");
    }
};

TEST_F(AudioSourceDataTest, Version2CurvesBecomeFractionsOfTheMaximumDistance)
{
    StoredSourceWithCurves stored;
    stored.rolloff.AddKey(Keyframe(250.0f, 0.5f, -0.002f, -0.004f));
    stored.reverbMix.AddKey(Keyframe(250.0f, 1.0f));
    stored.reverbMix.AddKey(Keyframe(400.0f, 0.5f));
    AudioSource& source = AddSource(NewGameObject("Old"));
    SafeReadStored(stored, source);
    ASSERT_EQ(source.GetRolloffCurve().GetKeyCount(), 1);
    const Keyframe& key = source.GetRolloffCurve().GetKey(0);
    EXPECT_FLOAT_EQ(key.time, 0.5f);
    EXPECT_FLOAT_EQ(key.inSlope, -1.0f);    // 500 times steeper
    EXPECT_FLOAT_EQ(key.outSlope, -2.0f);
    // The reverb mix kept its times.
    EXPECT_FLOAT_EQ(source.GetReverbZoneMixCurve().GetKey(0).time, 250.0f);
    EXPECT_FALSE(source.IsRolloffCurveInDistance());
    // A component's curves keep their keys as plain arrays, also after a read.
    for (AnimationCurve* curve : {&source.GetRolloffCurve(), &source.GetSpatialBlendCurve(), &source.GetSpreadCurve(),
                                  &source.GetReverbZoneMixCurve()})
        EXPECT_EQ(curve->GetKeys().get_memory_label(), kMemDynamicArray);
}

TEST_F(AudioSourceDataTest, AVersion1RolloffBecomesACurveReadAtTheDistance)
{
    StoredSourceVersion1 stored;
    AudioSource& source = AddSource(NewGameObject("Oldest"));
    SafeReadStored(stored, source);
    EXPECT_EQ(source.GetRolloffMode(), AudioSource::kRolloffCustom);
    EXPECT_TRUE(source.GetLoop());
    const AnimationCurve& curve = source.GetRolloffCurve();
    std::vector<float> times;
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        times.push_back(curve.GetKey(i).time);
    std::vector<float> expected = {0.0f};
    for (float d = 0.1f; d < 500.0f; d *= 2.0f)
        expected.push_back(d);
    expected.push_back(500.0f);
    EXPECT_EQ(times, expected);
    EXPECT_FLOAT_EQ(times[3], 0.4f);
    EXPECT_EQ(curve.GetKey(0).inSlope, 0.0f);
    EXPECT_EQ(curve.GetKey(curve.GetKeyCount() - 1).outSlope, 0.0f);
    // 1 / distance beyond 1 unit, full volume within: read where it was written.
    EXPECT_TRUE(source.IsRolloffCurveInDistance());
    EXPECT_FLOAT_EQ(source.ComputeRolloffGain(0.4f), 1.0f);
    EXPECT_NEAR(source.ComputeRolloffGain(204.8f), 1.0f / 204.8f, 1e-6);
    EXPECT_NEAR(source.ComputeRolloffGain(500.0f), 1.0f / 500.0f, 1e-6);
}

// A copy of a converted source (a script's Instantiate) rolls off like the
// original: its curve keeps being read at the distance.
TEST_F(AudioSourceDataTest, ACopyOfAVersion1SourceRollsOffLikeTheOriginal)
{
    StoredSourceVersion1 stored;
    AudioSource& source = AddSource(NewGameObject("Oldest"));
    SafeReadStored(stored, source);
    auto* copy = static_cast<AudioSource*>(CloneObject(source));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsRolloffCurveInDistance());
    for (float distance : {0.4f, 10.0f, 204.8f})
        EXPECT_FLOAT_EQ(copy->ComputeRolloffGain(distance), source.ComputeRolloffGain(distance)) << distance;
    DestroyGameObjectHierarchy(*copy->GetGameObject());
}

// Sources stored before the spatial blend existed were 3D only for clips
// made for 3D.
TEST_F(AudioSourceDataTest, AnOldSourceOfA2DClipBecomes2D)
{
    for (bool legacy3D : {false, true})
    {
        StoredSourceWithCurves stored;
        stored.version = 3;
        stored.spatialBlend.AddKey(Keyframe(0.0f, 1.0f));
        stored.reverbMix.AddKey(Keyframe(0.0f, 1.0f));
        AudioClip& clip = NewWavClip("clip.wav", kTestRate, Constant(0.5f, 480));
        clip.SetLegacy3D(legacy3D);
        AudioSource& source = AddSource(NewGameObject("Upgraded"), &clip);
        SafeReadStored(stored, source);
        source.SetClip(&clip);
        source.CheckConsistency();
        const float kept = legacy3D ? 1.0f : 0.0f;
        EXPECT_EQ(source.GetSpatialBlendCurve().GetKey(0).value, kept) << legacy3D;
        EXPECT_EQ(source.GetReverbZoneMixCurve().GetKey(0).value, kept) << legacy3D;
    }
}

// A record that carries no spatial blend was placed in 3D when its clip was
// made for 3D (so it fades with distance), and plays 2D otherwise.
TEST_F(AudioSourceDataTest, AnOldSourceWithoutASpatialBlendIs3DForA3DClip)
{
    const struct
    {
        const char* name;
        bool version1, legacy3D;
        float blend;
    } cases[] = {{"version 1, 3D clip", true, true, 1.0f},
                 {"version 1, 2D clip", true, false, 0.0f},
                 {"version 3 without a blend, 3D clip", false, true, 1.0f},
                 {"version 3 without a blend, 2D clip", false, false, 0.0f}};
    for (const auto& c : cases)
    {
        AudioClip& clip = NewWavClip("clip.wav", kTestRate, Constant(0.5f, 480));
        clip.SetLegacy3D(c.legacy3D);
        AudioSource& source = AddSource(NewGameObject("Old"), &clip);
        if (c.version1)
        {
            StoredSourceVersion1 stored;
            SafeReadStored(stored, source);
        }
        else
        {
            StoredSourceWithCurves stored;
            stored.version = 3;
            stored.storesSpatialBlend = false;
            SafeReadStored(stored, source);
        }
        source.SetClip(&clip);
        source.CheckConsistency();
        ASSERT_EQ(source.GetSpatialBlendCurve().GetKeyCount(), 1) << c.name;
        EXPECT_EQ(source.GetSpatialBlendCurve().GetKey(0).value, c.blend) << c.name;
        EXPECT_EQ(source.GetReverbZoneMixCurve().GetKey(0).value, c.blend) << c.name;
    }
}

TEST_F(AudioSourceDataTest, StoredValuesAreClampedAndCurvesGetTheirDefaults)
{
    AudioSource& source = AddSource(NewGameObject("Clamped"));
    source.ResetToDefaults();
    EXPECT_EQ(source.GetVolume(), 1.0f);
    EXPECT_EQ(source.GetPriority(), 128);
    EXPECT_EQ(source.GetMaxDistance(), 500.0f);
    EXPECT_TRUE(source.GetPlayOnAwake());
    const struct
    {
        AnimationCurve& curve;
        std::vector<std::pair<float, float>> keys;
    } defaults[] = {{source.GetRolloffCurve(), {{0.0f, 1.0f}, {1.0f, 0.0f}}},
                    {source.GetSpatialBlendCurve(), {{0.0f, 0.0f}}},
                    {source.GetSpreadCurve(), {{0.0f, 0.0f}}},
                    {source.GetReverbZoneMixCurve(), {{0.0f, 1.0f}}}};
    for (const auto& d : defaults)
    {
        std::vector<std::pair<float, float>> keys;
        for (int i = 0; i < d.curve.GetKeyCount(); ++i)
            keys.emplace_back(d.curve.GetKey(i).time, d.curve.GetKey(i).value);
        EXPECT_EQ(keys, d.keys);
    }
    // One-key curves hold values within range.
    source.GetSpatialBlendCurve().AddKey(Keyframe(0.5f, 3.0f));
    source.GetSpatialBlendCurve().RemoveKeys(0, 1);
    source.GetReverbZoneMixCurve().RemoveKeys(0, 1);
    source.GetReverbZoneMixCurve().AddKey(Keyframe(0.0f, 2.0f));
    source.CheckConsistency();
    EXPECT_EQ(source.GetSpatialBlendCurve().GetKey(0).value, 1.0f);
    EXPECT_EQ(source.GetReverbZoneMixCurve().GetKey(0).value, 1.1f);

    EXPECT_EQ(FindRunningField(source, "m_PlayOnAwake").metaFlags & 2048u, 2048u);
    EXPECT_EQ(FindRunningField(source, "OutputAudioMixerGroup").type, "PPtr<AudioMixerGroup>");
    EXPECT_EQ(FindRunningField(source, "rolloffCustomCurve").type, "AnimationCurve");
    EXPECT_EQ(FindRunningField(source, "BypassReverbZones").type, "bool");
}

TEST_F(AudioSourceDataTest, SettersClampWhatTheyAreGiven)
{
    AudioSource& source = AddSource(NewGameObject("Setters"));
    source.SetVolume(2.0f);
    source.SetPriority(-3);
    source.SetDopplerLevel(9.0f);
    source.SetMinDistance(-1.0f);
    EXPECT_EQ(source.GetVolume(), 1.0f);
    EXPECT_EQ(source.GetPriority(), 0);
    EXPECT_EQ(source.GetDopplerLevel(), 5.0f);
    EXPECT_EQ(source.GetMinDistance(), 0.0f);
    source.SetMinDistance(5.0f);
    source.SetMaxDistance(2.0f);
    EXPECT_EQ(source.GetMaxDistance(), 5.0f);
}

TEST_F(AudioSourceDataTest, PitchesThatCannotPlayAreRefused)
{
    const std::string kNegative = "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is "
                                  "only supported for AudioClips which are stored in an uncompressed format or will be "
                                  "decompressed at load time.";
    struct Case
    {
        const char* name;
        float pitch;
        int loadType, compression;
        float stored;
        const char* warning;
    } const cases[] = {
        {"compressed and streamed", -1.0f, SampleClip::kStreaming, 1, 1.0f, kNegative.c_str()},
        {"decompressed at load", -1.0f, SampleClip::kDecompressOnLoad, 1, -1.0f, nullptr},
        {"uncompressed", -1.0f, SampleClip::kCompressedInMemory, 0, -1.0f, nullptr},
        {"infinite", std::numeric_limits<float>::infinity(), SampleClip::kDecompressOnLoad, 0, 1.0f,
         "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"},
        {"not a number", std::nanf(""), SampleClip::kDecompressOnLoad, 0, 1.0f,
         "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        AudioClip& clip = NewClip(StreamedResource(), kTestRate, 1, 1.0f);
        clip.SetFormat(kTestRate, 1, 1.0f, c.compression);
        clip.SetLoading(c.loadType, 0, true, false);
        AudioSource& source = AddSource(NewGameObject(c.name), &clip);
        source.SetPitch(c.pitch);
        EXPECT_EQ(source.GetPitch(), c.stored) << c.name;
        const std::vector<Entry> expected =
            c.warning ? std::vector<Entry>{{c.warning, kLogTypeWarning}} : std::vector<Entry>();
        EXPECT_EQ(log.Entries(), expected) << c.name;
    }
}
} // namespace

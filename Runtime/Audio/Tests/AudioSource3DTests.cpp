/*
 * Follows a source's distance, curves and movement into the values its channel gets and the sound
 * that is mixed. A playing test usually starts a source on the fixture's constant clip, runs
 * Frame, and reads back the channel's parameter buffer, the kit's own properties or the WAV
 * output. New 3D values travel with the manager's update or a direct UpdateAllChannels3D call, so
 * a changed curve shows up in the channel after one of these. Velocity is split further: a free
 * source is followed in the frame update, one on or below a rigid body in the fixed update.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Kits/Sound/TestHooks.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/SoundTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/TimeManager.h"

namespace
{
class AudioSource3DTest : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // A flat signal makes the measured level depend on gain alone, not on the place in the
        // clip, and four seconds outlast the few blocks mixed here.
        dc = &NewWavClip("dc.wav", kTestRate, Constant(0.5f, 4 * kTestRate));
    }
    // The audio manager's update (3D values, the kit's rolloff), the mixing,
    // the sound layer's update.
    void Frame(unsigned blocks = 1)
    {
        // Comes before the mixing so that the blocks are mixed with this frame's 3D values.
        // However many blocks are asked for, there is one update.
        manager->Update();
        manager->GetFMODSystem()->advanceClock(blocks);
        sounds->Update();
    }
    static void SetSingleKey(AnimationCurve& curve, float value)
    {
        // A curve with one key has the same value at every distance, which takes the distance out
        // of the checks.
        const Keyframe key(0.0f, value);
        curve.Assign(&key, &key + 1);
    }
    // Returns a reference into the main channel and not a copy, so it must not be used once that
    // channel is gone.
    static const SoundChannelInstance::ParameterBuffer& Sent(AudioSource& source)
    {
        return source.GetMainChannel()->GetParameterBuffer();
    }

    AudioClip* dc = nullptr;
};

TEST_F(AudioSource3DTest, TheRolloffModesGiveTheirGains)
{
    struct Case
    {
        const char* name;
        int mode;
        // With scale 2, minimum 1 and distance 2 the logarithmic gain is 1 / (1 + 2 * (2 - 1)) =
        // 1/3. Inside the minimum, with a minimum of 0, or in an unknown mode, the gain is 1.
        // Linear from 0 to 10 gives 0.5 at 5 and 0 beyond 10.
        float minDistance, maxDistance, rolloffScale, distance, gain;
    } const cases[] = {
        {"logarithmic, scale 2", AudioSource::kRolloffLogarithmic, 1, 500, 2, 2, 1.0f / 3.0f},
        {"logarithmic at 10", AudioSource::kRolloffLogarithmic, 1, 500, 1, 10, 0.1f},
        {"logarithmic inside", AudioSource::kRolloffLogarithmic, 1, 500, 2, 0.5f, 1.0f},
        {"logarithmic without minimum", AudioSource::kRolloffLogarithmic, 0, 500, 1, 10, 1.0f},
        {"linear, min = max", AudioSource::kRolloffLinear, 5, 5, 1, 3, 1.0f},
        {"linear, half way", AudioSource::kRolloffLinear, 0, 10, 1, 5, 0.5f},
        {"linear, beyond", AudioSource::kRolloffLinear, 0, 10, 1, 20, 0.0f},
        {"custom, half way", AudioSource::kRolloffCustom, 1, 100, 1, 50, 0.5f},
        {"unknown mode", 7, 1, 100, 1, 50, 1.0f},
    };
    AudioSource& source = AddSource(NewGameObject("Rolloff"));
    for (const Case& c : cases)
    {
        manager->m_RolloffScale = c.rolloffScale;
        source.SetRolloffMode(c.mode);
        source.SetMinDistance(c.minDistance);
        source.SetMaxDistance(c.maxDistance);
        EXPECT_NEAR(source.ComputeRolloffGain(c.distance), c.gain, 1e-6) << c.name;
    }
}

TEST_F(AudioSource3DTest, TheDistanceIsToTheListenerAndZeroWithoutOne)
{
    AudioSource& source = AddSource(NewGameObject("Far", Vector3f(0, 0, 10)), dc);
    EXPECT_EQ(source.GetAttenuation(), 1.0f);   // no listener: distance 0
    Add<AudioListener>(NewGameObject("Ear"));
    // With the listener at the origin the distance is 10, and the source's default rolloff gives
    // 1/10.
    EXPECT_NEAR(source.GetAttenuation(), 0.1f, 1e-6);
}

TEST_F(AudioSource3DTest, TheCurvesSetBlendSpreadPanAndTheReverbSend)
{
    struct Case
    {
        // Up to 1 the mix converts as 2000 * log10(mix): 0.5 gives -602, and 1e-8 would give
        // -16000 but stops at -10000. A mix of 1.1 gives 1000, far above the 83 of that formula,
        // so another scale applies over 1. Bypassing the zones sends the floor whatever the mix.
        float mix;
        bool bypassZones;
        int room;   // millibels
    } const cases[] = {{1.1f, false, 1000}, {0.5f, false, -602}, {0.0f, false, -10000},
                       {1e-8f, false, -10000}, {1.0f, true, -10000}};
    AudioSource& source = AddSource(NewGameObject("Shaped"), dc);
    SetSingleKey(source.GetSpatialBlendCurve(), 0.75f);
    SetSingleKey(source.GetSpreadCurve(), 0.25f);
    source.SetPan2D(3.0f);
    source.Play();
    Frame();
    const auto& sent = Sent(source);
    EXPECT_EQ(sent.panlevel, 0.75f);
    // The spread curve's 0.25 is a share of 360 degrees, and the pan of 3 is clamped to 1.
    EXPECT_EQ(sent.spread, 90.0f);
    EXPECT_EQ(sent.pan, 1.0f);
    for (const Case& c : cases)
    {
        SetSingleKey(source.GetReverbZoneMixCurve(), c.mix);
        source.SetBypassReverbZones(c.bypassZones);
        source.UpdateAllChannels3D();
        ksound::ReverbChannelProperties properties = {};
        source.GetMainChannel()->GetFMODChannel().getReverbProperties(&properties);
        EXPECT_EQ(properties.Room, c.room) << c.mix;
    }
}

TEST_F(AudioSource3DTest, AFailedPlacementIsReportedFromTheSourcesFileAndSkipped)
{
    AudioSource& source = AddSource(NewGameObject("Placed"), dc);
    source.Play();
    Frame();
    log.Clear();
    // Injected after a good frame and a cleared log, so the next update is what fails and what
    // logs.
    ksound::InjectFailure("Channel::set3DPanLevel", ksound::ERR_INVALID_HANDLE);
    source.UpdateAllChannels3D();
    const std::vector<std::string> texts = log.Texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
        // The line number and the kit's error text are left open, but the call's wording is
        // matched exactly, including the name spatialBlendLevel.
        return std::regex_match(text, std::regex(R"(Runtime/Audio/AudioSource\(\d+\) : Error executing )"
                                                 R"(channel->set3DPanLevel \(spatialBlendLevel\) \(.*\))"));
    })) << ::testing::PrintToString(texts);
    EXPECT_EQ(Sent(source).pan, 0.0f);   // the pan after it was still sent
}

TEST_F(AudioSource3DTest, ALowPassFilterFollowsTheDistance)
{
    Kyvex::GameObject& speaker = NewGameObject("Muffled", Vector3f(0, 0, 250));
    AudioLowPassFilter& filter = Add<AudioLowPassFilter>(speaker);
    AudioSource& source = AddSource(speaker, dc);
    Add<AudioListener>(NewGameObject("Ear"));
    source.Play();
    Frame();
    float cutoff = 0;
    ASSERT_NE(filter.GetDSP(), nullptr);
    filter.GetDSP()->getParameter(0, &cutoff, nullptr, 0);
    EXPECT_NEAR(cutoff, 22000.0f - 0.77272725f * 21990.0f, 0.01f);   // the default single key
    // Two keys with tangents of 1 form a straight line from 0 to 1. Distance 250 lies at 0.5 of
    // it, so the cutoff is 22000 - 10995 = 11005.
    const Keyframe keys[] = {Keyframe(0.0f, 0.0f, 1.0f, 1.0f), Keyframe(1.0f, 1.0f, 1.0f, 1.0f)};
    filter.GetCustomCutoffCurve().Assign(keys, keys + 2);
    source.UpdateAllChannels3D();
    filter.GetDSP()->getParameter(0, &cutoff, nullptr, 0);
    EXPECT_NEAR(cutoff, 22000.0f - 0.5f * 21990.0f, 0.5f);   // half of the maximum distance
}

// A logarithmic source ten times as far as its minimum distance is heard at
// a tenth; without spatial blend the distance is not heard at all.
TEST_F(AudioSource3DTest, TheWavOutputFollowsTheRolloff)
{
    Add<AudioListener>(NewGameObject("Ear"));
    struct Case
    {
        // Ratios are taken against a fully spatial source at distance 1, so whatever else scales
        // the output cancels out.
        float distance, blend, ratio;
    } const cases[] = {{10.0f, 1.0f, 0.1f}, {10.0f, 0.0f, 1.0f}, {0.5f, 1.0f, 1.0f}};
    auto rmsAt = [&](float distance, float blend) {
        AudioSource& source = AddSource(NewGameObject("Speaker", Vector3f(0, 0, distance)), dc);
        SetSingleKey(source.GetSpatialBlendCurve(), blend);
        source.Play();
        Frame();
        // The window opens after one mixed frame, which leaves the start of the sound out, and
        // covers the next four blocks of 1024 frames.
        const uint64_t from = manager->GetDSPClock();
        Frame(4);
        const double rms = Rms(ChannelOf(ReadFloatWav(Temp("out.wav")), 2, 0), from, from + 4 * 1024);
        // Stopped at once, or this source would be mixed into the next measurement.
        source.Stop(true);
        return rms;
    };
    const double near = rmsAt(1.0f, 1.0f);
    // Guards the divisions below: with a silent reference the ratios would mean nothing.
    ASSERT_GT(near, 0.1);
    for (const Case& c : cases)
        EXPECT_NEAR(rmsAt(c.distance, c.blend) / near, c.ratio, 0.01) << c.distance << " " << c.blend;
}

TEST_F(AudioSource3DTest, TheKitAsksTheSourceOfAChannelForItsGain)
{
    Add<AudioListener>(NewGameObject("Ear"));
    AudioSource& source = AddSource(NewGameObject("Far", Vector3f(0, 0, 4)), dc);
    source.Play();
    Frame();
    // The distance passed in is 123, but the gain is 1/4: the source uses its own distance to the
    // listener and ignores the argument.
    EXPECT_NEAR(AudioSource::KitRolloffCallback(&source.GetMainChannel()->GetFMODChannel(), 123.0f), 0.25f, 1e-6);
    SoundChannel loose = dc->CreateChannel(true, 0);   // no source owns it
    // Without an owning source there is no rolloff to ask, so the gain is 1 even at distance 4.
    EXPECT_EQ(AudioSource::KitRolloffCallback(&loose->GetFMODChannel(), 4.0f), 1.0f);
    EXPECT_EQ(AudioSource::KitRolloffCallback(nullptr, 4.0f), 1.0f);
}

TEST_F(AudioSource3DTest, TheVelocityComesFromTheBodyOrFromTheMovement)
{
    TimeManager& time = InstallTimeManager(true);   // 0.02 s frames
    FakePhysics physics;
    // Physics reports a speed along x while the body is moved along z, so the axis shows where a
    // velocity came from.
    physics.velocity = Vector3f(3, 0, 0);
    Kyvex::GameObject& body = NewGameObject("Body");
    Add<TestRigidbody>(body);
    AudioSource& onBody = AddSource(body, dc);
    Kyvex::GameObject& child = NewGameObject("Child");
    SetParent(child, body);
    AudioSource& belowBody = AddSource(child, dc);
    AudioSource& free = AddSource(NewGameObject("Free"), dc);
    for (AudioSource* source : {&onBody, &belowBody, &free})
        source->Play();
    // Gives the sources a position from which the next movement is measured.
    Frame();
    MoveTo(*free.GetGameObject(), Vector3f(0, 0.1f, 0));
    MoveTo(body, Vector3f(0, 0, 0.2f));
    manager->Update();   // a frame: only the free source follows it
    EXPECT_NEAR(Sent(free).vel.y, 0.1f / time.GetDeltaTime(), 1e-3);
    // The child moved along with its parent, but a source below a rigid body is not followed until
    // the fixed step.
    EXPECT_EQ(Sent(belowBody).vel.z, 0.0f);
    manager->FixedUpdate();   // a fixed step: the body and what is below it
    EXPECT_EQ(Sent(onBody).vel.x, 3.0f);
    // The child has no body of its own, so its speed comes from its movement: 0.2 in a 0.02 s step
    // is 10 units a second.
    EXPECT_NEAR(Sent(belowBody).vel.z, 0.2f / time.GetDeltaTime(), 1e-3);
}
} // namespace

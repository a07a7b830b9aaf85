#include <gtest/gtest.h>

#include <cstring>

#include "Kits/Sound/ChannelGroup.h"
#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioEffectPlugin.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/SoundTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"

namespace
{
using Entry = AudioLogRecorder::Entry;

class AudioSourcePlaybackTest : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        clip = &NewWavClip("long.wav", kTestRate, Constant(0.5f, 2 * kTestRate));
        beep = &NewWavClip("beep.wav", kTestRate, Constant(0.25f, kTestRate));
    }
    // The audio manager's update, the kit's mixing, the sound layer's update.
    void Frame(unsigned blocks = 1)
    {
        manager->Update();
        manager->GetFMODSystem()->advanceClock(blocks);
        sounds->Update();
    }
    static unsigned PositionOf(const SoundChannel& channel)
    {
        unsigned position = 0;
        channel->GetFMODChannel().getPosition(&position, ksound::TIMEUNIT_PCM);
        return position;
    }
    bool IsInPlayingList(AudioSource& source) { return source.GetPlayingNode().IsInList(); }

    AudioClip* clip = nullptr;
    AudioClip* beep = nullptr;
};

TEST_F(AudioSourcePlaybackTest, APausedSourceResumesAndAPlayingOneRestarts)
{
    AudioSource& source = AddSource(NewGameObject("Speaker"), clip);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());   // before any update
    Frame(4);
    const SoundChannel first = source.GetMainChannel();
    ASSERT_FALSE(first.IsEmpty());
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    Frame(4);
    const unsigned pausedAt = PositionOf(source.GetMainChannel());
    EXPECT_GT(pausedAt, 0u);
    source.Play();
    EXPECT_EQ(source.GetMainChannel().Get(), first.Get());   // resumed, not restarted
    EXPECT_EQ(PositionOf(source.GetMainChannel()), pausedAt);
    EXPECT_TRUE(source.IsPlaying());

    source.PlayOneShot(*beep, 1.0f);
    Frame();
    source.Play();
    Frame();
    EXPECT_TRUE(first.IsEmpty());   // playing: it started again on a new channel
    EXPECT_FALSE(source.GetMainChannel().IsEmpty());
    EXPECT_EQ(source.GetOneShotCount(), 1u);
    EXPECT_EQ(log.Texts(), std::vector<std::string>());
}

TEST_F(AudioSourcePlaybackTest, ADisabledSourceDoesNotPlay)
{
    AudioSource& source = AddSource(NewGameObject("Quiet"), clip);
    source.SetEnabled(false);
    source.Play();
    source.PlayOneShot(*beep, 1.0f);
    EXPECT_FALSE(source.IsPlaying());
    const Entry refused{"Can not play a disabled audio source", kLogTypeWarning};
    EXPECT_EQ(log.Entries(), (std::vector<Entry>{refused, refused}));
}

TEST_F(AudioSourcePlaybackTest, AOneShotPlaysAtOnceAtItsVolumeScale)
{
    AudioSource& source = AddSource(NewGameObject("Shots"));
    source.SetVolume(0.8f);
    source.PlayOneShot(*beep, 0.5f);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_TRUE(IsInPlayingList(source));
    Frame();
    const std::vector<float> left = ChannelOf(ReadFloatWav(Temp("out.wav")), 2, 0);
    ASSERT_GT(left.size(), 100u);
    EXPECT_NEAR(left[100], 0.25f * 0.8f * 0.5f, 1e-4);   // the clip's 16 bits
}

// Stop and disable take the one-shots with them and leave the manager's
// lists; a source destroyed with one-shots going leaves nothing behind.
TEST_F(AudioSourcePlaybackTest, StoppingEndsTheOneShotsAndLeavesTheLists)
{
    AudioSource& source = AddSource(NewGameObject("Burst"), clip);
    source.Play();
    source.PlayOneShot(*beep, 1.0f);
    source.PlayOneShot(*beep, 1.0f);
    Frame();
    ASSERT_EQ(source.GetOneShotCount(), 2u);
    source.Stop(true);
    EXPECT_EQ(source.GetOneShotCount(), 0u);
    EXPECT_FALSE(IsInPlayingList(source));
    EXPECT_FALSE(source.IsPlaying());

    source.PlayOneShot(*beep, 1.0f);
    source.SetEnabled(false);
    EXPECT_EQ(source.GetOneShotCount(), 0u);
    EXPECT_FALSE(IsInPlayingList(source));

    source.SetEnabled(true);
    source.PlayOneShot(*beep, 1.0f);
    source.Stop(false);   // one-shots go on; the source stays in the list
    EXPECT_TRUE(IsInPlayingList(source));
    DestroyObjectWithChecks(&source);
    Frame(2);
    Frame(2);
    EXPECT_EQ(log.Texts(), std::vector<std::string>());
}

TEST_F(AudioSourcePlaybackTest, AnotherClipStopsThePlayTheSameDoesNot)
{
    AudioSource& source = AddSource(NewGameObject("Changer"), clip);
    source.Play();
    Frame();
    source.SetClip(clip);
    EXPECT_TRUE(source.IsPlaying());
    source.SetClip(beep);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.GetClip(), beep);
}

TEST_F(AudioSourcePlaybackTest, WithoutAClipOnlyAScriptFilterCouldPlay)
{
    Kyvex::GameObject& plain = NewGameObject("Plain");
    AudioSource& nothing = AddSource(plain);
    nothing.Play();
    EXPECT_EQ(log.Texts(), std::vector<std::string>());
    EXPECT_FALSE(nothing.IsPlaying());

    Kyvex::GameObject& filtered = NewGameObject("Filtered");
    Add<AudioLowPassFilter>(filtered);
    AudioSource& source = AddSource(filtered);
    log.Clear();
    source.Play();
    EXPECT_EQ(log.Entries(), (std::vector<Entry>{{"Only custom filters can be played. Please add a custom filter or an "
                                                  "audioclip to the audiosource (Filtered).",
                                                  kLogTypeWarning}}));
}

TEST_F(AudioSourcePlaybackTest, TheGroupsFeedTheTargetTheFlagsChoose)
{
    struct Case
    {
        bool bypassEffects, bypassListenerEffects, ignoreListenerVolume;
        ksound::ChannelGroup* (AudioManager::*target)() const;
    } const cases[] = {
        {false, false, false, &AudioManager::GetChannelGroup_FX_UseVolume},
        {false, false, true, &AudioManager::GetChannelGroup_FX_IgnoreVolume},
        {false, true, false, &AudioManager::GetChannelGroup_NoFX_UseVolume},
        {true, true, true, &AudioManager::GetChannelGroup_NoFX_IgnoreVolume},
    };
    for (const Case& c : cases)
    {
        AudioSource& source = AddSource(NewGameObject("Routed"), clip);
        source.SetBypassEffects(c.bypassEffects);
        source.SetBypassListenerEffects(c.bypassListenerEffects);
        source.SetIgnoreListenerVolume(c.ignoreListenerVolume);
        source.Play();
        ksound::ChannelGroup* target = (manager->*c.target)();
        ksound::ChannelGroup* parent = nullptr;
        source.GetDryGroup()->getParentGroup(&parent);
        EXPECT_EQ(parent, c.bypassEffects ? target : source.GetWetGroup()) << c.bypassEffects;
        if (!c.bypassEffects)
        {
            source.GetWetGroup()->getParentGroup(&parent);
            EXPECT_EQ(parent, target);
        }
        ksound::ChannelGroup* group = nullptr;
        source.GetMainChannel()->GetFMODChannel().getChannelGroup(&group);
        EXPECT_EQ(group, source.GetDryGroup());
    }
}

// A spatializer from the native plug-ins: the one named in the settings.
AudioEffectDefinition MakeDefinition(const char* name, uint64_t flags)
{
    AudioEffectDefinition definition = {};
    definition.recordSize = sizeof definition;
    definition.parameterDefinitionSize = sizeof(AudioEffectParameterDefinition);
    definition.flags = flags;
    std::strncpy(definition.name, name, sizeof definition.name - 1);
    return definition;
}

AudioEffectDefinition gSpatializer = MakeDefinition("Ear Model", kAudioEffectSpatializer);
AudioEffectDefinition gNearName = MakeDefinition("Ear Model 2", kAudioEffectSpatializer);
AudioEffectDefinition* gOffered[] = {&gNearName, &gSpatializer};

TEST_F(AudioSourcePlaybackTest, ASpatializingSourceUsesTheConfiguredPlugin)
{
    AudioSource& unset = AddSource(NewGameObject("Unset"), clip);
    unset.SetSpatialize(true);
    EXPECT_EQ(log.Entries(), (std::vector<Entry>{{"Failed to initialize spatializer. No plugin has been selected. "
                                                  "Please check that the project audio settings and the plugin "
                                                  "importer settings have been set up correctly.",
                                                  kLogTypeWarning}}));
    SetNativeAudioPluginQuery(NativeAudioPluginQuery{[] { return 1; }, [](int, void** out) {
                                                         *out = gOffered;
                                                         return 2;
                                                     }});
    manager->m_SpatializerPlugin = "Ear Model";
    AudioSource& source = AddSource(NewGameObject("Spatial"), clip);
    source.SetSpatialize(true);
    ASSERT_NE(source.GetSpatializerDSP(), nullptr);
    ASSERT_NE(source.GetSpatializerData(), nullptr);
    EXPECT_EQ(manager->FindSpatializerPlugin()->GetDefinition().name, std::string("Ear Model"));
    source.Play();
    Frame();
    float level = -1.0f, spread = -1.0f;
    ksound::Channel& kit = source.GetMainChannel()->GetFMODChannel();
    kit.get3DPanLevel(&level);
    kit.get3DSpread(&spread);
    EXPECT_EQ(level, 0.0f);   // the spatializer places the sound
    EXPECT_EQ(spread, 180.0f);
    source.SetSpatialize(false);
    EXPECT_EQ(source.GetSpatializerDSP(), nullptr);
    SetNativeAudioPluginQuery(NativeAudioPluginQuery());
}
} // namespace

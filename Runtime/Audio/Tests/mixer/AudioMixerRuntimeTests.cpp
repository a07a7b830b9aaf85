// The mixer's runtime graph as the kit holds it, and its per-frame
// evaluation: transitions, overrides, bypass, only changed values, suspension.
#include <gtest/gtest.h>

#include <cmath>

#include "Kits/Sound/ChannelGroup.h"
#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/Tests/mixer/MixerTestSupport.h"

namespace
{
using Entry = AudioLogRecorder::Entry;

// A true result can only come from the kit; a call that writes nothing reads as not bypassed.
bool IsBypassed(ksound::DSP* dsp)
{
    bool bypass = false;
    dsp->getBypass(&bypass);
    return bypass;
}

int ChildCount(ksound::ChannelGroup* group)
{
    int count = 0;
    group->getNumGroups(&count);
    return count;
}

MixerDescription OneGroup()
{
    MixerDescription d;
    d.groups = {{"Master", -1, 0, 1}};
    d.snapshots = {{"Start", {0, 1}, {}}};
    return d;
}

class MixerRuntimeTest : public MixerTest
{
protected:
    // Runs one evaluation step directly, with a time step the test picks, so progress can be
    // worked out by hand. Constant and runtime are dereferenced, so the runtime must exist before
    // the call.
    void Update(AudioMixer& mixer, float deltaTime, float thresholdPower = 0.0f)
    {
        UpdateAudioMixerRuntime(*mixer.GetConstant(), *mixer.GetRuntime(), manager->GetFMODSystem(), deltaTime,
                                thresholdPower);
    }
};

TEST_F(MixerRuntimeTest, OneGroupIsTheMuteGroupAChannelGroupAndAMeter)
{
    ksound::ChannelGroup* kitMaster = manager->GetMasterChannelGroup();
    // Taken before the mixer exists, so the comparison after ReleaseRuntime shows that the runtime
    // took its own groups out of the kit.
    const int groupsBefore = ChildCount(kitMaster);
    AudioMixer& mixer = NewMixer(OneGroup());
    mixer.m_EnableSuspend = false;
    AudioMixerRuntime& runtime = Runtime(mixer);
    EXPECT_EQ(GroupName(runtime.muteGroup), "MuteGroup");
    bool muted = false;
    runtime.muteGroup->getMute(&muted);
    EXPECT_TRUE(muted);
    EXPECT_EQ(ChildCount(runtime.muteGroup), 0);   // connected at once to the manager's group
    ksound::ChannelGroup* parent = nullptr;
    runtime.groupChannelGroups[0]->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetChannelGroup_FX_UseVolume());
    EXPECT_EQ(GroupName(runtime.groupChannelGroups[0]), "Master");
    EXPECT_EQ(ChainNames(*runtime.groupChannelGroups[0]), std::vector<std::string>{"VUFader"});
    EXPECT_FALSE(IsBypassed(runtime.groupMeterUnits[0]));
    EXPECT_TRUE(IsActive(runtime.groupChannelGroups[0]));   // suspension off
    mixer.ReleaseRuntime();
    EXPECT_EQ(ChildCount(kitMaster), groupsBefore);
    EXPECT_EQ(ChildCount(manager->GetChannelGroup_FX_UseVolume()), 0);
}

TEST_F(MixerRuntimeTest, AMasterWithAnEmbeddedFaderGetsNoMeterAndIsMeasuredByTheFader)
{
    MixerDescription d = OneGroup();
    d.effects = {{kMixerEffectEmbeddedFader, 0}};
    AudioMixer& mixer = NewMixer(d);
    AudioMixerRuntime& runtime = Runtime(mixer);
    EXPECT_EQ(ChainNames(*runtime.groupChannelGroups[0]), std::vector<std::string>{"EmbeddedFader"});
    EXPECT_EQ(runtime.groupMeterUnits[0], nullptr);
    // Suspension (on by default) reads the fader's level, so the idle new
    // mixer is suspended by its first update.
    EXPECT_TRUE(runtime.faderStates[0].flags & kGroupFaderMeasureLevel);
    EXPECT_EQ(runtime.faderStates[0].suspendCountdown, -1);
    EXPECT_FALSE(IsActive(runtime.groupChannelGroups[0]));
}

TEST_F(MixerRuntimeTest, EffectsSitInTheirGroupsChainsInOrder)
{
    MixerDescription d = ThreeGroupMixer();
    // Effects refer to each other by their place in this list: 0 fader on A, 1 send on A into 3, 2
    // receive on the master, 3 Duck Volume on B, 4 echo on B, 5 plug-in on B, 6 send on the master
    // into 4, 7 fader on the master. Type 1001 is plug-in 1, "Missing", as 1000 is plug-in 0.
    d.effects = {{kMixerEffectEmbeddedFader, 1}, {kMixerEffectSend, 1, 6, 3}, {kMixerEffectReceive, 0},
                 {kMixerEffectDuckVolume, 2, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, {6}},
                 {6, 2, 6}, {1001, 2}, {kMixerEffectSend, 0, 6, 4}, {kMixerEffectEmbeddedFader, 0}};
    // The snapshots of ThreeGroupMixer hold values 0 to 5; this adds the value 6 that the sends,
    // the echo and the duck parameter share. A snapshot without it would be too short for index 6.
    for (auto& snapshot : d.snapshots)
        snapshot.values.push_back(0.0f);
    d.plugins = {"Known", "Missing"};
    d.sideChainBuffers = 2;
    AudioMixer& mixer = NewMixer(d);
    AudioMixerRuntime& runtime = Runtime(mixer);
    // A group whose embedded fader applies its gain has no meter, the master too.
    EXPECT_EQ(ChainNames(*runtime.groupChannelGroups[1]), (std::vector<std::string>{"Send", "EmbeddedFader"}));
    // The chain reads in the reverse of the list order: the receive is effect 2 and the fader
    // effect 7, yet the fader comes first. The send, effect 6, is absent because its target has no
    // side-chain.
    EXPECT_EQ(ChainNames(*runtime.groupChannelGroups[0]), (std::vector<std::string>{"EmbeddedFader", "Receive"}));
    EXPECT_EQ(runtime.groupMeterUnits[0], nullptr);
    EXPECT_EQ(ChainNames(*runtime.groupChannelGroups[2]), (std::vector<std::string>{"VUFader", "Echo", "Duck Volume"}));
    EXPECT_EQ(runtime.groupMeterUnits[1], nullptr);
    EXPECT_EQ(runtime.effectInstances[5].dsp, nullptr);   // the plug-in nobody registered
    EXPECT_EQ(runtime.effectInstances[6].dsp, nullptr);   // a send to an effect without a side-chain
    EXPECT_EQ(runtime.effectInstances[1].sideChainBuffer, runtime.effectInstances[3].sideChainBuffer);
    EXPECT_NE(runtime.effectInstances[2].sideChainBuffer, runtime.effectInstances[3].sideChainBuffer);
    EXPECT_NE(runtime.effectInstances[4].dryConnection, nullptr);   // the echo has a wet level
    EXPECT_EQ(runtime.effectInstances[1].dryConnection, nullptr);   // a send never has a dry path
    const Entry missing{"Audio effect Missing could not be found. Check that the project contains the correct "
                        "native audio plugin libraries and that the importer settings are set up correctly.",
                        kLogTypeError};
    EXPECT_EQ(log.Entries(), std::vector<Entry>{missing});
    // 5 and 6 are left out since they have no DSP to ask.
    for (UInt32 k : {0u, 1u, 2u, 3u, 4u, 7u})
        EXPECT_FALSE(IsBypassed(runtime.effectInstances[k].dsp)) << k;
}

// Snapshot 1 puts A's level, value 2, at -80 dB, from 0 dB in snapshot 0. Half a second of a
// two-second transition is a quarter, so the level goes -20, -40, -60, -80, and the fifth update
// shows progress held at 1.
TEST_F(MixerRuntimeTest, ATransitionPassesItsProgressAndStaysAtTheTarget)
{
    AudioMixer& mixer = NewMixer(ThreeGroupMixer());
    mixer.m_EnableSuspend = false;
    AudioMixerRuntime& runtime = Runtime(mixer);
    SetTargetSnapshot(runtime, 1, 2.0f);
    EXPECT_EQ(runtime.transitionProgress, 0.0f);
    for (float expected : {0.25f, 0.5f, 0.75f, 1.0f, 1.0f})
    {
        Update(mixer, 0.5f);
        EXPECT_FLOAT_EQ(runtime.transitionProgress, expected);
        EXPECT_FLOAT_EQ(runtime.currentValues[2], -80.0f * expected);
    }
    SetTargetSnapshot(runtime, 1, 4.0f);   // the current snapshot again: only the duration changes
    EXPECT_EQ(runtime.transitionProgress, 1.0f);
    EXPECT_EQ(runtime.transitionDuration, 4.0f);
    SetTargetSnapshot(runtime, 0, 0.0f);   // no duration: applied in the same update
    // Even a zero time step must finish this transition, where elapsed time over duration would be
    // 0 / 0.
    Update(mixer, 0.0f);
    EXPECT_EQ(runtime.currentValues[2], 0.0f);
}

TEST_F(MixerRuntimeTest, TransitionTypesShapeTheWayToTheTarget)
{
    // The middle column is -80 times the curve at 0.25: smooth step gives 3 * 0.0625 - 2 *
    // 0.015625 = 0.15625, so -12.5; squared gives 0.0625, so -5; the square root gives 0.5, so
    // -40. For type 17 no curve applies and the value stays at its start even at progress 1.
    const struct
    {
        UInt32 type;
        float at0, atQuarter, at1;
    } cases[] = {{kMixerTransitionLinear, 0, -20, -80},   {kMixerTransitionSmoothStep, 0, -12.5f, -80},
                 {kMixerTransitionSquared, 0, -5, -80},   {kMixerTransitionSquareRoot, 0, -40, -80},
                 {kMixerTransitionJumpAtStart, 0, -80, -80}, {kMixerTransitionJumpAtEnd, 0, 0, -80},
                 {17, 0, 0, 0}};
    for (const auto& test : cases)
    {
        MixerDescription d = ThreeGroupMixer();
        d.snapshots[1].transitions = {{2, test.type}};
        AudioMixer& mixer = NewMixer(d);
        mixer.m_EnableSuspend = false;
        AudioMixerRuntime& runtime = Runtime(mixer);
        SetTargetSnapshot(runtime, 1, 1.0f);
        Update(mixer, 0.0f);
        EXPECT_FLOAT_EQ(runtime.currentValues[2], test.at0) << test.type;
        Update(mixer, 0.25f);
        EXPECT_NEAR(runtime.currentValues[2], test.atQuarter, 1e-4) << test.type;
        Update(mixer, 0.75f);
        EXPECT_FLOAT_EQ(runtime.currentValues[2], test.at1) << test.type;
        EXPECT_EQ(runtime.currentValues[4], 0.0f);   // the other values keep the snapshot's linear type
        mixer.ReleaseRuntime();
    }
}

TEST_F(MixerRuntimeTest, DecibelsBecomeGainsWithoutThePowerFunction)
{
    // -80 dB and below give exactly 0 (tolerance 0), while -79.9 dB already gives 10^(-79.9 / 20),
    // about 1.01e-4. The other results are approximate, hence tolerances that follow the size of
    // the gain.
    const struct
    {
        float decibels, gain, tolerance;
    } cases[] = {{-80, 0, 0}, {-100, 0, 0}, {-79.9f, 1.0116e-4f, 2e-6f}, {0, 1, 1e-3f}, {-6, 0.5012f, 2e-3f},
                 {6, 1.9953f, 4e-3f}, {-40, 0.01f, 2e-4f}};
    for (const auto& test : cases)
        EXPECT_NEAR(MixerDecibelToGain(test.decibels), test.gain, test.tolerance) << test.decibels;
    // Power is 10^(dB / 10) and has no cut-off at -80 dB: the result is 1e-8, not 0 as for the
    // gain.
    EXPECT_NEAR(MixerDecibelToPower(-80), 1e-8f, 2e-10f);
    EXPECT_EQ(MixerFastPow2(0.0f), 1.0f);
    EXPECT_EQ(MixerFastPow2(3.0f), 8.0f);
}

TEST_F(MixerRuntimeTest, AnOverrideWinsOverEverySnapshotUntilCleared)
{
    AudioMixer& mixer = NewMixer(ThreeGroupMixer());
    mixer.m_EnableSuspend = false;
    AudioMixerRuntime& runtime = Runtime(mixer);
    ksound::ChannelGroup* a = runtime.groupChannelGroups[1];
    EXPECT_TRUE(mixer.SetFloat("AVolume", 6.0f));
    // The snapshots disagree on A (0 dB in 0, -80 dB in 1), so a steady 6 shows the override
    // replacing their value. The loop ends on 1, which is why clearing the override brings back
    // -80.
    for (int snapshot : {1, 0, 1})
    {
        SetTargetSnapshot(runtime, snapshot, 0.0f);
        Update(mixer, 0.1f);
        EXPECT_EQ(runtime.currentValues[2], 6.0f) << snapshot;
    }
    EXPECT_NEAR(runtime.meterStates[1].targetGain, 1.995f, 5e-3);
    float volume = 0;
    a->getVolume(&volume);
    EXPECT_EQ(volume, 1.0f);   // the fader applies the level, not the channel group as well
    EXPECT_TRUE(mixer.ClearFloat("AVolume"));
    Update(mixer, 0.1f);
    EXPECT_EQ(runtime.currentValues[2], -80.0f);
    EXPECT_EQ(runtime.meterStates[1].targetGain, 0.0f);   // -80 dB is silence
}

TEST_F(MixerRuntimeTest, OnlyChangedValuesReachTheKit)
{
    AudioMixer& mixer = NewMixer(ThreeGroupMixer());
    mixer.m_EnableSuspend = false;
    AudioMixerRuntime& runtime = Runtime(mixer);
    // The planted value works as a detector: if an update passed A's level on again, the target
    // would return to 1, the gain of 0 dB, and 0.123 would be lost.
    float& aGain = runtime.meterStates[1].targetGain;
    aGain = 0.123f;   // changed behind the mixer's back
    Update(mixer, 0.1f);
    EXPECT_EQ(aGain, 0.123f);
    for (uint64_t i = 0; i < runtime.valueCount; ++i)
        EXPECT_EQ(runtime.changedFlags[i], 0) << i;
    mixer.SetFloat("AVolume", 0.0f);   // the same value as the snapshot's: not a change
    Update(mixer, 0.1f);
    EXPECT_EQ(aGain, 0.123f);
}

TEST_F(MixerRuntimeTest, AnEffectAtMinus80DecibelsIsBypassedAndRaisedAgainInTheSameUpdate)
{
    MixerDescription d = ThreeGroupMixer();
    // The echo and the send both take their wet level from value 6, so the single exposed name Wet
    // moves both. The send aims at effect 2, the receive on B.
    d.effects = {{6, 1, 6}, {kMixerEffectSend, 1, 6, 2}, {kMixerEffectReceive, 2}};
    for (auto& snapshot : d.snapshots)
        snapshot.values.push_back(0.0f);
    d.exposed.push_back({"Wet", 6});
    d.sideChainBuffers = 1;
    AudioMixer& mixer = NewMixer(d);
    mixer.m_EnableSuspend = false;
    AudioMixerRuntime& runtime = Runtime(mixer);
    ksound::DSP* echo = runtime.effectInstances[0].dsp;
    ksound::DSP* send = runtime.effectInstances[1].dsp;
    float dry = -1;
    runtime.effectInstances[0].dryConnection->getMix(&dry);
    EXPECT_EQ(dry, 0.0f);
    mixer.SetFloat("Wet", -80.0f);
    Update(mixer, 0.1f);
    EXPECT_TRUE(IsBypassed(echo));
    EXPECT_TRUE(IsBypassed(send));   // a send is bypassed only while silent
    runtime.effectInstances[0].dryConnection->getMix(&dry);
    // A bypassed echo contributes nothing, so the dry path has to carry the full signal or A would
    // be lost with its effect.
    EXPECT_EQ(dry, 1.0f);
    mixer.SetFloat("Wet", -6.0f);
    Update(mixer, 0.1f);
    EXPECT_FALSE(IsBypassed(echo));
    EXPECT_FALSE(IsBypassed(send));
    EXPECT_NEAR(runtime.effectInstances[1].wetLevel, 0.501f, 2e-3);
}

TEST_F(MixerRuntimeTest, SuspensionFollowsItsSwitchAndTheIdleLevel)
{
    AudioMixer& suspending = NewMixer(OneGroup(), "Suspending");
    AudioMixer& active = NewMixer(OneGroup(), "Active");
    active.m_EnableSuspend = false;
    // The other mixer's switch has to be off by now, since making a runtime includes a first
    // update that would suspend it.
    AudioMixerRuntime& runtime = Runtime(suspending);
    Runtime(active);
    EXPECT_FALSE(IsActive(runtime.groupChannelGroups[0]));   // created idle: suspended by its first update
    EXPECT_EQ(runtime.meterStates[0].suspendCountdown, -1);
    EXPECT_GT(runtime.meterStates[0].smoothing, 0.0f);       // meters smooth over 0.3 s
    // The call acts by state. On a suspended group it wakes it and leaves -1; repeated on an
    // active group it starts the countdown at kTestRate, one second of samples.
    SetMixerSuspended(runtime, false);
    EXPECT_TRUE(IsActive(runtime.groupChannelGroups[0]));
    EXPECT_EQ(runtime.meterStates[0].suspendCountdown, -1);  // woken from suspended: no countdown yet
    SetMixerSuspended(runtime, false);
    EXPECT_EQ(runtime.meterStates[0].suspendCountdown, kTestRate);
    // 100 calls of four blocks each give 400 silent blocks, enough for the countdown to run out.
    // The other mixer goes through the same silence and stays active.
    for (int frame = 0; frame < 100; ++frame)
        Frame(4);
    EXPECT_FALSE(IsActive(runtime.groupChannelGroups[0]));
    EXPECT_TRUE(IsActive(active.GetRuntime()->groupChannelGroups[0]));
}
} // namespace

// The mixer assets, the mixer's operations (snapshots and exposed names,
// mute and solo) and its routing between mixers, sources and the manager,
// heard in the WAV output where the sound is the point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Kits/Sound/ChannelGroup.h"
#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/System.h"
#include "Runtime/Audio/AudioEffectPlugin.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/mixer/MixerTestSupport.h"
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamWriteTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"

namespace
{
using Entry = AudioLogRecorder::Entry;

// CompleteWriting must run before the bytes are returned, as until then data may still sit in the
// writer's cache. The flag given to the constructor has to agree with kSwap, which picks the
// swapping code at compile time.
template<bool kSwap, class T>
std::vector<UInt8> WriteObject(T& object)
{
    std::vector<UInt8> bytes;
    MemoryCacheWriter writer(bytes);
    StreamWriteTransferT<kSwap> transfer(kSwap ? UInt32(kSwapEndianess) : 0u);
    transfer.SetupWrite(writer);
    object.Transfer(transfer);
    transfer.CompleteWriting();
    return bytes;
}

template<bool kSwap, class T>
void ReadObject(const std::vector<UInt8>& bytes, T& object)
{
    MemoryCacheReader reader(bytes);
    StreamReadTransferT<kSwap> transfer(kSwap ? UInt32(kSwapEndianess) : 0u);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    object.Transfer(transfer);
    // The read must end on the last byte; a field skipped or read twice would leave the position
    // elsewhere.
    EXPECT_EQ(transfer.GetReader().EndRead(), bytes.size());
}

ksound::ChannelGroup* ParentOf(ksound::ChannelGroup* group)
{
    ksound::ChannelGroup* parent = nullptr;
    group->getParentGroup(&parent);
    return parent;
}

// Master (0) with A (1) and B (2); A has children A1 (3) and A2 (4); A1 has A1x (5).
MixerDescription Tree(std::vector<std::pair<UInt32, char>> flags)
{
    MixerDescription d;
    // All six groups name values 0 and 1, so a snapshot with two values serves the whole tree.
    d.groups = {{"Master", -1, 0, 1}, {"A", 0, 0, 1}, {"B", 0, 0, 1}, {"A1", 1, 0, 1}, {"A2", 1, 0, 1}, {"A1x", 3, 0, 1}};
    // 's' sets solo and any other letter sets mute. A group may be listed twice to get both, as
    // group 3 is in the solo case.
    for (const auto& [group, flag] : flags)
        (flag == 's' ? d.groups[group].solo : d.groups[group].mute) = true;
    d.snapshots = {{"Start", {0, 1}, {}}};
    return d;
}

class AudioMixerTest : public MixerTest
{
protected:
    std::vector<int> Mutes(AudioMixer& mixer)
    {
        AudioMixerRuntime& runtime = Runtime(mixer);
        return std::vector<int>(runtime.groupMuteFlags, runtime.groupMuteFlags + mixer.GetConstant()->groups.size());
    }
    AudioSource& SourceInto(AudioMixerGroup& group, AudioClip& clip, const char* name = "Speaker")
    {
        AudioSource& source = AddSource(NewGameObject(name), &clip);
        source.SetOutputMixerGroup(&group);
        return source;
    }
    // Reads the whole output file, which grows as frames are mixed, so positions count from the
    // start of the test and not from the last frame.
    std::vector<float> Left() { return ChannelOf(ReadFloatWav(Temp("out.wav")), 2, 0); }
};

TEST_F(AudioMixerTest, AssetsHaveTheirClassesAndDefaults)
{
    EXPECT_STREQ(ClassIDToName(240), "AudioMixer");
    EXPECT_STREQ(ClassIDToName(272), "AudioMixerSnapshot");
    EXPECT_STREQ(ClassIDToName(273), "AudioMixerGroup");
    AudioMixer& mixer = NewMixer(ThreeGroupMixer());
    AudioMixerSnapshot& first = NewSnapshot(mixer, "Start");
    NewSnapshot(mixer, "Quiet");
    mixer.m_SuspendThreshold = -20.0f;
    mixer.m_EnableSuspend = false;
    // The defaults touch the threshold and the switch but keep the two snapshots. The start
    // snapshot is null afterwards, and CheckConsistency then fills it with the first in the list.
    mixer.ResetToDefaults();
    EXPECT_EQ(mixer.m_SuspendThreshold, -80.0f);
    EXPECT_TRUE(mixer.m_EnableSuspend);
    EXPECT_EQ(mixer.m_Snapshots.size(), 2u);
    EXPECT_TRUE(mixer.m_StartSnapshot.IsNull());
    mixer.CheckConsistency();
    EXPECT_EQ(mixer.m_StartSnapshot.Resolve(), &first);
    EXPECT_TRUE(mixer.GetNode().IsInList());   // awakened: listed by the manager
}

TEST_F(AudioMixerTest, AClonedGroupOrSnapshotGetsANewGuidALoadedOneKeepsIt)
{
    AudioMixer& mixer = NewMixer(ThreeGroupMixer());
    AudioMixerGroup& group = NewGroup(mixer, 1);
    AudioMixerSnapshot& snapshot = NewSnapshot(mixer, "Start");
    snapshot.m_SnapshotID = MixerGroupGUID(9, 9);
    // The load mode decides. Awakening from a file must keep the stored GUID, since a group is
    // looked up by it; a copy that kept its source's GUID could not be told apart from it.
    group.AwakeAfterLoad(kDidLoadFromFile);
    snapshot.AwakeAfterLoad(kDidLoadFromFile);
    EXPECT_EQ(group.m_GroupID, MixerGroupGUID(0, 1));
    EXPECT_EQ(snapshot.m_SnapshotID, MixerGroupGUID(9, 9));
    group.AwakeAfterLoad(kDidLoadFilledByCode);   // the cloning bit
    snapshot.AwakeAfterLoad(kDidLoadFilledByCode);
    EXPECT_NE(group.m_GroupID, MixerGroupGUID(0, 1));
    EXPECT_NE(snapshot.m_SnapshotID, MixerGroupGUID(9, 9));
    EXPECT_TRUE(group.m_GroupID.IsValid() && snapshot.m_SnapshotID.IsValid());
}

TEST_F(AudioMixerTest, AMixerRoundTripsWithItsConstantInEveryReadKind)
{
    AudioMixer& source = NewMixer(ThreeGroupMixer(), "Music");
    source.m_SuspendThreshold = -60.0f;
    NewSnapshot(source, "Start");
    const std::vector<UInt8> native = WriteObject<false>(source);
    const std::vector<UInt8> swapped = WriteObject<true>(source);
    // The target starts from an empty description, so whatever matches afterwards was read from
    // the stream. Writing it again and comparing bytes checks all transferred fields at once.
    AudioMixer& fromNative = NewMixer(MixerDescription{}, "Copy");
    ReadObject<false>(native, fromNative);
    EXPECT_EQ(WriteObject<false>(fromNative), native);
    AudioMixer& fromSwapped = NewMixer(MixerDescription{}, "Copy");
    ReadObject<true>(swapped, fromSwapped);
    EXPECT_EQ(WriteObject<false>(fromSwapped), native);
    TypeTree tree;
    BuildTypeTreeOf(source, "AudioMixer", tree, 0);
    AudioMixer& safe = NewMixer(MixerDescription{}, "Copy");
    // The safe read takes the layout from the type tree and here has to swap bytes too, yet must
    // arrive at the same native bytes.
    SafeReadValue(tree, swapped, safe, "AudioMixer", UInt32(kSwapEndianess));
    EXPECT_EQ(WriteObject<false>(safe), native);
    EXPECT_EQ(safe.m_SuspendThreshold, -60.0f);
    EXPECT_STREQ(safe.GetName(), "Music");
    EXPECT_TRUE(safe.EnsureRuntime());   // read constants build a runtime
}

TEST_F(AudioMixerTest, WritingAMixerWithoutAConstantWritesAnEmptyOne)
{
    // Made directly because it must have no constant; the test then adds the id to the fixture's
    // list by hand.
    auto* mixer = CreateObjectFromCode<AudioMixer>(kDidLoadFromFile);
    mixerObjects.push_back(mixer->GetInstanceID());
    mixer->SetName("Bare");
    const std::vector<UInt8> bytes = WriteObject<false>(*mixer);
    // Guards the iterator arithmetic: with fewer than 48 bytes, end() - 48 would lie before the
    // buffer. The empty constant shows as zeros at the tail.
    ASSERT_GE(bytes.size(), 48u);
    EXPECT_EQ(std::vector<UInt8>(bytes.end() - 48, bytes.end()), std::vector<UInt8>(48, 0));
    const Entry error{"Unable to generate valid runtime data for serialization of AudioMixer: Bare.", kLogTypeError};
    EXPECT_EQ(log.Entries(), std::vector<Entry>{error});
    log.Clear();
    EXPECT_FALSE(mixer->SetFloat("AVolume", 1.0f));
    EXPECT_EQ(log.Entries(), (std::vector<Entry>{{"Mixer is not initialized", kLogTypeError}}));
}

TEST_F(AudioMixerTest, ACorruptConstantGetsNoRuntimeAndSaysWhy)
{
    MixerDescription d = ThreeGroupMixer();
    // Groups 1 and 2 name each other as parent, so a walk towards the master would never end. The
    // data has to be refused before a graph is built from it.
    d.groups[1].parent = 2;
    d.groups[2].parent = 1;
    AudioMixer& mixer = NewMixer(d, "Looped");
    EXPECT_FALSE(mixer.EnsureRuntime());
    // Update does not repeat the reason but reports the missing runtime: the log holds two
    // messages, one from each call.
    mixer.Update(0.1f);
    const std::vector<Entry> expected{
        {"The mixer data of AudioMixer Looped is invalid (group 1 is in a parent cycle); the mixer gets no runtime.",
         kLogTypeError},
        {"Mixer is not initialized", kLogTypeError}};
    EXPECT_EQ(log.Entries(), expected);
}

TEST_F(AudioMixerTest, MuteAndSoloGiveEachGroupItsEffectiveMute)
{
    // Worked through the tree: muting A (1) reaches 3, 4 and 5, since a mute is inherited. With 2
    // and 4 soloed, 0, 1, 3 and 5 fall silent; 5 hangs under A1, not under A2, so neither solo
    // covers it.
    const struct
    {
        const char* name;
        std::vector<std::pair<UInt32, char>> flags;
        std::vector<int> muted;   // Master, A, B, A1, A2, A1x
    } cases[] = {
        {"nothing", {}, {0, 0, 0, 0, 0, 0}},
        {"muted parent", {{1, 'm'}}, {0, 1, 0, 1, 1, 1}},
        {"muted master", {{0, 'm'}}, {1, 1, 1, 1, 1, 1}},
        // A soloed group mutes every group but itself and its descendants
        // (its ancestors and the master included), and every mute flag is
        // ignored.
        {"solo", {{3, 's'}, {3, 'm'}, {5, 'm'}}, {1, 1, 1, 0, 1, 0}},
        {"two solos", {{2, 's'}, {4, 's'}}, {1, 1, 0, 1, 0, 1}},
    };
    for (const auto& test : cases)
    {
        AudioMixer& mixer = NewMixer(Tree(test.flags), test.name);
        EXPECT_EQ(Mutes(mixer), test.muted) << test.name;
    }
}

TEST_F(AudioMixerTest, NamesThatDoNotExistAreReportedEachTime)
{
    AudioMixer& mixer = NewMixer(ThreeGroupMixer(), "Named");
    AudioMixerSnapshot& quiet = NewSnapshot(mixer, "Quiet");
    AudioMixerSnapshot& loud = NewSnapshot(mixer, "Loud");
    EXPECT_FALSE(mixer.SetFloat("Nothing", 1.0f));
    EXPECT_FALSE(mixer.ClearFloat("Nothing"));
    EXPECT_TRUE(mixer.SetFloat("AVolume", 1.0f));
    EXPECT_EQ(mixer.GetSnapshotIndex(&quiet), 1);
    // A snapshot asset is matched to the constant by name. Loud is not there, so the result falls
    // back to index 0 with an error; the 0 alone does not tell a miss from the first snapshot.
    EXPECT_EQ(mixer.GetSnapshotIndex(&loud), 0);
    mixer.m_StartSnapshot = PPtr<AudioMixerSnapshot>(&quiet);
    mixer.ResetToStartSnapshot();
    EXPECT_EQ(mixer.GetRuntime()->currentSnapshot, 1);
    // -INFINITY marks an exposed value without an override, so the reset has dropped the 1.0 set
    // above.
    EXPECT_EQ(mixer.GetRuntime()->exposedOverrides[0], -INFINITY);
    const std::vector<Entry> expected{{"Exposed name does not exist: Nothing", kLogTypeWarning},
                                      {"Exposed name does not exist: Nothing", kLogTypeWarning},
                                      {"Snapshot name does not exist: Loud", kLogTypeError}};
    EXPECT_EQ(log.Entries(), expected);
}

TEST_F(AudioMixerTest, AudioDisabledLeavesEveryOperationWithoutEffect)
{
    manager->m_DisableAudio = true;
    AudioMixer& mixer = NewMixer(ThreeGroupMixer());
    // A mixer without a constant logs an error from SetFloat. With audio disabled the same
    // failures are expected and stay quiet, so the log must be empty.
    EXPECT_FALSE(mixer.EnsureRuntime());
    EXPECT_FALSE(mixer.SetFloat("AVolume", 1.0f));
    EXPECT_EQ(mixer.GetGroupChannelGroup(MixerGroupGUID(0, 1)), nullptr);
    mixer.Update(0.1f);
    mixer.WakeOutputChain();
    EXPECT_TRUE(log.Entries().empty());
    manager->m_DisableAudio = false;
}

TEST_F(AudioMixerTest, AMixerPlaysThroughTheGroupOfAnotherAndFallsBackWhenItGoes)
{
    // The last argument keeps the GUIDs of the two mixers apart: NewGroup(main, 2, 1) stands for
    // group 2 of the mixer numbered 1. Both use the same description, so without it their groups
    // would have equal GUIDs.
    AudioMixer& main = NewMixer(ThreeGroupMixer(), "Main", 1);
    AudioMixer& music = NewMixer(ThreeGroupMixer(), "Music", 2);
    AudioMixerGroup& mainB = NewGroup(main, 2, 1);
    music.m_OutputGroup = PPtr<AudioMixerGroup>(&mainB);
    ASSERT_TRUE(music.EnsureRuntime());   // makes the other mixer's runtime too
    ASSERT_NE(main.GetRuntime(), nullptr);
    EXPECT_EQ(ParentOf(music.GetRuntime()->groupChannelGroups[0]), main.GetRuntime()->groupChannelGroups[2]);
    EXPECT_EQ(ParentOf(main.GetRuntime()->groupChannelGroups[0]), manager->GetChannelGroup_FX_UseVolume());
    EXPECT_TRUE(log.Entries().empty());

    mainB.m_GroupID = MixerGroupGUID(1, 7);   // the group is gone from its mixer
    // The output is resolved when it is connected, so the changed GUID shows in the graph after
    // this call. Group 7 is not in Main, hence the fallback and its one error.
    music.ConnectOutput();
    EXPECT_EQ(ParentOf(music.GetRuntime()->groupChannelGroups[0]), manager->GetChannelGroup_FX_UseVolume());
    const Entry fallback{"Invalid AudioMixerGroup output for mixer: Music, routing directly to device output.",
                         kLogTypeError};
    EXPECT_EQ(log.Entries(), std::vector<Entry>{fallback});
}

TEST_F(AudioMixerTest, UnloadingAMixerUnloadsTheMixersRoutedIntoIt)
{
    AudioMixer& main = NewMixer(ThreeGroupMixer(), "Main", 1);
    AudioMixer& music = NewMixer(ThreeGroupMixer(), "Music", 2);
    music.m_OutputGroup = PPtr<AudioMixerGroup>(&NewGroup(main, 2, 1));
    ASSERT_TRUE(music.EnsureRuntime());
    DeleteSingleObject(&main);   // not through CleanupBeforeDestroy: the mixer's own clean-up is next
    // The new mixer has the name and number of the deleted one, yet Music's output was set to a
    // group made for the old one. Cleaning this one up must therefore leave Music loaded.
    AudioMixer& again = NewMixer(ThreeGroupMixer(), "Main", 1);
    again.CleanupBeforeDestroy();
    EXPECT_FALSE(again.GetNode().IsInList());
    EXPECT_EQ(again.GetConstant(), nullptr);
    EXPECT_NE(music.GetConstant(), nullptr);   // routed to the deleted mixer, not to this one
}

TEST_F(AudioMixerTest, DestroyingAMixerUnloadsItsFeedersWhichStayListed)
{
    AudioMixer& main = NewMixer(ThreeGroupMixer(), "Main", 1);
    AudioMixer& music = NewMixer(ThreeGroupMixer(), "Music", 2);
    music.m_OutputGroup = PPtr<AudioMixerGroup>(&NewGroup(main, 2, 1));
    ASSERT_TRUE(music.EnsureRuntime());
    main.CleanupBeforeDestroy();
    EXPECT_EQ(music.GetConstant(), nullptr);
    EXPECT_EQ(music.GetRuntime(), nullptr);
    EXPECT_TRUE(music.GetNode().IsInList());
    // Unloading took the constant along with the runtime, so nothing is left to build from,
    // although the mixer stays in the manager's list.
    EXPECT_FALSE(music.EnsureRuntime());
}

TEST_F(AudioMixerTest, AnOutputLoopBetweenMixersEnds)
{
    AudioMixer& first = NewMixer(ThreeGroupMixer(), "First", 1);
    AudioMixer& second = NewMixer(ThreeGroupMixer(), "Second", 2);
    // Each mixer sends its output to A of the other. Making the runtime, waking and cleaning up
    // all follow the outputs, so each of them has to stop on coming back round.
    first.m_OutputGroup = PPtr<AudioMixerGroup>(&NewGroup(second, 1, 2));
    second.m_OutputGroup = PPtr<AudioMixerGroup>(&NewGroup(first, 1, 1));
    ASSERT_TRUE(first.EnsureRuntime());
    first.WakeOutputChain();
    EXPECT_TRUE(IsActive(first.GetRuntime()->groupChannelGroups[0]));
    EXPECT_TRUE(IsActive(second.GetRuntime()->groupChannelGroups[0]));
    // Neither feeds the other: each goes to the device.
    EXPECT_EQ(ParentOf(first.GetRuntime()->groupChannelGroups[0]), manager->GetChannelGroup_FX_UseVolume());
    EXPECT_EQ(ParentOf(second.GetRuntime()->groupChannelGroups[0]), manager->GetChannelGroup_FX_UseVolume());
    // Clean-up goes by the output references rather than the kit's graph: both mixers play
    // straight to the device, yet Second is unloaded with First.
    first.CleanupBeforeDestroy();
    EXPECT_EQ(first.GetConstant(), nullptr);
    EXPECT_EQ(second.GetConstant(), nullptr);
}

TEST_F(AudioMixerTest, PlayingIntoASuspendedChainResumesEveryMixerOfIt)
{
    AudioMixer& main = NewMixer(ThreeGroupMixer(), "Main", 1);
    AudioMixer& music = NewMixer(ThreeGroupMixer(), "Music", 2);
    music.m_OutputGroup = PPtr<AudioMixerGroup>(&NewGroup(main, 2, 1));
    AudioClip& clip = NewWavClip("dc.wav", kTestRate, Constant(0.5f, kTestRate));
    AudioSource& source = SourceInto(NewGroup(music, 1, 2), clip);
    ASSERT_TRUE(music.EnsureRuntime());
    // Both mixers are idle after their first update and so suspended. One inactive group on the
    // way to the device would hold back the sound, so Play has to wake the whole chain, before a
    // frame is mixed.
    EXPECT_FALSE(IsActive(music.GetRuntime()->groupChannelGroups[0]));
    EXPECT_FALSE(IsActive(main.GetRuntime()->groupChannelGroups[0]));
    source.Play();
    EXPECT_TRUE(IsActive(music.GetRuntime()->groupChannelGroups[0]));
    EXPECT_TRUE(IsActive(main.GetRuntime()->groupChannelGroups[0]));
    Frame();
    Frame();
    const std::vector<float> left = Left();
    ASSERT_GT(left.size(), 1500u);
    EXPECT_NEAR(left[1500], 0.5f, 1e-3);   // heard from the first block it plays in
}

TEST_F(AudioMixerTest, ASourceRoutedToAMutedGroupIsSilent)
{
    MixerDescription d = ThreeGroupMixer();
    d.groups[1].mute = true;
    AudioMixer& mixer = NewMixer(d);
    AudioClip& clip = NewWavClip("dc.wav", kTestRate, Constant(0.5f, kTestRate));
    AudioSource& muted = SourceInto(NewGroup(mixer, 1), clip, "Muted");
    muted.Play();
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    // Muting works by routing: asked for a muted group, the mixer hands out its mute group, which
    // is muted in the kit. That is why the level is exactly 0 and not merely low.
    EXPECT_EQ(mixer.GetGroupChannelGroup(MixerGroupGUID(0, 1)), mixer.GetRuntime()->muteGroup);
    const std::vector<float> left = Left();
    ASSERT_GT(left.size(), 3000u);
    EXPECT_EQ(Rms(left, 0, left.size()), 0.0);
    EXPECT_EQ(mixer.GetGroupChannelGroup(MixerGroupGUID(5, 5)), nullptr);   // unknown: the source falls back
}

// With A soloed, a source played straight into the master is not heard; the
// soloed A still is, through the master's chain.
TEST_F(AudioMixerTest, ASoloLeavesOnlyTheSoloedGroupHeard)
{
    MixerDescription d = ThreeGroupMixer();
    d.groups[1].solo = true;
    AudioMixer& mixer = NewMixer(d);
    AudioClip& clip = NewWavClip("dc.wav", kTestRate, Constant(0.25f, kTestRate));
    // Both sources play 0.25, so 0.5 in the output would mean that the master's own source got
    // through. The master is muted for sources routed to it, while its channel group still carries
    // A.
    SourceInto(NewGroup(mixer, 0), clip, "IntoMaster").Play();
    SourceInto(NewGroup(mixer, 1), clip, "IntoSoloed").Play();
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    EXPECT_EQ(mixer.GetGroupChannelGroup(MixerGroupGUID(0, 0)), mixer.GetRuntime()->muteGroup);
    const std::vector<float> left = Left();
    ASSERT_GT(left.size(), 3000u);
    EXPECT_NEAR(left[3000], 0.25f, 1e-3);   // one source's level, not two
}

TEST_F(AudioMixerTest, EveryGroupLevelIsHeardOnceAtItsOwnDecibels)
{
    struct Case
    {
        const char* name;
        float master, a;        // the start snapshot's levels, dB
        float exposedA;         // an override of A's level, dB (NaN: none)
        bool embeddedFader;     // A's level applied by an embedded fader
        double heardDecibels;
    } const cases[] = {
        {"group at -6 dB", 0, -6, NAN, false, -6},
        {"group with an embedded fader at -6 dB", 0, -6, NAN, true, -6},
        {"exposed level at -6 dB", 0, 0, -6, false, -6},
        {"master and group at -6 dB each", -6, -6, NAN, false, -12},
    };
    for (const Case& c : cases)
    {
        MixerDescription d = ThreeGroupMixer();
        // Value 0 is the master's level and value 2 is A's. A level applied twice, say by fader
        // and channel group, would give -12 dB where -6 is expected, far outside the 0.1 dB
        // allowed.
        d.snapshots[0].values[0] = c.master;
        d.snapshots[0].values[2] = c.a;
        if (c.embeddedFader)
        {
            MixerDescription::Effect fader;
            fader.type = kMixerEffectEmbeddedFader;
            fader.group = 1;
            d.effects = {fader};
        }
        AudioMixer& mixer = NewMixer(d, c.name);
        mixer.m_EnableSuspend = false;
        AudioClip& clip = NewWavClip("dc.wav", kTestRate, Constant(0.5f, kTestRate));
        AudioSource& source = SourceInto(NewGroup(mixer, 1), clip);
        if (!std::isnan(c.exposedA))
        {
            ASSERT_TRUE(mixer.SetFloat("AVolume", c.exposedA));
        }
        // The file still holds the sound of earlier cases, so the length is noted to prove that
        // new blocks were added.
        const size_t before = Left().size();
        source.Play();
        Frame(4);
        const std::vector<float> left = Left();
        ASSERT_GT(left.size(), before + 2048) << c.name;
        // The block after the fader's first ramp, at the level it settled on.
        const double heard = Rms(left, left.size() - 2048, left.size());
        EXPECT_NEAR(20.0 * std::log10(heard / 0.5), c.heardDecibels, 0.1) << c.name;
        // The source is stopped and one frame mixed before the runtime goes, so that this case
        // does not play on into the next.
        source.Stop(true);
        Frame();
        mixer.ReleaseRuntime();
    }
}

TEST_F(AudioMixerTest, ASnapshotTransitionRampsTheLevel)
{
    MixerDescription d = ThreeGroupMixer();
    d.snapshots[1].values[2] = -6.0f;   // "Quiet": A at half amplitude
    AudioMixer& mixer = NewMixer(d);
    AudioClip& clip = NewWavClip("dc.wav", kTestRate, Constant(0.5f, 4 * kTestRate));
    SourceInto(NewGroup(mixer, 1), clip).Play();
    InstallTimeManager(true);   // 0.02 s a frame
    // One frame at the start snapshot comes first: it gives the 0.5 reference block, and the
    // runtime has to exist before the next line dereferences it.
    Frame();
    // 0.08 s at 0.02 s a frame makes four steps of a quarter, 1.5 dB apart: -1.5, -3, -4.5, -6.
    // The frames after that stay at -6.
    SetTargetSnapshot(*mixer.GetRuntime(), 1, 0.08f);
    // Each frame mixes a block at the level the update before it set.
    for (int frame = 0; frame < 6; ++frame)
        Frame();
    const std::vector<float> left = Left();
    const size_t block = left.size() / 7;
    // Each step of the blend is heard at the level it names, once: the
    // group's fader applies it and its channels play at their own volume.
    const double expected[] = {0.5, 0.5 * std::pow(10.0, -1.5 / 20), 0.5 * std::pow(10.0, -3.0 / 20),
                               0.5 * std::pow(10.0, -4.5 / 20), 0.5 * std::pow(10.0, -6.0 / 20)};
    // Takes the last sample of a block because the fader ramps to its new level within the block.
    // Seven blocks were mixed, one before the transition and six after.
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_NEAR(left[block * i + block - 1], expected[i], 4e-3) << i;
}

TEST_F(AudioMixerTest, ASendIntoDuckVolumeLowersTheOtherGroupWhileItPlays)
{
    MixerDescription d = ThreeGroupMixer();
    // A sends (0 dB) into the Duck Volume on B: threshold -30, ratio 4, attack 0, release 0.05, make-up 0, knee 0, mix 1.
    d.effects = {{kMixerEffectSend, 1, 6, 1}, {kMixerEffectDuckVolume, 2, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex,
                                                {7, 8, 9, 10, 11, 12, 13}}};
    // Appended after values 0 to 5: 6 is the send's level, and 7 to 13 are the Duck Volume's
    // parameters in the order given above.
    for (auto& snapshot : d.snapshots)
        snapshot.values.insert(snapshot.values.end(), {0, -30, 4, 0, 0.05f, 0, 0, 1});
    d.sideChainBuffers = 1;
    AudioMixer& mixer = NewMixer(d);
    AudioClip& bed = NewWavClip("bed.wav", kTestRate, Constant(0.25f, 4 * kTestRate));
    AudioClip& voice = NewWavClip("voice.wav", kTestRate, Constant(0.5f, kTestRate / 4));
    SourceInto(NewGroup(mixer, 2), bed, "Bed").Play();
    Frame(8);
    // The voice starts at block 8 and lasts a quarter of a second. The windows below keep clear of
    // its edges: blocks 4 to 7 are bed alone, 12 to 15 fall under the voice, and 30 to 35 lie
    // after its end and the release.
    SourceInto(NewGroup(mixer, 1), voice, "Voice").Play();
    Frame(8);
    Frame(20);
    const std::vector<float> left = Left();
    ASSERT_EQ(left.size() % 36, 0u);
    const size_t blockFrames = left.size() / 36;
    const double before = Rms(left, 4 * blockFrames, 8 * blockFrames);
    // 250^-0.375 is about 0.126, so the bed falls from 0.25 to about 0.032 and the sum is near
    // 0.532; without ducking it would be 0.75. Both signals are constant, so the RMS equals their
    // sum.
    const double during = Rms(left, 12 * blockFrames, 16 * blockFrames);   // bed ducked, voice added
    const double after = Rms(left, 30 * blockFrames, 36 * blockFrames);
    EXPECT_NEAR(before, 0.25, 1e-3);
    EXPECT_NEAR(after, 0.25, 1e-3);
    // The side-chain's power 0.25 is 30 dB over the threshold's 0.001: the
    // bed gets (0.25 / 0.001)^((1/4 - 1) / 2) under the voice (0.5).
    EXPECT_NEAR(during, 0.5 + 0.25 * std::pow(250.0, -0.375), 5e-3);
}
} // namespace

namespace
{
// An echo on the master (delay 100 ms, decay 0.5: its tail falls 6 dB every
// 100 ms) and the clip `frames` long played into the master group.
class MixerSuspensionTest : public AudioMixerTest
{
protected:
    // Value 2 is the echo's level (0 dB), values 3 and 4 its delay and decay. With an embedded
    // fader the master has no meter, so the fader must supply the level that suspension reads.
    AudioMixer& EchoMixer(bool embeddedFaderOnMaster)
    {
        MixerDescription d = OneGroupWithValues({0, 1, 0, 100, 0.5f});
        d.effects = {{6, 0, 2, kMixerNoIndex, kMixerNoIndex, {3, 4}}};
        if (embeddedFaderOnMaster)
            d.effects.push_back({kMixerEffectEmbeddedFader, 0});
        return NewMixer(d);
    }
    static MixerDescription OneGroupWithValues(std::vector<float> values)
    {
        MixerDescription d;
        d.groups = {{"Master", -1, 0, 1}};
        d.snapshots = {{"Start", std::move(values), {}}};
        return d;
    }
    // Blocks mixed from the end of the burst until the mixer is suspended (-1: never within `limit`).
    int BlocksUntilSuspended(AudioMixer& mixer, int limit)
    {
        AudioClip& burst = NewWavClip("burst.wav", kTestRate, Sine(440, kTestRate, kTestRate / 10));
        AudioSource& source = SourceInto(NewGroup(mixer, 0), burst);
        source.Play();
        for (int block = 0; block < 8; ++block)   // the burst and a little more
            Frame();
        // The state is tested before each frame, so 0 would mean that the mixer was already
        // suspended by the end of the eight blocks above, with the echo still sounding.
        for (int block = 0; block < limit; ++block)
        {
            if (!IsActive(mixer.GetRuntime()->groupChannelGroups[0]))
                return block;
            Frame();
        }
        return -1;
    }
};

TEST_F(MixerSuspensionTest, AnIdleMixerWithAnEchoSuspendsOnlyOnceItsTailHasDiedAway)
{
    const int second = kTestRate / 1024;   // blocks
    AudioMixer& mixer = EchoMixer(false);
    const int blocks = BlocksUntilSuspended(mixer, 5 * second);
    // Not one second after the burst (the countdown), but once the tail is
    // 80 dB down: 1.3 s of echo and the meter's 0.3 s behind it.
    EXPECT_GT(blocks, second + second / 4);
    EXPECT_LT(blocks, 3 * second);
}

TEST_F(MixerSuspensionTest, WithAnEmbeddedFaderOnTheMasterItIsStillMeasured)
{
    AudioMixer& mixer = EchoMixer(true);
    // Greater than 0 rejects both errors: -1 if the mixer never suspends, and 0 if it is suspended
    // while the echo still sounds.
    EXPECT_GT(BlocksUntilSuspended(mixer, 5 * (kTestRate / 1024)), 0);
}

TEST_F(MixerSuspensionTest, WithSuspensionOffAMixerNeverSuspends)
{
    AudioMixer& mixer = EchoMixer(false);
    mixer.m_EnableSuspend = false;
    EXPECT_EQ(BlocksUntilSuspended(mixer, 5 * (kTestRate / 1024)), -1);
}
} // namespace

namespace
{
int PassThrough(AudioEffectState*, float* in, float* out, unsigned frames, int inChannels, int)
{
    std::copy(in, in + size_t(frames) * size_t(inChannels), out);
    return 0;
}

// Filled once by a lambda called on the spot. Zeroing the record first matters: strncpy copies at
// most size - 1 bytes, so the last byte stays the terminator. The name has to match the one in the
// mixer's plug-in list.
AudioEffectDefinition gPluginDefinition = [] {
    AudioEffectDefinition definition = {};
    definition.recordSize = sizeof definition;
    definition.parameterDefinitionSize = sizeof(AudioEffectParameterDefinition);
    definition.flags = kAudioEffectSideChainTarget;
    std::strncpy(definition.name, "Known", sizeof definition.name - 1);
    definition.process = PassThrough;
    return definition;
}();

// Works for plug-in effects, whose user data is their AudioEffectState; the cast is unchecked, so
// another kind of DSP would be misread.
uint32_t StateFlags(ksound::DSP* dsp)
{
    void* state = nullptr;
    dsp->getUserData(&state);
    return static_cast<AudioEffectState*>(state)->flags;
}

// Plug-ins on the master, on the soloed A and on its sibling B: only B's is
// marked muted (the soloed signal passes through the master's); the side-chain
// target plug-ins take slices while buffers are left.
TEST_F(AudioMixerTest, PlugInsOfMutedGroupsAreMarkedMutedAndTakeSideChainSlices)
{
    SetNativeAudioPluginQuery(NativeAudioPluginQuery{[] { return 1; }, [](int, void** out) {
                                                         // Static because the query hands out the array's
                                                         // address, which must outlive this call.
                                                         static AudioEffectDefinition* definitions[] = {&gPluginDefinition};
                                                         *out = definitions;
                                                         return 1;
                                                     }});
    MixerDescription d = ThreeGroupMixer();
    d.groups[1].solo = true;
    d.plugins = {"Known"};
    // Type 1000 is plug-in 0, placed on the master, on A and on B. The buffers are given out in
    // effect order, so the two are used up before B's turn.
    d.effects = {{1000, 0}, {1000, 1}, {1000, 2}};
    d.sideChainBuffers = 2;
    AudioMixer& mixer = NewMixer(d);
    AudioMixerRuntime& runtime = Runtime(mixer);
    EXPECT_EQ(StateFlags(runtime.effectInstances[0].dsp) & kAudioEffectStateMuted, 0u);
    EXPECT_EQ(StateFlags(runtime.effectInstances[1].dsp) & kAudioEffectStateMuted, 0u);
    EXPECT_NE(StateFlags(runtime.effectInstances[2].dsp) & kAudioEffectStateMuted, 0u);
    EXPECT_NE(runtime.effectInstances[0].sideChainBuffer, nullptr);
    EXPECT_NE(runtime.effectInstances[1].sideChainBuffer, nullptr);
    EXPECT_EQ(runtime.effectInstances[2].sideChainBuffer, nullptr);   // no buffer left for the third
    // The runtime is released while the query is still in place; afterwards the query is emptied,
    // so that this plug-in does not reach later tests.
    mixer.ReleaseRuntime();
    SetNativeAudioPluginQuery(NativeAudioPluginQuery());
}
} // namespace

// The description's mixer lines: a mixer's groups, effects and snapshots
// compiled into the graph the player builds its runtime from, written with
// the mixer's groups and snapshots through their own transfers and read
// back by the engine; and the lines it refuses, each with its line.
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Shaders/Textures/Tests/TextureFixtures.h"
#include "Tools/AudioImport/MixerFromDescription.h"
#include "Tools/DataBuilder/DataDescription.h"

#include <gtest/gtest.h>

namespace
{
// Parses the text and builds its first file, so a text given here describes one file. A false
// result may come from either step, and error then holds that step's message; the refusal table
// below relies on this, since its lines fail partly on their own and partly when the mixer is
// taken as a whole.
bool BuildWithMixers(const std::string& text, std::vector<UInt8>& bytes, std::string& error)
{
    DataDescription description;
    DataBuildContext context;
    // Without this writer a text with mixer lines still parses but is refused when built, as the
    // end of the last test shows.
    context.writeMixer = WriteAudioMixer;
    // The order matters: files[0] is reached after a successful parse, and a failed parse leaves
    // its own message in error.
    return ParseDataDescription(text, description, error) &&
           BuildDescribedFile(description.files[0], bytes, error, context);
}

// An object of a mixer class read from the bytes at a local ID.
template<class T>
struct ReadObject
{
    // Creates an empty object of class T and fills it from the stored one. A failed read is
    // recorded without ending the test, because gtest's fatal assertions cannot be used in a
    // constructor; the checks that follow then see whatever the object holds.
    ReadObject(const std::vector<UInt8>& bytes, SInt64 localIdentifier)
    {
        // Each holder comes through here, so the lookup keeps the mixer classes from being
        // registered again by the second and later ones.
        if (FindClassInfo(AudioMixer::kClassID) == nullptr)
            RegisterAudioMixerClasses();
        object = NewObject<T>(kMemDefault, 0);
        EXPECT_TRUE(ReadFixture(bytes, *object, localIdentifier));
    }
    // The holder owns its object and frees it at the end of the scope. It is meant to stay a
    // local: a copy would free the same object again.
    ~ReadObject() { DestroyAndFreeObject(object); }
    T* operator->() const { return object; }
    T* object;
};

// Master (group 0, at -3 dB) with "Music" (a low-pass cut at 800 Hz, then
// a send to "Voice"'s duck) and "Voice" (pitch 0.5, a duck at threshold
// -30) under it; snapshots "Loud" and "Soft" (the start: Music at -20 dB,
// the low-pass at 400 Hz, the send at -6 dB). A second mixer plays into
// "Voice".
const char kMixer[] =
    "file sharedassets0.assets\n"
    "mixer 7 Mixer start 13 suspend off suspend-threshold -60\n"
    "mixergroup 8 Master 7 volume -3\n"
    "mixergroup 9 Music 7 effect lowpass cutoff-freq 800 effect send to 10 0 wet -12\n"
    "mixergroup 10 Voice 7 parent 8 pitch 0.5 effect duck threshold -30\n"
    "mixersnapshot 12 Loud 7\n"
    "mixersnapshot 13 Soft 7 volume 9 -20 parameter 9 0 \"Cutoff freq\" 400 wet 9 1 -6\n"
    "mixer 20 Radio output 10\n"
    "mixergroup 21 Speaker 20\n"
    "mixersnapshot 22 Snapshot 20\n";
} // namespace

TEST(DescribedMixer, LinesCompileIntoTheGraphThePlayerReads)
{
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildWithMixers(kMixer, bytes, error)) << error;
    ReadObject<AudioMixer> mixer(bytes, 7);
    EXPECT_EQ(std::string(mixer->GetName()), "Mixer");
    EXPECT_FALSE(mixer->m_EnableSuspend);
    EXPECT_FLOAT_EQ(mixer->m_SuspendThreshold, -60.0f);
    // References come back with the local ID of the text as their instance ID, which is why the
    // numbers of kMixer can be compared directly here and below.
    EXPECT_EQ(mixer->m_MasterGroup.GetInstanceID(), 8);
    ASSERT_EQ(mixer->m_Snapshots.size(), 2u);
    EXPECT_EQ(mixer->m_Snapshots[1].GetInstanceID(), 13);
    EXPECT_EQ(mixer->m_StartSnapshot.GetInstanceID(), 13);
    ASSERT_NE(mixer->GetConstant(), nullptr);
    // A reference into the mixer's own data, so it is valid while the mixer holder above lives.
    const AudioMixerConstant& c = *mixer->GetConstant();
    std::string reason;
    EXPECT_TRUE(ValidateAudioMixerConstant(c, reason)) << reason;

    // Groups are numbered in line order: local IDs 8, 9 and 10 become indices 0, 1 and 2. Music
    // names no parent and still lands under the master, just as Voice does with its explicit
    // parent 8.
    ASSERT_EQ(c.groups.size(), 3u);
    EXPECT_EQ(c.groups[0].parentConstantIndex, -1);
    EXPECT_EQ(c.groups[1].parentConstantIndex, 0);
    EXPECT_EQ(c.groups[2].parentConstantIndex, 0);
    EXPECT_STREQ(MixerNameAt(c.groupNameBuffer, 2), "Voice");
    // Effects are numbered through the whole mixer, not per group: Music's low-pass and send are 0
    // and 1, Voice's duck is 2.
    ASSERT_EQ(c.effects.size(), 3u);
    const EffectConstant& lowpass = c.effects[0];
    const EffectConstant& send = c.effects[1];
    const EffectConstant& duck = c.effects[2];
    EXPECT_EQ(lowpass.type, 3);
    EXPECT_EQ(send.type, kMixerEffectSend);
    EXPECT_EQ(duck.type, kMixerEffectDuckVolume);
    EXPECT_EQ(send.groupConstantIndex, 1u);
    EXPECT_EQ(send.prevEffectIndex, 0u);
    // The line says "to 10 0", effect 0 of the group with local ID 10. That is Voice's first
    // effect, the duck, so the stored target is 2.
    EXPECT_EQ(send.sendTargetEffectIndex, 2u);
    EXPECT_EQ(duck.wetMixLevelIndex, kMixerNoIndex);
    EXPECT_EQ(c.numSideChainBuffers, 1u);
    // Fatal, because the table below indexes these parameter lists.
    ASSERT_EQ(lowpass.parameterIndices.size(), 2u);   // cutoff, resonance
    ASSERT_EQ(duck.parameterIndices.size(), 7u);

    // The first snapshot holds the group lines' values and the effects'
    // own defaults where a line names none; the start one its changes.
    ASSERT_EQ(c.snapshots.size(), 2u);
    EXPECT_EQ(c.snapshots[1].nameHash, MixerNameHash("Soft"));
    const struct
    {
        // A position in a snapshot's values. Both snapshots use the same positions, so one index
        // reads the pair. The cutoff shows it: 800 from the group line in Loud, 400 in Soft,
        // though one line spells it cutoff-freq and the other "Cutoff freq".
        UInt32 index;
        float loud, soft;
    } values[] = {
        {c.groups[0].volumeIndex, -3, -3},
        {c.groups[1].volumeIndex, 0, -20},
        {c.groups[2].pitchIndex, 0.5f, 0.5f},
        {lowpass.wetMixLevelIndex, 0, 0},
        {lowpass.parameterIndices[0], 800, 400},
        {lowpass.parameterIndices[1], 1, 1},
        {send.wetMixLevelIndex, -12, -6},
        {duck.parameterIndices[0], -30, -30},
        {duck.parameterIndices[1], 2, 2},
    };
    for (const auto& v : values)
    {
        EXPECT_FLOAT_EQ(c.snapshots[0].values[v.index], v.loud) << "value " << v.index;
        EXPECT_FLOAT_EQ(c.snapshots[1].values[v.index], v.soft) << "value " << v.index;
    }

    // Sources find their group by the GUID the constant repeats.
    ReadObject<AudioMixerGroup> master(bytes, 8), voice(bytes, 10);
    EXPECT_EQ(voice->m_AudioMixer.GetInstanceID(), 7);
    EXPECT_EQ(FindGroupIndexByGUID(c, voice->m_GroupID), 2);
    EXPECT_EQ(FindGroupIndexByGUID(c, master->m_GroupID), 0);
    // Music is listed as a child too, although its line gives no parent.
    ASSERT_EQ(master->m_Children.size(), 2u);
    EXPECT_EQ(master->m_Children[1].GetInstanceID(), 10);
    // An output may name a group of another mixer in the same file: Radio plays into group 10 of
    // mixer 7. A mixer line without output stores a null reference.
    ReadObject<AudioMixer> radio(bytes, 20);
    EXPECT_EQ(radio->m_OutputGroup.GetInstanceID(), 10);
    EXPECT_TRUE(mixer->m_OutputGroup.IsNull());
    ReadObject<AudioMixerSnapshot> soft(bytes, 13);
    EXPECT_EQ(std::string(soft->GetName()), "Soft");
    EXPECT_EQ(soft->m_AudioMixer.GetInstanceID(), 7);
}

TEST(DescribedMixer, BadLinesAreRefusedWithTheirLine)
{
    const std::string mixer = "file a\nmixer 5 M\nmixergroup 6 Master 5\n";
    const struct
    {
        std::string text;
        const char* error;
    } cases[] = {
        {"file a\nmixergroup 6 Master 5\n", "line 2: mixergroup: '5' is no mixer of an earlier mixer line"},
        {"file a\nmixer 5 M suspend maybe\n", "line 2: mixer needs: local ID, name, then optionally start"},
        {"file a\nmixer 5 M\nmixergroup 6 Master 5 parent 9\n", "line 3: mixergroup option parent has a bad value"},
        {mixer + "mixergroup 7 A 5 volume -90\n", "line 4: mixergroup option volume has a bad value (dB, -80..20)"},
        {mixer + "mixergroup 7 A 5 pitch 0\n", "line 4: mixergroup option pitch has a bad value (a ratio, 0.01..10)"},
        {mixer + "mixergroup 7 A 5 loud on\n", "line 4: mixergroup has no option 'loud'"},
        {mixer + "mixergroup 7 A 5 effect flanger\n", "line 4: mixergroup: effect needs a kind: lowpass, highpass"},
        {mixer + "mixergroup 7 A 5 effect send\n", "line 4: mixergroup: a send needs: to <group local ID>"},
        {mixer + "mixergroup 7 A 5 effect duck wet -6\n", "line 4: mixergroup: effect duck option wet has a bad "
                                                          "value (a duck has no wet level)"},
        {mixer + "mixergroup 7 A 5 effect fader effect fader\n", "line 4: mixergroup: a group has one fader at most"},
        {mixer + "mixersnapshot 8 S 5\nmixersnapshot 9 S 5\n", "line 5: mixersnapshot: mixer 'M' has a snapshot 'S'"},
        {mixer + "mixersnapshot 8 S 5 volume 7 -6\n", "line 4: mixersnapshot option volume has a bad value (not a "
                                                      "group of an earlier line of its mixer)"},
        {mixer + "mixersnapshot 8 S 5 wet 6 0 -6\n", "line 4: mixersnapshot option wet has a bad value (group "
                                                     "'Master' has no effect 0)"},
        {mixer, "line 2: mixer 'M' needs a mixergroup line (its master group) and a mixersnapshot line"},
        {"file a\nmixer 5 M start 9\nmixergroup 6 Master 5\nmixersnapshot 8 S 5\n",
         "line 2: mixer 'M': start 9 is no snapshot of this mixer"},
        {mixer + "mixergroup 7 A 5 effect send to 6 0\nmixersnapshot 8 S 5\n",
         "line 4: mixergroup: the send, effect 0 (send) of group 'A', goes to 6 0, which is no receive or duck"},
        {"file a\nmixer 5 M output 9\nmixergroup 6 Master 5\nmixersnapshot 8 S 5\n",
         "line 2: mixer 'M': output 9 is no group of a mixer of this file"},
        {"file a\nmixer 5 M output 11\nmixergroup 6 Master 5\nmixersnapshot 8 S 5\n"
         "mixer 10 N output 6\nmixergroup 11 Master 10\nmixersnapshot 12 S 10\n",
         "line 2: mixer 'M': output 11 leads back into this mixer"},
        {mixer + "mixergroup 7 A 5 effect lowpass cutof 300\nmixersnapshot 8 S 5\n",
         "line 4: mixer 'M': lowpass has no parameter 'cutof' (its parameters: cutoff-freq, resonance)"},
        {mixer + "mixergroup 7 A 5 effect echo\nmixersnapshot 8 S 5 parameter 7 0 delay 9000\n",
         "line 5: mixer 'M': echo parameter delay 9000 is outside 10..5000"},
    };
    for (const auto& c : cases)
    {
        // Fresh for each case, so a message left by an earlier one cannot match.
        std::vector<UInt8> bytes;
        std::string error;
        EXPECT_FALSE(BuildWithMixers(c.text, bytes, error)) << c.text;
        // rfind from position 0 can match at the very start alone, which makes this a prefix test.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    DataDescription description;
    std::vector<UInt8> bytes;
    std::string error;
    // The text is complete, with a master group and a snapshot, so the missing writer is what
    // remains to refuse it.
    ASSERT_TRUE(ParseDataDescription(mixer + "mixersnapshot 8 S 5\n", description, error)) << error;
    // No context is passed, so no mixer writer is set; the message is then compared whole, unlike
    // in the table.
    EXPECT_FALSE(BuildDescribedFile(description.files[0], bytes, error));
    EXPECT_EQ(error, "line 2: mixer 'M': mixer lines need the data builder command, which compiles mixers");
}

// The reverb filter's presets and the reverb zones: what reaches the kit's
// units and 3D reverbs, the clamps, and a zone's life with the manager.
#include <gtest/gtest.h>

#include "Kits/Sound/Dsp.h"
#include "Kits/Sound/Reverb.h"
#include "Kits/Sound/TestHooks.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ReverbPresets.h"
#include "Runtime/Audio/Tests/SoundTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"

namespace
{
// A stored reverb component: named float or int values in stored order.
struct StoredReverb
{
    // The names are kept as bare pointers, so they must outlive the struct; the tests pass string
    // literals.
    std::vector<std::pair<const char*, float>> floats;
    std::vector<std::pair<const char*, int>> ints;   // after the floats

    // Writes each pair as a field of that name, so a test lists just the fields it wants to set.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        for (auto& [name, value] : floats)
            transfer.Transfer(value, name);
        for (auto& [name, value] : ints)
            transfer.Transfer(value, name);
    }
};

class AudioReverbTest : public SoundTest
{
protected:
    static void Load(Object& object, StoredReverb stored)
    {
        // Follows the order of a load from file: read, then check, then awake, so that what the
        // awake step passes to the kit has already been checked.
        SafeReadStored(stored, object);
        object.CheckConsistency();
        object.AwakeAfterLoad(kDidLoadFromFile);
    }
    static float Parameter(AudioFilter& filter, int index)
    {
        // An unlikely start value, so that a parameter the kit did not write shows up as a
        // mismatch instead of passing for a plausible 0.
        float value = -12345.0f;
        filter.GetDSP()->getParameter(index, &value, nullptr, 0);
        return value;
    }
    static ksound::ReverbProperties Sent(AudioReverbZone& zone)
    {
        ksound::ReverbProperties properties = {};
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the null check below avoids the call. The caller then gets zeroed properties.
        EXPECT_NE(zone.GetReverb(), nullptr);
        if (zone.GetReverb())
            zone.GetReverb()->getProperties(&properties);
        return properties;
    }
};

TEST_F(AudioReverbTest, AFilterWithAPresetSendsThePresetsValuesButItsOwnDryLevelAndReflectionsDelay)
{
    AudioReverbFilter& filter = Add<AudioReverbFilter>(NewGameObject("Room"));
    // The stored room (-7000), decay time (9) and reverb level (100) must lose to the preset,
    // while the dry level and reflections delay must survive as parameters 0 and 6.
    Load(filter, StoredReverb{{{"m_DryLevel", -300}, {"m_Room", -7000}, {"m_DecayTime", 9}, {"m_ReverbLevel", 100},
                               {"m_ReflectionsDelay", 0.1f}},
                              {{"m_ReverbPreset", 5}}});
    const ksound::ReverbProperties& row = GetReverbPreset(5);
    const struct
    {
        int index;
        float value;
    } sent[] = {{0, -300.0f},
                {1, float(row.Room)},
                {2, float(row.RoomHF)},
                {3, row.DecayTime},
                {4, row.DecayHFRatio},
                {5, float(row.Reflections)},
                {6, 0.1f},
                {7, float(row.Reverb)},
                {8, row.ReverbDelay},
                {9, row.Diffusion},
                {10, row.Density},
                {11, row.HFReference},
                {12, float(row.RoomLF)},
                {13, row.LFReference}};
    for (const auto& s : sent)
        EXPECT_FLOAT_EQ(Parameter(filter, s.index), s.value) << s.index;
    // The loop compares with the preset table itself, so it would follow a changed row. These two
    // literals pin row 5.
    EXPECT_FLOAT_EQ(Parameter(filter, 1), -1000.0f);
    EXPECT_FLOAT_EQ(Parameter(filter, 7), -1104.0f);
}

TEST_F(AudioReverbTest, AUserZoneSendsItsOwnValuesOverRowZero)
{
    AudioReverbZone& zone = Add<AudioReverbZone>(NewGameObject("Cave", Vector3f(1, 2, 3)));
    Load(zone, StoredReverb{{{"m_MinDistance", 2}, {"m_MaxDistance", 8}},
                            {{"m_ReverbPreset", 27}, {"m_Room", -900}, {"m_RoomHF", -800}}});
    const ksound::ReverbProperties sent = Sent(zone);
    // Environment and flags are not among the stored values; they come from row zero, while the
    // room values below come from the zone.
    EXPECT_EQ(sent.Environment, -1);
    EXPECT_EQ(sent.Flags, 831u);
    EXPECT_EQ(sent.Room, -900);
    EXPECT_EQ(sent.RoomHF, -800);
    ksound::Vector position{};
    float minimum = 0, maximum = 0;
    zone.GetReverb()->get3DAttributes(&position, &minimum, &maximum);
    // The position is the game object's, (1, 2, 3); the distances are the stored ones.
    EXPECT_EQ(position.z, 3.0f);
    EXPECT_EQ(minimum, 2.0f);
    EXPECT_EQ(maximum, 8.0f);
}

TEST_F(AudioReverbTest, LoadingAPresetZoneOverwritesItsRoomValuesAndClearsTheRolloff)
{
    AudioReverbZone& zone = Add<AudioReverbZone>(NewGameObject("Room"));
    Load(zone, StoredReverb{{{"m_RoomRolloffFactor", 5}}, {{"m_ReverbPreset", 3}, {"m_Room", -5000}}});
    // The preset changes the component's own fields and not just what is sent: the stored room of
    // -5000 now reads -1000, and the rolloff of 5 reads 0.
    EXPECT_EQ(zone.GetRoom(), -1000);
    EXPECT_EQ(zone.GetRoomRolloffFactor(), 0.0f);
    EXPECT_EQ(Sent(zone).RoomHF, -454);
    // Preset 3 is sent as environment 2, so the two numberings must not be mixed up.
    EXPECT_EQ(Sent(zone).Environment, 2);
}

TEST_F(AudioReverbTest, ZoneDistancesAndReferencesAreClamped)
{
    const struct
    {
        float minimum, maximum;
        // A negative minimum rises to 0. When the pair is reversed the maximum gives way: 20 and
        // 15 load as 20 and 20.
        float loadedMinimum, loadedMaximum;
    } cases[] = {{-2, 1, 0, 1}, {20, 15, 20, 20}};
    for (const auto& c : cases)
    {
        AudioReverbZone& zone = Add<AudioReverbZone>(NewGameObject("Zone"));
        Load(zone, StoredReverb{{{"m_MinDistance", c.minimum}, {"m_MaxDistance", c.maximum}}, {}});
        EXPECT_EQ(zone.GetMinDistance(), c.loadedMinimum);
        EXPECT_EQ(zone.GetMaxDistance(), c.loadedMaximum);
    }
    // The filter keeps an LF reference of 5000 Hz; a zone's ends at 1000.
    AudioReverbFilter& filter = Add<AudioReverbFilter>(NewGameObject("Filter"));
    Load(filter, StoredReverb{{{"m_LFReference", 5000}}, {}});
    EXPECT_EQ(filter.GetLFReference(), 5000.0f);
    EXPECT_FLOAT_EQ(Parameter(filter, 13), 5000.0f);
    AudioReverbZone& zone = Add<AudioReverbZone>(NewGameObject("Zone"));
    // Preset 27 keeps the zone's own values, so the 1000 read back is the clamped 5000 and not a
    // preset's value.
    Load(zone, StoredReverb{{{"m_LFReference", 5000}}, {{"m_ReverbPreset", 27}}});
    EXPECT_EQ(zone.GetLFReference(), 1000.0f);
}

TEST_F(AudioReverbTest, AZoneIsActiveWhileEnabledFollowsItsGameObjectAndGoesWithTheSoundSystem)
{
    Kyvex::GameObject& place = NewGameObject("Hall");
    AudioReverbZone& zone = Add<AudioReverbZone>(place);
    ASSERT_NE(zone.GetReverb(), nullptr);
    EXPECT_TRUE(zone.GetNode().IsInList());
    bool active = false;
    zone.GetReverb()->getActive(&active);
    EXPECT_TRUE(active);

    MoveTo(place, Vector3f(5, 0, 0));
    // The manager's update carries the object's new position to the kit's reverb.
    manager->Update();
    ksound::Vector position{};
    zone.GetReverb()->get3DAttributes(&position, nullptr, nullptr);
    EXPECT_EQ(position.x, 5.0f);

    zone.SetEnabled(false);
    EXPECT_FALSE(zone.GetNode().IsInList());
    // A disabled zone leaves the list but keeps its reverb, which is merely inactive.
    zone.GetReverb()->getActive(&active);
    EXPECT_FALSE(active);
    // Enabled again before the restart, because that activates the zones it finds in the list.
    zone.SetEnabled(true);

    // A restart releases every zone's reverb and activates the listed ones again.
    manager->ResetSoundSystem();
    // The restart released the old reverb, so the pointer is fetched anew; one kept from before
    // would dangle.
    ASSERT_NE(zone.GetReverb(), nullptr);
    zone.GetReverb()->getActive(&active);
    EXPECT_TRUE(active);
    manager->CloseSoundSystem();
    EXPECT_EQ(zone.GetReverb(), nullptr);
}

TEST_F(AudioReverbTest, AFailedReverbCreationIsLoggedWithTheKitsText)
{
    // Must come before the zone is added, since adding it already creates the reverb.
    ksound::InjectFailure("System::createReverb", ksound::ERR_MEMORY);
    AudioReverbZone& zone = Add<AudioReverbZone>(NewGameObject("Nowhere"));
    // The zone lives on with a null reverb, and the manager's update below has to cope with that.
    EXPECT_EQ(zone.GetReverb(), nullptr);
    const std::vector<std::string> texts = log.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Out of memory."), texts.end());
    manager->Update();   // nothing to move
    ksound::ClearInjectedFailures();
}
} // namespace

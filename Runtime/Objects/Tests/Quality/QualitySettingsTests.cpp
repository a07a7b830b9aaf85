/*
 * Exercises the list of quality levels: its defaults, the clamping of values, the choice of the
 * current level, what gets pushed to the engine, and reading of current and older stored forms.
 * The fixture installs service callbacks that write into one shared record, which tests then
 * compare with the current level. Tests of waking go through a helper that fills an object and
 * runs it through the awake queue. Tests of older data describe the old layout with small structs
 * of their own, read them through the safe reader and compare the outcome with the default levels.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Runtime/Objects/ObjectAwakeQueue.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Objects/Tests/Managers/ManagerTestSupport.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"

namespace
{
// What applying a level pushed, and the preference the test stores.
struct Applied
{
    // The value -1 means that nothing has been pushed yet, which is how the test that wakes an
    // object without levels sees that no service was called.
    int anisotropic = -1;
    int textureLimit = -1;
    float lodBias = -1.0f;
    int maximumLOD = -1;
    bool hasPreference = false;
    int preference = 0;
};
// The service callbacks capture nothing and reach their record through this global. SetUp assigns
// a fresh one, so values from one test don't show up in the next.
Applied gApplied;

class QualitySettingsTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        gApplied = Applied();
        QualityServices services;
        services.setAnisotropicLimit = [](int value) { gApplied.anisotropic = value; };
        services.setMasterTextureLimit = [](int value) { gApplied.textureLimit = value; };
        services.setLODBiasAndMaximumLevel = [](float bias, int level) { gApplied.lodBias = bias; gApplied.maximumLOD = level; };
        services.getIntPreference = [](const char* key, int fallback) {
            EXPECT_STREQ(key, "KyvexGraphicsQuality");
            // Without a preference the caller's fallback is handed back unchanged, which lets the
            // stored level stand: stored level 2 stays 2 in the preference test.
            return gApplied.hasPreference ? gApplied.preference : fallback;
        };
        SetQualityServices(services);
    }
    void TearDown() override
    {
        // Default-constructed services replace the callbacks, so later tests with another fixture
        // don't write into this record.
        SetQualityServices(QualityServices());
        ManagerTest::TearDown();
    }

    // A quality settings object with the given levels, woken the way a
    // loaded object is: repaired, then awoken.
    QualitySettings& Load(const std::vector<QualitySetting>& levels, int current)
    {
        QualitySettings& quality = NewManager<QualitySettings>(kQualitySettingsSlot);
        // Levels and index have to be in place before the queue runs, since waking is what pushes
        // the current level to the services. Creating the manager alone pushes nothing.
        quality.SetLevels(levels, current);
        ObjectAwakeQueue queue(kMemTempAlloc);
        queue.Add(quality);
        queue.RegisterObjects();
        queue.AwakeAllLoaded();
        return quality;
    }
};
}

TEST_F(QualitySettingsTest, DefaultsAreTheSixLevelsWithFantasticCurrent)
{
    QualitySettings& quality = NewManager<QualitySettings>(kQualitySettingsSlot);
    ASSERT_EQ(quality.GetLevelCount(), 6);
    EXPECT_EQ(quality.GetCurrentIndex(), 5);
    EXPECT_EQ(quality.GetCurrent().name, "Fantastic");
    const QualitySetting& good = quality.GetLevels()[3];
    EXPECT_EQ(good.name, "Good");
    EXPECT_EQ(good.pixelLightCount, 2);
    EXPECT_EQ(good.shadowCascades, 2);
    EXPECT_FLOAT_EQ(good.shadowDistance, 40.0f);
    EXPECT_TRUE(good.softVegetation);
    EXPECT_FALSE(good.softParticles);
    EXPECT_EQ(good.particleRaycastBudget, 256);
    EXPECT_EQ(good.shadowProjection, 1);
    EXPECT_FLOAT_EQ(good.shadowCascade2Split, 1.0f / 3.0f);
    EXPECT_EQ(quality.GetLevels()[0].textureQuality, 1);
    EXPECT_EQ(QualitySetting().name, "Fastest");  // a new record has the "Fastest" values
    EXPECT_EQ(QualitySetting().blendWeights, 1);
    EXPECT_EQ(QualitySetting().unstoredValue, 512.0f);
}

TEST_F(QualitySettingsTest, StoredValuesAreClampedIntoTheirRanges)
{
    QualitySetting level;
    level.pixelLightCount = -3;
    level.shadows = 7;
    // Three lies between the limits but is not an accepted value for cascades, samples or blend
    // weights. Clamp goes down to the nearest accepted one, so all three become 2.
    level.shadowCascades = 3;
    level.antiAliasing = 3;
    level.blendWeights = 3;
    level.shadowDistance = -1.0f;
    level.textureQuality = 11;
    level.vSyncCount = 5;
    level.lodBias = -2.0f;
    level.maximumLODLevel = 9;
    level.Clamp();
    // Negative input ends at 0, as here and for the shadow distance and LOD bias. Input that is
    // too large ends at the field's own maximum: 2 for shadows and vertical sync, 10 for texture
    // quality, 7 for the LOD level.
    EXPECT_EQ(level.pixelLightCount, 0);
    EXPECT_EQ(level.shadows, 2);
    EXPECT_EQ(level.shadowCascades, 2);
    EXPECT_EQ(level.antiAliasing, 2);
    EXPECT_EQ(level.blendWeights, 2);
    EXPECT_EQ(level.shadowDistance, 0.0f);
    EXPECT_EQ(level.textureQuality, 10);
    EXPECT_EQ(level.vSyncCount, 2);
    EXPECT_EQ(level.lodBias, 0.0f);
    EXPECT_EQ(level.maximumLODLevel, 7);

    struct Case { int samples; int expected; };
    // The sample count is rounded down to 0, 2, 4 or 8, not to the nearest: 7 gives 4 although 8
    // is closer, 1 gives 0, and 16 is cut to 8.
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 2}, Case{3, 2}, Case{4, 4}, Case{7, 4}, Case{8, 8}, Case{16, 8}})
    {
        QualitySetting aa;
        aa.antiAliasing = c.samples;
        aa.Clamp();
        EXPECT_EQ(aa.antiAliasing, c.expected) << c.samples;
    }
}

TEST_F(QualitySettingsTest, StoredListWithoutLevelsGetsACopyOfGood)
{
    QualitySettings& quality = Load({}, 4);
    ASSERT_EQ(quality.GetLevelCount(), 1);
    EXPECT_EQ(quality.GetCurrent().name, "Good");
    // The stored index 4 has no place in a list of one, so the current level falls back to 0.
    EXPECT_EQ(quality.GetCurrentIndex(), 0);
    // The bias was pushed, so the Good level had been added by the time the object awoke.
    EXPECT_FLOAT_EQ(gApplied.lodBias, 1.0f);
}

TEST_F(QualitySettingsTest, AwakeWithoutLevelsAppliesNothing)
{
    // An object woken without its repair must not touch level -1.
    QualitySettings& quality = NewManager<QualitySettings>(kQualitySettingsSlot);
    quality.SetLevels({}, 2);
    // The direct call bypasses the queue, and with it the repair that would have added a level.
    quality.AwakeAfterLoad(3);
    EXPECT_EQ(quality.GetCurrentIndex(), 0);
    EXPECT_EQ(gApplied.anisotropic, -1);
    EXPECT_EQ(quality.GetShadowDistance(), 0.0f);
    // With no current level there is nothing for these setters to change, and no expectation
    // follows: the check is that both calls return.
    quality.SetShadowDistance(3.0f);
    quality.SetPixelLightCount(2);
}

TEST_F(QualitySettingsTest, PreferenceChoosesTheLevelWithinRange)
{
    struct Case { bool hasPreference; int preference; int stored; int expected; };
    // An existing preference beats the stored index and is limited to 0..5: 9 becomes 5, -1
    // becomes 0, and 1 replaces a stored 4. Without one the stored index is used under the same
    // upper limit, so 8 becomes 5. The preference number in those last two rows is ignored.
    const Case cases[] = {{true, 9, 2, 5}, {true, -1, 2, 0}, {true, 1, 4, 1}, {false, 0, 2, 2}, {false, 0, 8, 5}};
    for (const Case& c : cases)
    {
        gApplied.hasPreference = c.hasPreference;
        gApplied.preference = c.preference;
        QualitySettings& quality = Load(QualitySettings::DefaultLevels(), c.stored);
        EXPECT_EQ(quality.GetCurrentIndex(), c.expected) << c.preference << " " << c.stored;
        // Comparing with the current level shows that the services received the values of the
        // level finally chosen, not those of the stored index.
        EXPECT_EQ(gApplied.anisotropic, quality.GetCurrent().anisotropicTextures);
        EXPECT_EQ(gApplied.textureLimit, quality.GetCurrent().textureQuality);
    }
}

TEST_F(QualitySettingsTest, StrippedMaximumLODLevelRaisesTheAppliedLevel)
{
    QualitySettings& quality = NewManager<QualitySettings>(kQualitySettingsSlot);
    // This has to come before ApplySettings, which hands the maximum LOD level to the services at
    // the moment it is called.
    quality.SetStrippedMaximumLODLevel(2);
    quality.ApplySettings();
    EXPECT_EQ(gApplied.maximumLOD, 2);
    EXPECT_FLOAT_EQ(gApplied.lodBias, 2.0f);
}

TEST_F(QualitySettingsTest, ShadowDistanceIsNeverNegative)
{
    QualitySettings& quality = NewManager<QualitySettings>(kQualitySettingsSlot);
    quality.SetShadowDistance(-5.0f);
    // The setter itself raises -5 to 0; no call to Clamp is needed for it.
    EXPECT_EQ(quality.GetShadowDistance(), 0.0f);
    quality.SetShadowDistance(12.5f);
    EXPECT_EQ(quality.GetShadowDistance(), 12.5f);
}

TEST_F(QualitySettingsTest, LevelsRoundTripThroughTheirStreamForm)
{
    QualitySetting good = QualitySettings::DefaultLevels()[3];
    // Name "Good" (4 + 4), fifteen 4-byte values, four booleans, four more values.
    EXPECT_EQ(WriteStream(good).size(), 8u + 60u + 4u + 16u);

    QualitySettings& source = NewManager<QualitySettings>(kQualitySettingsSlot);
    source.SetStrippedMaximumLODLevel(3);
    source.SetShadowDistance(77.0f);
    QualitySettings& copy = NewManager<QualitySettings>(kQualitySettingsSlot);
    // A new object already has the six defaults. Emptying the copy first means that the levels
    // found after the read came from the stream.
    copy.SetLevels({}, 0);
    ReadStream(WriteStream(source), copy);
    ASSERT_EQ(copy.GetLevelCount(), 6);
    EXPECT_EQ(copy.GetCurrentIndex(), 5);
    // The distance was set on the source's current level, so reading 77 here needs both the right
    // index and that level's own values.
    EXPECT_EQ(copy.GetShadowDistance(), 77.0f);
    EXPECT_EQ(copy.GetLevels()[4].name, "Beautiful");
    EXPECT_EQ(copy.GetLevels()[4].softParticles, true);
}

namespace
{
// One level as older data stored it: a few of the fields, in the record
// version the row gives; syncToVBL is stored only when it is 0 or 1.
struct StoredLevel
{
    int version = 2;
    std::string name;
    int pixelLightCount = 0;
    float shadowDistance = 0.0f;
    int syncToVBL = -1;

    // The record is described under the type name QualitySetting, although the struct that writes
    // it has another name.
    static const char* GetTypeString() { return "QualitySetting"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(name, "name");
        transfer.Transfer(pixelLightCount, "pixelLightCount");
        transfer.Transfer(shadowDistance, "shadowDistance");
        // With -1 the field is left out altogether, so the reader finds no such field, which is
        // different from finding it false.
        if (syncToVBL >= 0)
        {
            bool stored = syncToVBL == 1;
            transfer.Transfer(stored, "syncToVBL");
            // One byte was written for the switch; aligning pads it so that whatever follows
            // starts on a 4-byte boundary.
            transfer.Align();
        }
    }
};

// QualitySettings as versions 2-4 stored it: up to version 3 a field per
// named level, in version 4 the list; the default level of each platform,
// the mobile one only when the row gives it.
struct StoredQuality
{
    int version = 4;
    // The first half of a pair is the field name the level is written under. It is separate from
    // the name inside the level.
    std::vector<std::pair<const char*, StoredLevel>> namedLevels;
    std::vector<StoredLevel> levels;
    int defaultMobileQuality = -1;
    // The migration cases expect current levels 2, 4 and 1. The 2 matches none of these three
    // values, and the 4 comes from the mobile field, so a reader that took the editor's 5 would
    // fail.
    int defaultStandaloneQuality = 0, defaultWebPlayerQuality = 1, editorQuality = 5;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(defaultStandaloneQuality, "m_DefaultStandaloneQuality");
        transfer.Transfer(defaultWebPlayerQuality, "m_DefaultWebPlayerQuality");
        if (defaultMobileQuality >= 0)
            transfer.Transfer(defaultMobileQuality, "m_DefaultMobileQuality");
        transfer.Transfer(editorQuality, "m_EditorQuality");
        if (version <= 3)
        {
            // Bound by reference, because Transfer takes its value by non-const reference and
            // serves reading as well as writing.
            for (auto& [name, level] : namedLevels)
                transfer.Transfer(level, name);
        }
        else
            transfer.Transfer(levels, "m_QualitySettings");
    }
};

StoredLevel Level(const char* name, int pixelLightCount, float shadowDistance)
{
    // Record version 2 and an unstored syncToVBL are kept from the defaults; a test that wants an
    // older record sets both afterwards.
    StoredLevel level;
    level.name = name;
    level.pixelLightCount = pixelLightCount;
    level.shadowDistance = shadowDistance;
    return level;
}

// The default levels with the given changes made to them.
std::vector<QualitySetting> DefaultsWith(const std::function<void(std::vector<QualitySetting>&)>& change)
{
    // Starting from the defaults means that a field the change doesn't touch is expected to have
    // its default value after the read.
    std::vector<QualitySetting> levels = QualitySettings::DefaultLevels();
    change(levels);
    return levels;
}
}

TEST_F(QualitySettingsTest, OlderStoredVersionsBecomeTheLevelList)
{
    struct Case
    {
        const char* what;
        StoredQuality stored;
        std::vector<QualitySetting> expected;
        int expectedCurrent;
    };
    StoredQuality onlyGood;
    onlyGood.version = 3;
    // One of the six levels is stored. The other five are still expected in the result, with their
    // default values.
    onlyGood.namedLevels = {{"Good", Level("", 7, 99.0f)}};
    StoredQuality beforeProjection = onlyGood;
    // The same data under version 2 differs in one expectation: the shadow projection is 0 in
    // every level, including those that were not stored.
    beforeProjection.version = 2;
    StoredQuality sixLevels;
    sixLevels.defaultMobileQuality = 4;
    // Each level gets values that depend on its index, so a level that lands in the wrong place is
    // noticed: index 4 has 4 lights and distance 40.
    for (int i = 0; i < 6; ++i)
        sixLevels.levels.push_back(Level("", i, 10.0f * i));
    StoredQuality twoLevels;
    twoLevels.defaultMobileQuality = 1;
    twoLevels.levels = {Level("Low", 1, 5.0f), Level("High", 3, 50.0f)};

    const Case cases[] = {
        {"version 3 with only Good", onlyGood,
         DefaultsWith([](auto& levels) { levels[3].pixelLightCount = 7; levels[3].shadowDistance = 99.0f; }), 2},
        {"version 2 has no shadow projection", beforeProjection,
         DefaultsWith([](auto& levels) {
             levels[3].pixelLightCount = 7;
             levels[3].shadowDistance = 99.0f;
             for (QualitySetting& level : levels)
                 level.shadowProjection = 0;
         }),
         2},
        {"version 4 with six levels", sixLevels,
         DefaultsWith([](auto& levels) {
             for (int i = 0; i < 6; ++i)
             {
                 levels[i].pixelLightCount = i;
                 levels[i].shadowDistance = 10.0f * i;
             }
         }),
         4},
        {"version 4 with two levels keeps their names", twoLevels,
         DefaultsWith([](auto& levels) {
             // Cutting the defaults to two leaves the first two default levels as the base. Fields
             // missing from the stored records, such as cascades and LOD bias, are thus expected
             // from the default level at the same index.
             levels.resize(2);
             levels[0].name = "Low";
             levels[0].pixelLightCount = 1;
             levels[0].shadowDistance = 5.0f;
             levels[1].name = "High";
             levels[1].pixelLightCount = 3;
             levels[1].shadowDistance = 50.0f;
         }),
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QualitySettings& quality = NewManager<QualitySettings>(kQualitySettingsSlot);
        // The cases are const while Transfer is not, so each round works on its own copy.
        StoredQuality stored = c.stored;
        SafeReadStored(stored, quality);
        EXPECT_EQ(quality.GetCurrentIndex(), c.expectedCurrent);
        // An assertion rather than an expectation, because the loop below indexes the levels up to
        // the expected count.
        ASSERT_EQ(quality.GetLevelCount(), int(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            const QualitySetting& level = quality.GetLevels()[i];
            const QualitySetting& expected = c.expected[i];
            EXPECT_EQ(level.name, expected.name) << i;
            EXPECT_EQ(level.pixelLightCount, expected.pixelLightCount) << i;
            EXPECT_EQ(level.shadowDistance, expected.shadowDistance) << i;
            EXPECT_EQ(level.shadowProjection, expected.shadowProjection) << i;
            EXPECT_EQ(level.shadowCascades, expected.shadowCascades) << i;
            EXPECT_EQ(level.vSyncCount, expected.vSyncCount) << i;
            EXPECT_EQ(level.lodBias, expected.lodBias) << i;
        }
    }
}

TEST_F(QualitySettingsTest, VersionOneLevelsTakeVerticalSyncFromTheirSwitch)
{
    struct Case
    {
        int recordVersion;
        const char* level;  // "Good" syncs by default, "Fast" does not
        int syncToVBL;      // -1: not stored
        int expected;
    };
    // In a version 1 record a stored switch overrides the level's default: Good with 0 gives 0,
    // and Fast with 1 gives 1. Left out, the default stays, 1 for Good and 0 for Fast. In a
    // version 2 record the switch is ignored, so Fast with 1 still gives 0.
    const Case cases[] = {
        {1, "Good", 0, 0}, {1, "Fast", 1, 1}, {1, "Good", -1, 1}, {1, "Fast", -1, 0}, {2, "Fast", 1, 0},
    };
    for (const Case& c : cases)
    {
        StoredQuality stored;
        // This is the version of the whole settings object, chosen so that the level is stored
        // under its own field name. The record version set below is independent of it.
        stored.version = 3;
        StoredLevel level = Level(c.level, 1, 20.0f);
        level.version = c.recordVersion;
        level.syncToVBL = c.syncToVBL;
        stored.namedLevels = {{c.level, level}};
        QualitySettings& quality = NewManager<QualitySettings>(kQualitySettingsSlot);
        SafeReadStored(stored, quality);
        // Good and Fast sit at indexes 3 and 1 of the default list.
        const int index = std::string(c.level) == "Good" ? 3 : 1;
        EXPECT_EQ(quality.GetLevels()[index].vSyncCount, c.expected)
            << "version " << c.recordVersion << " " << c.level << " syncToVBL " << c.syncToVBL;
    }
}

TEST_F(QualitySettingsTest, CurrentVersionReadsThroughTheSafeReaderAsStored)
{
    QualitySettings& source = NewManager<QualitySettings>(kQualitySettingsSlot);
    // Two levels instead of six, so the result can't be mistaken for the defaults the copy starts
    // with. Default 4 moves to index 1, where its soft particles are checked below.
    source.SetLevels({QualitySettings::DefaultLevels()[1], QualitySettings::DefaultLevels()[4]}, 1);
    source.SetStrippedMaximumLODLevel(3);
    QualitySettings& copy = NewManager<QualitySettings>(kQualitySettingsSlot);
    SafeReadStored(source, copy);
    ASSERT_EQ(copy.GetLevelCount(), 2);
    EXPECT_EQ(copy.GetCurrentIndex(), 1);
    EXPECT_EQ(copy.GetLevels()[0].name, "Fast");
    EXPECT_EQ(copy.GetLevels()[1].softParticles, true);
}

TEST_F(QualitySettingsTest, StoredLayoutOfALevel)
{
    QualitySettings& quality = NewManager<QualitySettings>(kQualitySettingsSlot);
    // The path to one element of the stored list: the field, its array, then the data entry that
    // describes each level.
    const std::string level = "m_QualitySettings.Array.data";
    EXPECT_EQ(FindRunningField(quality, level).version, 2);
    // These two flag words are compared whole, unlike the alignment checks below, which test a
    // single bit and accept any others.
    EXPECT_EQ(FindRunningField(quality, level + ".shadowCascade4Split").metaFlags, 0x200800u);
    EXPECT_EQ(FindRunningField(quality, level + ".softVegetation").metaFlags, 0x801u);
    // Aligned after the name, the four booleans and the record.
    for (const char* aligned : {".name", ".billboardsFaceCameraPosition", ".particleRaycastBudget"})
        EXPECT_TRUE(FindRunningField(quality, level + aligned).metaFlags & kAlignBytesFlag) << aligned;
}

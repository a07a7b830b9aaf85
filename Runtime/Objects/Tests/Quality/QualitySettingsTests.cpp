#include <gtest/gtest.h>

#include "Runtime/Objects/ObjectAwakeQueue.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Objects/Tests/Managers/ManagerTestSupport.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"

namespace
{
// What applying a level pushed, and the preference the test stores.
struct Applied
{
    int anisotropic = -1;
    int textureLimit = -1;
    float lodBias = -1.0f;
    int maximumLOD = -1;
    bool hasPreference = false;
    int preference = 0;
};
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
            return gApplied.hasPreference ? gApplied.preference : fallback;
        };
        SetQualityServices(services);
    }
    void TearDown() override
    {
        SetQualityServices(QualityServices());
        ManagerTest::TearDown();
    }

    // A quality settings object with the given levels, woken the way a
    // loaded object is: repaired, then awoken.
    QualitySettings& Load(const std::vector<QualitySetting>& levels, int current)
    {
        QualitySettings& quality = NewManager<QualitySettings>(kQualitySettingsSlot);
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
    EXPECT_EQ(QualitySetting().name, "");
    EXPECT_EQ(QualitySetting().blendWeights, 1);  // a new record has the "Fastest" values
}

TEST_F(QualitySettingsTest, StoredValuesAreClampedIntoTheirRanges)
{
    QualitySetting level;
    level.pixelLightCount = -3;
    level.shadows = 7;
    level.shadowCascades = 3;
    level.antiAliasing = 3;
    level.blendWeights = 3;
    level.shadowDistance = -1.0f;
    level.textureQuality = 11;
    level.vSyncCount = 5;
    level.lodBias = -2.0f;
    level.maximumLODLevel = 9;
    level.Clamp();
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
    EXPECT_EQ(quality.GetCurrentIndex(), 0);
    EXPECT_FLOAT_EQ(gApplied.lodBias, 1.0f);
}

TEST_F(QualitySettingsTest, AwakeWithoutLevelsAppliesNothing)
{
    // An object woken without its repair must not touch level -1.
    QualitySettings& quality = NewManager<QualitySettings>(kQualitySettingsSlot);
    quality.SetLevels({}, 2);
    quality.AwakeAfterLoad(3);
    EXPECT_EQ(quality.GetCurrentIndex(), 0);
    EXPECT_EQ(gApplied.anisotropic, -1);
    EXPECT_EQ(quality.GetShadowDistance(), 0.0f);
    quality.SetShadowDistance(3.0f);
    quality.SetPixelLightCount(2);
}

TEST_F(QualitySettingsTest, PreferenceChoosesTheLevelWithinRange)
{
    struct Case { bool hasPreference; int preference; int stored; int expected; };
    const Case cases[] = {{true, 9, 2, 5}, {true, -1, 2, 0}, {true, 1, 4, 1}, {false, 0, 2, 2}, {false, 0, 8, 5}};
    for (const Case& c : cases)
    {
        gApplied.hasPreference = c.hasPreference;
        gApplied.preference = c.preference;
        QualitySettings& quality = Load(QualitySettings::DefaultLevels(), c.stored);
        EXPECT_EQ(quality.GetCurrentIndex(), c.expected) << c.preference << " " << c.stored;
        EXPECT_EQ(gApplied.anisotropic, quality.GetCurrent().anisotropicTextures);
        EXPECT_EQ(gApplied.textureLimit, quality.GetCurrent().textureQuality);
    }
}

TEST_F(QualitySettingsTest, StrippedMaximumLODLevelRaisesTheAppliedLevel)
{
    QualitySettings& quality = NewManager<QualitySettings>(kQualitySettingsSlot);
    quality.SetStrippedMaximumLODLevel(2);
    quality.ApplySettings();
    EXPECT_EQ(gApplied.maximumLOD, 2);
    EXPECT_FLOAT_EQ(gApplied.lodBias, 2.0f);
}

TEST_F(QualitySettingsTest, ShadowDistanceIsNeverNegative)
{
    QualitySettings& quality = NewManager<QualitySettings>(kQualitySettingsSlot);
    quality.SetShadowDistance(-5.0f);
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
    copy.SetLevels({}, 0);
    ReadStream(WriteStream(source), copy);
    ASSERT_EQ(copy.GetLevelCount(), 6);
    EXPECT_EQ(copy.GetCurrentIndex(), 5);
    EXPECT_EQ(copy.GetShadowDistance(), 77.0f);
    EXPECT_EQ(copy.GetLevels()[4].name, "Beautiful");
    EXPECT_EQ(copy.GetLevels()[4].softParticles, true);
}

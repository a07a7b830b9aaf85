// The quality-settings and layer-mask bindings over real managers, driven
// from script code (SettingsBindingScripts.cs).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Objects/Tags/TagManager.h"

namespace
{
class SettingsBindingsTest : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        static bool registered = false;
        if (!registered)
        {
            RegisterClassCallbacks(TagManager::kClassID, TagManager::RegisterClass, nullptr, nullptr, nullptr);
            RegisterClassCallbacks(QualitySettings::kClassID, QualitySettings::RegisterClass, nullptr, nullptr, nullptr);
        }
        registered = true;
        MonoBehaviourTest::SetUpTestSuite();
    }

    template<class Manager>
    static Manager* Install(int slot)
    {
        auto* manager = static_cast<Manager*>(Object::CreateByClassID(Manager::kClassID, 0, kMemBaseObject));
        manager->ResetToDefaults();
        GetManagerContext().SetManager(slot, manager);
        return manager;
    }

    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        m_Tags = Install<TagManager>(kTagManagerSlot);
        m_Quality = Install<QualitySettings>(kQualitySettingsSlot);
    }

    void TearDown() override
    {
        GetManagerContext().SetManager(kTagManagerSlot, nullptr);
        GetManagerContext().SetManager(kQualitySettingsSlot, nullptr);
        DeleteSingleObject(m_Tags);
        DeleteSingleObject(m_Quality);
        MonoBehaviourTest::TearDown();
    }

    TagManager* m_Tags = nullptr;
    QualitySettings* m_Quality = nullptr;
};

TEST_F(SettingsBindingsTest, EachClassRegistersItsMembers)
{
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.QualitySettings::"), 3u);
    EXPECT_EQ(ScriptingInternalCallCount("KyvexEngine.LayerMask::"), 2u);
}

TEST_F(SettingsBindingsTest, LayerNamesOutOfRangeLogAndNameNothing)
{
    LogCapture log;
    EXPECT_EQ(CallStaticForString("SettingsCalls", "Layers"), "[Default] [] [] 2 -1");
    std::vector<CapturedLog> entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_THAT(entries[0].text, ::testing::StartsWith("Layer index out of bounds"));
}

TEST_F(SettingsBindingsTest, TheDefaultAndUnknownSortingLayersSortAtZero)
{
    EXPECT_EQ(CallStaticForString("SettingsCalls", "SortingValues"), "0 0");
}

TEST_F(SettingsBindingsTest, PixelLightCountIsStoredAsGiven)
{
    EXPECT_EQ(CallStaticForString("SettingsCalls", "PixelLights"), "-5");
    EXPECT_EQ(m_Quality->GetCurrent().pixelLightCount, -5);
}
} // namespace

#include "Runtime/Loading/Tests/LoadingTestSupport.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/ManagerLoading.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Objects/Tags/TagManager.h"

namespace
{
// Global managers whose real classes live outside this library: stored with
// no fields of their own, which is all the start-up preload needs of them.
template<int ID>
class StandInGlobalManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = ID;
    using GlobalGameManager::GlobalGameManager;
    int GetClassID() const override { return ID; }
};

template<int ID>
void RegisterStandIn(const char* name)
{
    RegisterClassInfo(ID, GlobalGameManager::kClassID, name, int(sizeof(StandInGlobalManager<ID>)),
                      ProduceObjectOfClass<StandInGlobalManager<ID>>, false);
}

enum StoredManager
{
    kStoreTags = 1,
    kStoreQuality = 2,
    kStoreAll = kStoreTags | kStoreQuality,
};

// A "mainData" written by the data builder and loaded through the
// persistent manager, as the player does at start-up: creating the manager
// is all it takes for the manager loading to reach the file.
class GlobalManagerLoadingTest : public LoadingTest
{
protected:
    void SetUp() override
    {
        LoadingTest::SetUp();
        RegisterStandIn<129>("PlayerSettings");
        RegisterStandIn<13>("InputManager");
        RegisterStandIn<30>("GraphicsSettings");
        RegisterStandIn<300>("RuntimeInitializeOnLoadManager");
        InitializeClassRegistry();  // the class hierarchy table takes in the stand-ins
        GetManagerContext().InitializeClassIDs();
    }
    void TearDown() override
    {
        for (int slot = 0; slot < ManagerContext::kSlotCount; ++slot)
            GetManagerContext().SetManager(slot, nullptr);
        LoadingTest::TearDown();
    }

    // Writes the six preloaded managers (less QualitySettings unless asked)
    // and the TagManager when asked, with values that differ from the
    // defaults; then frees the in-memory originals so only the file holds them.
    void WriteMainData(int stored)
    {
        FixtureWriter writer;
        SInt64 localID = 1;
        writer.Add(localID++, MakeTemplate<StandInGlobalManager<129>>("PlayerSettings"));
        writer.Add(localID++, MakeTemplate<StandInGlobalManager<13>>("InputManager"));
        writer.Add(localID++, MakeTemplate<StandInGlobalManager<30>>("GraphicsSettings"));
        writer.Add(localID++, MakeTemplate<StandInGlobalManager<300>>("RuntimeInitializeOnLoadManager"));
        BuildSettings& build = MakeTemplate<BuildSettings>("BuildSettings");
        build.SetScenes({"Assets/Intro.kyvex", "Assets/Level1.kyvex"});
        writer.Add(localID++, build);
        if (stored & kStoreQuality)
        {
            QualitySettings& quality = MakeTemplate<QualitySettings>("QualitySettings");
            std::vector<QualitySetting> levels(2);
            levels[0].name = "Low";
            levels[1].name = "Ultra";
            levels[1].pixelLightCount = 7;
            levels[1].shadowDistance = 42.0f;
            quality.SetLevels(levels, 1);
            writer.Add(localID++, quality);
        }
        if (stored & kStoreTags)
        {
            TagManager& tags = MakeTemplate<TagManager>("TagManager");
            tags.RegisterTag(TagManager::kFirstUserTag, "Enemy");
            tags.RegisterLayer(9, "Clouds");
            writer.Add(localID++, tags);
        }
        ASSERT_TRUE(writer.Write(Temp("mainData")));
        DestroyAllObjects();
    }

    static Object* Slot(int slot) { return GetManagerContext().GetManager(slot); }
};

TEST_F(GlobalManagerLoadingTest, ManagersOfMainDataFillTheirSlotsWithTheStoredValues)
{
    WriteMainData(kStoreAll);

    ASSERT_EQ(PreloadGlobalManagers("mainData"), "");
    auto* quality = dynamic_cast<QualitySettings*>(Slot(kQualitySettingsSlot));
    ASSERT_NE(quality, nullptr);
    ASSERT_EQ(quality->GetLevelCount(), 2);
    EXPECT_EQ(quality->GetCurrentIndex(), 1);
    EXPECT_EQ(quality->GetCurrent().name, "Ultra");
    EXPECT_EQ(quality->GetCurrent().pixelLightCount, 7);
    EXPECT_FLOAT_EQ(quality->GetCurrent().shadowDistance, 42.0f);
    auto* build = dynamic_cast<BuildSettings*>(Slot(kBuildSettingsSlot));
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->GetLevelCount(), 2);
    EXPECT_EQ(Slot(kTagManagerSlot), nullptr);  // not one of the preloaded six

    ASSERT_EQ(PlayerLoadGlobalManagers("mainData", -1), "");
    EXPECT_EQ(Slot(kQualitySettingsSlot), quality);  // the preloaded object again
    auto* tags = dynamic_cast<TagManager*>(Slot(kTagManagerSlot));
    ASSERT_NE(tags, nullptr);
    EXPECT_TRUE(tags->IsPersistent());
    EXPECT_STREQ(tags->GetName(), "TagManager");
    EXPECT_EQ(tags->StringToTag("Enemy"), TagManager::kFirstUserTag);
    EXPECT_EQ(tags->NameToLayer("Clouds"), 9);
    EXPECT_EQ(tags->LayerToName(0), "Default");
    EXPECT_FALSE(LoggedContains("Loading manager failed, creating from code 78\n"));

    // Managers absent from the file are made from code, with their defaults.
    EXPECT_TRUE(LoggedContains("Loading manager failed, creating from code 98\n"));
    Object* delayedCalls = Slot(kDelayedCallManagerSlot);
    ASSERT_NE(delayedCalls, nullptr);
    EXPECT_FALSE(delayedCalls->IsPersistent());
    EXPECT_STREQ(delayedCalls->GetName(), "DelayedCallManager");
    // Objects made from now on take IDs clear of the start-up objects.
    EXPECT_GE(Manager().GetInstanceIDFromPath("other.assets", 1), 10000);
}

TEST_F(GlobalManagerLoadingTest, ATagManagerMissingFromMainDataIsCreatedWithTheBuiltInTagsAndLayers)
{
    WriteMainData(kStoreQuality);

    ASSERT_EQ(PreloadGlobalManagers("mainData"), "");
    ASSERT_EQ(PlayerLoadGlobalManagers("mainData", -1), "");
    EXPECT_TRUE(LoggedContains("Loading manager failed, creating from code 78\n"));
    auto* tags = dynamic_cast<TagManager*>(Slot(kTagManagerSlot));
    ASSERT_NE(tags, nullptr);
    EXPECT_FALSE(tags->IsPersistent());
    EXPECT_EQ(tags->StringToTag("Enemy"), -1);
    EXPECT_EQ(tags->NameToLayer("Clouds"), -1);
    EXPECT_EQ(tags->LayerToName(0), "Default");
}

TEST_F(GlobalManagerLoadingTest, FailuresReturnTheExactText)
{
    struct Case
    {
        const char* what;
        bool writeFile;
        const char* expected;
    };
    const Case cases[] = {
        {"no mainData at all", false, "Could..... not preload global game manager #0   i=0"},
        {"QualitySettings missing", true, "Could..... not preload global game manager #11   i=4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.writeFile)
            WriteMainData(kStoreTags);
        EXPECT_EQ(PreloadGlobalManagers("mainData"), c.expected);
    }
    // The managers preloaded before the failure stay in their slots.
    EXPECT_NE(Slot(kBuildSettingsSlot), nullptr);
}
}

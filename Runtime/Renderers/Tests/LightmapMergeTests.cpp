// Lightmaps of levels loaded on top of each other: appended with their
// scene's range and the loaded renderers' indices moved past those held,
// taken out again on unload with every renderer's index moved back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"

namespace
{
struct TerrainCalls : ITerrainManager
{
    void OffsetLightmapIndicesOfLoadedTerrains(const std::vector<int>&, int staticOffset, int realtimeOffset) override
    {
        calls.push_back("offset " + std::to_string(staticOffset) + " " + std::to_string(realtimeOffset));
    }
    void ShiftLightmapIndices(int staticThreshold, int staticDelta, int, int) override
    {
        calls.push_back("shift " + std::to_string(staticThreshold) + " " + std::to_string(staticDelta));
    }
    std::vector<std::string> calls;
};

struct GICalls : IEnlighten
{
    void LoadSceneGI(int scene) override { loaded.push_back(scene); }
    void LoadGIData(const char* folder) override { reloaded.push_back(folder); }
    std::vector<int> loaded;
    std::vector<std::string> reloaded;
};

class LightmapMerge : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        SetITerrainManager(&terrain);
        SetIEnlighten(&gi);
    }
    void TearDown() override
    {
        SetITerrainManager(nullptr);
        SetIEnlighten(nullptr);
        RendererTest::TearDown();
    }
    static std::vector<LightmapData> Maps(int count) { return std::vector<LightmapData>(size_t(count)); }
    MeshRenderer& NewRenderer(int baked, int realtime = 0xFFFF)
    {
        MeshRenderer& renderer = Get<MeshRenderer>(NewGameObject("MeshRenderer"));
        renderer.SetLightmapIndex(baked, kStaticLightmap);
        renderer.SetLightmapIndex(realtime, kDynamicLightmap);
        return renderer;
    }
    static std::string Ranges(const LightmapSettings& settings)
    {
        std::string text;
        for (const LightmapSceneRange& r : settings.sceneRanges)
            text += "(" + std::to_string(r.scene) + "," + std::to_string(r.first) + "," + std::to_string(r.count) + ")";
        return text;
    }

    TerrainCalls terrain;
    GICalls gi;
    LightmapSettings active;
};

TEST_F(LightmapMerge, AnAddedLevelsIndicesFollowTheLightmapsHeld)
{
    active.m_Lightmaps = Maps(2);
    active.OnSceneLoaded(1, nullptr, {}, 0);
    EXPECT_EQ(Ranges(active), "(1,0,2)");
    ASSERT_EQ(active.lightmaps.size(), 0u); // the table is built at awake, not by a load

    LightmapSettings level;
    level.m_Lightmaps = Maps(3);
    active.m_EnlightenSceneMapping.GetSystemAtlases().resize(2);
    std::vector<MeshRenderer*> renderers = {&NewRenderer(0, 0), &NewRenderer(1), &NewRenderer(2), &NewRenderer(0xFFFE)};
    std::vector<int> objects;
    for (MeshRenderer* r : renderers)
        objects.push_back(r->GetInstanceID());
    active.OnSceneLoaded(2, &level, objects, kSceneLoadAdditive);

    std::vector<int> baked;
    for (MeshRenderer* r : renderers)
        baked.push_back(r->GetLightmapIndex(kStaticLightmap));
    EXPECT_EQ(baked, (std::vector<int>{2, 3, 4, 0xFFFE}));
    EXPECT_EQ(renderers[0]->GetLightmapIndex(kDynamicLightmap), 2);
    EXPECT_EQ(renderers[1]->GetLightmapIndex(kDynamicLightmap), 0xFFFF);
    EXPECT_EQ(active.m_Lightmaps.size(), 5u);
    EXPECT_EQ(active.lightmaps.size(), 5u); // every missing texture bound as black
    EXPECT_EQ(Ranges(active), "(1,0,2)(2,2,3)");
    EXPECT_EQ(terrain.calls, (std::vector<std::string>{"offset 2 2"}));
    EXPECT_EQ(gi.loaded, (std::vector<int>{1, 2}));

    // Loaded on its own, a level's lightmaps are the only ones.
    active.OnSceneLoaded(3, nullptr, {}, 0);
    EXPECT_EQ(Ranges(active), "(3,0,5)");
}

TEST_F(LightmapMerge, UnloadingTheFirstSceneMovesEveryRendererBack)
{
    active.AppendLightmaps(10, Maps(2));
    active.AppendLightmaps(11, Maps(3));
    active.AppendLightmaps(12, Maps(1));
    ASSERT_EQ(Ranges(active), "(10,0,2)(11,2,3)(12,5,1)");
    MeshRenderer& first = NewRenderer(1);
    MeshRenderer& second = NewRenderer(2);
    MeshRenderer& last = NewRenderer(5);
    MeshRenderer& none = NewRenderer(0xFFFE);
    // Disabled and inactive renderers move too: they show again later.
    second.SetEnabled(false);
    last.GetGameObject()->Deactivate(Kyvex::kNormalDeactivate);

    active.OnSceneUnloaded(10);
    EXPECT_EQ(Ranges(active), "(11,0,3)(12,3,1)");
    EXPECT_EQ(first.GetLightmapIndex(kStaticLightmap), 1);
    EXPECT_EQ(second.GetLightmapIndex(kStaticLightmap), 0);
    EXPECT_EQ(last.GetLightmapIndex(kStaticLightmap), 3);
    EXPECT_EQ(none.GetLightmapIndex(kStaticLightmap), 0xFFFE);
    EXPECT_EQ(terrain.calls, (std::vector<std::string>{"shift 2 -2"}));

    // The last range leaves nothing to move; an unknown scene changes nothing.
    const LightmapIndexRemap remap = active.RemoveLightmapsOfScene(12);
    EXPECT_EQ(remap.shift, 0);
    EXPECT_EQ(remap.first, -1);
    EXPECT_EQ(active.RemoveLightmapsOfScene(99).shift, 0);
    EXPECT_EQ(Ranges(active), "(11,0,3)");
    EXPECT_EQ(active.m_Lightmaps.size(), 3u);
}

TEST_F(LightmapMerge, ALevelPastTheLimitKeepsNoneOfItsLightmaps)
{
    active.m_Lightmaps = Maps(65530);
    active.OnSceneLoaded(1, nullptr, {}, 0);
    LightmapSettings level;
    level.m_Lightmaps = Maps(10);
    MeshRenderer& renderer = NewRenderer(65533, 0xFFFD);
    active.m_EnlightenSceneMapping.GetSystemAtlases().resize(1);
    ConsoleCapture console;
    active.OnSceneLoaded(2, &level, {renderer.GetInstanceID()}, kSceneLoadAdditiveAsync);
    EXPECT_NE(console.Text().find("Can't append 10 lightmaps, since that would exceed the 65533 lightmaps limit. "),
              std::string::npos);
    EXPECT_EQ(active.m_Lightmaps.size(), 65530u);
    EXPECT_EQ(Ranges(active), "(1,0,65530)");
    EXPECT_EQ(renderer.GetLightmapIndex(kStaticLightmap), 0xFFFF);
    // 0xFFFD + 1 would be a "no lightmap" value: the realtime half never carries.
    EXPECT_EQ(renderer.GetLightmapIndex(kDynamicLightmap), 0xFFFF);
    EXPECT_EQ(terrain.calls, (std::vector<std::string>{"offset 0 1"}));
}

TEST_F(LightmapMerge, ADifferentModeIsWarnedAndTheActiveOneKept)
{
    active.lightmapsMode = kLightmapsModeCombinedDirectional;
    LightmapSettings level;
    level.lightmapsMode = kLightmapsModeSeparateDirectional;
    level.m_Lightmaps = Maps(1);
    ConsoleCapture console;
    active.OnSceneLoaded(4, &level, {}, kSceneLoadAdditive);
    EXPECT_NE(console.Text().find("The loaded level has a different lightmaps mode than the current one. Current: 1. "
                                  "Loaded: 2. Will use: 1."),
              std::string::npos);
    EXPECT_EQ(active.lightmapsMode, kLightmapsModeCombinedDirectional);
    EXPECT_EQ(Ranges(active), "(4,0,1)");
}
// Realtime GI's systems: an added level's mapping is appended after the
// active one's (its renderers' realtime indices past the atlases held), and
// unloading the first scene takes its systems out and moves the later
// scene's realtime indices back.
TEST_F(LightmapMerge, AnAddedLevelsGISystemsFollowTheAtlasesHeld)
{
    auto systems = [](LightmapSettings& settings, int count) {
        EnlightenSceneMapping& mapping = settings.m_EnlightenSceneMapping;
        for (int i = 0; i < count; ++i)
        {
            EnlightenSystemInformation system;
            system.atlasIndex = i;
            mapping.GetSystems().push_back(system);
            mapping.GetSystemAtlases().push_back({64, Hash128(), i});
        }
    };
    systems(active, 2);
    active.OnSceneLoaded(1, nullptr, {}, 0);
    LightmapSettings level;
    systems(level, 3);
    MeshRenderer& renderer = NewRenderer(0xFFFE, 1);
    active.OnSceneLoaded(2, &level, {renderer.GetInstanceID()}, kSceneLoadAdditive);
    EXPECT_EQ(renderer.GetLightmapIndex(kDynamicLightmap), 3);
    EXPECT_EQ(active.m_EnlightenSceneMapping.GetSystemAtlases().size(), 5u);
    EXPECT_EQ(active.m_EnlightenSceneMapping.GetSceneBlocks().size(), 2u);
    EXPECT_TRUE(active.sceneRanges.empty()); // no baked lightmaps came with either

    active.OnSceneUnloaded(1);
    EXPECT_EQ(renderer.GetLightmapIndex(kDynamicLightmap), 1);
    EXPECT_EQ(renderer.GetLightmapIndex(kStaticLightmap), 0xFFFE);
    EXPECT_EQ(active.m_EnlightenSceneMapping.GetSystemAtlases().size(), 3u);
    EXPECT_EQ(gi.reloaded, (std::vector<std::string>{""}));
}

// A level's own objects: the first lightmap settings among them is merged
// and destroyed when the level is added, and left alone when it is loaded
// on its own (it is then the active one).
TEST_F(LightmapMerge, AnAddedLevelsOwnSettingsAreMergedAndDestroyed)
{
    active.m_Lightmaps = Maps(2);
    active.OnSceneLoaded(1, nullptr, {}, 0);
    auto* level = static_cast<LightmapSettings*>(Object::CreateByClassID(LightmapSettings::kClassID, 0, kMemDefault));
    level->m_Lightmaps = Maps(3);
    const int levelID = level->GetInstanceID();
    MeshRenderer& renderer = NewRenderer(1);
    active.OnSceneLoaded(2, {renderer.GetInstanceID(), levelID}, kSceneLoadAdditive);
    EXPECT_EQ(renderer.GetLightmapIndex(kStaticLightmap), 3);
    EXPECT_EQ(Ranges(active), "(1,0,2)(2,2,3)");
    EXPECT_EQ(FindLoadedObject(levelID), nullptr);

    auto* own = static_cast<LightmapSettings*>(Object::CreateByClassID(LightmapSettings::kClassID, 0, kMemDefault));
    const int ownID = own->GetInstanceID();
    active.OnSceneLoaded(3, {ownID}, 0);
    EXPECT_EQ(FindLoadedObject(ownID), own);
    EXPECT_EQ(Ranges(active), "(3,0,5)");
    DestroyObjectWithChecks(own);
}
} // namespace

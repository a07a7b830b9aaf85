/*
 * Follows scenes from a name or build index to a resolved file, a queued load, and the bookkeeping
 * once a scene is loaded, replaced or released. The fixture swaps the load services for callbacks
 * that note each request in one global record, and fills the build settings with four scenes.
 * Since those callbacks only record, the tests play the loading side themselves: they mark a scene
 * as integrating and then finish it. A global callback collects the handles of dropped scenes in
 * the same record.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Scene/SceneManager.h"
#include "Runtime/Objects/Tests/Managers/ManagerTestSupport.h"

namespace
{
// What the preload side was asked to do.
struct Queued
{
    std::vector<std::string> operations;  // "load:<handle>:<path>:<mode>" or "unloadUnused"
    std::vector<int> unloadedHandles;
    std::string bundleScene;              // a scene held by a loaded bundle
};
Queued gQueued;
// Just the address matters: it serves as the opaque operation, so a test can tell that
// LoadLevelAsync returned what the service gave it.
int gOperation;

class SceneManagerTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        gQueued = Queued();
        SceneLoadServices services;
        services.queueSceneLoad = [](SceneRecord& record, const std::string& path, int mode, bool) -> void* {
            // The record already has its handle when the service is called, which makes the handle
            // part of the noted text, as in "load:100:mainData:0".
            gQueued.operations.push_back("load:" + std::to_string(record.handle) + ":" + path + ":" + std::to_string(mode));
            return &gOperation;
        };
        services.queueUnloadUnusedAssets = [] { gQueued.operations.push_back("unloadUnused"); };
        services.findBundleScene = [](const std::string& name, std::string& path) {
            if (name != gQueued.bundleScene)
                return false;
            path = "archive:/CAB-scene/" + name;
            return true;
        };
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test. It accepts the paths that findBundleScene builds.
        services.isExternalStream = [](const std::string& path) { return path.rfind("archive:/", 0) == 0; };
        SetSceneLoadServices(services);
        GlobalCallbacks::Get().sceneDropped.Register(RecordUnloaded);

        BuildSettings& build = NewManager<BuildSettings>(kBuildSettingsSlot);
        // The position in this list is the build index: Menu 0, Level One 1, its lower-case
        // namesake 2, Boss 3. The namesake makes the name ambiguous once case and folder are
        // ignored.
        build.SetScenes({"Assets/Scenes/Menu.unity", "Assets/Scenes/Level One.unity", "Assets/Other/level one.unity",
                         "Assets/Scenes/Boss.unity"});
    }
    void TearDown() override
    {
        // Takes the same function that SetUp registered; left in place, it would be registered
        // again by the next test and note each handle twice.
        GlobalCallbacks::Get().sceneDropped.Unregister(RecordUnloaded);
        SetSceneLoadServices(SceneLoadServices());
        ManagerTest::TearDown();
    }
    static void RecordUnloaded(int handle) { gQueued.unloadedHandles.push_back(handle); }

    struct Resolved
    {
        bool ok;
        std::string path, sharedAssets;
        int index;
    };
    Resolved Resolve(const std::string& name, int index)
    {
        Resolved r;
        r.ok = scenes.ResolveSceneToLoad(name, index, r.path, r.sharedAssets, r.index);
        return r;
    }

    // A new fixture is made for each test, so every test starts with its own manager and its
    // handles begin at 100 again.
    SceneManager scenes;
};
}

TEST_F(SceneManagerTest, BuildIndexesResolveToLevelAndSharedAssetsFiles)
{
    struct Case { int index; const char* path; const char* sharedAssets; };
    // Index 0 is the special file "mainData"; above it the level number is one lower than the
    // index, so 3 gives "level2". The shared assets file uses the index itself.
    for (Case c : {Case{0, "mainData", "sharedassets0.assets"}, Case{1, "level0", "sharedassets1.assets"},
                   Case{3, "level2", "sharedassets3.assets"}})
    {
        Resolved r = Resolve("", c.index);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.path, c.path);
        EXPECT_EQ(r.sharedAssets, c.sharedAssets);
        EXPECT_EQ(r.index, c.index);
    }
}

TEST_F(SceneManagerTest, NamesMatchIgnoringCaseFolderAndExtensionFirstEntryWins)
{
    Resolved r = Resolve("LEVEL ONE", -1);
    EXPECT_TRUE(r.ok);
    // Entries 1 and 2 both match the name. The earlier one wins, and its file is therefore
    // "level0".
    EXPECT_EQ(r.index, 1);
    EXPECT_EQ(r.path, "level0");
    EXPECT_EQ(Resolve("boss", -1).index, 3);
}

TEST_F(SceneManagerTest, UnknownScenesAreReportedAndQueueNothing)
{
    LogCapture capture;
    // Index 5 lies past the four build scenes and -1 gives no index at all; the message repeats
    // whichever number was passed.
    EXPECT_EQ(scenes.LoadLevelAsync("Castle", 5, false, false), nullptr);
    EXPECT_EQ(scenes.LoadLevelAsync("Castle", -1, false, false), nullptr);
    ASSERT_EQ(capture.messages.size(), 2u);
    EXPECT_EQ(capture.messages[0],
              "Scene 'Castle' (5) couldn't be loaded because it has not been added to the build settings or the asset "
              "bundle has not been loaded.\nTo add a scene to the build settings use the menu File->Build Settings...");
    EXPECT_NE(capture.messages[1].find("'Castle' (-1)"), std::string::npos);
    EXPECT_TRUE(gQueued.operations.empty());
    EXPECT_TRUE(scenes.GetScenes().empty());
    // A failed resolution uses no handle.
    scenes.LoadLevelAsync("Boss", -1, true, false);
    EXPECT_EQ(scenes.GetScenes().front()->handle, 100);
}

TEST_F(SceneManagerTest, LoadsQueueOperationsWithHandlesCountingFrom100)
{
    EXPECT_EQ(scenes.LoadLevelAsync("Menu", -1, false, false), &gOperation);
    scenes.LoadLevelAsync("", 3, true, false);
    // The replacing load has mode 0 and is followed by a request to unload unused assets. The
    // additive load has mode 1 and queues nothing after it.
    EXPECT_EQ(gQueued.operations,
              (std::vector<std::string>{"load:100:mainData:0", "unloadUnused", "load:101:level2:1"}));
    EXPECT_EQ(scenes.FindSceneByHandle(101)->sharedAssetsPath, "sharedassets3.assets");
    EXPECT_EQ(scenes.FindSceneByHandle(102), nullptr);
}

TEST_F(SceneManagerTest, ReplacingLoadsTrackTheLoadedLevelAndReleaseOldRecords)
{
    scenes.Reset(0);
    SceneRecord* first = scenes.LoadScene("mainData", "sharedassets0.assets", 0, kSceneLoadStartupLevel);
    // Finishing acts on the scene set here, so the two calls go in this order; afterwards the
    // record counts as loaded.
    scenes.SetIntegratingScene(first);
    scenes.FinishIntegratingScene();
    EXPECT_TRUE(first->loaded);
    EXPECT_EQ(scenes.GetLoadedLevelName(), "Menu");

    // An additive load changes neither the level nor its name.
    SceneRecord* added = nullptr;
    scenes.LoadSceneAsync("level0", "sharedassets1.assets", 1, kSceneLoadAdditive, false, &added);
    scenes.SetIntegratingScene(added);
    scenes.FinishIntegratingScene();
    EXPECT_EQ(scenes.GetLoadedLevel(), 0);

    // Arena is not among the build scenes, so it resolves through findBundleScene. It has no build
    // index, which is why the loaded level ends up as -1 while the name is still known.
    gQueued.bundleScene = "Arena";
    scenes.LoadLevelAsync("Arena", -1, false, false);
    SceneRecord* arena = scenes.GetScenes().back();
    EXPECT_EQ(arena->path, "archive:/CAB-scene/Arena");
    EXPECT_EQ(arena->sharedAssetsPath, "archive:/CAB-scene/Arena.sharedAssets");
    scenes.SetIntegratingScene(arena);
    // Arena is integrating but not yet loaded, so the release drops the two earlier records, 100
    // and 101, and keeps Arena's. The pointer taken above stays usable for the calls that follow.
    scenes.ReleaseLoadedScenes();
    EXPECT_EQ(gQueued.unloadedHandles, (std::vector<int>{100, 101}));
    ASSERT_EQ(scenes.GetScenes().size(), 1u);
    EXPECT_EQ(scenes.GetScenes().front(), arena);
    scenes.DidReplaceLoadedScene(*arena);
    scenes.FinishIntegratingScene();
    EXPECT_EQ(scenes.GetLoadedLevel(), -1);
    EXPECT_EQ(scenes.GetLoadedLevelName(), "Arena");
}

TEST_F(SceneManagerTest, KeepAliveRootsAreCollectedOnceAndForgottenWhenGone)
{
    Object& survivor = New<TestTexture>();
    Object& doomed = New<TestTexture>();
    scenes.DontDestroyOnLoad(survivor);
    scenes.DontDestroyOnLoad(survivor);
    scenes.DontDestroyOnLoad(doomed);
    // Registering the same object twice gives two entries; the list itself doesn't remove
    // duplicates.
    EXPECT_EQ(scenes.GetKeepAliveRoots().size(), 3u);
    DestroyObjectByInstanceID(doomed.GetInstanceID());
    std::set<int> ids;
    scenes.CollectKeepAliveObjects(ids);
    // The set merges the two entries of the survivor, and the destroyed object contributes no ID.
    EXPECT_EQ(ids, std::set<int>{survivor.GetInstanceID()});
    // Of the three entries, the destroyed object's is gone, while both of the survivor's remain.
    EXPECT_EQ(scenes.GetKeepAliveRoots(), (std::vector<int>(2, survivor.GetInstanceID())));
}

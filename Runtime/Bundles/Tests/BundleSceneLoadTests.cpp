// A scene inside a loaded bundle: loading it by name finds the scene file
// through the registry, takes its ".sharedAssets" beside it, and reads the
// preload list in load order (scripts first).
#include <algorithm>

#include "Runtime/Bundles/AssetBundleLoading.h"
#include "Runtime/Bundles/BundleSceneHooks.h"
#include "Runtime/Bundles/Tests/BundleTestSupport.h"
#include "Runtime/Assets/PreloadData.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/SceneBundleHooks.h"
#include "Runtime/Assets/SceneLoadServices.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Scene/SceneManager.h"

namespace
{
// The preload list's class, entered before the test environment starts the
// class registry.
const bool s_AssetsClassesEntered = (RegisterAssetsClasses(), true);

class BundleSceneLoadTest : public BundleTest
{
protected:
    void SetUp() override
    {
        BundleTest::SetUp();
        InstallSceneLoadServices();
        InstallBundleSceneHooks();
    }
    void TearDown() override
    {
        DestroyPreloadManager();
        GetSceneManager().ReleaseLoadedScenes();
        SetSceneLoadServices(SceneLoadServices());
        SetSceneBundleHooks(SceneBundleHooks());
        BundleTest::TearDown();
    }

    // A streamed-scene bundle carrying level "intro": its scene file holds a
    // game object "IntroRoot"; its shared assets a preload list naming a
    // mesh, then a script.
    std::vector<uint8_t> SceneArchive()
    {
        AssetBundle& bundle = MakeBundle("scenes", {{"assets/scenes/intro.unity", nullptr}});
        bundle.m_IsStreamedSceneAssetBundle = true;
        std::vector<uint8_t> bundleFile = FileBytes({{1, &bundle}});

        TestTransform& transform = MakeTemplate<TestTransform>("root transform");
        std::vector<uint8_t> sceneFile =
            FileBytes({{1, &MakeGameObjectTemplate("IntroRoot", {&transform})}, {2, &transform}});

        TestScript& script = MakeTemplate<TestScript>("script");
        TestMesh& mesh = MakeMeshTemplate("mesh");
        PreloadData& preload = *static_cast<PreloadData*>(Object::CreateByClassID(PreloadData::kClassID, 0, kMemBaseObject));
        preload.ResetToDefaults();
        preload.SetAssets({PPtr<Object>(&mesh), PPtr<Object>(&script)});
        std::vector<uint8_t> sharedFile = FileBytes({{1, &preload}, {2, &mesh}, {3, &script}});

        return Archive({{"CAB-5ce1", bundleFile},
                        {"BuildPlayer-intro", sceneFile},
                        {"BuildPlayer-intro.sharedAssets", sharedFile}});
    }

    static size_t JournalIndex(const std::string& entry)
    {
        const std::vector<std::string> journal = JournalSnapshot();
        return size_t(std::find(journal.begin(), journal.end(), entry) - journal.begin());
    }
};
}

TEST_F(BundleSceneLoadTest, ASceneInALoadedBundleLoadsFromItsLevelPathWithItsSharedAssetsScriptsFirst)
{
    AssetBundle* bundle = GetAssetBundleFromWWW(*Download("http://127.0.0.1/scenes", SceneArchive()));
    ASSERT_NE(bundle, nullptr);
    ClearJournal();

    auto* operation = static_cast<AsyncOperation*>(GetSceneManager().LoadLevelAsync("intro", -1, true, true));
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().WaitForAllOperations();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();

    const SceneRecord& record = *GetSceneManager().GetScenes().back();
    EXPECT_EQ(record.path, "archive:/CAB-5ce1/BuildPlayer-intro");
    EXPECT_EQ(record.sharedAssetsPath, "archive:/CAB-5ce1/BuildPlayer-intro.sharedAssets");
    EXPECT_EQ(record.buildIndex, -1);
    EXPECT_TRUE(record.loaded);
    // The scene's root was read and woken beside the template it was written from.
    ASSERT_EQ(record.roots.size(), 1u);
    EXPECT_NE(FindLoadedObject(record.roots[0]), nullptr);
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(Kyvex::GameObject::kClassID, gameObjects, false);
    EXPECT_EQ(std::count_if(gameObjects.begin(), gameObjects.end(),
                            [](Object* o) { return std::string(o->GetName()) == "IntroRoot"; }),
              2);
    const size_t script = JournalIndex("threaded:script");
    const size_t mesh = JournalIndex("threaded:mesh");
    ASSERT_LT(mesh, JournalSnapshot().size());
    EXPECT_LT(script, mesh) << "the preload list names the mesh first";
    EXPECT_FALSE(LoggedContains("Resource file has already been unloaded."));
}

TEST_F(BundleSceneLoadTest, WithoutALoadedBundleTheLevelIsNotFound)
{
    EXPECT_EQ(GetSceneManager().LoadLevelAsync("intro", -1, true, true), nullptr);
    EXPECT_TRUE(LoggedContains("Scene 'intro' (-1) couldn't be loaded"));
}

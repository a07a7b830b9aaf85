// The per-scene settings: awake loads (once, and only with one settings
// object alive), additive scenes merged and unloaded, the obsolete field of
// old data, and the meshes reported to the unused-asset walk.
#include "Runtime/Navigation/NavMeshObsolete.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Navigation/Tests/NavigationTestSupport.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/ObjectAwakeQueue.h"
#include "Runtime/Objects/Scene/SceneManager.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"

namespace
{
// Sets the mesh reference on a fresh object and awakens nothing, so each test decides when, and
// whether, the settings load. The object counts as live at once; whoever creates it has to delete
// it unless a scene merge does.
NavMeshSettings* NewSettings(NavMeshData* data)
{
    auto* settings = static_cast<NavMeshSettings*>(Object::CreateByClassID(NavMeshSettings::kClassID, 0, kMemBaseObject));
    settings->m_NavMeshData = PPtr<NavMeshData>(data);
    return settings;
}

// Writes down the ids the remap walk hands over and returns them unchanged, so a walk with it
// leaves the references as they were.
struct RecordingFunctor : GenerateIDFunctor
{
    SInt32 GenerateInstanceID(SInt32 id, UInt32) override
    {
        ids.push_back(id);
        return id;
    }
    std::vector<SInt32> ids;
};

class NavMeshSettingsTest : public NavRuntimeTest
{
protected:
    void SetUp() override
    {
        NavRuntimeTest::SetUp();
        current = NewSettings(nullptr);
        // Merging finds its target through this manager slot, so an added scene reaches `current`
        // only while it is set here.
        GetManagerContext().SetManager(kNavMeshSettingsSlot, current);
    }
    void TearDown() override
    {
        // The slot is emptied first so that it never points at a deleted object.
        GetManagerContext().SetManager(kNavMeshSettingsSlot, nullptr);
        DeleteSingleObject(current);
        // Catches settings objects a test forgot to delete. A leftover would also keep the next
        // test's awake from loading, because that needs a single live object.
        EXPECT_EQ(NavMeshSettings::GetLiveCount(), 0);
        NavRuntimeTest::TearDown();
    }
    // The settings object of a scene loaded additively under `handle`.
    int LoadSceneWith(NavMeshData* data, int handle, int mode)
    {
        NavMeshSettings* added = NewSettings(data);
        // The id is returned instead of the pointer because a merge destroys the object; looking
        // the id up afterwards shows whether that happened.
        const int id = added->GetInstanceID();
        ObjectAwakeQueue queue(kMemTempAlloc);
        queue.Add(*added);
        OnNavigationSceneLoaded(handle, &queue, mode);
        return id;
    }
    NavMeshSettings* current = nullptr;
};

TEST_F(NavMeshSettingsTest, ASceneWithoutAMeshClearsTheRuntime)
{
    NavMeshDataPtr data = MakeNavMeshData(1, 1);
    // The mesh goes in through the manager and not through the settings, so the awake below has to
    // clear something it did not load itself.
    manager().LoadData(*data);
    current->AwakeAfterLoad(0);
    EXPECT_EQ(manager().GetNavMesh(), nullptr);
    EXPECT_TRUE(manager().GetSurfaces().empty());
    EXPECT_FALSE(current->HasContent());
}

TEST_F(NavMeshSettingsTest, AwakeLoadsItsMeshOnceAndOnlyAsTheOneLiveSettings)
{
    NavMeshDataPtr data = MakeNavMeshData(1, 1);
    NavMeshSettings* second = NewSettings(data.get());
    // Together with `current` two settings objects are alive here, so this awake must load nothing
    // although its mesh reference is set.
    second->AwakeAfterLoad(0);
    EXPECT_TRUE(manager().GetSurfaces().empty());
    DeleteSingleObject(second);

    current->m_NavMeshData = PPtr<NavMeshData>(data.get());
    EXPECT_TRUE(current->HasContent());
    current->AwakeAfterLoad(0);
    // A repeated awake must not add a second surface for the same mesh.
    current->AwakeAfterLoad(0);
    EXPECT_EQ(manager().GetSurfaces().size(), 1u);
    EXPECT_EQ(current->GetLoadedSurfaces().size(), 1u);
}

TEST_F(NavMeshSettingsTest, AdditiveScenesMergeUnderTheirHandlesAndUnloadExactlyTheirSurface)
{
    NavMeshDataPtr own = MakeNavMeshData(1, 1), first = MakeNavMeshData(2, 1), second = MakeNavMeshData(1, 2);
    current->m_NavMeshData = PPtr<NavMeshData>(own.get());
    current->AwakeAfterLoad(0);
    const int firstSettings = LoadSceneWith(first.get(), 101, kSceneLoadAdditive);
    LoadSceneWith(second.get(), 102, kSceneLoadAdditive);
    EXPECT_EQ(FindLoadedObject(firstSettings), nullptr);
    EXPECT_EQ(NavMeshSettings::GetLiveCount(), 1);
    ASSERT_EQ(current->GetLoadedSurfaces().size(), 3u);
    // One tile of its own, two from the first scene and two from the second make 5; unloading
    // scene 101 takes two away and leaves 3.
    EXPECT_EQ(manager().GetNavMesh()->tileCount(), 5);

    // Read before the unload, which removes the map entry that leads from the scene handle to the
    // surface.
    const int surface = current->GetLoadedSurfaces().at(101);
    NavMeshSettings::OnSceneUnloaded(101);
    // No scene was merged under 555, so this call must change nothing.
    NavMeshSettings::OnSceneUnloaded(555);
    EXPECT_EQ(current->GetLoadedSurfaces().count(101), 0u);
    EXPECT_EQ(manager().GetSurfaces().count(surface), 0u);
    EXPECT_EQ(manager().GetSurfaces().size(), 2u);
    EXPECT_EQ(manager().GetNavMesh()->tileCount(), 3);

    // The destroyed scene settings' mesh stays referenced through the current settings.
    RecordingFunctor functor;
    // With this flag the transfer also reports the meshes of merged scenes. The second walk passes
    // 0 and must list the settings' own mesh alone.
    PPtrRemapTransfer walk(kReferenceWalkForUnusedAssets, false);
    walk.SetGenerateIDFunctor(&functor);
    current->TransferRemapPPtrs(walk);
    EXPECT_NE(std::find(functor.ids.begin(), functor.ids.end(), second->GetInstanceID()), functor.ids.end());
    RecordingFunctor plain;
    PPtrRemapTransfer scene(0, false);
    scene.SetGenerateIDFunctor(&plain);
    current->TransferRemapPPtrs(scene);
    EXPECT_EQ(plain.ids, std::vector<SInt32>{own->GetInstanceID()});
}

TEST_F(NavMeshSettingsTest, OnlyAdditiveLoadsAreMerged)
{
    NavMeshDataPtr data = MakeNavMeshData(1, 1);
    for (int mode : {int(kSceneLoadReplace), int(kSceneLoadStartupLevel)})
    {
        const int added = LoadSceneWith(data.get(), 200 + mode, mode);
        EXPECT_NE(FindLoadedObject(added), nullptr) << mode;
        EXPECT_TRUE(current->GetLoadedSurfaces().empty()) << mode;
        // An unmerged object stays alive, and TearDown expects a live count of 0, so the test
        // deletes it here.
        DeleteSingleObject(FindLoadedObject(added));
    }
}

TEST_F(NavMeshSettingsTest, ASceneAddedInTheBackgroundIsMergedLikeAnyAddedScene)
{
    NavMeshDataPtr data = MakeNavMeshData(1, 1);
    const int added = LoadSceneWith(data.get(), 205, kSceneLoadAdditiveAsync);
    EXPECT_EQ(FindLoadedObject(added), nullptr);
    EXPECT_EQ(current->GetLoadedSurfaces().count(205), 1u);
    EXPECT_EQ(manager().GetSurfaces().size(), 1u);
}

TEST_F(NavMeshSettingsTest, WithoutCurrentSettingsAnAddedSceneIsLeftAlone)
{
    // `current` stays alive and only the slot is empty: there is no target to merge into, so the
    // added settings must survive.
    GetManagerContext().SetManager(kNavMeshSettingsSlot, nullptr);
    NavMeshDataPtr data = MakeNavMeshData(1, 1);
    const int added = LoadSceneWith(data.get(), 300, kSceneLoadAdditive);
    EXPECT_NE(FindLoadedObject(added), nullptr);
    EXPECT_TRUE(manager().GetSurfaces().empty());
    DeleteSingleObject(FindLoadedObject(added));
}

// Settings data of version 1, with the field of the obsolete mesh format.
struct VersionOneSettings
{
    PPtr<NavMeshData> m_NavMeshData;
    PPtr<NavMeshObsolete> m_NavMesh;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The reader goes by the stored version and the field names, so both have to stay as old
        // data has them.
        transfer.SetVersion(1);
        transfer.Transfer(m_NavMeshData, "m_NavMeshData");
        transfer.Transfer(m_NavMesh, "m_NavMesh");
    }
};

TEST_F(NavMeshSettingsTest, OldDataNamingAnObsoleteMeshAsksForARebakeOncePerSettingsObject)
{
    auto* obsolete = static_cast<NavMeshObsolete*>(Object::CreateByClassID(NavMeshObsolete::kClassID, 0, kMemBaseObject));
    VersionOneSettings silent, old;
    old.m_NavMesh = PPtr<NavMeshObsolete>(obsolete);
    NavLogRecorder log;
    // Version 1 with a null obsolete reference gives no message; only a reference that is set
    // does.
    SafeReadStored(silent, "NavMeshSettings", *current);
    EXPECT_TRUE(log.texts.empty());
    SafeReadStored(old, "NavMeshSettings", *current);
    EXPECT_EQ(log.texts, std::vector<std::string>{"NavMesh asset format has changed. Please rebake the NavMesh data."});
    // The obsolete mesh is not converted: the new reference stays null.
    EXPECT_TRUE(current->m_NavMeshData.IsNull());
    DeleteSingleObject(obsolete);
}
}  // namespace

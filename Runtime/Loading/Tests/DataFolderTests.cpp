#include <algorithm>

#include "Runtime/Loading/Tests/LoadingTestSupport.h"

namespace
{
// A data folder as the builder writes it: a scene "level0" with a three-deep
// hierarchy of game objects whose mesh filters refer to meshes in
// "sharedassets0.assets", loaded the way a scene load does it.
class DataFolderTest : public LoadingTest
{
protected:
    void WriteDataFolder()
    {
        TestMesh& detailMesh = MakeMeshTemplate("detailMesh", 8);
        TestMesh& sharedMesh = MakeMeshTemplate("sharedMesh", 7, &detailMesh);
        ASSERT_TRUE(WriteFixture(Temp("sharedassets0.assets"), {{1, &sharedMesh}, {2, &detailMesh}}));

        FixtureWriter scene;
        scene.AddExternal("sharedassets0.assets");
        scene.MapExternal(sharedMesh, 1, 1);
        SInt64 nextLocalID = 1;
        TestTransform* parent = nullptr;
        for (const char* name : {"Root", "Middle", "Leaf"})
        {
            TestTransform& transform = MakeTemplate<TestTransform>(std::string(name) + "T");
            TestMeshFilter& filter = MakeTemplate<TestMeshFilter>(std::string(name) + "F");
            filter.mesh = &sharedMesh;
            Kyvex::GameObject& gameObject = MakeGameObjectTemplate(name, {&transform, &filter});
            transform.father = parent;
            if (parent)
                parent->children.push_back(&transform);
            scene.Add(nextLocalID++, gameObject);
            scene.Add(nextLocalID++, transform);
            scene.Add(nextLocalID++, filter);
            parent = &transform;
        }
        ASSERT_TRUE(scene.Write(Temp("level0")));
    }
};

TEST_F(DataFolderTest, ASceneWithAHierarchyAndSharedAssetsArrivesIntact)
{
    WriteDataFolder();
    Manager().SeparateInstanceIDRanges();
    ASSERT_EQ(Manager().GetStreamLoadError("level0"), "");
    std::vector<SInt64> localIDs;
    const std::vector<SInt32> ids = LoadWholeFile("level0", localIDs);

    ASSERT_EQ(ids.size(), 9u);
    EXPECT_EQ(ids.front(), 10004);  // first of the reserved range + 2 x local ID 1
    auto* root = dynamic_cast<Kyvex::GameObject*>(FindLoadedObject(ids[0]));
    ASSERT_NE(root, nullptr);
    Kyvex::GameObject* gameObject = root;
    TestTransform* expectedFather = nullptr;
    for (const char* name : {"Root", "Middle", "Leaf"})
    {
        ASSERT_NE(gameObject, nullptr) << name;
        EXPECT_STREQ(gameObject->GetName(), name);
        ASSERT_EQ(gameObject->GetComponentCount(), 2);
        auto& transform = static_cast<TestTransform&>(gameObject->GetComponentAtIndex(0));
        auto& filter = static_cast<TestMeshFilter&>(gameObject->GetComponentAtIndex(1));
        EXPECT_EQ(transform.label, std::string(name) + "T");
        EXPECT_EQ(filter.label, std::string(name) + "F");
        EXPECT_EQ(transform.GetGameObject(), gameObject);
        EXPECT_EQ(filter.GetGameObject(), gameObject);
        EXPECT_EQ(transform.father, expectedFather);
        TestMesh* mesh = filter.mesh.Resolve();  // loads from the shared file
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->label, "sharedMesh");
        EXPECT_EQ(mesh->value, 7);
        EXPECT_EQ(mesh->other->value, 8);
        expectedFather = &transform;
        gameObject = transform.children.empty() ? nullptr : transform.children[0]->GetGameObject();
    }
    EXPECT_EQ(gameObject, nullptr);
    EXPECT_FALSE(Manager().IsStreamLoaded("level0"));
    EXPECT_TRUE(Manager().IsStreamLoaded("sharedassets0.assets"));
    // Only the root transform wakes in the roots' bucket, after the rest.
    const std::vector<std::string> journal = JournalSnapshot();
    const auto firstMesh = std::find(journal.begin(), journal.end(), "threaded:sharedMesh");
    ASSERT_NE(firstMesh, journal.begin());
    EXPECT_EQ(*(firstMesh - 1), "RootT:3");  // the meshes were loaded after, on dereference
    EXPECT_EQ(Manager().PendingCount(), 0u);
}
}

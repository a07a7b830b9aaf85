/*
 * Runs the whole collection on small object graphs and checks which objects are still loaded, what
 * is printed and how many destructions are recorded. Most of the ground is covered by one table of
 * worlds: each builds its objects, notes by instance ID which should survive, and is collected and
 * cleared before the next. The remaining tests cover the printed report, the refusal to delete
 * when marking itself loads objects, and the queued operation that closes files first.
 * Destructions may happen on another thread, so ShutdownBatchDelete has to come before the count
 * is read.
 */
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "Runtime/Assets/BatchDelete.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/Tests/UnusedAssetsTestSupport.h"
#include "Runtime/Assets/UnloadUnusedAssets.h"
#include "Runtime/Assets/UnloadUnusedAssetsOperation.h"
#include "Runtime/Assets/UnusedAssetsScriptingHooks.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Objects/Managers/ManagerContext.h"

namespace
{
// The one manager slot these tests borrow; it is emptied after each world and again in TearDown.
constexpr int kManagerSlot = 24;

class UnloadUnusedAssetsTest : public UnusedAssetsTest
{
protected:
    void TearDown() override
    {
        // Done before the base class tears down, so the context does not go on pointing at a
        // manager that is about to be destroyed. It also covers a test that ended early.
        GetManagerContext().SetManager(kManagerSlot, nullptr);
        UnusedAssetsTest::TearDown();
    }

    // A game object with a hierarchy component, stored or in the scene.
    static Kyvex::GameObject& NewGameObject(bool stored)
    {
        // The transform is the first component, which is why the tests can fetch it with
        // GetComponentAtIndex(0).
        Kyvex::GameObject& gameObject = MakeGameObjectTemplate("go", {&MakeTemplate<TestTransform>("")});
        // The game object and its transform get the same flag, since the worlds expect scene
        // objects to stay and unused stored ones to go.
        gameObject.SetPersistentFlag(stored);
        gameObject.GetComponentAtIndex(0).SetPersistentFlag(stored);
        return gameObject;
    }
    // Links both ways: the game object lists the component and the component points back to it.
    // Appending leaves the transform at index 0.
    template<class T>
    static T& Attach(Kyvex::GameObject& gameObject, bool stored)
    {
        T& component = New<T>(stored);
        gameObject.AppendComponentRaw(&component);
        component.SetGameObjectInternal(&gameObject);
        return component;
    }
};

// What one world expects of the collection: each object survives or goes.
struct Expectations
{
    std::vector<std::pair<int, bool>> objects;  // instance ID, survives
    int recordersGoing = 0;                      // of them, those that count their destruction
    void Survives(const Object& object) { objects.emplace_back(object.GetInstanceID(), true); }
    void Goes(const Object& object)
    {
        objects.emplace_back(object.GetInstanceID(), false);
        // Only a DestructionRecorder reports its own destruction, so other objects that go are
        // checked by lookup alone and do not raise the expected count.
        recordersGoing += dynamic_cast<const DestructionRecorder*>(&object) ? 1 : 0;
    }
};

struct WorldCase
{
    const char* name;
    std::function<bool()> available;  // false when a stand-in class is missing
    // Creates the objects in the current world and fills in the expectations before the collection
    // runs, while the references are still valid.
    std::function<void(Expectations&)> build;
};

bool Always()
{
    return true;
}
}

TEST_F(UnloadUnusedAssetsTest, UnreachedObjectsGoAndEverythingReachableFromARootStays)
{
    const WorldCase cases[] = {
        {"a stored asset used by a scene component stays; an unused one goes", Always,
         [](Expectations& expect) {
             Kyvex::GameObject& gameObject = NewGameObject(false);
             auto& referrer = Attach<TestReferrer>(gameObject, false);
             auto& used = New<TestAsset>(true);
             referrer.Refer(used);
             expect.Survives(gameObject);
             expect.Survives(gameObject.GetComponentAtIndex(0));
             expect.Survives(referrer);
             expect.Survives(used);
             // Same class and same stored flag as the asset above; the missing reference is the
             // only difference.
             expect.Goes(New<TestAsset>(true));
         }},
        {"scene game objects and transforms are never unloaded; a stored prefab nobody uses is", Always,
         [](Expectations& expect) {
             Kyvex::GameObject& scene = NewGameObject(false);
             expect.Survives(scene);
             expect.Survives(scene.GetComponentAtIndex(0));
             // Differs from the scene object above by its stored flag, and has one more component
             // to show that the prefab goes as a whole.
             Kyvex::GameObject& prefab = NewGameObject(true);
             auto& prefabComponent = Attach<TestReferrer>(prefab, true);
             expect.Goes(prefab);
             expect.Goes(prefab.GetComponentAtIndex(0));
             expect.Goes(prefabComponent);
         }},
        {"a stored prefab used by a scene component stays with its components and what they use", Always,
         [](Expectations& expect) {
             Kyvex::GameObject& prefab = NewGameObject(true);
             auto& prefabComponent = Attach<TestReferrer>(prefab, true);
             auto& asset = New<TestAsset>(true);
             prefabComponent.Refer(asset);
             auto& user = Attach<TestReferrer>(NewGameObject(false), false);
             // The reference names only the game object. Its components, and the asset one of them
             // uses, must be reached by walking on from there.
             user.Refer(prefab);
             expect.Survives(prefab);
             expect.Survives(prefab.GetComponentAtIndex(0));
             expect.Survives(prefabComponent);
             expect.Survives(asset);
         }},
        {"a stored child used by a scene component keeps its parent through the hierarchy", Always,
         [](Expectations& expect) {
             Kyvex::GameObject& parent = NewGameObject(true);
             Kyvex::GameObject& child = NewGameObject(true);
             auto& parentTransform = static_cast<TestTransform&>(parent.GetComponentAtIndex(0));
             auto& childTransform = static_cast<TestTransform&>(child.GetComponentAtIndex(0));
             // The hierarchy is linked in both directions, as father and as child. The scene
             // refers to the child alone, so the parent is reached from child to childTransform,
             // through father to parentTransform, and from there to its game object.
             childTransform.father = &parentTransform;
             parentTransform.children.push_back(&childTransform);
             Attach<TestReferrer>(NewGameObject(false), false).Refer(child);
             expect.Survives(child);
             expect.Survives(childTransform);
             expect.Survives(parentTransform);
             expect.Survives(parent);
         }},
        {"a component made in code is a root even without a game object", Always,
         [](Expectations& expect) {
             // Neither stored nor attached, and nothing refers to it, so it can survive only as a
             // root in its own right.
             auto& detached = New<TestReferrer>(false);
             auto& asset = New<TestAsset>(true);
             detached.Refer(asset);
             expect.Survives(detached);
             expect.Survives(asset);
         }},
        {"objects made in code go unless kept, and a kept one keeps what it uses", Always,
         [](Expectations& expect) {
             auto& kept = New<TestAsset>(false, kHideFlagDontUnload);
             // Has no flag of its own and survives only through the reference from the kept
             // object; the last asset below, without such a reference, goes.
             auto& usedByKept = New<TestAsset>(false);
             kept.Refer(usedByKept);
             expect.Survives(kept);
             expect.Survives(usedByKept);
             expect.Goes(New<TestAsset>(false));
         }},
        {"an asset bundle is never unloaded and keeps nothing alive", HasStandIn<TestAssetBundle>,
         [](Expectations& expect) {
             // Stored and used by nobody, yet expected to stay. The reference to its content must
             // not be followed, or a loaded bundle would hold on to everything it lists.
             auto& bundle = New<TestAssetBundle>(true);
             auto& content = New<TestAsset>(true);
             bundle.Refer(content);
             expect.Survives(bundle);
             expect.Goes(content);
         }},
        {"a used container stays but its entries keep nothing alive", HasStandIn<TestResourceManager>,
         [](Expectations& expect) {
             auto& container = New<TestResourceManager>(true);
             auto& entry = New<TestAsset>(true);
             container.Refer(entry);
             // The only reference from the scene is to the container, so the entry could survive
             // only if the container were walked.
             Attach<TestReferrer>(NewGameObject(false), false).Refer(container);
             expect.Survives(container);
             expect.Goes(entry);
         }},
        {"a texture is kept by its user but never walked", HasStandIn<TestTexture2D>,
         [](Expectations& expect) {
             auto& texture = New<TestTexture2D>(true);
             // Reachable only through the texture. Its going shows that the texture was marked
             // without its references being followed.
             auto& behindTexture = New<TestAsset>(true);
             texture.Refer(behindTexture);
             Attach<TestReferrer>(NewGameObject(false), false).Refer(texture);
             expect.Survives(texture);
             expect.Goes(behindTexture);
         }},
        {"a manager keeps what it refers to", Always,
         [](Expectations& expect) {
             auto& manager = New<TestGameManager>(true);
             auto& setting = New<TestAsset>(true);
             manager.Refer(setting);
             // Nothing in the scene refers to the manager; sitting in a slot of the manager
             // context is what makes it a root.
             GetManagerContext().SetManager(kManagerSlot, &manager);
             expect.Survives(manager);
             expect.Survives(setting);
         }},
        {"a chain of assets reached from a root stays whole", Always,
         [](Expectations& expect) {
             auto& first = New<TestAsset>(true);
             auto& second = New<TestAsset>(true);
             auto& third = New<TestAsset>(true);
             first.Refer(second);
             second.Refer(third);
             // Only the first asset is named by the scene. The third is two references further on,
             // so marking has to carry on from each object it reaches.
             Attach<TestReferrer>(NewGameObject(false), false).Refer(first);
             expect.Survives(first);
             expect.Survives(second);
             expect.Survives(third);
         }},
        {"a cycle of assets nothing else uses goes whole", Always,
         [](Expectations& expect) {
             // Made in code while the other two are stored, so the cycle mixes both kinds.
             auto& first = New<TestAsset>(true);
             auto& second = New<TestAsset>(false);
             auto& third = New<TestAsset>(true);
             first.Refer(second);
             second.Refer(third);
             // Now each of the three has a referrer. Being referred to is not enough to stay; the
             // reference must lead back to a root.
             third.Refer(first);
             expect.Goes(first);
             expect.Goes(second);
             expect.Goes(third);
         }},
    };
    for (const WorldCase& world : cases)
    {
        SCOPED_TRACE(world.name);
        if (!world.available())
            continue;
        // Zeroed before building, so the count holds only destructions from this world.
        DestroyedObjects::Reset();
        Expectations expect;
        world.build(expect);
        UnloadUnusedAssets(true);
        for (const auto& [instanceID, survives] : expect.objects)
            EXPECT_EQ(FindLoadedObject(instanceID) != nullptr, survives) << instanceID;
        // Released at once, freed on the deleting thread once it has caught up.
        ShutdownBatchDelete();
        // Has to be read before DestroyAllObjects below, which destroys the survivors too.
        EXPECT_EQ(DestroyedObjects::count.load(), expect.recordersGoing);
        // Emptied while the manager still exists, so the context is not left with a pointer to a
        // destroyed object.
        GetManagerContext().SetManager(kManagerSlot, nullptr);
        DestroyAllObjects();
    }
}

// Of three objects the unused stored one and the unkept one made in code go, while the flagged one
// stays: "2 unused", then "now: 1". The second run finds nothing more and must print 0 and 1.
TEST_F(UnloadUnusedAssetsTest, PrintsHowManyObjectsWentAndTheTimeOfEachPhase)
{
    New<TestAsset>(true);
    New<TestAsset>(false);
    New<TestAsset>(false, kHideFlagDontUnload);
    ConsoleCapture console;
    UnloadUnusedAssets(true);
    UnloadUnusedAssets(true);  // nothing left to unload: reported all the same

    const std::string ms = "[0-9]+\\.[0-9]{6} ms";
    // The two spaces before DeleteObjects and the blank line at the end are part of the expected
    // text.
    const std::string timing = "Total: " + ms + " \\(FindLiveObjects: " + ms + " CreateObjectMapping: " + ms +
                               " MarkObjects: " + ms + "  DeleteObjects: " + ms + "\\)\n\n";
    const std::regex expected("\nUnloading 2 unused Assets to reduce memory usage\\. Loaded Objects now: 1\\.\n" +
                              timing +
                              "\nUnloading 0 unused Assets to reduce memory usage\\. Loaded Objects now: 1\\.\n" +
                              timing);
    // regex_match must cover the entire captured text, so an extra line before, between or after
    // the two reports fails the test.
    EXPECT_TRUE(std::regex_match(console.Text(), expected)) << console.Text();
}

TEST_F(UnloadUnusedAssetsTest, ObjectsLoadedWhileMarkingAreReportedAndNothingIsDeleted)
{
    if (!HasStandIn<LoadsWhenWalked>())
        GTEST_SKIP() << "class 314 is registered by the engine";
    // The scene reference matters: the object creates a new asset when its references are walked,
    // and that happens only if marking reaches it.
    Attach<TestReferrer>(NewGameObject(false), false).Refer(New<LoadsWhenWalked>(true));
    // Nothing refers to this one, so an ordinary run would unload it. Its survival shows that the
    // delete phase was skipped.
    const int unused = New<TestAsset>(true).GetInstanceID();

    ConsoleCapture console;
    UnloadUnusedAssets(true);
    EXPECT_TRUE(LoggedContains(
        "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes."));
    // What the new object refers to was never walked: nothing may go.
    EXPECT_NE(FindLoadedObject(unused), nullptr);
    // Waits for the deleting thread first, so that a deletion still queued could not escape the
    // zero check.
    ShutdownBatchDelete();
    EXPECT_EQ(DestroyedObjects::count.load(), 0);
}

TEST_F(UnloadUnusedAssetsTest, TheQueuedOperationClosesUnusedFilesThenUnloadsAndAssetsLoadAgainLater)
{
    // The label is written to the file and compared after the reload at the end.
    TestMesh& stored = MakeTemplate<TestMesh>("stored");
    FixtureWriter fixture;
    fixture.Add(1, stored);
    ASSERT_TRUE(fixture.Write(Temp("assets")));
    // Removes the template, so the object fetched next has to come from the file.
    DestroyAllObjects();
    // Uses the same identifier, 1, under which the object was added to the fixture.
    const int instanceID = Manager().GetInstanceIDFromPath(Temp("assets"), 1);
    // Loads the object and thereby opens its file, which gives the operation one object and one
    // file to unload.
    ASSERT_NE(InstanceIDToObject(instanceID), nullptr);

    ConsoleCapture console;
    QueueUnloadUnusedAssetsOperation();
    // The operation is only queued until then; its output is complete once this returns.
    GetPreloadManager().WaitForAllOperations();
    DestroyPreloadManager();

    const std::string text = console.Text();
    const size_t files = text.find("Unloading 1 Unused Serialized files (Serialized files now loaded: 0)\n");
    const size_t assets = text.find("\nUnloading 1 unused Assets to reduce memory usage. Loaded Objects now: 0.\n");
    ASSERT_NE(files, std::string::npos) << text;
    ASSERT_NE(assets, std::string::npos) << text;
    // Compares positions in the captured text: the line about files must be printed before the one
    // about assets.
    EXPECT_LT(files, assets);
    EXPECT_EQ(FindLoadedObject(instanceID), nullptr);

    // Unloading is not destroying: the file still gives the object.
    auto* reloaded = dynamic_cast<TestMesh*>(InstanceIDToObject(instanceID));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->label, "stored");
}

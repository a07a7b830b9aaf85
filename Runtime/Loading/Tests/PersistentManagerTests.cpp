#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "Runtime/Loading/Tests/LoadingTestSupport.h"

namespace
{
size_t CountOf(const std::vector<std::string>& journal, const std::string& entry)
{
    return size_t(std::count(journal.begin(), journal.end(), entry));
}

size_t IndexOf(const std::vector<std::string>& journal, const std::string& entry)
{
    return size_t(std::find(journal.begin(), journal.end(), entry) - journal.begin());
}

class PersistentManagerTest : public LoadingTest
{
protected:
    // "assets": meshes a (1, refers to b) and b (2).
    std::string WriteTwoMeshes()
    {
        TestMesh& b = MakeMeshTemplate("b", 22);
        TestMesh& a = MakeMeshTemplate("a", 11, &b);
        EXPECT_TRUE(WriteFixture(Temp("assets"), {{1, &a}, {2, &b}}));
        return Temp("assets");
    }

    // "scene": a root game object (transform "rootT", mesh filter "filter")
    // with a child game object (transform "childT", rigidbody "body").
    std::string WriteHierarchy()
    {
        TestTransform& rootT = MakeTemplate<TestTransform>("rootT");
        TestMeshFilter& filter = MakeTemplate<TestMeshFilter>("filter");
        TestTransform& childT = MakeTemplate<TestTransform>("childT");
        TestRigidbody& body = MakeTemplate<TestRigidbody>("body");
        Kyvex::GameObject& root = MakeGameObjectTemplate("Root", {&rootT, &filter});
        Kyvex::GameObject& child = MakeGameObjectTemplate("Child", {&childT, &body});
        childT.father = &rootT;
        rootT.children = {&childT};
        EXPECT_TRUE(WriteFixture(Temp("scene"), {{1, &root}, {2, &rootT}, {3, &filter}, {4, &child}, {5, &childT}, {6, &body}}));
        return Temp("scene");
    }

    // "file": a mesh filter (local ID 1, or 2 when the mesh comes first) and
    // its mesh; from now on reading a mesh filter dereferences its mesh.
    std::string WriteFilterThatDereferencesItsMesh(bool meshFirst)
    {
        TestMesh& mesh = MakeTemplate<TestMesh>("mesh");
        TestMeshFilter& filter = MakeTemplate<TestMeshFilter>("filter");
        filter.mesh = &mesh;
        if (meshFirst)
            EXPECT_TRUE(WriteFixture(Temp("file"), {{1, &mesh}, {2, &filter}}));
        else
            EXPECT_TRUE(WriteFixture(Temp("file"), {{1, &filter}, {2, &mesh}}));
        TestMeshFilter::dereferenceWhileReading = true;
        return Temp("file");
    }
};

TEST_F(PersistentManagerTest, DereferenceLoadsOnceAndLeavesPlainReferencesForLater)
{
    const std::string path = WriteTwoMeshes();
    const SInt32 id = Manager().GetInstanceIDFromPath(path, 1);
    TestMesh* a = PPtr<TestMesh>::FromInstanceID(id).Resolve();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->value, 11);
    EXPECT_EQ(a->label, "a");
    EXPECT_TRUE(a->IsPersistent());
    const SInt32 otherID = a->other.GetInstanceID();
    ASSERT_GT(otherID, 0);
    EXPECT_EQ(FindLoadedObject(otherID), nullptr);

    TestMesh* b = a->other.Resolve();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->value, 22);
    EXPECT_EQ(PPtr<TestMesh>::FromInstanceID(id).Resolve(), a);
    EXPECT_EQ(JournalSnapshot(), (std::vector<std::string>{"threaded:a", "a:3", "threaded:b", "b:3"}));
    EXPECT_EQ(Manager().PendingCount(), 0u);
}

TEST_F(PersistentManagerTest, AnIDNoFileMapsGivesNullQuietly)
{
    EXPECT_EQ(Manager().LoadObject(12346), nullptr);
    EXPECT_EQ(Manager().GetInstanceIDFromPath(Temp("missing"), 3), 2);
    EXPECT_EQ(InstanceIDToObject(2), nullptr);
    EXPECT_EQ(Manager().PendingCount(), 0u);
    EXPECT_TRUE(Logged().empty());
}

// Reference resolution on a thread that does not hold the manager lock (the
// reading thread always does) waits for that lock without holding the
// integration lock, so the locks are only ever taken in their one order.
TEST_F(PersistentManagerTest, ResolvingWithoutTheManagerLockWaitsForItInLockOrder)
{
    const std::string path = WriteTwoMeshes();
    const SInt32 id = Manager().GetInstanceIDFromPath(path, 2);
    std::promise<void> held;
    std::atomic<bool> released{false};
    bool integrationFree = false;
    std::thread holder([&] {
        Manager().Lock();
        held.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        integrationFree = Manager().TryLockIntegration();
        if (integrationFree)
            Manager().UnlockIntegration();
        released = true;
        Manager().Unlock();
    });
    held.get_future().wait();
    Object* placeholder = Manager().FindOrProduceObjectThreaded(id);
    EXPECT_TRUE(released);
    holder.join();
    EXPECT_TRUE(integrationFree);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(Manager().FindOrProduceObjectThreaded(id), placeholder);
    EXPECT_EQ(Manager().PendingCount(), 1u);
    EXPECT_EQ(FindLoadedObject(id), nullptr);
    // A dereference reads the placeholder and integrates it.
    EXPECT_EQ(Manager().LoadObject(id), placeholder);
    EXPECT_EQ(static_cast<TestMesh*>(placeholder)->value, 22);
    EXPECT_EQ(Manager().PendingCount(), 0u);
}

TEST_F(PersistentManagerTest, OneObjectOfAHierarchyBringsTheWholeHierarchyReadBeforeAnyAwake)
{
    const std::string path = WriteHierarchy();
    const SInt32 childID = Manager().GetInstanceIDFromPath(path, 6);  // the child's rigidbody
    auto* body = dynamic_cast<TestRigidbody*>(InstanceIDToObject(childID));
    ASSERT_NE(body, nullptr);

    auto* child = body->GetGameObject();
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(child->GetName(), "Child");
    ASSERT_EQ(child->GetComponentCount(), 2);
    auto& childT = static_cast<TestTransform&>(child->GetComponentAtIndex(0));
    ASSERT_NE(childT.father, nullptr);
    TestTransform& rootT = *childT.father;
    EXPECT_EQ(rootT.children, std::vector<TestTransform*>{&childT});
    Kyvex::GameObject* root = rootT.GetGameObject();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "Root");
    ASSERT_EQ(root->GetComponentCount(), 2);
    auto& filter = static_cast<TestMeshFilter&>(root->GetComponentAtIndex(1));
    EXPECT_EQ(filter.label, "filter");
    for (Object* object : {static_cast<Object*>(root), static_cast<Object*>(child), static_cast<Object*>(&rootT),
                           static_cast<Object*>(&childT), static_cast<Object*>(&filter), static_cast<Object*>(body)})
        EXPECT_EQ(FindLoadedObject(object->GetInstanceID()), object);

    // Each component read once; all reads before the first awake; the
    // rigidbody first, the root transform last (class order).
    const std::vector<std::string> journal = JournalSnapshot();
    for (const char* label : {"rootT", "childT", "filter", "body"})
    {
        EXPECT_EQ(CountOf(journal, std::string("threaded:") + label), 1u) << label;
        EXPECT_EQ(CountOf(journal, std::string(label) + ":3"), 1u) << label;
        EXPECT_LT(IndexOf(journal, std::string("threaded:") + label), IndexOf(journal, "body:3"));
    }
    EXPECT_EQ(journal.back(), "rootT:3");
    EXPECT_LT(IndexOf(journal, "body:3"), IndexOf(journal, "childT:3"));
    EXPECT_LT(IndexOf(journal, "body:3"), IndexOf(journal, "filter:3"));
}

TEST_F(PersistentManagerTest, LoadingAnObjectABackgroundLoadReadWithOthersWakesItAfterTheyAreRegistered)
{
    const std::string path = WriteHierarchy();
    const SInt32 rootID = Manager().GetInstanceIDFromPath(path, 1);
    Manager().LoadObjectsThreaded(&rootID, 1, nullptr);
    ASSERT_GT(Manager().PendingCount(), 1u);  // the root with its hierarchy, read together
    const size_t readsBefore = JournalSnapshot().size();

    auto* root = dynamic_cast<Kyvex::GameObject*>(Manager().LoadObject(rootID));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Manager().PendingCount(), 0u);
    ASSERT_EQ(root->GetComponentCount(), 2);
    auto& rootT = static_cast<TestTransform&>(root->GetComponentAtIndex(0));
    EXPECT_EQ(FindLoadedObject(rootT.GetInstanceID()), &rootT);
    EXPECT_EQ(FindLoadedObject(rootID), root);

    // Nothing read again; every component woken once, in class order.
    const std::vector<std::string> journal = JournalSnapshot();
    const std::vector<std::string> awakes(journal.begin() + readsBefore, journal.end());
    for (const char* label : {"rootT", "childT", "filter", "body"})
    {
        EXPECT_EQ(CountOf(journal, std::string("threaded:") + label), 1u) << label;
        EXPECT_EQ(CountOf(awakes, std::string(label) + ":3"), 1u) << label;
    }
    EXPECT_EQ(awakes.back(), "rootT:3");
}

TEST_F(PersistentManagerTest, DereferencingWhileReadingLogsTheRecursionAndGivesNull)
{
    const std::string path = WriteFilterThatDereferencesItsMesh(false);
    auto* loaded = dynamic_cast<TestMeshFilter*>(InstanceIDToObject(Manager().GetInstanceIDFromPath(path, 1)));
    TestMeshFilter::dereferenceWhileReading = false;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(TestMeshFilter::seenWhileReading, nullptr);
    EXPECT_TRUE(LoggedContains("Recursive Serialization is not supported. You can't dereference a PPtr while loading."));
    // The read went on; the reference itself is intact.
    ASSERT_NE(loaded->mesh.Resolve(), nullptr);
    EXPECT_EQ(loaded->mesh->label, "mesh");
}

TEST_F(PersistentManagerTest, WholeFileLoadWithPreallocatedIDs)
{
    TestMesh& five = MakeMeshTemplate("five");
    TestMesh& one = MakeMeshTemplate("one", 0, &five);
    TestMesh& two = MakeMeshTemplate("two");
    ASSERT_TRUE(WriteFixture(Temp("level0"), {{1, &one}, {2, &two}, {5, &five}}));

    Manager().GetRemapper().SetLastAssignedInstanceID(10000);
    std::vector<SInt64> localIDs;
    float progressValue = -1;
    LoadProgress progress;
    progress.output = &progressValue;
    const std::vector<SInt32> ids = LoadWholeFile(Temp("level0"), localIDs, &progress);
    EXPECT_EQ(localIDs, (std::vector<SInt64>{1, 2, 5}));
    EXPECT_EQ(ids, (std::vector<SInt32>{10004, 10006, 10012}));
    EXPECT_FLOAT_EQ(progressValue, 1.0f);
    EXPECT_EQ(Manager().PendingCount(), 0u);

    auto* loadedOne = dynamic_cast<TestMesh*>(FindLoadedObject(10004));
    ASSERT_NE(loadedOne, nullptr);
    EXPECT_EQ(loadedOne->other.GetInstanceID(), 10012);
    EXPECT_FALSE(loadedOne->IsPersistent());
    LocalSerializedObjectIdentifier identifier;
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(10006, identifier));
    EXPECT_EQ(Manager().GetInstanceIDFromPath(Temp("other"), 1), 10014);
}

// A whole-file load with preallocated IDs of a file whose asset already has
// an ID (a first scene's file, whose managers name its shader): the asset
// keeps that ID and exists once. Loaded before, it is not read again and the
// load's references find it; only named before, it is read under that ID.
// The shared mesh is "five", at local ID 5 (the load reads into a batch) or
// far beyond the others (it reads through the pending table).
TEST_F(PersistentManagerTest, AWholeFileLoadGivesAnAssetTheIDItHasAndMakesItOnce)
{
    const struct
    {
        const char* what;
        SInt64 sharedLocalID;
        bool loadedBefore;
    } cases[] = {
        {"loaded, batch", 5, true},
        {"loaded, pending table", 100000, true},
        {"named, batch", 5, false},
        {"named, pending table", 100000, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestMesh& five = MakeMeshTemplate("five", 55);
        TestMesh& one = MakeMeshTemplate("one", 0, &five);
        TestMesh& two = MakeMeshTemplate("two");
        const std::string path = Temp(c.what);
        ASSERT_TRUE(WriteFixture(path, {{1, &one}, {2, &two}, {c.sharedLocalID, &five}}));
        FreeAllObjects();
        const SInt32 sharedID = Manager().GetInstanceIDFromPath(path, c.sharedLocalID);
        TestMesh* before = c.loadedBefore ? PPtr<TestMesh>::FromInstanceID(sharedID).Resolve() : nullptr;
        ASSERT_EQ(before != nullptr, c.loadedBefore);
        ClearJournal();

        std::vector<SInt64> localIDs;
        const std::vector<SInt32> ids = LoadWholeFile(path, localIDs);
        ASSERT_EQ(localIDs, (std::vector<SInt64>{1, 2, c.sharedLocalID}));
        EXPECT_EQ(ids[2], c.loadedBefore ? 0 : sharedID);
        auto* loadedOne = dynamic_cast<TestMesh*>(FindLoadedObject(ids[0]));
        ASSERT_NE(loadedOne, nullptr);
        EXPECT_EQ(loadedOne->other.GetInstanceID(), sharedID);
        TestMesh* shared = loadedOne->other.Resolve();
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(shared->value, 55);
        EXPECT_TRUE(shared->IsPersistent());
        EXPECT_TRUE(!c.loadedBefore || shared == before);
        std::vector<Object*> meshes;
        Object::FindObjectsOfType(TestMesh::kClassID, meshes, false);
        EXPECT_EQ(std::count_if(meshes.begin(), meshes.end(),
                                [](Object* mesh) { return static_cast<TestMesh*>(mesh)->label == "five"; }),
                  1);
        EXPECT_EQ(CountOf(JournalSnapshot(), "threaded:five"), c.loadedBefore ? 0u : 1u);
        EXPECT_EQ(Manager().PendingCount(), 0u);
        FreeAllObjects();
    }
}

// A scene's game objects and components are made anew by every load of
// their file, under the load's own IDs, even when the file names them all
// (as the manager listing does for the first scene's file): the file loaded
// again while the first copy lives on (a title scene loaded again beside
// its kept objects) gives a second copy.
TEST_F(PersistentManagerTest, AWholeFileLoadMakesTheScenesObjectsAnewEachTime)
{
    const std::string path = WriteHierarchy();
    FreeAllObjects();
    std::vector<SInt32> named;
    for (SInt64 localID = 1; localID <= 6; ++localID)
        named.push_back(Manager().GetInstanceIDFromPath(path, localID));
    std::vector<SInt64> localIDs;
    const std::vector<SInt32> first = LoadWholeFile(path, localIDs);
    const std::vector<SInt32> second = LoadWholeFile(path, localIDs);
    for (size_t i = 0; i < localIDs.size(); ++i)
    {
        EXPECT_NE(first[i], second[i]) << localIDs[i];
        EXPECT_EQ(std::find(named.begin(), named.end(), first[i]), named.end()) << localIDs[i];
        EXPECT_EQ(std::find(named.begin(), named.end(), second[i]), named.end()) << localIDs[i];
    }
    for (const std::vector<SInt32>* ids : {&first, &second})
    {
        auto* root = dynamic_cast<Kyvex::GameObject*>(FindLoadedObject((*ids)[0]));
        ASSERT_NE(root, nullptr);
        EXPECT_FALSE(root->IsPersistent());
        ASSERT_EQ(root->GetComponentCount(), 2);
        EXPECT_EQ(root->GetComponentAtIndex(0).GetInstanceID(), (*ids)[1]);
    }
}

// A whole-file load with preallocated IDs keeps its objects to its own
// thread until it hands them over. What another thread is given by a
// per-object callback is already pending and completed: the main thread's
// time-sliced integration can take it (the load holds no integration lock
// during callbacks), and the load's later references to it find the
// integrated object.
TEST_F(PersistentManagerTest, ObjectsAWholeFileLoadHandsToCallbacksCanBeIntegratedElsewhereAtOnce)
{
    const std::string path = WriteHierarchy();
    struct Integrated
    {
        PersistentManager* manager;
        std::vector<Object*> objects;
        bool lockFree = true;
    } integrated{&Manager(), {}};
    LoadProgress progress;
    progress.callbacks.push_back({[](Object* object, void* data) {
                                      auto& self = *static_cast<Integrated*>(data);
                                      if (!object->IsDerivedFromClassID(Kyvex::GameObject::kClassID))
                                          return;
                                      const SInt32 id = object->GetInstanceID();
                                      std::thread([&] {
                                          self.lockFree = self.lockFree && self.manager->TryLockIntegration();
                                          if (self.lockFree)
                                              self.objects.push_back(self.manager->IntegratePendingObject(id));
                                      }).join();
                                  },
                                  &integrated});
    std::vector<SInt64> localIDs;
    const std::vector<SInt32> ids = LoadWholeFile(path, localIDs, &progress);

    EXPECT_TRUE(integrated.lockFree);
    ASSERT_EQ(integrated.objects.size(), 2u);
    auto* root = dynamic_cast<Kyvex::GameObject*>(integrated.objects[0]);
    auto* child = dynamic_cast<Kyvex::GameObject*>(integrated.objects[1]);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(FindLoadedObject(ids[0]), root);
    EXPECT_EQ(FindLoadedObject(ids[3]), child);
    ASSERT_EQ(child->GetComponentCount(), 2);
    auto& childT = static_cast<TestTransform&>(child->GetComponentAtIndex(0));
    EXPECT_EQ(childT.GetGameObject(), child);
    ASSERT_NE(childT.father, nullptr);
    EXPECT_EQ(childT.father->GetGameObject(), root);
    EXPECT_EQ(Manager().PendingCount(), 0u);
    const std::vector<std::string> journal = JournalSnapshot();
    for (const char* label : {"rootT", "childT", "filter", "body"})
        EXPECT_EQ(CountOf(journal, std::string(label) + ":3"), 1u) << label;
}

// Code run inside a whole-file load that dereferences an object the load
// has already read is handed that object, as with any other load.
TEST_F(PersistentManagerTest, ADereferenceInsideAWholeFileLoadGetsAnObjectItHasRead)
{
    const std::string path = WriteFilterThatDereferencesItsMesh(true);
    std::vector<SInt64> localIDs;
    const std::vector<SInt32> ids = LoadWholeFile(path, localIDs);
    TestMeshFilter::dereferenceWhileReading = false;

    ASSERT_NE(TestMeshFilter::seenWhileReading, nullptr);
    EXPECT_EQ(TestMeshFilter::seenWhileReading, FindLoadedObject(ids[0]));
    EXPECT_FALSE(LoggedContains("Recursive Serialization"));
    EXPECT_EQ(JournalSnapshot(), (std::vector<std::string>{"threaded:mesh", "mesh:3", "threaded:filter", "filter:3"}));
    EXPECT_EQ(Manager().PendingCount(), 0u);
}

// A load of some of a file's objects: the objects they point at directly
// are read after the listed ones, and one the file marks destroyed is left
// out (the game object's entry for it is dropped by the repair).
TEST_F(PersistentManagerTest, AWholeFileLoadOfAListReadsWhatItPointsAtButNotWhatTheFileDestroyed)
{
    const std::string path = WriteHierarchy();
    ASSERT_TRUE(Manager().GetSerializedFile(path));
    Manager().MakeObjectUnpersistent(Manager().GetInstanceIDFromPath(path, 3), 1);  // the filter
    Manager().GetRemapper().SetLastAssignedInstanceID(10000);

    std::vector<SInt64> localIDs = {1, 6};  // the root and the child's rigidbody
    std::vector<SInt32> ids;
    ObjectAwakeQueue queue(kMemTempAlloc);
    Manager().Lock();
    ASSERT_EQ(Manager().LoadFileCompletelyThreaded(path, localIDs, ids, 2, true, nullptr), 0);
    EXPECT_EQ(ids, (std::vector<SInt32>{10004, 10014}));
    EXPECT_EQ(Manager().PendingCount(), 5u);
    for (SInt64 localID : {1, 2, 4, 5, 6})
        EXPECT_NE(Manager().GetCompletedPendingObject(SInt32(10002 + 2 * localID)), nullptr) << localID;
    const SInt32 all[] = {10004, 10006, 10010, 10012, 10014};
    Manager().ExtractPendingObjects(all, 5, queue);
    Manager().Unlock();
    queue.RegisterObjects();
    queue.AwakeAllLoaded();

    auto* root = dynamic_cast<Kyvex::GameObject*>(FindLoadedObject(10004));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetComponentCount(), 1);
    auto& rootT = static_cast<TestTransform&>(root->GetComponentAtIndex(0));
    ASSERT_EQ(rootT.children.size(), 1u);
    EXPECT_EQ(rootT.children[0], FindLoadedObject(10012));
    EXPECT_EQ(rootT.children[0]->GetGameObject(), FindLoadedObject(10010));
    const std::vector<std::string> journal = JournalSnapshot();
    EXPECT_EQ(CountOf(journal, "threaded:filter"), 0u);
    for (const char* label : {"rootT", "childT", "body"})
        EXPECT_EQ(CountOf(journal, std::string("threaded:") + label), 1u) << label;
}

// A reference read in a whole-file load with preallocated IDs is resolved
// from the load's own objects; the pointer is null unless the object it
// names exists, is not marked destroyed by its file and is of the pointer's
// class.
TEST_F(PersistentManagerTest, AWholeFileLoadResolvesReferencesToItsOwnObjectsOnlyToLiveObjectsOfTheRightClass)
{
    enum Target { kTransform, kRigidbody, kDestroyedTransform, kMissing };
    const struct
    {
        const char* name;
        Target target;
        SInt64 targetLocalID;  // 1 before the probe (2), 3 after it; both inside the load's ID range
        bool resolved;
    } cases[] = {
        {"ahead", kTransform, 3, true},
        {"back", kTransform, 1, true},
        {"wrongClassAhead", kRigidbody, 3, false},
        {"wrongClassBack", kRigidbody, 1, false},
        {"destroyed", kDestroyedTransform, 1, false},
        {"missing", kMissing, 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FixtureWriter fixture;
        TestTransform& probe = MakeTemplate<TestTransform>("probe");
        // The reference is stored as {0, target's local ID} whatever lives there.
        TestTransform& standIn = MakeTemplate<TestTransform>("standIn");
        probe.father = &standIn;
        fixture.MapExternal(standIn, 0, c.targetLocalID);
        if (c.target == kRigidbody)
            fixture.Add(c.targetLocalID, MakeTemplate<TestRigidbody>("target"));
        else if (c.target != kMissing)
            fixture.Add(c.targetLocalID, MakeTemplate<TestTransform>("target"));
        fixture.Add(2, probe);
        const std::string path = Temp(c.name);
        ASSERT_TRUE(fixture.Write(path));
        if (c.target == kDestroyedTransform)
        {
            ASSERT_TRUE(Manager().GetSerializedFile(path));
            Manager().MakeObjectUnpersistent(Manager().GetInstanceIDFromPath(path, c.targetLocalID), 1);
        }

        std::vector<SInt64> localIDs;
        ClearJournal();
        const std::vector<SInt32> ids = LoadWholeFile(path, localIDs);
        // Every object the load lists is read once, whether a reference
        // produced it before the load reached it or not.
        const std::vector<std::string> journal = JournalSnapshot();
        EXPECT_EQ(CountOf(journal, "threaded:probe"), 1u);
        EXPECT_EQ(CountOf(journal, "threaded:target"), c.target == kTransform || c.target == kRigidbody ? 1u : 0u);
        const auto probeAt = std::find(localIDs.begin(), localIDs.end(), 2);
        ASSERT_NE(probeAt, localIDs.end());
        auto* loaded = dynamic_cast<TestTransform*>(FindLoadedObject(ids[probeAt - localIDs.begin()]));
        ASSERT_NE(loaded, nullptr);
        const auto targetAt = std::find(localIDs.begin(), localIDs.end(), c.targetLocalID);
        if (c.resolved)
        {
            ASSERT_NE(targetAt, localIDs.end());
            EXPECT_EQ(loaded->father, FindLoadedObject(ids[targetAt - localIDs.begin()]));
            EXPECT_NE(loaded->father, nullptr);
        }
        else
            EXPECT_EQ(loaded->father, nullptr);
        EXPECT_EQ(Manager().PendingCount(), 0u);
    }
}

TEST_F(PersistentManagerTest, LocalIDsTooLargeForARangeFallBackToOrdinaryMappings)
{
    TestMesh& huge = MakeMeshTemplate("huge");
    TestMesh& small = MakeMeshTemplate("small", 0, &huge);
    ASSERT_TRUE(WriteFixture(Temp("level1"), {{3, &small}, {SInt64(1) << 40, &huge}}));

    Manager().GetRemapper().SetLastAssignedInstanceID(10000);
    std::vector<SInt64> localIDs;
    const std::vector<SInt32> ids = LoadWholeFile(Temp("level1"), localIDs);

    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids, (std::vector<SInt32>{10002, 10004}));
    auto* loadedSmall = dynamic_cast<TestMesh*>(FindLoadedObject(ids[0]));
    ASSERT_NE(loadedSmall, nullptr);
    EXPECT_EQ(loadedSmall->other.GetInstanceID(), ids[1]);
    EXPECT_EQ(loadedSmall->other->label, "huge");
    LocalSerializedObjectIdentifier identifier;
    ASSERT_TRUE(Manager().InstanceIDToSerializedObjectIdentifier(ids[1], identifier));
    EXPECT_EQ(identifier.localIdentifierInFile, SInt64(1) << 40);
    EXPECT_EQ(Manager().GetRemapper().GetLastAssignedInstanceID(), 10004);
}

TEST_F(PersistentManagerTest, AnObjectDestroyedInItsFileIsNeverProducedAgain)
{
    const std::string path = WriteTwoMeshes();
    const SInt32 id = Manager().GetInstanceIDFromPath(path, 2);
    Object* b = InstanceIDToObject(id);
    ASSERT_NE(b, nullptr);
    Manager().MakeObjectUnpersistent(id, 1);
    EXPECT_FALSE(b->IsPersistent());
    EXPECT_EQ(b->GetInstanceID(), id);

    const SInt32 again = Manager().GetInstanceIDFromPath(path, 2);
    EXPECT_NE(again, id);
    EXPECT_EQ(Manager().LoadObject(again), nullptr);
    std::vector<SInt64> all;
    Manager().GetAllFileIDs(path, all);
    EXPECT_EQ(all, std::vector<SInt64>{1});
}

// Only objects of classes this build can create are listed (in table order),
// however often a class repeats and whether or not its ID is inside the
// class-ID table.
TEST_F(PersistentManagerTest, OnlyCreatableObjectsAreListed)
{
    const int kAbstractManager = 9;   // registered, abstract
    const int kUnregistered = 20;     // inside the table, never registered
    const int kBeyondTable = 1001;    // outside the class-ID table
    const int classes[] = {TestMesh::kClassID, kAbstractManager, TestMesh::kClassID, kUnregistered,
                           kBeyondTable, TestMesh::kClassID, kBeyondTable, kAbstractManager};
    FixtureWriter fixture;
    TestMesh& stored = MakeTemplate<TestMesh>("stored");
    ObjectTransferTarget target(stored);
    SInt64 localID = 1;
    for (int classID : classes)
        fixture.Writer().AddObject(localID++, UInt16(classID), target);
    ASSERT_TRUE(fixture.Write(Temp("classes")));
    std::vector<SInt64> listed;
    Manager().GetAllFileIDs(Temp("classes"), listed);
    EXPECT_EQ(listed, (std::vector<SInt64>{1, 3, 6}));
}

TEST_F(PersistentManagerTest, ReloadAndClassFailuresAreReported)
{
    TestMesh& fromCode = MakeTemplate<TestMesh>("code");
    EXPECT_FALSE(Manager().ReloadFromDisk(fromCode));
    EXPECT_TRUE(LoggedContains("Trying to reload asset from disk that is not stored on disk"));

    // A file naming a class this build cannot create.
    FixtureWriter fixture;
    TestMesh& unknown = MakeTemplate<TestMesh>("unknown");
    ObjectTransferTarget unknownTarget(unknown);
    fixture.Writer().AddObject(1, 20, unknownTarget);
    TestMesh& mesh = MakeTemplate<TestMesh>("mesh");
    fixture.Add(2, mesh);
    ASSERT_TRUE(fixture.Write(Temp("mixed")));
    ASSERT_EQ(Manager().GetStreamLoadError(Temp("mixed")), "");
    const SInt32 ids[] = {Manager().GetInstanceIDFromPath(Temp("mixed"), 1), Manager().GetInstanceIDFromPath(Temp("mixed"), 2)};
    LoadProgress progress;
    progress.total = 2;
    std::vector<Object*> read;
    progress.callbacks.push_back({[](Object* object, void* out) { static_cast<std::vector<Object*>*>(out)->push_back(object); }, &read});
    Manager().LoadObjectsThreaded(ids, 2, &progress);
    EXPECT_TRUE(LoggedContains("Could not produce class with ID 20"));
    EXPECT_EQ(progress.done, 2.0f);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->GetInstanceID(), ids[1]);
    // Integrated through the object model's dereference.
    EXPECT_EQ(InstanceIDToObject(ids[1]), read[0]);
    EXPECT_TRUE(Manager().ReloadFromDisk(*read[0]));
}

// Stored objects mentioned once the global managers are loaded get IDs
// above 10000, apart from those handed out before.
TEST_F(PersistentManagerTest, SeparatingTheRangesRaisesOnlyALowLastID)
{
    const struct
    {
        SInt32 lastAssigned;
        SInt32 next;
    } cases[] = {{400, 10002}, {9999, 10002}, {12000, 12002}};
    for (const auto& c : cases)
    {
        Manager().GetRemapper().SetLastAssignedInstanceID(c.lastAssigned);
        Manager().SeparateInstanceIDRanges();
        EXPECT_EQ(Manager().GetInstanceIDFromPath(Temp("missing"), c.lastAssigned), c.next) << c.lastAssigned;
    }
}

TEST_F(PersistentManagerTest, ReloadingAnObjectWhoseFileIsGoneKeepsItsData)
{
    const std::string path = WriteTwoMeshes();
    auto* a = dynamic_cast<TestMesh*>(InstanceIDToObject(Manager().GetInstanceIDFromPath(path, 1)));
    ASSERT_NE(a, nullptr);
    a->label = "changed";
    Manager().UnloadStream(path, true);
    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_FALSE(Manager().ReloadFromDisk(*a));
    EXPECT_TRUE(LoggedContains("Trying to reload asset but can't find object on disk"));
    EXPECT_EQ(a->label, "changed");
}

TEST(LoadProgress, TotalZeroReportsOneAndDoneNeverPassesTotal)
{
    float value = -1;
    LoadProgress progress;
    progress.output = &value;
    progress.Step();
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(progress.done, 0.0f);
    progress.total = 2;
    progress.scale = 0.9f;
    progress.Step();
    progress.Step();
    progress.Step();
    EXPECT_EQ(progress.done, 2.0f);
    EXPECT_FLOAT_EQ(value, 0.9f);
}
}

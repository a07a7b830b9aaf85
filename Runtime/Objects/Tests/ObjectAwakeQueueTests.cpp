#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ObjectAwakeQueue.h"
#include "Runtime/Objects/Tests/ObjectTestSupport.h"
#include "Runtime/Player/Transform/RectTransform.h"
#include "Runtime/Player/Transform/Tests/StoredTransformLinks.h"

namespace
{
class AwakeQueueTest : public ObjectModelTest
{
};

// An object as a load makes it: with its ID, not yet in the instance-ID map.
template<class T>
T* NewLoaded(int instanceID, const char* label)
{
    auto* object = static_cast<T*>(Object::CreateByClassID(T::kClassID, instanceID, kMemBaseObject, kCreateObjectFromLoadingThread));
    object->label = label;
    return object;
}
}

TEST_F(AwakeQueueTest, ObjectsGoToTheBucketOfTheirClass)
{
    Kyvex::GameObject& root = NewGameObject("Root");
    Kyvex::GameObject& child = NewGameObject("Child");
    SetParent(child, root);
    struct Case
    {
        Object* object;
        int bucket;
    } cases[] = {
        {&New<TestManager>(), 0},
        {&New<TestTexture>(), 1},
        {&New<TestRigidbody>(), 2},
        {&New<TestCircleCollider2D>(), 3},  // a subclass of Collider2D
        {&root, 5},
        {&TransformOf(child), 5},           // has a parent
        {&New<TestComponent>(), 5},
        {&TransformOf(root), 6},            // a root
        {&New<TestScript>(), 9},
    };
    // A bulk adder works out each class once, but a transform's bucket per
    // object: the root and the child transform share a class.
    ObjectAwakeQueue queue(kMemTempAlloc);
    ObjectAwakeQueue::BulkAdder adder(queue);
    for (const Case& c : cases)
    {
        EXPECT_EQ(ObjectAwakeQueue::BucketForObject(*c.object), c.bucket) << c.object->GetClassName();
        adder.Add(*c.object, c.object->GetInstanceID(), c.object->GetCachedClassID());
        ASSERT_FALSE(queue.GetBucket(c.bucket).empty()) << c.object->GetClassName();
        EXPECT_EQ(queue.GetBucket(c.bucket).back().object, c.object) << c.object->GetClassName();
    }
}

// A bucket is sorted only when it was not added in instance-ID order; each
// case adds components (IDs falling as they are made: a > b > c) and wakes
// the bucket, optionally after waking in execution order first.
TEST_F(AwakeQueueTest, ABucketWakesInInstanceIDOrderHoweverItWasAdded)
{
    struct Case
    {
        const char* name;
        const char* added;  // labels in the order of adding
        bool wakeInBucketOrderFirst;
        const char* woken;  // labels in the order of the loaded-from-file awake
    } cases[] = {
        {"added in ID order", "cba", false, "cba"},
        {"added against ID order", "abc", false, "cba"},
        {"one out of order", "acb", false, "cba"},
        {"one added twice", "bba", false, "bba"},
        {"added twice apart", "bab", false, "bba"},
        {"after a wake in execution order", "cba", true, "cba"},
    };
    for (const Case& c : cases)
    {
        std::map<char, TestScript*> scripts;
        for (char label : std::string("abc"))
            scripts[label] = &New<TestScript>(std::string(1, label));
        scripts['c']->executionOrder = 10;  // woken last in execution order
        ObjectAwakeQueue queue(kMemTempAlloc);
        for (char label : std::string(c.added))
            queue.Add(*scripts[label]);
        if (c.wakeInBucketOrderFirst)
            queue.AwakeInBucketOrder(kDidLoadActivated);
        Journal().clear();
        queue.AwakeBucket(9, kDidLoadFromFile);
        std::vector<std::string> expected;
        for (char label : std::string(c.woken))
            expected.push_back(std::string("Awake:") + label + ":3");
        EXPECT_EQ(Journal(), expected) << c.name;
    }
}

TEST_F(AwakeQueueTest, LoadedObjectsWakeByBucketThenByInstanceID)
{
    ObjectAwakeQueue queue(kMemTempAlloc);
    TestScript& script = New<TestScript>("script");
    TestComponent& componentB = New<TestComponent>("componentB");
    TestComponent& componentA = New<TestComponent>("componentA");  // lower ID: woken first in its bucket
    TestRigidbody& rigidbody = New<TestRigidbody>("rigidbody");
    TestTexture& texture = New<TestTexture>("texture");
    TestManager& manager = New<TestManager>("manager");
    for (Object* object : std::initializer_list<Object*>{&script, &componentB, &componentA, &rigidbody, &texture, &manager})
        queue.Add(*object);
    Journal().clear();
    queue.AwakeAllLoaded();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake:manager:3", "Awake:texture:3", "Awake:rigidbody:3",
                                                   "Awake:componentA:3", "Awake:componentB:3", "Awake:script:3"}));
}

TEST_F(AwakeQueueTest, ScriptsWakeByExecutionOrderThenByCreation)
{
    ObjectAwakeQueue queue(kMemTempAlloc);
    TestScript& early = New<TestScript>("early");
    TestScript& second = New<TestScript>("second");
    TestScript& urgent = New<TestScript>("urgent");
    urgent.executionOrder = -100;
    TestComponent& component = New<TestComponent>("component");
    for (Object* object : std::initializer_list<Object*>{&early, &second, &urgent, &component})
        queue.Add(*object);
    Journal().clear();
    queue.AwakeInBucketOrder(kDidLoadFilledByCode);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Awake:component:4", "Awake:urgent:4", "Awake:early:4",
                                                   "Awake:second:4"}));
}

TEST_F(AwakeQueueTest, AnObjectDestroyedByAnEarlierAwakeIsSkipped)
{
    ObjectAwakeQueue queue(kMemTempAlloc);
    TestManager& manager = New<TestManager>("manager");
    Object* texture = Object::CreateByClassID(28, 0, kMemBaseObject);
    manager.onAwake = [&] { DeleteSingleObject(texture); };
    queue.Add(*texture);
    queue.Add(manager);
    Journal().clear();
    queue.AwakeInBucketOrder(kDidLoadActivated);
    EXPECT_EQ(Journal(), std::vector<std::string>{"Awake:manager:8"});
    manager.onAwake = nullptr;
}

TEST_F(AwakeQueueTest, AnEmptyOrClearedQueueWakesNothing)
{
    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.AwakeAllLoaded();
    queue.Add(New<TestManager>("manager"));
    queue.Clear();
    Journal().clear();
    queue.AwakeAllLoaded();
    EXPECT_TRUE(Journal().empty());
    for (int bucket = 0; bucket < ObjectAwakeQueue::kBucketCount; ++bucket)
        EXPECT_TRUE(queue.GetBucket(bucket).empty());
}

// A component loaded naming a game object whose stored list lost its entry
// ends the load's repair listed by that game object, whether or not its own
// repair calls the base class's, so the game object frees it with itself
// (left out, its clean-up would later read the freed game object; here the
// fixture frees it with the game object).
TEST_F(AwakeQueueTest, AComponentItsGameObjectDoesNotListIsListedByTheRepair)
{
    for (bool repairsBase : {true, false})
    {
        SCOPED_TRACE(repairsBase ? "own repair calls the base's" : "own repair leaves the base's out");
        Kyvex::GameObject& owner = NewGameObject("Owner");
        auto* body = NewLoaded<TestRigidbody>(910002 + 2 * int(repairsBase), "body");
        body->repairsBase = repairsBase;
        body->SetGameObjectInternal(&owner);
        ObjectAwakeQueue queue(kMemTempAlloc);
        queue.Add(*body);
        LogCapture log;
        queue.RegisterObjects();
        EXPECT_EQ(owner.GetComponentIndex(body), 1);
        EXPECT_EQ(log.messages,
                  std::vector<std::string>{"CheckConsistency: GameObject does not reference component Rigidbody. Fixing."});
    }
}

// A loaded hierarchy may loop. Repairs of other classes may walk it (a
// canvas tells its whole hierarchy, whose scripts look for the canvas above
// them), and in an earlier bucket than the transforms': the loop is broken
// by the transforms' own repair before any of them runs, whichever Transform
// class it is made of. Each case links a ring of game objects (each
// transform stored as the child of the next) with a body on the first,
// whose repair walks up from its transform.
TEST_F(AwakeQueueTest, RepairsThatWalkTheHierarchyFindItsLoopsBroken)
{
    struct Case
    {
        const char* what;
        bool rect;
        int ringLength;
    } cases[] = {
        {"Transform that is its own parent", false, 1},
        {"two Transforms parenting each other", false, 2},
        {"RectTransform that is its own parent", true, 1},
        {"three RectTransforms in a ring", true, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Kyvex::GameObject*> gameObjects;
        std::vector<Transform*> ring;
        for (int i = 0; i < c.ringLength; ++i)
        {
            Kyvex::GameObject& gameObject = NewBareGameObject("Ring");
            gameObjects.push_back(&gameObject);
            ring.push_back(c.rect ? static_cast<Transform*>(&Add<UI::RectTransform>(gameObject)) : &Add<Transform>(gameObject));
        }
        for (int i = 0; i < c.ringLength; ++i)
        {
            Transform& next = *ring[(i + 1) % c.ringLength];
            Transform& previous = *ring[(i + c.ringLength - 1) % c.ringLength];
            ReadStream(StoredLinks(*ring[i], 1, {previous.GetInstanceID()}, next.GetInstanceID()), *ring[i]);
        }
        ASSERT_EQ(ring.back()->GetParent(), ring.front());
        TestRigidbody& body = Add<TestRigidbody>(*gameObjects.front(), "body");
        int stepsToARoot = -1;
        body.onCheck = [&] {
            int steps = 0;
            for (Transform* t = ring.front(); t && steps <= c.ringLength; t = t->GetParent())
                ++steps;
            stepsToARoot = steps;
        };

        ObjectAwakeQueue queue(kMemTempAlloc);
        for (int i = 0; i < c.ringLength; ++i)
        {
            queue.Add(*gameObjects[i]);
            queue.Add(*ring[i]);
        }
        queue.Add(body);
        LogCapture log;
        queue.RegisterObjects();
        // The walk from the first transform, which repaired first, reaches
        // the last, detached from it.
        EXPECT_EQ(stepsToARoot, c.ringLength);
        EXPECT_EQ(ring.back()->GetParent(), nullptr);
        EXPECT_EQ(log.messages, std::vector<std::string>{"CheckConsistency: Transform is its own ancestor; detached from its parent"});
        EXPECT_EQ(log.instanceIDs, std::vector<int>{ring.back()->GetInstanceID()});
        body.onCheck = nullptr;
    }
}

// A whole file's objects (IDs first + 2 x local identifier) enter the map as
// one range; lookups, queries and destruction see them as any other entry.
TEST_F(AwakeQueueTest, AWholeFilesObjectsAreRegisteredTogetherAndLeaveOneByOne)
{
    const int count = InstanceIDMap::kMinRangeEntries + 88;
    const int firstID = 900002;
    ObjectAwakeQueue queue(kMemTempAlloc);
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
    {
        // A manager among textures: two buckets, each in ID order.
        const int classID = i == count / 2 ? TestManager::kClassID : TestTexture::kClassID;
        Object* object = Object::CreateByClassID(classID, firstID + 2 * i, kMemBaseObject, kCreateObjectFromLoadingThread);
        queue.Add(*object);
        ids.push_back(object->GetInstanceID());
    }
    const int rangesBefore = GetInstanceIDMap()->GetRangeCount();
    const size_t sizeBefore = GetInstanceIDMap()->Size();
    queue.RegisterObjects();
    EXPECT_EQ(GetInstanceIDMap()->GetRangeCount(), rangesBefore + 1);
    EXPECT_EQ(GetInstanceIDMap()->Size(), sizeBefore + count);
    for (int id : ids)
        EXPECT_EQ(FindLoadedObject(id)->GetInstanceID(), id);
    std::vector<int> textures;
    Object::FindInstanceIDsOfType(TestTexture::kClassID, textures, true);
    std::vector<int> expected = ids;
    expected.erase(expected.begin() + count / 2);
    EXPECT_EQ(textures, expected);

    Object::LockInstanceIDMap();
    for (int id : ids)
        DeleteObjectNoLock(FindLoadedObject(id));
    Object::UnlockInstanceIDMap();
    EXPECT_EQ(GetInstanceIDMap()->GetRangeCount(), rangesBefore);
    EXPECT_EQ(GetInstanceIDMap()->Size(), sizeBefore);
    EXPECT_EQ(FindLoadedObject(ids[3]), nullptr);
}

// After registration the repair and awake passes act on whatever object the
// map holds for each item's ID when they reach it: an object destroyed by an
// earlier repair or awake is skipped, an ID that already had another object
// stands for that object, and an item added after registration counts only
// if it is findable. Each case runs with a few objects (hashed) and with a
// whole range of them.
TEST_F(AwakeQueueTest, PassesAfterRegistrationActOnTheMapsObjectOfEachID)
{
    enum Twist { kDestroyedByRepair, kDestroyedByAwake, kIDHeldByAnother, kAddedAfterRegistration };
    struct Case
    {
        const char* name;
        Twist twist;
        std::vector<std::string> expected;  // journal entries of "manager", "texture" and "other"
    };
    const Case cases[] = {
        {"destroyed by an earlier repair", kDestroyedByRepair, {"Check:manager", "Awake:manager:3"}},
        {"destroyed by an earlier awake", kDestroyedByAwake, {"Check:manager", "Check:texture", "Awake:manager:3"}},
        {"ID held by another object", kIDHeldByAnother,
         {"Check:manager", "Check:other", "Awake:manager:3", "Awake:other:3"}},
        {"added after registration", kAddedAfterRegistration, {"Check:manager", "Awake:manager:3"}},
    };
    const int firstID = 700002;
    for (const Case& c : cases)
    {
        for (int fillers : {0, int(InstanceIDMap::kMinRangeEntries)})
        {
            ObjectAwakeQueue queue(kMemTempAlloc);
            TestManager* manager = NewLoaded<TestManager>(firstID, "manager");
            TestTexture* texture = NewLoaded<TestTexture>(firstID + 2, "texture");
            TestTexture* other = nullptr;  // in the map under the texture's ID before registration
            if (c.twist == kIDHeldByAnother)
            {
                other = NewLoaded<TestTexture>(firstID + 2, "other");
                Object::LockInstanceIDMap();
                Object::RegisterLoadedObjectNoLock(other, other->GetInstanceID());
                Object::UnlockInstanceIDMap();
            }
            queue.Add(*manager);
            if (c.twist != kAddedAfterRegistration)
                queue.Add(*texture);
            for (int i = 0; i < fillers; ++i)
                queue.Add(*NewLoaded<TestTexture>(firstID + 2 * (2 + i), "filler"));
            if (c.twist == kDestroyedByRepair)
                manager->onCheck = [&] { DeleteSingleObject(FindLoadedObject(texture->GetInstanceID())); };
            if (c.twist == kDestroyedByAwake)
                manager->onAwake = [&] { DeleteSingleObject(FindLoadedObject(texture->GetInstanceID())); };
            const int textureID = texture->GetInstanceID();
            Journal().clear();
            LogCapture capture;
            queue.RegisterObjects();
            // The copy under a taken ID is freed (the sanitizer build sees a leak otherwise), with a message.
            EXPECT_EQ(capture.messages.size(), c.twist == kIDHeldByAnother ? 1u : 0u) << c.name;
            if (c.twist == kIDHeldByAnother)
            {
                EXPECT_NE(capture.messages[0].find("produced twice"), std::string::npos) << capture.messages[0];
                EXPECT_EQ(FindLoadedObject(textureID), other);
            }
            if (c.twist == kAddedAfterRegistration)
                queue.Add(*texture);
            queue.AwakeAllLoaded();

            std::vector<std::string> journal;
            for (const std::string& entry : Journal())
            {
                if (entry.find("filler") == std::string::npos)
                    journal.push_back(entry);
            }
            EXPECT_EQ(journal, c.expected) << c.name << ", fillers " << fillers;

            manager->onCheck = nullptr;
            manager->onAwake = nullptr;
            if (c.twist == kAddedAfterRegistration)
                DestroyAndFreeObject(texture);  // never entered into the map
            Object::LockInstanceIDMap();
            for (int i = 0; i < fillers + 2; ++i)
                DeleteObjectNoLock(FindLoadedObject(firstID + 2 * i));
            Object::UnlockInstanceIDMap();
            EXPECT_EQ(FindLoadedObject(textureID), nullptr);
        }
    }
}

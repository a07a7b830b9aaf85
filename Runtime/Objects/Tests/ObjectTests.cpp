/*
 * Tests the life of single objects: how IDs are given out, how creation by class ID succeeds or
 * fails, how lookup falls back to loading, and what destruction reports and to whom. Fake
 * persistence and scripting services are installed for the length of a test by local objects, and
 * their callbacks record into static members that the test then inspects. Tests that create
 * objects directly instead of through the fixture's New also have to delete them themselves.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Objects/Tests/ObjectTestSupport.h"

namespace
{
// Counts what the object model asks of the persistent manager.
struct FakePersistence
{
    // The members are static because the service callbacks below capture nothing and so cannot
    // reach an instance. Only one FakePersistence should be alive at a time.
    static inline std::vector<int> loads;
    static inline std::vector<std::pair<int, int>> unpersisted;  // {id, mode}
    static inline Object* loadResult = nullptr;
    // What the read-objects lookup answers; integratedMeanwhile, when set,
    // is entered into the map during that lookup and is no longer a read
    // object then (the main thread integrating it at that moment).
    static inline Object* readResult = nullptr;
    static inline Object* integratedMeanwhile = nullptr;

    // Static members outlive the test that used them, so everything is reset before the services
    // are installed.
    FakePersistence()
    {
        loads.clear();
        unpersisted.clear();
        loadResult = nullptr;
        readResult = nullptr;
        integratedMeanwhile = nullptr;
        PersistenceServices services;
        // Hands back the prepared object whatever ID is asked for; the ID is only noted.
        services.loadObject = [](int id) { loads.push_back(id); return loadResult; };
        // Registration happens before the return, so a caller that gets null here finds the object
        // when it looks in the map again.
        services.findReadObject = [](int) {
            if (integratedMeanwhile)
                Object::RegisterInstanceID(integratedMeanwhile);
            return readResult;
        };
        services.isObjectAvailable = [](int) { return false; };
        services.makeObjectUnpersistent = [](int id, int mode) { unpersisted.push_back({id, mode}); };
        SetPersistenceServices(services);
    }
    // Installs default-constructed services instead of restoring earlier ones, unlike
    // FakeScripting.
    ~FakePersistence() { SetPersistenceServices(PersistenceServices()); }
};

// A managed wrapper as the scripting layer keeps it.
struct FakeWrapper
{
    int instanceID = 0;
    Object* native = nullptr;
};

// Starts from a copy of the installed services and replaces only the handle and wrapper callbacks,
// so the execution-order callback of the test environment keeps working. The destructor puts the
// saved services back.
struct FakeScripting
{
    static inline std::vector<uint32_t> freed;
    ScriptingServices previous = GetScriptingServices();

    FakeScripting()
    {
        freed.clear();
        ScriptingServices services = previous;
        services.createStrongHandle = [](void*) { return 77u; };
        services.freeHandle = [](uint32_t handle) { freed.push_back(handle); };
        services.setWrapperInstanceID = [](void* w, int id) { static_cast<FakeWrapper*>(w)->instanceID = id; };
        services.setWrapperNativeObject = [](void* w, Object* o) { static_cast<FakeWrapper*>(w)->native = o; };
        SetScriptingServices(services);
    }
    ~FakeScripting() { SetScriptingServices(previous); }
};

class ObjectTest : public ObjectModelTest
{
};

// An object class with memory of its own: slots of a static arena, handed
// out in turn, and a list of what was given back.
class ArenaObject : public Object
{
public:
    using Object::Object;

    // Memory source with four slots of 64 bytes. The slot index is the running count modulo 4, so
    // the fifth allocation gets slot 0 again whether or not it was given back; at most four such
    // objects may be alive at once. Free only records the address.
    struct ObjectMemory
    {
        static constexpr unsigned kSource = 3;
        alignas(16) static inline unsigned char arena[4][64];
        static inline size_t handedOut = 0;
        static inline std::vector<void*> freed;
        static void* Allocate(size_t size)
        {
            // The check sits inside the function body because ArenaObject is still incomplete at
            // the level of the nested struct.
            static_assert(sizeof(ArenaObject) <= sizeof(arena[0]));
            // Registered on each allocation, so the release function is known before any object
            // from this source can be destroyed.
            RegisterObjectMemorySource(kSource, &Free);
            return arena[handedOut++ % 4];
        }
        static void Free(void* memory) { freed.push_back(memory); }
    };
};
}

// The numbers show a step of two and a single jump: -12 and -14 first, then -10002 after the range
// is reserved. The second reservation changes nothing, so the next ID is simply -10004.
TEST(ObjectInstanceIDs, CodeObjectsCountDownFromMinus12AndJumpBelowMinus10000AfterReserving)
{
    // Runs in a fresh process, where no object has been made yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test program anew for this statement, so the counter is at
    // its start whatever other tests have created. The result comes back only as an exit code, and
    // _Exit skips the cleanup of the objects left alive.
    EXPECT_EXIT(
        {
            int ids[4];
            for (int i = 0; i < 2; ++i)
            {
                Object* object = Object::CreateByClassID(33, 0, kMemBaseObject);
                ids[i] = object->GetInstanceID();
            }
            ReserveInstanceIDRange();
            ids[2] = Object::CreateByClassID(33, 0, kMemBaseObject)->GetInstanceID();
            ReserveInstanceIDRange();  // already past -10,000: no second jump
            ids[3] = Object::CreateByClassID(33, 0, kMemBaseObject)->GetInstanceID();
            bool ok = ids[0] == -12 && ids[1] == -14 && ids[2] == -10002 && ids[3] == -10004;
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ObjectTest, CreatedObjectsAreFoundByIDWithTheirClassCached)
{
    TestComponent& first = New<TestComponent>();
    TestComponent& second = New<TestComponent>();
    EXPECT_LT(first.GetInstanceID(), -10);
    // IDs of objects made by code go downwards in steps of two.
    EXPECT_EQ(second.GetInstanceID(), first.GetInstanceID() - 2);
    EXPECT_EQ(InstanceIDToObject(first.GetInstanceID()), &first);
    EXPECT_EQ(first.GetCachedClassID(), 33);
    EXPECT_STREQ(first.GetClassName(), "MeshFilter");
    EXPECT_EQ(first.GetMemoryLabel(), kMemBaseObject);
    EXPECT_TRUE(first.IsDerivedFromClassID(kClassID_Component));
}

TEST_F(ObjectTest, CreationFailsForUnknownAndAbstractClasses)
{
    EXPECT_EQ(Object::CreateByClassID(7, 0, kMemBaseObject), nullptr);    // not registered
    EXPECT_EQ(Object::CreateByClassID(0, 0, kMemBaseObject), nullptr);    // Object: no factory
    EXPECT_EQ(Object::CreateByClassID(8, 0, kMemBaseObject), nullptr);    // Behaviour: abstract
    EXPECT_EQ(Object::CreateByClassID(2000, 0, kMemBaseObject), nullptr);
}

// An explicit ID together with the loading-thread flag leaves the object out of the ID map until
// RegisterInstanceID enters it. The plain lookup in between uses FindLoadedObject, which shows the
// state of the map.
TEST_F(ObjectTest, ObjectMadeOnTheLoadingThreadIsFoundOnlyAfterRegistration)
{
    FakePersistence persistence;
    Object* object = Object::CreateByClassID(33, 4000, kMemBaseObject, kCreateObjectFromLoadingThread);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetInstanceID(), 4000);
    EXPECT_EQ(FindLoadedObject(4000), nullptr);
    Object::RegisterInstanceID(object);
    EXPECT_EQ(InstanceIDToObject(4000), object);
    DeleteSingleObject(object);
    EXPECT_EQ(FindLoadedObject(4000), nullptr);
}

// Zero, negative IDs and the two keys the map reserves as markers must all give null without a
// load request. A positive ID that is not in the map does cause one.
TEST_F(ObjectTest, LookupAsksThePersistentManagerOnlyForPositiveIDs)
{
    FakePersistence persistence;
    EXPECT_EQ(InstanceIDToObject(0), nullptr);
    EXPECT_EQ(InstanceIDToObject(-99998), nullptr);
    EXPECT_EQ(InstanceIDToObject(kInstanceIDMapEmptyKey), nullptr);
    EXPECT_EQ(InstanceIDToObject(kInstanceIDMapDeletedKey), nullptr);
    EXPECT_TRUE(FakePersistence::loads.empty());

    TestComponent& loaded = New<TestComponent>();
    FakePersistence::loadResult = &loaded;
    EXPECT_EQ(InstanceIDToObject(1234), &loaded);
    EXPECT_EQ(FakePersistence::loads, std::vector<int>{1234});
    // The object was returned for 1234 but has a negative ID of its own, so 1234 has not become an
    // existing ID.
    EXPECT_FALSE(DoesObjectWithInstanceIDExist(1234));
    EXPECT_TRUE(DoesObjectWithInstanceIDExist(loaded.GetInstanceID()));
}

TEST_F(ObjectTest, ThreadSafeLookupFindsReadAndLoadedObjectsAndOneIntegratedMeanwhile)
{
    FakePersistence persistence;
    // Neither object is in the map at first; they differ only in how the fake later presents them.
    Object* read = Object::CreateByClassID(33, 4002, kMemBaseObject, kCreateObjectFromLoadingThread);
    Object* moving = Object::CreateByClassID(33, 4004, kMemBaseObject, kCreateObjectFromLoadingThread);
    TestComponent& loaded = New<TestComponent>();
    const unsigned threadSafe = kInstanceIDThreadSafeLookup;

    EXPECT_EQ(InstanceIDToObjectThreadSafe(loaded.GetInstanceID(), threadSafe), &loaded);
    EXPECT_EQ(InstanceIDToObjectThreadSafe(4002, threadSafe), nullptr);  // neither read nor loaded
    FakePersistence::readResult = read;
    EXPECT_EQ(InstanceIDToObjectThreadSafe(4002, threadSafe), read);
    // Not in the map at the first look, no longer a read object at the
    // second: integrated in between, so it is in the map.
    FakePersistence::readResult = nullptr;
    FakePersistence::integratedMeanwhile = moving;
    EXPECT_EQ(InstanceIDToObjectThreadSafe(4004, threadSafe), moving);

    // The fixture does not know these two objects, so they are deleted by hand.
    DeleteSingleObject(moving);
    DeleteSingleObject(read);
}

// The expected pairs show the mode passed on: 1 for DeleteSingleObject and 0 for
// DestroyObjectByInstanceID. The IDs are saved first because the objects are gone when the pairs
// are compared.
TEST_F(ObjectTest, DestructionTellsThePersistentManagerHowTheObjectWent)
{
    FakePersistence persistence;
    Object* stored = Object::CreateByClassID(33, 0, kMemBaseObject);
    int storedID = stored->GetInstanceID();
    stored->SetPersistentFlag(true);
    DeleteSingleObject(stored);
    Object* unloaded = Object::CreateByClassID(33, 0, kMemBaseObject);
    int unloadedID = unloaded->GetInstanceID();
    DestroyObjectByInstanceID(unloadedID);

    std::vector<std::pair<int, int>> expected = {{storedID, 1}, {unloadedID, 0}};
    EXPECT_EQ(FakePersistence::unpersisted, expected);
    EXPECT_EQ(FindLoadedObject(storedID), nullptr);
    EXPECT_EQ(FindLoadedObject(unloadedID), nullptr);
}

TEST_F(ObjectTest, EventsRunFrontToBackAndACallbackMayRemoveItself)
{
    // Static, so that the lambdas can use it without a capture and still convert to plain callback
    // pointers.
    static std::vector<std::string> calls;
    calls.clear();
    Object* object = Object::CreateByClassID(33, 0, kMemBaseObject);
    // This callback stays registered itself, which is why "first:2" is still expected when the
    // object is destroyed.
    auto selfRemoving = [](void* user, Object* sender, int type) {
        calls.push_back(std::string(static_cast<const char*>(user)) + ":" + std::to_string(type));
        sender->RemoveEvent(+[](void*, Object*, int) {}, nullptr);  // not registered: nothing happens
    };
    auto recording = [](void* user, Object*, int type) {
        calls.push_back(std::string(static_cast<const char*>(user)) + ":" + std::to_string(type));
    };
    static const char* kFirst = "first";
    static const char* kSecond = "second";
    object->AddEvent(recording, (void*)kSecond);
    object->AddEvent(selfRemoving, (void*)kFirst);
    EXPECT_TRUE(object->HasEvent(recording, (void*)kSecond));
    // An entry is matched by callback and user pointer together; kFirst was added with the other
    // callback.
    EXPECT_FALSE(object->HasEvent(recording, (void*)kFirst));

    // Static for the same reason as the list of calls: the lambda has to name its own pointer to
    // remove itself while the events are running.
    static Object::EventCallback removeOwn;
    removeOwn = [](void* user, Object* sender, int type) {
        calls.push_back("own:" + std::to_string(type));
        sender->RemoveEvent(removeOwn, user);
    };
    object->AddEvent(removeOwn, nullptr);
    object->InvokeEvent(5);
    EXPECT_FALSE(object->HasEvent(removeOwn, nullptr));
    // New events go to the front. They were added as second, first, own and therefore run in the
    // reverse order, and the removal during the first call does not make the loop skip "first".
    EXPECT_EQ(calls, (std::vector<std::string>{"own:5", "first:5", "second:5"}));

    calls.clear();
    DeleteSingleObject(object);  // destruction sends type 2 to what is left
    EXPECT_EQ(calls, (std::vector<std::string>{"first:2", "second:2"}));
}

TEST_F(ObjectTest, ReleasedObjectLeavesTheMapAndItsWrapper)
{
    FakeScripting scripting;
    FakeWrapper wrapper;
    Object* object = Object::CreateByClassID(33, 0, kMemBaseObject);
    // Saved because the release sets the object's ID to 0, after which the old ID can no longer be
    // read from it.
    int id = object->GetInstanceID();
    wrapper.instanceID = id;
    wrapper.native = object;
    object->SetCachedScriptingObject(&wrapper);
    EXPECT_EQ(object->GetScriptingHandle(), 77u);

    // Cuts the ties but leaves the object's memory in place, so its fields can still be examined
    // until DestroyAndFreeObject ends it.
    Object::ReleaseBeforeDelete(object);
    EXPECT_EQ(object->GetInstanceID(), 0);
    EXPECT_EQ(FindLoadedObject(id), nullptr);
    EXPECT_EQ(wrapper.instanceID, 0);
    EXPECT_EQ(wrapper.native, nullptr);
    EXPECT_EQ(FakeScripting::freed, std::vector<uint32_t>{77u});
    EXPECT_EQ(object->GetCachedScriptingObject(), nullptr);
    DestroyAndFreeObject(object);
}

TEST_F(ObjectTest, FindObjectsOfTypeReturnsDerivedObjectsSortedByID)
{
    TestComponent& a = New<TestComponent>();
    TestTexture& texture = New<TestTexture>();
    TestRigidbody& b = New<TestRigidbody>();
    std::vector<Object*> components;
    Object::FindObjectsOfType(kClassID_Component, components, true);
    EXPECT_TRUE(std::is_sorted(components.begin(), components.end(),
                               [](Object* x, Object* y) { return x->GetInstanceID() < y->GetInstanceID(); }));
    // Checks membership instead of the exact list, so other components that happen to be alive do
    // not matter.
    EXPECT_NE(std::find(components.begin(), components.end(), &a), components.end());
    EXPECT_NE(std::find(components.begin(), components.end(), &b), components.end());
    EXPECT_EQ(std::find(components.begin(), components.end(), &texture), components.end());

    std::vector<int> ids;
    Object::FindInstanceIDsOfType(28, ids, true);
    // An exact comparison: it holds only while no other object of class 28, or of a class derived
    // from it, is alive.
    EXPECT_EQ(ids, std::vector<int>{texture.GetInstanceID()});
}

TEST_F(ObjectTest, HideFlagsAndPersistentFlagKeepTheirOwnBits)
{
    TestComponent& object = New<TestComponent>();
    // Hide flags have six bits, so 0xFF is cut to 0x3F. The two extra bits must not spill into the
    // persistent flag, the class ID or the memory label, which the following checks read back.
    object.SetHideFlags(0xFFu);
    object.SetPersistentFlag(true);
    EXPECT_EQ(object.GetHideFlags(), 0x3Fu);
    EXPECT_TRUE(object.IsPersistent());
    EXPECT_EQ(object.GetCachedClassID(), 33);
    EXPECT_EQ(object.GetMemoryLabel(), kMemBaseObject);
    object.SetPersistentFlag(false);
    EXPECT_FALSE(object.IsPersistent());
}

// -1 and -2 mark empty and deleted buckets, so neither can serve as the ID of an object in the
// map.
TEST(InstanceIDMap, UsesTheEngineHashAndKeys)
{
    InstanceIDMap* map = GetInstanceIDMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetHashPart().empty_key(), -1);
    EXPECT_EQ(map->GetHashPart().deleted_key(), -2);
    // Consecutive IDs (steps of two) take consecutive buckets.
    EXPECT_EQ(InstanceIDHash()(0), 0u);
    EXPECT_EQ(InstanceIDHash()(2), 1u);
    EXPECT_EQ(InstanceIDHash()(4), 2u);
    // Written as a difference because the hash of a negative ID is a large unsigned number; only
    // the neighbouring position matters.
    EXPECT_EQ(InstanceIDHash()(-4) + 1, InstanceIDHash()(-2));
}

TEST_F(ObjectTest, AnObjectOfAClassWithMemoryOfItsOwnIsFreedWhereItCameFrom)
{
    ArenaObject::ObjectMemory::freed.clear();
    // Made through NewObject with the type itself, since no factory creates this class by ID.
    ArenaObject* object = NewObject<ArenaObject>(kMemBaseObject);
    void* memory = object;
    // The counter was already advanced by the allocation, so the slot in use is the one before it.
    EXPECT_EQ(memory, ArenaObject::ObjectMemory::arena[(ArenaObject::ObjectMemory::handedOut - 1) % 4]);
    EXPECT_EQ(object->GetMemorySource(), ArenaObject::ObjectMemory::kSource);
    EXPECT_EQ(object->GetMemoryLabel(), kMemBaseObject);
    // Fills all hide-flag bits and the persistent flag to show that they leave the stored memory
    // source alone. A changed source would send the memory to the wrong release function.
    object->SetHideFlags(0x3Fu);
    object->SetPersistentFlag(true);
    EXPECT_EQ(object->GetMemorySource(), ArenaObject::ObjectMemory::kSource);
    EXPECT_EQ(object->GetHideFlags(), 0x3Fu);
    DestroyAndFreeObject(object);
    EXPECT_EQ(ArenaObject::ObjectMemory::freed, std::vector<void*>{memory});

    // For contrast, a class without ObjectMemory comes from the heap.
    EXPECT_EQ(New<TestComponent>().GetMemorySource(), kObjectMemoryHeap);
}

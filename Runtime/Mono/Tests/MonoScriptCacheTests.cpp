/*
 * Turns test script classes into caches of method slots and checks what lands in each slot, how
 * the caches are shared and freed, and how scripts made at run time are found again. A test builds
 * a cache directly or through Own, which also retains it under the script cache mutex, and gives
 * it back with ReleaseScriptCache. The sharing tests follow the reference count together with what
 * the manager's registry finds under the class name hash. The registry counts as one holder, so a
 * count of 2 means a single owner, and releasing that owner also empties the registry entry.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingLog.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Mono/Tests/ScriptingManagerTestSupport.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectServices.h"

namespace
{
// Message slots named by their message (resolved once the handler numbered them).
constexpr int kTriggerSlot = -1;
// Negative values cannot be mistaken for real positions in the method table, which start at 0.
constexpr int kCollisionSlot = -2;
constexpr int kLevelLoadedSlot = -3;
constexpr int kPauseSlot = -4;

// Turns a table entry into an index into the cache's methods. The slots of engine messages follow
// the fixed script methods, so the message with ID 0 sits at kScriptMethodSlotCount. Values that
// are not one of the four placeholders are returned unchanged.
int SlotIndex(int slot)
{
    if (slot == kTriggerSlot)
        return kScriptMethodSlotCount + kOnTriggerEnter.messageID;
    if (slot == kCollisionSlot)
        return kScriptMethodSlotCount + kOnCollisionEnter.messageID;
    if (slot == kLevelLoadedSlot)
        return kScriptMethodSlotCount + kOnLevelWasLoaded.messageID;
    if (slot == kPauseSlot)
        return kScriptMethodSlotCount + kOnApplicationPause.messageID;
    return slot;
}

// Keeps only the entries logged in the script cache error mode, so other messages captured during
// a build do not upset the expected count.
std::vector<std::string> ScriptCacheErrors(const LogCapture& capture)
{
    std::vector<std::string> texts;
    for (const CapturedLog& entry : capture.Entries())
        if (entry.mode == kScriptingLogScriptCacheError)
            texts.push_back(entry.text);
    return texts;
}

class MonoScriptCacheTest : public ScriptingManagerTest
{
protected:
    // Takes the class's cache as an owner does (build, then retain, under the lock).
    static MonoScriptCache* Own(ScriptingClassPtr klass)
    {
        // The lock covers both steps. Between them the new owner is not counted yet, and another
        // thread releasing its own hold could free the cache. The mutex is recursive, so the calls
        // below may take it again on this thread.
        std::lock_guard<std::recursive_mutex> lock(GetScriptCacheMutex());
        MonoScriptCache* cache = BuildScriptCache(klass, nullptr);
        // Each call adds one hold, which the caller has to return with one ReleaseScriptCache.
        RetainScriptCache(cache);
        return cache;
    }
};
}

// Each class's slots and the script errors its cache build logs (mode 2052).
TEST_F(MonoScriptCacheTest, SlotsAndScriptErrorsOfEachSignature)
{
    // Slots in filled must hold a method and those in empty must be null; slots in neither list
    // are not checked. The errors are matched in order, and their number must be exact.
    struct Case
    {
        const char* className;
        std::vector<int> filled;
        std::vector<int> empty;
        std::vector<std::string> errors;
    };
    // A coroutine Start fills only the coroutine slot, while a plain Start fills both. A trigger
    // handler may take Collider or one of its bases, Component or Object, since any collider can
    // be passed as those. BoxCollider is refused because the collider that arrives may be of
    // another kind.
    const Case cases[] = {
        {"CoroutineStart", {kScriptMethodCoroutineStart}, {kScriptMethodStart}, {}},
        {"PlainStart", {kScriptMethodStart, kScriptMethodCoroutineStart}, {}, {}},
        {"CoroutineUpdate", {}, {kScriptMethodUpdate}, {"Script error (CoroutineUpdate): Update() can not be a coroutine."}},
        {"UpdateWithParameter", {}, {kScriptMethodUpdate},
         {"Script error (UpdateWithParameter): Update() can not take parameters."}},
        {"NetworkViewOneParameter", {kScriptMethodOnSerializeNetworkView}, {}, {}},
        {"NetworkViewBoth", {kScriptMethodOnSerializeNetworkView}, {}, {}},
        {"NetworkViewWrongSecond", {}, {kScriptMethodOnSerializeNetworkView},
         {"Script error(NetworkViewWrongSecond): OnSerializeNetworkView.\n"
          "The function parameters have to be of type: BitStream and NetworkMessageInfo.\n"
          "The function will be ignored."}},
        {"CollisionAsInt", {}, {kCollisionSlot},
         {"Script error: OnCollisionEnter\nThis message parameter has to be of type: Collision\n"
          "The message will be ignored."}},
        {"LevelLoadedAsFloat", {}, {kLevelLoadedSlot},
         {"Script error: OnLevelWasLoaded\nThis message parameter has to be of type: int\n"
          "The message will be ignored."}},
        {"PauseAsInt", {}, {kPauseSlot},
         {"Script error: OnApplicationPause\nThis message parameter has to be of type: bool\n"
          "The message will be ignored."}},
        {"LevelLoadedAsInt", {kLevelLoadedSlot}, {}, {}},
        {"TriggerByCollider", {kTriggerSlot}, {}, {}},
        {"TriggerByComponent", {kTriggerSlot}, {}, {}},
        {"TriggerByObject", {kTriggerSlot}, {}, {}},
        {"TriggerByBoxCollider", {}, {kTriggerSlot},
         {"Script error: OnTriggerEnter\nThis message parameter has to be of type: Collider\n"
          "The message will be ignored."}},
        {"DerivedScript", {kScriptMethodUpdate, kScriptMethodAwake}, {kScriptMethodStart}, {}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.className);
        LogCapture capture;
        MonoScriptCache* cache = BuildScriptCache(TestClass(test.className), nullptr);
        ASSERT_EQ(cache->scriptType, kScriptTypeMonoBehaviour);
        // Using at makes a wrong index throw instead of reading outside the table.
        for (int slot : test.filled)
            EXPECT_NE(cache->methods.at(SlotIndex(slot)), nullptr) << "slot " << SlotIndex(slot);
        for (int slot : test.empty)
            EXPECT_EQ(cache->methods.at(SlotIndex(slot)), nullptr) << "slot " << SlotIndex(slot);
        std::vector<std::string> errors = ScriptCacheErrors(capture);
        // The loop below indexes both lists together, so unequal lengths must end the test first.
        ASSERT_EQ(errors.size(), test.errors.size());
        // Only the beginning is compared, as long as the expected text, so a logged message may go
        // on after it.
        for (size_t i = 0; i < errors.size(); ++i)
            EXPECT_EQ(errors[i].substr(0, test.errors[i].size()), test.errors[i]);
        ReleaseScriptCache(cache);
    }
}

TEST_F(MonoScriptCacheTest, TheMostDerivedDeclarationFillsASlot)
{
    MonoScriptCache* cache = BuildScriptCache(TestClass("DerivedScript"), nullptr);
    // DerivedScript declares its own Update, so that one wins; Awake is found only in BaseScript
    // and is inherited into the slot.
    EXPECT_EQ(ScriptingMethodGetClass(cache->methods[kScriptMethodUpdate]), TestClass("DerivedScript"));
    EXPECT_EQ(ScriptingMethodGetClass(cache->methods[kScriptMethodAwake]), TestClass("BaseScript"));
    ReleaseScriptCache(cache);
}

TEST_F(MonoScriptCacheTest, ClassesThatCannotBeScriptsGetNoSlots)
{
    struct Case
    {
        ScriptingClassPtr klass;
        int kind;
    };
    // The runtime's name for a generic class carries a backtick and the number of its type
    // parameters, here 1. The null class stands for a script whose class was not found.
    const Case cases[] = {
        {nullptr, kScriptTypeClassMissing},
        {ScriptingFindClass("", "KyvexTests", "GenericScript`1"), kScriptTypeClassIsGeneric},
        {TestClass("AbstractScript"), kScriptTypeClassIsAbstract},
        {TestClass("NotAScript"), kScriptTypeNotInherited},
    };
    for (const Case& test : cases)
    {
        MonoScriptCache* cache = BuildScriptCache(test.klass, nullptr);
        EXPECT_EQ(cache->scriptType, test.kind);
        // The table has no entries at all for these kinds, so code must check the script type
        // before it indexes a slot.
        EXPECT_TRUE(cache->methods.empty());
        EXPECT_FALSE(IsValidScriptType(cache->scriptType));
        // Even a class that cannot be a script, or a null one, gets a cache object, and it has to
        // be released like the others.
        ReleaseScriptCache(cache);
    }
    // A scriptable object is no behaviour but still a valid kind, so it has a table with its Awake
    // filled.
    MonoScriptCache* settings = BuildScriptCache(TestClass("ScriptableSettings"), nullptr);
    EXPECT_EQ(settings->scriptType, kScriptTypeScriptableObject);
    EXPECT_NE(settings->methods[kScriptMethodAwake], nullptr);
    ReleaseScriptCache(settings);

    // An empty class name is shown as Unknown, and a valid script type gives no warning text.
    EXPECT_EQ(GetScriptTypeWarning(kScriptTypeClassIsAbstract, ""),
              "The class named 'Unknown' is abstract. The script class can't be abstract!");
    EXPECT_EQ(GetScriptTypeWarning(kScriptTypeMonoBehaviour, "Coin"), "");
}

// The runtime gives a nested class an empty namespace; the key takes the outermost class's.
TEST_F(MonoScriptCacheTest, KeysNameImageNamespaceAndNesting)
{
    ScriptingClassPtr inner = ScriptingFindClass("", "N", "Outer/Inner");
    ASSERT_NE(inner, nullptr);
    // The lookup separates nested classes with a slash, while the key uses a plus sign. The parts
    // are image, outermost namespace and class path, joined by colons.
    EXPECT_EQ(ScriptCacheKey(inner), "KyvexMonoTests:N:Outer+Inner");
    EXPECT_EQ(ScriptCacheKey(TestClass("PlainStart")), "KyvexMonoTests:KyvexTests:PlainStart");
    EXPECT_EQ(ScriptCacheKey(nullptr), "ClassNotFound");
}

// Two owners and the registry hold a shared cache; it goes with the last owner.
TEST_F(MonoScriptCacheTest, OwnersShareOneCacheFreedWithTheLast)
{
    ScriptingClassPtr klass = TestClass("PlainStart");
    MonoScriptCache* first = Own(klass);
    MonoScriptCache* second = Own(klass);
    ASSERT_EQ(first, second);
    // Two owners and the registry make 3. After the first release the count is 2, and the registry
    // still finds the cache for the remaining owner.
    EXPECT_EQ(first->refCount.load(), 3);
    EXPECT_EQ(manager->FindScriptCache(first->classNameHash), first);

    ReleaseScriptCache(first);
    EXPECT_EQ(second->refCount.load(), 2);
    EXPECT_EQ(manager->FindScriptCache(second->classNameHash), second);
    // The hash is copied out first, because the release below frees the cache and its fields may
    // not be read afterwards.
    const uint32_t key = second->classNameHash;
    ReleaseScriptCache(second);
    EXPECT_EQ(manager->FindScriptCache(key), nullptr);

    // A sole owner that rebuilds releases first: a new cache is made (its identity is not kept).
    MonoScriptCache* only = Own(klass);
    ReleaseScriptCache(only);
    MonoScriptCache* rebuilt = Own(klass);
    // One owner and the registry again: the new cache starts its count afresh.
    EXPECT_EQ(rebuilt->refCount.load(), 2);
    ReleaseScriptCache(rebuilt);
}

// A registry entry under the same hash for another class is neither reused
// nor dropped, and the cache built instead is freed with its owner.
TEST_F(MonoScriptCacheTest, ACollidingEntryOfAnotherClassIsNotReused)
{
    ScriptingClassPtr klass = TestClass("PlainStart");
    auto* foreign = new MonoScriptCache;  // an owner and the registry hold it
    foreign->refCount = 2;
    foreign->scriptClass = TestClass("CoroutineStart");
    // The entry carries the hash of PlainStart but the class CoroutineStart, which is how two
    // classes with colliding hashes would look to the registry.
    foreign->classNameHash = ScriptCacheKeyHash(klass);
    manager->RegisterScriptCache(foreign);

    MonoScriptCache* own = Own(klass);
    EXPECT_NE(own, foreign);
    // The builder must compare the class as well as the hash, or PlainStart would run with the
    // methods of CoroutineStart.
    EXPECT_EQ(own->scriptClass, klass);
    ReleaseScriptCache(own);
    EXPECT_EQ(manager->FindScriptCache(foreign->classNameHash), foreign);
    // The foreign entry is unchanged by the whole life of the other cache: still registered, with
    // its owner and the registry as its two holders.
    EXPECT_EQ(foreign->refCount.load(), 2);
    ReleaseScriptCache(foreign);  // its owner: the registry lets go too
    EXPECT_EQ(manager->FindScriptCache(ScriptCacheKeyHash(klass)), nullptr);
}

// Caches built, shared and released on two threads at once (the loading
// thread and the main thread do this); run under the thread sanitizer too.
TEST_F(MonoScriptCacheTest, CachesAreBuiltOnTwoThreadsAtOnce)
{
    const std::vector<ScriptingClassPtr> classes = {TestClass("PlainStart"), TestClass("CoroutineStart"),
                                                    TestClass("TriggerByCollider"), TestClass("DerivedScript")};
    // Each thread does 50 rounds over 4 classes, 200 builds and releases. Depending on the timing,
    // a thread shares the cache the other one holds or makes a new one after the last release, so
    // both paths are exercised.
    auto work = [&classes] {
        for (int round = 0; round < 50; ++round)
            for (ScriptingClassPtr klass : classes)
                ReleaseScriptCache(Own(klass));
    };
    std::thread loading([&work] {
        // A native thread has to be attached to the runtime before it touches managed classes. A
        // failed assertion here returns from the lambda only, so the work is skipped and the join
        // below still succeeds.
        ASSERT_NE(ScriptingAttachThreadCounted(ScriptingGetRootDomain()), nullptr);
        work();
        ScriptingDetachThreadCounted();
    });
    work();
    // The thread uses work and classes by reference, so it must end before they go out of scope
    // and before the registry is checked.
    loading.join();
    for (ScriptingClassPtr klass : classes)
        EXPECT_EQ(manager->FindScriptCache(ScriptCacheKeyHash(klass)), nullptr);
}

// The runtime script set: found by class and by class name, made when asked;
// a destroyed script drops out when a search meets it.
TEST_F(MonoScriptCacheTest, RuntimeScriptsAreFoundByClassAndByName)
{
    ScriptingClassPtr klass = TestClass("PlainStart");
    // Searching alone makes nothing; the script exists only after the explicit call below.
    EXPECT_EQ(manager->FindRuntimeScript(klass), nullptr);
    MonoScript* made = CreateMonoScriptFromClass(klass);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClass(), klass);
    // The assembly name includes the .dll ending, unlike the image name in the cache keys.
    EXPECT_EQ(made->GetAssemblyName(), "KyvexMonoTests.dll");
    EXPECT_EQ(made->GetNameSpace(), "KyvexTests");
    EXPECT_EQ(manager->FindRuntimeScript(klass), made);
    EXPECT_EQ(manager->FindRuntimeScriptByClassName("PlainStart"), made);
    EXPECT_EQ(manager->FindRuntimeScript(nullptr), nullptr);

    const int id = made->GetInstanceID();
    DeleteSingleObject(made);
    // The search comes before the check of the ID set on purpose: it is this search that meets the
    // deleted script and drops its ID.
    EXPECT_EQ(manager->FindRuntimeScriptByClassName("PlainStart"), nullptr);
    EXPECT_EQ(manager->GetScriptInstanceIDs().count(id), 0u);
}

// What the object model's lookups ask of script assets and exceptions, answered by the runtime.
TEST_F(MonoScriptCacheTest, ScriptAssetClassesAndRaisedExceptionsReachTheObjectModel)
{
    // The services are installed first, because the calls below go through their function
    // pointers.
    InstallScriptAssetServices();
    const ScriptingServices& services = GetScriptingServices();
    ScriptingClassPtr klass = TestClass("PlainStart");
    MonoScript* made = CreateMonoScriptFromClass(klass);
    ASSERT_NE(made, nullptr);
    const int id = made->GetInstanceID();
    EXPECT_EQ(services.getScriptClass(id), klass);
    EXPECT_EQ(services.getScriptClass(0), nullptr);
    DeleteSingleObject(made);
    // The ID of a deleted script answers null, the same as the ID 0, so callers can keep an ID
    // without tracking the object's life.
    EXPECT_EQ(services.getScriptClass(id), nullptr);

    struct Case
    {
        void (*raise)(const char* message);
        const char* exceptionClass;
    };
    for (const Case& c : {Case{services.raiseNullReferenceException, "NullReferenceException"},
                          Case{services.raiseKyvexException, "KyvexException"}})
    {
        SCOPED_TRACE(c.exceptionClass);
        try
        {
            c.raise("Tag: Boss is not defined.");
            // A raiser must not return, since its callers count on control leaving at that point;
            // reaching this line is a failure.
            ADD_FAILURE() << "the raiser returned";
        }
        catch (const ScriptingExceptionCarrier& carrier)
        {
            // The carrier holds the managed exception under another pointer type, so it is cast
            // back before its class can be asked for.
            ScriptingClassPtr raised = ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(carrier.GetException()));
            EXPECT_STREQ(ScriptingClassGetName(raised), c.exceptionClass);
        }
    }
}

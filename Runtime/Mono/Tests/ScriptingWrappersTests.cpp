/*
 * Checks how a native object and its managed wrapper are tied together: one wrapper per object,
 * reachable from either side, and cut loose when the object is deleted. The fixture registers
 * native classes that differ in how they match managed ones, adds an internal call and rebuilds
 * the class table. Tests then make probes of the class they need and delete them at the end. One
 * test has two threads compete to connect wrappers to the same objects, and others go through the
 * service table or a plain handle record instead.
 */
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectServices.h"

namespace
{
// Native classes of this test: a probe with a managed twin, a child class
// without one (it falls back to the probe's), a class with no managed twin
// in its chain, a class whose managed namesake is not an engine object, and
// the behaviour class, whose managed object is never made here.
enum
{
    kProbeClassID = 310,
    kProbeChildClassID = 311,
    kUnmappedClassID = 312,
    kNotAnEngineObjectClassID = 313,
};

// The class ID is a constructor argument, so this one C++ type can stand for all five classes
// registered below.
class Probe : public Object
{
public:
    Probe(MemLabelIdentifier label, int classID) : Object(label), m_ClassID(classID) {}
    int GetClassID() const override { return m_ClassID; }
    int value = 31;

private:
    int m_ClassID;
};

// The native body of a managed method. The receiver is found from the wrapper; when the probe
// behind it has been deleted, a managed exception is raised and value is not read.
int WrapperProbe_NativeValue(ScriptingObjectPtr self)
{
    return ScriptingGetNativeReceiver<Probe>(self).value;
}

class ScriptingWrappers : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Object::RegisterClass();
        RegisterClassInfo(kProbeClassID, kClassID_Object, "WrapperProbe", sizeof(Probe), nullptr, false);
        // The parent here is the probe class, not Object; that link is what the fallback to the
        // probe's managed class follows.
        RegisterClassInfo(kProbeChildClassID, kProbeClassID, "WrapperProbeChild", sizeof(Probe), nullptr, false);
        RegisterClassInfo(kUnmappedClassID, kClassID_Object, "UnmappedProbe", sizeof(Probe), nullptr, false);
        RegisterClassInfo(kNotAnEngineObjectClassID, kClassID_Object, "NotAnEngineObject", sizeof(Probe), nullptr, false);
        RegisterClassInfo(kClassID_MonoBehaviour, kClassID_Object, "MonoBehaviour", sizeof(Probe), nullptr, false);
        RegisterClassCallbacks(kProbeClassID, [] {}, nullptr, nullptr, nullptr);
        InitializeClassRegistry();
        if (GetInstanceIDMap() == nullptr)
            InitializeInstanceIDMap();
        // The string has to match the managed method's namespace, class and name, since the
        // runtime finds internal calls by it.
        ScriptingAddInternalCall("KyvexEngine.WrapperProbe::NativeValue", SCRIPTING_BINDING(WrapperProbe_NativeValue));
        // Comes after the registrations and the registry's initialisation, so that the table
        // covers the classes added above.
        GetScriptingClassIDTable().Rebuild();
    }

    Probe* Make(int classID)
    {
        Probe* probe = NewObject<Probe>(kMemBaseObject, classID);
        Object::AssignNewInstanceID(probe);
        return probe;
    }
};
}

TEST_F(ScriptingWrappers, SameWrapperEveryTime)
{
    Probe* probe = Make(kProbeClassID);
    ScriptingObjectPtr wrapper = ScriptingWrapperFor(probe);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(ScriptingWrapperFor(probe), wrapper);
    EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(wrapper)), "WrapperProbe");
    EXPECT_EQ(ScriptingObjectGetInstanceID(wrapper), probe->GetInstanceID());
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), probe);
    // The object refers to its wrapper through a GC handle, and zero would mean that it has none.
    EXPECT_NE(probe->GetScriptingHandle(), 0u);
    EXPECT_EQ(ScriptingGCHandleGetTarget(probe->GetScriptingHandle()), wrapper);
    // Collects every generation. The object's handle has to carry the wrapper through this, or the
    // next request would yield a different one.
    ScriptingGCCollect(ScriptingGCMaxGeneration());
    EXPECT_EQ(ScriptingWrapperFor(probe), wrapper);
    // Makes the whole round trip: managed code calls the binding, the wrapper leads back to the
    // probe, and its 31 returns as "value 31".
    EXPECT_EQ(CallStaticForString("WrapperCalls", "CallNative", {wrapper}), "value 31");
    DeleteSingleObject(probe);
}

TEST_F(ScriptingWrappers, DestroyedObjectsWrapperRaisesInBindings)
{
    Probe* probe = Make(kProbeClassID);
    // Deleting the probe frees the object's own handle, so without this one the wrapper could be
    // collected before it is examined.
    ScriptingGCHandle handle = ScriptingGCHandleNew(ScriptingWrapperFor(probe));  // the test's own reference
    // Read now because the probe's memory is gone after the deletion.
    const ScriptingGCHandle objectsHandle = probe->GetScriptingHandle();
    DeleteSingleObject(probe);
    ScriptingObjectPtr wrapper = ScriptingGCHandleGetTarget(handle);
    ASSERT_NE(wrapper, nullptr);
    // The wrapper outlives its object with a null native pointer, and that null is what makes the
    // binding below throw instead of touching freed memory.
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), nullptr);
    EXPECT_EQ(ScriptingGCHandleGetTarget(objectsHandle), nullptr);  // the object's handle was freed
    // (The instance ID left in the wrapper is the object model's decision.)
    EXPECT_EQ(CallStaticForString("WrapperCalls", "CallNative", {wrapper}), "NullReferenceException:");
    ScriptingGCHandleFree(handle);
}

TEST_F(ScriptingWrappers, ClassWithoutManagedTwinUsesTheNearestBase)
{
    Probe* child = Make(kProbeChildClassID);
    Probe* unmapped = Make(kUnmappedClassID);
    Probe* notEngine = Make(kNotAnEngineObjectClassID);
    // Class 311 has no managed namesake, so the search moves to its parent 310 and finds
    // WrapperProbe.
    EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(ScriptingWrapperFor(child))), "WrapperProbe");
    // No managed class in the chain below Object (whose own class is not a fallback).
    EXPECT_EQ(ScriptingWrapperFor(unmapped), nullptr);
    // A managed class of this name exists but does not derive from the engine's Object, so the
    // name match alone is not accepted.
    EXPECT_EQ(ScriptingWrapperFor(notEngine), nullptr);
    DeleteSingleObject(child);
    DeleteSingleObject(unmapped);
    DeleteSingleObject(notEngine);
}

TEST_F(ScriptingWrappers, ByInstanceIDAndAsAStaticCallsArgument)
{
    Probe* probe = Make(kProbeClassID);
    ScriptingObjectPtr wrapper = ScriptingWrapperForInstanceID(probe->GetInstanceID());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper, ScriptingWrapperFor(probe));
    // Echo hands its argument back, so equality shows that the native object was passed as its
    // existing wrapper and not as a new one.
    EXPECT_EQ(InvokeStaticWithObjectArgument(ScriptingFindMethod(TestClass("Calls"), "Echo", 1, 0), probe), wrapper);
    DeleteSingleObject(probe);
}

TEST_F(ScriptingWrappers, NullAndBehavioursGetNoWrapper)
{
    EXPECT_EQ(ScriptingWrapperFor(nullptr), nullptr);
    // Zero is the ID of no object.
    EXPECT_EQ(ScriptingWrapperForInstanceID(0), nullptr);
    // A behaviour's managed object is not made on demand, so asking for the wrapper gives null
    // even though the object exists.
    Probe* behaviour = Make(kClassID_MonoBehaviour);
    EXPECT_EQ(ScriptingWrapperFor(behaviour), nullptr);
    DeleteSingleObject(behaviour);
}

TEST_F(ScriptingWrappers, ClassTablesInBothDirections)
{
    const ScriptingClassIDTable& table = GetScriptingClassIDTable();
    ScriptingClassPtr probe = ScriptingFindClass("", "KyvexEngine", "WrapperProbe");
    // The two directions are not inverses: 310 and 311 both lead to WrapperProbe, but WrapperProbe
    // leads back only to 310.
    EXPECT_EQ(table.ClassIDToScriptingClass(kProbeClassID), probe);
    EXPECT_EQ(table.ClassIDToScriptingClass(kProbeChildClassID), probe);
    EXPECT_EQ(table.ScriptingClassToClassID(probe), kProbeClassID);
    // A script class gets -1 even though it derives from the script base: the lookup does not
    // climb to MonoBehaviour's ID.
    EXPECT_EQ(table.ScriptingClassToClassID(TestClass("UserScript")), -1);
    EXPECT_EQ(table.ScriptingClassToClassID(ScriptingFindClass("", "KyvexEngine", "MonoBehaviour")), kClassID_MonoBehaviour);
    EXPECT_EQ(table.ClassIDToScriptingClass(100000), nullptr);
    // The second argument is the managed base that a match must derive from, which this class
    // fails.
    EXPECT_EQ(FindEngineScriptingClass(kNotAnEngineObjectClassID, ScriptingFindClass("", "KyvexEngine", "Object")), nullptr);
}

// What the component rules ask of managed types, answered by the runtime.
TEST_F(ScriptingWrappers, ObjectModelServicesAnswerTypeQueries)
{
    const ScriptingServices& services = GetScriptingServices();
    ScriptingClassPtr userScript = TestClass("UserScript");
    EXPECT_TRUE(services.derivesFromScriptBase(userScript));
    // Derived has a base class, but not the script base, so having a parent is not enough.
    EXPECT_FALSE(services.derivesFromScriptBase(TestClass("Derived")));
    EXPECT_TRUE(services.isSubclassOf(TestClass("Derived"), TestClass("Base")));
    EXPECT_FALSE(services.isSubclassOf(TestClass("Base"), TestClass("Derived")));
    EXPECT_STREQ(services.getClassName(userScript), "UserScript");
    EXPECT_STREQ(services.getClassNamespace(userScript), "KyvexTests");
    EXPECT_EQ(services.classIDToScriptingClass(kProbeClassID), ScriptingFindClass("", "KyvexEngine", "WrapperProbe"));
    EXPECT_EQ(services.classIDToScriptingClass(4242), nullptr);

    Probe* probe = Make(kProbeClassID);
    EXPECT_EQ(services.wrapperFor(probe), ScriptingWrapperFor(probe));
    EXPECT_EQ(services.wrapperFor(nullptr), nullptr);
    DeleteSingleObject(probe);
}

// The engine's notices to scripts (the audio configuration's among them).
TEST_F(ScriptingWrappers, StaticMethodsRunWithABoolArgument)
{
    const ScriptingServices& services = GetScriptingServices();
    ScriptingMethodPtr take = services.findMethod(TestClass("BoolRecorder"), "Take", 1);
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(services.invokeStaticMethodWithBool(take, true), nullptr);
    EXPECT_EQ(CallStaticForString("BoolRecorder", "Last"), "True");
    // Sending the opposite value shows that the argument itself arrives, and not something that
    // always reads as true.
    EXPECT_EQ(services.invokeStaticMethodWithBool(take, false), nullptr);
    EXPECT_EQ(CallStaticForString("BoolRecorder", "Last"), "False");
}

TEST_F(ScriptingWrappers, RacingConnectionsEndWithOneWrapper)
{
    constexpr int kRounds = 20;
    Probe* probes[kRounds];
    for (Probe*& probe : probes)
        probe = Make(kProbeClassID);
    // Starts out null, so a side that could not connect shows up in the checks after the threads
    // end.
    ScriptingObjectPtr results[kRounds][2] = {};
    ScriptingDomainPtr domain = ScriptingGetDomain();
    std::barrier roundStart(2);
    // Two attached threads race to connect their own new wrapper to each object.
    auto connect = [&](int side) {
        // A thread has to be attached to the runtime before it may create managed objects, and
        // stays attached until its last round is over.
        ScriptingThreadPtr thread = ScriptingAttachThreadCounted(domain);
        for (int round = 0; round < kRounds; ++round)
        {
            ScriptingObjectPtr mine = thread ? InstantiateScriptingWrapperForClassID(kProbeClassID) : nullptr;
            // Both sides have their wrapper ready before either connects, which puts the race in
            // the connection itself. A side whose wrapper is null must still arrive here, or the
            // other would wait for ever.
            roundStart.arrive_and_wait();
            // Each side writes only its own column, and the results are read after both joins, so
            // no lock is needed.
            results[round][side] = mine ? ConnectScriptingWrapperToObject(mine, probes[round]) : nullptr;
        }
        ScriptingDetachThreadCounted();
    };
    std::thread a(connect, 0), b(connect, 1);
    a.join();
    b.join();
    for (int round = 0; round < kRounds; ++round)
    {
        EXPECT_NE(results[round][0], nullptr);
        // Whichever side loses gets the winner's wrapper back in place of its own.
        EXPECT_EQ(results[round][0], results[round][1]);
        EXPECT_EQ(ScriptingWrapperFor(probes[round]), results[round][0]);
        DeleteSingleObject(probes[round]);
    }
}

TEST_F(ScriptingWrappers, HandleWrapperOfANativeRecord)
{
    ScriptingHandleRecord record;
    ScriptingClassPtr klass = TestClass("RecordTwin");
    EXPECT_EQ(ScriptingGetOrCreateHandleWrapper(nullptr, klass), nullptr);
    // The first call makes the twin and stores its handle in the record; the later call finds the
    // same twin through that handle.
    ScriptingObjectPtr twin = ScriptingGetOrCreateHandleWrapper(&record, klass);
    ASSERT_NE(twin, nullptr);
    EXPECT_NE(record.handle, 0u);
    // The twin's first field, directly after the object header, holds the address of the native
    // record.
    EXPECT_EQ(*reinterpret_cast<ScriptingHandleRecord**>(reinterpret_cast<char*>(twin) + kScriptingObjectHeaderSize), &record);
    EXPECT_EQ(ScriptingGetOrCreateHandleWrapper(&record, klass), twin);
    // The record is a plain local with no engine object behind it, so its handle is released by
    // hand.
    ScriptingGCHandleFree(record.handle);
}

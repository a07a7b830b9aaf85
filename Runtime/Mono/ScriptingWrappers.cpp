/*
 * Makes and connects the managed wrappers of engine objects and keeps the table that pairs class
 * IDs with managed classes. A request first tries the wrapper cached in the object, then asks the
 * table which class to instantiate, and ends in the connect step, which decides under the
 * instance-ID map lock whose wrapper the object keeps. Until Rebuild has filled the table, an
 * object without a wrapper gets null. Records that are not engine objects bypass the table and
 * keep their managed twin through a GC handle. The services set at the end hands these functions
 * to the object model as callbacks.
 */
#include "Runtime/Mono/ScriptingWrappers.h"

#include <algorithm>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ComponentLookupVersion.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectServices.h"

namespace
{
ScriptingClassIDTable g_ClassIDTable;

ScriptingObjectPtr AsManaged(void* wrapper) { return static_cast<ScriptingObjectPtr>(wrapper); }
}

ScriptingObjectPtr ScriptingMakeWrapperFor(Object& object)
{
    // Tested again although the inline getter has done so: this function can be called directly,
    // and another thread may have connected a wrapper in between.
    if (void* cached = object.GetCachedScriptingObject())
        return AsManaged(cached);
    // Without this test the table lookup could produce a plain wrapper and take the cache slot
    // that belongs to the behaviour's script instance.
    if (object.GetCachedClassID() == kClassID_MonoBehaviour)
        return nullptr;
    ScriptingObjectPtr wrapper = InstantiateScriptingWrapperForClassID(object.GetCachedClassID());
    // The wrapper is allocated before the connect step takes the lock, so a thread that loses the
    // race has made one for nothing and gets the winner's back.
    return wrapper ? ConnectScriptingWrapperToObject(wrapper, &object) : nullptr;
}

ScriptingObjectPtr ScriptingWrapperForInstanceID(int instanceID)
{
    return instanceID == 0 ? nullptr : ScriptingWrapperFor(InstanceIDToObject(instanceID));
}

ScriptingObjectPtr InstantiateScriptingWrapperForClassID(int classID)
{
    const ScriptingClassIDTable& table = GetScriptingClassIDTable();
    if (table.IsEmpty())
        return nullptr;
    // Rebuild already stores the nearest base's class for each ID it finds, so the first lookup
    // normally decides. The walk goes on for an ID whose entry is null or lies outside the table,
    // and ends at base ID 0.
    for (int id = classID;;)
    {
        if (ScriptingClassPtr klass = table.ClassIDToScriptingClass(id))
            return ScriptingObjectNew(klass);
        id = GetBaseClassID(id);
        if (id == 0)
            return nullptr;
    }
}

ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object)
{
    InstanceIDMapLock lock;
    // Two threads can arrive with a fresh wrapper each for the same object. The second one finds
    // the first one's here and returns it; its own never receives a pointer or an ID.
    if (void* existing = object->GetCachedScriptingObject())
        return AsManaged(existing);
    // Both wrapper fields are filled before the object's cache is set, because ScriptingWrapperFor
    // reads that cache without taking this lock.
    ScriptingObjectSetCachedPtr(wrapper, object);
    ScriptingObjectSetInstanceID(wrapper, object->GetInstanceID());
    object->SetCachedScriptingObject(wrapper);
    return wrapper;
}

ScriptingObjectPtr ScriptingGetOrCreateHandleWrapper(ScriptingHandleRecord* record, ScriptingClassPtr klass)
{
    if (record == nullptr)
        return nullptr;
    if (record->handle)
    {
        if (ScriptingObjectPtr alive = ScriptingGCHandleGetTarget(record->handle))
            return alive;
        // The twin behind the handle is gone. The handle is freed and zeroed before the allocation
        // below, so that a failed allocation leaves the record without a handle rather than with a
        // freed one.
        ScriptingGCHandleFree(record->handle);
        record->handle = 0;
    }
    ScriptingObjectPtr twin = ScriptingObjectNew(klass);
    if (twin == nullptr)
        return nullptr;
    // The record's address goes directly behind the object header, so `klass` must declare a
    // pointer-sized first field there. It is a native address, not a managed reference.
    record->handle = ScriptingGCHandleNew(twin);
    *reinterpret_cast<ScriptingHandleRecord**>(reinterpret_cast<char*>(twin) + kScriptingObjectHeaderSize) = record;
    return twin;
}

ScriptingClassPtr FindEngineScriptingClass(int classID, ScriptingClassPtr managedObjectClass)
{
    static const char* const kNamespaces[] = {"KyvexEngine", "KyvexEngine.Audio", "KyvexEngine.Experimental.Director"};
    const char* name = ClassIDToName(classID);
    for (const char* nameSpace : kNamespaces)
    {
        // The first namespace that has the name decides. A class found in "KyvexEngine" that does
        // not derive from `managedObjectClass` gives null, even if "KyvexEngine.Audio" has a
        // fitting class of the same name.
        if (ScriptingClassPtr klass = ScriptingFindClass("KyvexEngine.dll", nameSpace, name))
            return ScriptingClassIsSubclassOf(klass, managedObjectClass) ? klass : nullptr;
    }
    return nullptr;
}

void ScriptingClassIDTable::Rebuild()
{
    ++m_Generation;
    Kyvex::BumpComponentLookupVersion();
    std::vector<int> classIDs;
    FindAllDerivedClasses(kClassID_Object, classIDs, false);
    // The vector is indexed by class ID directly, so it needs one entry more than the largest ID:
    // IDs 1, 4 and 20 give 21 entries, with the gaps left null.
    const int largest = classIDs.empty() ? 0 : *std::max_element(classIDs.begin(), classIDs.end());
    m_ClassByID.assign(largest + 1, nullptr);
    m_IDByClass.clear();

    ScriptingClassPtr managedObject = ScriptingFindClass("KyvexEngine.dll", "KyvexEngine", "Object");
    for (int classID : classIDs)
    {
        ScriptingClassPtr own = FindEngineScriptingClass(classID, managedObject);
        ScriptingClassPtr klass = own;
        // A class without a managed class of its own borrows the nearest base's. If B derives from
        // A and only A has one, B maps to A's managed class, while the reverse list pairs that
        // class with A alone.
        for (int base = GetBaseClassID(classID); klass == nullptr && base != 0; base = GetBaseClassID(base))
            klass = FindEngineScriptingClass(base, managedObject);
        m_ClassByID[classID] = klass;
        if (own)
            m_IDByClass.emplace_back(own, classID);
    }
    // Should several class IDs find the same managed class, the stable sort keeps them in registry
    // order and the erase below leaves the first. The order by pointer serves only the binary
    // search.
    std::stable_sort(m_IDByClass.begin(), m_IDByClass.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_IDByClass.erase(std::unique(m_IDByClass.begin(), m_IDByClass.end(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; }),
                      m_IDByClass.end());
}

ScriptingClassPtr ScriptingClassIDTable::ClassIDToScriptingClass(int classID) const
{
    // Covers negative IDs and those past the largest one known at the last Rebuild.
    if (classID < 0 || static_cast<size_t>(classID) >= m_ClassByID.size())
        return nullptr;
    return m_ClassByID[classID];
}

int ScriptingClassIDTable::ScriptingClassToClassID(ScriptingClassPtr klass) const
{
    auto found = std::lower_bound(m_IDByClass.begin(), m_IDByClass.end(), klass,
                                  [](const auto& pair, ScriptingClassPtr key) { return pair.first < key; });
    // The search yields the first entry not below `klass`, which may be the end or a different
    // class, hence the test for equality.
    return found != m_IDByClass.end() && found->first == klass ? found->second : -1;
}

void ScriptingClassIDTable::Clear()
{
    // Moves on here too, so that a cache comparing generations does not keep class pointers taken
    // from the emptied table.
    ++m_Generation;
    Kyvex::BumpComponentLookupVersion();
    m_ClassByID.clear();
    m_IDByClass.clear();
}

ScriptingClassIDTable& GetScriptingClassIDTable()
{
    return g_ClassIDTable;
}

void InstallScriptingObjectServices()
{
    ScriptingServices services;
    services.createStrongHandle = [](void* wrapper) { return ScriptingGCHandleNew(AsManaged(wrapper)); };
    services.freeHandle = [](uint32_t handle) { ScriptingGCHandleFree(handle); };
    services.setWrapperInstanceID = [](void* wrapper, int instanceID) { ScriptingObjectSetInstanceID(AsManaged(wrapper), instanceID); };
    services.setWrapperNativeObject = [](void* wrapper, Object* object) { ScriptingObjectSetCachedPtr(AsManaged(wrapper), object); };
    services.wrapperFor = ScriptingWrapperFor;
    services.derivesFromScriptBase = [](ScriptingClassPtr klass) {
        // Looked up on each call: rare, and the engine image loads after start-up.
        ScriptingClassPtr scriptBase = ScriptingFindClass("KyvexEngine.dll", "KyvexEngine", "MonoBehaviour");
        return scriptBase && ScriptingClassIsSubclassOf(klass, scriptBase);
    };
    services.isSubclassOf = ScriptingClassIsSubclassOf;
    services.getClassName = ScriptingClassGetName;
    services.getClassNamespace = ScriptingClassGetNamespace;
    services.classIDToScriptingClass = [](int classID) -> ScriptingClassPtr {
        return FindClassInfo(classID) ? g_ClassIDTable.ClassIDToScriptingClass(classID) : nullptr;
    };
    // The message is passed as an argument and not as the format, so percent signs in it are
    // printed as they stand.
    services.raiseNullReferenceException = [](const char* message) { ScriptingRaiseNullException("%s", message); };
    services.raiseKyvexException = [](const char* message) { ScriptingRaiseKyvexException("%s", message); };
    services.findClass = ScriptingFindClass;
    services.findMethod = [](ScriptingClassPtr klass, const char* name, int argumentCount) {
        return ScriptingFindMethod(klass, name, argumentCount, 0);
    };
    services.invokeStaticMethod = [](ScriptingMethodPtr method) {
        ScriptingInvocationNoArgs invocation(method);
        // A managed exception is handed back to the caller as the result; null means that none was
        // reported.
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        return exception;
    };
    services.invokeStaticMethodWithBool = [](ScriptingMethodPtr method, bool argument) {
        ScriptingInvocation invocation(method);
        invocation.arguments.AddBoolean(argument);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        return exception;
    };
    services.getScriptAudioFilterDSP = [](Object& scriptComponent, bool create) -> void* {
        // Objects other than behaviours have no filter and give null. Without `create`, this only
        // asks for a DSP that is already there.
        auto* behaviour = dynamic_cast<MonoBehaviour*>(&scriptComponent);
        if (!behaviour)
            return nullptr;
        return create ? behaviour->GetOrCreateAudioFilterDSP() : behaviour->GetAudioFilterDSP();
    };
    services.newFloatArray = [](int length) -> ScriptingArrayPtr {
        ScriptingClassPtr single = GetCommonScriptingClasses().floatSingle;
        // Null while the common classes do not hold the managed float class.
        return single ? ScriptingArrayNew(single, sizeof(float), length) : nullptr;
    };
    services.floatArrayData = [](ScriptingArrayPtr array) {
        return static_cast<float*>(ScriptingArrayElementAddress(array, 0, sizeof(float)));
    };
    services.currentDomain = []() -> void* { return ScriptingGetDomain(); };
    services.attachThread = [](void* domain) -> void* {
        return ScriptingThreadAttach(static_cast<ScriptingDomainPtr>(domain));
    };
    services.invokeAudioFilterRead = [](Object& scriptComponent, ScriptingArrayPtr samples, int channels) {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(&scriptComponent);
        return behaviour ? behaviour->CallAudioFilterRead(samples, channels) : int(kAudioFilterScriptMissing);
    };
    SetScriptingServices(services);
}

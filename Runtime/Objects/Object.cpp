/*
 * Runs the life of an object: creation through its class's factory, its instance ID and entry in
 * the ID map, its events, lookups by ID or class, and deletion. CreateByClassID gives a new object
 * its ID and class bits before the map can lead to it; deletion takes it out of the map, cleans it
 * up and only then destroys and frees it. One recursive lock guards changes to the map and the ID
 * counter, and functions named NoLock leave taking it to their caller. Event lists are not under
 * that lock.
 */
#include "Runtime/Objects/Object.h"

#include <algorithm>
#include <mutex>

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Memory/MemoryPool.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ComponentLookupVersion.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/RecursiveFutexLock.h"
#include "Runtime/Objects/ObjectServices.h"

// One entry of an object's event list; entries come from the "EventManager"
// pool (main thread only, as are events).
struct ObjectEventEntry
{
    void* userData;
    ObjectEventEntry* next;
    Object::EventCallback callback;
};
// Two data pointers and a function pointer of 8 bytes each make 24; another field would stop the
// build here.
static_assert(sizeof(ObjectEventEntry) == 24, "event entries fill the pool's 24-byte blocks");

namespace
{
// Recursive, since event callbacks and CleanupBeforeDestroy run with it held during
// DeleteSingleObject and may come back to functions that lock it again.
constinit RecursiveFutexLock gInstanceIDMapLock;

// Runtime IDs count down by 2 from here: the first object gets -12.
int32_t gLowestRuntimeInstanceID = -10;
bool gDestroyImmediateForbidden = false;

MemoryPool* gEventPool = nullptr;

// The instance-ID map, the class tables and the event pool live from the
// runtime's initialisers to its clean-ups.
void InitializeObjectModelTables(void*)
{
    InitializeInstanceIDMap();
    gEventPool = KYVEX_NEW(MemoryPool, kMemPoolAlloc)(true, "EventManager", sizeof(ObjectEventEntry), 4096, kMemPoolAlloc);
}

void CleanupObjectModelTables(void*)
{
    CleanupInstanceIDMap();
    CleanupClassRegistry();
    KYVEX_DELETE(gEventPool, kMemPoolAlloc);
    gEventPool = nullptr;
}

void FreeEventEntry(ObjectEventEntry* entry)
{
    gEventPool->Deallocate(entry);
}

// The variable exists so that its initialiser performs the registration during static
// initialisation.
int gObjectModelTablesRegistered =
    RegisterInitAndCleanupStatic(0, InitializeObjectModelTables, CleanupObjectModelTables, 0, nullptr);

int32_t NextRuntimeInstanceIDNoLock()
{
    // Steps first and then returns, giving -12, -14 and so on. Staying negative keeps these IDs
    // apart from the positive ones that LoadObjectByInstanceID accepts.
    gLowestRuntimeInstanceID -= 2;
    return gLowestRuntimeInstanceID;
}

template<class Visit>
void ForEachObjectDerivedFrom(int classID, Visit visit)
{
    InstanceIDMap* map = GetInstanceIDMap();
    if (!map)
        return;
    map->ForEach([&](int32_t, Object* object) {
        // An entry can lack an object, hence the null check. The walk takes no lock itself.
        if (object && IsDerivedFrom(object->GetCachedClassID(), classID))
            visit(object);
    });
}
}

void Object::RegisterClass()
{
    RegisterClassInfo(kClassID, kClassID_Undefined, "Object", int(sizeof(Object)), nullptr, true);
}

// Only the memory label is stored here. The instance ID and class bits follow in
// SetInstanceIDAndCacheClassID, after the factory has returned the object.
Object::Object(MemLabelIdentifier label)
    : m_Flags(uint32_t(label) & kLabelMask)
{
}

Object::~Object() = default;

void Object::SetHideFlags(unsigned flags)
{
    // The new value is masked before it is shifted in, so surplus bits cannot spill into the other
    // fields packed in the same word.
    m_Flags = (m_Flags & ~(kHideFlagsMask << kHideFlagsShift)) | ((flags & kHideFlagsMask) << kHideFlagsShift);
}

void Object::SetPersistentFlag(bool persistent)
{
    m_Flags = persistent ? (m_Flags | kPersistentBit) : (m_Flags & ~uint32_t(kPersistentBit));
}

const char* Object::GetClassName() const
{
    return ClassIDToName(GetCachedClassID());
}

void Object::SetCachedScriptingObject(void* wrapper)
{
    const ScriptingServices& scripting = GetScriptingServices();
    Kyvex::BumpComponentLookupVersion();  // a query may now answer another wrapper, or none
    if (wrapper)
    {
        m_ScriptingHandle = scripting.createStrongHandle ? scripting.createStrongHandle(wrapper) : 0;
        m_ScriptingObject = wrapper;
        return;
    }
    if (!m_ScriptingObject)
        return;
    // The wrapper drops its pointer to the object while the strong handle still keeps it alive;
    // after freeHandle it could be collected.
    if (scripting.setWrapperNativeObject)
        scripting.setWrapperNativeObject(m_ScriptingObject, nullptr);
    if (scripting.freeHandle)
        scripting.freeHandle(m_ScriptingHandle);
    m_ScriptingHandle = 0;
    m_ScriptingObject = nullptr;
}

// Inlined: every creation sets both.
__attribute__((always_inline)) inline void Object::SetInstanceIDAndCacheClassID(int instanceID)
{
    m_InstanceID = instanceID;
    // The class ID takes the bits from kClassIDShift upwards, and the bits below it are kept.
    // GetCachedClassID depends on this having run.
    m_Flags = (m_Flags & ((1u << kClassIDShift) - 1)) | (uint32_t(GetClassID()) << kClassIDShift);
}

// Events.

void Object::AddEvent(EventCallback callback, void* userData)
{
    // The new entry becomes the head, so the latest callback runs first. Adding the same pair
    // twice makes two entries, and RemoveEvent takes out one per call. The pool must exist, so
    // this works only between the table initialiser and its clean-up.
    m_EventList = new (gEventPool->Allocate()) ObjectEventEntry{userData, m_EventList, callback};
}

void Object::RemoveEvent(EventCallback callback, void* userData)
{
    // Walking the links rather than the entries lets the head be unlinked like any other entry,
    // without a special case.
    for (ObjectEventEntry** link = &m_EventList; *link; link = &(*link)->next)
    {
        ObjectEventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            FreeEventEntry(entry);
            return;
        }
    }
}

bool Object::HasEvent(EventCallback callback, void* userData) const
{
    for (const ObjectEventEntry* entry = m_EventList; entry; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
            return true;
    }
    return false;
}

void Object::InvokeEvent(int eventType)
{
    // An entry added by a callback goes in at the head, behind the walk, and is first called at
    // the next event.
    for (ObjectEventEntry* entry = m_EventList; entry;)
    {
        ObjectEventEntry* next = entry->next;  // the callback may remove its own entry
        entry->callback(entry->userData, this, eventType);
        entry = next;
    }
}

// Instance IDs and the map.

void Object::LockInstanceIDMap()
{
    gInstanceIDMapLock.lock();
}

void Object::UnlockInstanceIDMap()
{
    gInstanceIDMapLock.unlock();
}

// Inlined into creation, which makes one per object.
__attribute__((always_inline)) inline void Object::InsertInIDMapNoLock(Object* object)
{
    InstanceIDMap* map = GetInstanceIDMap();
    // Without a map, or with an ID that is not a valid key, the object keeps its ID but cannot be
    // found through the map.
    if (map && IsInstanceIDMapKey(object->GetInstanceID()))
        map->Insert(object->GetInstanceID(), object);
}

void Object::AssignNewInstanceID(Object* object)
{
    // Drawing the ID and inserting the object under one lock keeps two threads from getting the
    // same ID.
    std::lock_guard<RecursiveFutexLock> lock(gInstanceIDMapLock);
    object->SetInstanceIDAndCacheClassID(NextRuntimeInstanceIDNoLock());
    InsertInIDMapNoLock(object);
}

void Object::RegisterInstanceID(Object* object)
{
    std::lock_guard<RecursiveFutexLock> lock(gInstanceIDMapLock);
    InsertInIDMapNoLock(object);
}

Object* Object::CreateByClassID(int classID, int instanceID, MemLabelIdentifier label, int mode)
{
    const ClassInfo* info = FindClassInfo(classID);
    if (!info || !info->factory)
        return nullptr;
    Object* object = info->factory(label, mode);
    if (!object)
        return nullptr;

    // A given ID is registered with the lock taken here or already held, depending on the mode. In
    // any other mode the object gets the ID but stays out of the map until someone calls
    // RegisterInstanceID. With ID 0 a fresh ID is drawn and the object is entered in every mode.
    if (instanceID != 0)
    {
        object->SetInstanceIDAndCacheClassID(instanceID);
        if (mode == kCreateObjectDefault)
            RegisterInstanceID(object);
        else if (mode == kCreateObjectLockHeld)
            InsertInIDMapNoLock(object);
    }
    else if (mode == kCreateObjectLockHeld)
    {
        object->SetInstanceIDAndCacheClassID(NextRuntimeInstanceIDNoLock());
        InsertInIDMapNoLock(object);
    }
    else
    {
        AssignNewInstanceID(object);
    }
    return object;
}

// Leaving the map and the release are inlined into the two release entry
// points: every deletion passes one of them.
__attribute__((always_inline)) inline void Object::LeaveMapNoLock()
{
    InstanceIDMap* map = GetInstanceIDMap();
    // Passes this along with the ID, so the map can tell whether the entry belongs to this object;
    // the removal is counted only if one took place.
    if (map && IsInstanceIDMapKey(m_InstanceID) && map->EraseUnlessHeldByOther(m_InstanceID, this))
        CountInstanceIDMapRemoval();
}

__attribute__((always_inline)) inline void Object::Release(Object* object, bool mapLockHeld)
{
    if (object->m_EventList)
    {
        // Callbacks run first, while the object still has its ID, its map entry and its wrapper.
        // The list is read again afterwards, because a callback may have changed it.
        object->InvokeEvent(kObjectEventWillDestroy);
        for (ObjectEventEntry* entry = object->m_EventList; entry;)
        {
            ObjectEventEntry* next = entry->next;
            FreeEventEntry(entry);
            entry = next;
        }
        object->m_EventList = nullptr;
    }
    if (mapLockHeld)
    {
        object->LeaveMapNoLock();
    }
    else
    {
        std::lock_guard<RecursiveFutexLock> lock(gInstanceIDMapLock);
        object->LeaveMapNoLock();
    }
    // Runs after the object has left the map but while m_InstanceID is still set. If the caller
    // held the lock, it is held here too; otherwise the lock taken above has been released.
    object->CleanupBeforeDestroy();
    object->m_InstanceID = 0;
    if (object->m_ScriptingObject)
    {
        // Has to come before SetCachedScriptingObject(nullptr), which clears the wrapper pointer
        // needed here.
        if (GetScriptingServices().setWrapperInstanceID)
            GetScriptingServices().setWrapperInstanceID(object->m_ScriptingObject, 0);
        object->SetCachedScriptingObject(nullptr);
    }
}

void Object::ReleaseBeforeDelete(Object* object)
{
    // Leaves the destructor and the memory to the caller, which can finish with
    // DestroyAndFreeObject.
    Release(object, false);
}

void Object::ReleaseBeforeDeleteNoLock(Object* object)
{
    Release(object, true);
}

void Object::FindObjectsOfType(int classID, std::vector<Object*>& out, bool sorted)
{
    // Results are appended, and only the new part is sorted: with 3 objects already in out,
    // sorting starts at index 3. Ascending order puts runtime objects first, the newest of them in
    // front, as -14 comes before -12.
    size_t first = out.size();
    ForEachObjectDerivedFrom(classID, [&](Object* object) { out.push_back(object); });
    if (sorted)
    {
        std::sort(out.begin() + first, out.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    }
}

void Object::FindInstanceIDsOfType(int classID, std::vector<int>& out, bool sorted)
{
    size_t first = out.size();
    ForEachObjectDerivedFrom(classID, [&](Object* object) { out.push_back(object->GetInstanceID()); });
    if (sorted)
        std::sort(out.begin() + first, out.end());
}

// Lookups.

Object* FindLoadedObject(int instanceID)
{
    return FindInInstanceIDMap(instanceID);
}

Object* InstanceIDToObject(int instanceID)
{
    if (Object* object = FindInInstanceIDMap(instanceID))
        return object;
    return instanceID != 0 ? LoadObjectByInstanceID(instanceID) : nullptr;
}

Object* LoadObjectByInstanceID(int instanceID)
{
    const PersistenceServices& persistence = GetPersistenceServices();
    // Zero and negative IDs are never passed to the persistence service, so a runtime object that
    // is gone yields null.
    if (instanceID <= 0 || !persistence.loadObject)
        return nullptr;
    return persistence.loadObject(instanceID);
}

namespace
{
Object* FindLoadedObjectLocked(int instanceID)
{
    std::lock_guard<RecursiveFutexLock> lock(gInstanceIDMapLock);
    return FindLoadedObject(instanceID);
}
}

Object* InstanceIDToObjectThreadSafe(int instanceID, unsigned flags)
{
    // Without the flag this is the plain lookup, which takes no lock and may load the object. With
    // it nothing is loaded: an object neither in the map nor among the read objects gives null.
    if (!(flags & kInstanceIDThreadSafeLookup))
        return InstanceIDToObject(instanceID);
    if (Object* object = FindLoadedObjectLocked(instanceID))
        return object;
    const PersistenceServices& persistence = GetPersistenceServices();
    if (!persistence.findReadObject || instanceID == 0)
        return nullptr;
    if (Object* read = persistence.findReadObject(instanceID))
        return read;
    // The main thread may have integrated the object between the two looks.
    // Integration moves an object from the read objects into the map under
    // the lock the read-objects lookup takes, and objects only ever move that
    // way: one that both looks missed was in the map before the second, so
    // looking there again finds it.
    return FindLoadedObjectLocked(instanceID);
}

Object* ResolveInstanceIDForRead(int instanceID, bool threaded)
{
    const PersistenceServices& persistence = GetPersistenceServices();
    // The threaded path hands the whole search to the service. Without that service even a
    // threaded call uses InstanceIDToObject.
    if (threaded && persistence.findOrProduceObjectThreaded)
        return instanceID == 0 ? nullptr : persistence.findOrProduceObjectThreaded(instanceID);
    return InstanceIDToObject(instanceID);
}

bool DoesObjectWithInstanceIDExist(int instanceID)
{
    if (FindLoadedObject(instanceID))
        return true;
    const PersistenceServices& persistence = GetPersistenceServices();
    // Asks whether the object could be loaded, without loading it.
    return instanceID > 0 && persistence.isObjectAvailable && persistence.isObjectAvailable(instanceID);
}

void ClearIDsInMemoryNoLock(const int* ids, int count)
{
    InstanceIDMap* map = GetInstanceIDMap();
    if (!map)
        return;
    for (int i = 0; i < count; ++i)
    {
        // Clears the map's entry for the ID; the object itself is not deleted here.
        if (IsInstanceIDMapKey(ids[i]) && map->ClearObject(ids[i]))
            CountInstanceIDMapRemoval();
    }
}

void ReserveInstanceIDRange()
{
    std::lock_guard<RecursiveFutexLock> lock(gInstanceIDMapLock);
    // Moves the counter down only if it has not got that far: from -50 it goes to -10000 and the
    // next ID is -10002, while from -12000 it stays. A second call therefore changes nothing.
    if (gLowestRuntimeInstanceID >= -9999)
        gLowestRuntimeInstanceID = -10000;
}

// Destruction.

namespace
{
// Inlined into the deletion of one object, which every destroy passes.
__attribute__((always_inline)) inline void DestroyAndFree(Object* object)
{
    // Label and source are read from the object, so they must be fetched before the destructor
    // ends its life.
    const MemLabelIdentifier label = object->GetMemoryLabel();
    const unsigned source = object->GetMemorySource();
    object->~Object();
    FreeObjectMemory(object, label, source);
}

__attribute__((always_inline)) inline void DeleteWithLockHeld(Object* object)
{
    if (!object)
        return;
    Object::ReleaseBeforeDeleteNoLock(object);
    DestroyAndFree(object);
}
}

void DestroyAndFreeObject(Object* object)
{
    DestroyAndFree(object);
}

void DeleteObjectNoLock(Object* object)
{
    DeleteWithLockHeld(object);
}

void DeleteSingleObject(Object* object)
{
    if (!object)
        return;
    const PersistenceServices& persistence = GetPersistenceServices();
    // Needs the instance ID, which the release sets to 0, so it comes before the deletion. It also
    // runs before this function takes the map lock.
    if (object->IsPersistent() && persistence.makeObjectUnpersistent)
        persistence.makeObjectUnpersistent(object->GetInstanceID(), 1);
    std::lock_guard<RecursiveFutexLock> lock(gInstanceIDMapLock);
    DeleteWithLockHeld(object);
}

void DestroyObjectByInstanceID(int instanceID)
{
    const PersistenceServices& persistence = GetPersistenceServices();
    // Called without looking for the object first, so it also covers an ID whose object is not in
    // memory.
    if (persistence.makeObjectUnpersistent)
        persistence.makeObjectUnpersistent(instanceID, 0);
    std::lock_guard<RecursiveFutexLock> lock(gInstanceIDMapLock);
    // Lookup and deletion share one hold of the lock, so no other thread that takes it can delete
    // the object in between. An unknown ID gives null, which the deletion ignores.
    DeleteObjectNoLock(FindLoadedObject(instanceID));
}

void SetDestroyImmediateForbidden(bool forbidden)
{
    gDestroyImmediateForbidden = forbidden;
}

bool IsDestroyImmediateForbidden()
{
    return gDestroyImmediateForbidden;
}

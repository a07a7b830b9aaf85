#pragma once
// Object: the root of every engine class (game objects, components, assets,
// managers). Every object carries an instance ID (its universal handle:
// negative for objects made in code, positive for objects of stored files,
// 0 = none), a cached class ID, its memory label, hide flags, a persistent
// flag, an event list and an optional managed wrapper.
//
// Objects are created by class ID through the class registry
// (Object::CreateByClassID), live in the global instance-ID map while they
// have an ID, and are freed by DeleteSingleObject / DeleteObjectNoLock.
//
// Threading: the instance-ID map and the assignment of IDs are guarded by a
// recursive lock; InstanceIDToObject reads without it and is meant for the
// main thread. Everything else about an object is main-thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ObjectMemory.h"
#include "Runtime/Serialize/SerializeTypes.h"

// The transfer kinds (see ObjectTransfer.h).
template<bool kSwap> class StreamWriteTransferT;
template<bool kSwap> class StreamReadTransferT;
typedef StreamWriteTransferT<false> StreamWriteTransfer;
typedef StreamWriteTransferT<true> StreamWriteTransferSwap;
typedef StreamReadTransferT<false> StreamReadTransfer;
typedef StreamReadTransferT<true> StreamReadTransferSwap;
class SafeReadTransfer;
class PPtrRemapTransfer;
class TypeTree;

// Modes of Object::AwakeAfterLoad.
enum AwakeFromLoadMode
{
    kDidLoadFromCode = 0,
    kDidLoadFromFile = 3,
    kDidLoadFilledByCode = 4,
    kDidLoadActivated = 8,
};

// Modes of Object::CreateByClassID.
enum ObjectCreationMode
{
    kCreateObjectDefault = 0,        // insert into the map under the lock
    kCreateObjectFromLoadingThread = 1,  // not inserted; the loader registers it later
    kCreateObjectLockHeld = 2,       // insert without locking; the caller holds the lock
};

// The only object event type: the object is being destroyed.
enum { kObjectEventWillDestroy = 2 };

class Object
{
public:
    typedef void (*EventCallback)(void* userData, Object* sender, int eventType);
    static constexpr int kClassID = kClassID_Object;

    // Registers class 0 "Object": abstract, no factory, no base.
    static void RegisterClass();

    explicit Object(MemLabelIdentifier label);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    virtual void CleanupBeforeDestroy() {}
    virtual void AwakeAfterLoad(int mode) {}
    // Runs on the loading thread once the object's data has been read.
    virtual void AwakeAfterLoadThreaded() {}
    // Repairs inconsistencies of a loaded object; runs before its awake.
    virtual void CheckConsistency() {}
    virtual void ResetToDefaults() {}
    // A second reset for objects set up from code, which may look at the rest
    // of the game object.
    virtual void ResetUsingContext() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* name) {}
    // True for classes that object-graph walks skip (textures, meshes, ...).
    virtual bool IsClassFlagSet() const { return false; }
    virtual void SetHideFlags(unsigned flags);
    virtual unsigned GetMemoryUsage() const { return 0; }
    virtual int GetClassID() const { return kClassID_Object; }
    virtual void ReleaseRuntimeData() {}
    // Attaches (non-null) or detaches (null) the managed wrapper.
    virtual void SetCachedScriptingObject(void* wrapper);
    // Whether the serialized layout depends on the instance (script components).
    virtual bool HasInstanceSpecificLayout() const { return false; }

    // Serialization: each class's Transfer routine for every transfer kind
    // (KYVEX_OBJECT_TRANSFERS). Object itself has no serialized fields.
    virtual void BuildTypeTree(TypeTree& tree, UInt32 options) {}
    virtual void TransferStreamWrite(StreamWriteTransfer& transfer) {}
    virtual void TransferStreamWriteSwap(StreamWriteTransferSwap& transfer) {}
    virtual void TransferStreamRead(StreamReadTransfer& transfer) {}
    virtual void TransferStreamReadSwap(StreamReadTransferSwap& transfer) {}
    virtual void TransferSafeRead(SafeReadTransfer& transfer) {}
    virtual void TransferRemapPPtrs(PPtrRemapTransfer& transfer) {}
    template<class TransferFunction> void Transfer(TransferFunction& transfer) {}

    int GetInstanceID() const { return m_InstanceID; }
    // The class ID cached when the object was registered (no virtual call).
    int GetCachedClassID() const { return int(m_Flags >> kClassIDShift); }
    bool IsDerivedFromClassID(int baseClassID) const;
    MemLabelIdentifier GetMemoryLabel() const { return MemLabelIdentifier(m_Flags & kLabelMask); }
    unsigned GetHideFlags() const { return (m_Flags >> kHideFlagsShift) & kHideFlagsMask; }
    bool IsPersistent() const { return (m_Flags & kPersistentBit) != 0; }
    void SetPersistentFlag(bool persistent);
    const char* GetClassName() const;  // registered name of the cached class ID

    uint32_t GetScriptingHandle() const { return m_ScriptingHandle; }
    void* GetCachedScriptingObject() const { return m_ScriptingObject; }

    // Event list; callbacks run front to back and may remove their own entry.
    void AddEvent(EventCallback callback, void* userData);
    void RemoveEvent(EventCallback callback, void* userData);
    bool HasEvent(EventCallback callback, void* userData) const;
    void InvokeEvent(int eventType);

    // Instance IDs and the map.
    static void LockInstanceIDMap();
    static void UnlockInstanceIDMap();
    static void AssignNewInstanceID(Object* object);
    static void InsertInIDMapNoLock(Object* object);  // an ID already present keeps its entry
    static void RegisterInstanceID(Object* object);
    static void RegisterLoadedObjectNoLock(Object* object);

    // Creates an object of a registered, non-abstract class; null otherwise.
    // With instanceID 0 a new runtime ID is assigned (see ObjectCreationMode).
    static Object* CreateByClassID(int classID, int instanceID, MemLabelIdentifier label,
                                   int mode = kCreateObjectDefault);

    // Sends the destroy event, leaves the map, cleans up, drops the ID and
    // detaches the managed wrapper. The memory stays until it is freed.
    static void ReleaseBeforeDelete(Object* object);

    // Every live object whose class is classID or derives from it.
    static void FindObjectsOfType(int classID, std::vector<Object*>& out, bool sorted);
    static void FindInstanceIDsOfType(int classID, std::vector<int>& out, bool sorted);

private:
    enum : uint32_t
    {
        kLabelMask = 0xFFFu,
        kHideFlagsShift = 14,
        kHideFlagsMask = 0x3Fu,
        kPersistentBit = 1u << 20,
        kClassIDShift = 21,
    };

    void SetInstanceIDAndCacheClassID(int instanceID);

    int32_t m_InstanceID = 0;
    uint32_t m_Flags;
    struct ObjectEventEntry* m_EventList = nullptr;
    uint32_t m_ScriptingHandle = 0;
    void* m_ScriptingObject = nullptr;
};

// The object of an ID: 0 gives null; the map's entry when present; otherwise
// a positive ID is loaded from its file and a negative one is gone (null).
Object* InstanceIDToObject(int instanceID);
// The map's entry only; never loads.
Object* FindLoadedObject(int instanceID);
Object* LoadObjectByInstanceID(int instanceID);
enum { kInstanceIDThreadSafeLookup = 1 };
Object* InstanceIDToObjectThreadSafe(int instanceID, unsigned flags);
// The resolution every PPtr read uses; `threaded` for the loading thread.
Object* ResolveInstanceIDForRead(int instanceID, bool threaded);
bool DoesObjectWithInstanceIDExist(int instanceID);
// Nulls the map entries of the given IDs (caller holds the map lock).
void ClearIDsInMemoryNoLock(const int* ids, int count);
// Moves the runtime IDs below -10,000 once the global managers are loaded.
void ReserveInstanceIDRange();

// Destruction (no messages; the high-level destroy sends those).
void DeleteObjectNoLock(Object* object);
void DeleteSingleObject(Object* object);
void DestroyObjectByInstanceID(int instanceID);
// Frees an object already released with Object::ReleaseBeforeDelete.
void DestroyAndFreeObject(Object* object);

void SetDestroyImmediateForbidden(bool forbidden);
bool IsDestroyImmediateForbidden();

// Typed lookups.
template<class T>
T* InstanceIDToObjectOfClass(int instanceID)
{
    Object* object = InstanceIDToObject(instanceID);
    return object && object->IsDerivedFromClassID(T::kClassID) ? static_cast<T*>(object) : nullptr;
}

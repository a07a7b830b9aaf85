#pragma once
// The script cache: what the engine knows of one managed script class,
// built once per class and shared by its script asset and by every script
// component and scriptable object of that class. It holds the class, its
// script kind, the state-machine flags, and the table of message methods
// the engine calls (28 named slots, then one slot per engine message), each
// checked once against the signature the engine calls it with. Wrong
// signatures are logged when the cache is built and left out.
//
// Caches are reference-counted (owners plus one for the scripting manager's
// registry, which keys them by a hash of the class's full name).
//
// Threading: caches are built on the main thread and on the loading thread
// (a script asset's threaded awake). One process-wide recursive mutex,
// GetScriptCacheMutex(), serialises building, the registry and the
// scripting manager's runtime script set; the reference count is atomic.
// An owner builds and retains under that mutex (a registered cache that
// BuildScriptCache returns could otherwise lose its last owner on another
// thread before the retain).
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Runtime/Foundation/Types/ScriptingTypes.h"
#include "Runtime/Mono/ScriptingInvocation.h"

class Object;

// Script kinds.
enum ScriptType : int
{
    kScriptTypeClassMissing = -7,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeNotInherited = -2,
    kScriptTypeUnclassified = -1,
    kScriptTypeMonoBehaviour = 0,
    kScriptTypeScriptableObject = 1,
};

// Named method slots; message slots follow from kScriptMethodSlotCount on.
enum ScriptMethodSlot : int
{
    kScriptMethodUpdate = 0,
    kScriptMethodLateUpdate,
    kScriptMethodFixedUpdate,
    kScriptMethodAwake,
    kScriptMethodStart,
    kScriptMethodMain,
    kScriptMethodOnRenderObject,
    kScriptMethodOnEnable,
    kScriptMethodOnDisable,
    kScriptMethodOnDisableInternal,
    kScriptMethodCoroutineStart,
    kScriptMethodCoroutineMain,
    kScriptMethodOnRenderImage,
    kScriptMethodOnDrawGizmos,
    kScriptMethodOnGUI,
    kScriptMethodOnValidate,
    kScriptMethodOnSerializeNetworkView,
    kScriptMethodOnNetworkInstantiate,
    kScriptMethodOnDestroy,
    kScriptMethodOnAudioFilterRead,
    kScriptMethodOnDidApplyAnimationProperties,
    kScriptMethodOnStateEnter,
    kScriptMethodOnStateExit,
    kScriptMethodOnStateUpdate,
    kScriptMethodOnStateMove,
    kScriptMethodOnStateIK,
    kScriptMethodOnStateMachineEnter,
    kScriptMethodOnStateMachineExit,
    kScriptMethodSlotCount  // 28
};

struct MonoScriptCache
{
    std::atomic<int32_t> refCount{1};                    // owners + the registry's one
    ScriptingClassPtr scriptClass = nullptr;             // null: the class was not found
    std::vector<ScriptingMethodPtr> methods;             // 28 + message count for kinds 0, 1; else empty
    ScriptingMethodThunk frameThunks[3];                 // of slots Update, LateUpdate, FixedUpdate (0-2)
    int32_t scriptType = kScriptTypeUnclassified;
    uint32_t classNameHash = 0;                          // registry key
    bool isStateMachineBehaviour = false;
    bool isSharedBetweenAnimators = false;
    std::atomic<void*> serializationCommands{nullptr};   // SerializationCommandTable, installed once (TransferScriptFields.h)
};

// The key string of a class: "<image name>:<namespace>:<Outer+...+Name>"
// ("ClassNotFound" for null). Nested classes take the namespace of their
// outermost class (the runtime gives nested classes an empty one).
std::string ScriptCacheKey(ScriptingClassPtr klass);
uint32_t ScriptCacheKeyHash(ScriptingClassPtr klass);

// The registered cache of the class, or a new unregistered one (count 1).
// `context` only gives the instance ID attached to the script errors.
MonoScriptCache* BuildScriptCache(ScriptingClassPtr klass, const Object* context);
// One more reference; registers the cache unless its key holds one. For a
// new cache this is the registry's reference, for a registered one the
// owner's (a new cache's first reference is its owner's).
void RetainScriptCache(MonoScriptCache* cache);
// One owner less. When only the registry's reference is left, the cache
// leaves the registry (if it is the one registered under its key) and is
// destroyed, as it is at zero.
void ReleaseScriptCache(MonoScriptCache* cache);

bool IsValidScriptType(int scriptType);
// The warning for an unusable kind ("Unknown" for an empty class name); "" for kinds 0 and 1.
std::string GetScriptTypeWarning(int scriptType, const std::string& className);

// Called with the name of every RPC method of a newly built cache's class.
typedef void (*RPCRegistrationCallback)(const char* methodName);
void SetRPCRegistrationCallback(RPCRegistrationCallback callback);

std::recursive_mutex& GetScriptCacheMutex();

// Bindings of KyvexEngine.CullingGroup: the script object owns its native
// culling group through its pointer field. The group holds a weak handle of
// its script object (to send it events, never keeping it alive) and a pinned
// handle of the script's sphere array, which it reads in place. Culling jobs read the group from
// the main thread's frame, so a group is only ever destroyed on the main
// thread: a finaliser that finds one still owned logs the missing Dispose
// and hands the release to the main thread's next frame.
#include <string>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Lighting/CullingGroup.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/ScriptingBindings.h"

namespace
{
// Releases a group at the start of the main thread's next frame (or when the
// queue is dropped at shut-down).
class DeferredCullingGroupRelease : public DeferredLogItem
{
public:
    // Takes over the group: from here on this item, not the script object, must free it, so the
    // caller has to clear its own field.
    explicit DeferredCullingGroupRelease(CullingGroup* group) : m_Group(group) {}
    // Covers an item dropped from the queue without having run. After Run the pointer is null and
    // this delete does nothing, so the group is freed once either way.
    ~DeferredCullingGroupRelease() override { delete m_Group; }
    void Run() override
    {
        delete m_Group;
        // Cleared because the destructor deletes the same pointer; without this the group would be
        // freed twice.
        m_Group = nullptr;
    }

private:
    CullingGroup* m_Group;
};

// The group of a live script group; a disposed one raises NullReferenceException.
CullingGroup& Self(ScriptingObjectPtr self)
{
    // Checked before the field is read, since the field lives inside the managed object. The
    // returned reference stays good only until Dispose or the finaliser path deletes the group.
    ScriptingNullCheckArgument(self);
    CullingGroup* group = ManagedNativePointerField<CullingGroup>(self);
    if (group == nullptr)
        ScriptingRaiseNullException("The culling group has been disposed.");
    return *group;
}

void CullingGroup_Init(ScriptingObjectPtr self)
{
    ScriptingNullCheckArgument(self);
    CullingGroup*& field = ManagedNativePointerField<CullingGroup>(self);
    // A second Init on the same object keeps the existing group; making another would overwrite
    // the only owning pointer and lose the first along with its handles.
    if (field != nullptr)
        return;
    auto* group = new CullingGroup;
    // Weak, because a strong handle would keep the script object reachable and its finaliser would
    // then never run. The event sender has to expect a null target for the same reason.
    group->managedObject = ScriptingGCHandleNewWeak(self);
    GetCullingGroupManager().Add(*group);
    // Stored last, when the group already has its handle and is known to the manager.
    field = group;
}

void CullingGroup_SetTargetCamera(ScriptingObjectPtr self, ScriptingObjectPtr camera)
{
    // Kept as an instance ID and not as a pointer, so the group holds no address of a camera that
    // may be destroyed later. No native camera gives ID 0.
    Camera* native = ScriptingGetNativeObject<Camera>(camera);
    Self(self).targetCamera = native != nullptr ? native->GetInstanceID() : 0;
}

void CullingGroup_SetBoundingSpheres(ScriptingObjectPtr self, ScriptingArrayPtr array)
{
    // Swaps the array the group reads: the old handle is released, then the new array is held
    // before its address is handed over. An array of 3 spheres ends with a live handle and a count
    // of 3; an empty one ends with handle 0, a null address and a count of 0.
    CullingGroup& group = Self(self);
    if (group.spheresHandle != 0)
        ScriptingGCHandleFree(static_cast<ScriptingGCHandle>(group.spheresHandle));
    // Zero means no handle is held. It is reset at once so that the early return below does not
    // leave a freed handle behind to be freed again.
    group.spheresHandle = 0;
    const uint32_t length = ScriptingArrayLength(array);
    if (length == 0)
    {
        group.SetBoundingSpheres(nullptr, 0);
        return;
    }
    // The group keeps a raw address into the managed array, so the handle has to last as long as
    // that address is in use. Without it the collector could move or reclaim the spheres while
    // culling reads them.
    group.spheresHandle = ScriptingGCHandleNew(reinterpret_cast<ScriptingObjectPtr>(array));
    group.SetBoundingSpheres(static_cast<const Sphere*>(ScriptingArrayElementAddress(array, 0, sizeof(Sphere))),
                             static_cast<int>(length));
}

void CullingGroup_SetBoundingSphereCount(ScriptingObjectPtr self, int count)
{
    // Changes only the count; the array and its handle stay as SetBoundingSpheres left them.
    Self(self).SetBoundingSphereCount(count);
}

void CullingGroup_SetBoundingDistances(ScriptingObjectPtr self, ScriptingArrayPtr distances)
{
    CullingGroup& group = Self(self);
    const uint32_t length = ScriptingArrayLength(distances);
    // An empty array has no element 0 to take the address of, so it is passed on as null with
    // length 0. Unlike the spheres, no handle is kept for this array.
    const float* values =
        length != 0 ? static_cast<const float*>(ScriptingArrayElementAddress(distances, 0, sizeof(float))) : nullptr;
    group.SetBoundingDistances(values, static_cast<int>(length));
}

void CullingGroup_SetDistanceReferencePoint(ScriptingObjectPtr self, const Vector3f* point)
{
    Self(self).SetDistanceReferencePoint(*point);
}

void CullingGroup_SetDistanceReferenceTransform(ScriptingObjectPtr self, ScriptingObjectPtr transform)
{
    Self(self).SetDistanceReferenceTransform(ScriptingGetNativeObject<Transform>(transform));
}

// Returned as one byte holding 0 or 1, the size of a managed bool in an internal call.
uint8_t CullingGroup_IsVisible(ScriptingObjectPtr self, int index) { return Self(self).IsVisible(index) ? 1 : 0; }
int CullingGroup_GetDistance(ScriptingObjectPtr self, int index) { return Self(self).GetDistance(index); }

// Called by the native group through the sendEvents hook. The script method gets the address of
// the native event array and its length, not a managed copy, so the argument order and the event
// layout must match the managed side.
void SendCullingGroupEvents(CullingGroup& group, const CullingGroupEvent* events, int count)
{
    ScriptingMethodPtr method = GetCommonScriptingClasses().cullingGroupSendEvents;
    ScriptingObjectPtr target = ScriptingGCHandleGetTarget(static_cast<ScriptingGCHandle>(group.managedObject));
    // The target is null once the script object has been collected, as the handle is weak; the
    // events are then dropped.
    if (method == nullptr || target == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(target);
    invocation.arguments.AddIntPtr(const_cast<CullingGroupEvent*>(events));
    invocation.arguments.AddInt(count);
    // An exception thrown by the script's handler ends here and does not reach the culling code
    // that sent the events.
    InvokeDiscardingException(invocation);
}

// The group stores its handles as plain integers; this hook turns one back into the runtime's
// handle type to free it.
void FreeCullingGroupHandle(uintptr_t handle)
{
    ScriptingGCHandleFree(static_cast<ScriptingGCHandle>(handle));
}

void CullingGroup_Dispose(ScriptingObjectPtr self)
{
    ScriptingNullCheckArgument(self);
    // A reference to the managed field itself, so the null written below lands in the script
    // object. A second Dispose then deletes null, which does nothing, and other calls raise
    // through Self.
    CullingGroup*& group = ManagedNativePointerField<CullingGroup>(self);
    delete group;
    group = nullptr;
}

void CullingGroup_FinalizerFailure(ScriptingObjectPtr self)
{
    ScriptingNullCheckArgument(self);
    ErrorString("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will likely "
                "result in a crash.");
    CullingGroup*& group = ManagedNativePointerField<CullingGroup>(self);
    // Off the main thread the queued item becomes the owner and nothing is deleted here. On the
    // main thread, or with no group left, the plain delete is enough.
    if (group != nullptr && !Thread::CurrentThreadIsMainThread())
        EnqueueDeferredLog(new DeferredCullingGroupRelease(group));
    else
        delete group;
    // Cleared on both paths, since the group now belongs to the queue or is gone.
    group = nullptr;
}
} // namespace

void RegisterCullingGroupBindings()
{
    ScriptingAddInternalCall("KyvexEngine.CullingGroup::Dispose", SCRIPTING_BINDING(CullingGroup_Dispose));
    ScriptingAddInternalCall("KyvexEngine.CullingGroup::FinalizerFailure", SCRIPTING_BINDING(CullingGroup_FinalizerFailure));
    ScriptingAddInternalCalls("KyvexEngine.CullingGroup::",
                              {
                                  {"Init", SCRIPTING_BINDING(CullingGroup_Init)},
                                  {"SetTargetCamera", SCRIPTING_BINDING(CullingGroup_SetTargetCamera)},
                                  {"SetBoundingSpheres", SCRIPTING_BINDING(CullingGroup_SetBoundingSpheres)},
                                  {"SetBoundingSphereCount", SCRIPTING_BINDING(CullingGroup_SetBoundingSphereCount)},
                                  {"SetBoundingDistances", SCRIPTING_BINDING(CullingGroup_SetBoundingDistances)},
                                  {"INTERNAL_CALL_SetDistanceReferencePoint",
                                   SCRIPTING_BINDING(CullingGroup_SetDistanceReferencePoint)},
                                  {"SetDistanceReferenceTransform",
                                   SCRIPTING_BINDING(CullingGroup_SetDistanceReferenceTransform)},
                                  {"IsVisible", SCRIPTING_BINDING(CullingGroup_IsVisible)},
                                  {"GetDistance", SCRIPTING_BINDING(CullingGroup_GetDistance)},
                              });
    // The native group code reaches the scripting runtime through these two hooks, so they have to
    // be set before a group sends events or frees a handle.
    CullingGroupHooks& hooks = GetCullingGroupHooks();
    hooks.sendEvents = SendCullingGroupEvents;
    hooks.freeHandle = FreeCullingGroupHandle;
}
